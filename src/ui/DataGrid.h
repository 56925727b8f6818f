#pragma once

#include "DatasetModel.h"
#include "GridColumn.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>
#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollBar;
class QTableView;
class QAbstractItemModel;

namespace lactora::ui {

class BandView;
class GridDelegate;
class GridFilterModel;
class GridFooter;
class SearchHeader;

// A list over a dataset in three bands (fixed at the left, scrolling, fixed at the right)
// with a search row above the rows, footer totals, and optional editing in place. The
// grid's focused row and the dataset's current row follow each other.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setModel(DatasetModel *model);
    DatasetModel *model() const { return model_; }
    Dataset *dataset() const;

    // Columns are shown in the order they are added, each in its band.
    void addColumn(const QString &field, const QString &caption, int width, GridBand band = GridBand::Middle,
                   const EditorSpec &editor = EditorSpec::text());
    // A read-only column of an editable grid cannot be focused for editing.
    void setColumnReadOnly(const QString &field, bool readOnly);
    void setColumnVisible(const QString &field, bool visible);
    // A count or sum under the column; a sum is shown in the pattern, else in the column's
    // number format. A count is shown in the pattern, else as a plain number.
    void setFooter(const QString &field, GridAggregate aggregate, const QString &pattern = {});

    void setSearchRowVisible(bool visible);
    // The hint shown across the empty search row, e.g. "Arama için tıklayınız..".
    void setSearchHint(const QString &hint);
    void setCaseSensitivity(Qt::CaseSensitivity cs);
    void setSearchText(const QString &field, const QString &text);
    QLineEdit *searchEditor(const QString &field) const;
    // Puts the keyboard into the search cell of the focused column (else the first shown).
    void focusSearch();
    QLabel *searchHintLabel() const { return hint_; }

    void setHorizontalLines(bool on);
    // A narrow strip at the left of the rows that marks the current one.
    void setRowIndicator(bool on);
    void setAlternatingRowColors(bool on);
    void setHeaderVisible(bool visible);
    // In-place editing: the focused cell's editor is always open; Enter and Tab go to the
    // next cell, Down on the last row asks for a new row with appendRequested.
    void setEditable(bool editable);
    bool isEditable() const { return editable_; }
    // Rows typed across, one cell after another (a quantity, then its readings): Up and Down
    // go to this column of the next row, whichever column they leave. None: they stay in the
    // column they leave.
    void setRowEntryColumn(const QString &field) { rowEntryColumn_ = field; }

    // Rows that pass the search texts, as shown.
    int visibleRowCount() const;
    QString cellText(int visibleRow, const QString &field) const;
    QString footerText(const QString &field);
    int currentVisibleRow() const;
    // Focuses a cell (opening its editor in an editable grid).
    bool focusCell(int visibleRow, const QString &field);
    QWidget *cellEditor() const;
    // Commits the open editor's pending value; false when the dataset refused it.
    bool commitEditor();
    QTableView *view(GridBand band) const;
    // The footer under a band, where the columns' totals are drawn.
    GridFooter *footerBar(GridBand band) const;

    // The columns as set up, and the rows as shown (after the search row and a sort).
    const std::vector<GridColumn> &columns() const { return columns_; }
    QAbstractItemModel *rowsModel() const;
    // "Excel'e Aktar" (context menu, Ctrl+Shift+E): asks for a file and writes the shown
    // rows to it as an Excel workbook. The name offered is the export name, by default
    // the window's title.
    void exportToExcel();
    void setExportName(const QString &name) { exportName_ = name; }
    QString exportName() const;

signals:
    void valueCommitted(const QString &field);
    void appendRequested();
    // Enter or a double click on a row of a grid that is not edited in place.
    void rowActivated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    GridColumn *column(const QString &field);
    const GridColumn *column(const QString &field) const;
    BandView *bandView(GridBand band) const { return views_[static_cast<int>(band)]; }
    SearchHeader *header(GridBand band) const;
    GridFooter *footer(GridBand band) const { return footers_[static_cast<int>(band)]; }
    GridDelegate *delegateFor(const QModelIndex &index) const;
    void applyColumns();
    void updateBandWidths();
    void searchEdited(GridBand band, int logical, const QString &text);
    void currentChanged(const QModelIndex &current, const QModelIndex &previous);
    void followDataset(int row);
    void ensureCurrent();
    bool isSearching() const;
    void openEditor(const QModelIndex &index);
    void closeEditor();
    void commitValue(const QModelIndex &index, const QVariant &value);
    void rejectValue(const QModelIndex &index, const QString &problem);
    bool editorKey(QWidget *editor, QKeyEvent *key);
    bool moveCell(int step);
    bool moveRow(int step);
    std::vector<int> editableColumns() const;
    int firstShownColumn() const;
    // Reads further rows from the dataset while the view has room for them: the views
    // never ask on their own, since their first column may be hidden.
    void scheduleFetch();
    void fetchForView();
    void scheduleFooters();
    void updateFooters();
    void updateHint();
    void placeHint();
    void hintClicked(const QPoint &pos);
    // Tab and Shift+Tab leave a list for the next (previous) widget of the window.
    void leave(bool forward);
    void focusRows();

    QPointer<DatasetModel> model_;
    std::vector<GridColumn> columns_;
    GridFilterModel *proxy_;
    std::array<GridDelegate *, 3> delegates_{}; // a view's delegate talks to that view only
    std::array<BandView *, 3> views_{};
    std::array<GridFooter *, 3> footers_{};
    QScrollBar *vScroll_;
    QScrollBar *hScroll_;
    QLabel *hint_;
    QString hintText_;
    bool searchVisible_ = true;
    bool editable_ = false;
    QString rowEntryColumn_;
    bool syncing_ = false;
    bool footersDirty_ = true;
    bool footersScheduled_ = false;
    bool fetchScheduled_ = false;
    bool rowIndicator_ = false;
    bool lastCommitOk_ = true;
    bool inputRefused_ = false;    // the last commit was refused as unreadable input
    bool returningToCell_ = false; // putting the current cell back after refused input
    QHash<QString, QString> footerTexts_;
    QPersistentModelIndex editorIndex_;
    QString exportName_;
};

} // namespace lactora::ui
