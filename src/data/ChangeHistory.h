#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace lactora::fb {
class Connection;
class Transaction;
} // namespace lactora::fb

// The history of every change to the company's records, kept by the database itself:
// triggers on the recorded tables write one CHANGE_LOG row per insert, update and delete,
// with the program user, the time, the table, the key, the account concerned and the old
// and new values of the changed columns. A deleted movement can be brought back from its
// row with its original key and values.
namespace lactora::history {

// The recorded tables, in the order the history window offers them.
const QStringList &trackedTables();

// Creates the log and (re)creates its triggers from the tables' current columns when the
// database does not have them in this program's version. Cheap when it has: one query.
void ensureInstalled(fb::Connection &db);

// Creates the triggers of recorded tables that a database got after its log: a table the
// program adds to an existing database is recorded from then on. Nothing without a log.
void recordNewTables(fb::Connection &db);

// The first log key written at or after `at` (one past the last when none is): keys
// grow with time, so a period is a range of keys, found without an index on the time.
qint64 firstLogAt(fb::Connection &db, fb::Transaction &tr, const QDateTime &at);

// The program user the triggers record for this connection (a session context variable).
void setProgramUser(fb::Connection &db, fb::Transaction &tr, const QString &user);

// Pauses or resumes the recording for the rest of the transaction (generated data, the
// restore's own writes). Committing ends a pause.
void setRecording(fb::Connection &db, fb::Transaction &tr, bool on);

// One column of a logged change; an empty optional is an empty (NULL) value.
struct ColumnChange {
    QString column;
    std::optional<QString> before;
    std::optional<QString> after;
};

// The column changes of a CHANGE_LOG.CHANGES text.
QVector<ColumnChange> parseChanges(const QString &text);
// The CHANGES text of column changes, as the triggers write it.
QString formatChanges(const QVector<ColumnChange> &changes);

// Brings back the movement (purchase, collection, sale or payment) whose deletion is the
// log row `logId`, with its original key and values, and records the restore. Throws an
// Error with a Turkish message when it cannot (not a deleted movement, already back, its
// account gone). Runs in `tr`; the caller commits.
void restoreDeleted(fb::Connection &db, fb::Transaction &tr, qint64 logId);

// Records that the change `logId` was taken back: a row of kind "R" with its values.
void recordTakenBack(fb::Connection &db, fb::Transaction &tr, qint64 logId);

} // namespace lactora::history
