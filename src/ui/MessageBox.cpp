#include "MessageBox.h"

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

QMessageBox::StandardButton show(QWidget *parent, const MessageBox::Shown &box) {
    if (handler()) {
        record().append(box);
        return handler()(box);
    }
    QMessageBox mb(box.icon, box.title, box.text, box.buttons, parent);
    for (QAbstractButton *b : mb.buttons())
        b->setText(MessageBox::buttonText(mb.standardButton(b)));
    if (box.defaultButton != QMessageBox::NoButton)
        mb.setDefaultButton(box.defaultButton);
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
    show(parent, {QStringLiteral("Bilgi"), text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok});
}

void MessageBox::warning(QWidget *parent, const QString &text, QMessageBox::Icon icon) {
    show(parent, {QStringLiteral("Uyarı"), text, icon, QMessageBox::Ok, QMessageBox::Ok});
}

bool MessageBox::confirmDelete(QWidget *parent, const QString &text) {
    return show(parent, {QStringLiteral("Dikkat"), text, QMessageBox::Warning,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes}) == QMessageBox::Yes;
}

bool MessageBox::confirmSave(QWidget *parent, const QString &text) {
    return show(parent, {QStringLiteral("Onay"), text, QMessageBox::Information,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes}) == QMessageBox::Yes;
}

void MessageBox::notice(QWidget *parent, const QString &text) {
    show(parent, {programTitle(), text, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok});
}

QMessageBox::StandardButton MessageBox::ask(QWidget *parent, const QString &title, const QString &text,
                                            QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) {
    return show(parent, {title, text, icon, buttons, defaultButton});
}

void MessageBox::showError(const QString &text) {
    show(QApplication::activeWindow(),
         {programTitle(), text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok});
}

bool MessageBox::guard(const std::function<void()> &action) {
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    return false;
}

void MessageBox::setTestHandler(Handler h) {
    handler() = std::move(h);
}

void MessageBox::clearTestHandler() {
    handler() = nullptr;
}

const QList<MessageBox::Shown> &MessageBox::shown() {
    return record();
}

void MessageBox::clearShown() {
    record().clear();
}

} // namespace lactora::ui
