#pragma once

#include <QString>
#include <QStringList>

namespace lactora {

namespace fb {
class Connection;
}

// Splits a schema script into statements: ";" ends one unless SET TERM chose another
// terminator; comments and string literals are respected.
QStringList splitSqlScript(const QString &script);

// Runs every statement of the script file in its own committed step (DDL must be
// committed before the next statement can use it).
void runSqlScript(fb::Connection &connection, const QString &path);
void runSqlStatements(fb::Connection &connection, const QStringList &statements);

} // namespace lactora
