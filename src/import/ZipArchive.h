#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace lactora::sheets {

// The parts of a zip archive (an .xlsx workbook), read through zlib. Kept apart from the
// minizip-based libraries: the one the Excel export uses and a Qt wrapper of another copy
// export the same function names, and one process cannot hold both safely.
class ZipArchive {
public:
    // Reads the archive's directory; false when the file is no readable zip archive.
    bool open(const QString &path);
    bool contains(const QString &name) const;
    // The uncompressed part, its name matched without letter case; empty when it is
    // missing or cannot be inflated.
    QByteArray part(const QString &name) const;

private:
    struct Entry {
        quint16 method = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 localHeader = 0;
    };
    QByteArray data_;
    QHash<QString, Entry> entries_; // by lower-case name
};

} // namespace lactora::sheets
