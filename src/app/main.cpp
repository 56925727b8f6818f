// Program entry: one run of the program, then the main window's event loop.
#include "Program.h"
#include "TFRMANAFORM.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Keta Lactora 1.0.2.2"));
    QApplication::setApplicationDisplayName(QStringLiteral("Keta Lactora 1.0.2.2"));
    QApplication::setQuitOnLastWindowClosed(false);

    lactora::Program program(QCoreApplication::applicationDirPath());
    lactora::TFRMANAFORM *mainWindow = program.login();
    if (!mainWindow)
        return 0;
    QObject::connect(mainWindow, &QObject::destroyed, &app, &QApplication::quit);
    return app.exec();
}
