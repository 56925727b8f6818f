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
    QString updateSql() const; // every column but the key, for the row whose key was OLD_<key>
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
