// Attaching, creating and dropping databases; transactions.
#include "Fb.h"

#include "FbCall.h"

#include "Clock.h"

#include <algorithm>
#include <firebird/Interface.h>

using namespace Firebird;

namespace lactora::fb {

namespace {

// Builds the parameter block that attach() hands to the engine. The builder owns the memory behind
// getBuffer(), so the bytes are copied into a QByteArray before dispose() frees them. Page size
// and default character set describe a new database and are added just for create.
QByteArray dpbFor(const QString &user, const QString &password, bool create) {
    return call([&](ThrowStatusWrapper *st) {
        IXpbBuilder *dpb = master()->getUtilInterface()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(st, isc_dpb_user_name, user.toUtf8().constData());
        dpb->insertString(st, isc_dpb_password, password.toUtf8().constData());
        // Text crosses this connection as UTF-8 in both directions, which is what the toUtf8() and
        // fromUtf8() calls around the engine rely on.
        dpb->insertString(st, isc_dpb_lc_ctype, "UTF8");
        // The same dialect is passed again with the SQL text when a statement is prepared or
        // executed directly; the two must agree.
        dpb->insertInt(st, isc_dpb_sql_dialect, 3);
        if (create) {
            dpb->insertInt(st, isc_dpb_page_size, 16384);
            dpb->insertString(st, isc_dpb_set_db_charset, "UTF8");
        }
        QByteArray out(reinterpret_cast<const char *>(dpb->getBuffer(st)), dpb->getBufferLength(st));
        dpb->dispose();
        return out;
    });
}

// Attaches to a database, or creates it and attaches to the new one.
IAttachment *attach(const QString &database, const QString &user, const QString &password, bool create) {
    const QByteArray dpb = dpbFor(user, password, create);
    return call([&](ThrowStatusWrapper *st) {
        IProvider *prov = master()->getDispatcher();
        const QByteArray path = database.toUtf8();
        const auto *bytes = reinterpret_cast<const unsigned char *>(dpb.constData());
        IAttachment *a = create ? prov->createDatabase(st, path.constData(), dpb.size(), bytes)
                                : prov->attachDatabase(st, path.constData(), dpb.size(), bytes);
        prov->release();
        return a;
    });
}

} // namespace

// ---------------------------------------------------------------- Connection

Connection::~Connection() {
    // Detaching can throw a DbError, and an exception that leaves a destructor ends the program.
    try {
        close();
    } catch (...) {
    }
}

// Closes the old attachment before trying the new one, so a failed attach leaves the connection
// closed, with an empty database_ and an unchanged generation_. The generation rises with a
// successful open() or create(), which makes a number remembered from an earlier attachment differ
// from the current one.
void Connection::open(const QString &database, const QString &user, const QString &password) {
    close();
    attachment_ = attach(database, user, password, false);
    database_ = database;
    ++generation_;
}

void Connection::create(const QString &database, const QString &user, const QString &password) {
    close();
    attachment_ = attach(database, user, password, true);
    database_ = database;
    ++generation_;
}

// Does nothing when already closed, so it may be called repeatedly. Clearing the cache drops just
// the cache's own reference: a statement still held by a caller lives on and copes with the lost
// attachment in its destructor.
void Connection::close() {
    if (!attachment_)
        return;
    // A statement must go before its attachment.
    cache_.clear();
    // endForClose() leaves the list itself alone; a Transaction leaves it in its destructor. The
    // same object can therefore start again after the next open().
    for (Transaction *t : transactions_)
        t->endForClose();
    // The members are reset before the detach, so that the object counts as closed even if the
    // detach throws.
    IAttachment *a = attachment_;
    attachment_ = nullptr;
    database_.clear();
    call([&](ThrowStatusWrapper *st) { a->detach(st); });
}

// Needs an open connection and throws without one. Here attachment_ is reset after the engine
// call, unlike in close(): when the drop fails, the connection stays attached, though its cached
// statements are gone and its transactions have been ended.
void Connection::drop() {
    ensureOpen();
    cache_.clear();
    for (Transaction *t : transactions_)
        t->endForClose();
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

// Gives out a prepared statement, keyed by the exact SQL text. The transaction passed in serves
// the prepare; a statement found in the cache does not touch it, and execute() and open() name
// their own.
std::shared_ptr<Statement> Connection::statement(const QString &sql, Transaction &tr) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
        // A count of 1 means that the cache is the sole owner. While a caller still holds the
        // pointer it is at least 2, and sharing would overwrite that caller's parameters and row.
        if (it.value().use_count() == 1) {
            it.value()->clearParams();
            return it.value();
        }
        // In use elsewhere (an open cursor): give this caller a statement of its own.
        return std::make_shared<Statement>(*this, tr, sql);
    }
    auto s = std::make_shared<Statement>(*this, tr, sql);
    // Reached after a successful prepare; SQL that the engine refuses throws above and leaves no
    // entry behind.
    cache_.insert(sql, s);
    return s;
}

