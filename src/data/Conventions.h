#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>

namespace lactora {

class Dataset;
namespace fb {
class Transaction;
}

// The ways every window reads and writes, so that no window re-writes them.
namespace conventions {

// Post-at-once: starts a row in an edit dataset, sets the values the caller fixes and
// writes it at once (uncommitted) and re-reads it.
void startRow(Dataset &dataset, const QVariantMap &values);
// After a changed value: posts a pending change and re-reads the row.
void refreshAfterChange(Dataset &dataset);
// In these and in confirm, a write that fails cancels its pending change before the error
// goes on: the row shows the stored values again and the dataset is left browsing.

// Confirm: post a pending change, commit the transaction retaining it, then the full
// refreshes of the lists that show such rows.
void confirm(Dataset *entry, fb::Transaction &transaction, std::initializer_list<Dataset *> fullRefresh = {});
// Abandon: cancel a pending change, roll the transaction back retaining it (rows started
// under post-at-once disappear), then the full refreshes.
void abandon(Dataset *entry, fb::Transaction &transaction, std::initializer_list<Dataset *> fullRefresh = {});

// Deletes the current row of a list through its write transaction, commits that at once
// and reads the list again; also when another user deleted the row first (which is said).
void deleteFromList(Dataset &list);

// Report query: close, clear the statement, add the lines, set the parameters, prepare,
// open.
void runQuery(Dataset &dataset, const QStringList &lines, const QVariantMap &params = {});

// Existence check on a probe dataset: one line, its first parameter; whether a row came
// back. The dataset is closed again.
bool probe(Dataset &probeDataset, const QString &line, const QVariant &firstParam);

} // namespace conventions
} // namespace lactora
