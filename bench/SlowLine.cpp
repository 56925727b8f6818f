#include "SlowLine.h"

#include <cerrno>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace lactora::bench {

using Clock = std::chrono::steady_clock;

struct SlowLine::Link {
    int client = -1;
    int server = -1;
    // The next data from the client starts a new turn: at first, and after an answer.
    std::atomic<bool> clientTurn{true};
    std::atomic<int> running{2};
    std::thread up, down;
};

namespace {

void noDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool sendAll(int fd, const char *data, size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

int connectTo(const QByteArray &host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

// Milliseconds for poll() until a moment, rounded up so that nothing leaves early.
int msUntil(Clock::time_point due) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(due - Clock::now()).count();
    return us <= 0 ? 0 : int((us + 999) / 1000);
}

} // namespace

SlowLine::SlowLine(const QString &targetHost, int targetPort, int roundTripMs)
    : targetHost_(targetHost.toUtf8()), targetPort_(targetPort), halfTripUs_(qint64(roundTripMs) * 500) {
    if (pipe2(wakeFds_, O_CLOEXEC) != 0)
        throw std::runtime_error("SlowLine: pipe");
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 16) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        if (listenFd_ >= 0)
            close(listenFd_);
        close(wakeFds_[0]);
        close(wakeFds_[1]);
        throw std::runtime_error("SlowLine: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

SlowLine::~SlowLine() {
    // The byte is never read: every poll of every thread sees it from now on.
    const char stop = 1;
    while (write(wakeFds_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    acceptor_.join();
    // Unblocks a thread that waits in send() for a peer that does not read.
    for (auto &link : links_) {
        shutdown(link->client, SHUT_RDWR);
        shutdown(link->server, SHUT_RDWR);
    }
    for (auto &link : links_) {
        link->up.join();
        link->down.join();
        close(link->client);
        close(link->server);
    }
    close(listenFd_);
    close(wakeFds_[0]);
    close(wakeFds_[1]);
}

void SlowLine::resetCounters() {
    roundTrips_ = 0;
    bytesUp_ = 0;
    bytesDown_ = 0;
}

void SlowLine::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        // Wakes now and then to close the connections that have ended.
        const int ready = poll(fds, 2, 200);
        if (fds[1].revents)
            return;
        reapFinished();
        if (ready <= 0 || !(fds[0].revents & POLLIN))
            continue;
        const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int server = connectTo(targetHost_, targetPort_);
        if (server < 0) {
            close(client);
            continue;
        }
        noDelay(client);
        noDelay(server);
        auto link = std::make_unique<Link>();
        link->client = client;
        link->server = server;
        Link &l = *link;
        std::lock_guard lock(linksMutex_);
        links_.push_back(std::move(link));
        l.up = std::thread([this, &l] { relay(l, true); });
        l.down = std::thread([this, &l] { relay(l, false); });
    }
}

void SlowLine::reapFinished() {
    std::lock_guard lock(linksMutex_);
    for (auto it = links_.begin(); it != links_.end();) {
        Link &l = **it;
        if (l.running > 0) {
            ++it;
            continue;
        }
        l.up.join();
        l.down.join();
        close(l.client);
        close(l.server);
        it = links_.erase(it);
    }
}

// One direction of one connection: reads whatever arrives, and writes each chunk on when
// its half of the round trip has passed.
void SlowLine::relay(Link &link, bool up) {
    struct Chunk {
        Clock::time_point due;
        std::vector<char> bytes;
    };
    const int from = up ? link.client : link.server;
    const int to = up ? link.server : link.client;
    std::deque<Chunk> queue;
    std::vector<char> buffer(64 * 1024);
    bool open = true;
    bool broken = false;
    for (;;) {
        while (!queue.empty() && queue.front().due <= Clock::now()) {
            // Set before the client can see the answer, so that its reply is a new turn.
            if (!up)
                link.clientTurn = true;
            const std::vector<char> &bytes = queue.front().bytes;
            if (!sendAll(to, bytes.data(), bytes.size())) {
                broken = true;
                break;
            }
            queue.pop_front();
        }
        if (broken || (!open && queue.empty()))
            break;
        // A source at its end is left out, or it would wake poll() at once, again and again.
        pollfd fds[2] = {{wakeFds_[0], POLLIN, 0}, {open ? from : -1, POLLIN, 0}};
        if (poll(fds, 2, queue.empty() ? -1 : msUntil(queue.front().due)) < 0 && errno != EINTR)
            broken = true;
        if (broken || fds[0].revents)
            break;
        if (!fds[1].revents)
            continue;
        const ssize_t n = read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            open = false;
            continue;
        }
        if (up) {
            bytesUp_ += n;
            if (link.clientTurn.exchange(false))
                ++roundTrips_;
        } else {
            bytesDown_ += n;
        }
        queue.push_back({Clock::now() + std::chrono::microseconds(halfTripUs_.load()),
                         std::vector<char>(buffer.data(), buffer.data() + n)});
    }
    if (broken) {
        shutdown(link.client, SHUT_RDWR);
        shutdown(link.server, SHUT_RDWR);
    } else if (up) {
        // A client that has gone away ends its connection to the server as well.
        shutdown(link.server, SHUT_RDWR);
    } else {
        shutdown(link.client, SHUT_WR);
    }
    --link.running;
}

} // namespace lactora::bench
