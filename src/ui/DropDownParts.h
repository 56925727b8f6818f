#pragma once

class QFrame;
class QLineEdit;
class QToolButton;
class QWidget;

namespace lactora::ui {

// The parts every drop-down field is made of: a frameless line, an arrow button at its
// right that takes no focus, and the popup frame below them. The owner keeps the focus
// on the line.
struct DropDownParts {
    QLineEdit *line;
    QToolButton *button;
    QFrame *popup;
};
DropDownParts makeDropDownParts(QWidget *owner);

} // namespace lactora::ui
