#pragma once

#include <QByteArray>
#include <QString>

// The few calls that differ between operating systems.
namespace lactora::platform {

// The per-user key of the remembered login, in the user's own configuration directory.
QString defaultRememberKeyPath();
// Reads the key; empty when the file does not exist or has the wrong size.
QByteArray loadKey(const QString &path, int size);
// Reads the key, or makes a new random one in a file only its owner may read.
QByteArray loadOrCreateKey(const QString &path, int size);

} // namespace lactora::platform
