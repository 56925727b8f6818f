/*
 * Prepares a folder for the test server and builds a small demo company in it. serverFolder turns
 * the environment into settings; makeServerCompany takes them, drops what an earlier run left and
 * creates and fills the database through the server.
 */
#include "ServerCompany.h"

#include "DemoData.h"
#include "Fb.h"
#include "Installation.h"
#include "SchemaFiles.h"

#include <QDir>
#include <QFile>

namespace lactora::bench {

namespace {
void dropIfThere(const QString &name, const DatabaseSettings &s) {
    if (!installation::databaseExists(name, s.user, s.password))
        return;
    fb::Connection old;
    // The name starts with a host, so the database is dropped over a connection and not deleted as
    // a local file.
    old.open(name, s.user, s.password);
    old.drop();
}
} // namespace

std::optional<DatabaseSettings> serverFolder(const QString &name) {
    const QString host = qEnvironmentVariable("LACTORA_TEST_SERVER_HOST");
    const QString serverDir = qEnvironmentVariable("LACTORA_TEST_SERVER_DIR");
    if (host.isEmpty() || serverDir.isEmpty())
        return std::nullopt;
    // One path serves both sides: the folder is made and opened locally, then named behind the
    // host, as in localhost:/srv/test/bench.
    const QString folder = QDir(serverDir).filePath(name);
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                      QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                      QFileDevice::WriteOther | QFileDevice::ExeOther);
    DatabaseSettings s;
    s.directory = host + QLatin1Char(':') + folder;
    s.password = qEnvironmentVariable("LACTORA_TEST_SERVER_PASSWORD", s.password);
    return s;
}

void makeServerCompany(const DatabaseSettings &s, const QString &company, int producers) {
    // MainWindowBench fills a registry only when none exists, so removing the old one makes it
    // register this company.
    dropIfThere(settings::registryDatabaseName(s.directory), s);
    const QString name = settings::companyDatabaseName(s.directory, company);
    dropIfThere(name, s);
    schema::createCompanyDatabase(name, s.user, s.password);
    fb::Connection c;
    c.open(name, s.user, s.password);
    installation::writeDefaultDefinitions(c);
    DemoOptions o;
    o.producers = producers;
    o.months = 2;
    o.lastDay = QDate(2026, 11, 30);
    fillDemoCompany(c, o);
    c.close();
}

} // namespace lactora::bench
