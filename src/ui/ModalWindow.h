#pragma once

#include <QDialog>

namespace lactora::ui {

// A modal window that is left one way besides its confirming button: the close box,
// Alt+F4 and Esc all run exactly what its cancelling button runs (rollback, questions
// included), so that nothing a user abandoned stays pending behind it. The cancelling
// code ends with leave(); if it returns without leaving (a refused close), the window
// stays open.
class ModalWindow : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Every way out that is not the confirming button comes here.
    void reject() override;

protected:
    // What the window's cancelling button does.
    virtual void cancelWindow() = 0;
    // Closes the window with a result, without running the cancelling code again.
    void leave(int result);

private:
    bool leaving_ = false;
};

} // namespace lactora::ui
