#include "Program.h"

#include "Settings.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_DataModule_Rapor.h"
#include "TFrm_Giris.h"
#include "Translations.h"

#include <QApplication>

namespace lactora {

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
    delete mainWindow_.data();
}

TFRMANAFORM *Program::login() {
    TFrm_Giris window(context_, [this]() -> QWidget * {
        auto *w = new TFRMANAFORM(context_);
        w->show();
        mainWindow_ = w;
        return w;
    });
    window.exec();
    return mainWindow();
}

TFRMANAFORM *Program::mainWindow() const {
    return qobject_cast<TFRMANAFORM *>(mainWindow_.data());
}

} // namespace lactora
