#pragma once

#include <QObject>

class QSocketNotifier;

namespace lactora::platform {

// Hands the signals that ask the program to end (SIGTERM, SIGINT, SIGHUP) to the event loop
// of the thread that made this object: the handler only writes to a pipe, and received()
// is emitted from that loop, nested modal loops included. One object at a time. On systems
// without these signals nothing is ever emitted.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Puts the handlers back in place. The database engine installs its own handlers for
    // SIGINT and SIGTERM when it is first used; called after that, only ours run.
    void reassert();

signals:
    void received(int signal);

private:
    void readPending();
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace lactora::platform
