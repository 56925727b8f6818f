#pragma once

#include "Settings.h"

#include <QMap>
#include <QString>

namespace lactora::test {

// An installation of two companies (the demo and one made from the template with a few
// rows of its own) and three users, backed up into a folder the way every backup run does
// (each company, then the registry with its description), and then removed: what a
// business has left when its only computer died.
struct BackedUpInstallation {
    QString backupFolder;
    DatabaseSettings original;           // where it was (removed when it was local)
    QMap<QString, QString> passwords;    // user -> password
    QMap<QString, QString> fingerprints; // company code -> companyFingerprint()
    QMap<QString, QString> dataYol;      // company code -> database name

    // Made under `root`, with its databases in `dbDir` (a local folder, or a server's).
    static BackedUpInstallation make(const QString &root, const QString &dbDir, const QString &dbUser,
                                     const QString &dbPassword);
};

// The company's rows and sums in one line: equal lines, equal data.
QString companyFingerprint(const DatabaseSettings &s, const QString &dataYol);

} // namespace lactora::test
