#pragma once

#include <QString>

namespace lactora {

namespace fb {
class Error;
}

// Whether the database could not be opened because another process has the file open
// through its own embedded engine (which locks the file to one process).
bool isHeldByAnotherProcess(const fb::Error &error);

// What the user is told then: the file, the program that holds it when that can be found
// out, and the server as the way to work on one database from several programs.
QString heldByAnotherProcessMessage(const QString &databaseName, const QString &programDir);

} // namespace lactora