// Runs SQL once without preparing or caching it. The four null pointers mean that there are no
// input parameters and no output row, so it suits statements such as DDL.
void Connection::executeImmediate(const QString &sql, Transaction &tr) {
    IAttachment *a = handle();
    ITransaction *t = tr.handle();
    const QByteArray text = sql.toUtf8();
    call([&](ThrowStatusWrapper *st) {
        a->execute(st, t, text.size(), text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    });
    tr.wrote_ = true;
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Connection &connection, Kind kind) : connection_(connection), kind_(kind) {
    // Registers with the connection so that close() and drop() can end this transaction. The
    // destructor goes back to the same list, so the Connection must outlive it.
    connection_.transactions_.push_back(this);
}

// Work still open is committed, not rolled back, and an error in doing so is swallowed. A caller
// who must know the outcome calls commit() or rollback() first.
Transaction::~Transaction() {
    try {
        if (handle_)
            commit();
    } catch (...) {
    }
    auto &v = connection_.transactions_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Starts the engine's transaction on first use. After commit() or rollback() the handle is null,
// so the next call here begins a new one of the same kind.
ITransaction *Transaction::handle() {
    if (handle_)
        return handle_;
    IAttachment *a = connection_.handle();
    handle_ = call([&](ThrowStatusWrapper *st) {
        IXpbBuilder *tpb = master()->getUtilInterface()->getXpbBuilder(st, IXpbBuilder::TPB, nullptr, 0);
        // A snapshot sees the database as it was at its start. The read committed kinds see what
        // others commit meanwhile, and rec_version lets them read the last committed version of a
        // row that someone else is changing.
        if (kind_ == Kind::ReadOnlySnapshot) {
            tpb->insertTag(st, isc_tpb_read);
            tpb->insertTag(st, isc_tpb_concurrency);
        } else if (kind_ == Kind::ReadOnlyReadCommitted) {
            tpb->insertTag(st, isc_tpb_read);
            tpb->insertTag(st, isc_tpb_read_committed);
            tpb->insertTag(st, isc_tpb_rec_version);
        } else {
            tpb->insertTag(st, isc_tpb_write);
            tpb->insertTag(st, isc_tpb_read_committed);
            tpb->insertTag(st, isc_tpb_rec_version);
        }
        // A lock conflict is reported at once instead of blocking this thread until the other
        // transaction ends.
        tpb->insertTag(st, isc_tpb_nowait);
        ITransaction *t = a->startTransaction(st, tpb->getBufferLength(st), tpb->getBuffer(st));
        tpb->dispose();
        return t;
    });
    startedAt_ = clock::now().toMSecsSinceEpoch();
    wrote_ = false;
    return handle_;
}

// A negative renewAfter_ turns renewal off, and an open cursor postpones it, because a full commit
// would close the cursor. With renewAfter_ at 60000, a transaction becomes due 60 seconds after it
// started.
bool Transaction::renewalDue() const {
    return handle_ && renewAfter_ >= 0 && cursors_.empty() &&
           clock::now().toMSecsSinceEpoch() - startedAt_ >= renewAfter_;
}

// Saves the work but keeps the transaction and its cursors. startedAt_ is not reset, so the age
// keeps counting from the real start until a full commit takes the place of the retaining one.
void Transaction::commitRetaining() {
    if (!handle_)
        return;
    if (renewalDue()) {
        commit();
        return;
    }
    call([&](ThrowStatusWrapper *st) { handle_->commitRetaining(st); });
    wrote_ = false;
}

void Transaction::rollbackRetaining() {
    if (!handle_)
        return;
    call([&](ThrowStatusWrapper *st) { handle_->rollbackRetaining(st); });
    wrote_ = false;
}

// True means that the old transaction was committed; its successor starts with the next handle().
bool Transaction::renewIfQuiet() {
    if (!isQuiet() || !renewalDue())
        return false;
    commit();
    return true;
}

// closeCursor() removes its statement from cursors_ before it asks the engine, so this loop ends
// even when the engine refuses a close.
void Transaction::closeCursors() {
    // Each close takes the statement off the list.
    while (!cursors_.empty())
        cursors_.back()->closeCursor();
}

// Cursors go first, as they cannot outlive their transaction. A successful commit also frees the
// engine's object, hence no release(). If it throws, handle_ stays set and the caller can still
// roll back.
void Transaction::commit() {
    if (!handle_)
        return;
    closeCursors();
    call([&](ThrowStatusWrapper *st) { handle_->commit(st); });
    handle_ = nullptr;
    wrote_ = false;
}

void Transaction::rollback() {
    if (!handle_)
        return;
    closeCursors();
    call([&](ThrowStatusWrapper *st) { handle_->rollback(st); });
    handle_ = nullptr;
    wrote_ = false;
}

// Leaves handle_ null whether or not the commit succeeds, so no transaction points into an
// attachment that is about to go.
void Transaction::endForClose() {
    if (!handle_)
        return;
    closeCursors();
    try {
        commit();
    } catch (const Error &) {
        // Nothing can be saved on a connection that fails now; let the detach go on.
        handle_->release();
        handle_ = nullptr;
    }
}

} // namespace lactora::fb
