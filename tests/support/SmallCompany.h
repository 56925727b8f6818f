#pragma once

#include "Fb.h"
#include "SqlHelper.h"
#include "TestDatabase.h"

#include <memory>

namespace lactora::test {

// Creates a company database and opens it into `conn`, with a transaction and statements on
// it, holding the rows the database tests of purchases start from: the definitions (stopaj
// 1 %, Bağkur 2 %, borsa 0.2 %, fon 0.5 %), the village Yeniköy (1) and the product İNEK SÜTÜ
// (1) at 14.5, committed. Returns the database's name.
QString openSmallCompany(TestDatabases &dbs, const QString &dataYol, fb::Connection &conn,
                         std::unique_ptr<fb::Transaction> &tx, std::unique_ptr<Sql> &sql);

// A company database as a program before the kept totals would leave it: a village, a
// product, an account in the village (10) and one without a location (11), and purchases
// and collections of both from 20.11.2025 on, the n-th on the day n / perDay after it. The
// caller then drops the kept totals' objects to make it older.
void fillOlderCompany(Sql &s, int purchases, int perDay);

} // namespace lactora::test
