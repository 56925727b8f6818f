#pragma once

#include "AppContext.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QApplication;

namespace lactora {

class TFRMANAFORM;

// What the program sets on the application before its first window. Captions stay the
// windows' own titles: no display name is added to them.
void setUpApplication();

// One run of the program on its directory: the data modules, the login window, then the
// main window's event loop. SIGTERM, SIGINT and SIGHUP end it in order, modal windows
// open or not: pending edits rolled back, the rest committed, connections detached, status
// 0. Returns the exit status.
int runProgram(QApplication &app, const QString &programDir);

// One run of the program, from the data modules through the login window to the main
// window: what runProgram drives, and what end-to-end tests start from.
class Program {
public:
    explicit Program(const QString &programDir);
    ~Program();

    // Shows the login window (modal). Returns the main window, shown, after a successful
    // login; null when the login was cancelled or the databases are held elsewhere.
    TFRMANAFORM *login();
    // Whether the login ended because another process holds a database file.
    bool heldByAnotherProcess() const { return heldElsewhere_; }

    AppContext &context() { return context_; }
    TFRMANAFORM *mainWindow() const;

private:
    struct Modules;
    AppContext context_;
    std::unique_ptr<Modules> modules_;
    QPointer<QWidget> mainWindow_;
    bool heldElsewhere_ = false;
};

} // namespace lactora
