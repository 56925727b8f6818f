/*
 * Builds the widgets of a drop-down field as children of the owner, which deletes them with
 * itself; the struct holds plain pointers. The owner gets its layout here, so it must not have one
 * already.
 */
#include "DropDownParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace lactora::ui {

DropDownParts makeDropDownParts(QWidget *owner) {
    DropDownParts p;
    p.line = new QLineEdit(owner);
    p.line->setFrame(false);
    p.button = new QToolButton(owner);
    p.button->setArrowType(Qt::DownArrow);
    p.button->setFocusPolicy(Qt::NoFocus);
    p.button->setAutoRaise(true);
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(p.line);
    layout->addWidget(p.button);
    owner->setFocusProxy(p.line);
    owner->setFocusPolicy(Qt::StrongFocus);
    p.popup = new QFrame(owner, Qt::Popup);
    p.popup->setFrameShape(QFrame::Box);
    return p;
}

} // namespace lactora::ui
