#pragma once

#include "Dataset.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTreeView>

class QStandardItem;
class QStandardItemModel;

namespace lactora::ui {

// A tree over a dataset whose rows name their parent by key: top-level rows have the
// parent -1 and siblings are ordered by key. The focused node and the dataset's current row
// follow each other. Typing jumps to the first visible node that begins with the typed
// letters, letter case ignored the Turkish way.
class TreeList : public QTreeView {
    Q_OBJECT
public:
    explicit TreeList(QWidget *parent = nullptr);

    void setDataset(Dataset *dataset, const QString &keyField, const QString &parentField,
                    const QString &textField);
    Dataset *dataset() const { return dataset_; }
    // Nodes can be renamed in place (F2 or a double click); the new text is set on the
    // dataset's text field and announced with valueCommitted.
    void setRenamable(bool on);

    QVariant currentKey() const;
    QString currentText() const;
    // Focuses the node with the key; false when there is none.
    bool selectKey(const QVariant &key);
    // Builds the nodes again from the dataset's rows.
    void rebuild();

signals:
    void valueCommitted(const QString &field);

protected:
    void keyboardSearch(const QString &search) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followDataset(int row);
    void renamed(QStandardItem *item);
    QModelIndex indexOfKey(const QVariant &key) const;
    QModelIndex nextVisible(const QModelIndex &index) const;

    QStandardItemModel *model_;
    QPointer<Dataset> dataset_;
    QString keyField_;
    QString parentField_;
    QString textField_;
    bool building_ = false;
    bool syncing_ = false;
    QString typed_;
    QElapsedTimer typedAt_;
};

} // namespace lactora::ui
