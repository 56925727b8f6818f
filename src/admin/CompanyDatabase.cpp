/*
 * Creates, checks and removes company databases, either as local files or on a Firebird server.
 * createFromTemplate() tries numbered names until one is free, then copies the template file or
 * calls serverCopy(). That function drives the server's service manager through two jobs, a backup
 * and a restore, waiting for each to end because the second reads what the first wrote.
 * ServiceManager wraps the attachment, and parse() decodes its answers.
 */
#include "CompanyDatabase.h"

#include "Error.h"
#include "Fb.h"
#include "FbCall.h"
#include "Settings.h"
#include "TFrm_DataModule_Firma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <firebird/Interface.h>

using namespace Firebird;

namespace lactora::companydb {

using fb::call;
using fb::master;

namespace {

// Counts the plain name too, so the last name tried is the base with "_100".
constexpr int kMaxAttempts = 100;

// Lengths arrive as two bytes, low byte first: 5 and 1 give 5 + 256 = 261.
unsigned readLength(const unsigned char *p) {
    return p[0] | (p[1] << 8);
}

// "host:/path" -> "host", "/path".
std::pair<QString, QString> splitServerPath(const QString &name) {
    // Splits at the first colon only, so later colons stay in the path: "srv:C:/data/A.FDB" gives
    // "srv" and "C:/data/A.FDB". Without a colon both parts are the whole name.
    const int colon = name.indexOf(u':');
    return {name.left(colon), name.mid(colon + 1)};
}

// The service manager of one server, attached for one backup or restore.
class ServiceManager {
public:
    // Attaches at once; if that throws, no object exists and there is nothing to detach.
    ServiceManager(const QString &host, const QString &user, const QString &password) {
        const QByteArray spb = call([&](ThrowStatusWrapper *st) {
            IXpbBuilder *b =
                master()->getUtilInterface()->getXpbBuilder(st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
            b->insertString(st, isc_spb_user_name, user.toUtf8().constData());
            b->insertString(st, isc_spb_password, password.toUtf8().constData());
            // The buffer belongs to the builder, so its bytes are copied out before dispose()
            // frees it.
            QByteArray out(reinterpret_cast<const char *>(b->getBuffer(st)), b->getBufferLength(st));
            b->dispose();
            return out;
        });
        const QByteArray name = (host + QStringLiteral(":service_mgr")).toUtf8();
        service_ = call([&](ThrowStatusWrapper *st) {
            IProvider *prov = master()->getDispatcher();
            IService *s = prov->attachServiceManager(
                st, name.constData(), spb.size(), reinterpret_cast<const unsigned char *>(spb.constData()));
            prov->release();
            return s;
        });
    }
    // A successful detach also releases the interface, so release() is called only when detaching
    // fails. The exception is swallowed because a destructor must not throw.
    ~ServiceManager() {
        if (!service_)
            return;
        ThrowStatusWrapper st(master()->getStatus());
        try {
            service_->detach(&st);
        } catch (const FbException &) {
            service_->release();
        }
        st.dispose();
    }
    ServiceManager(const ServiceManager &) = delete;
    ServiceManager &operator=(const ServiceManager &) = delete;

    // Lets the caller fill in the action and its parameters, then starts the job. It returns once
    // the job has begun, not when it is done; waitForService() has to follow.
    void start(const std::function<void(ThrowStatusWrapper *, IXpbBuilder *)> &fill) {
        const QByteArray spb = call([&](ThrowStatusWrapper *st) {
            IXpbBuilder *b =
                master()->getUtilInterface()->getXpbBuilder(st, IXpbBuilder::SPB_START, nullptr, 0);
            fill(st, b);
            QByteArray out(reinterpret_cast<const char *>(b->getBuffer(st)), b->getBufferLength(st));
            b->dispose();
            return out;
        });
        call([&](ThrowStatusWrapper *st) {
            service_->start(st, spb.size(), reinterpret_cast<const unsigned char *>(spb.constData()));
            return 0;
        });
    }

    // One query: what is sent to the service's input, the items asked for, the answer.
    QByteArray query(const QByteArray &send, const QByteArray &items) {
        QByteArray out(32 * 1024, '\0');
        call([&](ThrowStatusWrapper *st) {
            service_->query(st, send.size(), reinterpret_cast<const unsigned char *>(send.constData()),
                            items.size(), reinterpret_cast<const unsigned char *>(items.constData()),
                            out.size(), reinterpret_cast<unsigned char *>(out.data()));
            return 0;
        });
        return out;
    }

private:
    IService *service_ = nullptr;
};

// What one answer of the service holds.
struct Answer {
    QByteArray data;   // output lines, or the backup's bytes
    bool more = false; // the answer was cut short, or the service was not ready yet
};

// Walks the answer item by item, advancing past each tag and its content. A line item of 5 bytes
// takes 1 for the tag, 2 for the length and 5 for the text, 8 in all; several such items are
// joined in data.
Answer parse(const QByteArray &buffer) {
    Answer a;
    const auto *p = reinterpret_cast<const unsigned char *>(buffer.constData());
    const auto *end = p + buffer.size();
    while (p < end && *p != isc_info_end) {
        const unsigned char tag = *p++;
        switch (tag) {
        case isc_info_svc_line:
        case isc_info_svc_to_eof: {
            const unsigned len = readLength(p);
            p += 2;
            a.data.append(reinterpret_cast<const char *>(p), len);
            p += len;
            break;
        }
        case isc_info_truncated:
            // Nothing of use follows in this answer.
            a.more = true;
            return a;
        // These tags carry no content, so only the flag is set and reading goes on at the next
        // byte.
        case isc_info_data_not_ready:
        case isc_info_svc_timeout:
            a.more = true;
            break;
        default:
            // The length of an unknown item is not known, so it cannot be skipped and parsing
            // stops with an error.
            throw Error(
                QStringLiteral("Sunucunun yedekleme hizmeti beklenmeyen bir yanıt verdi (%1).").arg(tag));
        }
    }
    return a;
}

} // namespace

// Holds the year and the time but no month or day: 10:29:22 in 2008 gives 2008_10_29_22 on
// whatever date. Names can therefore repeat within a year, which the numbering in
// createFromTemplate() resolves.
QString baseName(const QDateTime &now) {
    return now.date().toString(QStringLiteral("yyyy")) + u'_' +
           now.time().toString(QStringLiteral("HH_mm_ss"));
}

// Compares without regard to case. One matching row is enough, so the cursor is closed after a hit
// instead of being read on.
bool isNameInRegistry(TFrm_DataModule_Firma &firma, const QString &name) {
    auto st = firma.IBDatabase.statement(
        QStringLiteral("select first 1 ID from FIRMA_TANIM where upper(DATA_YOL) = upper(:NAME)"),
        firma.IBTransaction);
    st->setParam(QStringLiteral("NAME"), name);
    st->open(firma.IBTransaction);
    const bool found = st->fetch();
    if (found)
        st->closeCursor();
    return found;
}

namespace {
// Runs a started service to its end, reading its verbose output line by line; an error of
// the service comes back with the last query.
void waitForService(ServiceManager &svc) {
    const QByteArray items(1, char(isc_info_svc_line));
    for (;;) {
        // No text alone does not mean the end: the service may just not be ready. Only an answer
        // with neither text nor the more flag ends the loop.
        const Answer a = parse(svc.query({}, items));
        if (a.data.isEmpty() && !a.more)
            break;
    }
}
} // namespace

void serverCopy(const QString &source, const QString &target, const QString &user, const QString &password) {
    // The host is taken from the source only; the target's host is dropped, so both must lie on
    // the same server.
    const auto [host, sourcePath] = splitServerPath(source);
    const QString targetPath = splitServerPath(target).second;
    // The backup lies beside the source on the server, under the target's name.
    const QString backupPath = sourcePath.left(sourcePath.lastIndexOf(u'/') + 1) +
                               QFileInfo(targetPath).completeBaseName() + QStringLiteral(".fbk");
    ServiceManager svc(host, user, password);
    svc.start([&](ThrowStatusWrapper *st, IXpbBuilder *b) {
        b->insertTag(st, isc_action_svc_backup);
        b->insertString(st, isc_spb_dbname, sourcePath.toUtf8().constData());
        b->insertString(st, isc_spb_bkp_file, backupPath.toUtf8().constData());
        b->insertTag(st, isc_spb_verbose);
    });
    // The restore must not start earlier: its input file is complete only when the backup has
    // ended.
    waitForService(svc);
    svc.start([&](ThrowStatusWrapper *st, IXpbBuilder *b) {
        b->insertTag(st, isc_action_svc_restore);
        b->insertString(st, isc_spb_bkp_file, backupPath.toUtf8().constData());
        b->insertString(st, isc_spb_dbname, targetPath.toUtf8().constData());
        // Create only: an existing database is never replaced.
        b->insertInt(st, isc_spb_options, isc_spb_res_create);
        b->insertTag(st, isc_spb_verbose);
    });
    waitForService(svc);
}

// For each candidate, `taken` is asked first, before disk or server is touched; it may be an empty
// function. With base A the names are A, A_2, A_3 and so on.
QString createFromTemplate(const DatabaseSettings &settings, const QString &base,
                           const std::function<bool(const QString &)> &taken) {
    const QString templ = settings::templateDatabaseName(settings.directory);
    const bool server = settings.isServer();
    if (!server && !QFileInfo::exists(templ))
        throw Error(QStringLiteral("Şablon veri tabanı bulunamadı: %1").arg(QDir::toNativeSeparators(templ)));
    for (int i = 1; i <= kMaxAttempts; ++i) {
        const QString name = i == 1 ? base : base + u'_' + QString::number(i);
        if (taken && taken(name))
            continue;
        const QString target = settings::companyDatabaseName(settings.directory, name);
        if (server) {
            // The server's files cannot be listed from here: a database that opens is taken.
            bool exists = false;
            // The probe lives only inside this block, so its connection is gone before the copy
            // starts.
            try {
                fb::Connection probe;
                probe.open(target, settings.user, settings.password);
                exists = true;
            } catch (const fb::Error &) {
            }
            if (exists)
                continue;
            serverCopy(templ, target, settings.user, settings.password);
            return name;
        }
        if (QFileInfo::exists(target))
            continue;
        // QFile::copy never overwrites: a file made meanwhile under this name fails it.
        if (QFile::copy(templ, target))
            return name;
        // Tells two failures apart: if the target exists now, the name was lost and the next one
        // is tried; if it does not, copying itself failed and another name would not help.
        if (!QFileInfo::exists(target))
            throw Error(
                QStringLiteral("Şablon veri tabanı kopyalanamadı: %1").arg(QDir::toNativeSeparators(target)));
    }
    throw Error(QStringLiteral("Yeni şirket veri tabanı için boş bir ad bulunamadı: %1").arg(base));
}

// Locally a file that is already gone counts as removed; only a file that resists deletion is an
// error.
void removeDatabase(const DatabaseSettings &settings, const QString &name) {
    const QString target = settings::companyDatabaseName(settings.directory, name);
    if (!settings.isServer()) {
        if (QFileInfo::exists(target) && !QFile::remove(target))
            throw Error(
                QStringLiteral("Veri tabanı dosyası silinemedi: %1").arg(QDir::toNativeSeparators(target)));
        return;
    }
    // A server database is dropped through an open connection to it, since its file is out of
    // reach from here.
    fb::Connection c;
    c.open(target, settings.user, settings.password);
    c.drop();
}

} // namespace lactora::companydb
