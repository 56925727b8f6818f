#pragma once

#include "EditorSpec.h"

#include <QString>

namespace lactora::ui {

enum class GridBand { Left, Middle, Right };
enum class GridAggregate { None, Count, Sum };

// One column of a data grid as the window sets it up, by field name.
struct GridColumn {
    QString field;
    QString caption;
    int width = 80;
    GridBand band = GridBand::Middle;
    EditorSpec editing;
    bool readOnly = false;
    bool visible = true;
    GridAggregate aggregate = GridAggregate::None;
    QString footerPattern; // a two-section number pattern; none: the column's own format
    QString search;        // the text typed in the column's search cell
    int source = -1;       // the dataset's field index, found when the dataset opens
};

} // namespace lactora::ui
