#pragma once

#include "AppContext.h"
#include "TestDatabase.h"

#include <QVariantMap>
#include <memory>

namespace lactora {
struct DemoOptions;
class TFrm_DataModule;
class TFrm_DataModule_Firma;
} // namespace lactora

namespace lactora::test {

// A program directory with Db_Ayar.ini, a registry with one user and one company, and
// the data modules of a run: what a window test starts from.
class TestInstallation {
public:
    // user "ALI" with password "Gizli1", company code "DEMO" whose database is DEMO.
    TestInstallation();
    ~TestInstallation();

    TestDatabases &databases() { return dbs_; }
    AppContext &context() { return context_; }
    TFrm_DataModule &dm() { return *dm_; }
    TFrm_DataModule_Firma &firma() { return *firma_; }
    QString programDir() const { return context_.programDir; }

    // Runs a statement in the company database (or the registry) and commits it.
    void company(const QString &sql, const QVariantMap &params = {});
    // The same from another desktop: a process of its own when the database is on a server.
    void companyFromAnotherDesktop(const QString &sql);
    void registry(const QString &sql, const QVariantMap &params = {});
    // The company filled with generated demo data (locations, producers, movements).
    void fillDemo(const DemoOptions &options);
    QVariant companyScalar(const QString &sql);
    QVariant registryScalar(const QString &sql);
    // Opens the registry and the company as the login would.
    void openAll();

private:
    TestDatabases dbs_;
    AppContext context_;
    std::unique_ptr<TFrm_DataModule_Firma> firma_;
    std::unique_ptr<TFrm_DataModule> dm_;
};

} // namespace lactora::test
