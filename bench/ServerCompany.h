#pragma once

#include "Settings.h"

#include <optional>

// A small company on the test Firebird server, for the benchmarks that measure the server:
// the server is the one ./test.sh starts (LACTORA_TEST_SERVER_HOST, _DIR, _PASSWORD).
namespace lactora::bench {

// The settings of a folder of the server's, made here (the server runs on this machine) and
// open to the server's account; empty when no server is given.
std::optional<DatabaseSettings> serverFolder(const QString &name);

// Makes the company afresh in the settings' folder: its producers and two months of
// deliveries up to 30.11.2026; the registry of the folder is removed.
void makeServerCompany(const DatabaseSettings &settings, const QString &company, int producers);

} // namespace lactora::bench
