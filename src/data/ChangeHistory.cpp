/*
 * Generates Firebird triggers that log row changes of a fixed set of tables, and reads that log
 * back to find periods and to undo deletions. Installation reads each table's current columns from
 * the system tables, builds one trigger from them and stamps the log table with a version. The
 * triggers and the C++ code share a text format, which parseChanges reads and formatChanges
 * writes. They also share two context variables: the session's user name and a per-transaction
 * switch that silences the triggers. A restore rebuilds the row from the logged text with the
 * switch off, then logs itself as one row of its own kind.
 */
#include "ChangeHistory.h"

#include "Error.h"
#include "Fb.h"
#include "InstalledObjects.h"

#include <QHash>

namespace lactora::history {

namespace {

// Bumped whenever the log's triggers change: databases of an older version get them anew.
const QString kVersion = QStringLiteral("history 2");

// Separators inside CHANGES: column records end with RS; a record is name US before US
// after, where a value is "=" followed by its text, or nothing for an empty value.
const QChar kUnit(0x1F);
// A price going from 12.50 to 13.00 is BIRIM_FIYAT US =12.50 US =13.00 RS. The "=" keeps an empty
// string ("=" alone) apart from NULL (nothing at all).
const QChar kRecord(0x1E);

struct Tracked {
    QString table;
    // The column whose value goes to ROW_KEY, an INTEGER; it is not named ID in every table.
    QString key;
    QString account; // the column naming the account concerned, if any
};

// The order here is the order trackedTables() hands out. A table listed here may be absent from a
// database; install then skips it. The list is built once and must stay unchanged, since
// trackedTable returns pointers into it.
const QVector<Tracked> &tracked() {
    static const QVector<Tracked> t = {
        {QStringLiteral("ALIS"), QStringLiteral("ID"), QStringLiteral("CARI_KART_ID")},
        {QStringLiteral("SATIS"), QStringLiteral("ID"), QStringLiteral("CARI_KART_ID")},
        {QStringLiteral("CARI_KART"), QStringLiteral("ID"), QStringLiteral("ID")},
        {QStringLiteral("STOK_KART"), QStringLiteral("ID"), QString()},
        {QStringLiteral("OZEL_FIYAT"), QStringLiteral("ID"), QString()},
        {QStringLiteral("MEVKI"), QStringLiteral("PR_ID"), QString()},
        {QStringLiteral("TANIMLAR"), QStringLiteral("ID"), QString()},
        // Milk quality; a reading is keyed by its purchase.
        {QStringLiteral("KALITE_OLCUM"), QStringLiteral("ALIS_ID"), QString()},
        {QStringLiteral("KALITE_LAB"), QStringLiteral("ID"), QStringLiteral("CARI_KART_ID")},
        {QStringLiteral("KALITE_KURAL"), QStringLiteral("ID"), QString()},
        {QStringLiteral("KALITE_SINIF"), QStringLiteral("ID"), QString()},
        {QStringLiteral("KALITE_DONEM"), QStringLiteral("ID"), QString()},
        {QStringLiteral("KALITE_FARK"), QStringLiteral("ID"), QStringLiteral("CARI_KART_ID")},
        {QStringLiteral("KALITE_AYAR"), QStringLiteral("ID"), QString()},
    };
    return t;
}

struct Column {
    QString name;
    // Blob columns get their own IF statements in the trigger and a blob cast in the restore.
    bool blob = false;
    bool boolean = false;
};

// Computed columns are left out because they cannot be written back. The names are trimmed since
// the system tables pad them with blanks. A table that does not exist gives an empty list, which
// install relies on.
QVector<Column> columnsOf(fb::Connection &db, fb::Transaction &tr, const QString &table) {
    auto st = db.statement(
        QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type from rdb$relation_fields rf "
                       "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                       "where rf.rdb$relation_name = ? and f.rdb$computed_blr is null "
                       "order by rf.rdb$field_position"),
        tr);
    st->setParam(0, table);
    st->open(tr);
    QVector<Column> columns;
    while (st->fetch()) {
        const int type = st->value(1).toInt();
        columns.push_back({st->value(0).toString(), type == 261, type == 23});
    }
    return columns;
}

// A value as the engine writes it as text (no "=" prefix); NULL stays NULL.
QString valueRef(const QString &row, const Column &c) {
    const QString ref = row + QLatin1Char('.') + c.name;
    // Five characters hold the longer of the two texts, FALSE.
    return c.boolean ? QStringLiteral("CAST(%1 AS VARCHAR(5))").arg(ref) : ref;
}

// "=" and the value's text, or nothing for NULL.
QString valueText(const QString &row, const Column &c) {
    // In SQL '=' || NULL is NULL, so COALESCE turns a NULL column into '', while an empty string
    // still yields '='.
    return QStringLiteral("COALESCE('=' || %1, '')").arg(valueRef(row, c));
}

// Builds the trigger's source for one table. Column names are fixed into the text, so a column
// added later is not logged until the trigger is created again. An insert logs only new values, a
// delete only old ones, an update both sides of the columns that differ.
QString triggerSql(const Tracked &t, const QVector<Column> &columns) {
    // The plain columns are put together in one expression per kind of change: one
    // assignment costs far less than one per column. Text blobs would turn the whole
    // text into a blob, so they go to their own part.
    QStringList inserted, updated, deleted;
    QString insertingBlobs, updatingBlobs, deletingBlobs;
    for (const Column &c : columns) {
        const QString name = QStringLiteral("'%1' || US").arg(c.name);
        if (c.blob) {
            // B starts as NULL and is only filled when a blob has something to log. It must stay
            // NULL otherwise, because the end of the trigger chooses between CHANGES and
            // LONG_CHANGES by it.
            insertingBlobs +=
                QStringLiteral(
                    "    IF (NEW.%1 IS NOT NULL) THEN B = COALESCE(B, '') || %2 || US || %3 || RS;\n")
                    .arg(c.name, name, valueText(QStringLiteral("NEW"), c));
            updatingBlobs +=
                QStringLiteral(
                    "    IF (OLD.%1 IS DISTINCT FROM NEW.%1) THEN B = COALESCE(B, '') || %2 || %3 || "
                    "US || %4 || RS;\n")
                    .arg(c.name, name, valueText(QStringLiteral("OLD"), c),
                         valueText(QStringLiteral("NEW"), c));
            deletingBlobs +=
                QStringLiteral(
                    "    IF (OLD.%1 IS NOT NULL) THEN B = COALESCE(B, '') || %2 || %3 || US || RS;\n")
                    .arg(c.name, name, valueText(QStringLiteral("OLD"), c));
            continue;
        }
        // One NULL makes the whole concatenation NULL, so a column without a value adds no record
        // at all. A value of 5 gives the name, US, US, "=5", RS: the before part between the two
        // US is empty.
        inserted << QStringLiteral("COALESCE(%1 || US || '=' || %2 || RS, '')")
                        .arg(name, valueRef(QStringLiteral("NEW"), c));
        // IS DISTINCT FROM also notices a change to or from NULL, where <> would give NULL and
        // miss it.
        updated << QStringLiteral("IIF(OLD.%1 IS DISTINCT FROM NEW.%1, %2 || %3 || US || %4 || RS, '')")
                       .arg(c.name, name, valueText(QStringLiteral("OLD"), c),
                            valueText(QStringLiteral("NEW"), c));
        // The mirror of the insert: the value stands before the second US and the after part is
        // empty.
        deleted << QStringLiteral("COALESCE(%1 || '=' || %2 || US || RS, '')")
                       .arg(name, valueRef(QStringLiteral("OLD"), c));
    }
    const QString joiner = QStringLiteral("\n      || ");
    const QString inserting = QStringLiteral("    C = %1;\n").arg(inserted.join(joiner)) + insertingBlobs;
    const QString updating = QStringLiteral("    C = %1;\n").arg(updated.join(joiner)) + updatingBlobs;
    const QString deleting = QStringLiteral("    C = %1;\n").arg(deleted.join(joiner)) + deletingBlobs;
    // NEW holds no values in a delete, so the account, like the key below, is taken from OLD
    // there.
    const QString account = t.account.isEmpty()
                                ? QStringLiteral("NULL")
                                : QStringLiteral("IIF(DELETING, OLD.%1, NEW.%1)").arg(t.account);
    // A connection that never called setProgramUser has no LACTORA_USER, so its changes are logged
    // under the database user.
    const QString values = QStringLiteral("NEXT VALUE FOR GEN_CHANGE_LOG_ID, CURRENT_TIMESTAMP, "
                                          "COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'LACTORA_USER'), "
                                          "CURRENT_USER), '%1', IIF(DELETING, OLD.%2, NEW.%2), %3, "
                                          "IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D'))")
                               .arg(t.table, t.key, account);
    // %1 is the list of common values, %2 the column for the text and %3 the expression that fills
    // it. The multi-argument arg() calls below replace them in one pass, so text already put in is
    // not searched for placeholders again.
    const QString insert = QStringLiteral("INSERT INTO CHANGE_LOG (ID, CHANGED_AT, USER_NAME, TABLE_NAME, "
                                          "ROW_KEY, ACCOUNT_ID, KIND, %2) VALUES (%1, %3)");
    // The high position makes it run after the table's other AFTER triggers with lower positions.
    // An update that changed no column leaves C empty and B NULL and logs nothing. When a blob
    // changed, LONG_CHANGES receives C followed by B, so that one column holds the complete
    // change.
    return QStringLiteral("CREATE OR ALTER TRIGGER %1_HISTORY FOR %1 ACTIVE AFTER INSERT OR UPDATE OR "
                          "DELETE POSITION 32000\n"
                          "AS\n"
                          "DECLARE US VARCHAR(1) CHARACTER SET UTF8;\n"
                          "DECLARE RS VARCHAR(1) CHARACTER SET UTF8;\n"
                          "DECLARE C VARCHAR(8191) CHARACTER SET UTF8 = '';\n"
                          "DECLARE B BLOB SUB_TYPE TEXT CHARACTER SET UTF8;\n"
                          "BEGIN\n"
                          "  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'LACTORA_HISTORY') = 'OFF') THEN EXIT;\n"
                          "  US = ASCII_CHAR(31);\n"
                          "  RS = ASCII_CHAR(30);\n"
                          "  IF (INSERTING) THEN\n  BEGIN\n%2  END\n"
                          "  ELSE IF (UPDATING) THEN\n  BEGIN\n%3"
                          "    IF (C = '' AND B IS NULL) THEN EXIT;\n  END\n"
                          "  ELSE\n  BEGIN\n%4  END\n"
                          "  IF (B IS NULL) THEN\n    %5;\n  ELSE\n    %6;\nEND")
        .arg(t.table, inserting, updating, deleting,
             insert.arg(values, QStringLiteral("CHANGES"), QStringLiteral(":C")),
             insert.arg(values, QStringLiteral("LONG_CHANGES"), QStringLiteral(":C || :B")));
}

// Can be run again on an installed log: with tableExists true it only recreates the triggers and
// the version stamp.
void install(fb::Connection &db, bool tableExists) {
    fb::Transaction tr(db);
    if (!tableExists) {
        for (const char *ddl : {
                 "CREATE TABLE CHANGE_LOG ("
                 "  ID BIGINT NOT NULL,"
                 "  CHANGED_AT TIMESTAMP NOT NULL,"
                 "  USER_NAME VARCHAR(63) CHARACTER SET UTF8,"
                 "  TABLE_NAME VARCHAR(31) CHARACTER SET UTF8 NOT NULL,"
                 "  ROW_KEY INTEGER,"
                 "  ACCOUNT_ID INTEGER,"
                 "  KIND CHAR(1) NOT NULL,"
                 // Most changes fit a string, which costs far less to write than a blob;
                 // those with notes (text blobs) go to LONG_CHANGES instead.
                 "  CHANGES VARCHAR(8191) CHARACTER SET UTF8,"
                 "  LONG_CHANGES BLOB SUB_TYPE TEXT CHARACTER SET UTF8,"
                 "  CONSTRAINT PK_CHANGE_LOG PRIMARY KEY (ID))",
                 // No index beyond the key: every write of the program pays for each
                 // one at its commit. Keys grow with time, so a period is found as a
                 // range of keys (firstLogAt).
                 "CREATE SEQUENCE GEN_CHANGE_LOG_ID",
             })
            db.executeImmediate(QString::fromLatin1(ddl), tr);
        // The table and the sequence are committed first, because the triggers created next refer
        // to both.
        tr.commit();
    }
    for (const Tracked &t : tracked()) {
        const QVector<Column> columns = columnsOf(db, tr, t.table);
        if (!columns.isEmpty())
            db.executeImmediate(triggerSql(t, columns), tr);
    }
    // The stamp is committed together with the triggers, so a failure in between does not leave
    // the new version recorded over old triggers.
    db.executeImmediate(QStringLiteral("COMMENT ON TABLE CHANGE_LOG IS '%1'").arg(kVersion), tr);
    tr.commit();
}

// The name must match exactly, in upper case; null for a table that is not recorded.
const Tracked *trackedTable(const QString &table) {
    for (const Tracked &t : tracked())
        if (t.table == table)
            return &t;
    return nullptr;
}

// The query must take exactly one parameter, the key; only whether a first row comes back matters.
bool exists(fb::Connection &db, fb::Transaction &tr, const QString &sql, const QVariant &key) {
    auto st = db.statement(sql, tr);
    st->setParam(0, key);
    st->open(tr);
    const bool found = st->fetch();
    st->closeCursor();
    return found;
}

} // namespace

