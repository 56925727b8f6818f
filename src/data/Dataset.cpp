/*
 * Keeps the rows of one select in memory and moves them between the database and its listeners.
 * Opening prepares the statement, binds parameters from the master row or the stored values and
 * fetches a single row; later fetches append to the same list while the cursor stays open. An edit
 * copies the current row into a backup, and posting compares the two to decide which columns to
 * write, then reads the row again. Every write first leaves the editing state or throws, so at
 * most one row is pending at a time. Listeners learn of changes through signals paired around each
 * change of the row list.
 */
#include "Dataset.h"

#include "Decimal.h"
#include "Fb.h"
#include "RowConflict.h"

#include <QPointer>

namespace lactora {

// The transaction is kept by reference and must outlive the dataset.
Dataset::Dataset(const QString &name, fb::Transaction &transaction, QObject *parent)
    : QObject(parent), name_(name), transaction_(transaction) {
    setObjectName(name);
}

Dataset::~Dataset() = default;

void Dataset::setSql(const QStringList &lines) {
    sql_ = lines;
}

void Dataset::clearSql() {
    sql_.clear();
}

void Dataset::addSqlLine(const QString &line) {
    sql_.append(line);
}

// The statements in own_ carry SQL built from the table, so they are dropped here and made again
// on first use. The spec is kept as a pointer and must stay alive as long as it is set.
void Dataset::setTable(const TableSpec *table, Access access) {
    table_ = table;
    access_ = access;
    for (auto &p : own_)
        p.reset();
}

void Dataset::setRefreshSql(const QStringList &lines) {
    refreshSql_ = lines;
    own_[static_cast<int>(Stmt::Refresh)].reset();
}

// Statements are cached by kind and belong to one generation of the connection; when the
// generation differs, all of them are dropped, the updates per column set included. Every kind
// except Refresh builds its SQL from table_, so a table must be set first.
fb::Statement &Dataset::statement(Stmt kind) {
    auto &conn = transaction_.connection();
    if (ownGeneration_ != conn.generation()) {
        for (auto &p : own_)
            p.reset();
        updates_.clear();
        ownGeneration_ = conn.generation();
    }
    auto &slot = own_[static_cast<int>(kind)];
    if (!slot) {
        QString sql;
        switch (kind) {
        case Stmt::Generator:
            sql = QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(table_->generator);
            break;
        case Stmt::Insert:
            sql = table_->insertSql();
            break;
        case Stmt::InsertDrawingKey:
            sql = table_->insertDrawingKeySql();
            break;
        case Stmt::Update:
            sql = table_->updateSql();
            break;
        case Stmt::Delete:
            sql = table_->deleteSql();
            break;
        case Stmt::Refresh:
        case Stmt::Count:
            sql = refreshSql_.join(u'\n');
            break;
        }
        slot = std::make_shared<fb::Statement>(conn, transaction_, sql);
    }
    return *slot;
}

// Names are stored in upper case because applyParams and reread look them up exactly as the
// statement reports them.
void Dataset::setParam(const QString &name, const QVariant &value) {
    params_.insert(name.toUpper(), value);
}

QVariant Dataset::param(const QString &name) const {
    return params_.value(name.toUpper());
}

// The statement is replaced only when its text or the connection's generation differs, so
// reopening with other parameter values reuses the prepared one.
void Dataset::prepare() {
    const QString text = sqlText();
    const int generation = transaction_.connection().generation();
    if (!select_ || preparedText_ != text || preparedGeneration_ != generation) {
        if (text.trimmed().isEmpty())
            throw fb::Error(QStringLiteral("%1: sorgu metni boş.").arg(name_));
        select_ = transaction_.connection().statement(text, transaction_);
        preparedText_ = text;
        preparedGeneration_ = generation;
    }
}

QStringList Dataset::paramNames() const {
    return select_ ? select_->paramNames() : QStringList();
}

// The position is turned into a name and the value stored under it, so it outlasts a new prepare
// and takes effect at the next open. The message counts from one: index 2 in a statement with two
// parameters reports the third.
void Dataset::setParamAt(int index, const QVariant &value) {
    prepare();
    const QStringList names = select_->paramNames();
    if (index < 0 || index >= names.size())
        throw fb::Error(QStringLiteral("%1: %2. parametre yok.").arg(name_).arg(index + 1));
    setParam(names[index], value);
}

// The master is a plain pointer: it must outlive this dataset or be unset with null. Its resets
// are followed as well as its row moves, so closing the master also empties an open detail.
void Dataset::setMaster(Dataset *master) {
    if (master_)
        disconnect(master_, nullptr, this, nullptr);
    master_ = master;
    if (master_) {
        connect(master_, &Dataset::currentRowChanged, this, &Dataset::masterChanged);
        connect(master_, &Dataset::resetDone, this, &Dataset::masterChanged);
    }
}

void Dataset::masterChanged() {
    if (!isOpen())
        return;
    // The master has already moved, so a pending change of the old detail rows is dropped, not
    // posted.
    if (isEditing())
        cancel();
    openCursor(true);
}

// A field of the master wins over a stored parameter of the same name. A name found in neither
// place is bound to an invalid value, not reported.
void Dataset::applyParams(fb::Statement &st) const {
    st.clearParams();
    const QStringList &names = st.paramNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString &n = names[i];
        if (master_ && master_->hasField(n))
            st.setParam(i, master_->value(n));
        else
            st.setParam(i, params_.value(n));
    }
}

