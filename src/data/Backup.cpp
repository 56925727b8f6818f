/*
 * Takes backups of Firebird databases through the engine's service interface, proves each one by
 * restoring it, thins out old ones and puts them back. A new backup is written under a temporary
 * name, restored into a scratch database, validated, and given its final name after that. No
 * catalogue is kept: company, time and label live in the file name, so listing, rotation and the
 * test for a due backup all work by parsing names. Local databases are handled as files, remote
 * ones through the server, and the steps differ accordingly. Low-level errors are wrapped on the
 * way up, so the user reads which step failed and what state the data is in.
 */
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
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <ibase.h>

namespace lactora::backup {

namespace {

const QString kSection = QStringLiteral("YEDEK");
const QString kFailureSection = QStringLiteral("SON_HATA");
// Goes into file names, so it has no colon, which Windows refuses there. fileName() writes it and
// parse() reads it back; changing it makes existing backups unreadable to list() and rotation.
const QString kStampFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

QString native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// A missing or non-numeric value gives the fallback, while a number that is too small is raised to
// the minimum: with minimum 1, "abc" gives the fallback and "0" gives 1.
int number(const IniFile &ini, const QString &key, int fallback, int minimum) {
    bool ok = false;
    const int n = ini.value(kSection, key).trimmed().toInt(&ok);
    return ok ? std::max(n, minimum) : fallback;
}

// Replaces blanks, control characters and those Windows forbids in file names, so "Ege/Gida Ltd"
// becomes "Ege_Gida_Ltd". The result is at least one character long, because the pattern in
// parse() needs something before the stamp.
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
    // Our own errors carry a message and details, and both are kept under the new message; other
    // exceptions have just what().
    if (const auto *err = dynamic_cast<const lactora::Error *>(&e))
        details = err->details().isEmpty() ? err->message() : err->message() + u'\n' + err->details();
    else
        details = QString::fromUtf8(e.what());
    throw Error(what, details);
}

bool databaseExists(const DatabaseSettings &s, const QString &database) {
    if (!fb::Service::isRemote(database))
        return QFileInfo::exists(database);
    // A server's files cannot be seen from here, so opening a connection is the test.
    try {
        fb::Connection probe;
        probe.open(database, s.user, s.password);
        return true;
    } catch (const fb::Error &) {
        return false;
    }
}

// Best effort, with no result: it runs from a destructor and while another error is being
// reported, where an engine error of its own would get in the way.
void removeDatabase(const DatabaseSettings &s, const QString &database) {
    if (!fb::Service::isRemote(database)) {
        QFile::remove(database);
        return;
    }
    // A failed restore leaves the server's database shut down, held by the service for a
    // moment after it ended: the drop is tried again while it says so.
    for (int attempt = 0;; ++attempt) {
        try {
            fb::dropDatabase(database, s.user, s.password);
            return;
        } catch (const fb::DbError &e) {
            // Being shut down is the one error worth waiting for. Attempts 0 to 39 are each
            // followed by 250 ms, so the drop is given up after 41 tries and about 10 seconds of
            // waiting.
            if (!e.hasCode(isc_shutdown) || attempt == 40)
                return; // never made, already gone, or not ours to drop
        } catch (const fb::Error &) {
            return;
        }
        QThread::msleep(250);
    }
}

// A database made only to check a backup, removed whatever happens.
class Scratch {
public:
    // Chooses a name and creates nothing; the restore makes the database. The random part keeps
    // two checks running at once apart, and s.directory puts the scratch file where replace() can
    // rename it into place.
    Scratch(const DatabaseSettings &s, const QString &purpose)
        : s_(s), name_(settings::joinPath(
                     s.directory,
                     QStringLiteral("_%1_%2.FDB").arg(purpose, QUuid::createUuid().toString(QUuid::Id128)))) {
    }
    // Also runs when a restore throws halfway, and so clears a half-made database too.
    ~Scratch() {
        if (!kept_)
            removeDatabase(s_, name_);
    }
    // A copy would remove the same database a second time, or remove one that the other copy was
    // told to keep.
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    const QString &name() const { return name_; }
    void keep() { kept_ = true; }

private:
    // A reference, not a copy: the settings must outlive this object, since the destructor still
    // needs the login.
    const DatabaseSettings &s_;
    QString name_;
    bool kept_ = false;
};

// Two routes to the same file. The local engine is given the path and writes there; a remote
// server sends the backup as the output of the service, and run() stores it in the file.
void backupTo(const DatabaseSettings &s, const QString &database, const QString &file,
              const Progress &progress) {
    fb::Service svc(database, s.user, s.password);
    fb::ServiceRequest r(isc_action_svc_backup);
    r.text(isc_spb_dbname, fb::Service::enginePath(database));
    if (!fb::Service::isRemote(database)) {
        // The embedded engine writes the file itself.
        r.text(isc_spb_bkp_file, native(QFileInfo(file).absoluteFilePath()));
        // Progress lines are asked for on this route alone: on the other one the service's output
        // is the backup itself.
        r.flag(isc_spb_verbose);
        svc.start(r);
        svc.run(progress);
        return;
    }
    // A server writes to its own disks: the backup comes over the connection instead, so
    // that it lands in the folder of this computer.
    QFile out(file);
    // Opened before the service starts, so that a folder that cannot be written to fails without
    // putting the server to work.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Yedek dosyası açılamadı: %1 (%2)").arg(native(file), out.errorString()));
    r.text(isc_spb_bkp_file, QStringLiteral("stdout"));
    svc.start(r);
    if (progress)
        progress(QStringLiteral("Yedek sunucudan alınıyor..."));
    svc.run(progress, nullptr, &out);
    // Buffered bytes may meet a full disk only here, and close() returns no result, so the flush
    // has to be checked first.
    if (!out.flush())
        throw Error(QStringLiteral("Yedek dosyası yazılamadı: %1 (%2)").arg(native(file), out.errorString()));
    out.close();
}

// With replaceExisting false the engine refuses a database that is already there; with true it
// overwrites it. On failure a partly restored database can remain, and the caller has to deal with
// it.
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
    // Matches whole words: "error" or "errors" in a line marks it, unless noErrors finds a zero
    // count there.
    static const QRegularExpression errorLine(QStringLiteral("\\berrors?\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The word boundary before the 0 matters: "0 errors" is let through, but in "10 errors" the 0
    // follows another digit, so that line still counts as an error.
    static const QRegularExpression noErrors(QStringLiteral("\\b0\\s+errors?\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    fb::Service svc(database, s.user, s.password);
    fb::ServiceRequest r(isc_action_svc_validate);
    r.text(isc_spb_dbname, fb::Service::enginePath(database));
    svc.start(r);
    QStringList errors;
    // Each line goes to the caller's progress and is examined as well. Nothing is thrown from
    // inside the callback, so the validation runs to its end and the error lists all the lines
    // found.
    svc.run([&](const QString &line) {
        if (progress)
            progress(line);
        if (errorLine.match(line).hasMatch() && !noErrors.match(line).hasMatch())
            errors << line.trimmed();
    });
    if (!errors.isEmpty())
        throw Error(QStringLiteral("Veri tabanı doğrulamasında hata bulundu."), errors.join(u'\n'));
}

// Expects that `database` does not exist yet. It leaves the database behind on success and on
// failure alike: Scratch or restoreDatabase() does the removing.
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

// The result of load() is not checked: without a settings file the numbers keep the defaults of
// Policy and the folder stays empty, which folderOf() turns into the default folder.
Policy readPolicy(const QString &programDir) {
    IniFile ini;
    ini.load(settingsPath(programDir));
    Policy p;
    p.folder = ini.value(kSection, QStringLiteral("KLASOR")).trimmed();
    // Zero is allowed and switches the periodic backup off, see isDue().
    p.periodDays = number(ini, QStringLiteral("SIKLIK_GUN"), p.periodDays, 0);
    // The newest backup is always kept.
    p.daily = number(ini, QStringLiteral("GUNLUK"), p.daily, 1);
    // Zero weeks or months is allowed: that rule then keeps nothing of its own.
    p.weekly = number(ini, QStringLiteral("HAFTALIK"), p.weekly, 0);
    p.monthly = number(ini, QStringLiteral("AYLIK"), p.monthly, 0);
    return p;
}

bool writePolicy(const QString &programDir, const Policy &p) {
    QDir().mkpath(settings::settingsDirectory(programDir));
    IniFile ini;
    // Loaded before it is changed, because the same file also holds the last failure, which saving
    // a fresh file would lose.
    ini.load(settingsPath(programDir));
    ini.setValue(kSection, QStringLiteral("KLASOR"), p.folder);
    ini.setValue(kSection, QStringLiteral("SIKLIK_GUN"), QString::number(p.periodDays));
    ini.setValue(kSection, QStringLiteral("GUNLUK"), QString::number(p.daily));
    ini.setValue(kSection, QStringLiteral("HAFTALIK"), QString::number(p.weekly));
    ini.setValue(kSection, QStringLiteral("AYLIK"), QString::number(p.monthly));
    return ini.save(settingsPath(programDir));
}

// The default is worked out at each call, so an installation that leaves the folder empty follows
// its program directory when that moves.
QString folderOf(const QString &programDir, const Policy &policy) {
    return policy.folder.isEmpty() ? defaultFolder(programDir) : policy.folder;
}

QString readFailure(const QString &programDir) {
    IniFile ini;
    ini.load(settingsPath(programDir));
    return ini.value(kFailureSection, QStringLiteral("METIN"));
}

// An empty text clears the failure. The policy in the same file survives because the file is
// loaded first.
void writeFailure(const QString &programDir, const QString &text) {
    QDir().mkpath(settings::settingsDirectory(programDir));
    IniFile ini;
    ini.load(settingsPath(programDir));
    // With no failure on record there is nothing to clear, so a successful run does not create or
    // rewrite the settings file.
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
    // For company "Ege Gida" on 5 March 2024 at 14:07:09 with label "elle" the name starts
    // "Ege_Gida_2024-03-05_14-07-09_elle". A label must consist of the letters A to Z in either
    // case, or parse() will not recognise the file.
    QString name = safeName(company) + u'_' + when.toString(kStampFormat);
    if (!label.isEmpty())
        name += u'_' + label;
    return name + kExtension;
}

std::optional<Entry> parse(const QString &path) {
    // The first group is greedy, so a company name may itself contain underscores:
    // "Ege_Gida_2024-03-05_14-07-09.fbk" gives "Ege_Gida". The pattern ends at the extension,
    // which keeps files still under their ".part" name out of the lists.
    static const QRegularExpression pattern(
        QStringLiteral("^(.+)_(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(?:_([A-Za-z]+))?\\.fbk$"));
    const QFileInfo info(path);
    const QRegularExpressionMatch m = pattern.match(info.fileName());
    if (!m.hasMatch())
        return std::nullopt;
    const QDateTime when = QDateTime::fromString(m.captured(2), kStampFormat);
    // The pattern checks digits only; a stamp such as 2024-02-31 passes it and is turned away
    // here.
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
    // Names on disk hold the safe form, so the company is converted the same way before comparing.
    // An empty company selects the backups of all companies.
    const QString wanted = company.isEmpty() ? QString() : safeName(company);
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*") + kExtension}, QDir::Files | QDir::Readable);
    for (const QFileInfo &f : files) {
        const auto e = parse(f.absoluteFilePath());
        if (e && (wanted.isEmpty() || e->company == wanted))
            out << *e;
    }
    // Newest first is a promise to the callers: expired() relies on it, and isDue() and
    // makeInstallation() take the first entry as the latest. The path settles equal times, so the
    // order is the same on each run.
    std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) {
        return a.when != b.when ? a.when > b.when : a.path > b.path;
    });
    return out;
}

// Entries must come newest first. With daily 2, weekly 1 and monthly 2, take backups of 5 March
// 2024 at 10:00 and 09:00, 4 March and 20 February. The first fills a day, the week and a month;
// the second adds no new period and expires; 4 March is the second day; 20 February is the second
// month. The limits count periods that have a backup, not calendar days, so a long pause does not
// empty the folder.
QStringList expired(const QList<Entry> &entries, const Policy &policy) {
    QSet<QDate> days;
    QSet<int> weeks, months;
    QStringList out;
    for (const Entry &e : entries) {
        // A labelled backup does not expire and takes no place from the others.
        if (!e.label.isEmpty())
            continue;
        const QDate d = e.when.date();
        int weekYear = 0;
        // Weeks can belong to a different year than their date: 30 December 2024 is in week 1 of
        // 2025 and gets key 202501. With the calendar year it would share 202401 with the first
        // week of January 2024.
        const int week = d.weekNumber(&weekYear);
        const int weekKey = weekYear * 100 + week;
        const int monthKey = d.year() * 100 + d.month();
        bool keep = false;
        // Newest first: the first backup met of a period is that period's newest.
        if (!days.contains(d) && days.size() < std::max(1, policy.daily)) {
            days.insert(d);
            keep = true;
        }
        // Tested whether or not the day rule has kept the backup, because one backup may stand for
        // its day, week and month at once.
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

// Returns the files really deleted; one that could not be removed is offered again at the next
// call. The company should not be empty, since all companies would then share one set of limits.
QStringList rotate(const QString &folder, const QString &company, const Policy &policy) {
    QStringList removed;
    for (const QString &path : expired(list(folder, company), policy)) {
        if (QFile::remove(path))
            removed << path;
    }
    return removed;
}

// Counts from the newest backup, labelled ones included. With a period of 1 and a last backup on 5
// March at 18:00, the next is due from 6 March at 18:00. No backup at all means due at once.
bool isDue(const QString &folder, const QString &company, const Policy &policy, const QDateTime &now) {
    if (policy.periodDays <= 0)
        return false;
    const QList<Entry> entries = list(folder, company);
    return entries.isEmpty() || entries.first().when.addDays(policy.periodDays) <= now;
}

// ---------------------------------------------------------------- backup and restore

namespace {

// Makes the folder, readable by its owner only when this makes it: a folder the user chose
// that exists already (a USB stick's, say) keeps its own rights.
void makeFolder(const QString &folder) {
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Yedek alınamadı: yedek klasörü açılamadı: %1").arg(native(folder)));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Backs `database` up into the folder under the name `nameAt` gives for the first free
// moment from `when`: written under a ".part" name, verified, then renamed.
QString writeVerified(const DatabaseSettings &s, const QString &database, const QString &folder,
                      const std::function<QString(const QDateTime &)> &nameAt, const Progress &progress,
                      const QDateTime &when) {
    makeFolder(folder);
    QDateTime stamp = when;
    QString target;
    // Looks for a free name a second at a time: if 14-07-09 is taken, 14-07-10 is tried. The
    // ".part" name must be free too, or another backup's unfinished file would be overwritten. The
    // loop ends only if nameAt puts the seconds into the name.
    do {
        target = QDir(folder).absoluteFilePath(nameAt(stamp));
        stamp = stamp.addSecs(1);
    } while (QFileInfo::exists(target) || QFileInfo::exists(target + kPartSuffix));
    const QString part = target + kPartSuffix;
    try {
        if (progress)
            progress(QStringLiteral("Yedek yazılıyor: %1").arg(native(target)));
        // Turns whatever was thrown into our Error, the type that the outer handler catches to
        // delete the partial file.
        try {
            backupTo(s, database, part, progress);
        } catch (const std::exception &e) {
            fail(QStringLiteral("Yedek dosyası yazılamadı."), e);
        }
        // Every figure of the company, or every user's password hash, is in it: its owner's only.
        QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (progress)
            progress(QStringLiteral("Yedek doğrulanıyor..."));
        // Comes before the rename, so a file gets its final name after one full restore and
        // validation have succeeded.
        verify(s, part, progress);
        if (!QFile::rename(part, target))
            throw Error(QStringLiteral("Doğrulanan yedek son adına çevrilemedi: %1").arg(native(target)));
    } catch (const Error &e) {
        // Covers a failed write, check or rename alike, so none of them leaves a large partial
        // file in the folder.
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

} // namespace

// The stamp in the returned path can be later than `when` if that second was taken, so callers
// should read the time from the path.
QString make(const DatabaseSettings &s, const QString &dataYol, const QString &company, const QString &folder,
             const Progress &progress, const QString &label, const QDateTime &when) {
    return writeVerified(
        s, settings::companyDatabaseName(s.directory, dataYol), folder,
        [&](const QDateTime &at) { return fileName(company, at, label); }, progress, when);
}

// A full restore, not a look at the file: it takes the time and the disk space of a second copy of
// the database in s.directory. The scratch database goes away on success and on failure.
void verify(const DatabaseSettings &s, const QString &backupFile, const Progress &progress) {
    Scratch scratch(s, QStringLiteral("dogrulama"));
    restoreAndValidate(s, backupFile, scratch.name(), progress);
}

void restoreNew(const DatabaseSettings &s, const QString &backupFile, const QString &dataYol,
                const Progress &progress) {
    restoreDatabase(s, backupFile, settings::companyDatabaseName(s.directory, dataYol), progress);
}

void restoreDatabase(const DatabaseSettings &s, const QString &backupFile, const QString &target,
                     const Progress &progress) {
    // Stands outside the try block: this refusal must not reach the handler below, which removes
    // the target.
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

// Both routes prove the backup before the company's database is touched. A local database is then
// exchanged by renaming files; on a server the backup is restored a second time, over the database
// in use.
void replace(const DatabaseSettings &s, const QString &backupFile, const QString &dataYol,
             const Progress &progress) {
    const QString target = settings::companyDatabaseName(s.directory, dataYol);
    // Builds the error for the caller to throw; `after` tells the user what has become of the
    // company's data.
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
            // From here the old contents are being overwritten, and this route has no copy to go
            // back to. The result is validated again because it comes from a restore of its own.
            restoreTo(s, backupFile, target, true, progress);
            validate(s, target, progress);
        } catch (const std::exception &e) {
            try {
                // Thrown and caught on the spot: fail() makes an Error of any exception, and
                // failed() needs one to add its closing sentence.
                fail(QStringLiteral("Sunucu yedeği şirketin veri tabanının üzerine yükleyemedi."), e);
            } catch (const Error &wrapped) {
                // The message points the user to a backup taken before the restore. Nothing in
                // this function takes it, so the caller must have done so.
                throw failed(wrapped, QStringLiteral("Geri yüklemeden önce alınan yedekten dönülebilir."));
            }
        }
        return;
    }
    // Declared outside the try block because the renames below still need the file; a throw from
    // any point before keep() removes it.
    Scratch scratch(s, QStringLiteral("geri_yukleme"));
    try {
        restoreAndValidate(s, backupFile, scratch.name(), progress);
    } catch (const Error &e) {
        throw failed(e, QStringLiteral("Şirketin veri tabanına dokunulmadı."));
    }
    // Within one directory a rename is one step: the company's file is the old one or the
    // restored one, never a mixture.
    const QString old = target + QStringLiteral(".eski_") + QUuid::createUuid().toString(QUuid::Id128);
    // The old file has to move first, since QFile::rename() does not overwrite an existing file.
    // It also means that the company's database must exist: without it this step fails.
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
    // The restored file now bears the company's name and nothing is left under the scratch name,
    // so the destructor has no work.
    scratch.keep();
    // Last, once the new file is in place. If it cannot be deleted, the restore still counts as
    // done and the old copy stays under its ".eski_" name.
    QFile::remove(old);
    if (progress)
        progress(QStringLiteral("Geri yükleme tamamlandı."));
}

// ---------------------------------------------------------------- the installation's own backup

namespace {
const QString kInstallationStem = QStringLiteral("Kurulum_");
const QString kDescriptionSection = QStringLiteral("KURULUM");
// For times inside the description file, where colons do no harm; file names use kStampFormat.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString companySection(int i) {
    return QStringLiteral("SIRKET_%1").arg(i);
}

// The order by ID decides the section number each company gets in the description. The backup name
// and time stay empty here and are filled in by makeInstallation().
QList<CompanyRecord> registeredCompanies(const DatabaseSettings &s) {
    fb::Connection c;
    c.open(settings::registryDatabaseName(s.directory), s.user, s.password);
    fb::Transaction tr(c);
    auto st =
        c.statement(QStringLiteral("select FIRMA_KODU, UNVANI, DATA_YOL from FIRMA_TANIM order by ID"), tr);
    st->open(tr);
    QList<CompanyRecord> out;
    while (st->fetch())
        out << CompanyRecord{
            st->value(0).toString(), st->value(1).toString(), st->value(2).toString(), {}, {}};
    return out;
}

void writeDescription(const QString &path, const Description &d) {
    // Starts empty instead of loading the file, so no company of an earlier description can linger
    // in it.
    IniFile ini;
    ini.setValue(kDescriptionSection, QStringLiteral("PROGRAM_SURUMU"), d.programVersion);
    ini.setValue(kDescriptionSection, QStringLiteral("YEDEK_ZAMANI"), d.when.toString(kTimeFormat));
    ini.setValue(kDescriptionSection, QStringLiteral("KURULUM_YEDEGI"), d.registryBackup);
    // readDescription() reads exactly this many sections, numbered from 1, so the count and the
    // loop below must agree.
    ini.setValue(kDescriptionSection, QStringLiteral("SIRKET_SAYISI"), QString::number(d.companies.size()));
    for (int i = 0; i < d.companies.size(); ++i) {
        const CompanyRecord &c = d.companies[i];
        const QString section = companySection(i + 1);
        ini.setValue(section, QStringLiteral("KOD"), c.code);
        ini.setValue(section, QStringLiteral("UNVAN"), c.title);
        ini.setValue(section, QStringLiteral("DATA_YOL"), c.dataYol);
        ini.setValue(section, QStringLiteral("YEDEK"), c.backup);
        // An empty value stands for no backup and reads back as an invalid time.
        ini.setValue(section, QStringLiteral("YEDEK_ZAMANI"),
                     c.backupTime.isValid() ? c.backupTime.toString(kTimeFormat) : QString());
    }
    const QString part = path + kPartSuffix;
    if (!ini.save(part))
        throw Error(
            QStringLiteral("Kurulumun tanımı yazılamadı: %1 (%2)").arg(native(path), ini.errorString()));
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The rename needs a free name, so an older description goes first, after the new one has been
    // written in full under its temporary name.
    QFile::remove(path);
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        throw Error(QStringLiteral("Kurulumun tanımı yazılamadı: %1").arg(native(path)));
    }
}
} // namespace

QString installationFileName(const QDateTime &when) {
    return kInstallationStem + when.toString(kStampFormat) + kInstallationExtension;
}

// Company and label stay empty in the entry. The empty label matters: expired() passes over
// labelled entries, so these take part in rotation.
std::optional<Entry> parseInstallation(const QString &path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!name.startsWith(kInstallationStem) || !name.endsWith(kInstallationExtension))
        return std::nullopt;
    const QString stamp = name.mid(kInstallationStem.size(),
                                   name.size() - kInstallationStem.size() - kInstallationExtension.size());
    const QDateTime when = QDateTime::fromString(stamp, kStampFormat);
    if (!when.isValid())
        return std::nullopt;
    Entry e;
    e.path = info.absoluteFilePath();
    e.when = when;
    e.size = info.size();
    return e;
}

QList<Entry> listInstallation(const QString &folder) {
    QList<Entry> out;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*") + kInstallationExtension},
                                                           QDir::Files | QDir::Readable);
    for (const QFileInfo &f : files) {
        if (const auto e = parseInstallation(f.absoluteFilePath()))
            out << *e;
    }
    std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) { return a.when > b.when; });
    return out;
}