// The variable belongs to the transaction `tr`, so other transactions, even on the same
// connection, go on recording.
void setRecording(fb::Connection &db, fb::Transaction &tr, bool on) {
    auto st = db.statement(QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'LACTORA_HISTORY', ?) "
                                          "from rdb$database"),
                           tr);
    // NULL removes the variable. The trigger's comparison with 'OFF' is then not true, and it
    // records again.
    st->setParam(0, on ? QVariant() : QVariant(QStringLiteral("OFF")));
    st->execute(tr);
}

const QStringList &trackedTables() {
    static const QStringList names = [] {
        QStringList n;
        for (const Tracked &t : tracked())
            n << t.table;
        return n;
    }();
    return names;
}

void ensureInstalled(fb::Connection &db) {
    ensureInstalledVersion(db, QStringLiteral("CHANGE_LOG"), kVersion,
                           [&](bool tableExists) { install(db, tableExists); });
}

// Recreates the triggers of the recorded tables that exist, not just the new ones, so columns
// added meanwhile are picked up as well.
void recordNewTables(fb::Connection &db) {
    bool logExists = false;
    {
        // The check has its own transaction, ended before install starts one for its DDL.
        fb::Transaction tr(db);
        auto st = db.statement(
            QStringLiteral("select 1 from rdb$relations where rdb$relation_name = 'CHANGE_LOG'"), tr);
        st->open(tr);
        logExists = st->fetch();
        st->closeCursor();
        tr.commit();
    }
    if (logExists)
        install(db, true);
}

