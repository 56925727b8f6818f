#pragma once

#include "Dataset.h"
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

namespace lactora {
class NumberFormat;
}

namespace lactora::ui {

enum class EditorKind { Text, Masked, Date, Time, Number, Lookup, Check, Memo, Password };

// How one field is edited and shown, shared by the property grid and the data grid: the
// editor widget, the conversions between it and the field's value, and the display text.
struct EditorSpec {
    EditorKind kind = EditorKind::Text;
    QString inputMask;                    // Masked: a QLineEdit input mask
    bool phoneNumber = false;             // Masked: a leading trunk prefix 0 is left out
    const NumberFormat *format = nullptr; // Number: none shows the value with its own scale
    QPointer<Dataset> lookup;             // Lookup: rows to choose from
    QString lookupKey;                    // Lookup: stored field of the lookup rows
    QString lookupDisplay;                // Lookup: shown field of the lookup rows
    QString lookupParent;                 // Lookup: rows form a tree through this field
    bool deleteClears = false;            // Date, Lookup: the Delete key empties the field
    Qt::Alignment alignment;              // none: numbers right, the rest left
    // Number: a further rule on the typed text (a range, say), given the text once it is a
    // number that fits; the Turkish sentence of what is wrong, empty when it holds.
    std::function<QString(const QString &text)> validate;

    static EditorSpec text();
    static EditorSpec masked(const QString &mask);
    // A telephone number in a mask whose area code has no room for the trunk prefix 0.
    static EditorSpec phone(const QString &mask);
    static EditorSpec date(bool deleteClears = false);
    static EditorSpec time();
    static EditorSpec number(const NumberFormat *format = nullptr);
    static EditorSpec lookupOf(Dataset *lookup, const QString &keyField, const QString &displayField,
                               bool deleteClears = false);
    static EditorSpec check();
    static EditorSpec memo();
    // A password: typed masked, stored as its hash; the stored value is never put into the
    // editor, and an editor left empty keeps it. Shown as a fixed mask.
    static EditorSpec password();

    Qt::Alignment effectiveAlignment() const;
    QString displayText(const QVariant &value) const;

    QWidget *createEditor(QWidget *parent) const;
    void setEditorValue(QWidget *editor, const QVariant &value) const;
    // What is wrong with the editor's input, in Turkish, for a message that names the
    // field; empty when it gives a value. `scale` is the column's number of decimals
    // (-1: not checked).
    QString inputError(QWidget *editor, int scale = -1) const;
    // The value the editor holds; nothing when its input is no valid value (an incomplete
    // date, text that is no number), so that the stored value stays.
    std::optional<QVariant> editorValue(QWidget *editor) const;
    void setReadOnly(QWidget *editor, bool readOnly) const;
    // Calls `chosen` when a value is picked at once rather than typed: a drop-down choice,
    // a calendar day, a check box click, the memo taken over, Delete emptying the field.
    void onChosen(QWidget *editor, QObject *context, const std::function<void()> &chosen) const;
    // Whether the editor has a drop-down open, so that arrow keys belong to it.
    bool isPoppedUp(QWidget *editor) const;
};

} // namespace lactora::ui
