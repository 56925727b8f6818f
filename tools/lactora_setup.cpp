// Creates an installation: registry, template company database, settings file and, on
// request, a demo company. The first user's password is read from standard input.
#include "Error.h"
#include "Installation.h"
#include "Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

namespace {
QString userNotCreated(const lactora::InstallOptions &o, const lactora::InstallReport &report) {
    QString text =
        QStringLiteral("Kullanıcı %1 oluşturulmadı: firma veri tabanı %2 zaten vardı ve değiştirilmedi.")
            .arg(o.user, QDir::toNativeSeparators(lactora::settings::registryDatabaseName(o.dbDir)));
    if (report.userExists == true)
        text += QStringLiteral(" Bu adla bir kullanıcı orada zaten var; şifresi değiştirilmedi.");
    else if (report.userExists == false)
        text += QStringLiteral(" Bu adla bir kullanıcı orada yok; kullanıcılar programda "
                               "Kullanıcı Tanımları penceresinden eklenir.");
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
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lactora-setup"));
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Keta Lactora kurulumu: veri tabanlarını ve ayar dosyasını oluşturur. "
                       "İlk kullanıcının şifresi standart girişten okunur."));
    p.addHelpOption();
    QCommandLineOption programDir(QStringLiteral("program-dir"), QStringLiteral("Programın dizini."),
                                  QStringLiteral("DIR"));
    QCommandLineOption dbDir(QStringLiteral("db-dir"),
                             QStringLiteral("Veri tabanı dizini (veya sunucu:/yol)."), QStringLiteral("DIR"));
    QCommandLineOption user(QStringLiteral("user"), QStringLiteral("İlk kullanıcının adı."),
                            QStringLiteral("NAME"));
    QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Örnek verili bir şirket de oluşturur."));
    p.addOptions({programDir, dbDir, user, demo});
    p.process(app);
    if (!p.isSet(programDir) || !p.isSet(dbDir) || !p.isSet(user)) {
        std::fprintf(stderr, "%s\n", qPrintable(p.helpText()));
        return 2;
    }
    std::string line;
    std::getline(std::cin, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();

    lactora::InstallOptions o;
    o.programDir = QDir(p.value(programDir)).absolutePath();
    o.dbDir = p.value(dbDir);
    if (!o.dbDir.contains(u':') || o.dbDir.startsWith(u'/'))
        o.dbDir = QDir(o.dbDir).absolutePath();
    o.user = p.value(user);
    o.password = QString::fromStdString(line);
    o.demo = p.isSet(demo);
    QTextStream out(stdout);
    try {
        const lactora::InstallReport report =
            lactora::install(o, [&](const QString &s) { out << s << Qt::endl; });
        for (const QString &s : report.skipped)
            out << s << Qt::endl;
        if (!report.userCreated) {
            // The user asked for cannot log in with what was given: not a finished installation.
            out.flush();
            std::fprintf(stderr, "Hata: %s\n", userNotCreated(o, report).toUtf8().constData());
            return 1;
        }
        out << "Kurulum tamam: " << QDir::toNativeSeparators(o.programDir) << Qt::endl;
    } catch (const lactora::Error &e) {
        std::fprintf(stderr, "Hata: %s\n", e.what());
        // A command line has room for the engine's own words too.
        if (!e.details().isEmpty())
            std::fprintf(stderr, "%s\n", e.details().toUtf8().constData());
        return 1;
    }
    return 0;
}