// The result is a lower bound for ID and need not be an existing key. With keys 101, 103, 105, 108
// and a moment between 103 and 105, the range starts as 101 to 109. Middle 105 is late enough, so
// high becomes 105; 103 is too early, so low becomes 104; the probe from 104 finds 105, high
// becomes 104 and 104 is returned.
qint64 firstLogAt(fb::Connection &db, fb::Transaction &tr, const QDateTime &at) {
    // The key's ascending index gives the lowest key at once; the generator bounds the
    // highest (max() would read the whole log).
    auto bounds =
        db.statement(QStringLiteral("select min(ID), gen_id(GEN_CHANGE_LOG_ID, 0) from CHANGE_LOG"), tr);
    bounds->execute(tr);
    // An empty log has no lowest key; 0 lies below the keys the sequence will give.
    if (bounds->value(0).isNull())
        return 0;
    qint64 low = bounds->value(0).toLongLong();
    // One past the last key given out, so that the search can end there when every row is earlier
    // than the moment.
    qint64 high = bounds->value(1).toLongLong() + 1;
    auto probe = db.statement(
        QStringLiteral("select first 1 ID, CHANGED_AT from CHANGE_LOG where ID >= ? order by ID"), tr);
    // Binary search over the key for the first row at or after the moment.
    while (low < high) {
        // Keys may have gaps, so the probe takes the first row at or above the middle. Finding
        // none counts as not before the moment and moves high down.
        const qint64 middle = low + (high - low) / 2;
        probe->setParam(0, middle);
        probe->open(tr);
        const bool found = probe->fetch();
        const qint64 id = found ? probe->value(0).toLongLong() : high;
        const bool before = found && probe->value(1).toDateTime() < at;
        probe->closeCursor();
        // Continues after the row found, not after the middle, which skips the gap between them.
        if (before)
            low = id + 1;
        else
            high = middle;
    }
    return low;
}

