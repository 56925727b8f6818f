/*
 * Turns SQL scripts compiled into the program as Qt resources into new databases: the script text
 * is read, split into statements and run over the same connection that created the database.
 * Company databases then get further installers over that connection, while the registry gets its
 * script alone.
 */
#include "SchemaFiles.h"

#include "AccountBalances.h"
#include "ChangeHistory.h"
#include "DailyTotals.h"
#include "EmmSchema.h"
#include "Error.h"
#include "Fb.h"
#include "MonthlyTotals.h"
#include "QualitySchema.h"
#include "SqlScript.h"

#include <QFile>

// Stays outside every namespace because Q_INIT_RESOURCE declares a function that must resolve at
// global scope; repeated calls do no harm.
static void initSchemaResources() {
    Q_INIT_RESOURCE(schema);
}

namespace lactora::schema {

namespace {
QString readResource(const QString &path) {
    initSchemaResources();
    QFile f(path);
    // Without this throw, a missing resource would read as an empty script.
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Şema dosyası bulunamadı: %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

void createFromScript(const QString &name, const QString &user, const QString &password,
                      const QString &script) {
    fb::Connection c;
    c.create(name, user, password);
    runSqlStatements(c, splitSqlScript(script));
    c.close();
}
} // namespace

QString companyScript() {
    return readResource(QStringLiteral(":/db/company.sql"));
}

QString registryScript() {
    return readResource(QStringLiteral(":/db/registry.sql"));
}

void createCompanyDatabase(const QString &name, const QString &user, const QString &password) {
    fb::Connection c;
    c.create(name, user, password);
    runSqlStatements(c, splitSqlScript(companyScript()));
    quality::ensureInstalled(c);
    history::ensureInstalled(c);
    daily::ensureInstalled(c);
    balances::ensureInstalled(c);
    monthly::ensureInstalled(c);
    emm::ensureInstalled(c);
    c.close();
}

void createRegistryDatabase(const QString &name, const QString &user, const QString &password) {
    createFromScript(name, user, password, registryScript());
}

} // namespace lactora::schema
