/*
 * Derives the paths of the ini files from the program directory and reads and writes the database
 * connection, the remembered login and the main window's state. Nothing is cached: each read loads
 * its file again and each write saves it whole. The connection is required, so its reader throws,
 * while the other readers pass on what the file gives. Database names are formed by joinPath from
 * the database directory, with isServerPath deciding the separator.
 */
#include "Settings.h"

#include "Error.h"
#include "IniFile.h"
#include "RememberedPassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace lactora {

bool DatabaseSettings::isServer() const {
    return settings::isServerPath(directory);
}

namespace settings {

namespace {
const QString kLoginSection = QStringLiteral("ACILIS");
const QString kGeneralSection = QStringLiteral("GENEL");
const QString kAllLocations = QStringLiteral("TUMU");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Each company has its own section, so the state of one does not overwrite another's in the shared
// file.
QString companySection(const QString &company) {
    return QStringLiteral("FIRMA ") + company;
}

// "42" gives the number 42; an empty text or a word such as "TUMU" gives a null variant, which
// stands for no selection.
QVariant idValue(const QString &text) {
    bool ok = false;
    const qlonglong id = text.toLongLong(&ok);
    return ok ? QVariant(id) : QVariant();
}

// The file holds a section for each company and a general one, so it is loaded before the change
// is applied and saved afterwards. Both writers of main window settings go through here to keep
// what the other has written.
bool saveMainWindowSettings(const QString &programDir, const std::function<void(IniFile &)> &change) {
    QDir().mkpath(settingsDirectory(programDir));
    IniFile ini;
    ini.load(mainWindowSettingsPath(programDir));
    change(ini);
    return ini.save(mainWindowSettingsPath(programDir));
}
} // namespace

// Only forms the path; the functions that write a file below it create the folder first.
QString settingsDirectory(const QString &programDir) {
    return QDir(programDir).filePath(QStringLiteral("Ayarlar"));
}

QString reportDirectory(const QString &programDir) {
    return QDir(programDir).filePath(QStringLiteral("Rapor"));
}

QString dbSettingsPath(const QString &programDir) {
    return QDir(settingsDirectory(programDir)).filePath(QStringLiteral("Db_Ayar.ini"));
}

QString loginSettingsPath(const QString &programDir) {
    return QDir(settingsDirectory(programDir)).filePath(QStringLiteral("Acilis.ini"));
}

DatabaseSettings readDatabaseSettings(const QString &programDir) {
    const QString path = dbSettingsPath(programDir);
    IniFile ini;
    // Tested apart from load() so that a missing file gets its own message.
    if (!QFileInfo::exists(path))
        throw Error(QStringLiteral("Ayar dosyası bulunamadı: %1").arg(QDir::toNativeSeparators(path)));
    if (!ini.load(path))
        throw Error(QStringLiteral("Ayar dosyası okunamadı: %1 (%2)")
                        .arg(QDir::toNativeSeparators(path), ini.errorString()));
    DatabaseSettings s;
    s.directory = ini.value(kDbSection, kDbDirectoryKey);
    // joinPath adds a separator itself, so trailing ones are removed: "/veri//" becomes "/veri".
    // The size test keeps a lone "/" from turning into an empty directory.
    while (s.directory.size() > 1 && (s.directory.endsWith(u'/') || s.directory.endsWith(u'\\')))
        s.directory.chop(1);
    if (s.directory.isEmpty())
        throw Error(QStringLiteral("%1 dosyasında veri tabanı dizini (%2) yazılı değil.")
                        .arg(QDir::toNativeSeparators(path), kDbDirectoryKey));
    // A key that is absent leaves the default of DatabaseSettings in place.
    if (ini.contains(kDbSection, kDbUserKey))
        s.user = ini.value(kDbSection, kDbUserKey);
    if (ini.contains(kDbSection, kDbPasswordKey))
        s.password = ini.value(kDbSection, kDbPasswordKey);
    return s;
}

void writeDatabaseSettings(const QString &programDir, const DatabaseSettings &s) {
    QDir().mkpath(settingsDirectory(programDir));
    IniFile ini;
    // Loaded first so that entries not set below are written back with the rest.
    ini.load(dbSettingsPath(programDir));
    ini.setValue(kDbSection, kDbDirectoryKey, s.directory);
    // A value equal to the default is not set; a file without the key reads back as that same
    // default.
    if (s.user != DatabaseSettings().user)
        ini.setValue(kDbSection, kDbUserKey, s.user);
    if (s.password != DatabaseSettings().password)
        ini.setValue(kDbSection, kDbPasswordKey, s.password);
    const QString path = dbSettingsPath(programDir);
    auto failed = [&](const QString &reason) {
        return Error(
            QStringLiteral("Ayar dosyası yazılamadı: %1 (%2)").arg(QDir::toNativeSeparators(path), reason));
    };
    // A file with the server's password is the owner's only, before the password is in it:
    // the file is written by replacing it, and the replacement keeps the old file's mode.
    const bool holdsPassword = ini.contains(kDbSection, kDbPasswordKey);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (holdsPassword) {
        QFile f(path);
        // NewOnly creates the file with the narrow mode from its first moment and fails if another
        // process has made it in between.
        if (!f.exists() && !f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            throw failed(f.errorString());
        f.close();
        // Needed for a file that existed before, whose mode open() did not set.
        if (!f.setPermissions(ownerOnly))
            throw failed(f.errorString());
    }
    if (!ini.save(path))
        throw failed(ini.errorString());
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Looks at the mode the saved file really has and narrows it only if group or others still
    // have a right; if that cannot be done, the caller gets an error.
    if (holdsPassword && (QFile::permissions(path) & others) && !QFile::setPermissions(path, ownerOnly))
        throw failed(QStringLiteral("dosya yalnız sahibine açık yapılamadı"));
}

// "localhost:/veri" has its colon at index 9 and is a server path; "C:\Veri" has it at index 1 and
// is local, as is a path with no colon (index -1). A leading slash or backslash settles it first,
// so a local path may contain a colon further on.
bool isServerPath(const QString &directory) {
    if (directory.startsWith(u'/') || directory.startsWith(u'\\'))
        return false;
    const qsizetype colon = directory.indexOf(u':');
    // A single letter before the colon is a Windows drive.
    return colon > 1;
}

// A server path lies in another machine's file system and cannot be tested from here, so it passes
// unchecked.
void checkDatabaseDirectory(const QString &directory) {
    if (isServerPath(directory))
        return;
    if (!QFileInfo(directory).isDir())
        throw Error(
            QStringLiteral("Veri tabanı dizini bulunamadı: %1").arg(QDir::toNativeSeparators(directory)));
}

QString joinPath(const QString &directory, const QString &name) {
    // A server path names the server's file system, which is taken to use "/".
    const QChar sep = isServerPath(directory) ? QChar(u'/') : QDir::separator();
    QString n = name;
    // Both kinds of slash in the name become the chosen separator, so callers may write either:
    // "Bos_Data/DATA.FDB" under "C:\Veri" gives "C:\Veri\Bos_Data\DATA.FDB" on Windows. The
    // directory itself is left as it is.
    n.replace(u'\\', sep).replace(u'/', sep);
    return directory + sep + n;
}

QString registryDatabaseName(const QString &directory) {
    return joinPath(directory, QStringLiteral("FIRMA.FDB"));
}

QString companyDatabaseName(const QString &directory, const QString &dataYol) {
    // Created and opened with one spelling of the extension: a case-sensitive file
    // system would otherwise see two files.
    return joinPath(directory, dataYol + QStringLiteral(".FDB"));
}

QString templateDatabaseName(const QString &directory) {
    return joinPath(directory, QStringLiteral("Bos_Data/DATA.FDB"));
}

RememberedLogin readRememberedLogin(const QString &programDir) {
    IniFile ini;
    ini.load(loginSettingsPath(programDir));
    RememberedLogin r;
    r.remember = ini.value(kLoginSection, QStringLiteral("ANIMSA"));
    r.company = ini.value(kLoginSection, QStringLiteral("FIRMA"));
    r.user = ini.value(kLoginSection, QStringLiteral("KULLANICI"));
    // A value that cannot be decrypted, for example after the key file was lost, comes back empty,
    // so the rest of the login is still usable.
    r.password = unprotectRememberedPassword(ini.value(kLoginSection, QStringLiteral("SIFRE")));
    return r;
}

void writeRememberedLogin(const QString &programDir, bool remember, const QString &company,
                          const QString &user, const QString &password) {
    QDir().mkpath(settingsDirectory(programDir));
    // Starts from an empty ini without loading the old file: these four keys are its whole
    // content, and an earlier password does not survive when remember is false.
    IniFile ini;
    ini.setValue(kLoginSection, QStringLiteral("ANIMSA"),
                 remember ? QStringLiteral("True") : QStringLiteral("False"));
    ini.setValue(kLoginSection, QStringLiteral("FIRMA"), remember ? company : QString());
    ini.setValue(kLoginSection, QStringLiteral("KULLANICI"), remember ? user : QString());
    ini.setValue(kLoginSection, QStringLiteral("SIFRE"),
                 remember ? protectRememberedPassword(password) : QString());
    if (!ini.save(loginSettingsPath(programDir)))
        throw Error(QStringLiteral("Giriş bilgileri yazılamadı: %1 (%2)")
                        .arg(QDir::toNativeSeparators(loginSettingsPath(programDir)), ini.errorString()));
}

QString mainWindowSettingsPath(const QString &programDir) {
    return QDir(settingsDirectory(programDir)).filePath(QStringLiteral("Ana_Form.ini"));
}

MainWindowState readMainWindowState(const QString &programDir, const QString &company) {
    IniFile ini;
    ini.load(mainWindowSettingsPath(programDir));
    const QString section = companySection(company);
    MainWindowState state;
    const QString location = ini.value(section, QStringLiteral("MEVKI"));
    // "TUMU" sets allLocations and leaves location null, since idValue accepts only numbers.
    state.allLocations = location == kAllLocations;
    state.location = idValue(location);
    state.account = idValue(ini.value(section, QStringLiteral("CARI")));
    // A missing or malformed date gives an invalid QDate, which means that no range was kept.
    state.from = QDate::fromString(ini.value(section, QStringLiteral("TARIH1")), kDateFormat);
    state.to = QDate::fromString(ini.value(section, QStringLiteral("TARIH2")), kDateFormat);
    return state;
}

// The counterpart of readMainWindowState: a null id and an invalid date both become empty text,
// which reads back as null and invalid. allLocations wins over a location that is also set.
bool writeMainWindowState(const QString &programDir, const QString &company, const MainWindowState &state) {
    return saveMainWindowSettings(programDir, [&](IniFile &ini) {
        const QString section = companySection(company);
        ini.setValue(section, QStringLiteral("MEVKI"),
                     state.allLocations ? kAllLocations : state.location.toString());
        ini.setValue(section, QStringLiteral("CARI"), state.account.toString());
        ini.setValue(section, QStringLiteral("TARIH1"), state.from.toString(kDateFormat));
        ini.setValue(section, QStringLiteral("TARIH2"), state.to.toString(kDateFormat));
    });
}

bool readShowSubLocations(const QString &programDir) {
    IniFile ini;
    ini.load(mainWindowSettingsPath(programDir));
    // Off unless the value is exactly "1", so a file without the key means off.
    return ini.value(kGeneralSection, QStringLiteral("ALT_MEVKILER")) == QStringLiteral("1");
}

bool writeShowSubLocations(const QString &programDir, bool on) {
    return saveMainWindowSettings(programDir, [on](IniFile &ini) {
        ini.setValue(kGeneralSection, QStringLiteral("ALT_MEVKILER"),
                     on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void clearAliasEntry(const QString &) {}

} // namespace settings
} // namespace lactora