void Dataset::open() {
    openCursor(true);
}

void Dataset::openEmpty() {
    openCursor(false);
}

void Dataset::openLocal(const QStringList &fields, const QVector<QVector<QVariant>> &rows) {
    close();
    emit aboutToReset();
    // Set only now, because close() clears it.
    local_ = true;
    fieldsOf_ = nullptr; // a later statement reads its own fields again
    fields_.clear();
    fieldIndex_.clear();
    for (const QString &f : fields) {
        fields_ << f.toUpper();
        // With a repeated name, lookups find the first: for ID, AD, ID the name ID gives 0.
        if (!fieldIndex_.contains(fields_.last()))
            fieldIndex_.insert(fields_.last(), fields_.size() - 1);
    }
    // No column declares the decimals of a row in memory: a typed number keeps its own.
    fieldScale_.fill(-1, fields_.size());
    rows_.clear();
    for (QVector<QVariant> row : rows) {
        // A short row is filled up with invalid values and a long one is cut, so each row has one
        // value per field.
        row.resize(fields_.size());
        rows_.append(row);
    }
    backup_.clear();
    current_ = rows_.isEmpty() ? -1 : 0;
    state_ = State::Browse;
    emit resetDone();
    emit stateChanged();
    emit currentRowChanged(current_);
}

void Dataset::openCursor(bool execute) {
    local_ = false;
    // Runs before aboutToReset, so that a statement that cannot be prepared throws without leaving
    // listeners inside an unfinished reset.
    prepare();
    emit aboutToReset();
    select_->closeCursor();
    cursorOpen_ = false;
    rows_.clear();
    current_ = -1;
    backup_.clear();
    if (fieldsOf_ != select_.get()) {
        // Fields change only with the statement.
        fieldsOf_ = select_.get();
        fields_ = select_->columnNames();
        fieldIndex_.clear();
        fieldScale_.resize(fields_.size());
        for (int i = 0; i < fields_.size(); ++i) {
            if (!fieldIndex_.contains(fields_[i]))
                fieldIndex_.insert(fields_[i], i);
            fieldScale_[i] = select_->columnScale(i);
        }
    }
    state_ = State::Browse;
    // A detail without a current master row is empty.
    const bool masterEmpty = master_ && (!master_->isOpen() || master_->currentRow() < 0);
    // A failure is held back until the signals below are sent: listeners that saw aboutToReset
    // also need resetDone. They then find an inactive dataset without rows, and the caller still
    // gets the error.
    std::exception_ptr failure;
    if (execute && !masterEmpty) {
        try {
            applyParams(*select_);
            select_->open(transaction_);
            cursorOpen_ = true;
            // Only the first row, so that there is a current row; the rest on demand.
            QVector<QVariant> row;
            if (select_->fetch()) {
                select_->readRow(row);
                rows_.append(row);
                current_ = 0;
            } else {
                cursorOpen_ = false;
            }
        } catch (...) {
            failure = std::current_exception();
            state_ = State::Inactive;
        }
    }
    emit resetDone();
    emit stateChanged();
    emit currentRowChanged(current_);
    if (failure)
        std::rethrow_exception(failure);
}

