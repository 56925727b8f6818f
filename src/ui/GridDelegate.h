#pragma once

#include <QStyledItemDelegate>
#include <functional>

class QKeyEvent;

namespace lactora::ui {

class GridFilterModel;

// Paints the cells of a data grid and makes their editors from the columns' editor kinds.
// Keys and commits are left to the grid through the handlers.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(const GridFilterModel *model, QObject *parent = nullptr);

    void setHorizontalLines(bool on) { horizontalLines_ = on; }

    // A key pressed in an editor; true when the grid took it.
    std::function<bool(QWidget *editor, QKeyEvent *key)> keyHandler;
    // A changed value to set at a cell.
    std::function<void(const QModelIndex &index, const QVariant &value)> commitHandler;
    // Input that gives no value: what is wrong with it (the editor keeps the text).
    std::function<void(const QModelIndex &index, const QString &problem)> rejectHandler;
    // The decimals a cell's column holds (-1: not checked).
    std::function<int(const QModelIndex &index)> scaleOf;
    // The characters a cell's text column holds (-1: not limited).
    std::function<int(const QModelIndex &index)> lengthOf;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // Whether the editor's text cannot be read as a value of its column.
    bool refusesInput(QWidget *editor) const;

    const GridFilterModel *model_;
    bool horizontalLines_ = false;
};

} // namespace lactora::ui
