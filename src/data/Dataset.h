#pragma once

#include "TableSpecs.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace lactora {

namespace fb {
class Statement;
class Transaction;
} // namespace fb

// Rows of one select statement, read on demand through one transaction, with a current
// row and, when a table is set, the insert, update, delete and re-read statements of that
// table. A new row takes its key from the table's generator when it is started.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Insert, Edit };

    Dataset(const QString &name, fb::Transaction &transaction, QObject *parent = nullptr);
    ~Dataset() override;

    const QString &name() const { return name_; }
    fb::Transaction &transaction() const { return transaction_; }
    // Where its inserts, updates and deletes run: its own transaction unless set. A list read
    // in a read-only transaction deletes through a read-write one.
    fb::Transaction &writeTransaction() const {
        return writeTransaction_ ? *writeTransaction_ : transaction_;
    }
    void setWriteTransaction(fb::Transaction &transaction) { writeTransaction_ = &transaction; }

    // The select statement, as lines joined by line breaks.
    const QStringList &sql() const { return sql_; }
    void setSql(const QStringList &lines);
    void clearSql();
    void addSqlLine(const QString &line);
    QString sqlText() const { return sql_.join(u'\n'); }

    // What the dataset may do with the rows of its table: find them by key only, delete
    // them, or also insert and update them.
    enum class Access { ReadOnly, DeleteOnly, ReadWrite };
    void setTable(const TableSpec *table, Access access = Access::ReadWrite);
    const TableSpec *table() const { return table_; }
    // Statement that fetches the current row again by ":OLD_<key>".
    void setRefreshSql(const QStringList &lines);
    // When the re-read finds the row gone, drop it from the rows instead of keeping it.
    void setDropMissingOnRefresh(bool drop) { dropMissing_ = drop; }

    // Parameters by name (letter case ignored). Values given here stay until changed.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams() { params_.clear(); }
    // Prepares the select statement; afterwards its parameter names are known.
    void prepare();
    QStringList paramNames() const;
    // Sets the parameter at a position of the prepared statement (0 is the first).
    void setParamAt(int index, const QVariant &value);

    // Parameters that the master's current row supplies (fields of the same name). The
    // dataset is read again whenever the master's current row changes.
    void setMaster(Dataset *master);
    Dataset *master() const { return master_; }

    void open();
    // Prepares the statement and knows its fields, but reads no row.
    void openEmpty();
    // Rows held in memory only, without a statement: a filter record or a pick list.
    // Edits stay in memory; posting keeps them, cancelling restores the row.
    void openLocal(const QStringList &fields, const QVector<QVector<QVariant>> &rows);
    bool isLocal() const { return local_; }
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Insert || state_ == State::Edit; }

    // Fetched rows; more are read when asked for.
    int rowCount() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    bool canFetchMore() const;
    int fetchMore(int count = 256);
    void fetchAll();

    const QStringList &fieldNames() const { return fields_; }
    int fieldIndex(const QString &name) const; // -1 when missing, letter case ignored
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QVariant value(int row, int field) const;
    QVariant value(const QString &field) const; // of the current row; invalid when none
    // Decimal places of a numeric field as the database declares them.
    int fieldScale(int field) const;
    // Characters a text field holds; -1 when not limited or not known.
    int fieldCharLength(int field) const;

    int currentRow() const { return current_; }
    // -1 leaves no row current, as for a list whose shown rows were all filtered away.
    void setCurrentRow(int row);
    bool first();
    bool next(); // false past the last row
    bool locate(const QString &field, const QVariant &value);

    // Starts a row: its key is drawn from the generator now, before any value is typed.
    void append();
    // Starts a row with these values and writes it at once, its key drawn by the insert
    // itself, then re-reads it: what append, setValue and post do, in two statements.
    void insertRow(const QVariantMap &values);
    void edit();
    // Sets a field of the current row, starting an edit when browsing.
    void setValue(const QString &field, const QVariant &value);
    void setValue(int field, const QVariant &value);
    // Writes a pending insert or update and re-reads the row.
    void post();
    void cancel();
    // Deletes the current row with the delete statement.
    void remove();
    // Posts a pending change and re-reads only the current row.
    void refreshRow();
    // Runs the select again and goes back to the row that was current, by its key.
    void fullRefresh();

    static bool sameValue(const QVariant &a, const QVariant &b);

signals:
    void aboutToReset();
    void resetDone();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged();

private:
    void masterChanged();
    void openCursor(bool execute);
    void applyParams(fb::Statement &st) const;
    QVariant keyValue(int row) const;
    int keyField() const;
    void requireTable(bool forWrite) const;
    void writeRow(fb::Statement &st, int row) const;
    // Writes the changed columns of the row being edited; false when another user changed
    // one of them or deleted the row since it was read.
    bool writeChanges();
    // The written columns whose value differs from the one read.
    QStringList changedColumns() const;
    // After a write that found the row changed or gone: shows what is stored now and throws
    // a RowConflict that says so.
    [[noreturn]] void rowChangedElsewhere(bool deleting);
    // The values a user typed, written over another user's change of the row with that key.
    void writeOver(const QVariant &key, const QVector<QPair<int, QVariant>> &typed);
    bool reread(int row);
    void setState(State s);
    enum class Stmt { Generator, Insert, InsertDrawingKey, Update, Delete, Refresh, Count };
    // The dataset's own prepared write and re-read statements, made on first use.
    fb::Statement &statement(Stmt kind);
    void moveTo(int row);
    // A key from the generator, as an integer when it fits one.
    static QVariant drawnKey(const QVariant &key);
    // Adds a row at the end and makes it the current one, in the given state.
    void addCurrentRow(const QVector<QVariant> &row, State state);

    QString name_;
    fb::Transaction &transaction_;
    fb::Transaction *writeTransaction_ = nullptr;
    QStringList sql_;
    QStringList refreshSql_;
    const TableSpec *table_ = nullptr;
    Access access_ = Access::ReadOnly;
    bool dropMissing_ = false;
    QHash<QString, QVariant> params_;
    Dataset *master_ = nullptr;

    std::shared_ptr<fb::Statement> select_;
    QString preparedText_;
    int preparedGeneration_ = -1;
    std::shared_ptr<fb::Statement> own_[static_cast<int>(Stmt::Count)];
    QHash<QString, std::shared_ptr<fb::Statement>> updates_; // by the changed columns
    int ownGeneration_ = -1;
    bool cursorOpen_ = false;
    bool local_ = false;
    const fb::Statement *fieldsOf_ = nullptr;
    QStringList fields_;
    QHash<QString, int> fieldIndex_;
    QVector<int> fieldScale_;
    QVector<QVector<QVariant>> rows_;
    int current_ = -1;
    State state_ = State::Inactive;
    QVector<QVariant> backup_;
    QVariant oldKey_;
};

} // namespace lactora
