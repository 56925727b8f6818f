/*
 * A push button that owns its menu, which is set once in the constructor and filled through
 * addItem and addSeparator.
 */
#include "DropDownButton.h"

#include <QMenu>

namespace lactora::ui {

DropDownButton::DropDownButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {
    menu_ = new QMenu(this);
    setMenu(menu_);
}

QAction *DropDownButton::addItem(const QString &text) {
    return menu_->addAction(text);
}

void DropDownButton::addSeparator() {
    menu_->addSeparator();
}

} // namespace lactora::ui
