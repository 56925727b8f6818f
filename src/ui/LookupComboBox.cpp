#include "LookupComboBox.h"

#include "Dataset.h"

#include <QKeyEvent>

namespace lactora::ui {

LookupComboBox::LookupComboBox(QWidget *parent) : QComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::activated, this, &LookupComboBox::keyChosen);
}

void LookupComboBox::setLookup(Dataset *lookup, const QString &keyField, const QString &displayField) {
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
    const QVariant chosen = key();
    QSignalBlocker block(this);
    clear();
    if (!lookup_ || !lookup_->isOpen())
        return;
    lookup_->fetchAll();
    const int k = lookup_->fieldIndex(keyField_), d = lookup_->fieldIndex(displayField_);
    if (k < 0 || d < 0)
        return;
    for (int r = 0; r < lookup_->rowCount(); ++r)
        addItem(lookup_->value(r, d).toString(), lookup_->value(r, k));
    setCurrentIndex(indexOfKey(chosen));
}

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
        emit keyChosen();
        return;
    }
    QComboBox::keyPressEvent(event);
}

} // namespace lactora::ui
