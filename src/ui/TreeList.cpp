/*
 * Turns flat dataset rows into a tree and keeps the focused node and the dataset's current row in
 * step. Changes in the dataset lead to rebuild, which clears the model, so the focus is found
 * again by key and not by index. currentChanged takes the user's move to the dataset and
 * followDataset takes the dataset's move to the tree. Two flags break the loops between them:
 * building_ is set while nodes are made or a rename is written, syncing_ while one side is moved
 * to match the other.
 */
#include "TreeList.h"

#include "MessageBox.h"
#include "TurkishCase.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>
#include <QStandardItemModel>
#include <map>

namespace lactora::ui {

namespace {
// A node carries one of these roles: the row's key, or a true flag on the node that stands for all
// rows.
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kAllRole = Qt::UserRole + 2;
} // namespace

TreeList::TreeList(QWidget *parent) : QTreeView(parent) {
    model_ = new QStandardItemModel(this);
    setModel(model_);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    connect(model_, &QStandardItemModel::itemChanged, this, &TreeList::renamed);
}

void TreeList::setDataset(Dataset *dataset, const QString &keyField, const QString &parentField,
                          const QString &textField) {
    // Without this the old dataset would go on rebuilding the tree, and setting the same dataset
    // twice would double its connections.
    if (dataset_)
        disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = dataset;
    keyField_ = keyField;
    parentField_ = parentField;
    textField_ = textField;
    if (dataset_) {
        connect(dataset_, &Dataset::resetDone, this, &TreeList::rebuild);
        connect(dataset_, &Dataset::rowsInserted, this, &TreeList::rebuild);
        connect(dataset_, &Dataset::rowRemoved, this, &TreeList::rebuild);
        connect(dataset_, &Dataset::rowChanged, this, &TreeList::rebuild);
        connect(dataset_, &Dataset::currentRowChanged, this, &TreeList::followDataset);
    }
    rebuild();
}

void TreeList::setRenamable(bool on) {
    setEditTriggers(on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked
                       : QAbstractItemView::NoEditTriggers);
}

void TreeList::setAllNode(const QString &text) {
    allText_ = text;
    rebuild();
}

bool TreeList::isAllNodeCurrent() const {
    // With no current node the data is an invalid QVariant, which reads as false.
    return currentIndex().data(kAllRole).toBool();
}

bool TreeList::selectAllNode() {
    const QModelIndex first = model_->index(0, 0);
    if (!first.data(kAllRole).toBool())
        return false;
    // syncing_ is left alone here, so currentChanged runs in full and clears the dataset's current
    // row.
    setCurrentIndex(first);
    return true;
}

void TreeList::rebuild() {
    if (building_)
        return;
    building_ = true;
    // Clearing the model loses the focus, so what was focused is read first.
    const bool wasAll = isAllNodeCurrent();
    const QVariant current = currentKey();
    model_->clear();
    if (dataset_ && dataset_->isOpen() && !allText_.isEmpty()) {
        auto *all = new QStandardItem(allText_);
        all->setData(true, kAllRole);
        model_->invisibleRootItem()->appendRow(all);
    }
    if (dataset_ && dataset_->isOpen()) {
        // Reading every row here feeds rowsInserted back to rebuild; building_ stops it.
        dataset_->fetchAll();
        const int k = dataset_->fieldIndex(keyField_), p = dataset_->fieldIndex(parentField_),
                  t = dataset_->fieldIndex(textField_);
        // One row is kept per key: when two rows share a key, the later one replaces the earlier.
        // Rows with a null key are left out of the tree.
        std::map<qlonglong, int> rowOfKey;
        std::multimap<qlonglong, qlonglong> children; // parent -> child keys
        for (int r = 0; r < dataset_->rowCount(); ++r) {
            if (dataset_->value(r, k).isNull())
                continue;
            rowOfKey[dataset_->value(r, k).toLongLong()] = r;
        }
        for (const auto &[key, row] : rowOfKey) {
            const QVariant parent = dataset_->value(row, p);
            // A null parent counts as -1, so rows 5 (parent null) and 3 (parent -1) are both
            // roots, shown in the order 3, 5.
            children.emplace(parent.isNull() ? -1 : parent.toLongLong(), key);
        }
        QSet<qlonglong> placed;
        std::function<void(QStandardItem *, qlonglong)> place = [&](QStandardItem *under, qlonglong key) {
            // Marking the key before its children are visited ends the recursion when parents
            // loop.
            placed.insert(key);
            const int row = rowOfKey[key];
            auto *item = new QStandardItem(dataset_->value(row, t).toString());
            item->setData(dataset_->value(row, k), kKeyRole);
            under->appendRow(item);
            std::vector<qlonglong> keys;
            for (auto [it, end] = children.equal_range(key); it != end; ++it)
                keys.push_back(it->second);
            std::sort(keys.begin(), keys.end());
            for (qlonglong child : keys) {
                if (!placed.contains(child))
                    place(item, child);
            }
        };
        std::vector<qlonglong> roots;
        for (auto [it, end] = children.equal_range(-1); it != end; ++it)
            roots.push_back(it->second);
        std::sort(roots.begin(), roots.end());
        for (qlonglong key : roots) {
            if (!placed.contains(key))
                place(model_->invisibleRootItem(), key);
        }
        // Rows whose parent is missing, or whose parents loop, still show at the top level.
        for (const auto &[key, row] : rowOfKey) {
            if (placed.contains(key))
                continue;
            // Climbs to the highest ancestor that can be reached and places the whole branch from
            // there. Row 7 with the missing parent 99 stops at 7 itself. With 4 under 5 and 5
            // under 4, the climb from 4 reaches 5, finds 4 already seen and stops, so 5 is shown
            // at the top with 4 below it.
            qlonglong top = key;
            QSet<qlonglong> seen{key};
            for (;;) {
                const QVariant parent = dataset_->value(rowOfKey[top], p);
                if (parent.isNull() || !rowOfKey.count(parent.toLongLong()) ||
                    seen.contains(parent.toLongLong()))
                    break;
                top = parent.toLongLong();
                seen.insert(top);
            }
            place(model_->invisibleRootItem(), top);
        }
    }
    expandAll();
    building_ = false;
    // The dataset's current row comes before the key focused earlier, which counts only when there
    // is no current row.
    const QVariant target = dataset_ && dataset_->currentRow() >= 0 ? dataset_->value(keyField_) : current;
    syncing_ = true;
    // The node for all rows stays focused while the dataset has no current row.
    const QModelIndex index =
        wasAll && dataset_ && dataset_->currentRow() < 0 ? model_->index(0, 0) : indexOfKey(target);
    // When the key is no longer in the tree, the first node takes the focus. syncing_ keeps that
    // from moving the dataset.
    setCurrentIndex(index.isValid() ? index : model_->index(0, 0));
    syncing_ = false;
}

QModelIndex TreeList::indexOfKey(const QVariant &key) const {
    // The node for all rows has no key, so an empty key could otherwise match it.
    if (key.isNull())
        return {};
    const QModelIndexList found = model_->match(model_->index(0, 0), kKeyRole, key, 1,
                                                Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchWrap);
    return found.value(0);
}

QVariant TreeList::currentKey() const {
    return currentIndex().data(kKeyRole);
}

QString TreeList::currentText() const {
    return currentIndex().data(Qt::DisplayRole).toString();
}

QVariantList TreeList::keysUnder(const QVariant &key) const {
    QVariantList keys;
    // Each node is listed before its children. If 1 has the children 2 and 3, and 2 has the child
    // 5, the result is 1, 2, 5, 3. An unknown key gives an empty list.
    const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &node) {
        keys << node.data(kKeyRole);
        for (int r = 0; r < model_->rowCount(node); ++r)
            walk(model_->index(r, 0, node));
    };
    const QModelIndex node = indexOfKey(key);
    if (node.isValid())
        walk(node);
    return keys;
}

