/*
 * Checks that SlowLine relays bytes unchanged while it delays and counts them, by placing it
 * between a Client and an EchoServer in this same process. Data runs from the client through the
 * line to the server and returns the same way, so the answer, the line's counters and the elapsed
 * time can be compared with what was sent. In these tests the server is created before the line
 * and therefore outlives it. The last test puts the line in front of a real Firebird server,
 * prints the cost of each client step, and is skipped without such a server.
 */
#include "FbCall.h"
#include "SlowLine.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>
#include <atomic>
#include <firebird/Interface.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

using lactora::bench::SlowLine;

namespace {

int listenOnLoopback(int &port) {
    // The zeroed address leaves the port at 0, so the system picks a free one and getsockname()
    // reads it back. A failed socket() needs no check of its own: bind() then fails on -1 and
    // qFatal() ends the program.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        qFatal("cannot listen on 127.0.0.1");
    port = ntohs(addr.sin_port);
    return fd;
}

// Sends back whatever it receives, each connection on a thread of its own, and closes a
// connection when its client has closed it.
class EchoServer {
public:
    // port_ is filled in by reference while listenFd_ is initialised. Members are initialised in
    // the order of their declaration, so port_ has to stay before listenFd_, and acceptor_ has to
    // stay last: its thread uses the mutex and both vectors as soon as it runs.
    EchoServer() : listenFd_(listenOnLoopback(port_)), acceptor_([this] { acceptLoop(); }) {}
    ~EchoServer() {
        shutdown(listenFd_, SHUT_RDWR); // wakes accept()
        // Once the acceptor has ended, no connection or thread can be added, so threads_ can be
        // walked below without the lock.
        acceptor_.join();
        {
            // Shutting the sockets down wakes the echo threads from read(). The lock is released
            // before the joins because each of those threads takes it on its way out; holding it
            // here would deadlock.
            std::lock_guard lock(mutex_);
            for (int fd : open_)
                shutdown(fd, SHUT_RDWR);
        }
        for (std::thread &t : threads_)
            t.join();
        close(listenFd_);
    }
    int port() const { return port_; }
    int closedConnections() const { return closed_; }

private:
    void acceptLoop() {
        for (;;) {
            const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            std::lock_guard lock(mutex_);
            open_.push_back(fd);
            threads_.emplace_back([this, fd] { echo(fd); });
        }
    }
    void echo(int fd) {
        std::vector<char> buf(32 * 1024);
        ssize_t n;
        // A result of 0 means the client has closed, a negative one an error; both end the loop.
        // MSG_NOSIGNAL makes a write to a closed peer fail instead of raising SIGPIPE, which would
        // end the whole test program.
        while ((n = read(fd, buf.data(), buf.size())) > 0)
            if (send(fd, buf.data(), size_t(n), MSG_NOSIGNAL) != n)
                break;
        std::lock_guard lock(mutex_);
        // Removed and closed under one lock, so that the destructor cannot shut down a descriptor
        // number that was already closed and perhaps given to another socket.
        std::erase(open_, fd);
        close(fd);
        ++closed_;
    }

