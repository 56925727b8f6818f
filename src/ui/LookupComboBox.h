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

signals:
    // The user picked a row, or emptied the field with Delete.
    void keyChosen();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reload();
    int indexOfKey(const QVariant &key) const;

    QPointer<Dataset> lookup_;
    QString keyField_;
    QString displayField_;
    bool deleteClears_ = false;
};

} // namespace lactora::ui
