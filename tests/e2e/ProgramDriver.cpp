/*
 * Acts as the user of the program in end-to-end tests, on an installation in a temporary folder. A
 * modal window or open menu blocks the call that opened it, so start(), onNextWindow() and
 * choose() share one pattern: whenReady() first arms a polling timer, then the window is opened,
 * and the timer works on it from inside its event loop. Typed keys go to whatever has the focus at
 * that moment, so clicks and focus changes must come before typing. The SQL helpers go around the
 * program and open a connection of their own for each call.
 */
#include "ProgramDriver.h"

#include "AppContext.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "Fb.h"
#include "Installation.h"
#include "MessageBox.h"
#include "Settings.h"
#include "SqlHelper.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_Giris.h"
#include "TreeList.h"
#include "WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace lactora::test {

namespace {
// Polls until `ready` gives a widget, then runs `act` on it; gives up after ten seconds.
void whenReady(const std::function<QWidget *()> &ready, const std::function<void(QWidget *)> &act) {
    // Returns at once; the work happens later, in whatever event loop is running. The timer and
    // the counter live on the heap because they outlast this call, and the callback frees both.
    auto *timer = new QTimer;
    auto *tries = new int(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, ready, act] {
        QWidget *w = ready();
        // With 10 ms between polls, the 1000th miss makes this condition false and falls through
        // to the clean-up with w still null.
        if (!w && ++*tries < 1000)
            return;
        // The timer stops before act runs, because act may start an event loop of its own. A
        // further tick there would run act a second time and use the deleted counter.
        timer->stop();
        timer->deleteLater();
        delete tries;
        if (!w) {
            qWarning("the expected window did not open");
            return;
        }
        act(w);
    });
    timer->start();
}

// Drops the shortcut marks from a caption, so "&Son" compares equal to "Son".
QString plain(QString text) {
    return text.remove(u'&');
}

DatabaseSettings databaseSettings(const QString &programDir) {
    return settings::readDatabaseSettings(programDir);
}
} // namespace

namespace {
// Where the keyboard goes: an open drop-down list or menu takes it, as on a screen.
QWidget *keyboardTarget() {
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}
} // namespace

