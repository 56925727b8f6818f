// Turkish case folding, the message boxes, Qt's Turkish texts and the drop-down button.
#include "DropDownButton.h"
#include "Error.h"
#include "MessageBox.h"
#include "Translations.h"
#include "TurkishCase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace lactora::ui;
using Box = QMessageBox;

// The message box tests work in two ways. Most set a handler that answers in place of the user and
// then read the recorded boxes from shown(), while the "real" ones set none and operate the actual
// widget from a timer. Handler and record are static, so they outlive a test unless cleanup()
// clears them.
class TestUiBasics : public QObject {
    Q_OBJECT
private slots:
    // Runs after each data row too. A handler left behind would answer for the real boxes, and
    // boxes left in the record would break the checks that expect exactly one.
    void cleanup() {
        MessageBox::clearTestHandler();
        MessageBox::clearShown();
    }

    void turkishCaseFold_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("insensitive");
        QTest::addColumn<bool>("sensitive");
        QTest::newRow("dotted capital pairs with i") << "İSTANBUL"
                                                     << "ist" << true << false;
        QTest::newRow("dotless capital pairs with ı") << "ISPARTA"
                                                      << "ısp" << true << false;
        QTest::newRow("I is not i") << "ISPARTA"
                                    << "isp" << false << false;
        QTest::newRow("İ is not ı") << "İZMİR"
                                    << "ız" << false << false;
        QTest::newRow("other letters fold") << "ÇAĞLAYAN ÖZ"
                                            << "çağlayan öz" << true << false;
        QTest::newRow("inner part") << "ALİ KAYA"
                                    << "kay" << true << false;
        QTest::newRow("same case") << "Ali Kaya"
                                   << "Kaya" << true << true;
    }
    void turkishCaseFold() {
        QFETCH(QString, text);
        QFETCH(QString, part);
        QFETCH(bool, insensitive);
        QFETCH(bool, sensitive);
        QCOMPARE(turkishContains(text, part, Qt::CaseInsensitive), insensitive);
        QCOMPARE(turkishContains(text, part, Qt::CaseSensitive), sensitive);
    }

    // The kind number selects the call in the switch of messageKinds(). Icons and buttons travel
    // as int so that they fit plain test columns, and the two button flags of a question are
    // combined into one number.
    void messageKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::newRow("information") << 0 << "Bilgi" << int(Box::Information) << int(Box::Ok);
        QTest::newRow("warning") << 1 << "Uyarı" << int(Box::Warning) << int(Box::Ok);
        // Has the same title as the plain warning, so the icon is the only thing that tells the
        // two apart.
        QTest::newRow("stop") << 2 << "Uyarı" << int(Box::Critical) << int(Box::Ok);
        QTest::newRow("delete question") << 3 << "Dikkat" << int(Box::Warning) << int(Box::Yes | Box::No);
        QTest::newRow("save question") << 4 << "Onay" << int(Box::Information) << int(Box::Yes | Box::No);
        QTest::newRow("plain") << 5 << "Keta Lactora 1.0.2.2" << int(Box::NoIcon) << int(Box::Ok);
        QTest::newRow("error") << 6 << "Keta Lactora 1.0.2.2" << int(Box::Critical) << int(Box::Ok);
    }
    void messageKinds() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        // No is the answer to each box, which is why both questions must return false. The kinds
        // with a single Ok button return nothing that is checked here.
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return Box::No; });
        const QString text = QStringLiteral("Metin");
        switch (kind) {
        case 0:
            MessageBox::information(nullptr, text);
            break;
        case 1:
            MessageBox::warning(nullptr, text);
            break;
        case 2:
            MessageBox::warning(nullptr, text, Box::Critical);
            break;
        case 3:
            QVERIFY(!MessageBox::confirmDelete(nullptr, text));
            break;
        case 4:
            QVERIFY(!MessageBox::confirmSave(nullptr, text));
            break;
        case 5:
            MessageBox::notice(nullptr, text);
            break;
        case 6:
            MessageBox::showError(text);
            break;
        }
        // Each call must record exactly one box, and the record starts empty because cleanup()
        // cleared it after the previous row.
        QCOMPARE(MessageBox::shown().size(), 1);
        const MessageBox::Shown &shown = MessageBox::shown().first();
        QCOMPARE(shown.title, title);
        QCOMPARE(shown.text, text);
        QCOMPARE(int(shown.icon), icon);
        QCOMPARE(int(shown.buttons), buttons);
    }

    // The counterpart of the No answer in messageKinds(): together they show that the result
    // follows the button and isn't constant.
    void yesAnswersTheDeleteQuestion() {
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return Box::Yes; });
        QVERIFY(MessageBox::confirmDelete(nullptr, QStringLiteral("Bu kaydı silmek istiyor musunuz ?")));
    }

    // guard() catches what the action throws, shows it and returns false, so a caller can stop on
    // the result. An action that ends normally gives true and shows nothing, hence the count is
    // still 1 after the second call.
    void guardShowsTheErrorAndStopsTheAction() {
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return Box::Ok; });
        bool after = false;
        QVERIFY(!MessageBox::guard([&] {
            throw std::runtime_error("lock conflict on no wait transaction");
            after = true;
        }));
        QVERIFY(!after);
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().first().text, QString("lock conflict on no wait transaction"));
        QVERIFY(MessageBox::guard([] {}));
        QCOMPARE(MessageBox::shown().size(), 1);
    }

    // Kinds 0 and 1 both throw lactora::Error and differ only in having details. Kind 2 throws a
    // standard exception, which carries a single text, so its details must come out empty.
    void guardShowsTheMessageAndWhatLiesBehindIt_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");
        QTest::newRow("our own message") << 0 << "Bir mevki seçiniz."
                                         << "";
        QTest::newRow("a database error") << 1 << "Veri tabanı işlemi yapılamadı."
                                          << "Integer overflow.\nAt procedure 'LINE_AMOUNT'";
        QTest::newRow("any other exception") << 2 << "bad_alloc"
                                             << "";
    }
    void guardShowsTheMessageAndWhatLiesBehindIt() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, details);
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return Box::Ok; });
        QVERIFY(!MessageBox::guard([&] {
            // Both the thrown exception and the expected box are built from the same row, so the
            // text must pass through guard() unchanged, Turkish letters included.
            if (kind == 2)
                throw std::runtime_error(text.toStdString());
            throw lactora::Error(text, details);
        }));
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().first().text, text);
        QCOMPARE(MessageBox::shown().first().details, details);
        QCOMPARE(MessageBox::shown().first().icon, Box::Critical);
    }

    // No handler is set, so showError() blocks in the box's own event loop. The zero timer is
    // queued beforehand and fires inside that loop, where the lambda can find the modal box, work
    // its buttons and finally close it.
    void realErrorBoxUnfoldsTheDetailsOnItsButton() {
        QStringList captions;
        QString detailsShown;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto *details = box->findChild<QTextEdit *>();
            QVERIFY(details);
            QAbstractButton *more = nullptr;
            // The details button is found by its role because its caption changes with each click.
            // Ok has another role and is passed over.
            for (QAbstractButton *b : box->buttons())
                if (box->buttonRole(b) == Box::ActionRole)
                    more = b;
            QVERIFY(more);
            QCOMPARE(box->text(), QString("Veri tabanı işlemi yapılamadı."));
            captions << more->text() << box->button(Box::Ok)->text();
            QVERIFY(!details->isVisible());
            more->click();
            captions << more->text();
            // The text is copied only while it can be seen, so detailsShown stays empty and the
            // last check fails if the first click doesn't unfold it.
            if (details->isVisible())
                detailsShown = details->toPlainText();
            more->click();
            captions << more->text();
            // Ends the box's event loop, which lets showError() return and the comparisons below
            // run.
            box->button(Box::Ok)->click();
        });
        MessageBox::showError(QStringLiteral("Veri tabanı işlemi yapılamadı."),
                              QStringLiteral("Integer overflow.\nAt procedure 'LINE_AMOUNT'"));
        // In order: the details button folded, Ok, the details button unfolded, and the details
        // button folded again after the second click.
        QCOMPARE(captions, QStringList({"Ayrıntılar", "Tamam", "Ayrıntıları Gizle", "Ayrıntılar"}));
        QCOMPARE(detailsShown, QString("Integer overflow.\nAt procedure 'LINE_AMOUNT'"));
    }

    // Queued before the question for the same reason as in the test above: confirmDelete() doesn't
    // return until a button is clicked. Clicking No must make it return false.
    void realBoxHasTurkishButtons() {
        QStringList texts;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton *b : box->buttons())
                texts << b->text();
            box->button(Box::No)->click();
        });
        QVERIFY(!MessageBox::confirmDelete(nullptr, QStringLiteral("Silinsin mi?")));
        // The order of the buttons depends on the platform's style, so the captions are sorted
        // before they are compared. The ampersands mark the shortcut letters.
        texts.sort();
        QCOMPARE(texts, QStringList({"&Evet", "&Hayır"}));
    }

    // The second call must succeed as well but add no further QTranslator under the application,
    // so callers may repeat it without stacking translators.
    void qtTextsTurnTurkishOnce() {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        QVERIFY(installTurkishTranslations(*app));
        const int translators = app->findChildren<QTranslator *>().size();
        QVERIFY(installTurkishTranslations(*app));
        QCOMPARE(app->findChildren<QTranslator *>().size(), translators);
        // "Cancel" in the QPlatformTheme context is one of Qt's own button texts, so this shows
        // that Qt's lookups go through the installed translation.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("İptal"));
    }

    void dropDownButtonShowsItsMenuBelow() {
        QWidget window;
        auto *button = new DropDownButton(QStringLiteral("Ekle"), &window);
        button->addItem(QStringLiteral("Tekli Alış"));
        button->addSeparator();
        QAction *collection = button->addItem(QStringLiteral("Tahsilat"));
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool triggered = false;
        connect(collection, &QAction::triggered, this, [&] { triggered = true; });
        QPoint menuAt;
        // Clicking the button opens the menu and waits in its event loop, so the choice has to be
        // queued first. The position is noted while the menu is still open, since the click on the
        // item closes it.
        QTimer::singleShot(0, [&] {
            QMenu *menu = button->dropDownMenu();
            QVERIFY(menu->isVisible());
            menuAt = menu->pos();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(collection).center());
        });
        QTest::mouseClick(button, Qt::LeftButton);
        // The mouseClick() above returns only after the menu has closed, so the flag is already
        // final here.
        QVERIFY(triggered);
        // The top of the menu must lie on the button's lower edge. Both are compared in screen
        // coordinates, because pos() of a popup is global while the button's height is local to
        // it.
        QCOMPARE(menuAt.y(), button->mapToGlobal(QPoint(0, button->height())).y());
    }
};

// The test needs widgets, for which QTEST_MAIN creates a QApplication. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestUiBasics)
#include "tst_ui_basics.moc"
