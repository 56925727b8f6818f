// Creates an installation: registry, template company database, settings file and, on
// request, a demo company. The first user's password is read from standard input; the
// password of a server's account from the next line of it or from a file, never from the
// command line, where other users of the machine can read it.
#include "Error.h"
#include "Installation.h"
#include "RestoreFromBackups.h"
#include "Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

namespace {
// Builds the error text for an installation that ran through but did not create the requested user
// because the registry database was already there. It combines up to three facts from the report:
// that the registry was left unchanged, whether the name exists in it, and which files were
// created all the same.
QString userNotCreated(const lactora::InstallOptions &o, const lactora::InstallReport &report) {
    QString text =
        QStringLiteral("Kullanıcı %1 oluşturulmadı: firma veri tabanı %2 zaten vardı ve değiştirilmedi.")
            .arg(o.user, QDir::toNativeSeparators(lactora::settings::registryDatabaseName(o.dbDir)));
    // Compared with true and false separately, so that a value which is neither, such as an empty
    // optional, adds no sentence instead of being told as "no such user".
    if (report.userExists == true)
        text += QStringLiteral(" Bu adla bir kullanıcı orada zaten var; şifresi değiştirilmedi.");
    else if (report.userExists == false)
        text += QStringLiteral(" Bu adla bir kullanıcı orada yok; kullanıcılar programda "
                               "Kullanıcı Tanımları penceresinden eklenir.");
    // The created files are named because they remain on disk although the run ends with an error;
    // the reader has to know what is already in place before trying again.
    if (report.created.isEmpty()) {
        text += QStringLiteral(" Hiçbir şey oluşturulmadı.");
    } else {
        QStringList names;
        for (const QString &f : report.created)
            names << QDir::toNativeSeparators(f);
        text += QStringLiteral(" Oluşturulanlar: %1.").arg(names.join(QStringLiteral(", ")));
    }
    return text;
}
// One line of standard input, without its line end; false at the end of the input.
bool readLine(QString &out) {
    // getline() removes the line feed, and the loop below removes the carriage return of a Windows
    // line end, so "abc\r" becomes "abc". Blanks are kept, since they may belong to a password. An
    // empty line counts as read and gives an empty string; at the end of the input out is left as
    // it was.
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    out = QString::fromStdString(line);
    return true;
}

// The first line of a password file; throws lactora::Error when it cannot be read.
QString readPasswordFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw lactora::Error(QStringLiteral("Şifre dosyası okunamadı: %1 (%2)")
                                 .arg(QDir::toNativeSeparators(path), f.errorString()));
    // readLine() keeps the line end, which would otherwise become part of the password. An empty
    // file gives an empty string here, and main refuses that as an empty password.
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Prints the message and returns the status for a wrong command line, so that main can report and
// leave in one return statement.
int usageError(const QString &text) {
    std::fprintf(stderr, "Hata: %s\n", text.toUtf8().constData());
    return 2;
}

// Builds the installation from a folder of backups; a company left out is told, but the
// installation made of the others stands.
int buildFromBackups(const lactora::RestoreFromBackupsOptions &o) {
    QTextStream out(stdout);
    try {
        // The callback prints each step as it happens; Qt::endl flushes, so a long restore shows
        // its progress. It holds a reference to out, which therefore has to outlive the call.
        const lactora::RestoreFromBackupsReport report =
            lactora::restoreFromBackups(o, [&](const QString &s) { out << s.trimmed() << Qt::endl; });
        out << "Kurulum yedeği: " << QDir::toNativeSeparators(report.registryBackup) << Qt::endl;
        out << "Geri yüklenen şirketler: " << report.restored.join(QStringLiteral(", ")) << Qt::endl;
        out << "Kullanıcılar: " << report.users.join(QStringLiteral(", ")) << Qt::endl;
        out.flush();
        // Companies left out are warnings on stderr and do not change the exit status: a script
        // sees 0 and has to read stderr to learn of them.
        for (const QString &left : report.leftOut)
            std::fprintf(stderr, "Uyarı: %s\n", left.toUtf8().constData());
        out << "Kurulum tamam: " << QDir::toNativeSeparators(o.programDir) << Qt::endl;
    } catch (const lactora::Error &e) {
        out.flush();
        std::fprintf(stderr, "Hata: %s\n", e.what());
        // The details are printed on a line of their own, and only when there are any, so the main
        // message is not followed by a blank line.
        if (!e.details().isEmpty())
            std::fprintf(stderr, "%s\n", e.details().toUtf8().constData());
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lactora-setup"));
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Keta Lactora kurulumu: veri tabanlarını ve ayar dosyasını oluşturur. "
                       "İlk kullanıcının şifresi standart girişin ilk satırından okunur."));
    p.addHelpOption();
    QCommandLineOption programDir(QStringLiteral("program-dir"), QStringLiteral("Programın dizini."),
                                  QStringLiteral("DIR"));
    QCommandLineOption dbDir(QStringLiteral("db-dir"),
                             QStringLiteral("Veri tabanı dizini (veya sunucu:/yol)."), QStringLiteral("DIR"));
    QCommandLineOption user(QStringLiteral("user"), QStringLiteral("İlk kullanıcının adı."),
                            QStringLiteral("NAME"));
    QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Örnek verili bir şirket de oluşturur."));
    QCommandLineOption company(QStringLiteral("company"),
                               QStringLiteral("Şablondan oluşturulacak ilk şirketin kodu."),
                               QStringLiteral("CODE"));
    QCommandLineOption companyTitle(QStringLiteral("company-title"),
                                    QStringLiteral("İlk şirketin adı (verilmezse kodu)."),
                                    QStringLiteral("TITLE"));
    QCommandLineOption dbUser(QStringLiteral("db-user"),
                              QStringLiteral("Veri tabanı sunucusundaki hesabın adı (verilmezse SYSDBA)."),
                              QStringLiteral("NAME"));
    QCommandLineOption dbPasswordStdin(
        QStringLiteral("db-password-stdin"),
        QStringLiteral("Sunucu hesabının şifresi standart girişin ikinci satırından (--from-backups ile "
                       "ilk satırından) okunur."));
    QCommandLineOption dbPasswordFile(
        QStringLiteral("db-password-file"),
        QStringLiteral("Sunucu hesabının şifresi bu dosyanın ilk satırından okunur."),
        QStringLiteral("PATH"));
    QCommandLineOption fromBackups(
        QStringLiteral("from-backups"),
        QStringLiteral("Kurulumu bu yedek klasöründen kurar: kullanıcılar, şirketler ve her şirketin en yeni "
                       "yedeği. Kullanıcı adı ve şifre istenmez."),
        QStringLiteral("FOLDER"));
    // Only to refuse it with a word on what to use instead.
    QCommandLineOption dbPasswordArgument(QStringLiteral("db-password"), QString(),
                                          QStringLiteral("PASSWORD"));
    // The option stays known to the parser, so using it reaches the explanation below instead of a
    // plain unknown-option error, but the help does not offer it.
    dbPasswordArgument.setFlags(QCommandLineOption::HiddenFromHelp);
    p.addOptions({programDir, dbDir, user, demo, company, companyTitle, dbUser, dbPasswordStdin,
                  dbPasswordFile, dbPasswordArgument, fromBackups});
    // process() ends the program itself for --help and for options it does not know, so everything
    // below can count on a parsed command line.
    p.process(app);
    if (p.isSet(dbPasswordArgument))
        return usageError(QStringLiteral("Şifre komut satırında verilmez: makinedeki herkes görebilir. "
                                         "--db-password-stdin ya da --db-password-file kullanınız."));
    // Either --user or --from-backups must be present. Giving both passes this test and is refused
    // further down, with a message that says why.
    if (!p.isSet(programDir) || !p.isSet(dbDir) || (!p.isSet(user) && !p.isSet(fromBackups))) {
        std::fprintf(stderr, "%s\n", qPrintable(p.helpText()));
        return 2;
    }
    if (p.isSet(dbPasswordStdin) && p.isSet(dbPasswordFile))
        return usageError(
            QStringLiteral("--db-password-stdin ile --db-password-file birlikte verilemez; birini seçiniz."));
    // True when either source of the server password was chosen. It guards the --db-user rule here
    // and decides later whether a password is read at all.
    const bool hasDbPassword = p.isSet(dbPasswordStdin) || p.isSet(dbPasswordFile);
    // The rule works in one direction only: a password without --db-user is accepted and goes with
    // the default account.
    if (p.isSet(dbUser) && !hasDbPassword)
        return usageError(QStringLiteral("--db-user ile hesabın şifresi de verilmeli: --db-password-stdin ya "
                                         "da --db-password-file."));

