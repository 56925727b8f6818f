/*
 * Drives Firebird's services manager, which runs administrative actions inside the engine. A
 * Service attaches in its constructor; a ServiceRequest collects the action and its parameters as
 * bytes, start() sends them, and run() then polls through query() until the action has nothing
 * more to give or ask. start() must come before run() on the same Service, because the attachment
 * is what ties the answers to the action. dropDatabase() stands apart: it attaches to the database
 * itself and drops it there.
 */
#include "FbService.h"

#include "Fb.h"
#include "FbCall.h"
#include "Settings.h"

#include <QIODevice>
#include <cerrno>
#include <firebird/Interface.h>

using namespace Firebird;

namespace lactora::fb {

namespace {

// Low byte first, as the service protocol wants it: 300 becomes 44, 1. Two bytes hold at most
// 65535, so n must not exceed that.
void appendLength2(QByteArray &out, qsizetype n) {
    out.append(char(n & 0xff));
    out.append(char((n >> 8) & 0xff));
}

// The low byte comes first: 0, 128, 0, 0 reads as 32768. Four bytes must be readable at p.
// Widening to quint32 before the shift keeps a high top byte out of the sign bit of an int.
quint32 readInt(const unsigned char *p) {
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// What one piece of data in a service's input can hold: its length is two bytes.
constexpr qint64 kMaxInputChunk = 32 * 1024;
// 65535, the largest number that a two-byte length can state.
constexpr int kAnswerSize = 64 * 1024 - 1;

} // namespace

// ---------------------------------------------------------------- ServiceRequest

ServiceRequest::ServiceRequest(unsigned char action) {
    bytes_.append(char(action));
}

// Writes tag, two-byte length, then the text. The length counts UTF-8 bytes and not characters, so
// it is taken after the conversion: "ş" counts as 2.
ServiceRequest &ServiceRequest::text(unsigned char tag, const QString &value) {
    const QByteArray v = value.toUtf8();
    bytes_.append(char(tag));
    appendLength2(bytes_, v.size());
    bytes_.append(v);
    return *this;
}

// Has no length field, since the engine knows from the tag that four bytes follow.
ServiceRequest &ServiceRequest::number(unsigned char tag, quint32 value) {
    bytes_.append(char(tag));
    for (int i = 0; i < 4; ++i)
        bytes_.append(char((value >> (8 * i)) & 0xff));
    return *this;
}

// The tag alone is the message: its presence switches something on.
ServiceRequest &ServiceRequest::flag(unsigned char tag) {
    bytes_.append(char(tag));
    return *this;
}

// ---------------------------------------------------------------- Service

bool Service::isRemote(const QString &database) {
    return settings::isServerPath(database);
}

// Cuts at the first colon: "srv:/data/a.fdb" gives "/data/a.fdb". A name that is not remote comes
// back whole, even if it contains a colon.
QString Service::enginePath(const QString &database) {
    return isRemote(database) ? database.mid(database.indexOf(u':') + 1) : database;
}

Service::Service(const QString &database, const QString &user, const QString &password) {
    // A remote "srv:/data/a.fdb" leads to "srv:service_mgr", a plain path to "service_mgr" in this
    // process.
    const QString host = isRemote(database) ? database.left(database.indexOf(u':')) : QString();
    const QByteArray name =
        (host.isEmpty() ? QStringLiteral("service_mgr") : host + QStringLiteral(":service_mgr")).toUtf8();
    const QByteArray spb = call([&](ThrowStatusWrapper *st) {
        IXpbBuilder *b = master()->getUtilInterface()->getXpbBuilder(st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        b->insertString(st, isc_spb_user_name, user.toUtf8().constData());
        b->insertString(st, isc_spb_password, password.toUtf8().constData());
        QByteArray out(reinterpret_cast<const char *>(b->getBuffer(st)), b->getBufferLength(st));
        b->dispose();
        return out;
    });
    service_ = call([&](ThrowStatusWrapper *st) {
        IProvider *prov = master()->getDispatcher();
        IService *s = nullptr;
        try {
            s = prov->attachServiceManager(st, name.constData(), spb.size(),
                                           reinterpret_cast<const unsigned char *>(spb.constData()));
        } catch (...) {
            // The provider is let go on failure too. The exception goes on to the surrounding
            // call(), which makes a DbError of it.
            prov->release();
            throw;
        }
        prov->release();
        return s;
    });
}

Service::~Service() {
    if (!service_)
        return;
    // Repeats the set-up of call() by hand, because call() would throw out of a destructor. A
    // successful detach frees the service; after a failed one the handle still has to be released.
    errno = 0;
    ThrowStatusWrapper st(master()->getStatus());
    try {
        service_->detach(&st);
    } catch (const FbException &) {
        service_->release();
    }
    st.dispose();
}

// Returns once the action has begun, not when it is done; its progress and its errors come through
// run().
void Service::start(const ServiceRequest &request) {
    const QByteArray &spb = request.bytes();
    call([&](ThrowStatusWrapper *st) {
        service_->start(st, spb.size(), reinterpret_cast<const unsigned char *>(spb.constData()));
    });
}

// The result has its full fixed size whatever the engine wrote, so the reader must stop at
// isc_info_end and not at the size.
QByteArray Service::query(const QByteArray &send, const QByteArray &items) {
    QByteArray out(kAnswerSize, '\0');
    call([&](ThrowStatusWrapper *st) {
        service_->query(st, send.size(), reinterpret_cast<const unsigned char *>(send.constData()),
                        items.size(), reinterpret_cast<const unsigned char *>(items.constData()), out.size(),
                        reinterpret_cast<unsigned char *>(out.data()));
    });
    return out;
}

void Service::run(const Lines &lines, QIODevice *input, QIODevice *output) {
    // Text is asked for line by line, binary output in pieces as large as the answer holds. The
    // stdin item makes the engine report how many bytes it wants, and is sent just when there is
    // an input to read from.
    QByteArray items(1, char(output ? isc_info_svc_to_eof : isc_info_svc_line));
    if (input)
        items.append(char(isc_info_svc_stdin));
    quint32 wanted = 0; // bytes of input the action asked for
    for (bool running = true; running;) {
        QByteArray send;
        if (wanted > 0) {
            // An empty piece tells the action that its input has ended.
            const QByteArray data = input->read(std::min<qint64>(wanted, kMaxInputChunk));
            send.append(char(isc_info_svc_line));
            appendLength2(send, data.size());
            send.append(data);
            send.append(char(isc_info_end));
        }
        const QByteArray answer = query(send, items);
        const auto *p = reinterpret_cast<const unsigned char *>(answer.constData());
        const auto *end = p + answer.size();
        qsizetype produced = 0;
        bool notReady = false;
        // Cleared before the answer is read, or the old request would be served a second time.
        wanted = 0;
        while (p < end && *p != isc_info_end) {
            const unsigned char tag = *p++;
            switch (tag) {
            case isc_info_svc_line:
            case isc_info_svc_to_eof: {
                // The length is again two bytes, low byte first, and p must move past both it and
                // the data to reach the next tag.
                const qsizetype length = p[0] | (p[1] << 8);
                p += 2;
                if (tag == isc_info_svc_to_eof) {
                    if (output->write(reinterpret_cast<const char *>(p), length) != length)
                        throw Error(
                            QStringLiteral("Yedek dosyası yazılamadı: %1").arg(output->errorString()));
                } else if (length > 0 && lines) {
                    lines(QString::fromUtf8(reinterpret_cast<const char *>(p), length));
                }
                produced = length;
                p += length;
                break;
            }
            case isc_info_svc_stdin:
                wanted = readInt(p);
                p += 4;
                break;
            // Nothing has arrived yet or the buffer was too small, but the action still runs.
            // Without this flag the loop would take the silence for the end.
            case isc_info_truncated:
            case isc_info_data_not_ready:
            case isc_info_svc_timeout:
                notReady = true;
                break;
            default:
                throw Error(QStringLiteral("Veri tabanı hizmeti beklenmeyen bir yanıt verdi (%1).").arg(tag));
            }
        }
        // The action is over when an answer brings no data, asks for no input and reports no
        // waiting, as with a line of length 0 followed by isc_info_end.
        running = produced > 0 || wanted > 0 || notReady;
    }
}

void dropDatabase(const QString &database, const QString &user, const QString &password) {
    const QByteArray dpb = call([&](ThrowStatusWrapper *st) {
        IXpbBuilder *b = master()->getUtilInterface()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
        b->insertString(st, isc_dpb_user_name, user.toUtf8().constData());
        b->insertString(st, isc_dpb_password, password.toUtf8().constData());
        QByteArray out(reinterpret_cast<const char *>(b->getBuffer(st)), b->getBufferLength(st));
        b->dispose();
        return out;
    });
    const QByteArray name = database.toUtf8();
    call([&](ThrowStatusWrapper *st) {
        IProvider *prov = master()->getDispatcher();
        IAttachment *a = nullptr;
        try {
            a = prov->attachDatabase(st, name.constData(), dpb.size(),
                                     reinterpret_cast<const unsigned char *>(dpb.constData()));
            // Success ends the attachment along with the database, so a is released just in the
            // failure path, where it is null if the attach itself failed.
            a->dropDatabase(st);
        } catch (...) {
            if (a)
                a->release();
            prov->release();
            throw;
        }
        prov->release();
    });
}

} // namespace lactora::fb
