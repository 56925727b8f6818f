// "Excel'den Hesap Aktar" from the main window's "Tanımlar" menu, driven as a user would:
// the file, the columns and their fields, the preview with its refused rows, the import,
// and the new accounts in the tree. Then the account list's own "Excel'e Aktar" file
// taken back into an empty company.
#include "AppContext.h"
#include "ChangeHistoryWindow.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "Fb.h"
#include "FileDialog.h"
#include "ImportFiles.h"
#include "ProducerImport.h"
#include "ProducerImportWindow.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TestInstallation.h"
#include "TreeList.h"
#include "WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace lactora;
using ui::MessageBox;

namespace {

QStringList column(QTableWidget *t, int c) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return out;
}

QPushButton *buttonOf(QWidget *w, const QString &text) {
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TestImportWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    std::unique_ptr<TFRMANAFORM> main;
    QTemporaryDir dir;

    TFrm_DataModule &dm() { return inst->dm(); }
    int count(const QString &sql) { return inst->companyScalar(sql).toInt(); }
    void choose(const QString &item) {
        for (QAction *a : main->menu("Pm_Tanimlar")->actions())
            if (a->text() == item) {
                a->trigger();
                return;
            }
        QFAIL(qPrintable("no menu item " + item));
    }
    bool treeShows(const QString &text) {
        QAbstractItemModel *m = main->mevkiTree()->model();
        return !m->match(m->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive)
                    .isEmpty();
    }

private slots:
    void initTestCase() {
        clock::setNow(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
        inst = std::make_unique<test::TestInstallation>();
        inst->company("insert into TANIMLAR (ID, PARA_ONDALIK, MIKTAR_ONDALIK) values (1, 2, 0)");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'YENİKÖY')");
        inst->company("alter sequence GEN_MEVKI_ID restart with 1");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, TC_NO) values (1, 1, 'ESKİ ÜRETİCİ', "
                      "'10000000078')");
        inst->company("alter sequence GEN_CARI_KART_ID restart with 1");
        inst->openAll();
        main = std::make_unique<TFRMANAFORM>(inst->context());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    void cleanupTestCase() {
        ui::FileDialog::clearTestHandler();
        main.reset();
        inst.reset();
        clock::setNow({});
    }

    void importFromTheMenu() {
        // "Yer" is no header the program knows: the user maps it to the collection point.
        const QString path = dir.filePath("liste.xlsx");
        QVERIFY(test::writeXlsx(
            path, {{"Sayfa1",
                    {{"Adı Soyadı", "T.C. Kimlik No", "Köy", "Yer", "GSM", "Bakiye"},
                     {"Hatice Kılıç", "10000000146", "yeniköy", "Çeşme Başı", "0532 111 22 33", "1.500,00"},
                     {"Ömer Çelik", "10000000078", "Yeniköy", "", "", "10"},
                     {"Şükrü Ağca", "", "Dağyolu", "", "(505) 444-5566", -250.75}}}}));
        ui::FileDialog::setTestHandler([&](const ui::FileDialog::Request &) { return path; });
        test::answerBoxes(QMessageBox::Ok);
        bool checkedWindow = false;
        test::whenModal<ProducerImportWindow>([&](ProducerImportWindow *w) {
            QTest::mouseClick(buttonOf(w, "Dosya Seç..."), Qt::LeftButton);
            QCOMPARE(column(w->mappingTable(), 0),
                     (QStringList{"Adı Soyadı", "T.C. Kimlik No", "Köy", "Yer", "GSM", "Bakiye"}));
            QCOMPARE(w->fieldChooser(3)->currentText(), QString("(aktarılmaz)"));
            QCOMPARE(w->fieldChooser(5)->currentText(), QString("Devir Bakiyesi"));
            QComboBox *place = w->fieldChooser(3);
            place->setCurrentIndex(place->findText("Toplama Noktası"));
            // The refused row with its number and reason, before anything is written.
            QTableWidget *preview = w->previewTable();
            QCOMPARE(column(preview, 0), (QStringList{"3", "2", "4"}));
            QCOMPARE(preview->item(0, 6)->text(), QString("T.C. No şirkette zaten kayıtlı: 10000000078"));
            QCOMPARE(preview->item(1, 3)->text(), QString("yeniköy / Çeşme Başı"));
            QCOMPARE(preview->item(2, 5)->text(), QString("-250,75"));
            QCOMPARE(w->findChild<QLabel *>("lblOzet")->text(),
                     QString("2 satır aktarılabilir, 1 satır hatalı."));
            // All or nothing unless the user takes the good rows.
            QTest::mouseClick(buttonOf(w, "Aktar"), Qt::LeftButton);
            QVERIFY(w->isVisible());
            QVERIFY(test::shownTexts().last().startsWith("1 satır hatalı; hiçbir şey yazılmadı."));
            QCOMPARE(count("select count(*) from CARI_KART"), 1);
            QCheckBox *skip = w->findChild<QCheckBox *>("chkAtla");
            QCOMPARE(skip->text(), QString("Hatalı satırları atla"));
            skip->click();
            QTest::mouseClick(buttonOf(w, "Aktar"), Qt::LeftButton);
            QVERIFY(!w->isVisible());
            checkedWindow = true;
        });
        choose("Excel'den Hesap Aktar");
        QVERIFY(checkedWindow);
        QCOMPARE(test::shownTexts().last(), QString("2 hesap aktarıldı, 2 yeni mevki açıldı.\nDevir "
                                                    "(15.06.2026): 1 alacaklı hesap, toplam 1.500,00; "
                                                    "1 borçlu hesap, toplam 250,75."));
        // "yeniköy" is the existing "YENİKÖY"; the new ones are in the tree at once, and the
        // first new account is the selected one.
        QVERIFY(treeShows("Çeşme Başı"));
        QVERIFY(treeShows("Dağyolu"));
        QCOMPARE(count("select count(*) from MEVKI"), 3);
        QCOMPARE(inst->companyScalar("select PR_PARENT from MEVKI where PR_NAME = 'Çeşme Başı'").toInt(), 1);
        QCOMPARE(dm().Tbl_Cari_Liste->value("UNVANI").toString(), QString("Hatice Kılıç"));
        QCOMPARE(main->mevkiTree()->currentKey().toInt(),
                 inst->companyScalar("select PR_ID from MEVKI where PR_NAME = 'Çeşme Başı'").toInt());

        // The same headers again: the user's mapping of "Yer" is remembered.
        test::whenModal<ProducerImportWindow>([&](ProducerImportWindow *w) {
            QTest::mouseClick(buttonOf(w, "Dosya Seç..."), Qt::LeftButton);
            QCOMPARE(w->fieldChooser(3)->currentText(), QString("Toplama Noktası"));
            // Everything in it is the company's now.
            QCOMPARE(w->checkedRows().producers.size(), 1); // Şükrü has no T.C. number
            QTest::mouseClick(buttonOf(w, "Kapat"), Qt::LeftButton);
        });
        choose("Excel'den Hesap Aktar");
        QCOMPARE(count("select count(*) from CARI_KART"), 3);
    }

    // The account list's own "Excel'e Aktar" file, taken into an empty company, gives the
    // same accounts.
    void theAccountListExportComesBackUnchanged() {
        QVERIFY(main->mevkiTree()->selectAllNode());
        QApplication::processEvents();
        ui::DataGrid *grid = main->cariGrid();
        QStringList names =
            inst->companyScalar("select list(UNVANI, '|') from CARI_KART").toString().split('|');
        names.sort();
        QCOMPARE(names.size(), 3);
        const QString path = dir.filePath("Hesaplar.xlsx");
        ui::FileDialog::setTestHandler([&](const ui::FileDialog::Request &) { return path; });
        test::answerBoxes(QMessageBox::Ok);
        // What the list's "Excel'e Aktar" (context menu, Ctrl+Shift+E) runs.
        grid->exportToExcel();
        QVERIFY(QFile::exists(path));
        QCOMPARE(test::shownTexts().last(), QString("3 satır Excel dosyasına aktarıldı:\n%1").arg(path));

        const QString empty = inst->databases().createCompany("BOS");
        fb::Connection db;
        db.open(empty, inst->databases().settings().user, inst->databases().settings().password);
        fb::Transaction tr(db);
        const sheets::Workbook book = sheets::readWorkbook(path);
        const producers::Layout layout = producers::findLayout(book.sheets[0]);
        const producers::CheckedRows rows =
            producers::checkRows(book.sheets[0], layout, producers::existingTcNos(db, tr), true);
        QCOMPARE(rows.refused.size(), 0); // the count under the list is no account
        producers::writeProducers(db, tr, rows.producers, {QStringLiteral("Aktarılan"), QDate(2026, 1, 1)});
        tr.commit();
        QStringList imported;
        auto st = db.statement("select UNVANI from CARI_KART order by ID", tr);
        st->open(tr);
        while (st->fetch())
            imported << st->value(0).toString();
        imported.sort();
        QCOMPARE(imported, names);
        tr.commit();
        db.close();
    }

    // The import is one change in "Değişiklik Geçmişi", and "Geri Al" takes it back whole:
    // the accounts, their opening balances and the new locations leave the tree.
    void theImportIsTakenBackFromTheHistory() {
        QCOMPARE(count("select count(*) from CARI_KART"), 3);
        test::answerBoxes(QMessageBox::Yes);
        bool checkedWindow = false;
        test::whenModal<ChangeHistoryWindow>([&](ChangeHistoryWindow *w) {
            // The log keeps the engine's own time; every day then, not the main window's period.
            for (const char *name : {"edBaslangic", "edBitis"}) {
                QLineEdit *edit = w->findChild<ui::DateEdit *>(name)->lineEdit();
                QTest::mouseClick(edit, Qt::LeftButton);
                QTest::keyClick(edit, Qt::Key_Delete);
            }
            QTest::mouseClick(buttonOf(w, "&Sorgula"), Qt::LeftButton);
            ui::DataGrid *history = w->grid();
            int row = -1;
            for (int r = 0; r < history->visibleRowCount() && row < 0; ++r)
                if (history->cellText(r, "ISLEM") == "Aktarım")
                    row = r;
            QVERIFY(row >= 0);
            QCOMPARE(history->cellText(row, "TABLO"), QString("Hesap"));
            QCOMPARE(history->cellText(row, "DEGISIKLIK"),
                     QString("Excel'den aktarım (liste.xlsx): 2 hesap, 2 devir hareketi, 2 yeni mevki"));
            QVERIFY(history->focusCell(row, "ISLEM"));
            QTest::mouseClick(buttonOf(w, "&Geri Al"), Qt::LeftButton);
            QCOMPARE(test::shownTexts().last(),
                     QString("Aktarım geri alındı: 2 hesap, 2 devir hareketi ve 2 mevki silindi."));
            QCOMPARE(history->cellText(0, "ISLEM"), QString("Geri Alma"));
            QTest::keyClick(w, Qt::Key_Escape);
            checkedWindow = true;
        });
        choose("Değişiklik Geçmişi");
        QVERIFY(checkedWindow);
        QCOMPARE(count("select count(*) from CARI_KART"), 1);
        QCOMPARE(count("select count(*) from ALIS") + count("select count(*) from SATIS"), 0);
        QCOMPARE(count("select count(*) from MEVKI"), 1);
        QVERIFY(!treeShows("Çeşme Başı"));
        QVERIFY(!treeShows("Dağyolu"));
    }
};

QTEST_MAIN(TestImportWindow)
#include "tst_import_window.moc"
