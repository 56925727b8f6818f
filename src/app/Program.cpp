#include "Program.h"

#include "FirstStartWizard.h"
#include "Help.h"
#include "ProgramEnd.h"
#include "ProgramPaths.h"
#include "Settings.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_DataModule_Rapor.h"
#include "TFrm_Giris.h"
#include "TerminationSignals.h"
#include "Translations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <ibase.h>
#include <optional>

namespace lactora {

namespace {
// On SIGINT and SIGTERM the engine's own handler starts a shutdown of every connection
// from a thread of its own, under the ordered end that still uses them: it is refused.
int refuseShutdownOnSignal(const int reason, const int, void *) {
    return reason == fb_shutrsn_signal ? 1 : 0;
}
} // namespace

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("Keta Lactora 1.0.2.2"));
    QApplication::setQuitOnLastWindowClosed(false);
}

int runFromExecutable(QApplication &app, const QString &executableDir) {
    const QString programDir = settings::locateProgramDir(executableDir, settings::userProgramDir());
    if (programDir != executableDir &&
        !settings::provideReportTemplates(
            programDir, QDir(settings::sharedDataDirectory(executableDir)).filePath(QStringLiteral("Rapor"))))
        qWarning("report templates could not be copied into %s", qPrintable(programDir));
    if (QFileInfo::exists(settings::dbSettingsPath(programDir)))
        return runProgram(app, programDir);
    ui::installTurkishTranslations(app);
    help::installF1(app);
    FirstStartWizard wizard(programDir);
    if (wizard.exec() != QDialog::Accepted)
        return 0;
    return runProgram(app, programDir, wizard.company(), wizard.user());
}

int runProgram(QApplication &app, const QString &programDir, const QString &company, const QString &user) {
    ISC_STATUS_ARRAY status;
    fb_shutdown_callback(status, refuseShutdownOnSignal, fb_shut_confirmation, nullptr);
    // Made first, so that a signal during the end of the run below changes nothing.
    platform::TerminationSignals termination;
    Program program(programDir);

    bool ended = false;
    QObject::connect(&termination, &platform::TerminationSignals::received, &app, [&](int) {
        if (ended)
            return;
        ended = true;
        try {
            endRun(program.context(), PendingEdits::RollBack);
        } catch (const std::exception &e) {
            qWarning("%s", e.what());
        }
        // Every event loop ends, the modal ones included.
        QCoreApplication::exit(0);
    });

    TFRMANAFORM *mainWindow = company.isEmpty() && user.isEmpty()
                                  ? program.login()
                                  : program.login([&](TFrm_Giris &w) { w.presetLogin(company, user); });
    if (ended)
        return 0;
    if (program.heldByAnotherProcess())
        return 1;
    if (!mainWindow)
        return 0;
    // Both databases are open, so the engine has put its handlers in place by now.
    termination.reassert();
    // A login after "Firma Değiştir" can find its database held by another program too:
    // the run then ends as a failure, as it does at the start.
    QObject::connect(&program, &Program::ended, &app,
                     [&program] { QCoreApplication::exit(program.heldByAnotherProcess() ? 1 : 0); });
    return app.exec();
}

struct Program::Modules {
    explicit Modules(const QString &programDir) : rapor(dm, programDir) {}
    // Created in this order, as the login window expects them.
    TFrm_DataModule_Firma firma;
    TFrm_DataModule dm;
    TFrm_DataModule_Rapor rapor;
};

Program::Program(const QString &programDir) {
    context_.programDir = programDir;
    settings::clearAliasEntry(QString::fromLatin1(TFrm_DataModule_Firma::kAliasName));
    settings::clearAliasEntry(QString::fromLatin1(TFrm_DataModule::kAliasName));
    modules_ = std::make_unique<Modules>(programDir);
    context_.firma = &modules_->firma;
    context_.dm = &modules_->dm;
    context_.rapor = &modules_->rapor;
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        ui::installTurkishTranslations(*app);
        help::installF1(*app);
    }
}

Program::~Program() {
    // The main window reaches the data modules: it goes before them.
    delete mainWindow_.data();
}

TFRMANAFORM *Program::login() {
    return login({});
}

TFRMANAFORM *Program::login(const std::function<void(TFrm_Giris &)> &prepare) {
    TFrm_Giris window(context_, [this]() -> QWidget * {
        auto *w = new TFRMANAFORM(context_);
        auto switching = std::make_shared<std::optional<SessionSwitch>>();
        connect(w, &TFRMANAFORM::switchRequested, this,
                [switching](SessionSwitch kind) { *switching = kind; });
        // What the window showed is read before it goes: the next login starts from it.
        connect(w, &TFRMANAFORM::switchRequested, this, [this, w](SessionSwitch) {
            lastCompany_ = w->companyCode();
            lastUser_ = w->userName();
        });
        connect(w, &QObject::destroyed, this, [this, switching] {
            if (!*switching) {
                emit ended();
                return;
            }
            // Queued: the old window's deletion ends before the login window's loop starts.
            const SessionSwitch kind = **switching;
            QMetaObject::invokeMethod(
                this, [this, kind] { switchSession(kind); }, Qt::QueuedConnection);
        });
        w->show();
        mainWindow_ = w;
        return w;
    });
    if (prepare)
        prepare(window);
    heldElsewhere_ = window.exec() == TFrm_Giris::HeldByAnotherProcess;
    return mainWindow();
}

void Program::switchSession(SessionSwitch kind) {
    const QString company = kind == SessionSwitch::User ? lastCompany_ : QString();
    const QString user = kind == SessionSwitch::Company ? lastUser_ : QString();
    // Cancelled, the login ends the program as it does at the start.
    if (!login([&](TFrm_Giris &w) { w.presetLogin(company, user); }))
        emit ended();
}

TFRMANAFORM *Program::mainWindow() const {
    return qobject_cast<TFRMANAFORM *>(mainWindow_.data());
}

} // namespace lactora
