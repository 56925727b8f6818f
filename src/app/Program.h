#pragma once

#include "AppContext.h"

#include <QPointer>
#include <QWidget>
#include <QString>
#include <memory>

namespace lactora {

class TFRMANAFORM;

// One run of the program, from the data modules through the login window to the main
// window: what the program's entry runs, and what end-to-end tests start from.
class Program {
public:
    explicit Program(const QString &programDir);
    ~Program();

    // Shows the login window (modal). Returns the main window, shown, after a successful
    // login; null when the login was cancelled.
    TFRMANAFORM *login();

    AppContext &context() { return context_; }
    TFRMANAFORM *mainWindow() const;

private:
    struct Modules;
    AppContext context_;
    std::unique_ptr<Modules> modules_;
    QPointer<QWidget> mainWindow_;
};

} // namespace lactora
