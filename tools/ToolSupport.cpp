/*
 * Gives the command-line programs their error output and their access to the registry of
 * companies. A caller reads the whole list once and then looks codes up in it, without going back
 * to the database.
 */
#include "ToolSupport.h"

#include "Fb.h"
#include "Settings.h"

#include <cstdio>

namespace lactora::tools {

void printError(const QString &text, const QString &details) {
    std::fprintf(stderr, "Hata: %s\n", text.toUtf8().constData());
    if (!details.isEmpty())
        std::fprintf(stderr, "%s\n", details.toUtf8().constData());
}

QList<RegisteredCompany> registeredCompanies(const DatabaseSettings &s) {
    fb::Connection c;
    c.open(settings::registryDatabaseName(s.directory), s.user, s.password);
    fb::Transaction tr(c);
    auto st = c.statement(QStringLiteral("select FIRMA_KODU, DATA_YOL from FIRMA_TANIM order by ID"), tr);
    st->open(tr);
    QList<RegisteredCompany> out;
    // Columns 0 and 1 follow the order of the select list above.
    while (st->fetch())
        out << RegisteredCompany{st->value(0).toString(), st->value(1).toString()};
    return out;
}

std::optional<RegisteredCompany> findCompany(const QList<RegisteredCompany> &companies, const QString &code) {
    for (const RegisteredCompany &c : companies) {
        // Only the stored code is trimmed, so blanks around it don't matter, while blanks in the
        // code asked for do.
        if (c.code.trimmed().compare(code, Qt::CaseInsensitive) == 0)
            return c;
    }
    return std::nullopt;
}

} // namespace lactora::tools
