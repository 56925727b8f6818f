#pragma once

#include "Settings.h"

#include <QString>
#include <QTemporaryDir>

namespace lactora::test {

// Fresh databases made from the schema scripts in a temporary directory, through the
// embedded engine, or on the Firebird server named by the environment when a test runs
// with the "server" label.
class TestDatabases {
public:
    TestDatabases();
    ~TestDatabases();

    bool serverMode() const { return server_; }
    // The database directory as Db_Ayar.ini would give it, with the account to use.
    const DatabaseSettings &settings() const { return settings_; }
    // A local scratch directory (a program directory, say) beside the databases.
    QString localDir() const { return local_.path(); }

    // Creates a company database named <dataYol>.FDB in the directory; returns its name.
    QString createCompany(const QString &dataYol);
    // Creates FIRMA.FDB in the directory; returns its name.
    QString createRegistry();
    // A database directory of its own beside the others, not made yet locally; on a server
    // made as its administrator would (with its template's folder, writable by the server).
    // Empty when it could not be made.
    QString freshDirectory(const QString &name) const;

private:
    bool server_ = false;
    QTemporaryDir local_;
    QString serverDir_;
    DatabaseSettings settings_;
};

} // namespace lactora::test
