// The summary reports of the "Yazdır" menu in the real program on the demo company:
// each reached through the menu, its filter typed in, and the numbers of the filled
// report checked against sums the test computes from the database on its own.
#include "AppContext.h"
#include "Clock.h"
#include "DateEdit.h"
#include "MonthlyReference.h"
#include "ProgramDriver.h"
#include "PropertyGrid.h"
#include "ReportFilterWindow.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Rapor.h"
#include "WindowTest.h"
#include "reportengine/DesignerDialog.h"
#include "reportengine/PreviewDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace lactora;
using test::ProgramDriver;

namespace {

// Reports are searched as text, so each expected figure is formatted in this locale: a comma
// before the decimals and points between thousands.
const QLocale kTurkish(QLocale::Turkish);
// Upper-case month names for typing into the month row, indexed by month - 1, so March is
// kMonths[2]. They hold UTF-8 bytes and are read through QString::fromUtf8.
const char *const kMonths[] = {"OCAK",   "ŞUBAT",   "MART",  "NİSAN", "MAYIS", "HAZİRAN",
                               "TEMMUZ", "AĞUSTOS", "EYLÜL", "EKİM",  "KASIM", "ARALIK"};
const QString kPoint = QStringLiteral("Yeniköy Toplama Noktası 1");
// The leading '@' makes enterValue pick the name from the drop-down list instead of typing it. It
// must stay below kPoint, because constants in one source file are initialised in the order they
// are written.
const QString kPickPoint = u'@' + kPoint;
const QString kVillage = QStringLiteral("Yeniköy");

// "#,##0.00" and "#,##0.###" as the templates print them.
QString money(double v) {
    // 1234.5 becomes "1.234,50"; the two decimals are kept even when they are zero.
    return kTurkish.toString(v, 'f', 2);
}
QString quantity(double v) {
    // Starts from three fixed decimals and trims: 1234.5 goes from "1.234,500" to "1.234,5", and
    // 100 goes from "100,000" through "100," to "100".
    QString s = kTurkish.toString(v, 'f', 3);
    // The decimal comma stops this loop, so zeros of the whole part are never cut.
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(kTurkish.decimalPoint()))
        s.chop(1);
    return s;
}

// Gives a quoted ISO literal such as '2024-03-05', which does not depend on the locale, unlike the
// dd.MM.yyyy text typed into the filter windows.
QString sqlDate(const QDate &d) {
    return QStringLiteral("'%1'").arg(d.toString(Qt::ISODate));
}

// The filter typed as a person types: the focused row first, Enter to the next.
struct Typed {
    QString location; // empty: left as it is
    // Rows are addressed by position alone, so the order here has to match the order of the rows
    // in the window.
    QStringList rest; // the following rows in order, empty entries passed with Enter
};

} // namespace

