#pragma once

#include <QString>
#include <optional>

namespace lactora::platform {

struct LockHolder {
    qint64 pid = 0;
    QString name; // the program's file name
};

// The process that holds a lock on the file, as far as the system tells (on Linux from
// /proc/locks); nothing where it cannot be found out.
std::optional<LockHolder> fileLockHolder(const QString &path);

// The process id of the first lock in a /proc/locks text on the file with that device
// (major, minor) and inode; 0 when there is none.
qint64 lockHolderPid(const QByteArray &procLocks, unsigned major, unsigned minor, quint64 inode);

} // namespace lactora::platform
