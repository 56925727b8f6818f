// Creates an installation: registry, template company database, settings file and, on
// request, a demo company. The first user's password is read from standard input.
#include "Error.h"
#include "Installation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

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
        const QStringList skipped = lactora::install(o, [&](const QString &s) { out << s << Qt::endl; });
        for (const QString &s : skipped)
            out << s << Qt::endl;
        out << "Kurulum tamam: " << QDir::toNativeSeparators(o.programDir) << Qt::endl;
    } catch (const lactora::Error &e) {
        std::fprintf(stderr, "Hata: %s\n", e.what());
        return 1;
    }
    return 0;
}
