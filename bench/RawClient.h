#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
} // namespace Firebird

namespace lactora::bench {

// The plain object-API loop the benchmarks compare against: no named parameters, no
// value conversion, no row storage.
class RawClient {
public:
    explicit RawClient(const QString &database);
    ~RawClient();
    // Prepares a statement with "?" parameters, bound as integers, exact numbers (from a
    // double), dates, booleans or text.
    Firebird::IStatement *prepare(const QString &sql);
    // Opens the cursor and fetches every row; returns the row count.
    int readAll(Firebird::IStatement *st, const std::vector<QVariant> &params);
    // Executes and returns the first output column as an integer (an insert's RETURNING).
    int executeReturningInt(Firebird::IStatement *st, const std::vector<QVariant> &params);
    void rollbackRetaining();
    void commitRetaining();

    // Switches the database's forced writes (synchronous page writes) on or off for good:
    // off only while a generator writes a company that nobody uses yet.
    static void setForcedWrites(const QString &database, bool on);

private:
    Firebird::IAttachment *att_ = nullptr;
    Firebird::ITransaction *tra_ = nullptr;
};

} // namespace lactora::bench
