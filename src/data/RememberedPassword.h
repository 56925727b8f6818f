#pragma once

#include <QByteArray>
#include <QString>

namespace lactora {

// The keyless 6-bit text encoding of a remembered password (character codes 0 to 255).
QString encodeRemembered(const QString &text);
// Stops at the first character outside the alphabet and returns what was decoded so far.
QString decodeRemembered(const QString &text);

// The value stored as SIFRE: the password (UTF-8) encrypted with the user's own key, then
// encoded as above. A value that cannot be decrypted gives an empty password.
QString protectRememberedPassword(const QString &password);
QString unprotectRememberedPassword(const QString &stored);

// The per-user key file (created owner-only on first use). Tests point it elsewhere.
QString rememberKeyPath();
void setRememberKeyPathForTesting(const QString &path);

} // namespace lactora
