#pragma once

#include <QString>

namespace lactora::schema {

// db/company.sql and db/registry.sql as built into the program.
QString companyScript();
QString registryScript();

// Creates a database file (or, for "host:/path", a database on the server) and runs the
// schema script in it. Fails if the database already exists.
void createCompanyDatabase(const QString &name, const QString &user, const QString &password);
void createRegistryDatabase(const QString &name, const QString &user, const QString &password);

} // namespace lactora::schema
