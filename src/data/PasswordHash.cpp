/*
 * Hashes passwords with libsodium and checks them against a stored hash. Both start the library
 * first, and a stored value without a known prefix is refused before any hashing.
 */
#include "PasswordHash.h"

#include "Error.h"

#include <sodium.h>

namespace lactora {

namespace {
void initSodium() {
    // sodium_init returns 1 when it has already run, so repeated calls do no harm.
    if (sodium_init() < 0)
        throw Error(QStringLiteral("Şifreleme kitaplığı başlatılamadı."));
}
} // namespace

QString hashPassword(const QString &password) {
    initSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Error(QStringLiteral("Şifre özeti hesaplanamadı (bellek yetersiz)."));
    // The string carries its own random salt and cost settings, so equal passwords give different
    // strings and checking needs nothing else.
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &hash, const QString &password) {
    if (!isPasswordHash(hash))
        return false;
    initSodium();
    const QByteArray h = hash.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(),
                                    static_cast<unsigned long long>(pw.size())) == 0;
}

bool isPasswordHash(const QString &stored) {
    return stored.startsWith(QStringLiteral("$argon2id$")) || stored.startsWith(QStringLiteral("$argon2i$"));
}

} // namespace lactora
