// Another desktop of the same installation: runs one statement in a database and commits.
// Usage: lactora-another-desktop DATABASE SQL (account in LACTORA_OTHER_USER/PASSWORD).

#include "Fb.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    try {
        lactora::fb::Connection c;
        c.open(QString::fromLocal8Bit(argv[1]), qEnvironmentVariable("LACTORA_OTHER_USER"),
               qEnvironmentVariable("LACTORA_OTHER_PASSWORD"));
        lactora::fb::Transaction t(c);
        c.executeImmediate(QString::fromLocal8Bit(argv[2]), t);
        t.commit();
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
