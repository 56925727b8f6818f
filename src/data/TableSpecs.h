#pragma once

#include <QString>
#include <QStringList>

namespace lactora {

// A table that a dataset writes: its key, generator and written columns in statement
// order. Insert, update and delete statements are built from it.
struct TableSpec {
    QString table;
    QString key;
    QString generator;
    QStringList columns;

    QString insertSql() const;
    // The insert that draws the key from the generator itself and returns it: a row started
    // and written at once costs one statement.
    QString insertDrawingKeySql() const;
    QString updateSql() const; // every column but the key, for the row whose key was OLD_<key>
    // Only the given columns, and only while each still holds the value it had when the
    // row was read (OLD_<column>): another user's change since then is not overwritten.
    // Returns the key when it wrote the row, empty when it did not.
    QString updateSql(const QStringList &changed) const;
    QString existsSql() const; // one row when the row whose key is OLD_<key> exists
    // Returns the key when it deleted the row, empty when there was none.
    QString deleteSql() const;
    QString oldKeyParam() const { return QStringLiteral("OLD_") + key; }
};

namespace tables {
const TableSpec &mevki();
const TableSpec &cariKart();
const TableSpec &stokKart();
const TableSpec &alis();
const TableSpec &satis();
const TableSpec &tanimlar();
const TableSpec &ozelFiyat();
const TableSpec &firmaTanim();
const TableSpec &kullanici();
} // namespace tables

} // namespace lactora
