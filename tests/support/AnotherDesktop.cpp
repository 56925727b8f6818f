/*
 * Commits one SQL statement outside the caller's own connection and transaction, choosing by the
 * server mode variable between a second connection here and a helper program.
 */
#include "AnotherDesktop.h"

#include "Fb.h"
#include "SqlHelper.h"

#include <QProcess>
#include <QtTest>

namespace lactora::test {

void commitFromAnotherDesktop(const QString &database, const DatabaseSettings &s, const QString &sql) {
    if (qEnvironmentVariableIntValue("LACTORA_TEST_SERVER_MODE") != 1) {
        fb::Connection c;
        c.open(database, s.user, s.password);
        fb::Transaction t(c);
        Sql(c, t).exec(sql);
        t.commit();
        return;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // User and password travel in the environment; only the database name and the SQL become
    // arguments.
    env.insert(QStringLiteral("LACTORA_OTHER_USER"), s.user);
    env.insert(QStringLiteral("LACTORA_OTHER_PASSWORD"), s.password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LACTORA_ANOTHER_DESKTOP), {database, sql});
    QVERIFY2(p.waitForFinished(60000), "the other desktop did not finish");
    // A normal exit with code 0 counts as success; otherwise the helper's error output becomes the
    // failure message.
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             qPrintable(QString::fromUtf8(p.readAllStandardError())));
}

} // namespace lactora::test
