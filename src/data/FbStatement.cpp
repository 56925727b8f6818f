// Prepared statements: describing them, their parameters, executing and fetching rows.
#include "Fb.h"

#include "FbCall.h"

#include "NamedParams.h"

#include <algorithm>
#include <firebird/Interface.h>

using namespace Firebird;

namespace lactora::fb {

namespace {

// The lowest bit of a type only says whether the column takes NULL.
constexpr unsigned kTypeMask = ~1u;

} // namespace

// Turns named parameters into the "?" placeholders that the engine understands and keeps the names
// in order of position. The transaction is needed for the prepare and is not remembered.
// Prefetching the metadata spares describe() further round trips to a server.
Statement::Statement(Connection &connection, Transaction &tr, const QString &sql)
    : connection_(connection), sql_(sql) {
    const PositionalSql p = toPositional(sql);
    paramNames_ = p.names;
    IAttachment *a = connection.handle();
    ITransaction *t = tr.handle();
    const QByteArray text = p.sql.toUtf8();
    stmt_ = call([&](ThrowStatusWrapper *st) {
        return a->prepare(st, t, text.size(), text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    });
    describe();
}

// The cursor is closed first, as it belongs to the statement. free() also lets the handle go when
// it succeeds, so release() is left to the failure path.
Statement::~Statement() {
    try {
        closeCursor();
    } catch (...) {
    }
    ThrowStatusWrapper st(master()->getStatus());
    try {
        if (inMeta_)
            inMeta_->release();
        if (outMeta_)
            outMeta_->release();
        if (stmt_)
            stmt_->free(&st);
    } catch (...) {
        // Its attachment is already gone: only the handle is left to let go.
        stmt_->release();
    }
    st.dispose();
}

// Reads the layout of the input and output messages once after the prepare. The offsets kept in
// each Column point into inBuf_ and outBuf_, which execute() and the cursor exchange with the
// engine directly.
void Statement::describe() {
    call([&](ThrowStatusWrapper *st) {
        const unsigned type = stmt_->getType(st);
        isSelect_ = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
        inMeta_ = stmt_->getInputMetadata(st);
        outMeta_ = stmt_->getOutputMetadata(st);
        auto read = [&](IMessageMetadata *m, std::vector<Column> &cols, std::vector<unsigned char> &buf) {
            const unsigned n = m->getCount(st);
            cols.resize(n);
            for (unsigned i = 0; i < n; ++i) {
                Column &c = cols[i];
                // A nullable VARYING arrives as 449 and is stored as 448, so later comparisons
                // with SQL_VARYING and the like need not care about NULL.
                c.type = m->getType(st, i) & kTypeMask;
                c.subType = m->getSubType(st, i);
                c.length = m->getLength(st, i);
                c.scale = m->getScale(st, i);
                c.charSet = m->getCharSet(st, i);
                c.offset = m->getOffset(st, i);
                c.nullOffset = m->getNullOffset(st, i);
            }
            // Sized by the engine's own message length, which includes padding and the NULL
            // indicators; adding up the column lengths would give too little.
            buf.assign(m->getMessageLength(st), 0);
        };
        read(inMeta_, params_meta_, inBuf_);
        read(outMeta_, columns_, outBuf_);
        for (unsigned i = 0; i < columns_.size(); ++i) {
            // An alias wins over the field's own name. Names are kept in upper case because
            // columnIndex() looks them up that way.
            QString name = QString::fromUtf8(outMeta_->getAlias(st, i)).toUpper();
            if (name.isEmpty())
                name = QString::fromUtf8(outMeta_->getField(st, i)).toUpper();
            columnNames_.append(name);
            // When two columns share a name, the lookup finds the first; the second is reachable
            // by its index.
            if (!columnIndex_.contains(name))
                columnIndex_.insert(name, static_cast<int>(i));
        }
    });
    // SQL with two bare "?" and no names gets the names "1" and "2", so setParam() by name works
    // there too.
    if (static_cast<int>(params_meta_.size()) != paramNames_.size()) {
        // "?" placeholders written directly: name them by position.
        paramNames_.clear();
        for (size_t i = 0; i < params_meta_.size(); ++i)
            paramNames_.append(QString::number(i + 1));
    }
    params_.resize(static_cast<int>(params_meta_.size()));
}

bool Statement::hasParam(const QString &name) const {
    return paramNames_.contains(name.toUpper());
}

int Statement::columnIndex(const QString &name) const {
    return columnIndex_.value(name.toUpper(), -1);
}

// Gives the declared length in characters, or -1 for a column that is out of range or not text. A
// VARCHAR(20) in UTF8 reports 80 bytes, and 80 / 4 gives 20.
int Statement::columnCharLength(int column) const {
    if (column < 0 || column >= columnCount())
        return -1;
    const Column &c = columns_[column];
    if (c.type != SQL_TEXT && c.type != SQL_VARYING)
        return -1;
    // Lengths are in bytes: UTF8 takes up to four per character, UNICODE_FSS three.
    const unsigned charSet = c.charSet & 0xFF; // the higher bits name the collation
    const unsigned perChar = charSet == 4 ? 4 : charSet == 3 ? 3 : 1;
    return static_cast<int>(c.length / perChar);
}

// The engine states decimals as a negative power of ten: NUMERIC(9,2) has scale -2 and gives 2
// here. The index must be valid; it is not checked.
int Statement::columnScale(int column) const {
    const Column &c = columns_[column];
    switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return -c.scale;
    default:
        return 0;
    }
}

void Statement::clearParams() {
    for (QVariant &v : params_)
        v = QVariant();
}

// The index counts from 0, although the names made for bare placeholders count from 1.
void Statement::setParam(int index, const QVariant &value) {
    params_[index] = value;
}

// Sets the value at each position that bears the name, so a parameter used twice needs one call.
// An unknown name changes nothing and returns false.
bool Statement::setParam(const QString &name, const QVariant &value) {
    const QString upper = name.toUpper();
    bool found = false;
    for (int i = 0; i < paramNames_.size(); ++i)
        if (paramNames_[i] == upper) {
            params_[i] = value;
            found = true;
        }
    return found;
}

// For statements that finish in one step. A single result row, as from RETURNING, lands in outBuf_
// without a cursor, so hasRow_ follows from having columns. An open cursor is closed first because
// it shares that buffer.
void Statement::execute(Transaction &tr) {
    closeCursor();
    fillInput(tr);
    ITransaction *t = tr.handle();
    call([&](ThrowStatusWrapper *st) {
        stmt_->execute(st, t, inMeta_, inBuf_.data(), outMeta_, outBuf_.empty() ? nullptr : outBuf_.data());
    });
    affected_ = 0;
    // A select counts as already asked and reports 0; for other statements the count is fetched
    // when affectedRows() first wants it.
    affectedAsked_ = isSelect_;
    hasRow_ = !columns_.empty();
    cursorTr_ = &tr;
    if (!isSelect_)
        tr.wrote_ = true;
}

// Asks the engine at most once per execution and remembers the answer, which saves a round trip
// when nobody wants the count.
quint64 Statement::affectedRows() const {
    if (!affectedAsked_) {
        affected_ = call([&](ThrowStatusWrapper *st) { return stmt_->getAffectedRecords(st); });
        affectedAsked_ = true;
    }
    return affected_;
}

// Opens the result but reads no row; fetch() must run before value().
void Statement::open(Transaction &tr) {
    closeCursor();
    fillInput(tr);
    affected_ = 0;
    affectedAsked_ = true;
    ITransaction *t = tr.handle();
    cursor_ = call([&](ThrowStatusWrapper *st) {
        return stmt_->openCursor(st, t, inMeta_, inBuf_.data(), outMeta_, 0);
    });
    cursorTr_ = &tr;
    // Registered once the cursor really exists. The transaction uses this list to close cursors
    // before it ends and to put off its renewal.
    tr.cursors_.push_back(this);
    hasRow_ = false;
}

// Overwrites outBuf_ with the next row, so values must be read before the next call. At the end
// the cursor closes itself, which frees the transaction for renewal; further calls return false.
bool Statement::fetch() {
    if (!cursor_)
        return false;
    const int r = call([&](ThrowStatusWrapper *st) { return cursor_->fetchNext(st, outBuf_.data()); });
    hasRow_ = r == IStatus::RESULT_OK;
    if (!hasRow_)
        closeCursor();
    return hasRow_;
}

// Resets cursor_ and leaves the transaction's list before calling the engine, so a failing close
// cannot leave a stale entry. cursorTr_ stays set, because value() and readRow() still pass it to
// decode().
void Statement::closeCursor() {
    if (!cursor_)
        return;
    IResultSet *c = cursor_;
    cursor_ = nullptr;
    if (cursorTr_) {
        auto &v = cursorTr_->cursors_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    ThrowStatusWrapper st(master()->getStatus());
    try {
        c->close(&st);
    } catch (const FbException &) {
        // The transaction may have ended under the cursor; only the handle is left.
        c->release();
    }
    st.dispose();
}

QVariant Statement::value(int column) const {
    return decode(columns_[column], outBuf_.data(), cursorTr_);
}

// Fits the caller's vector to the column count, so one vector can be reused from row to row.
void Statement::readRow(QVector<QVariant> &row) const {
    row.resize(static_cast<int>(columns_.size()));
    for (size_t i = 0; i < columns_.size(); ++i)
        row[static_cast<int>(i)] = decode(columns_[i], outBuf_.data(), cursorTr_);
}

} // namespace lactora::fb
