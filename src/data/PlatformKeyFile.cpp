/*
 * Keeps a random key of a given size in a file: loadKey only reads it, and loadOrCreateKey tries
 * loadKey first and writes a new key when that returns nothing, so an empty array stands for
 * failure and the size must be above zero.
 */
#include "PlatformKeyFile.h"

#include "Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sodium.h>

namespace lactora::platform {

QString defaultRememberKeyPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("KetaLactora/remember.key"));
}

QByteArray loadKey(const QString &path, int size) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray key = f.readAll();
    // The length must match exactly because the cipher reads a fixed number of bytes: 31 bytes
    // where 32 are asked for give an empty array.
    return key.size() == size ? key : QByteArray();
}

QByteArray loadOrCreateKey(const QString &path, int size) {
    QByteArray key = loadKey(path, size);
    if (!key.isEmpty())
        return key;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Also reached when a file of the wrong size exists: its content is replaced, and what an
    // earlier key encrypted can no longer be decrypted.
    key.resize(size);
    randombytes_buf(key.data(), static_cast<size_t>(size));
    QFile f(path);
    // Owner-only from the start; on Windows the profile directory is already private.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write(key) != size)
        throw Error(QStringLiteral("Anahtar dosyası yazılamadı: %1").arg(QDir::toNativeSeparators(path)));
    // The mode passed to open() applies only to a file it creates; a file that was already there
    // gets it here.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return key;
}

} // namespace lactora::platform
