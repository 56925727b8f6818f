#pragma once

#include <QLineEdit>
#include <QVector>

namespace lactora::ui {

// A line edit with an input mask that is ready for typing however it is reached: focus
// puts the cursor on the first free position of the mask, or selects a text that fills
// the mask so that typing replaces it; a click past the first free position lands on it.
class MaskedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedEdit(const QString &mask, QWidget *parent = nullptr);

    // A telephone number: a 0 typed where the area code begins is the trunk prefix, which
    // the mask has no room for, and is left out ("0532..." gives "(532)...").
    void setSkipsTrunkPrefix(bool on) { skipsTrunkPrefix_ = on; }
    // The first position that nothing was typed into; -1 when the mask is filled.
    int firstFreePosition() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QVector<int> editable_; // positions of the mask that take a typed character
    QChar blank_;
    bool skipsTrunkPrefix_ = false;
    bool placed_ = false; // the cursor was placed since the user last left the field
};

} // namespace lactora::ui