// Set for the session, so it outlasts `tr` and holds for later transactions of the connection.
void setProgramUser(fb::Connection &db, fb::Transaction &tr, const QString &user) {
    auto st = db.statement(QStringLiteral("select rdb$set_context('USER_SESSION', 'LACTORA_USER', ?) "
                                          "from rdb$database"),
                           tr);
    // USER_NAME holds 63 characters; a longer name would make the triggers' insert fail, and with
    // it the user's own write. An empty name clears the variable.
    st->setParam(0, user.isEmpty() ? QVariant() : QVariant(user.left(63)));
    st->execute(tr);
}

QVector<ColumnChange> parseChanges(const QString &text) {
    QVector<ColumnChange> changes;
    const auto value = [](const QString &part) -> std::optional<QString> {
        if (part.startsWith(QLatin1Char('=')))
            return part.mid(1);
        return std::nullopt;
    };
    // Each record ends with RS, so the split leaves an empty last part, which is skipped.
    for (const QString &record : text.split(kRecord, Qt::SkipEmptyParts)) {
        const QStringList parts = record.split(kUnit);
        // Empty values still count as parts: name, US, US, "=5" splits into three. Anything else
        // is not a record and is passed over.
        if (parts.size() != 3)
            continue;
        changes.push_back({parts[0], value(parts[1]), value(parts[2])});
    }
    return changes;
}

