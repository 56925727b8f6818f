#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace lactora::ui {

// Every message of the program goes through here, so that titles, icons and button texts
// are the same everywhere and tests can answer the boxes without a person.
class MessageBox {
public:
    struct Shown {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        // Shown only on "Ayrıntılar": the database engine's own text behind an error.
        QString details;
    };
    using Handler = std::function<QMessageBox::StandardButton(const Shown &)>;

    static QString programTitle() { return QStringLiteral("Keta Lactora 1.0.2.2"); }

    // A notice or a refusal: "Bilgi", information icon, OK.
    static void information(QWidget *parent, const QString &text);
    // Missing or wrong input: "Uyarı", OK, with a warning (or critical, "stop") icon.
    static void warning(QWidget *parent, const QString &text, QMessageBox::Icon icon = QMessageBox::Warning);
    // A deletion question: "Dikkat", warning icon, Yes and No. True on Yes.
    static bool confirmDelete(QWidget *parent, const QString &text);
    // Whether changes are to be saved: "Onay", information icon, Yes and No. True on Yes.
    static bool confirmSave(QWidget *parent, const QString &text);
    // A plain notice: the program's title, OK, no icon.
    static void notice(QWidget *parent, const QString &text);
    // Any other box, for the few questions that fit none of the kinds above.
    static QMessageBox::StandardButton ask(QWidget *parent, const QString &title, const QString &text,
                                           QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // The standard error box that ends an action: the program's title, critical icon, OK;
    // with details, an "Ayrıntılar" button that unfolds them.
    static void showError(const QString &text, const QString &details = {});
    // Runs an action of the user; an exception ends it and its message (and details) go to
    // the error box. Returns whether the action finished.
    // A write that met another user's change of the same row (the row is shown as stored
    // now) asks whether the user's own values are still to be written over it. When the row
    // was deleted by another user, `rowGone` runs after the message.
    static bool guard(const std::function<void()> &action, const std::function<void()> &rowGone = {});
    // The question after another user's change of the row being written.
    static QString writeOverQuestion(const QString &conflict);

    // The text a standard button carries in every box.
    static QString buttonText(QMessageBox::StandardButton button);
    // The text of the button that unfolds an error's details, and folds them again.
    static QString detailsButtonText(bool open);

    // With a handler set, no box is shown: the handler answers, and each box is recorded.
    static void setTestHandler(Handler handler);
    static void clearTestHandler();
    static const QList<Shown> &shown();
    static void clearShown();
};

} // namespace lactora::ui
