/*
 * Holds one attachment and one transaction through Firebird's object interface and does as little
 * as possible around each call, as a base line for other clients. A statement comes from prepare
 * and is then run by readAll or executeReturningInt of the same client, since all three use its
 * transaction. Buffers for parameters and rows are laid out from the statement's own metadata.
 * Failed engine calls surface as exceptions through the status wrapper.
 */
#include "RawClient.h"

#include "FbService.h"

#include <QDate>
#include <cmath>
#include <cstring>
#include <firebird/Interface.h>
#include <stdexcept>

using namespace Firebird;

namespace lactora::bench {

namespace {
// The master interface is fetched once and shared by the whole process.
IMaster *master() {
    static IMaster *m = fb_get_master_interface();
    return m;
}

// A status object for one function's calls. The wrapper throws when a call reports an error, and
// the destructor gives the status back on that path as well.
struct Status {
    ThrowStatusWrapper w{master()->getStatus()};
    ~Status() { w.dispose(); }
};

// Input buffer made from the statement's own metadata: integers, exact numbers, dates,
// booleans and text.
std::vector<unsigned char> inputFor(IStatement *st, IMessageMetadata *&meta,
                                    const std::vector<QVariant> &params) {
    // `params` needs at least one value for each "?" of the statement, in the same order. The
    // metadata is handed out through `meta` for the caller to pass on with the buffer and then
    // release.
    Status s;
    meta = st->getInputMetadata(&s.w);
    std::vector<unsigned char> buf(meta->getMessageLength(&s.w), 0);
    for (unsigned i = 0; i < meta->getCount(&s.w); ++i) {
        const QVariant &v = params[i];
        unsigned char *p = buf.data() + meta->getOffset(&s.w, i);
        // The null flag lies apart from the value: -1 for null, 0 for a value. A null leaves its
        // value bytes at the zeros the buffer began with.
        auto *n = reinterpret_cast<short *>(buf.data() + meta->getNullOffset(&s.w, i));
        *n = v.isNull() ? -1 : 0;
        if (v.isNull())
            continue;
        // The lowest bit of a type code only says that the column may be null. Clearing it lets
        // one case serve both forms: 497 and 496 are both SQL_LONG.
        switch (meta->getType(&s.w, i) & ~1u) {
        case SQL_TYPE_DATE: {
            // Firebird stores a date as days since 17 November 1858, so the 18th is 1.
            const ISC_DATE d = static_cast<ISC_DATE>(QDate(1858, 11, 17).daysTo(v.toDate()));
            std::memcpy(p, &d, sizeof d);
            break;
        }
        case SQL_LONG: {
            const int x = v.toInt();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_INT64: {
            // The metadata gives the scale as a negative power of ten. For numeric(18,2) it is -2,
            // so a double 12.34 is stored as 1234 and an integer 5 as 500. Rounding matters for
            // the double, whose product may fall just below the whole number.
            const int scale = -meta->getScale(&s.w, i);
            long long x = 0;
            if (v.typeId() == QMetaType::Double)
                x = std::llround(v.toDouble() * std::pow(10.0, scale));
            else {
                x = v.toLongLong();
                for (int k = 0; k < scale; ++k)
                    x *= 10;
            }
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_BOOLEAN:
            *p = v.toBool() ? 1 : 0;
            break;
        case SQL_VARYING: {
            const QByteArray text = v.toString().toUtf8();
            // The room is counted in bytes, not letters: "Ç" takes two in UTF-8. The text goes in
            // as a two-byte length followed by its bytes, without a closing zero.
            const unsigned room = meta->getLength(&s.w, i);
            if (unsigned(text.size()) > room)
                throw std::runtime_error("raw client: text too long for its parameter");
            const auto length = static_cast<unsigned short>(text.size());
            std::memcpy(p, &length, sizeof length);
            std::memcpy(p + sizeof length, text.constData(), text.size());
            break;
        }
        case SQL_SHORT: {
            const short x = static_cast<short>(v.toInt());
            std::memcpy(p, &x, sizeof x);
            break;
        }
        default:
            throw std::runtime_error("raw client: unsupported parameter type");
        }
    }
    return buf;
}
} // namespace

RawClient::RawClient(const QString &database) {
    Status s;
    IUtil *util = master()->getUtilInterface();
    IXpbBuilder *dpb = util->getXpbBuilder(&s.w, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&s.w, isc_dpb_user_name, "SYSDBA");
    // A server has its own administrator's password; the embedded engine asks none.
    const QByteArray password = fb::Service::isRemote(database)
                                    ? qEnvironmentVariable("LACTORA_TEST_SERVER_PASSWORD").toUtf8()
                                    : QByteArray("pinewoods");
    dpb->insertString(&s.w, isc_dpb_password, password.constData());
    dpb->insertString(&s.w, isc_dpb_lc_ctype, "UTF8");
    IProvider *prov = master()->getDispatcher();
    att_ = prov->attachDatabase(&s.w, database.toUtf8().constData(), dpb->getBufferLength(&s.w),
                                dpb->getBuffer(&s.w));
    // The attachment does not need the provider any longer, and the parameter block has been read
    // by now.
    prov->release();
    dpb->dispose();
    // Read committed with record versions reads the last committed version of a row that another
    // transaction is changing. With nowait a conflicting write fails at once, so no waiting for
    // locks gets into a measured time.
    IXpbBuilder *tpb = util->getXpbBuilder(&s.w, IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(&s.w, isc_tpb_write);
    tpb->insertTag(&s.w, isc_tpb_read_committed);
    tpb->insertTag(&s.w, isc_tpb_rec_version);
    tpb->insertTag(&s.w, isc_tpb_nowait);
    tra_ = att_->startTransaction(&s.w, tpb->getBufferLength(&s.w), tpb->getBuffer(&s.w));
    tpb->dispose();
}

void RawClient::setForcedWrites(const QString &database, bool on) {
    Status s;
    IUtil *util = master()->getUtilInterface();
    IXpbBuilder *dpb = util->getXpbBuilder(&s.w, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&s.w, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&s.w, isc_dpb_password, "pinewoods");
    // The setting is kept in the database file itself, so it outlasts this short attachment and
    // holds for those that follow.
    dpb->insertInt(&s.w, isc_dpb_force_write, on ? 1 : 0);
    IProvider *prov = master()->getDispatcher();
    IAttachment *att = prov->attachDatabase(&s.w, database.toUtf8().constData(), dpb->getBufferLength(&s.w),
                                            dpb->getBuffer(&s.w));
    prov->release();
    dpb->dispose();
    att->detach(&s.w);
}

RawClient::~RawClient() {
    Status s;
    // The transaction must end before the detach, which Firebird refuses while one is active. Work
    // not kept by commitRetaining is undone here.
    tra_->rollback(&s.w);
    att_->detach(&s.w);
}

IStatement *RawClient::prepare(const QString &sql) {
    Status s;
    const QByteArray text = sql.toUtf8();
    // 3 is the SQL dialect. The metadata is fetched along with the prepare, so that asking for it
    // later does not cost a round trip inside the measured loop.
    return att_->prepare(&s.w, tra_, text.size(), text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
}

int RawClient::readAll(IStatement *st, const std::vector<QVariant> &params) {
    Status s;
    IMessageMetadata *in = nullptr;
    std::vector<unsigned char> inBuf = inputFor(st, in, params);
    IMessageMetadata *out = st->getOutputMetadata(&s.w);
    std::vector<unsigned char> outBuf(out->getMessageLength(&s.w));
    IResultSet *rs = st->openCursor(&s.w, tra_, in, inBuf.data(), out, 0);
    int rows = 0;
    // Every row overwrites the same buffer, so memory does not grow with the result. The end of
    // the data stops the loop; an error leaves it as an exception.
    while (rs->fetchNext(&s.w, outBuf.data()) == IStatus::RESULT_OK)
        ++rows;
    rs->close(&s.w);
    in->release();
    out->release();
    return rows;
}

int RawClient::executeReturningInt(IStatement *st, const std::vector<QVariant> &params) {
    Status s;
    IMessageMetadata *in = nullptr;
    std::vector<unsigned char> inBuf = inputFor(st, in, params);
    IMessageMetadata *out = st->getOutputMetadata(&s.w);
    std::vector<unsigned char> outBuf(out->getMessageLength(&s.w));
    st->execute(&s.w, tra_, in, inBuf.data(), out, outBuf.data());
    int value = 0;
    // The first column must be a four-byte integer that is not null: its bytes are copied as they
    // stand, without a look at its type or null flag.
    std::memcpy(&value, outBuf.data() + out->getOffset(&s.w, 0), sizeof value);
    in->release();
    out->release();
    return value;
}

void RawClient::rollbackRetaining() {
    Status s;
    // Undoes the changes but keeps the transaction usable, so prepared statements can run again
    // without a new start.
    tra_->rollbackRetaining(&s.w);
}

void RawClient::commitRetaining() {
    Status s;
    tra_->commitRetaining(&s.w);
}

} // namespace lactora::bench