// A pending change is discarded, not posted. The field names stay known after closing.
void Dataset::close() {
    if (state_ == State::Inactive)
        return;
    local_ = false;
    emit aboutToReset();
    if (select_)
        select_->closeCursor();
    cursorOpen_ = false;
    rows_.clear();
    current_ = -1;
    state_ = State::Inactive;
    emit resetDone();
    emit stateChanged();
    emit currentRowChanged(-1);
}

// When the statement itself reports its cursor closed, the rows already read stay and fetchMore
// returns 0.
bool Dataset::canFetchMore() const {
    return cursorOpen_ && select_ && select_->isCursorOpen();
}

// Rows are gathered in a batch first, because the range must be announced before rows_ grows: with
// 100 rows held and 56 read, the signals carry 100 and 155. A result of 0 means the end, which
// next, locate and fetchAll rely on.
int Dataset::fetchMore(int count) {
    if (!canFetchMore())
        return 0;
    QVector<QVector<QVariant>> batch;
    batch.reserve(std::min(count, 64));
    QVector<QVariant> row;
    while (batch.size() < count) {
        if (!select_->fetch()) {
            cursorOpen_ = false;
            break;
        }
        select_->readRow(row);
        batch.append(row);
    }
    if (batch.isEmpty())
        return 0;
    const int first = rowCount();
    emit rowsAboutToBeInserted(first, first + static_cast<int>(batch.size()) - 1);
    rows_.append(batch);
    emit rowsInserted(first, rowCount() - 1);
    // The first rows of an empty result: the first one becomes current. Rows read later
    // leave a list that deliberately has no current row without one.
    if (current_ < 0 && first == 0) {
        current_ = 0;
        emit currentRowChanged(current_);
    }
    return static_cast<int>(batch.size());
}

void Dataset::fetchAll() {
    while (fetchMore(4096) > 0) {
    }
}

int Dataset::fieldIndex(const QString &name) const {
    return fieldIndex_.value(name.toUpper(), -1);
}

// Anything out of range gives an invalid value, so callers may pass the -1 of a missing field or
// of no current row.
QVariant Dataset::value(int row, int field) const {
    if (row < 0 || row >= rows_.size() || field < 0 || field >= fields_.size())
        return QVariant();
    return rows_[row][field];
}

QVariant Dataset::value(const QString &field) const {
    return value(current_, fieldIndex(field));
}

// The index counts in fields_, so it is used only while fields_ came from the present statement;
// after a new prepare without an open it could point at another column.
int Dataset::fieldCharLength(int field) const {
    if (local_ || !select_ || fieldsOf_ != select_.get())
        return -1;
    return select_->columnCharLength(field);
}

int Dataset::fieldScale(int field) const {
    return field >= 0 && field < fieldScale_.size() ? fieldScale_[field] : 0;
}

// Moves without posting. addCurrentRow needs this, since setCurrentRow would post the row that was
// just started.
void Dataset::moveTo(int row) {
    if (row == current_)
        return;
    current_ = row;
    emit currentRowChanged(current_);
}

void Dataset::setCurrentRow(int row) {
    if (row < -1 || row >= rowCount() || row == current_)
        return;
    // Posting comes first, so a write that fails throws while the current row is still the one
    // being edited.
    if (isEditing())
        post();
    moveTo(row);
}

bool Dataset::first() {
    if (rows_.isEmpty())
        return false;
    setCurrentRow(0);
    return true;
}

