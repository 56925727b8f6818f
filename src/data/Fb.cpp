/*
 * Gives the program Qt-style access to Firebird through the client library's object interface. A
 * Connection owns the attachment, keeps prepared statements by their SQL text and lists the
 * transactions made on it, so that closing can let go of all of them before the detach. Parameters
 * are set on a Statement first; execute or open then encodes them into the input buffer, and
 * execute or fetch fills the output buffer that value and readRow decode. Transactions start when
 * a handle is first asked for, and that happens while a statement is prepared as well as when it
 * runs. Errors of the engine become a DbError that keeps the codes, their arguments and the
 * SQLSTATE.
 */
#include "Fb.h"

#include "FbCall.h"

#include "Decimal.h"
#include "NamedParams.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <firebird/Interface.h>
#include <limits>

using namespace Firebird;

namespace lactora::fb {

IMaster *master() {
    // Fetched on the first call and kept for the life of the process.
    static IMaster *m = fb_get_master_interface();
    return m;
}

namespace {

QString statusText(const IStatus *status) {
    char buf[2048];
    // formatStatus takes a non-const status though it is only read here, hence the cast. The text
    // is limited by the 2048-byte buffer.
    master()->getUtilInterface()->formatStatus(buf, sizeof buf, const_cast<IStatus *>(status));
    return QString::fromUtf8(buf).trimmed();
}

// The errors of a status vector with the arguments of each.
std::vector<StatusEntry> statusEntries(const ISC_STATUS *v) {
    std::vector<StatusEntry> out;
    // The vector is a run of type and value pairs, except that a counted string has a length
    // between the two. A code opens a new entry and what follows belongs to it: code, string "A",
    // number 5, end gives one entry with the arguments "A" and "5".
    while (v && *v != isc_arg_end) {
        const ISC_STATUS type = *v++;
        switch (type) {
        case isc_arg_gds:
            out.push_back({*v++, {}});
            break;
        case isc_arg_string:
        case isc_arg_interpreted:
            if (!out.empty())
                out.back().arguments.append(QString::fromUtf8(reinterpret_cast<const char *>(*v)));
            // Stepped over even when no code came before it to take the argument; otherwise the
            // value would be read as the next type.
            ++v;
            break;
        case isc_arg_cstring: {
            const auto length = static_cast<qsizetype>(*v++);
            if (!out.empty())
                out.back().arguments.append(QString::fromUtf8(reinterpret_cast<const char *>(*v), length));
            ++v;
            break;
        }
        case isc_arg_number:
            if (!out.empty())
                out.back().arguments.append(QString::number(*v));
            ++v;
            break;
        default: // an operating system's code, the SQLSTATE
            ++v;
        }
    }
    return out;
}

// Day zero of Firebird's dates: 1858-11-18 is stored as 1, and earlier days are negative.
const QDate kBaseDate(1858, 11, 17);

// Builds the parameter block for an attach, or for a new database when create is set; page size
// and default character set matter only for the latter.
QByteArray dpbFor(const QString &user, const QString &password, bool create) {
    return call([&](ThrowStatusWrapper *st) {
        IXpbBuilder *dpb = master()->getUtilInterface()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(st, isc_dpb_user_name, user.toUtf8().constData());
        dpb->insertString(st, isc_dpb_password, password.toUtf8().constData());
        // Text crosses the line in this character set, which is why the buffers are read and
        // written as UTF-8 throughout.
        dpb->insertString(st, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(st, isc_dpb_sql_dialect, 3);
        if (create) {
            dpb->insertInt(st, isc_dpb_page_size, 16384);
            dpb->insertString(st, isc_dpb_set_db_charset, "UTF8");
        }
        // Copied out before the dispose, as the bytes belong to the builder.
        QByteArray out(reinterpret_cast<const char *>(dpb->getBuffer(st)), dpb->getBufferLength(st));
        dpb->dispose();
        return out;
    });
}

// The lowest bit of a Firebird type code only says that the value may be null: 449 is a nullable
// 448 (SQL_VARYING). Without the mask the type switches would miss nullable columns.
constexpr unsigned kTypeMask = ~1u;

} // namespace

// Does not return: the three readings of the status (entries, SQLSTATE, engine text) are taken
// while it is still at hand and travel in the exception.
void throwStatus(const IStatus *status) {
    const ISC_STATUS *v = const_cast<IStatus *>(status)->getErrors();
    FB_SQLSTATE_STRING state{};
    fb_sqlstate(state, v);
    throw DbError(statusEntries(v), QString::fromLatin1(state), statusText(status));
}

// ---------------------------------------------------------------- DbError

DbError::DbError(std::vector<StatusEntry> status, const QString &sqlState, const QString &engineText)
    : Error(dbErrorText(dbErrorKind(status)), engineText), status_(std::move(status)),
      kind_(dbErrorKind(status_)), sqlState_(sqlState) {}

std::vector<StatusCode> DbError::codes() const {
    std::vector<StatusCode> out;
    out.reserve(status_.size());
    for (const StatusEntry &e : status_)
        out.push_back(e.code);
    return out;
}

bool DbError::hasCode(StatusCode code) const {
    return std::any_of(status_.begin(), status_.end(), [&](const StatusEntry &e) { return e.code == code; });
}

// The list is empty both when the code is absent and when it came without arguments; hasCode tells
// the two apart.
QStringList DbError::arguments(StatusCode code) const {
    for (const StatusEntry &e : status_)
        if (e.code == code)
            return e.arguments;
    return {};
}

// ---------------------------------------------------------------- Connection

Connection::~Connection() {
    // The detach can fail, and an exception must not leave a destructor.
    try {
        close();
    } catch (...) {
    }
}

void Connection::open(const QString &database, const QString &user, const QString &password) {
    // An earlier attachment is closed first, so a failed attach leaves the connection closed
    // rather than on the old database.
    close();
    const QByteArray dpb = dpbFor(user, password, false);
    attachment_ = call([&](ThrowStatusWrapper *st) {
        IProvider *prov = master()->getDispatcher();
        IAttachment *a = prov->attachDatabase(st, database.toUtf8().constData(), dpb.size(),
                                              reinterpret_cast<const unsigned char *>(dpb.constData()));
        prov->release();
        return a;
    });
    database_ = database;
    // Raised only after a successful attach; close and drop leave it as it is.
    ++generation_;
}

void Connection::create(const QString &database, const QString &user, const QString &password) {
    close();
    // The same steps as open, but the block also carries the page size and the default character
    // set.
    const QByteArray dpb = dpbFor(user, password, true);
    attachment_ = call([&](ThrowStatusWrapper *st) {
        IProvider *prov = master()->getDispatcher();
        IAttachment *a = prov->createDatabase(st, database.toUtf8().constData(), dpb.size(),
                                              reinterpret_cast<const unsigned char *>(dpb.constData()));
        prov->release();
        return a;
    });
    database_ = database;
    ++generation_;
}

void Connection::close() {
    if (!attachment_)
        return;
    // A statement must go before its attachment.
    cache_.clear();
    // They are ended but stay in the list: the Transaction objects live on, and their next
    // handle() starts a new transaction on whatever attachment is open then.
    for (Transaction *t : transactions_)
        t->endForClose();
    // The members are cleared before the detach, so the connection counts as closed even when the
    // detach fails, and a second close does nothing.
    IAttachment *a = attachment_;
    attachment_ = nullptr;
    database_.clear();
    call([&](ThrowStatusWrapper *st) { a->detach(st); });
}

void Connection::drop() {
    // Unlike close, this throws when nothing is attached.
    ensureOpen();
    cache_.clear();
    for (Transaction *t : transactions_)
        t->endForClose();
    // If the engine refuses, the attachment stays open, but the cached statements are gone and the
    // transactions have already been ended.
    call([&](ThrowStatusWrapper *st) { attachment_->dropDatabase(st); });
    // A dropped database lets its attachment go with it.
    attachment_ = nullptr;
    database_.clear();
}

IAttachment *Connection::handle() const {
    ensureOpen();
    return attachment_;
}

void Connection::ensureOpen() const {
    if (!attachment_)
        throw Error(QStringLiteral("Veri tabanı bağlantısı açık değil."));
}

// The transaction serves only to prepare the text; a statement found in the cache can later run in
// a different one. The key is the exact SQL text, so a different space or letter case means
// another entry.
std::shared_ptr<Statement> Connection::statement(const QString &sql, Transaction &tr) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
        // A count of one means that only the cache holds it. Its old parameter values are cleared,
        // so one the new caller forgets to set goes out as null and not as the last caller's
        // value. A cursor left open is closed by the next execute or open.
        if (it.value().use_count() == 1) {
            it.value()->clearParams();
            return it.value();
        }
        // In use elsewhere (an open cursor): give this caller a statement of its own.
        return std::make_shared<Statement>(*this, tr, sql);
    }
    auto s = std::make_shared<Statement>(*this, tr, sql);
    cache_.insert(sql, s);
    return s;
}

