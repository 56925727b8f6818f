#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace lactora {
struct DatabaseSettings;
}

// What the command-line programs share: how they report an error, and the companies of the
// registry they work on.
namespace lactora::tools {

// "Hata: ..." on standard error, with the engine's own words on the next lines.
void printError(const QString &text, const QString &details = {});

struct RegisteredCompany {
    QString code;
    QString dataYol;
};
// The registry's companies in the order they were registered.
QList<RegisteredCompany> registeredCompanies(const DatabaseSettings &s);
// The first company of that code, letter case ignored.
std::optional<RegisteredCompany> findCompany(const QList<RegisteredCompany> &companies, const QString &code);

} // namespace lactora::tools
