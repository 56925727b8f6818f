#pragma once

#include "AppContext.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QApplication;

namespace lactora {

class TFRMANAFORM;
class TFrm_Giris;
enum class SessionSwitch;

// What the program sets on the application before its first window. Captions stay the
// windows' own titles: no display name is added to them.
void setUpApplication();

// One run of the program on its directory: the data modules, the login window, then the
// main window's event loop. SIGTERM, SIGINT and SIGHUP end it in order, modal windows
// open or not: pending edits rolled back, the rest committed, connections detached, status
// 0. Returns the exit status.
// A company and a user given start the login window with them instead of the remembered
// login.
int runProgram(QApplication &app, const QString &programDir, const QString &company = {},
               const QString &user = {});
// The program as started from its executable: its installation's folder found (beside the
// executable, else the user's folder, where a packaged program's report templates are
// copied), the first-start wizard when there is no installation yet, then runProgram.
int runFromExecutable(QApplication &app, const QString &executableDir);

// One run of the program, from the data modules through the login window to the main
// window: what runProgram drives, and what end-to-end tests start from. "Firma Değiştir"
// and "Kullanıcı Değiştir" of the main window end the company's run and show the login
// window again; the run goes on with the main window of the new login.
class Program : public QObject {
    Q_OBJECT
public:
    explicit Program(const QString &programDir);
    ~Program() override;

    // Shows the login window (modal). Returns the main window, shown, after a successful
    // login; null when the login was cancelled or the databases are held elsewhere.
    TFRMANAFORM *login();
    // The same, with the login window prepared by `prepare` before it is shown.
    TFRMANAFORM *login(const std::function<void(TFrm_Giris &)> &prepare);
    // Whether the login ended because another process holds a database file.
    bool heldByAnotherProcess() const { return heldElsewhere_; }

    AppContext &context() { return context_; }
    TFRMANAFORM *mainWindow() const;

signals:
    // The main window is gone and no other follows it: the run is over.
    void ended();

private:
    void switchSession(SessionSwitch kind);
    struct Modules;
    AppContext context_;
    std::unique_ptr<Modules> modules_;
    QPointer<QWidget> mainWindow_;
    bool heldElsewhere_ = false;
    // The company and the user of the main window that asked for a switch.
    QString lastCompany_;
    QString lastUser_;
};

} // namespace lactora
