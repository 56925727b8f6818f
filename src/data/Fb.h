#pragma once

#include "DbErrorText.h"
#include "Error.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
class IStatus;
} // namespace Firebird

namespace lactora::fb {

// An error of the database client, or of a value that cannot be handed to it. The text
// is shown to the user as it is.
class Error : public lactora::Error {
public:
    using lactora::Error::Error;
};

// An error the database engine reported. The message is the Turkish sentence for its codes;
// the engine's own text is the details.
class DbError : public Error {
public:
    DbError(std::vector<StatusEntry> status, const QString &sqlState, const QString &engineText);

    // The codes of the status vector (isc_* of iberror.h), in the engine's order.
    std::vector<StatusCode> codes() const;
    bool hasCode(StatusCode code) const;
    // The text and number arguments of the first entry with that code.
    QStringList arguments(StatusCode code) const;
    DbErrorKind kind() const { return kind_; }
    // Five characters, as the SQL standard classes errors ("23000" ...).
    const QString &sqlState() const { return sqlState_; }
    const QString &engineText() const { return details(); }

private:
    std::vector<StatusEntry> status_;
    DbErrorKind kind_;
    QString sqlState_;
};

class Statement;
class Transaction;

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // A plain path opens the file through the embedded engine; "host:/path" goes to a
    // Firebird server. Dialect 3, UTF-8 client character set.
    void open(const QString &database, const QString &user, const QString &password);
    // Ends the transactions of this connection with a commit, then detaches.
    void close();
    // Deletes the attached database (its file, on a server too) and detaches.
    void drop();
    bool isOpen() const { return attachment_ != nullptr; }
    // Changes at every attach: statements prepared under another value are stale.
    int generation() const { return generation_; }
    const QString &databaseName() const { return database_; }

    // Creates an empty database (dialect 3, UTF-8 default character set) and leaves this
    // connection attached to it.
    void create(const QString &database, const QString &user, const QString &password);

    // Prepared statements are kept per connection and reused by text.
    std::shared_ptr<Statement> statement(const QString &sql, Transaction &tr);

    // Executes a statement without parameters or result (DDL of the schema scripts).
    void executeImmediate(const QString &sql, Transaction &tr);

    Firebird::IAttachment *handle() const;

private:
    friend class Transaction;
    void ensureOpen() const;
    Firebird::IAttachment *attachment_ = nullptr;
    QString database_;
    int generation_ = 0;
    std::vector<Transaction *> transactions_;
    QHash<QString, std::shared_ptr<Statement>> cache_;
};

// Read-committed, record-version, no-wait, read-write. Starts on first use; while the
// program runs it is only committed or rolled back with its context retained. A
// transaction still active when it is destroyed is committed.
//
// A read-only snapshot instead sees the database as it was when it started, for a read
// whose statements must agree with each other while other transactions commit. A read-only
// read-committed one sees every commit at once and holds nothing back: the engine counts it
// as committed from its start, so lists can keep their cursors open in it all day.
//
// Committed with its context retained, a read-write transaction keeps the oldest
// transaction it saw when it first started, and with it every record version written since:
// the engine cannot collect them while it lives. With a renewal age set, it is committed
// for good instead when it is that old and no cursor of it is open, and starts again on
// next use; what its statements show does not change, as each reads what is committed.
class Transaction {
public:
    enum class Kind { ReadCommitted, ReadOnlySnapshot, ReadOnlyReadCommitted };
    explicit Transaction(Connection &connection, Kind kind = Kind::ReadCommitted);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    Connection &connection() const { return connection_; }
    Kind kind() const { return kind_; }
    bool isActive() const { return handle_ != nullptr; }
    Firebird::ITransaction *handle(); // starts the transaction when needed

    // Commits with the context retained, or for good once it is older than the renewal age
    // and holds no open cursor.
    void commitRetaining();
    void rollbackRetaining();
    // Both close the cursors still open in it first.
    void commit();
    void rollback();

    // Milliseconds of the program's clock after its start from which the transaction is
    // renewed; negative (the default): never.
    void setRenewAfter(qint64 ms) { renewAfter_ = ms; }
    // Started, no cursor open in it and nothing written since it last ended: committing it
    // for good changes nothing anyone sees.
    bool isQuiet() const { return handle_ && cursors_.empty() && !wrote_; }
    bool hasOpenCursors() const { return !cursors_.empty(); }
    // Commits a quiet transaction that has reached its renewal age; true when it did.
    bool renewIfQuiet();

private:
    friend class Connection;
    friend class Statement;
    void endForClose();
    void closeCursors();
    bool renewalDue() const;
    Connection &connection_;
    Kind kind_;
    Firebird::ITransaction *handle_ = nullptr;
    std::vector<Statement *> cursors_; // statements with a cursor open in it
    bool wrote_ = false;               // a statement other than a select ran since it last ended
    qint64 renewAfter_ = -1;
    qint64 startedAt_ = 0;
};

// One prepared statement with "?" or ":name" parameters and an optional cursor.
class Statement {
public:
    Statement(Connection &connection, Transaction &tr, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    const QString &sql() const { return sql_; }
    const QStringList &paramNames() const { return paramNames_; }
    int paramCount() const { return static_cast<int>(paramNames_.size()); }
    bool hasParam(const QString &name) const;
    bool isSelect() const { return isSelect_; }

    int columnCount() const { return static_cast<int>(columns_.size()); }
    const QStringList &columnNames() const { return columnNames_; } // aliases, upper case
    int columnIndex(const QString &name) const;                     // letter case ignored
    // Decimal places of a column (0 for non-numeric columns).
    int columnScale(int column) const;
    // Characters a text column holds; -1 for other columns.
    int columnCharLength(int column) const;

    void clearParams();
    void setParam(int index, const QVariant &value);
    // Sets every position of the name (letter case ignored); false when there is none.
    bool setParam(const QString &name, const QVariant &value);
    QVariant param(int index) const { return params_[index]; }

    // Runs a statement without a cursor; a singleton select fills the current row.
    void execute(Transaction &tr);
    // Rows the last execute inserted, updated or deleted. Asked of the server only when
    // wanted: on a slow line that question is a round trip of its own.
    quint64 affectedRows() const;
    // Opens the cursor of a select; rows are then fetched one by one.
    void open(Transaction &tr);
    bool fetch(); // false at the end; the cursor is then closed
    void closeCursor();
    bool isCursorOpen() const { return cursor_ != nullptr; }
    QVariant value(int column) const;
    // The current row's values, one per column.
    void readRow(QVector<QVariant> &row) const;

private:
    struct Column {
        unsigned type, subType, length, offset, nullOffset;
        int scale;
        unsigned charSet = 0;
    };
    void describe();
    void fillInput(Transaction &tr);
    QVariant decode(const Column &c, const unsigned char *buf, Transaction *tr) const;

    Connection &connection_;
    QString sql_;
    QStringList paramNames_;
    QStringList columnNames_;
    QHash<QString, int> columnIndex_;
    Firebird::IStatement *stmt_ = nullptr;
    Firebird::IMessageMetadata *inMeta_ = nullptr;
    Firebird::IMessageMetadata *outMeta_ = nullptr;
    Firebird::IResultSet *cursor_ = nullptr;
    Transaction *cursorTr_ = nullptr;
    std::vector<Column> params_meta_;
    std::vector<Column> columns_;
    QVector<QVariant> params_;
    std::vector<unsigned char> inBuf_, outBuf_;
    bool isSelect_ = false;
    bool hasRow_ = false;
    mutable quint64 affected_ = 0;
    mutable bool affectedAsked_ = true;
};

} // namespace lactora::fb
