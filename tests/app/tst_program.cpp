// The program's run as a whole, in a second process where it has to be: the end on a
// termination signal, and a database that another process holds.
#include "DatabaseInUse.h"
#include "Fb.h"
#include "FileLockHolder.h"
#include "Installation.h"
#include "Program.h"
#include "Settings.h"
#include "TestInstallation.h"

#include <QProcess>
#include <QtTest>

#if defined(Q_OS_UNIX)
#include <csignal>
#endif

using namespace lactora;

namespace {

// The driver is looked up beside the test binary, so both have to be built into the same
// directory; the working directory and the search path play no part.
QString driverPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("program_driver"));
}

// The driver on a test installation, logging in as the installation's user.
struct Run {
    // The two output channels stay separate, as is QProcess's default: out gathers standard output
    // alone, and errors() returns what has come on standard error since it was last called.
    QProcess process;
    QString out;

    // start() does not report a failure here, so a driver that cannot be started shows up later as
    // a failed wait. An empty otherCompany is still passed, as an empty last argument.
    explicit Run(test::TestInstallation &inst, const QString &stage, const QString &otherCompany = {}) {
        process.start(driverPath(), {inst.programDir(), stage, "DEMO", "ALI", "Gizli1", otherCompany});
    }
    // A failed check leaves a test early with the driver still running. The tests declare Run
    // after the installation, so it is destroyed first and the driver has ended before the
    // installation it works on goes.
    ~Run() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Reads standard output until the line is there or the program ended.
    bool waitForLine(const QString &line) {
        // The whole text so far is split again after each read, so a line that arrives in two
        // chunks, "HAZ" and then "IR", is found once it is complete. The 60 seconds bound each
        // wait for output, not the whole loop.
        while (!out.split(u'\n').contains(line)) {
            if (!process.waitForReadyRead(60000))
                return false;
            out += QString::fromUtf8(process.readAllStandardOutput());
        }
        return true;
    }
    // Output is collected even when the wait fails, so that a caller can print it. The result is
    // also false when an earlier wait has already seen the program end.
    bool finish() {
        const bool finished = process.waitForFinished(60000);
        out += QString::fromUtf8(process.readAllStandardOutput());
        return finished;
    }
    // Each message box is one line of output: the five characters cut off are "KUTU" and a tab,
    // and a backslash followed by n inside the text becomes a line break. Only text already read
    // into out is searched.
    QStringList boxes() const {
        QStringList texts;
        for (const QString &line : out.split(u'\n'))
            if (line.startsWith(QStringLiteral("KUTU\t")))
                texts << line.mid(5).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        return texts;
    }
    QString errors() { return QString::fromUtf8(process.readAllStandardError()); }
};

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void captionsAreTheWindowsOwnTitles() {
        setUpApplication();
        QCOMPARE(QCoreApplication::applicationName(), QString("Keta Lactora 1.0.2.2"));
        // Without a display name of its own, the application adds nothing to captions: the
        // display name then follows the application name.
        QCoreApplication::setApplicationName("Başka");
        QCOMPARE(QGuiApplication::applicationDisplayName(), QString("Başka"));
    }

#if defined(Q_OS_UNIX)
    void terminationSignalEndsTheRunInOrder_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("stage");
        QTest::newRow("SIGTERM at the login window") << int(SIGTERM) << "login";
        // The trailing underscore keeps the name clear of Qt's signals macro.
        const std::pair<int, const char *> signals_[] = {
            {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
        for (const auto &[number, name] : signals_) {
            QTest::addRow("%s in the main window", name) << number << "main";
            QTest::addRow("%s under a modal window", name) << number << "modal";
        }
    }
    void terminationSignalEndsTheRunInOrder() {
        QFETCH(int, signal);
        QFETCH(QString, stage);
        test::TestInstallation inst;
        Run run(inst, stage);
        QVERIFY2(run.waitForLine("HAZIR"), qPrintable(run.out + run.errors()));
        QCOMPARE(::kill(static_cast<pid_t>(run.process.processId()), signal), 0);
        // Ending takes well under a second; the bound only keeps a hung program from
        // holding the test up on a busy machine.
        QVERIFY2(run.process.waitForFinished(30000), "the program did not end after the signal");
        // A signal left to its default action would kill the process and be reported as CrashExit.
        // NormalExit with code 0 shows that the program returned by itself.
        QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process.exitCode(), 0);
        QVERIFY2(run.boxes().isEmpty(), qPrintable(run.boxes().join("\n")));
        if (stage == "login")
            return;
        // The edit transaction was rolled back; the list and registry transactions were
        // committed, as at any end of the program.
        QCOMPARE(inst.companyScalar("select count(*) from MEVKI where PR_ID = 9001").toInt(), 0);
        QCOMPARE(inst.companyScalar("select count(*) from MEVKI where PR_ID = 9002").toInt(), 1);
        QCOMPARE(inst.registryScalar("select UNVANI from FIRMA_TANIM").toString(),
                 QString("Kayıt Defterinden"));
    }
