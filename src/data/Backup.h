#pragma once

#include "Clock.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace lactora {

struct DatabaseSettings;

// Backups of a company database: made by the engine's backup service while the database
// stays in use, verified by restoring them into a scratch database that is validated,
// kept by rotation, and restored into a new database or over the company's own.
namespace backup {

inline const QString kExtension = QStringLiteral(".fbk");
// A backup being written or verified carries this after its name; only a verified one is
// renamed to its final name, so a half-written file never looks like a backup.
inline const QString kPartSuffix = QStringLiteral(".part");
// The label of the backup kept of a company just before a restore replaces it.
inline const QString kBeforeRestoreLabel = QStringLiteral("GeriYuklemeOncesi");

// Ayarlar/Yedek.ini, section [YEDEK].
struct Policy {
    QString folder;     // KLASOR; empty: "Yedek" beside the program
    int periodDays = 1; // SIKLIK_GUN: automatic backup when the last is this old; 0 never
    int daily = 7;      // GUNLUK: the newest backup of each of this many days is kept
    int weekly = 4;     // HAFTALIK: ... of each of this many weeks
    int monthly = 12;   // AYLIK: ... of each of this many months
};

QString settingsPath(const QString &programDir);
QString defaultFolder(const QString &programDir);
Policy readPolicy(const QString &programDir);
// False when the file cannot be written.
bool writePolicy(const QString &programDir, const Policy &policy);
// The folder of the policy, or the default one.
QString folderOf(const QString &programDir, const Policy &policy);
// Why the last automatic backup failed (section [SON_HATA]), kept for the next start;
// empty when it did not fail. An empty text clears it.
QString readFailure(const QString &programDir);
void writeFailure(const QString &programDir, const QString &text);

// "DEMO_2026-03-01_17-05-09.fbk"; with a label "DEMO_2026-03-01_17-05-09_GeriYuklemeOncesi.fbk".
// Characters a file system refuses in the company code become "_".
QString fileName(const QString &company, const QDateTime &when, const QString &label = {});

struct Entry {
    QString path;
    QString company;
    QDateTime when;
    QString label;
    qint64 size = 0;
};
// A complete backup's name read back; nothing for any other file (a ".part" included).
std::optional<Entry> parse(const QString &path);
// The complete backups in the folder, of one company when `company` is given (as its file
// names spell it), newest first.
QList<Entry> list(const QString &folder, const QString &company = {});
// The backups rotation removes: the newest backup of each of the `daily` most recent days,
// of each of the `weekly` most recent weeks and of the `monthly` most recent months that
// have one is kept; labelled backups are always kept. `entries` newest first.
QStringList expired(const QList<Entry> &entries, const Policy &policy);
// Removes the expired backups of a company; returns the paths removed.
QStringList rotate(const QString &folder, const QString &company, const Policy &policy);
// Whether an automatic backup is due: none of the company in the folder, or the newest
// older than the period.
bool isDue(const QString &folder, const QString &company, const Policy &policy, const QDateTime &now);

using Progress = std::function<void(const QString &)>;

// Backs the company database up into `folder`: written under a ".part" name, verified,
// then renamed. Returns the path of the backup. On failure nothing is left in the folder
// and lactora::Error says what happened in Turkish; the database is only read.
QString make(const DatabaseSettings &settings, const QString &dataYol, const QString &company,
             const QString &folder, const Progress &progress, const QString &label = {},
             const QDateTime &when = clock::now());
// Restores the backup into a scratch database beside the company databases, validates it
// and removes it. Throws lactora::Error when the backup does not restore or validate.
void verify(const DatabaseSettings &settings, const QString &backupFile, const Progress &progress);
// Restores the backup into a new company database `dataYol` and validates it. An existing
// database is never replaced; a failed restore leaves nothing behind.
void restoreNew(const DatabaseSettings &settings, const QString &backupFile, const QString &dataYol,
                const Progress &progress);
// Replaces the company database `dataYol` with the backup. Nobody may be attached to it.
// The backup is restored and validated beside it first; only then is it put in its place,
// so that a failure leaves the database as it was.
void replace(const DatabaseSettings &settings, const QString &backupFile, const QString &dataYol,
             const Progress &progress);
// Restores the backup into the database `database` (a full name) and validates it. An
// existing database is never replaced; a failed restore leaves nothing behind.
void restoreDatabase(const DatabaseSettings &settings, const QString &backupFile, const QString &database,
                     const Progress &progress);

// ---------------------------------------------------------------- the installation's own backup
// The registry (users with their password hashes, the companies and their databases) is
// backed up beside the companies in every run, with a description of the installation, so
// that a folder of backups alone builds the installation again. Its names cannot be taken
// for a company's: "Kurulum_2026-03-01_17-05-09.kurulum.fbk" and ".kurulum.ini".
inline const QString kInstallationExtension = QStringLiteral(".kurulum.fbk");
inline const QString kDescriptionExtension = QStringLiteral(".kurulum.ini");

QString installationFileName(const QDateTime &when);
std::optional<Entry> parseInstallation(const QString &path);
// The complete registry backups in the folder, newest first.
QList<Entry> listInstallation(const QString &folder);
// Removes the expired registry backups with their descriptions, by the companies' policy.
QStringList rotateInstallation(const QString &folder, const Policy &policy);

struct CompanyRecord {
    QString code;
    QString title;
    QString dataYol;
    QString backup; // the file name of its newest backup in the folder; empty when none
    QDateTime backupTime;
};
struct Description {
    QString programVersion;
    QDateTime when;
    QString registryBackup; // file name
    QList<CompanyRecord> companies;
};
// The description written beside a registry backup.
QString descriptionPath(const QString &installationBackup);
// False when the file is missing or unreadable.
bool readDescription(const QString &path, Description &out);

// Backs the registry up into the folder (written, verified and renamed as a company's
// backup is) and writes the description of the installation beside it: the registered
// companies with their newest backups in the folder. Returns the registry backup's path.
QString makeInstallation(const DatabaseSettings &settings, const QString &folder, const Progress &progress,
                         const QDateTime &when = clock::now());

} // namespace backup
} // namespace lactora
