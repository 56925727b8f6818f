// Several client processes on one Firebird server: they create, attach and drop databases
// with the Turkish collation, write, search and sort names; then every attachment ends and
// the server is left idle long enough to unload its engine; then the clients come back.
// The server must never end abnormally, and every row a client committed must be there.
//
// Runs only against a server (LACTORA_TEST_SERVER_MODE=1). The same program is the client:
// the test starts it again with --soak-client.

#include "Fb.h"
#include "SchemaFiles.h"
#include "Settings.h"
#include "TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <cstdio>

using namespace lactora;

namespace {

// Names whose Turkish order differs from the order of their code points.
const QStringList kNames = {QStringLiteral("Zeki"),   QStringLiteral("Çiftçi"), QStringLiteral("Cemil"),
                            QStringLiteral("İsmail"), QStringLiteral("Irmak"),  QStringLiteral("ılık"),
                            QStringLiteral("Şahin"),  QStringLiteral("Sema"),   QStringLiteral("Ömer"),
                            QStringLiteral("Osman"),  QStringLiteral("Ümit"),   QStringLiteral("Uğur")};
const QStringList kTurkishOrder = {QStringLiteral("Cemil"), QStringLiteral("Çiftçi"), QStringLiteral("ılık"),
                                   QStringLiteral("Irmak"), QStringLiteral("İsmail"), QStringLiteral("Osman"),
                                   QStringLiteral("Ömer"),  QStringLiteral("Sema"),   QStringLiteral("Şahin"),
                                   QStringLiteral("Uğur"),  QStringLiteral("Ümit"),   QStringLiteral("Zeki")};

constexpr qint64 kRowsPerRound = 12; // kNames.size()

// ---- the client side ---------------------------------------------------------------

struct ClientArgs {
    QString database;   // host:/path of this client's company database
    QString scratchDir; // host:/dir where it creates and drops databases
    int id = 0;
    int seconds = 0;
    QString user, password;
};

QStringList sortedNames(fb::Connection &db, qint64 from, qint64 to) {
    fb::Transaction tr(db);
    auto st = db.statement(
        QStringLiteral("select PR_NAME from MEVKI where PR_ID between :A and :B order by PR_NAME"), tr);
    st->setParam(QStringLiteral("A"), from);
    st->setParam(QStringLiteral("B"), to);
    st->open(tr);
    QStringList out;
    while (st->fetch())
        out << st->value(0).toString();
    tr.commit();
    return out;
}

// One round: a fresh attachment writes a set of names, changes one, finds them by their
// first letters and reads them back in Turkish order.
void clientRound(const ClientArgs &a, qint64 round) {
    fb::Connection db;
    db.open(a.database, a.user, a.password);
    const qint64 base = (qint64(a.id) * 1'000'000) + round * 100;
    {
        fb::Transaction tr(db);
        auto ins = db.statement(QStringLiteral("insert into MEVKI (PR_ID, PR_NAME) values (:ID, :NAME)"), tr);
        for (int i = 0; i < kNames.size(); ++i) {
            ins->setParam(QStringLiteral("ID"), base + i);
            ins->setParam(QStringLiteral("NAME"), kNames[i] + u'#');
            ins->execute(tr);
        }
        auto upd = db.statement(
            QStringLiteral(
                "update MEVKI set PR_NAME = substring(PR_NAME from 1 for char_length(PR_NAME) - 1) "
                "where PR_ID between :A and :B"),
            tr);
        upd->setParam(QStringLiteral("A"), base);
        upd->setParam(QStringLiteral("B"), base + kRowsPerRound - 1);
        upd->execute(tr);
        tr.commit();
    }
    {
        fb::Transaction tr(db);
        auto find = db.statement(QStringLiteral("select count(*) from MEVKI where PR_NAME starting with :P "
                                                "and PR_ID between :A and :B"),
                                 tr);
        find->setParam(QStringLiteral("P"), QStringLiteral("İs"));
        find->setParam(QStringLiteral("A"), base);
        find->setParam(QStringLiteral("B"), base + kRowsPerRound - 1);
        find->execute(tr);
        if (find->value(0).toInt() != 1)
            throw Error(QStringLiteral("search by first letters found %1 rows").arg(find->value(0).toInt()));
        tr.commit();
    }
    const QStringList sorted = sortedNames(db, base, base + kRowsPerRound - 1);
    if (sorted != kTurkishOrder)
        throw Error(QStringLiteral("names not in Turkish order: %1").arg(sorted.join(u' ')));
    db.close();
}

// A database of its own, attached and dropped again, as a company being set up and removed.
void scratchRound(const ClientArgs &a, qint64 round) {
    const QString name = QStringLiteral("%1/soak_%2_%3.FDB").arg(a.scratchDir).arg(a.id).arg(round);
    schema::createCompanyDatabase(name, a.user, a.password);
    fb::Connection db;
    db.open(name, a.user, a.password);
    {
        fb::Transaction tr(db);
        db.executeImmediate(QStringLiteral("insert into MEVKI (PR_ID, PR_NAME) values (1, 'Şeker Çiftliği')"),
                            tr);
        tr.commit();
    }
    if (sortedNames(db, 0, 10) != QStringList{QStringLiteral("Şeker Çiftliği")})
        throw Error(QStringLiteral("scratch database lost its row"));
    db.drop();
}

int runClient(const ClientArgs &a) {
    qint64 rounds = 0;
    try {
        const QDeadlineTimer until(qint64(a.seconds) * 1000);
        // Resume after the rounds an earlier run of this client committed.
        {
            fb::Connection db;
            db.open(a.database, a.user, a.password);
            fb::Transaction tr(db);
            auto st =
                db.statement(QStringLiteral("select count(*) from MEVKI where PR_ID between :A and :B"), tr);
            st->setParam(QStringLiteral("A"), qint64(a.id) * 1'000'000);
            st->setParam(QStringLiteral("B"), qint64(a.id) * 1'000'000 + 999'999);
            st->execute(tr);
            rounds = st->value(0).toLongLong() / kRowsPerRound;
            tr.commit();
        }
        const qint64 first = rounds;
        do {
            clientRound(a, rounds);
            if ((rounds - first) % 4 == 0)
                scratchRound(a, rounds);
            ++rounds;
        } while (!until.hasExpired());
        std::printf("rounds %lld\n", static_cast<long long>(rounds));
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "client %d, round %lld: %s\n", a.id, static_cast<long long>(rounds), e.what());
        return 1;
    }
}

// ---- the server side ---------------------------------------------------------------

// The local server process, when this machine runs it and lets us read /proc.
qint64 serverPid() {
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (!ok)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "firebird")
            return pid;
    }
    return 0;
}