// Uses the same limits as the company backups, counted separately. The description goes after its
// backup has been deleted, so a backup that could not be removed keeps its description.
QStringList rotateInstallation(const QString &folder, const Policy &policy) {
    QStringList removed;
    for (const QString &path : expired(listInstallation(folder), policy)) {
        if (QFile::remove(path)) {
            QFile::remove(descriptionPath(path));
            removed << path;
        }
    }
    return removed;
}

// Swaps the extension, so both files share a stem and rotation can find one from the other. A path
// with another ending just gets the description's extension added.
QString descriptionPath(const QString &installationBackup) {
    QString path = installationBackup;
    if (path.endsWith(kInstallationExtension))
        path.chop(kInstallationExtension.size());
    return path + kDescriptionExtension;
}

// On false `d` is unchanged. On true single values may still be empty or times invalid, as missing
// keys are not reported.
bool readDescription(const QString &path, Description &d) {
    IniFile ini;
    if (!ini.load(path))
        return false;
    d.programVersion = ini.value(kDescriptionSection, QStringLiteral("PROGRAM_SURUMU"));
    d.when =
        QDateTime::fromString(ini.value(kDescriptionSection, QStringLiteral("YEDEK_ZAMANI")), kTimeFormat);
    d.registryBackup = ini.value(kDescriptionSection, QStringLiteral("KURULUM_YEDEGI"));
    d.companies.clear();
    // A missing or unreadable count becomes 0 and gives an empty company list.
    const int count = ini.value(kDescriptionSection, QStringLiteral("SIRKET_SAYISI")).toInt();
    for (int i = 1; i <= count; ++i) {
        const QString section = companySection(i);
        d.companies << CompanyRecord{
            ini.value(section, QStringLiteral("KOD")), ini.value(section, QStringLiteral("UNVAN")),
            ini.value(section, QStringLiteral("DATA_YOL")), ini.value(section, QStringLiteral("YEDEK")),
            QDateTime::fromString(ini.value(section, QStringLiteral("YEDEK_ZAMANI")), kTimeFormat)};
    }
    return true;
}

