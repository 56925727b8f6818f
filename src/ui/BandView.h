#pragma once

#include <QTableView>

namespace lactora::ui {

// One band of a data grid: a table view whose layout can be redone when its header's
// height changes.
class BandView : public QTableView {
public:
    using QTableView::QTableView;
    void relayout() { updateGeometries(); }
};

} // namespace lactora::ui
