/*
 * Lays out labelled filters in a grid of label and field columns, and turns a combo box into a
 * searchable list.
 */
#include "FilterRows.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>

namespace lactora::ui {

QGridLayout *twoFilterRows(QWidget *owner, const FilterField (&first)[3], const FilterField &wide,
                           const FilterField &last, QWidget *button, int lastStretch) {
    auto *filters = new QGridLayout;
    const auto label = [owner](const FilterField &f) {
        auto *l = new QLabel(f.label, owner);
        l->setBuddy(f.field);
        return l;
    };
    for (int i = 0; i < 3; ++i) {
        // Field i takes columns 2i and 2i + 1: labels stand in 0, 2 and 4, fields in 1, 3 and 5.
        filters->addWidget(label(first[i]), 0, 2 * i);
        filters->addWidget(first[i].field, 0, 2 * i + 1);
    }
    filters->addWidget(label(wide), 1, 0);
    // Spans columns 1 to 3, ending in line with the second field above.
    filters->addWidget(wide.field, 1, 1, 1, 3);
    filters->addWidget(label(last), 1, 4);
    filters->addWidget(last.field, 1, 5);
    filters->addWidget(button, 0, 6, 2, 1);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);
    filters->setColumnStretch(5, lastStretch);
    return filters;
}

void makeSearchable(QComboBox *combo) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The combo must be editable by now, or completer() is null; matching inside names needs popup
    // completion.
    combo->completer()->setFilterMode(Qt::MatchContains);
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
}

} // namespace lactora::ui
