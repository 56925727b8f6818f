#pragma once

#include <QString>
#include <QVector>

namespace lactora::fb {
class Connection;
class Transaction;
} // namespace lactora::fb

// An import in the change history: besides the rows the triggers log one by one, the
// import writes one row of its own (kind "A") that names everything it made, so that the
// history window can show it as one change and take it back as one.
namespace lactora::producers {

// The log kind of an import's own row.
inline const QString kImportKind = QStringLiteral("A");

// The keys of what one import wrote.
struct ImportedKeys {
    QString source; // the file's name, as the user chose it
    QVector<int> accounts;
    QVector<int> locations;   // the locations it created, in the order it created them
    QVector<int> collections; // opening balances written as collections (ALIS)
    QVector<int> payments;    // opening balances written as payments (SATIS)
};

// Writes the import's own history row in `tr`.
void recordImport(fb::Connection &db, fb::Transaction &tr, const ImportedKeys &keys);

// The keys an import's history row names.
ImportedKeys importedKeys(const QString &changes);

// How the history window describes an import's row.
QString describeImport(const QString &changes);

struct UndoSummary {
    int accounts = 0;
    int movements = 0;
    int locations = 0;
};

// Takes back the import whose history row is `logId`, in `tr`, which the caller commits:
// its opening balance movements, its accounts, and the locations it created that hold
// nothing else. Refused with a Turkish message, and nothing changed, when one of its
// accounts has movements of its own since, or when it was already taken back.
UndoSummary undoImport(fb::Connection &db, fb::Transaction &tr, qint64 logId);

} // namespace lactora::producers
