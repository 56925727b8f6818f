#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace lactora {

// Where the databases are and how to reach them, from Ayarlar/Db_Ayar.ini.
struct DatabaseSettings {
    QString directory; // no trailing separator; "host:/path" for a Firebird server
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("pinewoods");

    bool isServer() const;
};

namespace settings {

inline const QString kDbSection = QStringLiteral("DB_YOL");
inline const QString kDbDirectoryKey = QStringLiteral("Veri Tabanı Yol");
// Optional keys for a server whose administrator changed the built-in account.
inline const QString kDbUserKey = QStringLiteral("KULLANICI");
inline const QString kDbPasswordKey = QStringLiteral("SIFRE");

QString settingsDirectory(const QString &programDir); // programDir/Ayarlar
QString reportDirectory(const QString &programDir);   // programDir/Rapor
QString dbSettingsPath(const QString &programDir);
QString loginSettingsPath(const QString &programDir);

// Reads Db_Ayar.ini; throws lactora::Error with a clear message when the file is missing
// or unreadable, or names no database directory.
DatabaseSettings readDatabaseSettings(const QString &programDir);
// Written by the installation tool only; the program never writes this file. When it holds
// a password it is readable and writable by its owner only.
void writeDatabaseSettings(const QString &programDir, const DatabaseSettings &s);

// "host:/path" or "host/port:/path", but not a drive letter "C:\...".
bool isServerPath(const QString &directory);
// Throws when a local database directory does not exist.
void checkDatabaseDirectory(const QString &directory);

// Database names formed from the directory.
QString joinPath(const QString &directory, const QString &name);
QString registryDatabaseName(const QString &directory);
QString companyDatabaseName(const QString &directory, const QString &dataYol);
QString templateDatabaseName(const QString &directory);

// The remembered login of Acilis.ini, as read (the password already decoded).
struct RememberedLogin {
    QString remember; // "True", "False" or whatever the file holds
    QString company;
    QString user;
    QString password;
};
RememberedLogin readRememberedLogin(const QString &programDir);
// Writes ANIMSA, FIRMA, KULLANICI, SIFRE in this order; the three others are empty when
// not remembering. Throws lactora::Error when the file cannot be written.
void writeRememberedLogin(const QString &programDir, bool remember, const QString &company,
                          const QString &user, const QString &password);

QString mainWindowSettingsPath(const QString &programDir); // Ayarlar/Ana_Form.ini

// Where the main window was when a company's run ended, to start there next time.
struct MainWindowState {
    bool allLocations = false; // the node for every location
    QVariant location;         // MEVKI.PR_ID; null when none was selected
    QVariant account;          // CARI_KART.ID; null when none was selected
    QDate from, to;            // the range of the last date-range query; invalid when none
};
// Per company, by its database name (DATA_YOL); an empty state when nothing is kept.
MainWindowState readMainWindowState(const QString &programDir, const QString &company);
// False when the file cannot be written; the state is a convenience, never an error.
bool writeMainWindowState(const QString &programDir, const QString &company, const MainWindowState &state);
// Whether choosing a location lists the accounts of the locations below it too.
bool readShowSubLocations(const QString &programDir);
bool writeShowSubLocations(const QString &programDir, bool on);

// The program keeps no connection settings outside its own files, so there are no alias
// entries of a component registry to clear: this does nothing.
void clearAliasEntry(const QString &aliasName);

} // namespace settings
} // namespace lactora
