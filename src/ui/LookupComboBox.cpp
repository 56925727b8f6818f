/*
 * Fills a combo box from a dataset: the item text is the display field, the item data the key. A
 * reset, a changed row or a removed row in the dataset leads to reload, which rebuilds the whole
 * list and selects the earlier key again. With a parent field the rows go through addTree, which
 * also stores each row's depth for the delegate. Setting a key from code emits no keyChosen; that
 * signal is for the user's own choices.
 */
#include "LookupComboBox.h"

#include "Dataset.h"

#include <QAbstractItemView>
#include <QHash>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <functional>

namespace lactora::ui {

namespace {

// Qt::UserRole itself already holds the key.
constexpr int kDepthRole = Qt::UserRole + 1;

// Indents a list row by its depth in the tree.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem indented = option;
        // Only the left edge moves, so a row at depth 2 starts 32 pixels in and loses that much
        // width. Rows of a flat list have no depth, which reads as 0.
        indented.rect.adjust(index.data(kDepthRole).toInt() * 16, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
};

} // namespace

LookupComboBox::LookupComboBox(QWidget *parent) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex.
    connect(this, &QComboBox::activated, this, &LookupComboBox::keyChosen);
}

void LookupComboBox::setLookup(Dataset *lookup, const QString &keyField, const QString &displayField) {
    // Without this the old dataset would go on triggering reloads, and setting the same one twice
    // would reload twice per change.
    if (lookup_)
        disconnect(lookup_, nullptr, this, nullptr);
    lookup_ = lookup;
    keyField_ = keyField;
    displayField_ = displayField;
    if (lookup_) {
        connect(lookup_, &Dataset::resetDone, this, &LookupComboBox::reload);
        connect(lookup_, &Dataset::rowChanged, this, &LookupComboBox::reload);
        connect(lookup_, &Dataset::rowRemoved, this, &LookupComboBox::reload);
    }
    reload();
}

void LookupComboBox::reload() {
    // Has to be read before clear, which drops the selection.
    const QVariant chosen = key();
    QSignalBlocker block(this);
    clear();
    if (!lookup_ || !lookup_->isOpen())
        return;
    lookup_->fetchAll();
    const int k = lookup_->fieldIndex(keyField_), d = lookup_->fieldIndex(displayField_);
    if (k < 0 || d < 0)
        return;
    // A parent field the dataset does not have falls back to the flat list.
    const int p = parentField_.isEmpty() ? -1 : lookup_->fieldIndex(parentField_);
    if (p < 0) {
        for (int r = 0; r < lookup_->rowCount(); ++r)
            addItem(lookup_->value(r, d).toString(), lookup_->value(r, k));
    } else {
        addTree(k, d, p);
    }
    // Needed even when nothing was chosen, because QComboBox selects the first item added to an
    // empty list.
    setCurrentIndex(indexOfKey(chosen));
}

void LookupComboBox::setParentField(const QString &parentField) {
    parentField_ = parentField;
    // The view does not take ownership of a delegate, so it is made the view's child.
    view()->setItemDelegate(new IndentDelegate(view()));
    reload();
}

void LookupComboBox::addTree(int keyColumn, int displayColumn, int parentColumn) {
    // Children by parent key, in the lookup's order; rows whose parent is not listed are roots.
    QHash<QString, QList<int>> children;
    QHash<QString, bool> listed;
    for (int r = 0; r < lookup_->rowCount(); ++r)
        listed.insert(lookup_->value(r, keyColumn).toString(), true);
    QList<int> roots;
    for (int r = 0; r < lookup_->rowCount(); ++r) {
        const QString parent = lookup_->value(r, parentColumn).toString();
        // A row that names itself as parent counts as a root. Keys are compared as strings, so an
        // integer 5 and a text "5" match.
        if (listed.contains(parent) && parent != lookup_->value(r, keyColumn).toString())
            children[parent] << r;
        else
            roots << r;
    }
    QHash<int, bool> added; // a loop in the data must not repeat rows forever
    std::function<void(int, int)> add = [&](int r, int depth) {
        if (added.contains(r))
            return;
        added.insert(r, true);
        const QString key = lookup_->value(r, keyColumn).toString();
        addItem(lookup_->value(r, displayColumn).toString(), lookup_->value(r, keyColumn));
        // addItem appends, so the new row is the last one.
        setItemData(count() - 1, depth, kDepthRole);
        if (children.contains(key)) {
            QFont bold = font();
            bold.setBold(true);
            setItemData(count() - 1, bold, Qt::FontRole);
        }
        for (int child : children.value(key))
            add(child, depth + 1);
    };
    // Take rows 1 (parent 9, not listed), 2 (parent 1), 3 (parent 2), 4 (parent 5) and 5 (parent
    // 4). Row 1 is the only root and brings 2 at depth 1 and 3 at depth 2. The last pass skips
    // those, adds 4 at depth 0 and 5 below it, where `added` stops the loop.
    for (int r : roots)
        add(r, 0);
    // Rows only reachable through a loop still appear, at the top level.
    for (int r = 0; r < lookup_->rowCount(); ++r)
        add(r, 0);
}

// A null key matches nothing, not even a row whose key is null. Among equal keys the first row
// wins.
int LookupComboBox::indexOfKey(const QVariant &key) const {
    if (key.isNull())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (Dataset::sameValue(itemData(i), key))
            return i;
    }
    return -1;
}

void LookupComboBox::setKey(const QVariant &key) {
    setCurrentIndex(indexOfKey(key));
}

QVariant LookupComboBox::key() const {
    return currentIndex() < 0 ? QVariant() : itemData(currentIndex());
}

QString LookupComboBox::textForKey(const QVariant &key) const {
    const int i = indexOfKey(key);
    return i < 0 ? QString() : itemText(i);
}

void LookupComboBox::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Delete && deleteClears_) {
        setCurrentIndex(-1);
        // setCurrentIndex does not raise activated, so the signal is sent by hand.
        emit keyChosen();
        return;
    }
    QComboBox::keyPressEvent(event);
}

} // namespace lactora::ui
