#include "Conventions.h"

#include "Dataset.h"
#include "Fb.h"
#include "RowConflict.h"

namespace lactora::conventions {

namespace {
// A write the database refuses leaves nothing behind: the pending change is cancelled, so
// the row shows what is stored (a started row disappears) and the next action or commit
// does not meet the refused values again. The statement itself was undone by the engine.
void postOrCancel(Dataset &dataset) {
    try {
        dataset.post();
    } catch (...) {
        dataset.cancel();
        throw;
    }
}
} // namespace

void startRow(Dataset &dataset, const QVariantMap &values) {
    // Nothing is left behind when the database refuses the row: it is added only once written.
    dataset.insertRow(values);
}

void refreshAfterChange(Dataset &dataset) {
    if (dataset.isEditing())
        postOrCancel(dataset);
    else
        dataset.refreshRow();
}

void confirm(Dataset *entry, fb::Transaction &transaction, std::initializer_list<Dataset *> fullRefresh) {
    if (entry && entry->isEditing())
        postOrCancel(*entry);
    transaction.commitRetaining();
    for (Dataset *d : fullRefresh)
        if (d->isOpen())
            d->fullRefresh();
}

void abandon(Dataset *entry, fb::Transaction &transaction, std::initializer_list<Dataset *> fullRefresh) {
    if (entry && entry->isEditing())
        entry->cancel();
    transaction.rollbackRetaining();
    for (Dataset *d : fullRefresh)
        if (d->isOpen())
            d->fullRefresh();
}

void deleteFromList(Dataset &list) {
    fb::Transaction &writes = list.writeTransaction();
    const bool ownWrites = &writes != &list.transaction();
    try {
        list.remove();
    } catch (const RowConflict &) {
        if (ownWrites)
            writes.rollback();
        // Gone already, or changed meanwhile: the list shows what is stored now.
        list.fullRefresh();
        throw;
    } catch (...) {
        if (ownWrites)
            writes.rollback();
        throw;
    }
    // A write transaction of the list's own holds nothing else open: it ends for good.
    if (ownWrites)
        writes.commit();
    else
        writes.commitRetaining();
    list.fullRefresh();
}

void runQuery(Dataset &dataset, const QStringList &lines, const QVariantMap &params) {
    dataset.close();
    dataset.clearSql();
    for (const QString &l : lines)
        dataset.addSqlLine(l);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        dataset.setParam(it.key(), it.value());
    dataset.prepare();
    dataset.open();
}

bool probe(Dataset &probeDataset, const QString &line, const QVariant &firstParam) {
    probeDataset.close();
    probeDataset.clearSql();
    probeDataset.addSqlLine(line);
    probeDataset.prepare();
    probeDataset.setParamAt(0, firstParam);
    probeDataset.open();
    const bool found = !probeDataset.isEmpty();
    probeDataset.close();
    return found;
}

} // namespace lactora::conventions
