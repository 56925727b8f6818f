/*
 * Turns a password into text that fits an ini value, and back. Protecting encrypts the UTF-8 bytes
 * with the key from the key file, puts the nonce in front and encodes the result in 6-bit
 * characters; unprotecting takes the same steps in reverse. Between the two layers, bytes travel
 * as a QString with one character per byte. Protecting throws when it cannot work, while
 * unprotecting answers with an empty password.
 */
#include "RememberedPassword.h"

#include "Error.h"
#include "PlatformKeyFile.h"

#include <sodium.h>

namespace lactora {

namespace {

const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

// Empty means that no override is set, so setting an empty path brings back the default one.
QString &keyPathOverride() {
    static QString path;
    return path;
}

QString fromBytes(const QByteArray &b) {
    QString s;
    s.reserve(b.size());
    // The cast to unsigned keeps a byte such as 0xFF at character code 255; a signed char would be
    // widened to another code. toBytes is the inverse.
    for (char c : b)
        s.append(QChar(static_cast<unsigned char>(c)));
    return s;
}

QByteArray toBytes(const QString &s) {
    QByteArray b;
    b.reserve(s.size());
    for (QChar c : s)
        b.append(static_cast<char>(c.unicode() & 0xFF));
    return b;
}

} // namespace

// Gathers 8 bits per character in acc and takes them out 6 at a time from the top. "AB" (65, 66)
// gives the values 16, 20 and, from the last four bits, 8: "QUI".
QString encodeRemembered(const QString &text) {
    QString out;
    unsigned acc = 0;
    int bits = 0;
    for (QChar c : text) {
        acc = acc * 256 + (c.unicode() & 0xFF);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.append(kAlphabet[static_cast<int>(acc >> bits)]);
            // Keeps only the bits not yet written, so acc cannot overflow and the index stays
            // within 0 to 63.
            acc &= (1u << bits) - 1;
        }
    }
    // The 2 or 4 bits left over are filled up with zeros on the right; no padding character marks
    // the end.
    if (bits > 0)
        out.append(kAlphabet[static_cast<int>(acc << (6 - bits))]);
    return out;
}

// Reverses encodeRemembered: "QUI" gives 65 after two characters and 66 after the third. The fewer
// than 8 bits left at the end are the encoder's filling and are dropped.
QString decodeRemembered(const QString &text) {
    QString out;
    unsigned acc = 0;
    int bits = 0;
    for (QChar c : text) {
        const qsizetype pos = kAlphabet.indexOf(c);
        if (pos < 0)
            break;
        acc = acc * 64 + static_cast<unsigned>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(QChar((acc >> bits) % 256));
            acc &= (1u << bits) - 1;
        }
    }
    return out;
}

QString rememberKeyPath() {
    return keyPathOverride().isEmpty() ? platform::defaultRememberKeyPath() : keyPathOverride();
}

void setRememberKeyPathForTesting(const QString &path) {
    keyPathOverride() = path;
}

QString protectRememberedPassword(const QString &password) {
    if (password.isEmpty())
        return {};
    // sodium_init may be called repeatedly and returns 1 when it is already done, so only a
    // negative result is a failure.
    if (sodium_init() < 0)
        throw Error(QStringLiteral("Şifreleme kitaplığı başlatılamadı."));
    const QByteArray key = platform::loadOrCreateKey(rememberKeyPath(), crypto_secretbox_KEYBYTES);
    const QByteArray plain = password.toUtf8();
    // The layout is nonce, authentication tag, encrypted text. With libsodium's 24 and 16 bytes, a
    // password of 8 ASCII letters takes 48 bytes, which are 64 characters once encoded.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), 0);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    // A fresh nonce for each call, as the cipher requires under one key; the same password
    // therefore gives a different value each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()), plain.size(), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    return encodeRemembered(fromBytes(box));
}

QString unprotectRememberedPassword(const QString &stored) {
    if (stored.isEmpty() || sodium_init() < 0)
        return {};
    const QByteArray box = toBytes(decodeRemembered(stored));
    // Checked before the subtractions below, which would otherwise go below zero on a short or
    // damaged value.
    if (box.size() < static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return {};
    QByteArray key;
    try {
        // Only loads: a newly made key could not open a value encrypted with another one.
        key = platform::loadKey(rememberKeyPath(), crypto_secretbox_KEYBYTES);
    } catch (const Error &) {
        return {};
    }
    if (key.isEmpty())
        return {};
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    const auto *cipher = nonce + crypto_secretbox_NONCEBYTES;
    const auto cipherLen = static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES);
    QByteArray plain(static_cast<qsizetype>(cipherLen - crypto_secretbox_MACBYTES), 0);
    // Fails when the tag does not match, so a wrong key or an altered value gives an empty
    // password and not garbage.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), cipher, cipherLen, nonce,
                                   reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        return {};
    return QString::fromUtf8(plain);
}

} // namespace lactora
