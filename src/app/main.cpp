// Program entry: the application, then one run on the installation found from the
// directory of the executable.
#include "Program.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    lactora::setUpApplication();
    return lactora::runFromExecutable(app, QCoreApplication::applicationDirPath());
}
