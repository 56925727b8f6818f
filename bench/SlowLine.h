#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace lactora::bench {

// A slow line between the database client and the server, made in user space: a TCP relay
// on 127.0.0.1 that forwards every connection made to port() to the target, holding each
// chunk back for half the round trip in each direction (in order, a queue per direction).
// The client then attaches to "127.0.0.1/<port>:/path/db.fdb".
//
// It runs on threads of its own (two per connection), not on an event loop, so that the
// benchmarks may block the main thread in the Firebird client.
//
// A round trip is one turn of a client: it is counted when the client sends data on a
// connection for the first time, and each time it sends data after the relay has passed
// it something from the server. A request written in several pieces before any answer
// comes back is one round trip; the client cannot go on without the answer, so each turn
// costs it one round-trip time on a real line. Counted over all connections.
class SlowLine {
public:
    // Listens on a free port at once; throws std::runtime_error when it cannot.
    SlowLine(const QString &targetHost, int targetPort, int roundTripMs);
    // Closes every connection, both sides, and waits for its threads.
    ~SlowLine();
    SlowLine(const SlowLine &) = delete;
    SlowLine &operator=(const SlowLine &) = delete;

    int port() const { return port_; }
    // Applies to data arriving from now on.
    void setRoundTrip(int ms) { halfTripUs_ = qint64(ms) * 500; }
    int roundTripMs() const { return int(halfTripUs_ / 500); }

    // Since the start or the last resetCounters().
    qint64 roundTrips() const { return roundTrips_; }
    qint64 bytesUp() const { return bytesUp_; }     // client to server
    qint64 bytesDown() const { return bytesDown_; } // server to client
    void resetCounters();

private:
    struct Link;
    void acceptLoop();
    void relay(Link &link, bool up);
    void reapFinished();

    int port_ = 0;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    QByteArray targetHost_;
    int targetPort_;
    std::atomic<qint64> halfTripUs_;
    std::atomic<qint64> roundTrips_{0};
    std::atomic<qint64> bytesUp_{0};
    std::atomic<qint64> bytesDown_{0};
    std::mutex linksMutex_;
    std::list<std::unique_ptr<Link>> links_;
    std::thread acceptor_;
};

} // namespace lactora::bench