// From no current row, -1, this goes to row 0. At the last fetched row it reads another block
// before giving up, and leaves the position alone when nothing comes.
bool Dataset::next() {
    if (current_ + 1 >= rowCount() && fetchMore() == 0)
        return false;
    setCurrentRow(current_ + 1);
    return true;
}

// Used both to find rows and to decide which columns were edited. Null equals only null.
bool Dataset::sameValue(const QVariant &a, const QVariant &b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const QMetaType dec = QMetaType::fromType<Decimal>();
    if (a.metaType() == dec || b.metaType() == dec) {
        auto asDecimal = [&](const QVariant &v) -> std::optional<Decimal> {
            if (v.metaType() == dec)
                return v.value<Decimal>();
            return Decimal::parse(v.toString());
        };
        // A value that does not parse as a decimal is equal to no decimal.
        const auto x = asDecimal(a), y = asDecimal(b);
        return x && y && *x == *y;
    }
    const auto isInt = [](const QVariant &v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
               t == QMetaType::Short;
    };
    if (isInt(a) && isInt(b))
        return a.toLongLong() == b.toLongLong();
    // An integer against another type compares as integers: 12 equals the text "12", but not
    // "12a", which fails to convert.
    if (isInt(a) || isInt(b)) {
        bool ok1 = false, ok2 = false;
        const qlonglong x = a.toLongLong(&ok1), y = b.toLongLong(&ok2);
        return ok1 && ok2 && x == y;
    }
    return a == b;
}

// Searches from row 0 and keeps fetching until a match, so a miss reads the whole result. The
// current row does not change on a miss; a hit on another row posts a pending change on the way.
bool Dataset::locate(const QString &field, const QVariant &value) {
    const int f = fieldIndex(field);
    if (f < 0)
        return false;
    for (int r = 0;; ++r) {
        if (r >= rowCount() && fetchMore(1024) == 0)
            return false;
        if (sameValue(rows_[r][f], value)) {
            setCurrentRow(r);
            return true;
        }
    }
}

int Dataset::keyField() const {
    return table_ ? fieldIndex(table_->key) : -1;
}

QVariant Dataset::keyValue(int row) const {
    return value(row, keyField());
}

// The table test must precede the key test, which reads table_. Deletes pass false for forWrite,
// so DeleteOnly access is enough for them.
void Dataset::requireTable(bool forWrite) const {
    if (!isOpen())
        throw fb::Error(QStringLiteral("%1 açık değil.").arg(name_));
    if (!table_ || access_ == Access::ReadOnly || (forWrite && access_ != Access::ReadWrite))
        throw fb::Error(QStringLiteral("%1 bu işlem için yazılabilir değil.").arg(name_));
    if (keyField() < 0)
        throw fb::Error(QStringLiteral("%1: anahtar alanı %2 sorguda yok.").arg(name_, table_->key));
}

// openCursor and close assign state_ directly instead, because their stateChanged has to follow
// resetDone.
void Dataset::setState(State s) {
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged();
}

void Dataset::append() {
    if (!local_)
        requireTable(true);
    if (isEditing())
        post();
    QVector<QVariant> row(fields_.size());
    // Rows in memory have no generator: their keys, if any, are the caller's.
    if (!local_) {
        // The key is drawn before the row is added, so a failure here leaves the rows as they
        // were. A generator does not roll back: a cancelled row leaves a gap in the numbers.
        fb::Statement &gen = statement(Stmt::Generator);
        gen.execute(writeTransaction());
        row[keyField()] = drawnKey(gen.value(0));
    }
    addCurrentRow(row, State::Insert);
}

QVariant Dataset::drawnKey(const QVariant &key) {
    // 2147483647 still becomes an int; 2147483648 keeps the type it came in.
    return key.toLongLong() <= INT_MAX ? QVariant(key.toInt()) : key;
}

// The row goes after the rows fetched so far; rows fetched later come after it. The state is set
// before the move, so listeners to currentRowChanged already see it.
void Dataset::addCurrentRow(const QVector<QVariant> &row, State state) {
    const int r = rowCount();
    emit rowsAboutToBeInserted(r, r);
    rows_.append(row);
    emit rowsInserted(r, r);
    backup_.clear();
    oldKey_ = QVariant();
    setState(state);
    moveTo(r);
}

