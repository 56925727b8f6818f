#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace lactora::ui {

// The window of a long task: what it is doing now and the lines it has reported. It cannot
// be closed while the task runs.
class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    ProgressWindow(QWidget *parent, const QString &title);

    void addLine(const QString &line);
    void finish();
    QStringList lines() const;

    void reject() override;

private:
    QLabel *current_;
    QProgressBar *bar_;
    QPlainTextEdit *log_;
    bool running_ = true;
};

using ReportLine = std::function<void(const QString &)>;

// Runs `work` on a worker thread while a modal ProgressWindow shows the lines it reports,
// so that the window behind never freezes without a word. Returns when the work has ended;
// an exception of the work is thrown again here.
void runWithProgress(QWidget *parent, const QString &title,
                     const std::function<void(const ReportLine &)> &work);

} // namespace lactora::ui
