#include "ChangeHistory.h"

#include "Error.h"
#include "Fb.h"

#include <QHash>

namespace lactora::history {

namespace {

// Bumped whenever the log's triggers change: databases of an older version get them anew.
const QString kVersion = QStringLiteral("history 1");

// Separators inside CHANGES: column records end with RS; a record is name US before US
// after, where a value is "=" followed by its text, or nothing for an empty value.
const QChar kUnit(0x1F);
const QChar kRecord(0x1E);

struct Tracked {
    QString table;
    QString key;
    QString account; // the column naming the account concerned, if any
};

const QVector<Tracked> &tracked() {
    static const QVector<Tracked> t = {
        {QStringLiteral("ALIS"), QStringLiteral("ID"), QStringLiteral("CARI_KART_ID")},
        {QStringLiteral("SATIS"), QStringLiteral("ID"), QStringLiteral("CARI_KART_ID")},
        {QStringLiteral("CARI_KART"), QStringLiteral("ID"), QStringLiteral("ID")},
        {QStringLiteral("STOK_KART"), QStringLiteral("ID"), QString()},
        {QStringLiteral("OZEL_FIYAT"), QStringLiteral("ID"), QString()},
        {QStringLiteral("MEVKI"), QStringLiteral("PR_ID"), QString()},
        {QStringLiteral("TANIMLAR"), QStringLiteral("ID"), QString()},
    };
    return t;
}

struct Column {
    QString name;
    bool blob = false;
    bool boolean = false;
};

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

// The text of a value in the log: "=" and the engine's own text of it, or nothing.
QString valueText(const QString &row, const Column &c) {
    const QString ref = row + QLatin1Char('.') + c.name;
    const QString text = c.boolean ? QStringLiteral("CAST(%1 AS VARCHAR(5))").arg(ref) : ref;
    return QStringLiteral("COALESCE('=' || %1, '')").arg(text);
}

QString triggerSql(const Tracked &t, const QVector<Column> &columns) {
    QString inserting, updating, deleting;
    for (const Column &c : columns) {
        // Text blobs would turn the whole record into a blob: they go to their own part.
        const QString target = c.blob ? QStringLiteral("B") : QStringLiteral("C");
        const QString start = c.blob ? QStringLiteral("COALESCE(B, '')") : QStringLiteral("C");
        const QString name = QStringLiteral("'%1' || US").arg(c.name);
        inserting += QStringLiteral("    IF (NEW.%1 IS NOT NULL) THEN %2 = %3 || %4 || US || %5 || RS;\n")
                         .arg(c.name, target, start, name, valueText(QStringLiteral("NEW"), c));
        updating +=
            QStringLiteral(
                "    IF (OLD.%1 IS DISTINCT FROM NEW.%1) THEN %2 = %3 || %4 || %5 || US || %6 || RS;\n")
                .arg(c.name, target, start, name, valueText(QStringLiteral("OLD"), c),
                     valueText(QStringLiteral("NEW"), c));
        deleting += QStringLiteral("    IF (OLD.%1 IS NOT NULL) THEN %2 = %3 || %4 || %5 || US || RS;\n")
                        .arg(c.name, target, start, name, valueText(QStringLiteral("OLD"), c));
    }
    const QString account = t.account.isEmpty()
                                ? QStringLiteral("NULL")
                                : QStringLiteral("IIF(DELETING, OLD.%1, NEW.%1)").arg(t.account);
    const QString values = QStringLiteral("NEXT VALUE FOR GEN_CHANGE_LOG_ID, CURRENT_TIMESTAMP, "
                                          "COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'LACTORA_USER'), "
                                          "CURRENT_USER), '%1', IIF(DELETING, OLD.%2, NEW.%2), %3, "
                                          "IIF(INSERTING, 'I', IIF(UPDATING, 'U', 'D'))")
                               .arg(t.table, t.key, account);
    const QString insert = QStringLiteral("INSERT INTO CHANGE_LOG (ID, CHANGED_AT, USER_NAME, TABLE_NAME, "
                                          "ROW_KEY, ACCOUNT_ID, KIND, CHANGES) VALUES (%1, %2)");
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
        .arg(t.table, inserting, updating, deleting, insert.arg(values, QStringLiteral(":C")),
             insert.arg(values, QStringLiteral(":C || :B")));
}

std::optional<QString> installedVersion(fb::Connection &db, fb::Transaction &tr, bool &tableExists) {
    auto st = db.statement(QStringLiteral("select rdb$description from rdb$relations "
                                          "where rdb$relation_name = 'CHANGE_LOG'"),
                           tr);
    st->open(tr);
    tableExists = st->fetch();
    std::optional<QString> version;
    if (tableExists && !st->value(0).isNull())
        version = st->value(0).toString().trimmed();
    st->closeCursor();
    return version;
}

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
                 "  CHANGES BLOB SUB_TYPE TEXT CHARACTER SET UTF8,"
                 "  CONSTRAINT PK_CHANGE_LOG PRIMARY KEY (ID))",
                 "CREATE SEQUENCE GEN_CHANGE_LOG_ID",
                 // The window lists a period, newest first, or one account's changes.
                 "CREATE DESCENDING INDEX IX_CHANGE_LOG_AT ON CHANGE_LOG (CHANGED_AT)",
                 "CREATE INDEX IX_CHANGE_LOG_ACCOUNT ON CHANGE_LOG (ACCOUNT_ID)",
             })
            db.executeImmediate(QString::fromLatin1(ddl), tr);
        tr.commit();
    }
    for (const Tracked &t : tracked()) {
        const QVector<Column> columns = columnsOf(db, tr, t.table);
        if (!columns.isEmpty())
            db.executeImmediate(triggerSql(t, columns), tr);
    }
    db.executeImmediate(QStringLiteral("COMMENT ON TABLE CHANGE_LOG IS '%1'").arg(kVersion), tr);
    tr.commit();
}