void typeKeys(const QString &text) {
    for (const QChar c : text) {
        // Looked up again for each character, since a key press can open a cell editor or move the
        // focus, and the rest of the text must follow it.
        QWidget *target = keyboardTarget();
        if (!target)
            return;
        // ASCII goes out as an ordinary key click. A letter such as "Ç" is sent as text without a
        // key code.
        if (c.unicode() < 128)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void pressKey(int key, Qt::KeyboardModifiers modifiers) {
    // With no popup and no focused widget the key is dropped silently.
    if (QWidget *target = keyboardTarget())
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

ProgramDriver::ProgramDriver() {
    // The machine's day, at noon: a run never crosses midnight between the demo, the
    // windows and the checks. The calendar's runs move the machine's day itself.
    clock::setNow(QDateTime(QDate::currentDate(), QTime(12, 0)));
    InstallOptions o;
    o.programDir = programDir();
    o.dbDir = dataDir();
    o.user = QStringLiteral("DEMO");
    o.password = QStringLiteral("demo");
    o.demo = true;
    QDir().mkpath(o.programDir);
    QDir().mkpath(o.dbDir);
    install(o);
}

ProgramDriver::~ProgramDriver() {
    // Runs before the members are destroyed, so the temporary folder still exists while the
    // program shuts down.
    program_.reset();
}

bool ProgramDriver::installTemplates() const {
    const QDir templates(QStringLiteral(LACTORA_SOURCE_DIR "/templates"));
    QDir(programDir()).mkpath(QStringLiteral("Rapor"));
    // QFile::copy does not overwrite, so a second call on the same installation returns false at
    // the first template.
    for (const QString &f : templates.entryList({QStringLiteral("*.fr3")}))
        if (!QFile::copy(templates.filePath(f), QDir(programDir()).filePath(QStringLiteral("Rapor/") + f)))
            return false;
    return true;
}

TFRMANAFORM *ProgramDriver::start(const QString &user, const QString &password) {
    // The new Program is constructed before the assignment destroys an old one. Call stop() first
    // when restarting, or the two overlap on the same folder.
    program_ = std::make_unique<Program>(programDir());
    whenReady([] { return qobject_cast<TFrm_Giris *>(QApplication::activeModalWidget()); },
              [user, password](QWidget *w) {
                  auto *login = static_cast<TFrm_Giris *>(w);
                  QApplication::setActiveWindow(login);
                  // The demo remembers its login; a person retypes the user and the password.
                  QTest::mouseClick(login->userField(), Qt::LeftButton);
                  // Selects the remembered text so that the typed one replaces it instead of being
                  // added to it.
                  QTest::keyClick(login->userField(), Qt::Key_A, Qt::ControlModifier);
                  typeKeys(user);
                  QTest::keyClick(login->userField(), Qt::Key_Return);
                  QTest::keyClick(login->passwordField(), Qt::Key_A, Qt::ControlModifier);
                  // typeKeys() takes no target, so the password field must hold the focus here,
                  // wherever Return has moved it.
                  login->passwordField()->setFocus();
                  typeKeys(password);
                  QTest::mouseClick(login->okButton(), Qt::LeftButton);
                  // A login window that stays open after the OK click, as on a refused password,
                  // is cancelled so that login() does not wait on it.
                  if (login->isVisible())
                      login->reject();
              });
    TFRMANAFORM *w = program_->login();
    if (w)
        (void)QTest::qWaitForWindowExposed(w);
    return w;
}

void ProgramDriver::stop() {
    program_.reset();
}

TFRMANAFORM *ProgramDriver::main() const {
    return program_ ? program_->mainWindow() : nullptr;
}

QPushButton *ProgramDriver::button(const QString &caption, const QString &panel) const {
    TFRMANAFORM *w = main();
    if (!w)
        return nullptr;
    QWidget *scope = w;
    if (!panel.isEmpty()) {
        scope = nullptr;
        // A panel is found through its title: the parent of the visible label with that text
        // becomes the search area. Should several match, the last one counts.
        for (QLabel *label : w->findChildren<QLabel *>()) {
            if (label->text() == panel && label->isVisible())
                scope = label->parentWidget();
        }
        if (!scope)
            return nullptr;
    }
    for (QPushButton *b : scope->findChildren<QPushButton *>()) {
        if (plain(b->text()) == caption && b->isVisible() && b->isEnabled())
            return b;
    }
    return nullptr;
}

void ProgramDriver::onNextWindow(const std::function<void(QDialog *)> &act) {
    onNextWindow(QString(), act);
}

// Call this before the action that opens the window; it only arms the poll. One call serves one
// window, so two windows in a row need two calls.
void ProgramDriver::onNextWindow(const QString &className, const std::function<void(QDialog *)> &act) {
    whenReady(
        [className] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // className() gives an empty string for null, and an empty wish accepts any class, so
            // the null check on d below is still needed.
            const bool wanted = className.isEmpty() || ProgramDriver::className(d) == className;
            return d && d->isVisible() && wanted ? d : nullptr;
        },
        [act](QWidget *w) {
            // act may close and delete the dialog. The QPointer then turns null, and the checks
            // below see that.
            QPointer<QDialog> dialog = static_cast<QDialog *>(w);
            QApplication::setActiveWindow(dialog);
            act(dialog);
            // A failed check must not leave the test waiting on an open window.
            // Whatever a cancel path asks, the window goes: first as a person leaving it would,
            // then without its closing code.
            for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
                if (!dialog || !dialog->isVisible())
                    break;
                // Set only when act left the window open. The earlier handler is not put back
                // here, so a test that goes on with other answers sets its own again.
                ui::MessageBox::setTestHandler([answer](const ui::MessageBox::Shown &) { return answer; });
                dialog->reject();
            }
            // The qualified call skips an overridden done(), so no closing question can keep the
            // window open.
            if (dialog && dialog->isVisible())
                dialog->QDialog::done(QDialog::Rejected);
        });
}

bool ProgramDriver::selectBusyAccount() {
    ui::TreeList *tree = main()->mevkiTree();
    tree->expandAll();
    QList<QModelIndex> nodes;
    // indexBelow() steps through expanded rows only, which is why the tree is expanded first.
    for (QModelIndex i = tree->model()->index(0, 0); i.isValid(); i = tree->indexBelow(i))
        nodes << i;
    for (const QModelIndex &node : nodes) {
        tree->scrollTo(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node).center());
        ui::DataGrid *accounts = main()->cariGrid();
        QTableView *view = accounts->view(ui::GridBand::Middle);
        // Tries at most the first ten accounts of each location, then moves on to the next
        // location.
        for (int r = 0; r < std::min(accounts->visibleRowCount(), 10); ++r) {
            const QModelIndex cell =
                view->model()->index(r, main()->context().dm->Tbl_Cari_Liste->fieldIndex("UNVANI"));
            view->scrollTo(cell);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
            if (main()->alisGrid()->visibleRowCount() > 0 && main()->satisGrid()->visibleRowCount() > 0)
                return true;
        }
    }
    return false;
}