// All tests share one running program, started in initTestCase, and Qt Test runs the slots in the
// order they are declared. A test first registers a handler with onNextWindow and then chooses the
// menu item; the handler works in the opened window and closes it, and the results it stored are
// checked after choose returns. Tests that rewrite a template file put the old bytes back, since
// later tests print from the same files.
class TestEndToEndReports : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramDriver> driver;
    // Comes from driver->start() and stays null when initTestCase stops earlier, which is why
    // cleanupTestCase checks it.
    TFRMANAFORM *main = nullptr;
    // Grows by one name for each preview read and is not cleared between tests, so a test looks at
    // last() right after its own report.
    QStringList exportNames; // what each preview offers as the file name of an export

    // A sum over no rows is NULL in SQL and converts to 0 here, so the report is then expected to
    // show "0,00" or "0".
    double scalar(const QString &sql) { return driver->companyScalar(sql).toDouble(); }
    int count(const QString &sql) { return driver->companyScalar(sql).toInt(); }

    // In the open preview: the report as text, then the preview closed.
    QString previewText(QDialog *dialog) {
        auto *preview = qobject_cast<rpt::PreviewDialog *>(dialog);
        // The Qt Test macros leave the enclosing function with a plain return, which does not
        // compile in a function returning QString; the lambda gives them a void function to leave.
        [&] {
            QVERIFY(preview);
            // The preview lays its pages out as it shows them; read the whole report.
            QTRY_VERIFY_WITH_TIMEOUT(preview->isComplete(), 60000);
        }();
        exportNames << preview->exportName();
        // The folder and the file in it are deleted when this object goes out of scope, so the
        // text has to be read before the function returns.
        QTemporaryDir out;
        const QString path = out.filePath("rapor.txt");
        QString error;
        // The text comes from the shared frxReport1 of the report module and not from the dialog,
        // so the wait for isComplete() above has to come first.
        const bool ok = main->context().rapor->frxReport1.exportTo(rpt::ExportFormat::Text, path, &error);
        [&] { QVERIFY2(ok, qPrintable(error)); }();
        // Closing the preview lets the click or menu choice that opened it return to the test.
        preview->reject();
        QFile f(path);
        // If the file cannot be opened the result is an empty string, and the text checks of the
        // calling test then fail.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A value typed into the focused row; one starting with '@' is picked from the row's
    // drop-down list: F4, the arrow keys to the name, Enter.
    void enterValue(const QString &value) {
        if (value.startsWith('@')) {
            // The focused row's editor holds the keyboard focus, so the combo box is found through
            // it without knowing which row is being filled.
            auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
            QVERIFY(combo);
            test::pressKey(Qt::Key_F4);
            QTRY_VERIFY(combo->view()->isVisible());
            // mid(1) drops the '@'. The match is exact and case-sensitive, so the name must be
            // spelled just as the list shows it.
            const int target = combo->findText(value.mid(1));
            QVERIFY2(target >= 0, qPrintable(value));
            // The position is counted here and not read back from the list: from row 2 to row 5 it
            // presses Down three times, from row 5 to row 2 Up three times.
            for (int row = combo->view()->currentIndex().row(); row != target; row += row < target ? 1 : -1)
                test::pressKey(row < target ? Qt::Key_Down : Qt::Key_Up);
            // Enter chooses the name and stays on the row.
            auto *grid = QApplication::activeModalWidget()->findChild<ui::PropertyGrid *>();
            // Remembered to prove that the first Enter only accepts the list entry. The Enter at
            // the end of the method is the one that moves on, so a picked value takes two in
            // total.
            const int row = grid->focusedRow();
            test::pressKey(Qt::Key_Return);
            QCOMPARE(grid->focusedRow(), row);
            QCOMPARE(combo->currentText(), value.mid(1));
        } else if (!value.isEmpty()) {
            test::typeKeys(value);
        }
        // Pressed for typed, picked and empty values alike. For an empty value it is the only key,
        // so the row keeps what the window put there.
        test::pressKey(Qt::Key_Return);
    }
    // Sends one entry per row, starting at the row focused when the window opens. An empty
    // location with the rest {"12.05.2024", ""} types once and passes three rows.
    void type(const Typed &typed) {
        enterValue(typed.location);
        for (const QString &value : typed.rest)
            enterValue(value);
    }

    // Chooses the item of "Yazdır", types the filter, presses "Raporla" and reads the
    // preview. `closed` tells whether the filter window was gone afterwards.
    QString reportFromFilter(const QString &item, const Typed &typed, bool *closed = nullptr) {
        QString text;
        // Runs when the filter window appears, which happens inside the choose call at the end of
        // this method.
        driver->onNextWindow([&](QDialog *d) {
            auto *w = qobject_cast<ReportFilterWindow *>(d);
            QVERIFY(w);
            type(typed);
            // Registered only after the filter is filled and before the click, because the click
            // opens the preview. previewText closes it again, so the click can return.
            driver->onNextWindow("PreviewDialog", [&](QDialog *p) { text = previewText(p); });
            driver->click(w->btnRaporla);
            // Read straight after the click, while the handler still runs, so it shows whether
            // "Raporla" itself dismissed the window.
            if (closed)
                *closed = !w->isVisible();
        });
        driver->choose(driver->button("Yazdır"), item);
        return text;
    }

private slots:
    void initTestCase() {
        registerDecimalType();
        // Message boxes that come up during the tests are answered with No; cleanupTestCase
        // switches to Yes before it closes the main window.
        test::answerBoxes(QMessageBox::No);
        driver = std::make_unique<ProgramDriver>();
        // The templates have to be in place before the tests print from them or rewrite them
        // through templatePath.
        QVERIFY(driver->installTemplates());
        main = driver->start();
        QVERIFY(main);
        // The general status tests read the current row of Tbl_Cari_Liste, so an account has to be
        // selected before they run.
        QVERIFY(driver->selectBusyAccount());
    }
    void cleanupTestCase() {
        test::answerBoxes(QMessageBox::Yes);
        // The window is closed while the driver still exists; the driver is destroyed only
        // afterwards.
        if (main)
            main->close();
        driver.reset();
    }

    // The selected account over the main window's range, and its all-time totals.
    void generalStatusOfTheSelectedAccount() {
        const int account = main->context().dm->Tbl_Cari_Liste->value("ID").toInt();
        const QString name = main->context().dm->Tbl_Cari_Liste->value("UNVANI").toString();
        // This report opens no filter window. Its period comes from the two date fields of the
        // main window, so they are read here for the expected sums.
        const QDate t1 = main->tarih1()->date(), t2 = main->tarih2()->date();
        QString text;
        driver->onNextWindow("PreviewDialog", [&](QDialog *p) { text = previewText(p); });
        driver->choose(driver->button("Yazdır"), "Genel Durum Raporu");
        const QString of = QString(" where cari_kart_id = %1").arg(account);
        // Both end dates belong to the period.
        const QString period = QString(" and tarih >= %1 and tarih <= %2").arg(sqlDate(t1), sqlDate(t2));
        QVERIFY2(text.contains(name), qPrintable(text));
        // The first four figures cover all time, for islem 1 and 2 in both tables; the last two
        // cover islem 1 within the period. The amount is genel_toplam in alis but tutar in satis.
        const QStringList expected = {
            money(scalar("select sum(genel_toplam) from alis" + of + " and islem = 1")),
            money(scalar("select sum(genel_toplam) from alis" + of + " and islem = 2")),
            money(scalar("select sum(tutar) from satis" + of + " and islem = 1")),
            money(scalar("select sum(tutar) from satis" + of + " and islem = 2")),
            money(scalar("select sum(genel_toplam) from alis" + of + " and islem = 1" + period)),
            money(scalar("select sum(tutar) from satis" + of + " and islem = 1" + period)),
        };
        // Looks for the figure anywhere in the text, not at a set place. On failure the message
        // shows the missing figure and then the whole report.
        for (const QString &figure : expected)
            QVERIFY2(text.contains(figure), qPrintable(figure + "\n" + text));
        // The report has to close the tables it opened once the preview is gone.
        QCOMPARE(main->context().dm->Tbl_Rapor1->isOpen(), false);
        QCOMPARE(main->context().dm->Tbl_GToplam->isOpen(), false);
        const QString format = "dd.MM.yyyy";
        QCOMPARE(exportNames.last(),
                 QString("Genel Durum Raporu %1 %2-%3").arg(name, t1.toString(format), t2.toString(format)));
    }

    // A business's own layout of the general status report, made in another designer: it
    // inherits our template, adds a child band under the title with page numbers in an old
    // file's text property, and holds one expression that cannot be read. The report prints
    // with the additions, and the preview lists the unreadable expression.
    void businessLayoutOverOurs() {
        const QString path = main->context().rapor->templatePath("1.fr3");
        const QString parent = QFileInfo(path).dir().filePath("Genel_Ana.fr3");
        // QFile::copy refuses to overwrite, so a file left by an earlier run would make the copy
        // fail.
        QFile::remove(parent);
        QVERIFY(QFile::copy(path, parent));
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // Kept in memory so that the template can be restored after the second report.
        const QByteArray ours = original.readAll();
        original.close();
        // Truncating matters because the replacement may be shorter than the file it replaces. The
        // data is flushed when the QFile is destroyed on return, before the next report reads it.
        auto write = [&](const QByteArray &data) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(data);
        };
        // The copied template is named as the parent, and only the differences are listed.
        // Child="SubeEki" ties the new band to the inherited title; one memo keeps its text in
        // Memo.Text, the other in Text.
        write("<?xml version=\"1.0\" encoding=\"utf-8\"?><inherited ParentReport=\"Genel_Ana.fr3\">"
              "<inherited Name=\"Page1\"><inherited Name=\"ReportTitle1\" Child=\"SubeEki\"/>"
              "<TfrxChild Name=\"SubeEki\" Top=\"120\" Height=\"20\">"
              "<TfrxMemoView Name=\"SubeNotu\" Width=\"300\" Height=\"18\" "
              "Memo.Text=\"Şube kopyası, sayfa [Page] / [TotalPages]\"/>"
              "<TfrxMemoView Name=\"Bozuk\" Left=\"300\" Width=\"200\" Height=\"18\" Text=\"[SUM(]\"/>"
              "</TfrxChild></inherited></inherited>");
        QString text;
        QStringList warnings;
        driver->onNextWindow("PreviewDialog", [&](QDialog *p) {
            // The warnings are collected before previewText, which closes the dialog. A hidden
            // panel adds nothing, so the comparison below also fails if the panel was not shown.
            if (auto *panel = p->findChild<QTreeWidget *>("warningsPanel"); panel && panel->isVisible())
                for (int i = 0; i < panel->topLevelItemCount(); ++i)
                    warnings << panel->topLevelItem(i)->text(0) + " " + panel->topLevelItem(i)->text(1);
            text = previewText(p);
        });
        driver->choose(driver->button("Yazdır"), "Genel Durum Raporu");
        QVERIFY2(text.contains("Şube kopyası, sayfa 1 / 1"), qPrintable(text));
        // The expression that cannot be read is printed as it was written, and the rest of the
        // report still appears.
        QVERIFY2(text.contains("[SUM(]"), qPrintable(text));
        QVERIFY2(text.contains(main->context().dm->Tbl_Cari_Liste->value("UNVANI").toString()),
                 qPrintable(text));
        // Comparing the whole list also proves that the inherited parts raised no warning of their
        // own.
        QCOMPARE(warnings, QStringList({"Bozuk [SUM(]"}));

        // Without its parent the layout is an empty report that says which file is missing.
        QFile::remove(parent);
        warnings.clear();
        QStringList reasons;
        driver->onNextWindow("PreviewDialog", [&](QDialog *p) {
            if (auto *panel = p->findChild<QTreeWidget *>("warningsPanel"); panel && panel->isVisible())
                for (int i = 0; i < panel->topLevelItemCount(); ++i) {
                    warnings << panel->topLevelItem(i)->text(0);
                    // Column 2 holds the reason, column 0 the name of what the warning is about,
                    // here the layout file itself.
                    reasons << panel->topLevelItem(i)->text(2);
                }
            text = previewText(p);
        });
        driver->choose(driver->button("Yazdır"), "Genel Durum Raporu");
        // Restored before the checks, since a failing check leaves the test at once and later
        // tests would print the changed layout.
        write(ours);
        QCOMPARE(warnings, QStringList({"1.fr3"}));
        // value(0) gives an empty string when no reason was collected, so the check fails normally
        // instead of reading past the end of the list.
        QVERIFY2(reasons.value(0).contains("\"Genel_Ana.fr3\"") && reasons.value(0).contains("bulunamadı"),
                 qPrintable(reasons.join('\n')));
    }

    void generalStatusDesign() {
        bool designer = false;
        // The flag is set only if a window of this class opens; rejecting it lets the menu choice
        // return.
        driver->onNextWindow("DesignerDialog", [&](QDialog *d) {
            designer = true;
            d->reject();
        });
        driver->choose(driver->button("Yazdır"), "Çıktı Tasarla : Genel Durum Raporu");
        QVERIFY2(designer, qPrintable(test::shownTexts().join('\n')));
        QCOMPARE(main->context().dm->Tbl_Rapor1->isOpen(), false);
    }

    void listsAgainstTheDatabase_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QDate>("t1");
        QTest::addColumn<QDate>("t2");
        // An SQL condition used twice, for the expected number of listed accounts and inside the
        // sums, so both cover the same accounts.
        QTest::addColumn<QString>("accounts"); // which CARI_KART rows are listed
        QTest::addColumn<QStringList>("sums"); // sums over them, with {period}
        QTest::addColumn<bool>("money");
        const QDate today = clock::today();
        // Both ends lie off month boundaries: with today at 15 June the period runs from 12 May to
        // 13 June.
        const QDate from = today.addMonths(-1).addDays(-3), to = today.addDays(-2);
        // Always true, so "where" stays valid when no location is chosen.
        const QString all = "1 = 1";
        const QString point =
            QString("cari_grup_id = (select pr_id from mevki where pr_name = '%1')").arg(kPoint);
        const QString alis =
            "select sum(genel_toplam) from alis where cari_kart_id in (select id from cari_kart "
            "where {accounts}){period}";
        const QString satis = "select sum(tutar) from satis where cari_kart_id in (select id from cari_kart "
                              "where {accounts}){period}";
        const QString bought =
            "select sum(miktar) from alis where islem = 1 and cari_kart_id in (select id from "
            "cari_kart where {accounts}){period}";
        const QString sold =
            "select sum(miktar) from satis where islem = 1 and cari_kart_id in (select id from "
            "cari_kart where {accounts}){period}";
        // Has no sums, so only the number of listed accounts and the export name are checked.
        QTest::newRow("accounts") << "Hesap Listesi"
                                  << "" << QDate() << QDate() << all << QStringList() << true;
        QTest::newRow("balances, everything")
            << "Bakiye Listesi"
            << "" << QDate() << QDate() << all << QStringList{alis, satis} << true;
        QTest::newRow("balances, a point over a period, both ends counted")
            << "Bakiye Listesi" << kPickPoint << from << to << point << QStringList{alis, satis} << true;
        // With one date missing the expected sum has no period at all, which is how the report has
        // to treat it too.
        QTest::newRow("purchased, only a start date is all time")
            << "Alış Toplam"
            << "" << from << QDate() << all << QStringList{bought} << false;
        QTest::newRow("sold, a period") << "Satış Toplam"
                                        << "" << from << to << all << QStringList{sold} << false;
        // The condition compares with the village's own pr_id, so accounts that belong to its
        // collection points are left out of the count and the sum.
        QTest::newRow("sold, a village lists its own accounts, not its points'")
            << "Satış Toplam" << ('@' + kVillage) << QDate() << QDate()
            << QString("cari_grup_id = (select pr_id from mevki where pr_name = '%1')").arg(kVillage)
            << QStringList{sold} << false;
    }
    void listsAgainstTheDatabase() {
        QFETCH(QString, item);
        QFETCH(QString, location);
        QFETCH(QDate, t1);
        QFETCH(QDate, t2);
        QFETCH(QString, accounts);
        QFETCH(QStringList, sums);
        QFETCH(bool, money);
        const QString format = "dd.MM.yyyy";
        // The account list has no date rows, so nothing is entered after the location there.
        const bool dates = item != "Hesap Listesi";
        Typed typed{location, {}};
        if (dates)
            typed.rest = {t1.isValid() ? t1.toString(format) : QString(),
                          t2.isValid() ? t2.toString(format) : QString()};
        bool closed = false;
        const QString text = reportFromFilter(item, typed, &closed);
        QVERIFY(closed);
        // An export is offered under the report's name and period.
        const bool named = dates && t1.isValid() && t2.isValid();
        // The period is part of the name only when both dates are given; otherwise the name is the
        // menu item alone.
        QCOMPARE(exportNames.last(),
                 named ? QString("%1 %2-%3").arg(item, t1.toString(format), t2.toString(format)) : item);
        const int listed = count("select count(*) from cari_kart where " + accounts);
        QVERIFY2(text.contains(QString("Listelenen hesap sayısı: %1").arg(listed)), qPrintable(text));
        // "between" includes both ends. A single date leaves this empty, so the sum is then for
        // all time.
        const QString period = t1.isValid() && t2.isValid()
                                   ? QString(" and tarih between %1 and %2").arg(sqlDate(t1), sqlDate(t2))
                                   : QString();
        // Works on a copy of each statement because the placeholders are replaced in place.
        for (QString sql : sums) {
            sql.replace("{accounts}", accounts).replace("{period}", period);
            const double v = scalar(sql);
            // The fetched column named money hides the function of that name in this scope; the
            // leading :: reaches the function.
            const QString figure = money ? ::money(v) : quantity(v);
            QVERIFY2(text.contains(figure), qPrintable(figure + "\n" + text));
        }
        QCOMPARE(main->context().dm->Tbl_RU->isOpen(), false);
    }

    // The account list offers no dates and starts on "Mevki".
    void accountListFilterHasNoDates() {
        bool datesHidden = false, onLocation = false;
        driver->onNextWindow([&](QDialog *d) {
            auto *w = qobject_cast<ReportFilterWindow *>(d);
            ui::PropertyGrid *g = w->grid();
            onLocation = g->caption(g->focusedRow()) == "Mevki";
            // After six Enters the focus has to be on "Mevki" again, so no date row can hold it on
            // the way.
            for (int i = 0; i < 6; ++i)
                test::pressKey(Qt::Key_Return);
            // The date rows still exist in the grid and are only hidden. isVisibleTo(g) asks about
            // the editor relative to the grid, and it has to be asked before Escape closes the
            // window.
            datesHidden = g->caption(g->focusedRow()) == "Mevki" &&
                          !g->editor(g->rowOf("T1"))->isVisibleTo(g) &&
                          !g->editor(g->rowOf("T2"))->isVisibleTo(g);
            test::pressKey(Qt::Key_Escape);
        });
        driver->choose(driver->button("Yazdır"), "Hesap Listesi");
        QVERIFY(onLocation);
        QVERIFY(datesHidden);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void monthlyAgainstTheDatabase_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("monthsBack");
        QTest::addColumn<QString>("product");
        // Starts with the table name, because the test puts "select sum(miktar) from " in front of
        // it.
        QTest::addColumn<QString>("source"); // rows summed, with {month}
        // With 0 months back no month name is typed, so this row also checks the month the window
        // starts with.
        QTest::newRow("by account, this month at once") << "Aylık Alış Toplam : Hesaba Göre"
                                                        << "" << 0 << ""
                                                        << "alis where {month}";
        QTest::newRow("by account, a point and a product")
            << "Aylık Alış Toplam : Hesaba Göre" << kPickPoint << 1 << "@İNEK SÜTÜ"
            << "alis where {month} and stok_kart_id = (select id from stok_kart where stok_adi = 'İNEK "
               "SÜTÜ') and "
               "cari_kart_id in (select id from cari_kart where cari_grup_id = (select pr_id from mevki "
               "where "
               "pr_name = '" +
                   kPoint + "'))";
        QTest::newRow("by product, last month") << "Aylık Alış Toplam : Ürünlere Göre"
                                                << "" << 1 << ""
                                                << "alis where {month}";
        QTest::newRow("sales by product, a product applied")
            << "Aylık Satış Toplam : Ürünlere Göre"
            << "" << 1 << "@YEM"
            << "satis where {month} and stok_kart_id = (select id from stok_kart where stok_adi = 'YEM')";
    }
    void monthlyAgainstTheDatabase() {
        QFETCH(QString, item);
        QFETCH(QString, location);
        QFETCH(int, monthsBack);
        QFETCH(QString, product);
        QFETCH(QString, source);
        // The year is taken from the shifted date: one month back from January 2025 gives December
        // 2024.
        const QDate month = clock::today().addMonths(-monthsBack);
        Typed typed;
        const bool byProduct = item == "Aylık Alış Toplam : Ürünlere Göre";
        // The month typed only when it is not the one the window starts with; the year
        // always, so that last December is reached in January.
        const QString monthName = monthsBack ? QString::fromUtf8(kMonths[month.month() - 1]) : QString();
        if (byProduct) {
            // This window begins at the month row, so the month goes where other windows take the
            // location, and only the year follows.
            typed = {monthName, {QString::number(month.year())}};
        } else {
            typed = {location, {monthName, QString::number(month.year()), product}};
        }
        const QString text = reportFromFilter(item, typed);
        source.replace("{month}", QString("extract(month from tarih) = %1 and extract(year from tarih) = %2")
                                      .arg(month.month())
                                      .arg(month.year()));
        const QString total = quantity(scalar("select sum(miktar) from " + source));
        // The expected name replaces the " : " of the menu item with " - ", as in "Aylık Alış
        // Toplam - Ürünlere Göre Mart 2024".
        QCOMPARE(exportNames.last(), QString(item).replace(" : ", " - ") + " " +
                                         kTurkish.standaloneMonthName(month.month()) + " " +
                                         QString::number(month.year()));
        QVERIFY2(text.contains("TOPLAM"), qPrintable(text));
        QVERIFY2(text.contains(total), qPrintable(total + "\n" + text));
        if (item.startsWith("Aylık Satış")) {
            // One row per product and location of the buyer.
            const int rows =
                count("select count(distinct cari_kart.cari_grup_id) from " +
                      QString(source).replace("satis where", "satis join cari_kart on cari_kart.id = "
                                                             "satis.cari_kart_id where"));
            // With a single location, a report that merged all buyers into one row would pass the
            // count below as well.
            QVERIFY(rows > 1);
            // Counts the product name in the whole text, so it must appear once per location and
            // nowhere else.
            QCOMPARE(text.count("YEM"), rows);
        }
    }

    // The grid spread in the program equals summing every day column in the database,
    // for every month of the demo company.
    void monthlyGridEqualsTheDayColumnsOnTheDemo() {
        TFrm_DataModule &dm = *main->context().dm;
        // Six months, the current one included, times three kinds make 18 comparisons. They run on
        // the data module directly, without opening a window.
        for (int back = 0; back <= 5; ++back) {
            const QDate m = clock::today().addMonths(-back);
            for (int kind = 1; kind <= 3; ++kind)
                test::compareMonthlyGrid(dm, summary::MonthlyKind(kind), {m.month(), m.year(), {}, {}});
        }
    }

    // "Çıktı Tasarla" leaves the window open; the layout saved there is what "Raporla"
    // prints next, in the same window.
    void designThenReportUsesTheSavedLayout() {
        const QString path = main->context().rapor->templatePath("3.fr3");
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The bytes of the template are kept so that the edit made in the designer can be undone
        // at the end.
        const QByteArray saved = original.readAll();
        original.close();
        bool stayedOpen = false;
        QString text;
        driver->onNextWindow([&](QDialog *d) {
            auto *w = qobject_cast<ReportFilterWindow *>(d);
            driver->onNextWindow("DesignerDialog", [&](QDialog *dd) {
                // The cast relies on the class name given to onNextWindow, which lets only a
                // DesignerDialog reach this handler.
                auto *designer = static_cast<rpt::DesignerDialog *>(dd);
                designer->applyEdit("Başlık", [](rpt::TemplateNode &page) {
                    // A plain lambda cannot call itself by name, so the walk over nested nodes
                    // goes through a std::function captured by reference.
                    std::function<void(rpt::TemplateNode &)> walk = [&](rpt::TemplateNode &n) {
                        if (n.attr("Text") == "BAKİYE LİSTESİ")
                            n.setAttr("Text", "BAKİYE LİSTESİ (YENİ DÜZEN)");
                        for (auto &c : n.children)
                            walk(c);
                    };
                    walk(page);
                });
                // Saved before closing, because the report printed next has to pick the new title
                // up from the saved layout.
                QVERIFY(designer->save());
                dd->reject();
            });
            driver->click(w->btnTasarla);
            // Read between the two clicks, so it shows that "Çıktı Tasarla" alone did not close
            // the window.
            stayedOpen = w->isVisible();
            driver->onNextWindow("PreviewDialog", [&](QDialog *p) { text = previewText(p); });
            driver->click(w->btnRaporla);
        });
        driver->choose(driver->button("Yazdır"), "Bakiye Listesi");
        QFile restore(path);
        // The template is written back before the checks on the result, so a failed check does not
        // leave the changed title for later runs. Opening with WriteOnly alone empties the file
        // first.
        QVERIFY(restore.open(QIODevice::WriteOnly));
        restore.write(saved);
        QVERIFY(stayedOpen);
        QVERIFY2(text.contains("BAKİYE LİSTESİ (YENİ DÜZEN)"), qPrintable(text));
    }
};

// Supplies main() with a QApplication, which the windows need. The .moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestEndToEndReports)
#include "tst_e2e_reports.moc"
