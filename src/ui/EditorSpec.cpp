/*
 * Describes how a field is edited and maps each kind of field to its widget. The factory functions
 * fill in a spec; createEditor then builds the widget, setEditorValue loads a value into it,
 * inputError explains what is wrong with the typed text, and editorValue reads the value back.
 * These methods cast the widget by the spec's kind without checking it, so an editor must be used
 * with the spec that made it, or one of the same kind. displayText needs no widget and gives the
 * text for a cell that is not being edited.
 */
#include "EditorSpec.h"

#include "Dataset.h"
#include "DateEdit.h"
#include "Decimal.h"
#include "LookupComboBox.h"
#include "MaskedEdit.h"
#include "MemoEdit.h"
#include "NumberFormat.h"
#include "PasswordHash.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTime>

namespace lactora::ui {

namespace {
const QString kDate = QStringLiteral("dd.MM.yyyy");
const QString kTime = QStringLiteral("HH:mm:ss");

// An empty text is stored as null, so that a field has one empty state and not two.
QVariant nullIfEmpty(const QString &text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The text of a masked line edit in which nothing was typed: only the mask's literals.
QString emptyMaskText(const QString &mask) {
    QLineEdit probe;
    probe.setInputMask(mask);
    return probe.text();
}

// A number as typed: the decimal comma, no thousands separators, so that reading it
// back never mistakes a separator.
QString editText(const QVariant &value, const NumberFormat *format) {
    const auto d = toDecimal(value);
    if (!d)
        return value.isNull() ? QString() : value.toString();
    const Decimal shown = format ? d->rescaled(format->decimals()).value_or(*d) : *d;
    return shown.toString().replace(u'.', u',');
}
// The numeric keypad's decimal key gives the decimal comma, whatever the keyboard layout.
class KeypadComma : public QObject {
public:
    using QObject::QObject;
    // Takes only a keypad key that types a dot; a dot from the main keys passes through. The cast
    // relies on this filter being installed on line edits alone.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->modifiers() & Qt::KeypadModifier) && key->text() == QLatin1String(".")) {
                static_cast<QLineEdit *>(watched)->insert(QStringLiteral(","));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

EditorSpec EditorSpec::text() {
    return {};
}

EditorSpec EditorSpec::masked(const QString &mask) {
    EditorSpec s;
    s.kind = EditorKind::Masked;
    s.inputMask = mask;
    return s;
}

// A masked field with one difference: the flag reaches the MaskedEdit as setSkipsTrunkPrefix when
// the editor is created.
EditorSpec EditorSpec::phone(const QString &mask) {
    EditorSpec s = masked(mask);
    s.phoneNumber = true;
    return s;
}

EditorSpec EditorSpec::date(bool deleteClears) {
    EditorSpec s;
    s.kind = EditorKind::Date;
    s.deleteClears = deleteClears;
    return s;
}

EditorSpec EditorSpec::time() {
    EditorSpec s;
    s.kind = EditorKind::Time;
    return s;
}

EditorSpec EditorSpec::number(const NumberFormat *format) {
    EditorSpec s;
    s.kind = EditorKind::Number;
    s.format = format;
    return s;
}

// The spec keeps the dataset pointer without owning it, so the dataset must outlive the spec and
// the editors made from it.
EditorSpec EditorSpec::lookupOf(Dataset *lookup, const QString &keyField, const QString &displayField,
                                bool deleteClears) {
    EditorSpec s;
    s.kind = EditorKind::Lookup;
    s.lookup = lookup;
    s.lookupKey = keyField;
    s.lookupDisplay = displayField;
    s.deleteClears = deleteClears;
    return s;
}

EditorSpec EditorSpec::check() {
    EditorSpec s;
    s.kind = EditorKind::Check;
    return s;
}

EditorSpec EditorSpec::memo() {
    EditorSpec s;
    s.kind = EditorKind::Memo;
    return s;
}

EditorSpec EditorSpec::password() {
    EditorSpec s;
    s.kind = EditorKind::Password;
    return s;
}

Qt::Alignment EditorSpec::effectiveAlignment() const {
    // An alignment set on the spec wins. Otherwise numbers go right and the other kinds left,
    // centred vertically.
    if (alignment)
        return alignment;
    return (kind == EditorKind::Number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QString EditorSpec::displayText(const QVariant &value) const {
    // Comes before the null test, so that a null check field shows an empty box and not a blank
    // cell.
    if (kind == EditorKind::Check)
        return value.toBool() ? QStringLiteral("☑") : QStringLiteral("☐");
    if (value.isNull())
        return {};
    switch (kind) {
    case EditorKind::Number:
        if (format)
            return format->format(value);
        // Without a format the number keeps as many decimals as it carries itself.
        if (const auto d = toDecimal(value))
            return NumberFormat::formatWithPattern(*d, {}, d->scale(), NumberFormat::turkish());
        return value.toString();
    case EditorKind::Date:
        return value.toDate().toString(kDate);
    case EditorKind::Time:
        return value.toTime().toString(kTime);
    // Finds the row by walking the lookup list from the top on each call, after reading it to its
    // end, so the cost grows with the list. A closed list or an unknown key gives an empty text.
    case EditorKind::Lookup: {
        if (!lookup || !lookup->isOpen())
            return {};
        const int k = lookup->fieldIndex(lookupKey), d = lookup->fieldIndex(lookupDisplay);
        lookup->fetchAll();
        for (int r = 0; r < lookup->rowCount(); ++r) {
            if (Dataset::sameValue(lookup->value(r, k), value))
                return lookup->value(r, d).toString();
        }
        return {};
    }
    case EditorKind::Memo:
        // Line breaks become blanks so that the memo fits on the one line of a cell.
        return value.toString().replace(u'\n', u' ');
    case EditorKind::Password:
        // The same mask whatever is stored, so that nothing of the hash shows.
        return value.toString().isEmpty() ? QString() : QStringLiteral("******");
    default:
        return value.toString();
    }
}

QWidget *EditorSpec::createEditor(QWidget *parent) const {
    switch (kind) {
    case EditorKind::Date: {
        auto *e = new DateEdit(parent);
        e->setDeleteClears(deleteClears);
        e->setAlignment(effectiveAlignment());
        return e;
    }
    case EditorKind::Lookup: {
        auto *e = new LookupComboBox(parent);
        e->setLookup(lookup, lookupKey, lookupDisplay);
        if (!lookupParent.isEmpty())
            e->setParentField(lookupParent);
        e->setDeleteClears(deleteClears);
        return e;
    }
    case EditorKind::Check:
        return new QCheckBox(parent);
    case EditorKind::Memo:
        return new MemoEdit(parent);
    default:
        break;
    }
    // Only the kinds built on a line edit get this far; the later methods rely on that when their
    // default branch casts to QLineEdit.
    QLineEdit *e = nullptr;
    if (kind == EditorKind::Masked) {
        auto *masked = new MaskedEdit(inputMask, parent);
        masked->setSkipsTrunkPrefix(phoneNumber);
        e = masked;
    } else if (kind == EditorKind::Time) {
        e = new MaskedEdit(QStringLiteral("99:99:99;_"), parent);
    } else {
        e = new QLineEdit(parent);
    }
    e->setFrame(false);
    e->setAlignment(effectiveAlignment());
    if (kind == EditorKind::Password)
        e->setEchoMode(QLineEdit::Password);
    else if (kind == EditorKind::Number) {
        // Limits the characters, not the form: "1,,2" can be typed. Whether the text is a number
        // is settled in inputError and editorValue. The validator and the key filter belong to the
        // editor and go with it.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.,]*")), e));
        e->installEventFilter(new KeypadComma(e));
    }
    return e;
}

void EditorSpec::setEditorValue(QWidget *editor, const QVariant &value) const {
    switch (kind) {
    case EditorKind::Date:
        static_cast<DateEdit *>(editor)->setDate(value.toDate());
        return;
    case EditorKind::Lookup:
        static_cast<LookupComboBox *>(editor)->setKey(value);
        return;
    case EditorKind::Check:
        static_cast<QCheckBox *>(editor)->setChecked(value.toBool());
        return;
    case EditorKind::Memo:
        static_cast<MemoEdit *>(editor)->setText(value.toString());
        return;
    case EditorKind::Number:
        static_cast<QLineEdit *>(editor)->setText(editText(value, format));
        return;
    case EditorKind::Time:
        // A null time empties the line, leaving the bare mask that editorValue reads back as null.
        static_cast<QLineEdit *>(editor)->setText(value.isNull() ? QString()
                                                                 : value.toTime().toString(kTime));
        return;
    case EditorKind::Password:
        // The stored value is a hash and of no use for editing, so the box starts empty whatever
        // the field holds.
        static_cast<QLineEdit *>(editor)->clear();
        return;
    default:
        static_cast<QLineEdit *>(editor)->setText(value.toString());
    }
}

// An empty result means that there is nothing to report, and an empty editor counts as that. The
// scale is the number of decimals the field can hold; a negative one skips that check.
QString EditorSpec::inputError(QWidget *editor, int scale) const {
    switch (kind) {
    case EditorKind::Date: {
        return static_cast<DateEdit *>(editor)->inputError();
    }
    case EditorKind::Time: {
        const QString text = static_cast<QLineEdit *>(editor)->text();
        // Without colons and blanks an untouched mask is empty and passes. A half-typed time such
        // as 12:3 is not empty and gets the message.
        if (QString(text).remove(u':').trimmed().isEmpty() || QTime::fromString(text, kTime).isValid())
            return {};
        return QStringLiteral("\"%1\" geçerli bir saat değil. Saati saat:dakika:saniye olarak yazınız.")
            .arg(text);
    }
    case EditorKind::Number: {
        const QString text = static_cast<QLineEdit *>(editor)->text().trimmed();
        if (text.isEmpty())
            return {};
        const auto d = Decimal::parseInput(text);
        if (!d) {
            // Reached only when parsing failed; the length decides which reason is given. The
            // signs are taken out first, so 1234567890123456, with 16 digits, is called too large,
            // while a shorter text is called no valid number.
            if (QString(text).remove(u'.').remove(u',').remove(u'-').size() > 15)
                return QStringLiteral("\"%1\" bu alan için çok büyük bir sayı.").arg(text);
            return QStringLiteral("\"%1\" geçerli bir sayı değil. Ondalık kısmı virgülle ayırınız (örnek: "
                                  "1.250,75).")
                .arg(text);
        }
        if (scale >= 0) {
            const auto fitted = d->rescaled(scale);
            if (!fitted)
                return QStringLiteral("\"%1\" bu alan için çok büyük bir sayı.").arg(text);
            // Rounding to the field's decimals must not change the number. At scale 2, 1,255 would
            // change and is refused; 1,25 stays the same and passes.
            if (*fitted != *d)
                return scale == 0 ? QStringLiteral("Bu alana ondalıksız bir sayı yazınız.")
                                  : QStringLiteral("Bu alana en çok %1 ondalık hane yazılabilir.").arg(scale);
        }
        // The spec's own check comes last, so it sees only numbers that parse and fit. It gets the
        // trimmed text, not the number.
        return validate ? validate(text) : QString();
    }
    default:
        return {};
    }
}

// Two kinds of nothing are kept apart: a null QVariant is a value, the emptied field, while
// nullopt says that the editor holds nothing to store. A caller must test for nullopt before using
// the result.
std::optional<QVariant> EditorSpec::editorValue(QWidget *editor) const {
    switch (kind) {
    case EditorKind::Date: {
        auto *e = static_cast<DateEdit *>(editor);
        if (e->isEmpty())
            return QVariant();
        if (!e->date().isValid())
            return std::nullopt;
        return QVariant(e->date());
    }
    case EditorKind::Lookup:
        return static_cast<LookupComboBox *>(editor)->key();
    case EditorKind::Check:
        return QVariant(static_cast<QCheckBox *>(editor)->isChecked());
    case EditorKind::Memo:
        return nullIfEmpty(static_cast<MemoEdit *>(editor)->text());
    default:
        break;
    }
    const QString text = static_cast<QLineEdit *>(editor)->text();
    switch (kind) {
    case EditorKind::Masked:
        // An untouched mask still returns its literals, so it is compared with the text of an
        // empty one. A partly filled mask is returned as typed.
        return text == emptyMaskText(inputMask) ? QVariant() : QVariant(text);
    case EditorKind::Time: {
        if (QString(text).remove(u':').trimmed().isEmpty())
            return QVariant();
        const QTime t = QTime::fromString(text, kTime);
        return t.isValid() ? std::optional<QVariant>(t) : std::nullopt;
    }
    case EditorKind::Number: {
        if (text.trimmed().isEmpty())
            return QVariant();
        const auto d = Decimal::parseInput(text);
        return d ? std::optional<QVariant>(QVariant::fromValue(*d)) : std::nullopt;
    }
    case EditorKind::Password:
        // An empty box gives nullopt and not null. As setEditorValue opens the box empty, an
        // untouched password is thus not read as a wish to clear the stored one.
        if (text.isEmpty())
            return std::nullopt;
        return QVariant(hashPassword(text));
    default:
        return nullIfEmpty(text);
    }
}

void EditorSpec::setReadOnly(QWidget *editor, bool readOnly) const {
    switch (kind) {
    case EditorKind::Date:
        static_cast<DateEdit *>(editor)->setReadOnly(readOnly);
        return;
    case EditorKind::Memo:
        static_cast<MemoEdit *>(editor)->setReadOnly(readOnly);
        return;
    case EditorKind::Lookup:
    case EditorKind::Check:
        // Combo boxes and check boxes have no read-only state in Qt, so they are disabled instead;
        // they then take no focus either.
        editor->setEnabled(!readOnly);
        return;
    default:
        static_cast<QLineEdit *>(editor)->setReadOnly(readOnly);
    }
}

// Reports a choice that is complete in one step, such as a picked date. Line edits have no such
// moment, so for them nothing is connected. The connection ends when the editor or the context is
// destroyed, so the context should be what the callback works on.
void EditorSpec::onChosen(QWidget *editor, QObject *context, const std::function<void()> &chosen) const {
    switch (kind) {
    case EditorKind::Date:
        QObject::connect(static_cast<DateEdit *>(editor), &DateEdit::dateChosen, context, chosen);
        return;
    case EditorKind::Lookup:
        QObject::connect(static_cast<LookupComboBox *>(editor), &LookupComboBox::keyChosen, context, chosen);
        return;
    case EditorKind::Check:
        // Uses clicked, which setChecked does not emit, so loading a value through setEditorValue
        // does not count as a choice.
        QObject::connect(static_cast<QCheckBox *>(editor), &QCheckBox::clicked, context, chosen);
        return;
    case EditorKind::Memo:
        QObject::connect(static_cast<MemoEdit *>(editor), &MemoEdit::textChosen, context, chosen);
        return;
    default:
        return;
    }
}

// An open popup holds the focus while the field is still being edited; this lets a caller tell
// that from the user leaving the editor. Kinds without a popup answer false.
bool EditorSpec::isPoppedUp(QWidget *editor) const {
    switch (kind) {
    case EditorKind::Date:
        return static_cast<DateEdit *>(editor)->isPopupVisible();
    case EditorKind::Memo:
        return static_cast<MemoEdit *>(editor)->isPopupVisible();
    case EditorKind::Lookup:
        return static_cast<LookupComboBox *>(editor)->view()->isVisible();
    default:
        return false;
    }
}

} // namespace lactora::ui