bool TreeList::selectKey(const QVariant &key) {
    const QModelIndex index = indexOfKey(key);
    if (!index.isValid())
        return false;
    // This passes through currentChanged like a user's click, so the dataset moves to the row too.
    setCurrentIndex(index);
    return true;
}

void TreeList::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTreeView::currentChanged(current, previous);
    if (current.isValid())
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    if (syncing_ || building_ || !dataset_ || !current.isValid())
        return;
    const bool all = current.data(kAllRole).toBool();
    // Moving the dataset makes it report a new current row; the flag stops followDataset from
    // answering. The signal goes out before the move, while the dataset is still on its old row.
    syncing_ = true;
    MessageBox::guard([&] {
        emit nodeAboutToBeFollowed(all ? QVariant() : current.data(kKeyRole), all);
        if (all)
            dataset_->setCurrentRow(-1);
        else
            dataset_->locate(keyField_, current.data(kKeyRole));
    });
    syncing_ = false;
}

void TreeList::followDataset(int row) {
    // A negative row means that the dataset has no current row. There is no key to look for, so
    // the focus stays where it is.
    if (syncing_ || building_ || !dataset_ || row < 0)
        return;
    const QModelIndex index = indexOfKey(dataset_->value(keyField_));
    if (!index.isValid() || index == currentIndex())
        return;
    syncing_ = true;
    setCurrentIndex(index);
    syncing_ = false;
}

void TreeList::renamed(QStandardItem *item) {
    if (building_ || !dataset_)
        return;
    const QVariant key = item->data(kKeyRole);
    const QString text = item->text();
    // The item stays as typed; re-building under its own signal would delete it.
    building_ = true;
    MessageBox::guard([&] {
        // The row is found by the item's own key, and making it current first is what directs
        // setValue to it. When the key is not found, nothing is set or announced.
        if (dataset_->locate(keyField_, key)) {
            dataset_->setValue(textField_, text);
            emit valueCommitted(textField_);
        }
    });
    // Siblings are ordered by key, not by text, so the renamed node is still in its right place
    // without a rebuild.
    building_ = false;
}

QModelIndex TreeList::nextVisible(const QModelIndex &index) const {
    return indexBelow(index);
}

void TreeList::keyboardSearch(const QString &search) {
    if (search.isEmpty())
        return;
    // Letters typed within the interval add up: "s" and then "ü" look for "sü". After a longer
    // pause "ü" starts a new search.
    if (!typedAt_.isValid() || typedAt_.elapsed() > QApplication::keyboardInputInterval())
        typed_.clear();
    typed_ += search;
    typedAt_.start();
    // The search starts at the top each time, not at the focused node, so typing "a" twice quickly
    // looks for "aa" and does not step to the next "a". Nodes inside collapsed branches are passed
    // over, and without a match the focus stays.
    for (QModelIndex i = model_->index(0, 0); i.isValid(); i = nextVisible(i)) {
        if (turkishStartsWith(i.data().toString(), typed_, Qt::CaseInsensitive)) {
            setCurrentIndex(i);
            return;
        }
    }
}

} // namespace lactora::ui

namespace lactora::ui {

void TreeList::keyPressEvent(QKeyEvent *event) {
    // Escape starts the typed search afresh.
    if (event->key() == Qt::Key_Escape)
        typed_.clear();
    // The base class hands typed letters to keyboardSearch, so it must be called for every key.
    QTreeView::keyPressEvent(event);
}

} // namespace lactora::ui