    int port_ = 0;
    int listenFd_;
    std::mutex mutex_;
    std::vector<int> open_;
    std::vector<std::thread> threads_;
    // Atomic because closedConnections() reads it without taking the mutex.
    std::atomic<int> closed_{0};
    std::thread acceptor_;
};

// A blocking client that gives up on a silent peer instead of hanging the test.
class Client {
public:
    explicit Client(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(quint16(port));
        // After 20 seconds without data a read() fails, which receive() turns into a short answer
        // and seesEnd() into false.
        timeval timeout{20, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~Client() { closeNow(); }
    bool connected() const { return connected_; }
    // The socket may accept only part of the data, so the loop goes on from done until everything
    // is handed over. The :: is needed because this method hides the socket function of the same
    // name.
    bool send(const QByteArray &data) {
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t n = ::send(fd_, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    // Up to size bytes; fewer when the peer closes or stays silent.
    QByteArray receive(qsizetype size) {
        QByteArray data(size, Qt::Uninitialized);
        qsizetype done = 0;
        while (done < size) {
            const ssize_t n = read(fd_, data.data() + done, size_t(size - done));
            if (n <= 0)
                break;
            done += n;
        }
        // Cuts off the part of the buffer that was never filled, so a short answer compares as
        // short and shows no uninitialised bytes.
        data.truncate(done);
        return data;
    }
    QByteArray exchange(const QByteArray &request) {
        return send(request) ? receive(request.size()) : QByteArray();
    }
    // True when the peer has closed the connection (rather than stayed silent).
    bool seesEnd() {
        // read() returns 0 at an orderly end, -1 on a timeout or a reset, and 1 when a byte was
        // waiting. That byte is consumed, so this belongs after the last expected answer.
        char c;
        return read(fd_, &c, 1) == 0;
    }
    void closeNow() {
        if (fd_ >= 0)
            close(fd_);
        // Makes a second call harmless, such as the destructor's after an explicit closeNow().
        fd_ = -1;
    }

private:
    int fd_;
    bool connected_ = false;
};

QByteArray noise(qsizetype size, quint32 seed) {
    // A fixed seed gives the same bytes on each run, and different seeds let a test tell one
    // connection's data from another's.
    QRandomGenerator gen(seed);
    QByteArray data(size, Qt::Uninitialized);
    for (char &c : data)
        c = char(gen.bounded(256));
    return data;
}

// Sends and receives at once, as a peer whose answer is larger than a socket buffer must.
QByteArray echoed(Client &client, const QByteArray &data) {
    // Sending 4 MB before reading anything could block for good: the echo server stops reading
    // while its own send waits for this client. The flag is written by the thread and read only
    // after join(), so it needs no lock.
    bool sent = false;
    std::thread sender([&] { sent = client.send(data); });
    const QByteArray back = client.receive(data.size());
    sender.join();
    return sent ? back : QByteArray();
}

} // namespace

class TestSlowLine : public QObject {
    Q_OBJECT
private slots:
    void passesBytesUnchanged_data() {
        QTest::addColumn<int>("roundTrip");
        QTest::addColumn<int>("size");
        QTest::newRow("a few bytes") << 0 << 100;
        QTest::newRow("4 MB") << 0 << 4 * 1024 * 1024;
        QTest::newRow("4 MB on a slow line") << 20 << 4 * 1024 * 1024;
    }
    void passesBytesUnchanged() {
        QFETCH(int, roundTrip);
        QFETCH(int, size);
        EchoServer server;
        SlowLine line(QStringLiteral("127.0.0.1"), server.port(), roundTrip);
        Client client(line.port());
        QVERIFY(client.connected());
        const QByteArray data = noise(size, 7);
        QVERIFY(echoed(client, data) == data);
        QCOMPARE(line.bytesUp(), qint64(size));
        QCOMPARE(line.bytesDown(), qint64(size));
    }

    void relaysTwoConnectionsAtOnce() {
        EchoServer server;
        SlowLine line(QStringLiteral("127.0.0.1"), server.port(), 10);
        Client first(line.port());
        Client second(line.port());
        // The two seeds differ, so bytes that strayed into the other connection would make the
        // comparison fail. Both transfers add up to 2,097,152 bytes in the shared counter.
        const QByteArray a = noise(1024 * 1024, 1);
        const QByteArray b = noise(1024 * 1024, 2);
        QByteArray backA, backB;
        std::thread other([&] { backB = echoed(second, b); });
        backA = echoed(first, a);
        other.join();
        QVERIFY(backA == a);
        QVERIFY(backB == b);
        QCOMPARE(line.bytesUp(), qint64(a.size() + b.size()));
    }

    void countsEachTurnOfTheClient() {
        EchoServer server;
        SlowLine line(QStringLiteral("127.0.0.1"), server.port(), 0);
        Client first(line.port());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(first.exchange("ping"), QByteArray("ping"));
        QCOMPARE(line.roundTrips(), qint64(5));
        line.resetCounters();
        QCOMPARE(line.roundTrips(), qint64(0));
        QCOMPARE(line.bytesUp(), qint64(0));
        QCOMPARE(line.bytesDown(), qint64(0));
        // Counted over every connection.
        Client second(line.port());
        QCOMPARE(second.exchange("one"), QByteArray("one"));
        // This client was connected before the reset, so its exchange also shows that an open
        // connection goes on being counted. One turn from each client makes 2.
        QCOMPARE(first.exchange("two"), QByteArray("two"));
        QCOMPARE(line.roundTrips(), qint64(2));
    }

    // A request written in pieces before its answer comes is one turn.
    void countsARequestInPiecesOnce() {
        EchoServer server;
        // The pauses between the pieces add up to about 6 ms, far below the 600 ms round trip, so
        // all three are sent before the first answer can be back.
        SlowLine line(QStringLiteral("127.0.0.1"), server.port(), 600);
        Client client(line.port());
        // Apart in time, so that the pieces reach the line as pieces; long before the answer.
        for (const char *piece : {"ab", "cd", "ef"}) {
            QVERIFY(client.send(piece));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        QCOMPARE(client.receive(6), QByteArray("abcdef"));
        QCOMPARE(line.roundTrips(), qint64(1));
        QCOMPARE(client.exchange("gh"), QByteArray("gh"));
        QCOMPARE(line.roundTrips(), qint64(2));
    }

    // Only a lower bound: a busy machine may take longer.
    void delaysEachExchangeByTheRoundTrip_data() {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("roundTrip");
        QTest::newRow("40 ms") << 40 << 40;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("changed to 50 ms") << 0 << 50;
    }
    void delaysEachExchangeByTheRoundTrip() {
        QFETCH(int, initial);
        QFETCH(int, roundTrip);
        EchoServer server;
        SlowLine line(QStringLiteral("127.0.0.1"), server.port(), initial);
        Client client(line.port());
        // Runs under the initial delay and outside the timing, so the new round trip has to take
        // effect on a connection that is already open. Three exchanges at 50 ms must then take at
        // least 150 ms, compared as 150,000,000 ns.
        QCOMPARE(client.exchange("first"), QByteArray("first"));
        line.setRoundTrip(roundTrip);
        const int exchanges = 3;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < exchanges; ++i)
            QCOMPARE(client.exchange(QByteArray::number(i)), QByteArray::number(i));
        QVERIFY2(timer.nsecsElapsed() >= qint64(exchanges) * roundTrip * 1000000,
                 qPrintable(QStringLiteral("%1 ns").arg(timer.nsecsElapsed())));
    }

    void closingTheClientClosesTheServerSide() {
        EchoServer server;
        SlowLine line(QStringLiteral("127.0.0.1"), server.port(), 20);
        Client client(line.port());
        QCOMPARE(client.exchange("hello"), QByteArray("hello"));
        QCOMPARE(server.closedConnections(), 0);
        client.closeNow();
        QTRY_COMPARE(server.closedConnections(), 1);
    }

    // Data still held back on the line is dropped; both ends see their connection closed.
    void destructionClosesOpenConnections() {
        EchoServer server;
        auto line = std::make_unique<SlowLine>(QStringLiteral("127.0.0.1"), server.port(), 2000);
        Client first(line->port());
        Client second(line->port());
        QVERIFY(first.send("held") && second.send("back"));
        // Waits until the line has taken in both messages, 4 + 4 bytes, so that it has something
        // to drop. The round trip of 2 seconds keeps the echoes back; one that got through would
        // make seesEnd() false.
        QTRY_COMPARE(line->bytesUp(), qint64(8));
        line.reset();
        QVERIFY(first.seesEnd());
        QVERIFY(second.seesEnd());
        QTRY_COMPARE(server.closedConnections(), 2);
    }

    // Through a Firebird server on a 20 ms line: prints what each step of the client costs
    // in round trips (and time, which should be about 20 ms a round trip), and whether the
    // wire compression shrinks the traffic.
    void firebirdThroughTheLine() {
        lactora::test::TestDatabases dbs;
        if (!dbs.serverMode())
            QSKIP("needs a Firebird server (LACTORA_TEST_SERVER_MODE)");
        const auto &s = dbs.settings();
        // "host" or "host/port", as the client takes it.
        const QString server = s.directory.section(u':', 0, 0);
        const QString host = server.section(u'/', 0, 0);
        const int port = server.contains(u'/') ? server.section(u'/', 1).toInt() : 3050;
        const QString path = s.directory.section(u':', 1) + QStringLiteral("/line.fdb");
        {
            // The database and its table are made over a direct connection before the line exists,
            // so none of this traffic is counted.
            lactora::fb::Connection direct;
            direct.create(server + u':' + path, s.user, s.password);
            lactora::fb::Transaction tr(direct);
            direct.executeImmediate(QStringLiteral("create table t (id integer, name varchar(40))"), tr);
        }
        SlowLine line(host, port, 20);
        const QString through = QStringLiteral("127.0.0.1/%1:%2").arg(line.port()).arg(path);
        // The counters start from zero for each step, so a figure needed later has to be read
        // before the next step runs.
        auto step = [&](const char *what, auto &&f) {
            line.resetCounters();
            QElapsedTimer timer;
            timer.start();
            f();
            qInfo("%-36s %2lld round trips %4lld ms %6lld bytes up %6lld bytes down", what, line.roundTrips(),
                  timer.elapsed(), line.bytesUp(), line.bytesDown());
            return line.roundTrips();
        };
        lactora::fb::Connection conn;
        QVERIFY(step("attach", [&] { conn.open(through, s.user, s.password); }) > 0);
        lactora::fb::Transaction tr(conn);
        step("start transaction", [&] { tr.handle(); });
        std::shared_ptr<lactora::fb::Statement> st;
        const QString sql = QStringLiteral("select 1 from rdb$database");
        step("prepare a select", [&] { st = conn.statement(sql, tr); });
        // st is captured by reference, so the same lambda also serves the "select 2" statement
        // assigned later. The second fetch has to find the end, which proves there was exactly one
        // row.
        auto select = [&](int expected) {
            st->open(tr);
            QVERIFY(st->fetch());
            QCOMPARE(st->value(0).toInt(), expected);
            QVERIFY(!st->fetch());
        };
        step("open + fetch", [&] { select(1); });
        step("open + fetch (again)", [&] { select(1); });
        // The cache hands out a statement nobody else holds, so let it go first.
        step("singleton execute", [&] {
            st.reset();
            st = conn.statement(sql, tr);
            st->execute(tr);
            QCOMPARE(st->value(0).toInt(), 1);
        });
        step("prepare + open + fetch (new text)", [&] {
            st = conn.statement(QStringLiteral("select 2 from rdb$database"), tr);
            select(2);
        });
        const QString insert = QStringLiteral("insert into t (id, name) values (?, ?)");
        // Both passes use the same text. The first has to prepare it, the second shows what is
        // left once the statement is in the cache.
        for (const char *what : {"prepare + insert (new text)", "insert (prepared)"})
            step(what, [&] {
                st.reset();
                st = conn.statement(insert, tr);
                st->setParam(0, 1);
                st->setParam(1, QStringLiteral("Ayşe"));
                st->execute(tr);
            });
        // Asked only when wanted: the count is a question of its own.
        step("affected rows asked", [&] { QCOMPARE(st->affectedRows(), quint64(1)); });
        // Committing this way keeps the transaction open, so the plain commit in the next step
        // still has one to end.
        step("commit retaining", [&] { tr.commitRetaining(); });
        step("commit", [&] { tr.commit(); });
        st.reset(); // a statement goes before its attachment
        step("detach", [&] { conn.close(); });

        step("wide read", [&] { readWide(through, s.user, s.password, false); });
        // Saved now because the next step resets the counter.
        const qint64 plain = line.bytesDown();
        step("wide read, compressed", [&] { readWide(through, s.user, s.password, true); });
        const qint64 compressed = line.bytesDown();
        QVERIFY2(compressed < plain, "WireCompression=true left the traffic as it was");
        // Goes straight to the server again, after the connections through the line have been
        // detached, since a database in use cannot be dropped.
        lactora::fb::Connection direct;
        direct.open(server + u':' + path, s.user, s.password);
        direct.drop();
    }

private:
    // Attach, a read of the fields of every system table, detach: a wide answer to compress.
    static void readWide(const QString &database, const QString &user, const QString &password,
                         bool compress) {
        using namespace Firebird;
        // ThrowStatusWrapper turns a failing call into an exception, so the calls below do not
        // check a status one by one.
        lactora::fb::call([&](ThrowStatusWrapper *st) {
            IXpbBuilder *dpb =
                lactora::fb::master()->getUtilInterface()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
            dpb->insertString(st, isc_dpb_user_name, user.toUtf8().constData());
            dpb->insertString(st, isc_dpb_password, password.toUtf8().constData());
            dpb->insertString(st, isc_dpb_lc_ctype, "UTF8");
            // The setting travels with this one attachment, so the plain and the compressed read
            // can run against the same server without touching its configuration.
            if (compress)
                dpb->insertString(st, isc_dpb_config, "WireCompression=true");
            IProvider *prov = lactora::fb::master()->getDispatcher();
            IAttachment *att = prov->attachDatabase(st, database.toUtf8().constData(),
                                                    dpb->getBufferLength(st), dpb->getBuffer(st));
            // The attachment does not depend on this provider reference. The parameter block is
            // disposed of only now because attachDatabase() reads its buffer.
            prov->release();
            dpb->dispose();
            ITransaction *tra = att->startTransaction(st, 0, nullptr);
            // The length 0 says that the statement text ends at its null character, and 3 is the
            // SQL dialect.
            IResultSet *rs =
                att->openCursor(st, tra, 0,
                                "select f.rdb$field_name, f.rdb$relation_name, f.rdb$field_source "
                                "from rdb$relation_fields f",
                                3, nullptr, nullptr, nullptr, nullptr, 0);
            IMessageMetadata *meta = rs->getMetadata(st);
            // The buffer takes its size from the cursor's own metadata, since fetchNext() writes a
            // whole message into it without being told its size.
            std::vector<unsigned char> row(meta->getMessageLength(st));
            int rows = 0;
            while (rs->fetchNext(st, row.data()) == IStatus::RESULT_OK)
                ++rows;
            QVERIFY(rows > 100);
            meta->release();
            // Closed from the inside out: cursor, transaction, attachment. Each of these calls
            // also releases its interface when it succeeds, so no release() follows.
            rs->close(st);
            tra->commit(st);
            att->detach(st);
        });
    }
};

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestSlowLine)
#include "tst_slowline.moc"
