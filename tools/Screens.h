#pragma once

#include <QString>

class QWidget;

namespace lactora {

struct AppContext;
class TFRMANAFORM;

// Pictures of the windows for the screenshot program, one PNG per window class.
namespace screens {
// Shows the window and writes <dir>/<objectName>.png; prints what it wrote.
bool save(QWidget *window, const QString &dir);
// Each subsystem photographs its own windows, opened from the main window.
bool masterData(TFRMANAFORM &main, const QString &dir);
bool movements(TFRMANAFORM &main, const QString &dir);
} // namespace screens

} // namespace lactora