const Tracked *trackedTable(const QString &table) {
    for (const Tracked &t : tracked())
        if (t.table == table)
            return &t;
    return nullptr;
}

bool exists(fb::Connection &db, fb::Transaction &tr, const QString &sql, const QVariant &key) {
    auto st = db.statement(sql, tr);
    st->setParam(0, key);
    st->open(tr);
    const bool found = st->fetch();
    st->closeCursor();
    return found;
}

} // namespace

void setRecording(fb::Connection &db, fb::Transaction &tr, bool on) {
    auto st = db.statement(QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'LACTORA_HISTORY', ?) "
                                          "from rdb$database"),
                           tr);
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
    bool tableExists = false;
    {
        fb::Transaction tr(db);
        if (installedVersion(db, tr, tableExists) == kVersion)
            return;
        tr.commit();
    }
    try {
        install(db, tableExists);
    } catch (const fb::Error &) {
        // Another program may have installed it at the same moment.
        fb::Transaction tr(db);
        if (installedVersion(db, tr, tableExists) != kVersion)
            throw;
    }
}

void setProgramUser(fb::Connection &db, fb::Transaction &tr, const QString &user) {
    auto st = db.statement(QStringLiteral("select rdb$set_context('USER_SESSION', 'LACTORA_USER', ?) "
                                          "from rdb$database"),
                           tr);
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
    for (const QString &record : text.split(kRecord, Qt::SkipEmptyParts)) {
        const QStringList parts = record.split(kUnit);
        if (parts.size() != 3)
            continue;
        changes.push_back({parts[0], value(parts[1]), value(parts[2])});
    }
    return changes;
}

void restoreDeleted(fb::Connection &db, fb::Transaction &tr, qint64 logId) {
    auto entry = db.statement(QStringLiteral("select TABLE_NAME, ROW_KEY, ACCOUNT_ID, KIND, CHANGES "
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
    const QString text = entry->value(4).toString();
    entry->closeCursor();
    const Tracked *t = trackedTable(table);
    if (kind != QStringLiteral("D") || !t ||
        (table != QStringLiteral("ALIS") && table != QStringLiteral("SATIS")))
        throw Error(QStringLiteral("Yalnız silinmiş alış, tahsilat, satış ve ödemeler geri alınabilir."));
    if (exists(db, tr, QStringLiteral("select 1 from %1 where ID = ?").arg(table), key))
        throw Error(QStringLiteral("Bu hareket zaten geri alınmış."));
    if (!account.isNull() && !exists(db, tr, QStringLiteral("select 1 from CARI_KART where ID = ?"), account))
        throw Error(QStringLiteral("Hareketin hesabı silinmiş; hareket geri alınamaz."));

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
    const bool twoSteps =
        values.value(product) != QStringLiteral("-1") && values.contains(QStringLiteral("ISLEM"));
    QStringList columns, marks;
    QVariantList params;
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
        columns << product;
        marks << QStringLiteral("-1");
    }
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
        update->setParam(0, values.contains(product) ? QVariant(values.value(product)) : QVariant());
        update->setParam(1, values.contains(price) ? QVariant(values.value(price)) : QVariant());
        update->setParam(2, key);
        update->execute(tr);
    }
    setRecording(db, tr, true);
    auto log = db.statement(
        QStringLiteral("insert into CHANGE_LOG (ID, CHANGED_AT, USER_NAME, TABLE_NAME, ROW_KEY, ACCOUNT_ID, "
                       "KIND, CHANGES) select NEXT VALUE FOR GEN_CHANGE_LOG_ID, CURRENT_TIMESTAMP, "
                       "COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'LACTORA_USER'), CURRENT_USER), "
                       "TABLE_NAME, ROW_KEY, ACCOUNT_ID, 'R', CHANGES from CHANGE_LOG where ID = ?"),
        tr);
    log->setParam(0, logId);
    log->execute(tr);
}

} // namespace lactora::history
