/*
 * Runs long work on a worker thread while a local event loop keeps the GUI alive. Reported lines
 * are queued to the ProgressWindow, and the end of the thread quits the loop. An exception is
 * carried over to the calling thread and thrown there after the window has been marked as
 * finished.
 */
#include "ProgressTask.h"

#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <exception>

namespace lactora::ui {

ProgressWindow::ProgressWindow(QWidget *parent, const QString &title) : QDialog(parent) {
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    current_ = new QLabel(QStringLiteral("Başlatılıyor..."), this);
    current_->setObjectName(QStringLiteral("LblDurum"));
    current_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 0); // the engine does not say how much is left
    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("MemoCikti"));
    log_->setReadOnly(true);
    // Beyond 2000 lines the log drops its oldest ones, so lines() returns only what is left.
    log_->setMaximumBlockCount(2000);
    auto *l = new QVBoxLayout(this);
    l->addWidget(current_);
    l->addWidget(bar_);
    l->addWidget(log_, 1);
    resize(560, 320);
}

// Blank lines are skipped, so the label keeps showing the last line that said something.
void ProgressWindow::addLine(const QString &line) {
    const QString text = line.trimmed();
    if (text.isEmpty())
        return;
    current_->setText(text);
    log_->appendPlainText(text);
}

// Leaves the busy state with a full bar (1 of 1) and lets reject() close the window from now on.
void ProgressWindow::finish() {
    running_ = false;
    bar_->setRange(0, 1);
    bar_->setValue(1);
}

QStringList ProgressWindow::lines() const {
    return log_->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

void ProgressWindow::reject() {
    // The engine's task cannot be stopped half way without leaving it to clean up: the
    // window waits for its end.
    if (!running_)
        QDialog::reject();
}

void runWithProgress(QWidget *parent, const QString &title,
                     const std::function<void(const ReportLine &)> &work) {
    ProgressWindow window(parent, title);
    std::exception_ptr error;
    // Called on the worker thread, so it must not touch the widgets: it copies the line and queues
    // it for the window's thread.
    const ReportLine report = [&window](const QString &line) {
        QMetaObject::invokeMethod(
            &window, [&window, line] { window.addLine(line); }, Qt::QueuedConnection);
    };
    QThread *thread = QThread::create([&] {
        try {
            work(report);
        } catch (...) {
            // An exception must not leave the thread's function. It is stored here and read only
            // after wait(), when the worker can no longer write it.
            error = std::current_exception();
        }
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    window.show();
    thread->start();
    // The end of the thread is delivered through this loop, also when it came first.
    loop.exec();
    // finished is emitted while the thread is still winding down, and a QThread must not be
    // deleted before it has really ended.
    thread->wait();
    delete thread;
    window.finish();
    if (error)
        std::rethrow_exception(error);
}

} // namespace lactora::ui
