/*
 * Builds the message boxes and turns exceptions into them. The fixed kinds, ask() and showError()
 * each fill a Shown and pass it to the local show(), which either hands it to the test handler or
 * runs a real Box with Turkish button texts. guard() runs an action and sends what it throws to
 * showError(), or to ask() when a row conflict can be written over. The handler and the list of
 * recorded boxes are function-local statics shared by the whole program, so they keep their
 * contents until they are cleared explicitly.
 */
#include "MessageBox.h"

#include "Error.h"
#include "RowConflict.h"

#include <QAbstractButton>
#include <QApplication>
#include <exception>

namespace lactora::ui {

namespace {
MessageBox::Handler &handler() {
    static MessageBox::Handler h;
    return h;
}
QList<MessageBox::Shown> &record() {
    static QList<MessageBox::Shown> list;
    return list;
}

// A box whose details button (Qt's own, made by setDetailedText) carries our words.
class Box : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // Runs on every show, but the details button is looked up and connected once: after the first
    // success detailsButton_ is set and the early return applies. A second connection would flip
    // open_ twice per click and leave the wrong text.
    void showEvent(QShowEvent *event) override {
        QMessageBox::showEvent(event);
        if (detailsButton_ || detailedText().isEmpty())
            return;
        // The boxes made here start with standard buttons only, and the button Qt adds for the
        // detailed text is the one with ActionRole, which is how it is recognised.
        for (QAbstractButton *b : buttons())
            if (buttonRole(b) == QMessageBox::ActionRole)
                detailsButton_ = b;
        if (!detailsButton_)
            return;
        // Qt names the button anew on every click; connected after its own handler, ours
        // has the last word.
        detailsButton_->setText(MessageBox::detailsButtonText(false));
        connect(detailsButton_, &QAbstractButton::clicked, this, [this] {
            open_ = !open_;
            detailsButton_->setText(MessageBox::detailsButtonText(open_));
        });
    }

private:
    QAbstractButton *detailsButton_ = nullptr;
    bool open_ = false;
};

QMessageBox::StandardButton show(QWidget *parent, const MessageBox::Shown &box) {
    // The box is recorded before the handler answers, so a handler that reads shown() already
    // finds the box it is being asked about as the last entry.
    if (handler()) {
        record().append(box);
        return handler()(box);
    }
    Box mb(box.icon, box.title, box.text, box.buttons, parent);
    // This loop has to come before setDetailedText(): the details button does not exist yet, so it
    // is not given a standard button's text. Box::showEvent names it later.
    for (QAbstractButton *b : mb.buttons())
        b->setText(MessageBox::buttonText(mb.standardButton(b)));
    // With NoButton the choice of the default button is left to Qt.
    if (box.defaultButton != QMessageBox::NoButton)
        mb.setDefaultButton(box.defaultButton);
    if (!box.details.isEmpty())
        mb.setDetailedText(box.details);
    return static_cast<QMessageBox::StandardButton>(mb.exec());
}
} // namespace

QString MessageBox::buttonText(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return QStringLiteral("Tamam");
    case QMessageBox::Cancel:
        return QStringLiteral("İptal");
    case QMessageBox::Yes:
        return QStringLiteral("&Evet");
    case QMessageBox::No:
        return QStringLiteral("&Hayır");
    case QMessageBox::Abort:
        return QStringLiteral("&Durdur");
    case QMessageBox::Retry:
        return QStringLiteral("&Yeniden Dene");
    case QMessageBox::Ignore:
        return QStringLiteral("&Yoksay");
    case QMessageBox::Close:
        return QStringLiteral("&Kapat");
    default:
        return QCoreApplication::translate("QPlatformTheme", "OK");
    }
}

void MessageBox::information(QWidget *parent, const QString &text) {
    show(parent,
         {QStringLiteral("Bilgi"), text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, {}});
}

void MessageBox::warning(QWidget *parent, const QString &text, QMessageBox::Icon icon) {
    show(parent, {QStringLiteral("Uyarı"), text, icon, QMessageBox::Ok, QMessageBox::Ok, {}});
}

// Yes is preselected, so Enter confirms. Every answer other than Yes counts as a refusal.
bool MessageBox::confirmDelete(QWidget *parent, const QString &text) {
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    return show(parent,
                {QStringLiteral("Dikkat"), text, QMessageBox::Warning, yesNo, QMessageBox::Yes, {}}) ==
           QMessageBox::Yes;
}

bool MessageBox::confirmSave(QWidget *parent, const QString &text) {
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    return show(parent,
                {QStringLiteral("Onay"), text, QMessageBox::Information, yesNo, QMessageBox::Yes, {}}) ==
           QMessageBox::Yes;
}

void MessageBox::notice(QWidget *parent, const QString &text) {
    show(parent, {programTitle(), text, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, {}});
}

QMessageBox::StandardButton MessageBox::ask(QWidget *parent, const QString &title, const QString &text,
                                            QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) {
    return show(parent, {title, text, icon, buttons, defaultButton, {}});
}

QString MessageBox::detailsButtonText(bool open) {
    return open ? QStringLiteral("Ayrıntıları Gizle") : QStringLiteral("Ayrıntılar");
}

// There is no parent parameter, so the box attaches to whichever window is active; if none is, the
// parent is null and the box stands alone.
void MessageBox::showError(const QString &text, const QString &details) {
    show(QApplication::activeWindow(),
         {programTitle(), text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, details});
}

QString MessageBox::writeOverQuestion(const QString &conflict) {
    return conflict + QStringLiteral("\n\nGirdiğiniz değerler yine de diğer kullanıcınınkilerin yerine "
                                     "yazılsın mı?");
}

// True means that the action itself ran to its end. The handlers are tried in order, so a
// RowConflict gets its own treatment before the general Error case. An exception that matches none
// of the three types passes through to the caller.
bool MessageBox::guard(const std::function<void()> &action, const std::function<void()> &rowGone) {
    try {
        action();
        return true;
    } catch (const RowConflict &e) {
        // A deleted row leaves nothing to write over, so the user only gets the message, and
        // rowGone runs after the box has been closed.
        if (e.kind() == RowConflict::Kind::Deleted) {
            showError(e.message());
            if (rowGone)
                rowGone();
        } else if (!e.canWriteOver()) {
            showError(e.message());
        } else if (ask(QApplication::activeWindow(), programTitle(), writeOverQuestion(e.message()),
                       QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::No) == QMessageBox::Yes) {
            // The user's values, now as a change of the stored row; the window stays where
            // it was, so a confirmation is given again.
            guard([&] { e.writeOver(); }, rowGone);
        }
    } catch (const Error &e) {
        showError(e.message(), e.details());
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    // Also reached after a successful write-over, because the result of the nested guard() is not
    // used. That nested call handles a further conflict the same way, so the question can come up
    // again.
    return false;
}

void MessageBox::setTestHandler(Handler h) {
    handler() = std::move(h);
}

// An empty function makes show() open real boxes again. The recorded boxes stay until
// clearShown().
void MessageBox::clearTestHandler() {
    handler() = nullptr;
}

// This is a reference to the live list: it grows with later boxes and is emptied by clearShown(),
// so copy it to keep a snapshot.
const QList<MessageBox::Shown> &MessageBox::shown() {
    return record();
}

void MessageBox::clearShown() {
    record().clear();
}

} // namespace lactora::ui
