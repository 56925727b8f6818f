/*
 * A one-line field with a drop-down editor for text of several lines. text_ holds the real text,
 * line_ shows it flattened, and memo_ holds a draft that counts only once it is accepted. Whether
 * the button is enabled doubles as the read-only state. Keys for both the line and the memo pass
 * through eventFilter.
 */
#include "MemoEdit.h"

#include "DropDownParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lactora::ui {

MemoEdit::MemoEdit(QWidget *parent) : QWidget(parent) {
    const DropDownParts parts = makeDropDownParts(this);
    line_ = parts.line;
    button_ = parts.button;
    popup_ = parts.popup;
    // The line is only a flattened copy; editing it directly would lose the line breaks.
    line_->setReadOnly(true);
    memo_ = new QPlainTextEdit(popup_);
    auto *ok = new QPushButton(QStringLiteral("Tamam"), popup_);
    auto *cancel = new QPushButton(QStringLiteral("İptal"), popup_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *popupLayout = new QVBoxLayout(popup_);
    popupLayout->setContentsMargins(2, 2, 2, 2);
    popupLayout->addWidget(memo_);
    popupLayout->addLayout(buttons);

    line_->installEventFilter(this);
    memo_->installEventFilter(this);
    connect(button_, &QToolButton::clicked, this, &MemoEdit::showPopup);
    connect(ok, &QPushButton::clicked, this, &MemoEdit::acceptPopup);
    connect(cancel, &QPushButton::clicked, this, &MemoEdit::rejectPopup);
}

void MemoEdit::setText(const QString &text) {
    text_ = text;
    QString oneLine = text;
    // "a" and "b" on two lines show as "a b", while text_ keeps the break.
    oneLine.replace(u'\n', u' ');
    line_->setText(oneLine);
    line_->setCursorPosition(0);
}

void MemoEdit::setReadOnly(bool on) {
    button_->setEnabled(!on);
}

void MemoEdit::showPopup() {
    if (!button_->isEnabled())
        return;
    // Filled afresh on each opening, so a cancelled draft does not come back.
    memo_->setPlainText(text_);
    // At least 250 wide: a field of 120 gets 250, one of 400 keeps 400.
    popup_->resize(qMax(width(), 250), 150);
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    memo_->setFocus();
    memo_->moveCursor(QTextCursor::End);
}

void MemoEdit::acceptPopup() {
    popup_->hide();
    setText(memo_->toPlainText());
    line_->setFocus();
    // Sent after setText, so a receiver finds the new text in place. Calling setText from code
    // does not emit it.
    emit textChosen();
}

void MemoEdit::rejectPopup() {
    popup_->hide();
    line_->setFocus();
}

bool MemoEdit::isPopupVisible() const {
    return popup_->isVisible();
}

bool MemoEdit::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == line_ &&
        (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)))) {
        // The key is consumed even in a read-only field, where showPopup returns without opening.
        showPopup();
        return true;
    }
    // Text typed into the field opens the memo and goes on in it.
    if (watched == line_ && button_->isEnabled() && !key->text().isEmpty() && key->text().at(0).isPrint() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Opening puts the cursor at the end, so "d" typed on "abc" gives "abcd". If the popup is
        // already open, showing it again would overwrite the draft.
        if (!popup_->isVisible())
            showPopup();
        memo_->insertPlainText(key->text());
        return true;
    }
    // Enter alone has to stay with the memo, where it starts a new line.
    if (watched == memo_ && enter && (key->modifiers() & Qt::ControlModifier)) {
        acceptPopup();
        return true;
    }
    if (watched == memo_ && key->key() == Qt::Key_Escape) {
        rejectPopup();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lactora::ui
