#include "Backup.h"

#include "Error.h"
#include "Fb.h"
#include "FbService.h"
#include "IniFile.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <ibase.h>

namespace lactora::backup {

namespace {

const QString kSection = QStringLiteral("YEDEK");
const QString kFailureSection = QStringLiteral("SON_HATA");
const QString kStampFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

QString native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

int number(const IniFile &ini, const QString &key, int fallback, int minimum) {
    bool ok = false;
    const int n = ini.value(kSection, key).trimmed().toInt(&ok);
    return ok ? std::max(n, minimum) : fallback;
}

QString safeName(const QString &company) {
    QString out;
    for (const QChar c : company.trimmed()) {
        const bool bad = c.isSpace() || c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c);
        out += bad ? QChar(u'_') : c;
    }
    return out.isEmpty() ? QStringLiteral("_") : out;
}

// The error of one step, said in Turkish, with what the engine said behind it.
[[noreturn]] void fail(const QString &what, const std::exception &e) {
    QString details;
    if (const auto *err = dynamic_cast<const lactora::Error *>(&e))
        details = err->details().isEmpty() ? err->message() : err->message() + u'\n' + err->details();
    else
        details = QString::fromUtf8(e.what());
    throw Error(what, details);
}

bool databaseExists(const DatabaseSettings &s, const QString &database) {
    if (!fb::Service::isRemote(database))
        return QFileInfo::exists(database);
    try {
        fb::Connection probe;
        probe.open(database, s.user, s.password);
        return true;
    } catch (const fb::Error &) {
        return false;
    }
}

void removeDatabase(const DatabaseSettings &s, const QString &database) {
    if (!fb::Service::isRemote(database)) {
        QFile::remove(database);
        return;
    }
    try {
        fb::dropDatabase(database, s.user, s.password);
    } catch (const fb::Error &) {
        // Never made, or already gone.
    }
}

// A database made only to check a backup, removed whatever happens.
class Scratch {
public:
    Scratch(const DatabaseSettings &s, const QString &purpose)
        : s_(s), name_(settings::joinPath(
                     s.directory,
                     QStringLiteral("_%1_%2.FDB").arg(purpose, QUuid::createUuid().toString(QUuid::Id128)))) {
    }
    ~Scratch() {
        if (!kept_)
            removeDatabase(s_, name_);
    }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    const QString &name() const { return name_; }
    void keep() { kept_ = true; }

private:
    const DatabaseSettings &s_;
    QString name_;
    bool kept_ = false;
};

void backupTo(const DatabaseSettings &s, const QString &database, const QString &file,
              const Progress &progress) {
    fb::Service svc(database, s.user, s.password);
    fb::ServiceRequest r(isc_action_svc_backup);
    r.text(isc_spb_dbname, fb::Service::enginePath(database));
    if (!fb::Service::isRemote(database)) {
        // The embedded engine writes the file itself.
        r.text(isc_spb_bkp_file, native(QFileInfo(file).absoluteFilePath()));
        r.flag(isc_spb_verbose);
        svc.start(r);
        svc.run(progress);
        return;
    }
    // A server writes to its own disks: the backup comes over the connection instead, so
    // that it lands in the folder of this computer.
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Yedek dosyası açılamadı: %1 (%2)").arg(native(file), out.errorString()));
    r.text(isc_spb_bkp_file, QStringLiteral("stdout"));
    svc.start(r);
    if (progress)
        progress(QStringLiteral("Yedek sunucudan alınıyor..."));
    svc.run(progress, nullptr, &out);
    if (!out.flush())
        throw Error(QStringLiteral("Yedek dosyası yazılamadı: %1 (%2)").arg(native(file), out.errorString()));
    out.close();
}

void restoreTo(const DatabaseSettings &s, const QString &file, const QString &database, bool replaceExisting,
               const Progress &progress) {
    // The backup is always handed to the engine through the connection, also to the embedded
    // one: reading a file itself, the engine asks at the console for the next volume when the
    // file ends early, instead of failing.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Yedek dosyası okunamadı: %1 (%2)").arg(native(file), in.errorString()));
    fb::Service svc(database, s.user, s.password);
    fb::ServiceRequest r(isc_action_svc_restore);
    r.text(isc_spb_bkp_file, QStringLiteral("stdin"));
    r.text(isc_spb_dbname, fb::Service::enginePath(database));
    r.number(isc_spb_options, replaceExisting ? isc_spb_res_replace : isc_spb_res_create);
    r.flag(isc_spb_verbose);
    svc.start(r);
    svc.run(progress, &in);
}

// The engine's online validation; any error it reports fails it.
void validate(const DatabaseSettings &s, const QString &database, const Progress &progress) {
    static const QRegularExpression errorLine(QStringLiteral("\\berrors?\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression noErrors(QStringLiteral("\\b0\\s+errors?\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    fb::Service svc(database, s.user, s.password);
    fb::ServiceRequest r(isc_action_svc_validate);
    r.text(isc_spb_dbname, fb::Service::enginePath(database));
    svc.start(r);
    QStringList errors;
    svc.run([&](const QString &line) {
        if (progress)
            progress(line);
        if (errorLine.match(line).hasMatch() && !noErrors.match(line).hasMatch())
            errors << line.trimmed();
    });
    if (!errors.isEmpty())
        throw Error(QStringLiteral("Veri tabanı doğrulamasında hata bulundu."), errors.join(u'\n'));
}

void restoreAndValidate(const DatabaseSettings &s, const QString &file, const QString &database,
                        const Progress &progress) {
    try {
        restoreTo(s, file, database, false, progress);
    } catch (const std::exception &e) {
        fail(QStringLiteral("Yedek dosyasından veri tabanı geri yüklenemedi."), e);
    }
    if (progress)
        progress(QStringLiteral("Geri yüklenen veri tabanı doğrulanıyor..."));
    try {
        validate(s, database, progress);
    } catch (const std::exception &e) {
        fail(QStringLiteral("Yedekten geri yüklenen veri tabanında hata bulundu."), e);
    }
}

} // namespace

// ---------------------------------------------------------------- settings

QString settingsPath(const QString &programDir) {
    return QDir(settings::settingsDirectory(programDir)).filePath(QStringLiteral("Yedek.ini"));
}

QString defaultFolder(const QString &programDir) {
    return QDir(programDir).filePath(QStringLiteral("Yedek"));
}

Policy readPolicy(const QString &programDir) {
    IniFile ini;
    ini.load(settingsPath(programDir));
    Policy p;
    p.folder = ini.value(kSection, QStringLiteral("KLASOR")).trimmed();
    p.periodDays = number(ini, QStringLiteral("SIKLIK_GUN"), p.periodDays, 0);
    // The newest backup is always kept.
    p.daily = number(ini, QStringLiteral("GUNLUK"), p.daily, 1);
    p.weekly = number(ini, QStringLiteral("HAFTALIK"), p.weekly, 0);
    p.monthly = number(ini, QStringLiteral("AYLIK"), p.monthly, 0);
    return p;
}

bool writePolicy(const QString &programDir, const Policy &p) {
    QDir().mkpath(settings::settingsDirectory(programDir));
    IniFile ini;
    ini.load(settingsPath(programDir));
    ini.setValue(kSection, QStringLiteral("KLASOR"), p.folder);
    ini.setValue(kSection, QStringLiteral("SIKLIK_GUN"), QString::number(p.periodDays));
    ini.setValue(kSection, QStringLiteral("GUNLUK"), QString::number(p.daily));
    ini.setValue(kSection, QStringLiteral("HAFTALIK"), QString::number(p.weekly));
    ini.setValue(kSection, QStringLiteral("AYLIK"), QString::number(p.monthly));
    return ini.save(settingsPath(programDir));
}

QString folderOf(const QString &programDir, const Policy &policy) {
    return policy.folder.isEmpty() ? defaultFolder(programDir) : policy.folder;
}

QString readFailure(const QString &programDir) {
    IniFile ini;
    ini.load(settingsPath(programDir));
    return ini.value(kFailureSection, QStringLiteral("METIN"));
}

void writeFailure(const QString &programDir, const QString &text) {
    QDir().mkpath(settings::settingsDirectory(programDir));
    IniFile ini;
    ini.load(settingsPath(programDir));
    if (text.isEmpty() && !ini.contains(kFailureSection, QStringLiteral("METIN")))
        return;
    // One line: the file keeps a value per line.
    QString oneLine = text;
    oneLine.replace(u'\n', u' ');
    ini.setValue(kFailureSection, QStringLiteral("METIN"), oneLine);
    ini.save(settingsPath(programDir));
}

// ---------------------------------------------------------------- names and rotation

QString fileName(const QString &company, const QDateTime &when, const QString &label) {
    QString name = safeName(company) + u'_' + when.toString(kStampFormat);
    if (!label.isEmpty())
        name += u'_' + label;
    return name + kExtension;
}

std::optional<Entry> parse(const QString &path) {
    static const QRegularExpression pattern(
        QStringLiteral("^(.+)_(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(?:_([A-Za-z]+))?\\.fbk$"));
    const QFileInfo info(path);
    const QRegularExpressionMatch m = pattern.match(info.fileName());
    if (!m.hasMatch())
        return std::nullopt;
    const QDateTime when = QDateTime::fromString(m.captured(2), kStampFormat);
    if (!when.isValid())
        return std::nullopt;
    Entry e;
    e.path = info.absoluteFilePath();
    e.company = m.captured(1);
    e.when = when;
    e.label = m.captured(3);
    e.size = info.size();
    return e;
}

QList<Entry> list(const QString &folder, const QString &company) {
    QList<Entry> out;
    const QString wanted = company.isEmpty() ? QString() : safeName(company);
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*") + kExtension}, QDir::Files | QDir::Readable);
    for (const QFileInfo &f : files) {
        const auto e = parse(f.absoluteFilePath());
        if (e && (wanted.isEmpty() || e->company == wanted))
            out << *e;
    }
    std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) {
        return a.when != b.when ? a.when > b.when : a.path > b.path;
    });
    return out;
}

