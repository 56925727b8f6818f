#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

namespace lactora::ui {

// A date typed through the mask dd.MM.yyyy or picked from a drop-down calendar. It may be
// empty; where asked, the Delete key empties it.
class DateEdit : public QWidget {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // A null date empties the field.
    void setDate(const QDate &date);
    // The typed date; null when the field is empty or holds no valid date.
    QDate date() const;
    bool isEmpty() const;
    // Empty, or a complete valid date.
    bool hasValidInput() const;
    // Why the typed text is no date ("31.02.2027"), in Turkish; empty when it is one or
    // the field is empty.
    QString inputError() const;

    void setDeleteClears(bool on) { deleteClears_ = on; }
    bool deleteClears() const { return deleteClears_; }
    void setReadOnly(bool on);
    void setAlignment(Qt::Alignment alignment);

    QLineEdit *lineEdit() const { return line_; }
    QCalendarWidget *calendar() const { return calendar_; }
    void showPopup();
    void hidePopup();
    bool isPopupVisible() const;

signals:
    // A date was picked in the calendar or the field was emptied with Delete.
    void dateChosen();
    void editingFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *line_;
    QToolButton *button_;
    QFrame *popup_;
    QCalendarWidget *calendar_;
    bool deleteClears_ = false;
};

} // namespace lactora::ui
