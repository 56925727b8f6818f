/*
 * Builds a small working installation on disk and offers ways to change and read its databases
 * from outside the data modules. The constructor writes the settings file, the registry and the
 * DEMO company, then creates the modules unopened; openAll() connects them. The statement helpers
 * open a connection of their own for each call, so they work before openAll() and beside the open
 * modules.
 */
#include "TestInstallation.h"

#include "AnotherDesktop.h"
#include "DemoData.h"
#include "Fb.h"
#include "Installation.h"
#include "SqlHelper.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"

#include <QDir>

namespace lactora::test {

namespace {
// Committed before returning, so that transactions started afterwards on other connections can see
// the change.
void run(const QString &db, const DatabaseSettings &s, const QString &sql, const QVariantMap &params) {
    fb::Connection c;
    c.open(db, s.user, s.password);
    fb::Transaction t(c);
    Sql(c, t).exec(sql, params);
    t.commit();
}
// For reading only: the transaction is not committed here.
QVariant scalar(const QString &db, const DatabaseSettings &s, const QString &sql) {
    fb::Connection c;
    c.open(db, s.user, s.password);
    fb::Transaction t(c);
    return Sql(c, t).scalar(sql);
}
} // namespace

TestInstallation::TestInstallation() {
    context_.programDir = QDir(dbs_.localDir()).filePath(QStringLiteral("program"));
    // The directory has to exist before the settings file is written into it.
    QDir().mkpath(context_.programDir);
    settings::writeDatabaseSettings(context_.programDir, dbs_.settings());
    const QString reg = dbs_.createRegistry();
    dbs_.createCompany(QStringLiteral("DEMO"));
    {
        // The block limits this connection to the setup, so it is gone before the data modules are
        // created.
        fb::Connection c;
        c.open(reg, dbs_.settings().user, dbs_.settings().password);
        installation::addUser(c, QStringLiteral("ALI"), QStringLiteral("Gizli1"), QStringLiteral("Ali Kaya"));
        installation::addCompany(c, QStringLiteral("DEMO"), QStringLiteral("Deneme Süt Ltd."),
                                 QStringLiteral("DEMO"));
    }
    context_.database = dbs_.settings();
    firma_ = std::make_unique<TFrm_DataModule_Firma>();
    dm_ = std::make_unique<TFrm_DataModule>();
    // The context holds plain pointers; the unique_ptr members keep ownership, so the context's
    // pointers are valid only as long as this object.
    context_.firma = firma_.get();
    context_.dm = dm_.get();
}

TestInstallation::~TestInstallation() {
    // Both modules go before dbs_, whose destructor removes the directory their databases are in.
    // The destructor also has to be defined here, where the module types are complete.
    dm_.reset();
    firma_.reset();
}

void TestInstallation::company(const QString &sql, const QVariantMap &params) {
    run(settings::companyDatabaseName(dbs_.settings().directory, QStringLiteral("DEMO")), dbs_.settings(),
        sql, params);
}

void TestInstallation::companyFromAnotherDesktop(const QString &sql) {
    commitFromAnotherDesktop(settings::companyDatabaseName(dbs_.settings().directory, QStringLiteral("DEMO")),
                             dbs_.settings(), sql);
}

void TestInstallation::registry(const QString &sql, const QVariantMap &params) {
    run(settings::registryDatabaseName(dbs_.settings().directory), dbs_.settings(), sql, params);
}

void TestInstallation::fillDemo(const DemoOptions &options) {
    fb::Connection c;
    c.open(settings::companyDatabaseName(dbs_.settings().directory, QStringLiteral("DEMO")),
           dbs_.settings().user, dbs_.settings().password);
    fillDemoCompany(c, options);
    c.close();
}

QVariant TestInstallation::companyScalar(const QString &sql) {
    return scalar(settings::companyDatabaseName(dbs_.settings().directory, QStringLiteral("DEMO")),
                  dbs_.settings(), sql);
}

QVariant TestInstallation::registryScalar(const QString &sql) {
    return scalar(settings::registryDatabaseName(dbs_.settings().directory), dbs_.settings(), sql);
}

void TestInstallation::openAll() {
    // Until this has run, the modules in the context exist but have no database open.
    firma_->openRegistry(context_.database);
    dm_->openCompany(context_.database, QStringLiteral("DEMO"));
}

} // namespace lactora::test
