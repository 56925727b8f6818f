#pragma once

// What the window tests share: typing as a user does, answering message boxes, and
// acting on a modal window once it is up.
#include "MessageBox.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace lactora::test {

// Types text as key presses, letters beyond ASCII (İ, ş, ğ ...) included.
inline void typeText(QWidget *widget, const QString &text) {
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Every message box is answered with `answer` and recorded.
inline void answerBoxes(QMessageBox::StandardButton answer) {
    ui::MessageBox::clearShown();
    ui::MessageBox::setTestHandler([answer](const ui::MessageBox::Shown &) { return answer; });
}

inline QStringList shownTexts() {
    QStringList texts;
    for (const auto &s : ui::MessageBox::shown())
        texts << s.text;
    return texts;
}

// Runs `act` on the modal window of type W as soon as it is shown. The action must close
// it (or the test would wait); a failed check inside still closes it.
template <typename W> void whenModal(std::function<void(W *)> act) {
    QTimer::singleShot(0, [act] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!w) {
            qWarning("no modal window of the expected type");
            return;
        }
        act(w);
        if (w->isVisible())
            w->reject();
    });
}

} // namespace lactora::test
