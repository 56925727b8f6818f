#pragma once

// The main window on a test company, as the quality window tests drive it.
#include "Clock.h"
#include "TFRMANAFORM.h"
#include "TestInstallation.h"
#include "WindowTest.h"

#include <QMenu>
#include <memory>

namespace lactora::test {

// Opens the installation's company and shows the main window on it; none when it is not
// shown.
inline std::unique_ptr<TFRMANAFORM> showMainWindow(TestInstallation &inst) {
    inst.openAll();
    auto main = std::make_unique<TFRMANAFORM>(inst.context());
    main->show();
    if (!QTest::qWaitForWindowExposed(main.get()))
        main.reset();
    return main;
}

// Triggers the item of that text in the named menu of the main window; false for none.
inline bool chooseMenuItem(TFRMANAFORM &main, const char *menu, const QString &item) {
    for (QAction *a : main.menu(menu)->actions())
        if (a->text() == item) {
            a->trigger();
            return true;
        }
    return false;
}

// After the tests: message boxes answered by nobody, the window and the company gone, the
// clock the machine's again.
inline void tearDown(std::unique_ptr<TFRMANAFORM> &main, std::unique_ptr<TestInstallation> &inst) {
    ui::MessageBox::clearTestHandler();
    main.reset();
    inst.reset();
    clock::setNow({});
}

} // namespace lactora::test
