// The main window's keyboard: F2, Insert, Delete and Enter in the three lists, F5 and Ctrl+F, and the
// Tab order a day's work follows.
#include "TFRMANAFORM.h"

#include "DataGrid.h"
#include "DateEdit.h"
#include "DropDownButton.h"
#include "MessageBox.h"
#include "TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QShortcut>

namespace lactora {

using ui::DataGrid;
using ui::MessageBox;

// Turns keys pressed in the three lists into the same action keys that buttons and menu items hand
// to runAction(), so keyboard and mouse share one path. setUpKeyboard() runs once at the end of
// the constructor and binds each list to changeIn(), addIn() and deleteIn(), which choose the
// action key by comparing grid pointers. It depends on the grids and the named buttons existing by
// then. The search shortcut asks focusedGrid() at the moment it is pressed.
DataGrid *TFRMANAFORM::focusedGrid() const {
    QWidget *focus = QApplication::focusWidget();
    for (DataGrid *g : {GridCari, GridAlis, GridSatis}) {
        // isAncestorOf() is false for the widget itself, so a list counts as focused when one of
        // its child widgets has the keyboard.
        if (focus && g->isAncestorOf(focus))
            return g;
    }
    return nullptr;
}

// The last branch takes whatever is neither GridCari nor GridAlis, so a fourth list would need a
// branch of its own, here and in the two methods below.
void TFRMANAFORM::changeIn(DataGrid *grid) {
    runAction(grid == GridCari   ? QStringLiteral("BtnHesapDegistir")
              : grid == GridAlis ? QStringLiteral("BtnAlisDegistir")
                                 : QStringLiteral("BtnSatisDegistir"));
}

// For the movement lists the key is a menu item's text, not a button name, as their add buttons
// open menus. The text must match the item in buildMenus() letter for letter.
void TFRMANAFORM::addIn(DataGrid *grid) {
    // The first item of the list's "Ekle" menu.
    runAction(grid == GridCari   ? QStringLiteral("BtnHesapEkle")
              : grid == GridAlis ? QStringLiteral("Tekli Alış")
                                 : QStringLiteral("Satış"));
}

void TFRMANAFORM::deleteIn(DataGrid *grid) {
    runAction(grid == GridCari   ? QStringLiteral("BtnHesapSil")
              : grid == GridAlis ? QStringLiteral("BtnAlisSil")
                                 : QStringLiteral("BtnSatisSil"));
}

void TFRMANAFORM::setUpKeyboard() {
    using Action = void (TFRMANAFORM::*)(DataGrid *);
    for (DataGrid *grid : {GridCari, GridAlis, GridSatis}) {
        // Each key is paired with a member function, which makes nine shortcuts for the three
        // lists. F2 in GridAlis, for example, ends in runAction("BtnAlisDegistir").
        for (const auto &[key, action] :
             {std::pair<QKeySequence, Action>{Qt::Key_F2, &TFRMANAFORM::changeIn},
              std::pair<QKeySequence, Action>{Qt::Key_Insert, &TFRMANAFORM::addIn},
              std::pair<QKeySequence, Action>{Qt::Key_Delete, &TFRMANAFORM::deleteIn}}) {
            auto *shortcut = new QShortcut(key, grid);
            // Limits the key to the list that has the focus. With the default window-wide context
            // the same key on three lists would be ambiguous and none of them would fire.
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            // Queued: the window opens once the key has been handled, not inside its handling,
            // so that the window's own shortcuts (its access keys) work.
            connect(shortcut, &QShortcut::activated, this, [this, grid, action] {
                QMetaObject::invokeMethod(
                    this, [this, grid, action] { (this->*action)(grid); }, Qt::QueuedConnection);
            });
        }
        // Activating a row does the same as F2, and is queued for the same reason.
        connect(
            grid, &DataGrid::rowActivated, this, [this, grid] { changeIn(grid); }, Qt::QueuedConnection);
    }
    // btnSorgulaClick() has no guard of its own, so the shortcut supplies it.
    connect(new QShortcut(Qt::Key_F5, this), &QShortcut::activated, this,
            [this] { MessageBox::guard([this] { btnSorgulaClick(); }); });
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        // When the focus is outside the three lists, the search goes to the account list.
        DataGrid *grid = focusedGrid();
        (grid ? grid : GridCari)->focusSearch();
    });

    // Tab goes the way a day's work goes: location, its accounts, their movements, the
    // date range, then the buttons.
    const QList<QWidget *> order = {TreeMevki,
                                    ChkAltMevki,
                                    GridCari,
                                    GridAlis,
                                    GridSatis,
                                    Tarih1,
                                    Tarih2,
                                    button(QStringLiteral("BtnSorgula")),
                                    button(QStringLiteral("BtnToplamlar")),
                                    BtnYazdir,
                                    button(QStringLiteral("BtnGrafikler")),
                                    BtnAlisEkle,
                                    button(QStringLiteral("BtnAlisDegistir")),
                                    button(QStringLiteral("BtnAlisSil")),
                                    BtnSatisEkle,
                                    button(QStringLiteral("BtnSatisDegistir")),
                                    button(QStringLiteral("BtnSatisSil")),
                                    button(QStringLiteral("BtnHesapEkle")),
                                    button(QStringLiteral("BtnHesapDegistir")),
                                    button(QStringLiteral("BtnHesapSil")),
                                    BtnYedek,
                                    button(QStringLiteral("BtnAyarlar")),
                                    BtnTanimlar,
                                    BtnOturum,
                                    button(QStringLiteral("BtnHakkinda")),
                                    button(QStringLiteral("BtnCikis"))};
    // setTabOrder() links two widgets at a time, so the pairs must overlap and run from front to
    // back: 26 widgets give 25 calls. A widget added to the list above is linked without a change
    // here.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

} // namespace lactora
