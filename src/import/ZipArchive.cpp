/*
 * Serves the parts of a zip archive from memory. Opening loads the whole file and indexes its
 * central directory; a part is later located through that index and copied or inflated on each
 * request. Offsets and lengths come from the file, so they are compared with the size of the data
 * before the bytes they point to are used.
 */
#include "ZipArchive.h"

#include <QFile>
#include <zlib.h>

namespace lactora::sheets {

namespace {

// Reads two bytes, low one first, which the caller must know to be there. The casts to quint8 keep
// bytes above 127 from turning negative.
quint32 u16(const QByteArray &d, qsizetype at) {
    return quint8(d[at]) | quint32(quint8(d[at + 1])) << 8;
}
quint32 u32(const QByteArray &d, qsizetype at) {
    return u16(d, at) | u16(d, at + 2) << 16;
}

// Larger parts are refused rather than inflated: no list of producers comes near it.
constexpr quint32 kMaxPart = 512u * 1024 * 1024;

} // namespace

bool ZipArchive::open(const QString &path) {
    entries_.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    data_ = f.readAll();
    // The end of the central directory: its signature within the last 64 KiB and 22 bytes.
    qsizetype end = -1;
    // The search runs backwards because a comment of up to 65535 bytes may follow the 22-byte
    // record.
    for (qsizetype i = data_.size() - 22; i >= 0 && i >= data_.size() - 65557; --i)
        if (u32(data_, i) == 0x06054b50) {
            end = i;
            break;
        }
    if (end < 0)
        return false;
    const quint32 count = u16(data_, end + 10);
    qsizetype at = u32(data_, end + 16);
    for (quint32 n = 0; n < count; ++n) {
        if (at + 46 > data_.size() || u32(data_, at) != 0x02014b50)
            return false;
        Entry e;
        e.method = quint16(u16(data_, at + 10));
        e.compressedSize = u32(data_, at + 20);
        e.size = u32(data_, at + 24);
        const quint32 nameLength = u16(data_, at + 28);
        const quint32 extraLength = u16(data_, at + 30);
        const quint32 commentLength = u16(data_, at + 32);
        e.localHeader = u32(data_, at + 42);
        if (at + 46 + nameLength > data_.size())
            return false;
        const QString name = QString::fromUtf8(data_.mid(at + 46, nameLength));
        entries_.insert(name.toLower(), e);
        // The next record starts after 46 fixed bytes and three fields of varying length.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return !entries_.isEmpty();
}

bool ZipArchive::contains(const QString &name) const {
    return entries_.contains(name.toLower());
}

QByteArray ZipArchive::part(const QString &name) const {
    const auto it = entries_.constFind(name.toLower());
    if (it == entries_.constEnd())
        return {};
    const Entry &e = *it;
    const qsizetype local = e.localHeader;
    if (local + 30 > data_.size() || u32(data_, local) != 0x04034b50 || e.size > kMaxPart)
        return {};
    // Name and extra field are measured again here, since the local header's extra field may
    // differ in length from the directory's.
    const qsizetype start = local + 30 + u16(data_, local + 26) + u16(data_, local + 28);
    if (start + qsizetype(e.compressedSize) > data_.size())
        return {};
    if (e.method == 0)
        return data_.mid(start, e.compressedSize);
    if (e.method != 8)
        return {};
    QByteArray out(qsizetype(e.size), Qt::Uninitialized);
    z_stream z{};
    // Negative window bits select raw deflate data, as zip stores it, without a zlib header.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data_.constData() + start));
    z.avail_in = e.compressedSize;
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = e.size;
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // Only a stream that ends and fills exactly the announced size counts.
    if (result != Z_STREAM_END || z.total_out != e.size)
        return {};
    return out;
}

} // namespace lactora::sheets
