#include "Program.h"

#include "ProgramEnd.h"
#include "Settings.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_DataModule_Rapor.h"
#include "TFrm_Giris.h"
#include "TerminationSignals.h"
#include "Translations.h"

#include <QApplication>
#include <ibase.h>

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

int runProgram(QApplication &app, const QString &programDir) {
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

    TFRMANAFORM *mainWindow = program.login();
    if (ended)
        return 0;
    if (program.heldByAnotherProcess())
        return 1;
    if (!mainWindow)
        return 0;
    // Both databases are open, so the engine has put its handlers in place by now.
    termination.reassert();
    QObject::connect(mainWindow, &QObject::destroyed, &app, &QApplication::quit);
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
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        ui::installTurkishTranslations(*app);
}

Program::~Program() {
    // The main window reaches the data modules: it goes before them.
    delete mainWindow_.data();
}

TFRMANAFORM *Program::login() {
    TFrm_Giris window(context_, [this]() -> QWidget * {
        auto *w = new TFRMANAFORM(context_);
        w->show();
        mainWindow_ = w;
        return w;
    });
    heldElsewhere_ = window.exec() == TFrm_Giris::HeldByAnotherProcess;
    return mainWindow();
}

TFRMANAFORM *Program::mainWindow() const {
    return qobject_cast<TFRMANAFORM *>(mainWindow_.data());
}

} // namespace lactora
