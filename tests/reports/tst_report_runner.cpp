// The report data module on real data: bindings, the two variables, loading templates
// afresh at every run, and a receipt exported from the entry dataset.
#include "Conventions.h"
#include "Dataset.h"
#include "Decimal.h"
#include "MessageBox.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_DataModule_Rapor.h"
#include "TestInstallation.h"

#include <QtTest>

using namespace lactora;

namespace {
// Writes a report with a single memo. The text goes into a single-quoted attribute, so field
// references with double quotes fit in as they are, while an apostrophe, & or < in it would break
// the XML. A failed open ends this helper alone: the calling test runs on, already marked as
// failed.
void writeTemplate(const QString &path, const QString &memoText) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TfrxReport Version=\"1\">\n"
                "<TfrxReportPage Name=\"Page1\">\n"
                "<TfrxReportTitle Name=\"ReportTitle1\" Top=\"0\" Height=\"40\">\n"
                "<TfrxMemoView Name=\"Memo1\" Left=\"0\" Top=\"0\" Width=\"700\" Height=\"20\" Text='%1'/>\n"
                "</TfrxReportTitle>\n</TfrxReportPage>\n</TfrxReport>\n")
                .arg(memoText)
                .toUtf8());
}
} // namespace

// The tests share one installation and one report module, and Qt Test runs the slots in the order
// they are declared. The receipt test binds Fr_Firma and Fr_RU, and the tests after it rely on
// those bindings, so moving a slot or running one alone changes what its template prints.
class TestReportRunner : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    // Built on the data module that inst owns, so it has to go before inst does.
    std::unique_ptr<TFrm_DataModule_Rapor> rapor;
    QTemporaryDir out;

    // Returns the report's text, or the error behind a "HATA: " prefix, so that a failed run shows
    // up in the caller's check of the text.
    QString render() {
        QString error;
        if (!rapor->frxReport1.prepare(&error))
            return QStringLiteral("HATA: ") + error;
        const QString path = QDir(out.path()).filePath("r.txt");
        if (!rapor->frxReport1.exportTo(rpt::ExportFormat::Text, path, &error))
            return QStringLiteral("HATA: ") + error;
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

private slots:
    void initTestCase() {
        ui::MessageBox::setTestHandler([](const ui::MessageBox::Shown &) { return QMessageBox::Ok; });
        inst = std::make_unique<test::TestInstallation>();
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, ADRES_1) values (1, 1, 'HATİCE "
                      "ŞAHİN', 'Yeniköy')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Yeniköy')");
        // UNVANI is not stored here; the name on the receipt has to come from account 1 through
        // CARI_KART_ID.
        inst->company("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR, EVRAK_NO) "
                      "values (7, 2, '2026-12-01', 1, 1234.56, 'T-7')");
        inst->company(
            "insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (8, 2, '2026-12-02', 1, 250)");
        inst->openAll();
        rapor = std::make_unique<TFrm_DataModule_Rapor>(inst->dm(), inst->programDir());
        TFrm_DataModule &dm = inst->dm();
        // The condition narrows the entry dataset to purchase 7, which makes 1234.56 the amount
        // that the variables and receipts see.
        dm.Tbl_Alis->setSql(TFrm_DataModule::alisEntrySql() << "where  alis.ID = :ID");
        dm.Tbl_Alis->setParam("ID", 7);
        dm.Tbl_Alis->open();
        dm.Tbl_Satis->setSql(TFrm_DataModule::satisEntrySql() << "where  satis.ID = :ID");
        dm.Tbl_Satis->setParam("ID", 8);
        dm.Tbl_Satis->open();
        inst->firma().Tbl_Firmalar->open();
    }

    void variablesIgnoreLetterCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("collection") << "Tahsilat_Yaziyla"
                                    << "BİNİKİYÜZOTUZDÖRT.TL / ELLİALTI.Kr ";
        QTest::newRow("capitals") << "TAHSILAT_YAZIYLA"
                                  << "BİNİKİYÜZOTUZDÖRT.TL / ELLİALTI.Kr ";
        // Answered from sale 8: 250 has no kuruş, so nothing stands before ".Kr".
        QTest::newRow("small letters") << "tediye_yaziyla"
                                       << "İKİYÜZELLİ.TL / .Kr ";
        // An empty expectation also means that the callback must return false and leave the value
        // unset.
        QTest::newRow("other name") << "Tutar"
                                    << "";
    }
    void variablesIgnoreLetterCase() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QVariant v;
        const bool answered = rapor->frxReport1GetValue(name, v);
        QCOMPARE(answered, !expected.isEmpty());
        QCOMPARE(v.toString(), expected);
    }

    void collectionReceiptShowsTheEntryAndTheCompany() {
        QDir().mkpath(QFileInfo(rapor->templatePath("x")).absolutePath());
        // QFile::copy neither creates the folder nor replaces an existing file, hence the mkpath
        // before it.
        QFile::copy(QStringLiteral(LACTORA_SOURCE_DIR "/templates/Tahsilat_Makbuzu.fr3"),
                    rapor->templatePath("Tahsilat_Makbuzu.fr3"));
        rapor->bind({{"Fr_Firma", inst->firma().Ds_Firmalar}, {"Fr_RU", inst->dm().DS_Alis}});
        rapor->load("Tahsilat_Makbuzu.fr3");
        const QString text = render();
        QVERIFY2(text.contains("HATİCE ŞAHİN"), qPrintable(text));
        QVERIFY2(text.contains("Deneme Süt Ltd."), qPrintable(text));
        QVERIFY2(text.contains("BİNİKİYÜZOTUZDÖRT.TL / ELLİALTI.Kr"), qPrintable(text));
        // The receipt as a PDF a reader can open.
        const QString pdf = QDir(out.path()).filePath("makbuz.pdf");
        // Exports what render() has already prepared; the report is not run a second time.
        QVERIFY(rapor->frxReport1.exportTo(rpt::ExportFormat::Pdf, pdf));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
    }

    void everyRunReadsTheTemplateAgain() {
        const QString path = rapor->templatePath("Deneme.fr3");
        writeTemplate(path, "BİRİNCİ [Fr_RU.\"EVRAK_NO\"]");
        rapor->load("Deneme.fr3");
        QVERIFY(render().contains("BİRİNCİ T-7"));
        // Saved in between, as the designer would.
        writeTemplate(path, "İKİNCİ [Fr_RU.\"EVRAK_NO\"]");
        rapor->load("Deneme.fr3");
        const QString second = render();
        QVERIFY(second.contains("İKİNCİ T-7"));
        // Fails if the second load adds to the first template's content instead of replacing it.
        QVERIFY(!second.contains("BİRİNCİ"));
    }

    void bindingsStayUntilARunChangesThem() {
        const QString path = rapor->templatePath("Baglama.fr3");
        writeTemplate(path, "[Fr_RU.\"UNVANI\"]|[Fr_R.\"UNVANI\"]|");
        // Only Fr_Firma is named: Fr_RU keeps the entry dataset, Fr_R was never bound.
        rapor->bind({{"Fr_Firma", inst->firma().Ds_Firmalar}});
        rapor->load("Baglama.fr3");
        // The unbound Fr_R prints as nothing, which leaves the two bars side by side.
        QVERIFY(render().contains("HATİCE ŞAHİN||"));
        rapor->bind({{"Fr_RU", inst->dm().DS_Satis}});
        rapor->load("Baglama.fr3");
        // Sale 8 belongs to the same account, so the text is the same as before; the dataset
        // comparison below is what proves the switch.
        QVERIFY(render().contains("HATİCE ŞAHİN||"));
        QCOMPARE(rapor->Fr_RU.dataset(), inst->dm().Tbl_Satis);
    }

    void missingTemplateIsAnEmptyReportWithoutAMessage() {
        // Drops messages recorded by earlier tests, so the final check covers this load alone.
        ui::MessageBox::clearShown();
        rapor->load("Yok.fr3");
        QString error;
        QVERIFY(rapor->frxReport1.prepare(&error));
        // An empty name shows that the template loaded by the test before is no longer in place.
        QVERIFY(rapor->frxReport1.fileName().isEmpty());
        QVERIFY(ui::MessageBox::shown().isEmpty());
    }

    void cleanupTestCase() {
        rapor.reset();
        inst.reset();
    }
};

QTEST_MAIN(TestReportRunner)
#include "tst_report_runner.moc"
