/*
 * Writes an import into the change history as one row and later reads that row back to describe or
 * undo the import. The keys of the created rows are packed into the after values of a change list,
 * under fixed column labels, and unpacked by the same labels. An undo reads the row, checks every
 * account it names, and only then deletes movements, accounts and locations, in that order. All
 * statements run in the caller's transaction, so nothing here is final until the caller commits.
 */
#include "ImportHistory.h"

#include "ChangeHistory.h"
#include "Error.h"
#include "Fb.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

namespace lactora::producers {

namespace {

// These labels are stored in the history rows, so renaming one makes importedKeys skip that part
// of older rows. The last two also serve as table names in the SQL of undoImport.
const QString kSource = QStringLiteral("DOSYA");
const QString kAccounts = QStringLiteral("CARI_KART");
const QString kLocations = QStringLiteral("MEVKI");
const QString kCollections = QStringLiteral("ALIS");
const QString kPayments = QStringLiteral("SATIS");

// Keys as ascending runs ("1-500,503"): an import's keys mostly follow each other, so
// ten thousand accounts take a few characters instead of sixty thousand.
QString keyText(QVector<int> keys) {
    std::sort(keys.begin(), keys.end());
    QStringList runs;
    for (int i = 0; i < keys.size();) {
        int j = i;
        while (j + 1 < keys.size() && keys[j + 1] == keys[j] + 1)
            ++j;
        runs << (i == j ? QString::number(keys[i]) : QStringLiteral("%1-%2").arg(keys[i]).arg(keys[j]));
        i = j + 1;
    }
    return runs.join(QLatin1Char(','));
}

// The inverse of keyText. A lone key has no dash, so first and last are the same element and the
// loop adds it once; empty text gives no keys.
QVector<int> keysOf(const QString &text) {
    QVector<int> keys;
    for (const QString &run : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = run.split(QLatin1Char('-'));
        const int first = ends.first().toInt();
        const int last = ends.last().toInt();
        for (int k = first; k <= last; ++k)
            keys << k;
    }
    return keys;
}

// Binds the values by position and reads the first column, so it suits queries that yield exactly
// one row, such as a count.
int scalarInt(fb::Statement &st, fb::Transaction &tr, const QVariantList &params) {
    for (int i = 0; i < params.size(); ++i)
        st.setParam(i, params[i]);
    st.execute(tr);
    return st.value(0).toInt();
}

} // namespace

void recordImport(fb::Connection &db, fb::Transaction &tr, const ImportedKeys &keys) {
    QVector<history::ColumnChange> changes;
    // The before value stays unset throughout, as an import only adds rows. An empty source is
    // left out, while empty key lists are still written and read back as empty.
    if (!keys.source.isEmpty())
        changes.push_back({kSource, std::nullopt, keys.source});
    changes.push_back({kAccounts, std::nullopt, keyText(keys.accounts)});
    changes.push_back({kLocations, std::nullopt, keyText(keys.locations)});
    changes.push_back({kCollections, std::nullopt, keyText(keys.collections)});
    changes.push_back({kPayments, std::nullopt, keyText(keys.payments)});
    // The user is taken from the session variable when the program has set it, and otherwise from
    // the database login.
    auto st = db.statement(
        QStringLiteral("insert into CHANGE_LOG (ID, CHANGED_AT, USER_NAME, TABLE_NAME, ROW_KEY, KIND, "
                       "LONG_CHANGES) values (NEXT VALUE FOR GEN_CHANGE_LOG_ID, CURRENT_TIMESTAMP, "
                       "COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'LACTORA_USER'), CURRENT_USER), "
                       "'CARI_KART', ?, ?, ?)"),
        tr);
    // The row key can hold just one account, so the first stands for the import, or null if it
    // made none; the full list is in LONG_CHANGES.
    st->setParam(0, keys.accounts.isEmpty() ? QVariant() : QVariant(keys.accounts.first()));
    st->setParam(1, kImportKind);
    st->setParam(2, history::formatChanges(changes));
    st->execute(tr);
}

// Labels it does not know are ignored and absent ones leave their list empty, so a row lacking
// some parts can still be read.
ImportedKeys importedKeys(const QString &changes) {
    ImportedKeys keys;
    for (const history::ColumnChange &c : history::parseChanges(changes)) {
        const QString value = c.after.value_or(QString());
        if (c.column == kSource)
            keys.source = value;
        else if (c.column == kAccounts)
            keys.accounts = keysOf(value);
        else if (c.column == kLocations)
            keys.locations = keysOf(value);
        else if (c.column == kCollections)
            keys.collections = keysOf(value);
        else if (c.column == kPayments)
            keys.payments = keysOf(value);
    }
    return keys;
}

QString describeImport(const QString &changes) {
    const ImportedKeys keys = importedKeys(changes);
    const QString from = keys.source.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(keys.source);
    return QStringLiteral("Excel'den aktarım%1: %2 hesap, %3 devir hareketi, %4 yeni mevki")
        .arg(from)
        .arg(keys.accounts.size())
        .arg(keys.collections.size() + keys.payments.size())
        .arg(keys.locations.size());
}

// Every refusal is thrown before the first delete, which is what lets a refused undo leave the
// data as it was. Keep new checks above the delete statements.
UndoSummary undoImport(fb::Connection &db, fb::Transaction &tr, qint64 logId) {
    auto entry = db.statement(
        QStringLiteral("select KIND, coalesce(LONG_CHANGES, CHANGES) from CHANGE_LOG where ID = ?"), tr);
    entry->setParam(0, logId);
    entry->open(tr);
    // The kind is trimmed before comparing because a fixed-width column would return it padded
    // with blanks.
    if (!entry->fetch() || entry->value(0).toString().trimmed() != kImportKind)
        throw Error(QStringLiteral("Bu değişiklik kaydı bir aktarım değil."));
    const ImportedKeys keys = importedKeys(entry->value(1).toString());
    entry->closeCursor();

    // Each account's own opening balance: the one movement the undo may take with it.
    QHash<int, QPair<QString, int>> opening;
    // The owner is read from the movement itself, since the history row does not pair movements
    // with accounts. A movement deleted since then finds no row and is not entered.
    auto ownerOf = [&](const QString &table, int id) {
        auto st = db.statement(QStringLiteral("select CARI_KART_ID from %1 where ID = ?").arg(table), tr);
        st->setParam(0, id);
        st->open(tr);
        if (st->fetch())
            opening.insert(st->value(0).toInt(), {table, id});
        st->closeCursor();
    };
    for (int id : keys.collections)
        ownerOf(kCollections, id);
    for (int id : keys.payments)
        ownerOf(kPayments, id);

    auto name = db.statement(QStringLiteral("select UNVANI from CARI_KART where ID = ?"), tr);
    // Counts the account's movements in both tables, leaving out its opening balance. For account
    // 12 with opening collection 40 the values are 12, 40, 12, -1; the -1 is meant to match no
    // row, so all its payments count. RDB$DATABASE serves as a one-row table.
    auto others = db.statement(
        QStringLiteral("select (select count(*) from ALIS where CARI_KART_ID = ? and ID <> ?) + "
                       "(select count(*) from SATIS where CARI_KART_ID = ? and ID <> ?) from RDB$DATABASE"),
        tr);
    QVector<int> present;
    QStringList busy;
    for (int account : keys.accounts) {
        name->setParam(0, account);
        name->open(tr);
        const bool exists = name->fetch();
        const QString title = exists ? name->value(0).toString() : QString();
        // The same statement is opened again for the next account, so its cursor is closed on both
        // outcomes before the loop moves on.
        name->closeCursor();
        if (!exists)
            continue;
        // Accounts deleted by other means since the import are passed over, so a partly removed
        // import can still be undone.
        present << account;
        const auto own = opening.value(account, {QString(), -1});
        const int alis = own.first == kCollections ? own.second : -1;
        const int satis = own.first == kPayments ? own.second : -1;
        if (scalarInt(*others, tr, {account, alis, account, satis}) > 0)
            busy << title;
    }
    if (present.isEmpty())
        throw Error(
            QStringLiteral("Bu aktarımın hesaplarından hiçbiri artık yok; aktarım zaten geri alınmış."));
    if (!busy.isEmpty()) {
        // At most five titles are spelled out: with eight busy accounts the message names five and
        // adds "ve 3 hesap daha".
        const QString names = busy.size() > 5 ? busy.mid(0, 5).join(QStringLiteral(", ")) +
                                                    QStringLiteral(" ve %1 hesap daha").arg(busy.size() - 5)
                                              : busy.join(QStringLiteral(", "));
        throw Error(QStringLiteral("Aktarılan hesapların aktarımdan sonra girilmiş hareketleri var (%1); "
                                   "aktarım geri alınamaz.")
                        .arg(names));
    }

    UndoSummary summary;
    // The delete asks for the owner as well as the key, so it cannot remove a movement that
    // belongs to another account.
    auto dropMovement = [&](const QString &table) {
        return db.statement(QStringLiteral("delete from %1 where ID = ? and CARI_KART_ID = ?").arg(table),
                            tr);
    };
    auto dropCollection = dropMovement(kCollections);
    auto dropPayment = dropMovement(kPayments);
    auto dropAccount = db.statement(QStringLiteral("delete from CARI_KART where ID = ?"), tr);
    for (int account : present) {
        // The movement goes before its account, so no movement is left pointing at an account that
        // is gone.
        if (const auto own = opening.find(account); own != opening.end()) {
            auto &st = own->first == kCollections ? dropCollection : dropPayment;
            st->setParam(0, own->second);
            st->setParam(1, account);
            st->execute(tr);
            ++summary.movements;
        }
        dropAccount->setParam(0, account);
        dropAccount->execute(tr);
        ++summary.accounts;
    }
    // Newest first, so a collection point goes before its village; a location that holds
    // accounts, locations or special prices of its own since stays.
    auto dropLocation = db.statement(
        QStringLiteral("delete from MEVKI m where m.PR_ID = ? "
                       "and not exists (select 1 from CARI_KART c where c.CARI_GRUP_ID = m.PR_ID) "
                       "and not exists (select 1 from MEVKI s where s.PR_PARENT = m.PR_ID) "
                       "and not exists (select 1 from OZEL_FIYAT f where f.MEVKI_ID = m.PR_ID)"),
        tr);
    // keyText sorted these keys, so walking backwards means highest first. With village 7 and its
    // point 8, 8 is deleted first, and 7 then passes the PR_PARENT test.
    for (auto it = keys.locations.crbegin(); it != keys.locations.crend(); ++it) {
        dropLocation->setParam(0, *it);
        dropLocation->execute(tr);
        // Zero affected rows means the location was kept or had already gone, so it is not
        // counted.
        summary.locations += dropLocation->affectedRows() > 0 ? 1 : 0;
    }
    history::recordTakenBack(db, tr, logId);
    return summary;
}

} // namespace lactora::producers