void ProgramDriver::click(QPushButton *button) {
    // A failed QVERIFY leaves this function only; the calling test runs on, with the failure
    // recorded.
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

void ProgramDriver::choose(QPushButton *button, const QString &item) {
    QVERIFY(button);
    QVERIFY2(button->menu(), qPrintable(button->text()));
    // Armed before the click, because a button's menu runs its own event loop and the click does
    // not return until the menu closes.
    whenReady(
        [] {
            auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return m && m->isVisible() ? m : nullptr;
        },
        [item](QWidget *w) {
            auto *menu = static_cast<QMenu *>(w);
            for (QAction *a : menu->actions()) {
                if (!a->isSeparator() && plain(a->text()) == item) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            }
            qWarning("no menu item %s", qPrintable(item));
            // Closing the menu lets the blocked click in choose() return when the item is missing.
            menu->close();
        });
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList ProgramDriver::itemTexts(QPushButton *button) {
    QStringList texts;
    if (button && button->menu()) {
        for (QAction *a : button->menu()->actions()) {
            if (!a->isSeparator())
                texts << plain(a->text());
        }
    }
    return texts;
}

// Reads the settings afresh on each call. The company is fixed to "DEMO", even while the program
// is logged in to another one.
void ProgramDriver::openDatabase(fb::Connection &c, bool registry) const {
    const DatabaseSettings s = databaseSettings(programDir());
    c.open(registry ? settings::registryDatabaseName(s.directory)
                    : settings::companyDatabaseName(s.directory, QStringLiteral("DEMO")),
           s.user, s.password);
}

QVariant ProgramDriver::companyScalar(const QString &sql) const {
    fb::Connection c;
    openDatabase(c, false);
    // Declared after the connection, so it is destroyed before it.
    fb::Transaction t(c);
    return Sql(c, t).scalar(sql);
}

void ProgramDriver::companyExec(const QString &sql) const {
    fb::Connection c;
    openDatabase(c, false);
    fb::Transaction t(c);
    Sql(c, t).exec(sql);
    // Other connections, the program's included, can see the change only once it is committed.
    t.commit();
}

QVariant ProgramDriver::registryScalar(const QString &sql) const {
    fb::Connection c;
    openDatabase(c, true);
    fb::Transaction t(c);
    return Sql(c, t).scalar(sql);
}

void ProgramDriver::withRegistry(const std::function<void(fb::Connection &)> &write) const {
    fb::Connection c;
    openDatabase(c, true);
    write(c);
}

QString ProgramDriver::className(const QObject *window) {
    // Keeps what follows the last colon: "lactora::TFrm_Alis" becomes "TFrm_Alis", and a name
    // without a namespace stays whole.
    return window ? QString::fromLatin1(window->metaObject()->className()).section(u':', -1) : QString();
}

} // namespace lactora::test
