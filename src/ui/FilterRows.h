#pragma once

#include <QString>

class QComboBox;
class QGridLayout;
class QWidget;

namespace lactora::ui {

// A labelled filter field of a list window; the label's mnemonic focuses the field.
struct FilterField {
    QString label;
    QWidget *field;
};

// The list windows' filters: three labelled fields on the first row, a wide one and a last
// one on the second, and the query button at their right over both rows. The last column
// grows by `lastStretch` against the others' 1.
QGridLayout *twoFilterRows(QWidget *owner, const FilterField (&first)[3], const FilterField &wide,
                           const FilterField &last, QWidget *button, int lastStretch = 1);

// A filter's list that is typed into: any part of a name finds it, and nothing typed is added.
void makeSearchable(QComboBox *combo);

} // namespace lactora::ui
