/*
 * Turns the status vector of a failed Firebird call into a kind of error, and the kind into a
 * Turkish sentence for the user. A vector may carry several codes at once, so the kind is found by
 * testing them in a fixed order where the first match wins. A refusal raised by a database
 * exception is the one case whose sentence is taken from the vector itself, with the kind's own
 * sentence as the fallback.
 */
#include "DbErrorText.h"

#include <algorithm>
#include <ibase.h>
#include <initializer_list>

namespace lactora::fb {

namespace {

// Looks through the whole vector and not just its first entry, since the telling code may follow a
// more general one.
bool hasAny(const std::vector<StatusEntry> &status, std::initializer_list<ISC_STATUS> codes) {
    return std::any_of(status.begin(), status.end(), [&](const StatusEntry &e) {
        return std::find(codes.begin(), codes.end(), e.code) != codes.end();
    });
}

// Returns the first match as a pointer into the caller's vector, valid only while that vector is
// unchanged, or null when the code is absent.
const StatusEntry *find(const std::vector<StatusEntry> &status, ISC_STATUS code) {
    const auto it =
        std::find_if(status.begin(), status.end(), [&](const StatusEntry &e) { return e.code == code; });
    return it == status.end() ? nullptr : &*it;
}

} // namespace

DbErrorKind dbErrorKind(const std::vector<StatusEntry> &status) {
    // The embedded engine refuses a file another process has open with an I/O error of
    // its "lock" operation.
    const StatusEntry *io = find(status, isc_io_error);
    // The arguments are checked for being empty before the first is read. An I/O error of another
    // operation is not decided here but falls through to FileUnavailable further down.
    if (hasAny(status, {isc_already_opened}) ||
        (io && !io->arguments.isEmpty() && io->arguments.first() == QLatin1String("lock")))
        return DbErrorKind::FileInUse;
    if (hasAny(status, {isc_lock_conflict, isc_update_conflict, isc_deadlock, isc_lock_timeout,
                        isc_concurrent_transaction}))
        return DbErrorKind::Conflict;
    if (hasAny(status, {isc_string_truncation}))
        return DbErrorKind::TextTooLong;
    if (hasAny(status,
               {isc_exception_integer_overflow, isc_numeric_out_of_range, isc_exception_float_overflow}))
        return DbErrorKind::NumberTooLarge;
    if (hasAny(status, {isc_unique_key_violation, isc_no_dup}))
        return DbErrorKind::DuplicateKey;
    // Must come before the isc_foreign_key test: a vector holding both codes means the row is
    // still referenced, not that its own reference is missing.
    if (hasAny(status, {isc_foreign_key_references_present}))
        return DbErrorKind::StillReferenced;
    if (hasAny(status, {isc_foreign_key}))
        return DbErrorKind::MissingReference;
    // Tested before the general network codes, so a failed connect that also carries
    // isc_network_error is not reported as a lost connection.
    if (hasAny(status, {isc_net_connect_err, isc_net_lookup_err}))
        return DbErrorKind::ServerUnreachable;
    if (hasAny(status, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost,
                        isc_lost_db_connection, isc_att_shutdown, isc_shutdown, isc_net_server_shutdown}))
        return DbErrorKind::ConnectionLost;
    // Any I/O error left at this point was not a "lock" one and came with none of the codes tested
    // above.
    if (io)
        return DbErrorKind::FileUnavailable;
    // Tested last, so a vector that also holds a conflict or a key violation is reported as that
    // instead of as a refusal.
    if (hasAny(status, {isc_except}))
        return DbErrorKind::RuleRefused;
    return DbErrorKind::Other;
}

QString dbErrorText(const std::vector<StatusEntry> &status) {
    const DbErrorKind kind = dbErrorKind(status);
    if (kind == DbErrorKind::RuleRefused) {
        // After the exception's number come its name and the text it was raised with, then
        // where it was raised ("At trigger ..."): the text is the one that is a sentence.
        bool after = false;
        // The flag stays set once isc_except is met, and only isc_random entries after it are
        // read. With the arguments "E_CLOSED", "Dönem kapalı." and "At trigger ...", the first has
        // no blank and is skipped, and the second is returned.
        for (const StatusEntry &e : status) {
            after = after || e.code == isc_except;
            if (!after || e.code != isc_random)
                continue;
            for (const QString &a : e.arguments)
                if (a.contains(QLatin1Char(' ')) && !a.startsWith(QLatin1String("At ")))
                    return a;
        }
    }
    // Also reached by a refusal in which no argument qualified, for example when its text is a
    // single word.
    return dbErrorText(kind);
}

QString dbErrorText(DbErrorKind kind) {
    switch (kind) {
    case DbErrorKind::Conflict:
        return QStringLiteral("Kayıt şu anda başka bir kullanıcı tarafından değiştiriliyor; değişiklik "
                              "kaydedilemedi. Biraz sonra yeniden deneyiniz.");
    case DbErrorKind::NumberTooLarge:
        return QStringLiteral("Sayı çok büyük: girilen değer ya da ondan hesaplanan tutar veri tabanına "
                              "sığmıyor.");
    case DbErrorKind::TextTooLong:
        return QStringLiteral("Metin çok uzun: alanına sığmıyor.");
    case DbErrorKind::DuplicateKey:
        return QStringLiteral("Bu anahtar değeriyle bir kayıt zaten var; aynı kayıt ikinci kez yazılamaz.");
    case DbErrorKind::MissingReference:
        return QStringLiteral("Kaydın bağlı olduğu kayıt bulunamadı; başka bir kullanıcı silmiş olabilir.");
    case DbErrorKind::StillReferenced:
        return QStringLiteral("Bu kayda bağlı başka kayıtlar var; kayıt silinemez.");
    case DbErrorKind::ConnectionLost:
        return QStringLiteral("Veri tabanı bağlantısı koptu; işlem yapılamadı. Programı kapatıp yeniden "
                              "açınız.");
    case DbErrorKind::ServerUnreachable:
        return QStringLiteral("Veri tabanı sunucusuna bağlanılamadı.");
    case DbErrorKind::FileInUse:
        return QStringLiteral("Veri tabanı dosyası başka bir program tarafından kullanılıyor.");
    case DbErrorKind::FileUnavailable:
        return QStringLiteral("Veri tabanı dosyası açılamadı.");
    case DbErrorKind::RuleRefused:
        return QStringLiteral("Veri tabanının bir kuralı bu değişikliği kabul etmedi.");
    // Leaves the switch for the general sentence below, which a value outside the enum would get
    // too.
    case DbErrorKind::Other:
        break;
    }
    return QStringLiteral("Veri tabanı işlemi yapılamadı.");
}

} // namespace lactora::fb