void Dataset::insertRow(const QVariantMap &values) {
    if (local_ || table_->generator.isEmpty()) {
        append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            setValue(it.key(), it.value());
        post();
        return;
    }
    requireTable(true);
    if (isEditing())
        post();
    // All names are checked before the statement runs, so an unknown field throws with nothing
    // written.
    QVector<QVariant> row(fields_.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int f = fieldIndex(it.key());
        if (f < 0)
            throw fb::Error(QStringLiteral("%1: %2 alanı yok.").arg(name_, it.key()));
        row[f] = it.value();
    }
    fb::Statement &st = statement(Stmt::InsertDrawingKey);
    st.clearParams();
    const QStringList &names = st.paramNames();
    // A column the caller gave no value for is bound to an invalid value.
    for (int i = 0; i < names.size(); ++i)
        st.setParam(i, row.value(fieldIndex(names[i])));
    st.execute(writeTransaction());
    row[keyField()] = drawnKey(st.value(0));
    // The row is already stored, so it enters as browsing and there is nothing left to post; the
    // re-read then brings in what the database holds.
    addCurrentRow(row, State::Browse);
    reread(current_);
}

void Dataset::edit() {
    // Returning here protects the backup: taking it again in the middle of an edit would lose the
    // values that were read.
    if (isEditing())
        return;
    if (!local_)
        requireTable(true);
    if (current_ < 0)
        throw fb::Error(QStringLiteral("%1: düzenlenecek kayıt yok.").arg(name_));
    backup_ = rows_[current_];
    oldKey_ = keyValue(current_);
    setState(State::Edit);
}

void Dataset::setValue(const QString &field, const QVariant &value) {
    const int f = fieldIndex(field);
    if (f < 0)
        throw fb::Error(QStringLiteral("%1: %2 alanı yok.").arg(name_, field));
    setValue(f, value);
}

// The index is not checked here and must be a valid field. Without a current row, edit() throws.
void Dataset::setValue(int field, const QVariant &value) {
    if (!isEditing())
        edit();
    rows_[current_][field] = value;
    emit rowChanged(current_);
}

void Dataset::writeRow(fb::Statement &st, int row) const {
    st.clearParams();
    const QStringList &names = st.paramNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString &n = names[i];
        if (n == table_->oldKeyParam())
            st.setParam(i, state_ == State::Edit ? oldKey_ : keyValue(row));
        else
            st.setParam(i, value(row, fieldIndex(n)));
    }
}

// If the write throws, the state and the backup are still in place, so the caller can correct the
// values or cancel.
void Dataset::post() {
    if (!isEditing())
        return;
    if (local_) {
        backup_.clear();
        setState(State::Browse);
        return;
    }
    requireTable(true);
    if (state_ == State::Insert) {
        fb::Statement &st = statement(Stmt::Insert);
        writeRow(st, current_);
        st.execute(writeTransaction());
    } else if (!writeChanges()) {
        // Does not return: it throws the conflict, so the lines below run only after a successful
        // write.
        rowChangedElsewhere(false);
    }
    // The edit ends before the re-read, so listeners to rowChanged see a browsing dataset.
    backup_.clear();
    setState(State::Browse);
    reread(current_);
}

// Valid only during an edit, since it compares with backup_. The key and columns the select does
// not return are left out, and a value changed from 10 to 12 and back to 10 does not count.
QStringList Dataset::changedColumns() const {
    QStringList changed;
    for (const QString &c : table_->columns) {
        const int f = fieldIndex(c);
        if (c != table_->key && f >= 0 && !sameValue(rows_[current_][f], backup_.value(f)))
            changed << c;
    }
    return changed;
}

