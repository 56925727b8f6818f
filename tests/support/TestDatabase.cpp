/*
 * Gives each object a database directory of its own and removes it at the end: inside a
 * QTemporaryDir for the embedded engine, or in a uniquely named folder for a server. The
 * constructor settles directory and account in settings_, and the create calls derive their
 * database names from it.
 */
#include "TestDatabase.h"

#include "SchemaFiles.h"

#include <QDir>
#include <QUuid>
#include <QtTest>

namespace lactora::test {

TestDatabases::TestDatabases() {
    server_ = qEnvironmentVariableIntValue("LACTORA_TEST_SERVER_MODE") == 1;
    if (server_) {
        const QString host = qEnvironmentVariable("LACTORA_TEST_SERVER_HOST", QStringLiteral("localhost"));
        const QString base =
            qEnvironmentVariable("LACTORA_TEST_SERVER_DIR", QStringLiteral("/tmp/lactora-server-tests"));
        serverDir_ = QDir(base).filePath(QUuid::createUuid().toString(QUuid::Id128));
        QDir().mkpath(serverDir_);
        // The server runs as its own user and writes its files here.
        QFile::setPermissions(serverDir_,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                                  QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
        // The server is given host:path, but the folder itself is made through the local file
        // system, so both must see the same path.
        settings_.directory = host + u':' + serverDir_;
        settings_.password = qEnvironmentVariable("LACTORA_TEST_SERVER_PASSWORD", settings_.password);
    } else {
        settings_.directory = QDir(local_.path()).filePath(QStringLiteral("data"));
        QDir().mkpath(settings_.directory);
    }
}

TestDatabases::~TestDatabases() {
    // The check matters: a QDir of an empty path means the current directory, which would be
    // deleted in local mode.
    if (!serverDir_.isEmpty())
        QDir(serverDir_).removeRecursively();
}

QString TestDatabases::createCompany(const QString &dataYol) {
    const QString name = settings::companyDatabaseName(settings_.directory, dataYol);
    schema::createCompanyDatabase(name, settings_.user, settings_.password);
    return name;
}

QString TestDatabases::createRegistry() {
    const QString name = settings::registryDatabaseName(settings_.directory);
    schema::createRegistryDatabase(name, settings_.user, settings_.password);
    return name;
}

QString TestDatabases::freshDirectory(const QString &name) const {
    if (!server_)
        return QDir(local_.path()).filePath(name);
    const QString dir = settings_.directory + u'/' + name;
    // Drops the host to get a path that can be made here: "localhost:/tmp/a/yeni" gives
    // "/tmp/a/yeni". The caller still gets the form with the host.
    const QString local = dir.section(u':', 1);
    if (!QDir().mkpath(local + QStringLiteral("/Bos_Data")))
        return {};
    QFile::setPermissions(local, QFileDevice::Permissions(0x7777));
    QFile::setPermissions(local + QStringLiteral("/Bos_Data"), QFileDevice::Permissions(0x7777));
    return dir;
}

} // namespace lactora::test