// The inverse of parseChanges for names and values that do not contain the separators themselves.
QString formatChanges(const QVector<ColumnChange> &changes) {
    const auto value = [](const std::optional<QString> &v) { return v ? QLatin1Char('=') + *v : QString(); };
    QString text;
    for (const ColumnChange &c : changes)
        text += c.column + kUnit + value(c.before) + kUnit + value(c.after) + kRecord;
    return text;
}

// The checks come first and throw before anything is written. Then the row is inserted from the
// old values in the log, its product and price are set in a second step where needed, and the
// restore is logged.
void restoreDeleted(fb::Connection &db, fb::Transaction &tr, qint64 logId) {
    auto entry =
        db.statement(QStringLiteral("select TABLE_NAME, ROW_KEY, ACCOUNT_ID, KIND, CHANGES, LONG_CHANGES "
                                    "from CHANGE_LOG where ID = ?"),
                     tr);
    entry->setParam(0, logId);
    entry->open(tr);
    if (!entry->fetch())
        throw Error(QStringLiteral("Bu değişiklik kaydı bulunamadı."));
    const QString table = entry->value(0).toString();
    const QVariant key = entry->value(1);
    const QVariant account = entry->value(2);
    const QString kind = entry->value(3).toString().trimmed();
    // The trigger fills just one of the two columns, and LONG_CHANGES includes the plain columns
    // too, so neither has to be merged with the other.
    const QString text = entry->value(5).isNull() ? entry->value(4).toString() : entry->value(5).toString();
    entry->closeCursor();
    const Tracked *t = trackedTable(table);
    // Both movement tables have ID as their key, which the queries below count on.
    if (kind != QStringLiteral("D") || !t ||
        (table != QStringLiteral("ALIS") && table != QStringLiteral("SATIS")))
        throw Error(QStringLiteral("Yalnız silinmiş alış, tahsilat, satış ve ödemeler geri alınabilir."));
    // The log row stays after a restore, so the same deletion could be asked for twice.
    if (exists(db, tr, QStringLiteral("select 1 from %1 where ID = ?").arg(table), key))
        throw Error(QStringLiteral("Bu hareket zaten geri alınmış."));
    if (!account.isNull() && !exists(db, tr, QStringLiteral("select 1 from CARI_KART where ID = ?"), account))
        throw Error(QStringLiteral("Hareketin hesabı silinmiş; hareket geri alınamaz."));

    // Columns that were NULL when the row was deleted have no entry here.
    QHash<QString, QString> values;
    for (const ColumnChange &c : parseChanges(text))
        if (c.before)
            values.insert(c.column, *c.before);
    // The rules of the movement tables compute a purchase's price, amount and rates again
    // on insert, from today's definitions. The row is therefore written first without its
    // product, which the rules leave as it is, and the product and price are then set
    // back: that update keeps the rates the row was written with, and gives back the
    // amounts they were computed from.
    const QString product = QStringLiteral("STOK_KART_ID");
    const QString price = QStringLiteral("BIRIM_FIYAT");
    // A row logged with product -1 goes in with one insert. A row whose product was NULL also
    // takes two steps: value() gives an empty text, which is not "-1", and the update then writes
    // the NULL back.
    const bool twoSteps =
        values.value(product) != QStringLiteral("-1") && values.contains(QStringLiteral("ISLEM"));
    QStringList columns, marks;
    QVariantList params;
    // Goes by the table's columns of today, so a logged column that has since been dropped is
    // ignored.
    for (const Column &c : columnsOf(db, tr, table)) {
        if (!values.contains(c.name) || (twoSteps && (c.name == product || c.name == price)))
            continue;
        columns << c.name;
        // The engine reads back the text it wrote, so no value changes on the way.
        marks << (c.blob ? QStringLiteral("CAST(? AS BLOB SUB_TYPE TEXT CHARACTER SET UTF8)")
                         : QStringLiteral("CAST(? AS VARCHAR(200) CHARACTER SET UTF8)"));
        params << values.value(c.name);
    }
    if (twoSteps) {
        // The -1 is a literal, not a parameter, so the question marks still match `params` one to
        // one.
        columns << product;
        marks << QStringLiteral("-1");
    }
    // Otherwise the triggers would log the insert and the update as changes of their own, next to
    // the single "R" row.
    setRecording(db, tr, false);
    auto insert = db.statement(QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                               tr);
    for (int i = 0; i < params.size(); ++i)
        insert->setParam(i, params[i]);
    insert->execute(tr);
    if (twoSteps) {
        auto update = db.statement(QStringLiteral("update %1 set STOK_KART_ID = CAST(? AS VARCHAR(32)), "
                                                  "BIRIM_FIYAT = CAST(? AS VARCHAR(64)) where ID = ?")
                                       .arg(table),
                                   tr);
        // Missing from the log means it was NULL, so NULL is bound rather than an empty text,
        // which would not convert to a number.
        update->setParam(0, values.contains(product) ? QVariant(values.value(product)) : QVariant());
        update->setParam(1, values.contains(price) ? QVariant(values.value(price)) : QVariant());
        update->setParam(2, key);
        update->execute(tr);
    }
    // Resumed here because the caller may write more in the same transaction before committing.
    setRecording(db, tr, true);
    recordTakenBack(db, tr, logId);
}

// Copies the log row inside the database under a new key, with the present time and user. When
// `logId` does not exist, nothing is inserted and no error is raised here.
void recordTakenBack(fb::Connection &db, fb::Transaction &tr, qint64 logId) {
    auto log = db.statement(
        QStringLiteral(
            "insert into CHANGE_LOG (ID, CHANGED_AT, USER_NAME, TABLE_NAME, ROW_KEY, ACCOUNT_ID, "
            "KIND, CHANGES, LONG_CHANGES) select NEXT VALUE FOR GEN_CHANGE_LOG_ID, CURRENT_TIMESTAMP, "
            "COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'LACTORA_USER'), CURRENT_USER), "
            "TABLE_NAME, ROW_KEY, ACCOUNT_ID, 'R', CHANGES, LONG_CHANGES from CHANGE_LOG where ID = ?"),
        tr);
    log->setParam(0, logId);
    log->execute(tr);
}

} // namespace lactora::history