bool Dataset::writeChanges() {
    const QStringList changed = changedColumns();
    // Nothing differs, so nothing is written; post still re-reads the row.
    if (changed.isEmpty())
        return true;
    // The names follow the order of the table's columns, so the same set of changes gives the same
    // cache entry whatever order the fields were typed in, for example "MIKTAR,TUTAR".
    auto &cached = updates_[changed.join(u',')];
    if (!cached)
        cached = std::make_shared<fb::Statement>(transaction_.connection(), transaction_,
                                                 table_->updateSql(changed));
    fb::Statement &st = *cached;
    st.clearParams();
    st.setParam(table_->oldKeyParam(), oldKey_);
    for (const QString &c : changed) {
        const int f = fieldIndex(c);
        st.setParam(c, rows_[current_][f]);
        // The value read before the edit goes along, as OLD_TUTAR beside TUTAR, so the statement
        // can tell whether the stored one is still the same.
        st.setParam(QStringLiteral("OLD_") + c, backup_.value(f));
    }
    st.execute(writeTransaction());
    // The statement returns a value for the row it wrote; null means no row matched.
    return !st.value(0).isNull();
}

void Dataset::rowChangedElsewhere(bool deleting) {
    fb::Statement exists(transaction_.connection(), transaction_, table_->existsSql());
    // During an edit the key field itself may have been altered, so the key saved by edit() is the
    // one to look for.
    exists.setParam(table_->oldKeyParam(), deleting ? keyValue(current_) : oldKey_);
    exists.open(transaction_);
    const bool found = exists.fetch();
    exists.closeCursor();
    // What the user typed, so that it can still be written over what is stored now.
    QVector<QPair<int, QVariant>> typed;
    // Collected before cancel(), which puts the old values back and clears the backup. A delete
    // comes here while browsing, so it has no typed values and offers no writing over.
    if (state_ == State::Edit) {
        for (const QString &c : changedColumns()) {
            const int f = fieldIndex(c);
            typed.append({f, rows_[current_][f]});
        }
        cancel();
    }
    const int r = current_;
    if (found) {
        reread(r);
        // The conflict carries this to its handler, which may run it after the dataset is gone;
        // the guarded pointer then makes it do nothing. The row is remembered by key because its
        // position can change.
        std::function<void()> writeOver;
        if (!typed.isEmpty())
            writeOver = [self = QPointer<Dataset>(this), key = keyValue(r), typed] {
                if (self)
                    self->writeOver(key, typed);
            };
        throw RowConflict(RowConflict::Kind::Changed,
                          QStringLiteral("Bu kayıt, siz açtıktan sonra başka bir kullanıcı tarafından "
                                         "değiştirilmiş. Kaydın şimdiki hali gösteriliyor; değişikliğinizi "
                                         "yeniden yapabilirsiniz."),
                          std::move(writeOver));
    }
    emit rowAboutToBeRemoved(r);
    rows_.remove(r);
    emit rowRemoved(r);
    // The following row becomes current, or the one before when the last was removed: row 4 of
    // five gives min(4, 3) = 3, and an only row gives -1.
    current_ = std::min(r, rowCount() - 1);
    emit currentRowChanged(current_);
    throw RowConflict(RowConflict::Kind::Deleted,
                      QStringLiteral("Bu kayıt başka bir kullanıcı tarafından silinmiş."));
}

// Looks for the row by key again, as the user may have moved on since the conflict. setValue then
// starts a new edit whose backup holds the re-read values, so the post passes unless the row was
// changed once more.
void Dataset::writeOver(const QVariant &key, const QVector<QPair<int, QVariant>> &typed) {
    if (isEditing())
        post();
    if (!sameValue(keyValue(current_), key) && !locate(table_->key, key))
        throw RowConflict(RowConflict::Kind::Deleted,
                          QStringLiteral("Bu kayıt başka bir kullanıcı tarafından silinmiş."));
    // The row as stored now is what the values replace: the check of the write is against it.
    for (const auto &[field, value] : typed)
        setValue(field, value);
    try {
        post();
    } catch (...) {
        // Ends the edit that failed; after another conflict it is already ended and this does
        // nothing.
        cancel();
        throw;
    }
}

