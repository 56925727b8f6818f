// Program entry: the data modules, the login window, then the main window's event loop.
#include "AppContext.h"
#include "MessageBox.h"
#include "Settings.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_DataModule_Rapor.h"
#include "TFrm_Giris.h"
#include "Translations.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Keta Lactora 1.0.2.2"));
    QApplication::setApplicationDisplayName(QStringLiteral("Keta Lactora 1.0.2.2"));
    QApplication::setQuitOnLastWindowClosed(false);

    lactora::AppContext context;
    context.programDir = QCoreApplication::applicationDirPath();
    lactora::settings::clearAliasEntry(QString::fromLatin1(lactora::TFrm_DataModule_Firma::kAliasName));
    lactora::settings::clearAliasEntry(QString::fromLatin1(lactora::TFrm_DataModule::kAliasName));
    lactora::TFrm_DataModule_Firma firma;
    lactora::TFrm_DataModule dm;
    lactora::TFrm_DataModule_Rapor rapor(dm, context.programDir);
    context.firma = &firma;
    context.dm = &dm;
    context.rapor = &rapor;
    lactora::ui::installTurkishTranslations(app);

    QPointer<QWidget> mainWindow;
    {
        lactora::TFrm_Giris login(context, [&]() -> QWidget * {
            auto *w = new lactora::TFRMANAFORM(context);
            w->show();
            mainWindow = w;
            return w;
        });
        login.exec();
    }
    if (!mainWindow)
        return 0;
    QObject::connect(mainWindow, &QObject::destroyed, &app, &QApplication::quit);
    return app.exec();
}
