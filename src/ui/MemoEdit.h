#pragma once

#include <QWidget>

class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace lactora::ui {

// Multi-line text in a drop-down: the field shows the text on one line; the text is edited
// in a memo that drops down below it and is taken over with "Tamam" (or Ctrl+Enter).
class MemoEdit : public QWidget {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return text_; }
    void setReadOnly(bool on);

    QLineEdit *lineEdit() const { return line_; }
    QPlainTextEdit *memo() const { return memo_; }
    void showPopup();
    // Takes the memo's text over (as "Tamam" does) or drops it (as "İptal" does).
    void acceptPopup();
    void rejectPopup();
    bool isPopupVisible() const;

signals:
    // The memo's text was taken over.
    void textChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString text_;
    QLineEdit *line_;
    QToolButton *button_;
    QFrame *popup_;
    QPlainTextEdit *memo_;
};

} // namespace lactora::ui