// Returns true when there is nothing to do, and false only when the select found no row. A row
// that is gone stays as it was unless dropMissing_ is set.
bool Dataset::reread(int row) {
    if (refreshSql_.isEmpty() || row < 0)
        return true;
    fb::Statement *st = &statement(Stmt::Refresh);
    // Sources in order: the row's own key, the master, the stored parameters, then the row's
    // fields. Only the last step differs from applyParams, besides the key.
    const QStringList &names = st->paramNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString &n = names[i];
        if (table_ && n == table_->oldKeyParam())
            st->setParam(i, keyValue(row));
        else if (master_ && master_->hasField(n))
            st->setParam(i, master_->value(n));
        else if (params_.contains(n))
            st->setParam(i, params_.value(n));
        else
            st->setParam(i, value(row, fieldIndex(n)));
    }
    st->open(transaction_);
    const bool found = st->fetch();
    if (found) {
        QVector<QVariant> &target = rows_[row];
        const QStringList &cols = st->columnNames();
        for (int c = 0; c < cols.size(); ++c) {
            const int f = fieldIndex(cols[c]);
            // Columns the main select does not have are skipped, and fields the re-read does not
            // return keep their value.
            if (f >= 0)
                target[f] = st->value(c);
        }
        st->closeCursor();
        emit rowChanged(row);
    } else if (dropMissing_) {
        emit rowAboutToBeRemoved(row);
        rows_.remove(row);
        emit rowRemoved(row);
        if (current_ >= rowCount())
            current_ = rowCount() - 1;
        emit currentRowChanged(current_);
    }
    return found;
}

void Dataset::cancel() {
    if (state_ == State::Insert) {
        const int r = current_;
        // Leaving the insert state first keeps a listener that moves the current row from posting
        // the row being removed.
        setState(State::Browse);
        emit rowAboutToBeRemoved(r);
        rows_.remove(r);
        emit rowRemoved(r);
        current_ = std::min(r, rowCount() - 1);
        emit currentRowChanged(current_);
    } else if (state_ == State::Edit) {
        rows_[current_] = backup_;
        backup_.clear();
        setState(State::Browse);
        emit rowChanged(current_);
    }
}

// A row that was started but not posted exists only here, so cancelling is enough.
void Dataset::remove() {
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (!local_)
        requireTable(false);
    if (current_ < 0)
        throw fb::Error(QStringLiteral("%1: silinecek kayıt yok.").arg(name_));
    // Puts the stored key back before the delete uses it.
    if (state_ == State::Edit)
        cancel();
    // Rows held in memory only have nothing to delete in the database.
    if (!local_) {
        fb::Statement &st = statement(Stmt::Delete);
        st.clearParams();
        st.setParam(table_->oldKeyParam(), keyValue(current_));
        st.execute(writeTransaction());
        // Null means the key matched no row. The row leaves the list only after the delete went
        // through.
        if (st.value(0).isNull())
            rowChangedElsewhere(true);
    }
    const int r = current_;
    emit rowAboutToBeRemoved(r);
    rows_.remove(r);
    emit rowRemoved(r);
    current_ = std::min(r, rowCount() - 1);
    emit currentRowChanged(current_);
}

void Dataset::refreshRow() {
    // post() re-reads the row itself, so one branch is enough.
    if (isEditing())
        post();
    else if (!local_)
        reread(current_);
}

void Dataset::fullRefresh() {
    if (isEditing())
        post();
    const int kf = keyField();
    QVariant key;
    int fallback = current_;
    if (current_ >= 0) {
        // Taken before openCursor, which clears the rows.
        key = kf >= 0 ? keyValue(current_) : QVariant();
    }
    openCursor(true);
    if (!key.isNull() && kf >= 0 && locate(table_->key, key))
        return;
    // Without a key to find, stay at the same position where possible.
    if (kf < 0 && fallback > 0) {
        // For position 300, the one row from opening grows to 257 and then up to 513, which is
        // enough. If the result ends at 200 rows, the last one, 199, becomes current.
        while (rowCount() <= fallback && fetchMore() > 0) {
        }
        setCurrentRow(std::min(fallback, rowCount() - 1));
    }
}

} // namespace lactora
