#pragma once

// What the quality window tests share: the main window over the test company, its menu items
// chosen by their text, keys typed into the focused field, and the grids read as shown.
#include "Clock.h"
#include "DataGrid.h"
#include "TFRMANAFORM.h"
#include "TestInstallation.h"
#include "WindowTest.h"

#include <QMenu>
#include <memory>

namespace lactora::test {

inline QWidget *focused() {
    return QApplication::focusWidget();
}
inline void press(Qt::Key key) {
    QTest::keyClick(focused(), key);
}
// Replaces the focused editor's text and commits it with Enter.
inline void typeInto(const QString &text) {
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    typeText(focused(), text);
    press(Qt::Key_Return);
}
// Focuses the first row whose field shows the text.
inline bool pickRow(ui::DataGrid *grid, const QString &field, const QString &text) {
    for (int r = 0; r < grid->visibleRowCount(); ++r)
        if (grid->cellText(r, field) == text)
            return grid->focusCell(r, field);
    return false;
}
// A column's texts as shown, without the blank that numbers keep on their right.
inline QStringList gridColumn(ui::DataGrid *grid, const QString &field) {
    QStringList texts;
    for (int r = 0; r < grid->visibleRowCount(); ++r)
        texts << grid->cellText(r, field).trimmed();
    return texts;
}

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

// A test company at a moment of the settable clock, and its main window once it is filled.
struct QualityCompany {
    std::unique_ptr<TestInstallation> inst;
    std::unique_ptr<TFRMANAFORM> main;

    explicit QualityCompany(const QDateTime &now) {
        clock::setNow(now);
        inst = std::make_unique<TestInstallation>();
    }
    ~QualityCompany() { tearDown(main, inst); }
    void company(const QString &sql) { inst->company(sql); }
    QVariant scalar(const QString &sql) { return inst->companyScalar(sql); }
    // Logs in and shows the main window.
    bool showMain() {
        main = showMainWindow(*inst);
        return main != nullptr;
    }
    // Runs the menu item with this text; false when the menu has none.
    bool choose(const char *menu, const QString &item) { return chooseMenuItem(*main, menu, item); }
};

} // namespace lactora::test