// True when the server process has its engine loaded; nullopt when that cannot be seen.
std::optional<bool> engineLoaded(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (pid == 0 || !maps.open(QIODevice::ReadOnly))
        return std::nullopt;
    return maps.readAll().contains("libEngine");
}

QString serverLog() {
    QFile f(QStringLiteral("/var/log/firebird/firebird3.0.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class ServerSoak : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void clientsSurviveAnIdleServer();

private:
    // Starts the clients, waits for them and returns the rounds each one committed.
    QList<qint64> runClients(int seconds);
    std::unique_ptr<test::TestDatabases> dbs_;
    QStringList companies_;
    QString scratchDir_;
    static constexpr int kClients = 3;
};

void ServerSoak::initTestCase() {
    if (qEnvironmentVariableIntValue("LACTORA_TEST_SERVER_MODE") != 1)
        QSKIP("only against a Firebird server");
    dbs_ = std::make_unique<test::TestDatabases>();
    for (int i = 0; i < kClients; ++i)
        companies_ << dbs_->createCompany(QStringLiteral("SOAK%1").arg(i));
    scratchDir_ = dbs_->settings().directory;
}

QList<qint64> ServerSoak::runClients(int seconds) {
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 0; i < kClients; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({QStringLiteral("--soak-client"), companies_[i], scratchDir_, QString::number(i + 1),
                         QString::number(seconds)});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LACTORA_SOAK_USER"), dbs_->settings().user);
        env.insert(QStringLiteral("LACTORA_SOAK_PASSWORD"), dbs_->settings().password);
        p->setProcessEnvironment(env);
        p->start();
        clients.push_back(std::move(p));
    }
    QList<qint64> rounds;
    for (auto &p : clients) {
        if (!p->waitForFinished((seconds + 120) * 1000))
            p->kill();
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        const QString err = QString::fromUtf8(p->readAllStandardError());
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
            qWarning("client failed: %s", qPrintable(err));
        rounds << (out.startsWith(QStringLiteral("rounds ")) ? out.mid(7).trimmed().toLongLong() : -1);
    }
    return rounds;
}

void ServerSoak::clientsSurviveAnIdleServer() {
    const qint64 pid = serverPid();
    const QString logBefore = serverLog();
    const int busySeconds = qEnvironmentVariableIsSet("LACTORA_SOAK_SECONDS")
                                ? qEnvironmentVariableIntValue("LACTORA_SOAK_SECONDS")
                                : 25;

    const QList<qint64> first = runClients(busySeconds);
    QVERIFY2(!first.contains(-1), "a client failed while the server was busy");

    // Nobody attached: the server unloads its engine after a while. Wait for that when it
    // can be seen, else for long enough that it has happened.
    QDeadlineTimer idle(150'000);
    if (engineLoaded(pid).has_value()) {
        while (engineLoaded(pid).value_or(false) && !idle.hasExpired())
            QThread::msleep(500);
        if (engineLoaded(pid).value_or(false))
            qWarning("the idle server kept its engine loaded: the reload after idling was not tried");
    } else {
        QThread::sleep(130);
    }

    const QList<qint64> second = runClients(8);
    QVERIFY2(!second.contains(-1), "a client failed on the server after it was idle");

    if (pid != 0)
        QCOMPARE(serverPid(), pid); // not restarted by its guardian
    const QString logAfter = serverLog();
    QVERIFY2(!logAfter.mid(logBefore.size()).contains(QStringLiteral("abnormally")), qPrintable(logAfter));

    // Every committed round is there, exactly once.
    for (int i = 0; i < kClients; ++i) {
        fb::Connection db;
        db.open(companies_[i], dbs_->settings().user, dbs_->settings().password);
        fb::Transaction tr(db);
        auto st = db.statement(QStringLiteral("select count(*), count(distinct PR_ID) from MEVKI"), tr);
        st->execute(tr);
        QCOMPARE(st->value(0).toLongLong(), second[i] * kRowsPerRound);
        QCOMPARE(st->value(1).toLongLong(), second[i] * kRowsPerRound);
        QVERIFY(second[i] > first[i]);
    }
}

int main(int argc, char **argv) {
    if (argc == 6 && qstrcmp(argv[1], "--soak-client") == 0) {
        QCoreApplication app(argc, argv);
        ClientArgs a;
        a.database = QString::fromLocal8Bit(argv[2]);
        a.scratchDir = QString::fromLocal8Bit(argv[3]);
        a.id = QByteArray(argv[4]).toInt();
        a.seconds = QByteArray(argv[5]).toInt();
        a.user = qEnvironmentVariable("LACTORA_SOAK_USER");
        a.password = qEnvironmentVariable("LACTORA_SOAK_PASSWORD");
        return runClient(a);
    }
    QCoreApplication app(argc, argv);
    ServerSoak t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_server_soak.moc"
