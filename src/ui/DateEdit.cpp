/*
 * Joins a masked line and a drop-down calendar into one date field. The text of the line is the
 * only place where the date is kept: setDate writes it, and date, isEmpty and inputError read it
 * again on each call. A pick in the calendar goes through setDate and then emits dateChosen, while
 * setDate called from code emits no dateChosen. The event filter on the line adds the keys that
 * open the calendar or empty the field.
 */
#include "DateEdit.h"

#include "Clock.h"
#include "DropDownParts.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

namespace lactora::ui {

namespace {
const QString kFormat = QStringLiteral("dd.MM.yyyy");
}

DateEdit::DateEdit(QWidget *parent) : QWidget(parent) {
    const DropDownParts parts = makeDropDownParts(this);
    line_ = parts.line;
    button_ = parts.button;
    popup_ = parts.popup;
    line_->setInputMask(QStringLiteral("99.99.9999;_"));
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    auto *popupLayout = new QHBoxLayout(popup_);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    popupLayout->addWidget(calendar_);

    line_->installEventFilter(this);
    connect(line_, &QLineEdit::editingFinished, this, &DateEdit::editingFinished);
    connect(button_, &QToolButton::clicked, this, &DateEdit::showPopup);
    // The date is set before the signal goes out, so that a listener calling date() reads the new
    // one.
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) {
        hidePopup();
        setDate(d);
        emit dateChosen();
    });
    // Enter in the calendar takes the same path as a click.
    connect(calendar_, &QCalendarWidget::activated, calendar_, &QCalendarWidget::clicked);
}

void DateEdit::setDate(const QDate &date) {
    if (date.isValid())
        line_->setText(date.toString(kFormat));
    else
        line_->clear();
}

QDate DateEdit::date() const {
    return QDate::fromString(line_->text(), kFormat);
}

QString DateEdit::inputError() const {
    if (isEmpty() || date().isValid())
        return {};
    return QStringLiteral("\"%1\" geçerli bir tarih değil. Tarihi gün.ay.yıl olarak yazınız (örnek: %2).")
        .arg(line_->text(), clock::today().toString(QStringLiteral("dd.MM.yyyy")));
}

// The mask leaves its dots in the text even when nothing is typed, so dots and blanks are taken
// out before the test. A half-typed date is therefore not empty, and hasValidInput refuses it.
bool DateEdit::isEmpty() const {
    QString digits = line_->text();
    digits.remove(u'.');
    return digits.trimmed().isEmpty();
}

bool DateEdit::hasValidInput() const {
    return isEmpty() || date().isValid();
}

void DateEdit::setReadOnly(bool on) {
    line_->setReadOnly(on);
    button_->setEnabled(!on);
}

void DateEdit::setAlignment(Qt::Alignment alignment) {
    line_->setAlignment(alignment);
}

void DateEdit::showPopup() {
    // The disabled button stops clicks only; F4 and Alt+Down also arrive here from the key filter.
    if (line_->isReadOnly())
        return;
    calendar_->setSelectedDate(date().isValid() ? date() : clock::today());
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus();
}

void DateEdit::hidePopup() {
    popup_->hide();
    line_->setFocus();
}

bool DateEdit::isPopupVisible() const {
    return popup_->isVisible();
}

bool DateEdit::eventFilter(QObject *watched, QEvent *event) {
    if (watched == line_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Empties the whole field instead of one character, and only where asked for. Otherwise
        // the key goes on to the line as usual.
        if (key->key() == Qt::Key_Delete && deleteClears_ && !line_->isReadOnly()) {
            line_->clear();
            emit dateChosen();
            return true;
        }
        if (key->key() == Qt::Key_F4 ||
            (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            showPopup();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lactora::ui
