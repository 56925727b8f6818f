// The main window on a small company: navigation, the date range, the lists and exit.
#include "DataGrid.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "MessageBox.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TestInstallation.h"
#include "TreeList.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace lactora;
using ui::MessageBox;

class TestMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    QPointer<TFRMANAFORM> main;

    void setRange(const QDate &from, const QDate &to) {
        main->tarih1()->setDate(from);
        main->tarih2()->setDate(to);
    }
    void selectAccount(int id) {
        Dataset *cari = inst->dm().Tbl_Cari_Liste;
        QVERIFY(cari->locate("ID", id));
    }

private slots:
    void initTestCase() {
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return QMessageBox::No; });
        inst = std::make_unique<test::TestInstallation>();
        inst->company("insert into TANIMLAR (ID, PARA_ONDALIK, MIKTAR_ONDALIK) values (1, 2, 1)");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'Yeniköy')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (2, 1, 'Yeniköy Toplama')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (3, -1, 'Işıklar')");
        const QStringList names = {"ALİ KAYA", "ayşe demir", "AYŞE DEMİR", "İSMAİL ÖZ"};
        for (int i = 0; i < names.size(); ++i)
            inst->company(
                "insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, TEL_NO_1, GSM_NO) values (:ID, 1, :U, "
                "'224 111', '(532) 111-2233')",
                {{"ID", 10 + i}, {"U", names[i]}});
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (20, 3, 'VELİ')");
        // Purchases of account 10 around a range of March 2024, sales of account 11.
        const QList<QPair<int, QString>> alis = {
            {1, "2024-02-29"}, {2, "2024-03-01"}, {3, "2024-03-15"}, {4, "2024-03-31"}, {5, "2024-04-01"}};
        for (const auto &[id, date] : alis)
            inst->company("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR, MIKTAR, ACIKLAMA) "
                          "values (:ID, 2, :T, 10, 100, 12.5, 'Süt')",
                          {{"ID", id}, {"T", date}});
        inst->company("insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR) values (1, 2, '2024-03-10', "
                      "11, 1234.5)");
        inst->openAll();
        main = new TFRMANAFORM(inst->context());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }

    void startsOnTheFirstLocationAndAccountForThisMonth() {
        QCOMPARE(inst->dm().Tbl_Mevki_Liste->value("PR_ID").toInt(), 1);
        QCOMPARE(inst->dm().Tbl_Cari_Liste->value("ID").toInt(), 10);
        QCOMPARE(main->accountTitle()->text(), QString("ALİ KAYA"));
        const auto [first, last] = TFRMANAFORM::monthRange(QDate::currentDate());
        QCOMPARE(main->tarih1()->date(), first);
        QCOMPARE(main->tarih2()->date(), last);
        QCOMPARE(inst->dm().Tbl_Alis_Liste->sqlText(), TFRMANAFORM::alisRangeSql().join('\n'));
        QCOMPARE(inst->dm().Tbl_Satis_Liste->sqlText(), TFRMANAFORM::satisRangeSql().join('\n'));
        QCOMPARE(main->tarih1()->date().day(), 1);
    }

    void monthRanges_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("leap February") << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("common February") << QDate(2025, 2, 28) << QDate(2025, 2, 1) << QDate(2025, 2, 28);
        QTest::newRow("December") << QDate(2026, 12, 31) << QDate(2026, 12, 1) << QDate(2026, 12, 31);
    }
    void monthRanges() {
        QFETCH(QDate, day);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QCOMPARE(TFRMANAFORM::monthRange(day), std::make_pair(first, last));
    }

    void bothEndsOfTheRangeAreListed() {
        selectAccount(10);
        setRange(QDate(2024, 3, 1), QDate(2024, 3, 31));
        QTest::mouseClick(main->button("BtnSorgula"), Qt::LeftButton);
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 3);
        QCOMPARE(main->alisGrid()->footerText("GUN").trimmed(), QString("3"));
        QCOMPARE(main->alisGrid()->footerText("MIKTAR").trimmed(), QString("37,5"));
        QCOMPARE(main->alisGrid()->cellText(0, "GUN"), QString("1"));
        QCOMPARE(main->alisGrid()->cellText(2, "GUN"), QString("31"));
    }

    void changingDatesAloneReadsNothing() {
        selectAccount(10);
        setRange(QDate(2024, 3, 1), QDate(2024, 3, 31));
        QTest::mouseClick(main->button("BtnSorgula"), Qt::LeftButton);
        setRange(QDate(2024, 1, 1), QDate(2024, 12, 31));
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 3);
        // Browsing to another account and back still uses the old range.
        selectAccount(11);
        QTRY_COMPARE(main->satisGrid()->visibleRowCount(), 1);
        QCOMPARE(main->satisGrid()->footerText("TUTAR").trimmed(), QString("1.234,50"));
        selectAccount(10);
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 3);
        QTest::mouseClick(main->button("BtnSorgula"), Qt::LeftButton);
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 5);
    }

    void reversedRangeShowsEmptyLists() {
        selectAccount(10);
        setRange(QDate(2024, 4, 1), QDate(2024, 3, 1));
        QTest::mouseClick(main->button("BtnSorgula"), Qt::LeftButton);
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 0);
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void accountHeaderFollowsTheAccount() {
        selectAccount(11);
        QCOMPARE(main->accountTitle()->text(), QString("ayşe demir"));
        QCOMPARE(main->findChild<QLabel *>("LblGsm")->text(), QString("(532) 111-2233"));
        // A location without accounts empties the header and the lists.
        QVERIFY(main->mevkiTree()->selectKey(2));
        QCOMPARE(inst->dm().Tbl_Mevki_Liste->value("PR_ID").toInt(), 2);
        QVERIFY(main->accountTitle()->text().isEmpty());
        QTRY_COMPARE(main->alisGrid()->visibleRowCount(), 0);
        QVERIFY(main->mevkiTree()->selectKey(1));
    }

    void accountSearchCountsOnlyTheRowsItShows() {
        QCOMPARE(main->cariGrid()->footerText("UNVANI").trimmed(), QString("4"));
        // Letter case counts in the account search.
        main->cariGrid()->setSearchText("UNVANI", "AYŞE");
        QTRY_COMPARE(main->cariGrid()->visibleRowCount(), 1);
        QCOMPARE(main->cariGrid()->footerText("UNVANI").trimmed(), QString("1"));
        main->cariGrid()->setSearchText("UNVANI", "");
        QTRY_COMPARE(main->cariGrid()->visibleRowCount(), 4);
    }

    void menusHoldTheirItems() {
        QStringList tanimlar;
        for (QAction *a : main->menu("Pm_Tanimlar")->actions())
            tanimlar << (a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(tanimlar, (QStringList{"Mevki Tanımla", "Ürün Tanımla", "Özel Fiyat", "-",
                                        "Kullanıcı Tanımları", "Şirketim"}));
        QCOMPARE(main->menu("Pm_Yazdir")->actions().size(), 14);
        QCOMPARE(main->menu("Pm_Yazdir")->actions().last()->text(),
                 QString("Çıktı Tasarla : Genel Durum Raporu"));
    }

    void answeringNoToExitKeepsRunning() {
        MessageBox::clearShown();
        QTest::mouseClick(main->button("BtnCikis"), Qt::LeftButton);
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].text, QString("Programdan çıkmak istiyor musunuz?"));
        QCOMPARE(MessageBox::shown()[0].title, QString("Uyarı"));
        QCOMPARE(MessageBox::shown()[0].icon, QMessageBox::Information);
        QVERIFY(main->isVisible());
        QVERIFY(inst->dm().Database.isOpen());
    }

    void answeringYesEndsWithTheDatabaseDisconnected() {
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return QMessageBox::Yes; });
        QTest::mouseClick(main->button("BtnCikis"), Qt::LeftButton);
        QTRY_VERIFY(main.isNull());
        QVERIFY(!inst->dm().Database.isOpen());
    }

    void cleanupTestCase() {
        delete main;
        inst.reset();
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
