#pragma once

#include "Dataset.h"
#include <QComboBox>
#include <QPointer>
#include <QVariant>

namespace lactora::ui {

// A drop-down over a lookup dataset: shows the name of a row, stores its key. A key that
// no row has any more shows as an empty field.
class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget *parent = nullptr);

    // Follows the lookup dataset: its rows are read again whenever it is re-read.
    void setLookup(Dataset *lookup, const QString &keyField, const QString &displayField);
    void setKey(const QVariant &key);
    // The chosen key; null when nothing is chosen.
    QVariant key() const;
    // The name shown for a key; empty when no row has it.
    QString textForKey(const QVariant &key) const;

    void setDeleteClears(bool on) { deleteClears_ = on; }
    // Rows that form a tree through this field (the key of the parent row) are listed
    // as one: each under its parent, indented, the ones with children in bold.
    void setParentField(const QString &parentField);

signals:
    // The user picked a row, or emptied the field with Delete.
    void keyChosen();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reload();
    void addTree(int keyColumn, int displayColumn, int parentColumn);
    int indexOfKey(const QVariant &key) const;

    QPointer<Dataset> lookup_;
    QString keyField_;
    QString parentField_;
    QString displayField_;
    bool deleteClears_ = false;
};

} // namespace lactora::ui
