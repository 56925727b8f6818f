#pragma once

#include <QString>

namespace lactora {

// Argon2id hash string of a user's password (libsodium's crypto_pwhash_str).
QString hashPassword(const QString &password);
// Letter case counts. False for an empty or malformed hash.
bool verifyPassword(const QString &hash, const QString &password);
// Whether a stored SIFRE is such a hash (rather than a password stored as typed).
bool isPasswordHash(const QString &stored);

} // namespace lactora
