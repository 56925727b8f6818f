#pragma once

#include <QPushButton>

class QMenu;

namespace lactora::ui {

// A push button that drops its menu down below itself when pressed.
class DropDownButton : public QPushButton {
    Q_OBJECT
public:
    explicit DropDownButton(const QString &text, QWidget *parent = nullptr);

    QMenu *dropDownMenu() const { return menu_; }
    QAction *addItem(const QString &text);
    void addSeparator();

private:
    QMenu *menu_;
};

} // namespace lactora::ui
