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

    // A first node above the dataset's rows that stands for all of them: focusing it
    // leaves the dataset without a current row. Empty text: no such node.
    void setAllNode(const QString &text);
    bool isAllNodeCurrent() const;
    // Focuses the node for all rows; false when the tree has none.
    bool selectAllNode();

    QVariant currentKey() const;
    QString currentText() const;
    // Focuses the node with the key; false when there is none.
    bool selectKey(const QVariant &key);
    // The keys of the node with that key and of every node below it, in tree order.
    QVariantList keysUnder(const QVariant &key) const;
    // Builds the nodes again from the dataset's rows.
    void rebuild();

signals:
    void valueCommitted(const QString &field);
    // A node was focused and the dataset is about to follow it: `key` is null for the node
    // that stands for all rows. Lets a detail list change its statement first.
    void nodeAboutToBeFollowed(const QVariant &key, bool allNode);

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
    QString allText_;
    bool building_ = false;
    bool syncing_ = false;
    QString typed_;
    QElapsedTimer typedAt_;
};

} // namespace lactora::ui
