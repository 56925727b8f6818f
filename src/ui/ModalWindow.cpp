/*
 * Outside leave(), reject() runs cancelWindow() under MessageBox::guard, so an exception there
 * becomes a message and the window stays open; inside leave(), leaving_ lets it reach
 * QDialog::reject().
 */
#include "ModalWindow.h"

#include "MessageBox.h"

namespace lactora::ui {

void ModalWindow::reject() {
    if (leaving_) {
        QDialog::reject();
        return;
    }
    MessageBox::guard([this] { cancelWindow(); });
}

void ModalWindow::leave(int result) {
    leaving_ = true;
    done(result);
    leaving_ = false;
}

} // namespace lactora::ui
