#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace lactora {

namespace fb {
class Connection;
}

struct InstallOptions {
    QString programDir;
    QString dbDir; // plain directory, or "host:/path" on a Firebird server
    QString user;
    QString password;
    bool demo = false;
    // A first company of this code and title, made from the template (none when empty).
    QString companyCode;
    QString companyTitle;
    // The database account; on a server, one of its users that may create databases.
    QString dbUser = QStringLiteral("SYSDBA");
    QString dbPassword = QStringLiteral("pinewoods");
};

// What a run of install() did.
struct InstallReport {
    QStringList created; // the files made, by name
    QStringList skipped; // one sentence for each file that existed and was left alone
    // The first user is only added to a registry that this run created.
    bool userCreated = false;
    // With a registry that existed: whether it has a user of the asked name (unknown when
    // the registry could not be read).
    std::optional<bool> userExists;
};

// Creates what an installation needs: the registry with its first user, the template
// company database with its definitions row, Db_Ayar.ini and, on request, a demo
// company. Nothing that exists is replaced; each such file is reported in the result.
// Throws lactora::Error on failure; a server that cannot be reached or refuses the account
// is told as such.
InstallReport install(const InstallOptions &options,
                      const std::function<void(const QString &)> &progress = {});

namespace installation {
// The definitions row of a new company: stopaj 1, Bağkur 2, borsa 0.2 per cent, the other
// rates 0; two decimals for money and quantities.
void writeDefaultDefinitions(fb::Connection &company);
// Creates the template company database (Bos_Data/DATA.FDB) with its definitions row.
void createTemplateDatabase(const QString &dbDir, const QString &dbUser, const QString &dbPassword);
// Adds a user with the hash of the password; returns the new key.
int addUser(fb::Connection &registry, const QString &name, const QString &password, const QString &fullName);
// Adds a company row; returns the new key.
int addCompany(fb::Connection &registry, const QString &code, const QString &title, const QString &dataYol);
// Adds a company row with its code, title and database name only; returns the new key.
int addNamedCompany(fb::Connection &registry, const QString &code, const QString &title,
                    const QString &dataYol);
// Whether the registry has a user of exactly that name.
bool userExists(const QString &registry, const QString &dbUser, const QString &dbPassword,
                const QString &name);
// Whether a database of that name exists: a local file, or on a server a database that
// can be attached. A server that cannot be reached or refuses the account is an error.
bool databaseExists(const QString &name, const QString &user, const QString &password);
// Whether the database directory holds an installation already (its registry or its
// template database), which a new one would be mixed into.
bool hasInstallation(const QString &dbDir, const QString &dbUser, const QString &dbPassword);
// Whether a local database directory can be made and written to; false with the reason.
bool canWriteDirectory(const QString &dbDir, QString *reason);
// Whether the server of a "host:/path" directory has an installation there. A server that
// cannot be reached, or refuses the account, is a lactora::Error that says what to check.
bool serverHasInstallation(const QString &dbDir, const QString &dbUser, const QString &dbPassword);
} // namespace installation

} // namespace lactora
