#pragma once

#include <QModelIndex>

class QAccessibleInterface;
class QObject;
class QString;

namespace lactora::ui {

class DataGrid;

// What assistive technology (a screen reader, UI automation through AT-SPI) sees of a data
// grid: one table named after its caption, whose cells are the shown columns of the rows,
// each with its real position on the screen and its state (showing, selected, focused). The
// three band views it is drawn with, and the key columns it hides, are not shown to it.

// Installed once, before the first grid is shown.
void installGridAccessibility();
// Tells assistive technology that the grid's current cell moved to `current` (a row of the
// grid's rows model); nothing when no assistive technology listens or the grid has no focus.
void announceCurrentCell(DataGrid *grid, const QModelIndex &current);

} // namespace lactora::ui
