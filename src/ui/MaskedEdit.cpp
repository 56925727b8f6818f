#include "MaskedEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace lactora::ui {

namespace {
// The characters of an input mask that stand for a typed character.
bool isMaskPlaceholder(QChar c) {
    return QStringLiteral("AaNnXx90Dd#HhBb").contains(c);
}

// Focus that leaves for another window or a popup and comes back.
bool isPassing(const QFocusEvent *event) {
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}
} // namespace

MaskedEdit::MaskedEdit(const QString &mask, QWidget *parent) : QLineEdit(parent) {
    setInputMask(mask);
    const qsizetype semicolon = mask.lastIndexOf(u';');
    const QString pattern = semicolon >= 0 ? mask.left(semicolon) : mask;
    blank_ = semicolon >= 0 && semicolon + 1 < mask.size() ? mask.at(semicolon + 1) : QChar(u' ');
    int position = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'<' || c == u'>' || c == u'!')
            continue; // letter case switches take no position
        if (c == u'\\') {
            ++i; // an escaped literal
        } else if (isMaskPlaceholder(c)) {
            editable_.append(position);
        }
        ++position;
    }
}

int MaskedEdit::firstFreePosition() const {
    const QString shown = displayText();
    for (int p : editable_) {
        if (p >= shown.size() || shown.at(p) == blank_)
            return p;
    }
    return -1;
}

void MaskedEdit::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    // Coming back from another window or a popup keeps the cursor where the user left it.
    if (placed_ && isPassing(event))
        return;
    placed_ = true;
    const int free = firstFreePosition();
    if (free < 0)
        selectAll();
    else
        setCursorPosition(free);
}

void MaskedEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    if (!isPassing(event))
        placed_ = false;
}

void MaskedEdit::mousePressEvent(QMouseEvent *event) {
    QLineEdit::mousePressEvent(event);
    const int free = firstFreePosition();
    if (!hasSelectedText() && free >= 0 && cursorPosition() > free)
        setCursorPosition(free);
}

void MaskedEdit::keyPressEvent(QKeyEvent *event) {
    if (skipsTrunkPrefix_ && !editable_.isEmpty() && event->text() == QStringLiteral("0") &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const int at = hasSelectedText() ? selectionStart() : cursorPosition();
        if (at <= editable_.first() && !isReadOnly()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace lactora::ui