void Connection::executeImmediate(const QString &sql, Transaction &tr) {
    IAttachment *a = handle();
    ITransaction *t = tr.handle();
    const QByteArray text = sql.toUtf8();
    // The 3 is the SQL dialect. The text goes to the engine as it stands, without the rewriting of
    // named parameters, and the commit is left to the caller.
    call([&](ThrowStatusWrapper *st) {
        a->execute(st, t, text.size(), text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    });
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Connection &connection, Kind kind) : connection_(connection), kind_(kind) {
    // The connection keeps a plain pointer, which the destructor takes out again; the connection
    // must therefore outlive its transactions.
    connection_.transactions_.push_back(this);
}

Transaction::~Transaction() {
    // A failing commit goes unnoticed here, so whoever needs to know that the work was saved must
    // call commit before this.
    try {
        if (handle_)
            commit();
    } catch (...) {
    }
    auto &v = connection_.transactions_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Starts the transaction on first use and again after a commit or rollback, so callers never start
// one themselves. Throws when the connection is closed.
ITransaction *Transaction::handle() {
    if (handle_)
        return handle_;
    IAttachment *a = connection_.handle();
    handle_ = call([&](ThrowStatusWrapper *st) {
        IXpbBuilder *tpb = master()->getUtilInterface()->getXpbBuilder(st, IXpbBuilder::TPB, nullptr, 0);
        if (kind_ == Kind::ReadOnlySnapshot) {
            tpb->insertTag(st, isc_tpb_read);
            tpb->insertTag(st, isc_tpb_concurrency);
        } else {
            tpb->insertTag(st, isc_tpb_write);
            tpb->insertTag(st, isc_tpb_read_committed);
            // A row that another transaction is changing is read in its last committed version
            // instead of raising a conflict.
            tpb->insertTag(st, isc_tpb_rec_version);
        }
        // A lock conflict is reported at once instead of waiting for the other transaction to end.
        tpb->insertTag(st, isc_tpb_nowait);
        ITransaction *t = a->startTransaction(st, tpb->getBufferLength(st), tpb->getBuffer(st));
        tpb->dispose();
        return t;
    });
    return handle_;
}

// With no transaction started there is nothing to save, and none is started for it. The handle
// stays in use afterwards.
void Transaction::commitRetaining() {
    if (handle_)
        call([&](ThrowStatusWrapper *st) { handle_->commitRetaining(st); });
}

void Transaction::rollbackRetaining() {
    if (handle_)
        call([&](ThrowStatusWrapper *st) { handle_->rollbackRetaining(st); });
}

void Transaction::commit() {
    if (!handle_)
        return;
    call([&](ThrowStatusWrapper *st) { handle_->commit(st); });
    // Cleared only after success: when the commit fails the transaction is still active and can be
    // rolled back or tried again.
    handle_ = nullptr;
}

void Transaction::rollback() {
    if (!handle_)
        return;
    call([&](ThrowStatusWrapper *st) { handle_->rollback(st); });
    handle_ = nullptr;
}

void Transaction::endForClose() {
    if (!handle_)
        return;
    // Commits, so work still pending when the connection closes is kept. The catch takes this
    // namespace's Error, from which DbError derives.
    try {
        commit();
    } catch (const Error &) {
        // Nothing can be saved on a connection that fails now; let the detach go on.
        handle_->release();
        // Without this the destructor would try to commit through a handle already let go.
        handle_ = nullptr;
    }
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Connection &connection, Transaction &tr, const QString &sql)
    : connection_(connection), sql_(sql) {
    // The engine knows only "?", so ":name" parameters are rewritten and their names kept by
    // position; a name used twice takes two positions.
    const PositionalSql p = toPositional(sql);
    paramNames_ = p.names;
    IAttachment *a = connection.handle();
    ITransaction *t = tr.handle();
    const QByteArray text = p.sql.toUtf8();
    // The metadata are asked for together with the prepare, which spares describe further round
    // trips to a server.
    stmt_ = call([&](ThrowStatusWrapper *st) {
        return a->prepare(st, t, text.size(), text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
    });
    describe();
}

Statement::~Statement() {
    try {
        // The cursor was opened on this statement, so it goes before it.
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

// Reads what the prepared statement takes and returns: the layout of both messages, the buffers
// for them and the column names.
void Statement::describe() {
    call([&](ThrowStatusWrapper *st) {
        const unsigned type = stmt_->getType(st);
        isSelect_ = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
        inMeta_ = stmt_->getInputMetadata(st);
        outMeta_ = stmt_->getOutputMetadata(st);
        // Used for parameters and result columns alike. The offsets say where in the message
        // buffer each value and its null flag lie.
        auto read = [&](IMessageMetadata *m, std::vector<Column> &cols, std::vector<unsigned char> &buf) {
            const unsigned n = m->getCount(st);
            cols.resize(n);
            for (unsigned i = 0; i < n; ++i) {
                Column &c = cols[i];
                c.type = m->getType(st, i) & kTypeMask;
                c.subType = m->getSubType(st, i);
                c.length = m->getLength(st, i);
                c.scale = m->getScale(st, i);
                c.charSet = m->getCharSet(st, i);
                c.offset = m->getOffset(st, i);
                c.nullOffset = m->getNullOffset(st, i);
            }
            // One buffer holds the whole message and is used again for every run and every row.
            buf.assign(m->getMessageLength(st), 0);
        };
        read(inMeta_, params_meta_, inBuf_);
        read(outMeta_, columns_, outBuf_);
        for (unsigned i = 0; i < columns_.size(); ++i) {
            // The alias wins over the field name. Upper case is what columnIndex looks for.
            QString name = QString::fromUtf8(outMeta_->getAlias(st, i)).toUpper();
            if (name.isEmpty())
                name = QString::fromUtf8(outMeta_->getField(st, i)).toUpper();
            columnNames_.append(name);
            // With equal names the first column keeps the name: in "select A.ID, B.ID" ID means
            // column 0, and the second can be reached only by its index.
            if (!columnIndex_.contains(name))
                columnIndex_.insert(name, static_cast<int>(i));
        }
    });
    if (static_cast<int>(params_meta_.size()) != paramNames_.size()) {
        // "?" placeholders written directly: name them by position.
        paramNames_.clear();
        // "where A = ? and B = ?" gets the names "1" and "2", so setParam("2", x) sets the value
        // at index 1.
        for (size_t i = 0; i < params_meta_.size(); ++i)
            paramNames_.append(QString::number(i + 1));
    }
    // New entries are invalid QVariants, which fillInput sends as null.
    params_.resize(static_cast<int>(params_meta_.size()));
}

bool Statement::hasParam(const QString &name) const {
    return paramNames_.contains(name.toUpper());
}

int Statement::columnIndex(const QString &name) const {
    return columnIndex_.value(name.toUpper(), -1);
}

int Statement::columnCharLength(int column) const {
    if (column < 0 || column >= columnCount())
        return -1;
    const Column &c = columns_[column];
    if (c.type != SQL_TEXT && c.type != SQL_VARYING)
        return -1;
    // Lengths are in bytes: UTF8 takes up to four per character, UNICODE_FSS three.
    const unsigned charSet = c.charSet & 0xFF; // the higher bits name the collation
    // A column of 60 bytes holds 15 characters in set 4, 20 in set 3 and 60 in the others.
    const unsigned perChar = charSet == 4 ? 4 : charSet == 3 ? 3 : 1;
    return static_cast<int>(c.length / perChar);
}

int Statement::columnScale(int column) const {
    const Column &c = columns_[column];
    switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Firebird gives the scale as a negative power of ten: -2 means two decimal places. The
        // column must be a valid index, as it is not checked here.
        return -c.scale;
    default:
        return 0;
    }
}

void Statement::clearParams() {
    for (QVariant &v : params_)
        v = QVariant();
}

void Statement::setParam(int index, const QVariant &value) {
    // Counts from 0 and must be below paramCount. The value is converted only when the statement
    // runs, so an unfit one raises its error there.
    params_[index] = value;
}

bool Statement::setParam(const QString &name, const QVariant &value) {
    // paramNames_ is compared as it stands, so it has to hold upper-case names.
    const QString upper = name.toUpper();
    bool found = false;
    for (int i = 0; i < paramNames_.size(); ++i)
        if (paramNames_[i] == upper) {
            params_[i] = value;
            found = true;
        }
    return found;
}

namespace {

QString shown(const QVariant &v) {
    return v.toString();
}

// Brings a value to exactly the column's number of decimal places, so that its units can go into
// the message as they are: the integer 5 for a column with two places becomes 500 units. Throws
// when the text is no number or the result does not fit.
Decimal toDecimal(const QVariant &v, int scale) {
    std::optional<Decimal> d;
    switch (v.typeId()) {
    case QMetaType::Bool:
        d = Decimal::fromInt(v.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        d = Decimal::fromInt(v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        try {
            d = Decimal::fromDouble(v.toDouble(), scale);
        } catch (const std::overflow_error &) {
            throw Error(QStringLiteral("Sayı sütun için çok büyük: %1").arg(shown(v)));
        }
        break;
    default:
        // Decimal is not a built-in Qt type and has no case label of its own. What is left,
        // including unsigned 64-bit integers, is read through its text.
        if (v.metaType() == QMetaType::fromType<Decimal>()) {
            d = v.value<Decimal>();
        } else {
            d = Decimal::parse(v.toString());
            if (!d)
                throw Error(QStringLiteral("\"%1\" bir sayı değil.").arg(shown(v)));
        }
    }
    auto r = d->rescaled(scale);
    if (!r)
        throw Error(QStringLiteral("Sayı sütun için çok büyük: %1").arg(shown(v)));
    return *r;
}

QDate toDate(const QVariant &v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    // Tried in this order; the last one takes days and months of one digit, such as "5.3.2024" for
    // 5 March 2024.
    for (const char *f : {"yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy"}) {
        QDate d = QDate::fromString(s, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    throw Error(QStringLiteral("\"%1\" bir tarih değil.").arg(s));
}

QTime toTime(const QVariant &v) {
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    const QString s = v.toString().trimmed();
    // Missing seconds count as zero: "9:05" gives 09:05:00.
    for (const char *f : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm", "HH:mm:ss.zzz"}) {
        QTime t = QTime::fromString(s, QString::fromLatin1(f));
        if (t.isValid())
            return t;
    }
    throw Error(QStringLiteral("\"%1\" bir saat değil.").arg(s));
}

ISC_DATE encodeDate(const QDate &d) {
    // For example 2000-01-01 becomes 51544.
    return static_cast<ISC_DATE>(kBaseDate.daysTo(d));
}

ISC_TIME encodeTime(const QTime &t) {
    // Firebird counts times in ten-thousandths of a second: 00:00:01.500 is 1500 ms and becomes
    // 15000.
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}

} // namespace

// Encodes each parameter into its place in the input buffer, converting by the column's type and
// not by the value's. It throws at the first value that does not fit, before the statement has
// run.
void Statement::fillInput(Transaction &tr) {
    for (size_t i = 0; i < params_meta_.size(); ++i) {
        const Column &c = params_meta_[i];
        const QVariant &v = params_[static_cast<int>(i)];
        unsigned char *p = inBuf_.data() + c.offset;
        auto *nullFlag = reinterpret_cast<short *>(inBuf_.data() + c.nullOffset);
        // Null is sent as the flag alone. An empty string also counts as null for numbers, dates
        // and blobs, which have no empty value in text form; a text column does receive it as
        // empty text.
        if (v.isNull() || !v.isValid() ||
            (v.typeId() == QMetaType::QString && v.toString().isEmpty() && c.type != SQL_VARYING &&
             c.type != SQL_TEXT)) {
            *nullFlag = -1;
            // The value bytes may still be those of an earlier run; the flag makes them
            // meaningless.
            continue;
        }
        *nullFlag = 0;
        switch (c.type) {
        case SQL_VARYING:
        case SQL_TEXT: {
            const QByteArray b = v.toString().toUtf8();
            // Checked in bytes, the unit of the message: 20 UTF8 characters make a length of 80.
            // Thirty plain letters pass here, and the count of characters is left to the engine.
            if (static_cast<unsigned>(b.size()) > c.length)
                throw Error(QStringLiteral("Metin sütun için çok uzun (en çok %1 karakter): %2")
                                .arg(c.length / 4)
                                .arg(v.toString()));
            if (c.type == SQL_VARYING) {
                const auto len = static_cast<unsigned short>(b.size());
                // A VARCHAR is a two-byte length followed by the text, without terminator or
                // padding.
                std::memcpy(p, &len, sizeof len);
                std::memcpy(p + 2, b.constData(), b.size());
            } else {
                // A CHAR carries no length, so the rest of the column must be blanks and not what
                // an earlier run left.
                std::memset(p, ' ', c.length);
                std::memcpy(p, b.constData(), b.size());
            }
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // "12.5" for a column of scale -2 becomes 1250 units.
            const Decimal d = toDecimal(v, -c.scale);
            const std::int64_t u = d.units();
            if (c.type == SQL_SHORT) {
                // The limit applies to the units: a SMALLINT with two places takes 327.67 (32767)
                // but not 327.68.
                if (u < std::numeric_limits<short>::min() || u > std::numeric_limits<short>::max())
                    throw Error(QStringLiteral("Sayı sütun için çok büyük: %1").arg(shown(v)));
                const auto x = static_cast<short>(u);
                std::memcpy(p, &x, sizeof x);
            } else if (c.type == SQL_LONG) {
                if (u < std::numeric_limits<int>::min() || u > std::numeric_limits<int>::max())
                    throw Error(QStringLiteral("Sayı sütun için çok büyük: %1").arg(shown(v)));
                const auto x = static_cast<int>(u);
                std::memcpy(p, &x, sizeof x);
            } else {
                // Units are 64-bit themselves, so no range check is needed.
                std::memcpy(p, &u, sizeof u);
            }
            break;
        }
        case SQL_FLOAT: {
            const float x = v.metaType() == QMetaType::fromType<Decimal>()
                                ? float(v.value<Decimal>().toDouble())
                                : v.toFloat();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_DOUBLE: {
            const double x =
                v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toDouble() : v.toDouble();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_DATE: {
            const ISC_DATE x = encodeDate(toDate(v));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            const ISC_TIME x = encodeTime(toTime(v));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TIMESTAMP: {
            // Anything but a QDateTime is read as a date and gets midnight as its time.
            QDateTime dt =
                v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime(toDate(v), QTime(0, 0));
            ISC_TIMESTAMP x{encodeDate(dt.date()), encodeTime(dt.time())};
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_BOOLEAN: {
            const FB_BOOLEAN x = v.toBool() ? FB_TRUE : FB_FALSE;
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_BLOB: {
            // The content is written to a new blob first and the message carries only its id. The
            // blob is made in the transaction the statement is about to run in.
            const QByteArray b =
                v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            ISC_QUAD id;
            IAttachment *a = connection_.handle();
            ITransaction *t = tr.handle();
            call([&](ThrowStatusWrapper *st) {
                IBlob *blob = a->createBlob(st, t, &id, 0, nullptr);
                // Written in pieces because a segment's length is limited to 16 bits: 70000 bytes
                // go as 32768, 32768 and 4464. An empty byte array makes an empty blob, not a
                // null.
                for (qsizetype off = 0; off < b.size(); off += 32768) {
                    const auto n = static_cast<unsigned>(std::min<qsizetype>(32768, b.size() - off));
                    blob->putSegment(st, n, b.constData() + off);
                }
                blob->close(st);
            });
            std::memcpy(p, &id, sizeof id);
            break;
        }
        // The type of a parameter in "? is null": only the null flag counts, there is no value to
        // write.
        case SQL_NULL:
            break;
        default:
            throw Error(QStringLiteral("Desteklenmeyen parametre türü: %1").arg(c.type));
        }
    }
}

void Statement::execute(Transaction &tr) {
    // A cursor from an earlier open would still be using this statement and the output buffer.
    closeCursor();
    fillInput(tr);
    ITransaction *t = tr.handle();
    call([&](ThrowStatusWrapper *st) {
        // A statement that returns a row without a cursor, such as an insert with "returning",
        // puts it in the output buffer, from where value reads it.
        stmt_->execute(st, t, inMeta_, inBuf_.data(), outMeta_, outBuf_.empty() ? nullptr : outBuf_.data());
    });
    affected_ = isSelect_ ? 0 : call([&](ThrowStatusWrapper *st) { return stmt_->getAffectedRecords(st); });
    hasRow_ = !columns_.empty();
    // Kept because reading a blob needs a transaction later; the Transaction must still exist when
    // the row is decoded.
    cursorTr_ = &tr;
}

void Statement::open(Transaction &tr) {
    closeCursor();
    fillInput(tr);
    ITransaction *t = tr.handle();
    cursor_ = call([&](ThrowStatusWrapper *st) {
        return stmt_->openCursor(st, t, inMeta_, inBuf_.data(), outMeta_, 0);
    });
    cursorTr_ = &tr;
    // There is no row before the first fetch, which must come before value.
    hasRow_ = false;
}

bool Statement::fetch() {
    // Asking again after the end just gives false once more.
    if (!cursor_)
        return false;
    // Each row overwrites the one before it, so values wanted later must be read first; decode
    // returns copies.
    const int r = call([&](ThrowStatusWrapper *st) { return cursor_->fetchNext(st, outBuf_.data()); });
    hasRow_ = r == IStatus::RESULT_OK;
    if (!hasRow_)
        closeCursor();
    return hasRow_;
}

void Statement::closeCursor() {
    if (!cursor_)
        return;
    IResultSet *c = cursor_;
    // Cleared before the close, so a failing close cannot lead to a second one on the same
    // pointer.
    cursor_ = nullptr;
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

void Statement::readRow(QVector<QVariant> &row) const {
    // The caller's vector is filled in place, so one vector can serve a whole loop of rows.
    row.resize(static_cast<int>(columns_.size()));
    for (size_t i = 0; i < columns_.size(); ++i)
        row[static_cast<int>(i)] = decode(columns_[i], outBuf_.data(), cursorTr_);
}

// The reverse of fillInput. Values are taken out with memcpy, as the buffer is plain bytes without
// typed objects in it.
QVariant Statement::decode(const Column &c, const unsigned char *buf, Transaction *tr) const {
    short nullFlag;
    std::memcpy(&nullFlag, buf + c.nullOffset, sizeof nullFlag);
    if (nullFlag)
        return QVariant();
    const unsigned char *p = buf + c.offset;
    switch (c.type) {
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, p, sizeof len);
        return QString::fromUtf8(reinterpret_cast<const char *>(p + 2), len);
    }
    case SQL_TEXT: {
        // Blanks at the end of a CHAR are padding and are dropped: "AB" in a column of five comes
        // back as "AB". Blanks that were part of the text cannot be told apart and go too.
        int len = static_cast<int>(c.length);
        while (len > 0 && p[len - 1] == ' ')
            --len;
        return QString::fromUtf8(reinterpret_cast<const char *>(p), len);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        std::int64_t u;
        if (c.type == SQL_SHORT) {
            short x;
            std::memcpy(&x, p, sizeof x);
            u = x;
        } else if (c.type == SQL_LONG) {
            int x;
            std::memcpy(&x, p, sizeof x);
            u = x;
        } else {
            std::memcpy(&u, p, sizeof u);
        }
        // Columns with decimal places become a Decimal, so 1250 units at scale -2 are 12.50
        // exactly. Whole numbers come as int, or as qlonglong from a 64-bit column.
        if (c.scale < 0)
            return QVariant::fromValue(Decimal(u, -c.scale));
        if (c.type == SQL_INT64)
            return QVariant::fromValue<qlonglong>(u);
        return QVariant(static_cast<int>(u));
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, p, sizeof x);
        return static_cast<double>(x);
    }
    case SQL_DOUBLE: {
        double x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, p, sizeof x);
        return kBaseDate.addDays(x);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, p, sizeof x);
        // QTime has milliseconds, so the last digit is lost: 15009 gives 1.500 seconds.
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(x / 10));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP x;
        std::memcpy(&x, p, sizeof x);
        return QDateTime(kBaseDate.addDays(x.timestamp_date),
                         QTime::fromMSecsSinceStartOfDay(static_cast<int>(x.timestamp_time / 10)));
    }
    case SQL_BOOLEAN:
        return *p != 0;
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        // The row holds only the blob's id; without a transaction the content cannot be read.
        if (!tr)
            return QVariant();
        IAttachment *a = connection_.handle();
        ITransaction *t = tr->handle();
        QByteArray data = call([&](ThrowStatusWrapper *st) {
            QByteArray out;
            IBlob *blob = a->openBlob(st, t, &id, 0, nullptr);
            char chunk[16384];
            for (;;) {
                unsigned got = 0;
                const int r = blob->getSegment(st, sizeof chunk, chunk, &got);
                // RESULT_SEGMENT means the segment is longer than the chunk and its rest comes
                // with the next call: 32768 bytes written by fillInput arrive in two parts of
                // 16384. Both results carry data; any other ends the loop.
                if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                    out.append(chunk, got);
                else
                    break;
            }
            blob->close(st);
            return out;
        });
        // Subtype 1 is text; other blobs are returned as raw bytes.
        if (c.subType == 1)
            return QString::fromUtf8(data);
        return data;
    }
    default:
        // An unknown type reads like a null here, while fillInput throws for one.
        return QVariant();
    }
}

} // namespace lactora::fb