QStringList expired(const QList<Entry> &entries, const Policy &policy) {
    QSet<QDate> days;
    QSet<int> weeks, months;
    QStringList out;
    for (const Entry &e : entries) {
        if (!e.label.isEmpty())
            continue;
        const QDate d = e.when.date();
        int weekYear = 0;
        const int week = d.weekNumber(&weekYear);
        const int weekKey = weekYear * 100 + week;
        const int monthKey = d.year() * 100 + d.month();
        bool keep = false;
        // Newest first: the first backup met of a period is that period's newest.
        if (!days.contains(d) && days.size() < std::max(1, policy.daily)) {
            days.insert(d);
            keep = true;
        }
        if (!weeks.contains(weekKey) && weeks.size() < policy.weekly) {
            weeks.insert(weekKey);
            keep = true;
        }
        if (!months.contains(monthKey) && months.size() < policy.monthly) {
            months.insert(monthKey);
            keep = true;
        }
        if (!keep)
            out << e.path;
    }
    return out;
}

QStringList rotate(const QString &folder, const QString &company, const Policy &policy) {
    QStringList removed;
    for (const QString &path : expired(list(folder, company), policy)) {
        if (QFile::remove(path))
            removed << path;
    }
    return removed;
}

bool isDue(const QString &folder, const QString &company, const Policy &policy, const QDateTime &now) {
    if (policy.periodDays <= 0)
        return false;
    const QList<Entry> entries = list(folder, company);
    return entries.isEmpty() || entries.first().when.addDays(policy.periodDays) <= now;
}

