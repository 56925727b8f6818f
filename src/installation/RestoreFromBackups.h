#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace lactora {

struct RestoreFromBackupsOptions {
    QString programDir;
    QString backupFolder;
    QString dbDir; // a new plain directory, or "host:/path" on a Firebird server
    QString dbUser = QStringLiteral("SYSDBA");
    QString dbPassword = QStringLiteral("pinewoods");
};

struct RestoreFromBackupsReport {
    QString registryBackup; // the registry backup the installation was built from
    QStringList restored;   // company codes, in the registry's order
    QStringList leftOut;    // one sentence per company that was not restored, naming it
    QStringList users;      // the users who can log in
};

// Builds an installation again from a folder of backups alone: the newest registry backup
// (users and companies) and the newest backup of every company it lists, each restored and
// validated into the new data directory; then the template database and Db_Ayar.ini. A
// company whose backup is missing or does not restore is left out of the registry and
// named in the report. Refused (lactora::Error, nothing left behind) when the folder has
// no registry backup, the registry backup does not restore, or the data directory or the
// program directory already hold an installation.
RestoreFromBackupsReport restoreFromBackups(const RestoreFromBackupsOptions &options,
                                            const std::function<void(const QString &)> &progress = {});

} // namespace lactora
