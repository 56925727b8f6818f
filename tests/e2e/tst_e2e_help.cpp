// F1 opens the user guide at the section of the window in use: each window is reached from
// the main window's own buttons and menus, F1 is pressed in it, and the guide shows that
// section's heading at the top of its view.
#include "DataGrid.h"
#include "Help.h"
#include "ProgramDriver.h"
#include "TFRMANAFORM.h"
#include "WindowTest.h"

#include <QAbstractTextDocumentLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

using namespace lactora;
using test::ProgramDriver;

namespace {
// Filled while the guide is open and read after it has closed. Headings are appended and never
// cleared, so each test uses a fresh one.
struct GuideSeen {
    QString fragment;
    QStringList headings; // the section headings within the view
};

// Acts on the next guide window: what it shows is kept, then it is closed with "Kapat".
void onGuide(ProgramDriver &driver, GuideSeen &seen) {
    // The handler holds seen by reference, so the caller's GuideSeen must outlive the guide
    // window. Register it before the key is pressed that opens the guide.
    driver.onNextWindow("HelpWindow", [&seen](QDialog *d) {
        auto *help = static_cast<help::HelpWindow *>(d);
        QTextBrowser *view = help->browser();
        seen.fragment = view->source().fragment();
        const int scrolled = view->verticalScrollBar()->value();
        for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
            // Block positions count from the top of the document, so the scroll offset is taken
            // off to get the place in the view: a top of 1240 scrolled by 1200 gives 40, while a
            // top of 1100 gives -100 and lies above the view.
            const int y = int(view->document()->documentLayout()->blockBoundingRect(b).top()) - scrolled;
            if (b.blockFormat().headingLevel() == 2 && y >= 0 && y < view->viewport()->height())
                seen.headings << b.text();
        }
        // Captions carry the access key as "&", which is removed before the comparison.
        for (QPushButton *b : help->findChildren<QPushButton *>()) {
            if (QString(b->text()).remove(u'&') == "Kapat")
                QTest::mouseClick(b, Qt::LeftButton);
        }
    });
}
} // namespace

class TestEndToEndHelp : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramDriver> driver;
    // Stays null when the start fails. Qt Test still runs cleanupTestCase then, hence the check
    // there.
    TFRMANAFORM *main = nullptr;

private slots:
    void initTestCase() {
        test::answerBoxes(QMessageBox::No);
        driver = std::make_unique<ProgramDriver>();
        main = driver->start();
        QVERIFY(main);
        QVERIFY(driver->selectBusyAccount());
    }
    void cleanupTestCase() {
        // Closing may raise a question, and init() has left the answer at No, so it is switched
        // before close().
        test::answerBoxes(QMessageBox::Yes);
        if (main)
            main->close();
        driver.reset();
    }
    // Runs before each test function and each data row, so no answer carries over from one to the
    // next.
    void init() { test::answerBoxes(QMessageBox::No); }

    void mainWindow() {
        GuideSeen seen;
        onGuide(*driver, seen);
        // F1 goes to the widget with the focus, so the key starts from a grid inside the window.
        main->cariGrid()->setFocus();
        test::pressKey(Qt::Key_F1);
        // The guide may open only once events are processed, so the fragment is polled instead of
        // being read at once.
        QTRY_COMPARE(seen.fragment, QString("ana-pencere"));
        QVERIFY2(seen.headings.contains("Ana pencere"), qPrintable(seen.headings.join(", ")));
    }

    void windowOpensItsSection_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("heading");
        QTest::newRow("purchase") << "Ekle" << test::kAlisPanel << "Tekli Alış"
                                  << "TFrm_Alis"
                                  << "gunluk-alis"
                                  << "Günlük alışlar";
        QTest::newRow("bulk purchase") << "Ekle" << test::kAlisPanel << "Toplu Alış"
                                       << "TFrm_Toplu_Alis"
                                       << "toplu-alis"
                                       << "Toplu alış";
        // Both movement panels have an "Ekle" button, and the panel column tells which one is
        // meant.
        QTest::newRow("payment") << "Ekle" << test::kSatisPanel << "Ödeme"
                                 << "TFrm_Odeme"
                                 << "odemeler"
                                 << "Satışlar ve ödemeler";
        QTest::newRow("report") << "Yazdır"
                                << ""
                                << "Hesap Listesi"
                                << ""
                                << "raporlar"
                                << "Raporlar";
        QTest::newRow("producer receipts") << "Yazdır"
                                           << ""
                                           << "e-Müstahsil Makbuzları"
                                           << "TFrm_Mustahsil_Makbuzlari"
                                           << "e-mustahsil"
                                           << "e-Müstahsil Makbuzları";
        QTest::newRow("backups") << "Veri Yedeği"
                                 << ""
                                 << "Yedekleme Ayarları"
                                 << "BackupSettingsWindow"
                                 << "yedekler"
                                 << "Yedekler";
    }
    void windowOpensItsSection() {
        QFETCH(QString, button);
        QFETCH(QString, panel);
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, section);
        QFETCH(QString, heading);
        GuideSeen seen;
        QString opened;
        // The two handlers are nested because the guide can be asked for only while the window
        // under test is open: the outer one runs in that window, registers the inner one for the
        // guide, then presses F1.
        driver->onNextWindow(window, [&](QDialog *d) {
            opened = ProgramDriver::className(d);
            onGuide(*driver, seen);
            // F1 where the keyboard is in that window.
            test::pressKey(Qt::Key_F1);
            // Waits here, so the guide is dealt with before this handler ends. On a timeout the
            // macro leaves only the lambda, and the checks after choose() still run.
            QTRY_VERIFY(!seen.fragment.isEmpty());
        });
        driver->choose(driver->button(button, panel), item);
        // Checked before the section, so a window that never opened is reported as that and not as
        // a wrong section.
        QTRY_VERIFY(!opened.isEmpty());
        QCOMPARE(seen.fragment, section);
        QVERIFY2(seen.headings.contains(heading), qPrintable(seen.headings.join(", ")));
    }
};

QTEST_MAIN(TestEndToEndHelp)
#include "tst_e2e_help.moc"
