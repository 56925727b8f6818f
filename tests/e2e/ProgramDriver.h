#pragma once

// Drives the real program as a person does: a demo installation, the login window typed
// into, then the main window's own buttons and drop-down menus found by their visible
// text. Every window is reached that way and judged by what it shows.
#include "Program.h"

#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <memory>

class QMenu;
class QPushButton;

namespace lactora {
class TFRMANAFORM;
namespace fb {
class Connection;
}
} // namespace lactora

namespace lactora::test {

// The titles of the main window's two movement panels, each with its own "Ekle".
inline const QString kAlisPanel = QStringLiteral("ALIŞLAR-TAHSİLAT");
inline const QString kSatisPanel = QStringLiteral("SATIŞ-ÖDEME");

class ProgramDriver {
public:
    // A demo installation (company "DEMO", user "DEMO", password "demo") in a fresh folder.
    // The program's clock shows the machine's day at noon from here on.
    ProgramDriver();
    ~ProgramDriver();

    // The report templates of the source tree beside the program, as an installation has
    // them. False when one could not be copied.
    bool installTemplates() const;
    // Starts the program at its login window and logs in by typing into it.
    TFRMANAFORM *start(const QString &user = QStringLiteral("DEMO"),
                       const QString &password = QStringLiteral("demo"));
    TFRMANAFORM *main() const;
    // Ends the run as the program's end does (the main window, then the data modules), so
    // that start() can begin the next one on the same installation.
    void stop();
    Program &program() { return *program_; }

    // The enabled, visible push button of the main window with that caption; within the
    // panel whose title is `panel` when one is given.
    QPushButton *button(const QString &caption, const QString &panel = {}) const;

    // Runs `act` on the modal window that opens next, then makes sure it is gone (through
    // its cancel path). Returns when `open` has returned.
    void onNextWindow(const std::function<void(QDialog *)> &act);
    // The same for the next modal window of that class (without its namespace), passing
    // over any other, such as a progress box on the way.
    void onNextWindow(const QString &className, const std::function<void(QDialog *)> &act);
    // Clicks locations and accounts, as a person browses, until an account with both
    // purchases and sales in the date range is selected.
    bool selectBusyAccount();
    // Clicks the button as the mouse does (its menu drops down when it has one).
    void click(QPushButton *button);
    // Clicks the button, then the item of its drop-down menu with that visible text.
    void choose(QPushButton *button, const QString &item);
    // The visible texts of the items of a button's menu, separators left out.
    static QStringList itemTexts(QPushButton *button);

    // A statement in the company database, read through a connection of its own: what
    // the database holds for everyone, whatever the program has pending.
    QVariant companyScalar(const QString &sql) const;
    void companyExec(const QString &sql) const;
    QVariant registryScalar(const QString &sql) const;
    // Runs `write` on a connection to the registry, committed afterwards.
    void withRegistry(const std::function<void(fb::Connection &)> &write) const;

    QString programDir() const { return dir_.filePath(QStringLiteral("program")); }
    QString dataDir() const { return dir_.filePath(QStringLiteral("data")); }

    // The class name of a window without its namespace ("TFrm_Alis").
    static QString className(const QObject *window);

private:
    void openDatabase(fb::Connection &c, bool registry) const;

    QTemporaryDir dir_;
    std::unique_ptr<Program> program_;
};

// Types text as key presses into the widget that has the keyboard focus.
void typeKeys(const QString &text);
void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace lactora::test