#endif

    void aStaleInterruptedErrnoDoesNotHangTheEngine() {
        // The end on a signal runs right after the event loop's poll was interrupted; the
        // engine's first attach and last detach in a process open its shared memory files.
        test::TestInstallation inst;
        Run run(inst, "eintr");
        QVERIFY2(run.process.waitForFinished(30000), "the engine did not return");
        // The end was already waited for above, so the result is ignored; the call is made for the
        // output it collects, which the check for HAZIR needs.
        run.finish();
        QCOMPARE(run.process.exitCode(), 0);
        QVERIFY(run.out.contains("HAZIR"));
    }

    void databaseHeldByAnotherProcessEndsTheProgram_data() {
        QTest::addColumn<bool>("registry");
        QTest::newRow("registry") << true;
        QTest::newRow("company") << false;
    }
    void databaseHeldByAnotherProcessEndsTheProgram() {
        QFETCH(bool, registry);
        test::TestInstallation inst;
        if (inst.databases().serverMode())
            QSKIP("a server opens the files for every program");
        const DatabaseSettings s = inst.context().database;
        const QString file = registry ? settings::registryDatabaseName(s.directory)
                                      : settings::companyDatabaseName(s.directory, "DEMO");
        // This process holds the file through its own engine.
        fb::Connection holder;
        // Opened before the driver starts and closed only when the test returns, so the file is
        // held during the driver's whole run.
        holder.open(file, s.user, s.password);

        Run run(inst, "main");
        QVERIFY2(run.finish(), qPrintable(run.out));
        QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process.exitCode(), 1);
        QVERIFY2(!run.out.contains("HAZIR"), "the main window was opened");
        const QStringList boxes = run.boxes();
        QCOMPARE(boxes.size(), 1);
        const QString me = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        // The two-string arg() fills %1 and %2 in one pass, and the next call puts the process
        // number into %3. The holder to be named is this test program itself.
        QVERIFY2(
            boxes[0].startsWith(QString("Veri tabanı %1 şu program tarafından kullanılıyor: %2 (süreç %3).")
                                    .arg(QDir::toNativeSeparators(file), me)
                                    .arg(QCoreApplication::applicationPid())),
            qPrintable(boxes[0]));
        QVERIFY2(boxes[0].contains("sunucu:/yol") &&
                     boxes[0].contains(QDir::toNativeSeparators(settings::dbSettingsPath(inst.programDir()))),
                 qPrintable(boxes[0]));
    }

    // The same at "Firma Değiştir": the program ends as a failure, after the message.
    void companyHeldByAnotherProcessAtASwitchEndsTheProgram() {
        test::TestInstallation inst;
        if (inst.databases().serverMode())
            QSKIP("a server opens the files for every program");
        const DatabaseSettings s = inst.context().database;
        inst.databases().createCompany("IKI");
        {
            // The block closes this connection before the driver starts. Left open, it would hold
            // the registry too, and the driver would fail there instead of at the switch.
            fb::Connection registry;
            registry.open(settings::registryDatabaseName(s.directory), s.user, s.password);
            installation::addCompany(registry, "IKI", "İkinci Süt Ltd.", "IKI");
        }
        const QString file = settings::companyDatabaseName(s.directory, "IKI");
        // Only the second company's file is held. The registry and DEMO stay free, so that the
        // failure belongs to the switch and not to the start.
        fb::Connection holder;
        holder.open(file, s.user, s.password);

        Run run(inst, "switch", "IKI");
        QVERIFY2(run.finish(), qPrintable(run.out));
        QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process.exitCode(), 1);
        const QStringList boxes = run.boxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith(QString("Veri tabanı %1 şu program tarafından kullanılıyor")
                                         .arg(QDir::toNativeSeparators(file))),
                 qPrintable(boxes[0]));
    }

    void aFileNobodyHoldsGivesTheGeneralWording() {
        QTemporaryDir dir;
        const QString file = dir.filePath("FIRMA.FDB");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString text = heldByAnotherProcessMessage(file, dir.path());
        QVERIFY2(text.startsWith(QString("Veri tabanı %1 başka bir program tarafından kullanılıyor.")
                                     .arg(QDir::toNativeSeparators(file))),
                 qPrintable(text));
    }

    // The rows have the form of /proc/locks: the process number, then the device's major and minor
    // number in hexadecimal and the inode in decimal. The first row puts a lock on another file
    // ahead, so the search has to go on past a line that does not match. A different inode or
    // device alone rules a line out, and the arrow marks a process still waiting for the lock.
    // Zero means that no holder was found.
    void lockHolderFromProcLocks_data() {
        QTest::addColumn<QByteArray>("locks");
        QTest::addColumn<qint64>("pid");
        const QByteArray other = "1: FLOCK  ADVISORY  READ 77 fe:00:555 0 EOF\n";
        QTest::newRow("flock") << other + "2: FLOCK  ADVISORY  WRITE 1234 fe:01:10953201 0 EOF\n"
                               << qint64(1234);
        QTest::newRow("posix lock") << QByteArray("7: POSIX  ADVISORY  WRITE 99 fe:01:10953201 0 EOF\n")
                                    << qint64(99);
        QTest::newRow("other inode") << other << qint64(0);
        QTest::newRow("other device")
            << QByteArray("2: FLOCK  ADVISORY  WRITE 1234 08:01:10953201 0 EOF\n") << qint64(0);
        QTest::newRow("only a waiter")
            << QByteArray("2: -> FLOCK  ADVISORY  WRITE 4321 fe:01:10953201 0 EOF\n") << qint64(0);
    }
    void lockHolderFromProcLocks() {
        QFETCH(QByteArray, locks);
        QFETCH(qint64, pid);
        QCOMPARE(platform::lockHolderPid(locks, 0xfe, 0x01, 10953201), pid);
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
