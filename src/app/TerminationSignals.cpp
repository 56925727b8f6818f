/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Qt signal received, emitted from the event loop. The
 * handler writes the signal's number into a pipe, a notifier wakes the loop and readPending reads
 * it. The pipe is shared by the whole process, so only one object may exist at a time. Outside
 * Unix nothing happens.
 */
#include "TerminationSignals.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace lactora::platform {

#if defined(Q_OS_UNIX)
namespace {
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipeFds[2] = {-1, -1};

extern "C" void onSignal(int number) {
    // Only async-signal-safe calls here: one byte into the pipe.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (pipeFds[1] >= 0)
        (void)!::write(pipeFds[1], &byte, 1);
    // The interrupted code may be about to read errno, which write can change.
    errno = saved;
}

void install() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

// Non-blocking, so a full pipe cannot stall the handler and readPending ends once the pipe is
// empty.
void setFlags(int fd) {
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}
} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {
    if (::pipe(pipeFds) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        qWarning("TerminationSignals: no pipe, the signals keep their default action");
        return;
    }
    setFlags(pipeFds[0]);
    setFlags(pipeFds[1]);
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    // Last, when pipe and notifier are ready.
    install();
}

// The default actions return before the pipe closes, so no handler writes to a closed descriptor.
TerminationSignals::~TerminationSignals() {
    if (!notifier_)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void TerminationSignals::reassert() {
    if (notifier_)
        install();
}

void TerminationSignals::readPending() {
    unsigned char bytes[16];
    ssize_t n;
    while ((n = ::read(pipeFds[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            emit received(bytes[i]);
    }
}
#else
TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {}
TerminationSignals::~TerminationSignals() = default;
void TerminationSignals::reassert() {}
void TerminationSignals::readPending() {}
#endif

} // namespace lactora::platform
