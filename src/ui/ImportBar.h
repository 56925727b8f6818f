#pragma once

#include <QString>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace lactora::ui {

// The bottom row of a window that imports rows from a file: "Hatalı satırları atla" at the
// left, the import button (off until there is something to import) and the close button at
// the right. None of them is a default button: Enter in the fields must not start an import.
struct ImportBar {
    QHBoxLayout *layout;
    QCheckBox *skip;
    QPushButton *import;
    QPushButton *close;
};
ImportBar importBar(QWidget *owner, const QString &importCaption, const QString &closeCaption);

} // namespace lactora::ui