// ---------------------------------------------------------------- backup and restore

QString make(const DatabaseSettings &s, const QString &dataYol, const QString &company, const QString &folder,
             const Progress &progress, const QString &label, const QDateTime &when) {
    const QString database = settings::companyDatabaseName(s.directory, dataYol);
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Yedek alınamadı: yedek klasörü açılamadı: %1").arg(native(folder)));
    QDateTime stamp = when;
    QString target;
    do {
        target = QDir(folder).absoluteFilePath(fileName(company, stamp, label));
        stamp = stamp.addSecs(1);
    } while (QFileInfo::exists(target) || QFileInfo::exists(target + kPartSuffix));
    const QString part = target + kPartSuffix;
    try {
        if (progress)
            progress(QStringLiteral("Yedek yazılıyor: %1").arg(native(target)));
        try {
            backupTo(s, database, part, progress);
        } catch (const std::exception &e) {
            fail(QStringLiteral("Yedek dosyası yazılamadı."), e);
        }
        // No more readable than the databases themselves: every figure of the company is in it.
        QFile::setPermissions(part,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        if (progress)
            progress(QStringLiteral("Yedek doğrulanıyor..."));
        verify(s, part, progress);
        if (!QFile::rename(part, target))
            throw Error(QStringLiteral("Doğrulanan yedek son adına çevrilemedi: %1").arg(native(target)));
    } catch (const Error &e) {
        QFile::remove(part);
        throw Error(QStringLiteral("Yedek alınamadı. %1 Veri tabanına dokunulmadı; yarım kalan yedek dosyası "
                                   "silindi.")
                        .arg(e.message()),
                    e.details());
    }
    if (progress)
        progress(QStringLiteral("Yedek hazır: %1").arg(native(target)));
    return target;
}

void verify(const DatabaseSettings &s, const QString &backupFile, const Progress &progress) {
    Scratch scratch(s, QStringLiteral("dogrulama"));
    restoreAndValidate(s, backupFile, scratch.name(), progress);
}

void restoreNew(const DatabaseSettings &s, const QString &backupFile, const QString &dataYol,
                const Progress &progress) {
    const QString target = settings::companyDatabaseName(s.directory, dataYol);
    if (databaseExists(s, target))
        throw Error(
            QStringLiteral("Geri yükleme yapılmadı: bu adda bir veri tabanı zaten var: %1").arg(target));
    try {
        restoreAndValidate(s, backupFile, target, progress);
    } catch (const Error &e) {
        // It did not exist before: whatever is there now is this restore's.
        removeDatabase(s, target);
        throw Error(QStringLiteral("Geri yükleme yapılamadı. %1").arg(e.message()), e.details());
    }
}

void replace(const DatabaseSettings &s, const QString &backupFile, const QString &dataYol,
             const Progress &progress) {
    const QString target = settings::companyDatabaseName(s.directory, dataYol);
    const auto failed = [](const Error &e, const QString &after) {
        return Error(QStringLiteral("Geri yükleme yapılamadı. %1 %2").arg(e.message(), after), e.details());
    };
    if (fb::Service::isRemote(target)) {
        // The files of a server cannot be renamed from here: the backup is proved on a scratch
        // database first, then restored over the company's database by the server.
        try {
            verify(s, backupFile, progress);
        } catch (const Error &e) {
            throw failed(e, QStringLiteral("Şirketin veri tabanına dokunulmadı."));
        }
        try {
            restoreTo(s, backupFile, target, true, progress);
            validate(s, target, progress);
        } catch (const std::exception &e) {
            try {
                fail(QStringLiteral("Sunucu yedeği şirketin veri tabanının üzerine yükleyemedi."), e);
            } catch (const Error &wrapped) {
                throw failed(wrapped, QStringLiteral("Geri yüklemeden önce alınan yedekten dönülebilir."));
            }
        }
        return;
    }
    Scratch scratch(s, QStringLiteral("geri_yukleme"));
    try {
        restoreAndValidate(s, backupFile, scratch.name(), progress);
    } catch (const Error &e) {
        throw failed(e, QStringLiteral("Şirketin veri tabanına dokunulmadı."));
    }
    // Within one directory a rename is one step: the company's file is the old one or the
    // restored one, never a mixture.
    const QString old = target + QStringLiteral(".eski_") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QFile::rename(target, old))
        throw Error(
            QStringLiteral("Geri yükleme yapılamadı: şirketin veri tabanı dosyası yerinden alınamadı: %1. "
                           "Şirketin veri tabanına dokunulmadı.")
                .arg(native(target)));
    if (!QFile::rename(scratch.name(), target)) {
        QFile::rename(old, target);
        throw Error(QStringLiteral("Geri yükleme yapılamadı: geri yüklenen veri tabanı yerine konamadı: %1. "
                                   "Şirketin veri tabanına dokunulmadı.")
                        .arg(native(target)));
    }
    scratch.keep();
    QFile::remove(old);
    if (progress)
        progress(QStringLiteral("Geri yükleme tamamlandı."));
}

} // namespace lactora::backup
