/*
 * Finds which process holds a lock on a file by matching the file's device and inode against the
 * lines of /proc/locks, then reads the program's name from that process's /proc directory. The
 * parsing is kept apart from the system calls, so it works on any text given to it. Builds for
 * systems other than Linux report no holder.
 */
#include "FileLockHolder.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#if defined(Q_OS_LINUX)
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace lactora::platform {

qint64 lockHolderPid(const QByteArray &procLocks, unsigned major, unsigned minor, quint64 inode) {
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10953201 0 EOF"; a lock that a process waits
    // for is listed as " -> ..." with the same fields and is no holder.
    for (const QByteArray &line : procLocks.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // For the sample line f[4] is "1234" and f[5] is "fe:00:10953201"; in a waiting entry the
        // arrow comes right after the number, as f[1].
        if (f.size() < 6 || f[1] == "->")
            continue;
        const QList<QByteArray> file = f[5].split(':');
        if (file.size() != 3)
            continue;
        bool okMajor, okMinor, okInode, okPid;
        // The device numbers are hexadecimal but the inode is decimal: "fe:00:10953201" gives
        // major 254, minor 0 and inode 10953201.
        const unsigned fileMajor = file[0].toUInt(&okMajor, 16);
        const unsigned fileMinor = file[1].toUInt(&okMinor, 16);
        const quint64 fileInode = file[2].toULongLong(&okInode);
        const qint64 pid = f[4].toLongLong(&okPid);
        // The kernel lists open file description locks with process id -1; pid > 0 passes over
        // them, as they name no process.
        if (okMajor && okMinor && okInode && okPid && pid > 0 && fileMajor == major && fileMinor == minor &&
            fileInode == inode)
            return pid;
    }
    return 0;
}

#if defined(Q_OS_LINUX)
std::optional<LockHolder> fileLockHolder(const QString &path) {
    struct stat st {};
    // stat follows symbolic links, so a linked database is compared by the inode of the real file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 pid = lockHolderPid(locks.readAll(), major(st.st_dev), minor(st.st_dev), st.st_ino);
    if (pid == 0)
        return std::nullopt;
    LockHolder holder;
    holder.pid = pid;
    // The program file gives the whole name; "comm" (cut at 15 characters) is readable
    // also for another user's process.
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    const QString exe = QFileInfo(proc + QStringLiteral("exe")).symLinkTarget();
    if (!exe.isEmpty()) {
        holder.name = QFileInfo(exe).fileName();
        // The kernel adds this suffix to the link when the program file was removed or replaced
        // while the program runs.
        holder.name.remove(QStringLiteral(" (deleted)"));
    } else {
        QFile comm(proc + QStringLiteral("comm"));
        if (comm.open(QIODevice::ReadOnly))
            holder.name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
    // The name may still be empty here when neither source could be read; the process id alone is
    // already an answer.
    return holder;
}
#else
std::optional<LockHolder> fileLockHolder(const QString &) {
    return std::nullopt;
}
#endif

} // namespace lactora::platform