    // The backups bring their own users and companies, so options that would create others are
    // refused rather than silently ignored.
    if (p.isSet(fromBackups) && (p.isSet(user) || p.isSet(demo) || p.isSet(company)))
        return usageError(
            QStringLiteral("--from-backups ile --user, --demo ve --company verilmez: kullanıcılar "
                           "ve şirketler yedekten gelir."));

    lactora::InstallOptions o;
    o.programDir = QDir(p.value(programDir)).absolutePath();
    o.dbDir = p.value(dbDir);
    // A value such as "sunucu:/yol" names a directory on a server and must not be resolved against
    // this machine's working directory. A value starting with a slash is local even if it contains
    // a colon, and a relative one such as "data" is made absolute.
    if (!o.dbDir.contains(u':') || o.dbDir.startsWith(u'/'))
        o.dbDir = QDir(o.dbDir).absolutePath();
    o.user = p.value(user);
    // Restoring from backups asks for no first user: the server's password is the first line.
    if (!p.isSet(fromBackups))
        readLine(o.password);
    o.demo = p.isSet(demo);
    o.companyCode = p.value(company);
    o.companyTitle = p.value(companyTitle);
    // Assigned only when given, so that the default account in InstallOptions is not overwritten
    // with an empty name.
    if (p.isSet(dbUser))
        o.dbUser = p.value(dbUser);
    // This has to stay after the first user's password is read: both can come from standard input,
    // and the order of the reads decides which line is which. With --from-backups no user password
    // was read, so the server's password is the first line.
    if (hasDbPassword) {
        try {
            if (p.isSet(dbPasswordFile))
                o.dbPassword = readPasswordFile(p.value(dbPasswordFile));
            else if (!readLine(o.dbPassword))
                o.dbPassword.clear();
        } catch (const lactora::Error &e) {
            return usageError(e.message());
        }
        // Catches an empty file, an empty line and an input that ended too early with one test,
        // before any connection is tried.
        if (o.dbPassword.isEmpty())
            return usageError(QStringLiteral("Sunucu hesabının şifresi boş olamaz."));
        // The name can be empty when --db-user was given with an empty value.
        if (o.dbUser.isEmpty())
            return usageError(QStringLiteral("Sunucu hesabının adı boş olamaz."));
    }
    // The restore takes only the directories and the server account. It returns from here, so the
    // ordinary installation below never runs together with it.
    if (p.isSet(fromBackups)) {
        lactora::RestoreFromBackupsOptions r;
        r.programDir = o.programDir;
        r.backupFolder = QDir(p.value(fromBackups)).absolutePath();
        r.dbDir = o.dbDir;
        r.dbUser = o.dbUser;
        r.dbPassword = o.dbPassword;
        return buildFromBackups(r);
    }
    QTextStream out(stdout);
    try {
        // Progress is printed through the callback while install() works; the report is available
        // only afterwards and decides whether the run counts as finished.
        const lactora::InstallReport report =
            lactora::install(o, [&](const QString &s) { out << s << Qt::endl; });
        for (const QString &s : report.skipped)
            out << s << Qt::endl;
        // install() returns normally in this case instead of throwing, so it needs a test of its
        // own. Without it the run would end with the success message and status 0.
        if (!report.userCreated) {
            // The user asked for cannot log in with what was given: not a finished installation.
            out.flush();
            std::fprintf(stderr, "Hata: %s\n", userNotCreated(o, report).toUtf8().constData());
            return 1;
        }
        out << "Kurulum tamam: " << QDir::toNativeSeparators(o.programDir) << Qt::endl;
    } catch (const lactora::Error &e) {
        // Progress lines were each ended with Qt::endl and are already flushed, so the error
        // appears after them when both streams go to the same terminal.
        std::fprintf(stderr, "Hata: %s\n", e.what());
        // A command line has room for the engine's own words too.
        if (!e.details().isEmpty())
            std::fprintf(stderr, "%s\n", e.details().toUtf8().constData());
        return 1;
    }
    return 0;
}