// Call it after the companies' own backups of the same run: it notes the newest one found in the
// folder for each company, and one made later would not appear in the description.
QString makeInstallation(const DatabaseSettings &s, const QString &folder, const Progress &progress,
                         const QDateTime &when) {
    Description d;
    try {
        // Read before anything is written, so a registry that cannot be opened leaves no files
        // behind.
        d.companies = registeredCompanies(s);
    } catch (const std::exception &e) {
        fail(QStringLiteral("Kurulum yedeği alınamadı: şirketlerin listesi okunamadı."), e);
    }
    if (progress)
        progress(QStringLiteral("Kullanıcılar ve şirket listesi yedekleniyor..."));
    const QString path = writeVerified(s, settings::registryDatabaseName(s.directory), folder,
                                       installationFileName, progress, when);
    d.programVersion = QStringLiteral(LACTORA_VERSION);
    // Taken from the file name and not from `when`, because writeVerified() may have moved on to a
    // later free second. The name was built by installationFileName(), so it parses.
    d.when = parseInstallation(path)->when;
    d.registryBackup = QFileInfo(path).fileName();
    for (CompanyRecord &c : d.companies) {
        // Found by company code, so company backups must have been made with the code as their
        // `company`. A company without any keeps an empty name and time.
        const QList<Entry> kept = list(folder, c.code);
        if (!kept.isEmpty()) {
            c.backup = QFileInfo(kept.first().path).fileName();
            c.backupTime = kept.first().when;
        }
    }
    // A restore needs only the registry backup: it stays even when its description fails.
    writeDescription(descriptionPath(path), d);
    return path;
}

} // namespace lactora::backup
