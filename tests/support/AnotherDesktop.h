#pragma once

#include "Settings.h"

#include <QString>

namespace lactora::test {

// Runs a statement and commits it as another desktop would: against a server, from a
// process of its own; on the embedded engine, which one process holds, from a connection
// of its own in this process.
void commitFromAnotherDesktop(const QString &database, const DatabaseSettings &s, const QString &sql);

} // namespace lactora::test
