#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace lactora {

struct DatabaseSettings;
class TFrm_DataModule_Firma;

// How the database of a new company is made from the template database.
namespace companydb {

// The four-digit year, "_", and the time of day with "_" between hours, minutes and
// seconds: 2008_10_29_22.
QString baseName(const QDateTime &now);

// Whether a company row of the registry already names this database.
bool isNameInRegistry(TFrm_DataModule_Firma &firma, const QString &name);

// Makes a new company database from Bos_Data/DATA.FDB under the first free name of
// `base`, `base`_2, `base`_3 ...: a file copy in a local directory, the server's own
// backup and restore on a Firebird server. An existing database is never replaced; a
// name `taken` refuses is skipped too. Returns the name (without directory and
// extension); throws lactora::Error with the reason when the database cannot be made.
QString createFromTemplate(const DatabaseSettings &settings, const QString &base,
                           const std::function<bool(const QString &)> &taken);

// Deletes a company database made by createFromTemplate whose registry row could not be
// stored. Nothing else may have it open.
void removeDatabase(const DatabaseSettings &settings, const QString &name);

// On a Firebird server ("host:/path"): a new database made from another by the server's
// own backup and restore, through a backup file beside the source on the server.
void serverCopy(const QString &source, const QString &target, const QString &user, const QString &password);

} // namespace companydb
} // namespace lactora
