/*
 * Packs the items of a page into one byte array and unpacks them on demand, beside the report's
 * lists of styles, pictures and warnings. add() and items() are the two halves of one private
 * format, so field order, widths and flag bits have to change in both together. Items refer to
 * styles and pictures by index, so register those in the same report first and put the returned
 * index in the item.
 */
#include "PreparedReport.h"

#include <cstring>

namespace rpt {

// An inch is 25.4 mm and 96 pixels, so the 210 mm width of A4 comes to about 793.7 pixels.
double mmToPx(double mm) {
    return mm * 96.0 / 25.4;
}
double pxToMm(double px) {
    return px * 25.4 / 96.0;
}

QFont ItemStyle::font() const {
    QFont f(fontFamily);
    f.setPointSizeF(fontSize);
    f.setBold(fontStyle & 1);
    f.setItalic(fontStyle & 2);
    f.setUnderline(fontStyle & 4);
    f.setStrikeOut(fontStyle & 8);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QSizeF PreparedPage::sizePx() const {
    return QSizeF(mmToPx(m_paperMm.width()), mmToPx(m_paperMm.height()));
}

namespace {
template <typename T> void put(QByteArray &data, T v) {
    data.append(reinterpret_cast<const char *>(&v), sizeof v);
}
template <typename T> T take(const char *&p) {
    T v;
    // The one-byte kind leaves the fields after it unaligned; copying avoids reading them through
    // a misaligned pointer.
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}
} // namespace

void PreparedPage::add(const PreparedItem &item) {
    // Raw native-endian packing: pages never leave the process that made them.
    const bool cellOrSum = item.column != 0 || item.sumOf != 0;
    // The low four bits hold the kind, which leaves room for 16 kinds; the upper four are flags. A
    // wrapped Text item with a number gives 0x80 | 0x40 = 0xc0.
    put<quint8>(m_data, quint8(item.kind | (item.hasNumber ? 0x80 : 0) | (item.wrapped ? 0x40 : 0) |
                               (cellOrSum ? 0x20 : 0) | (item.body ? 0x10 : 0)));
    put<qint32>(m_data, item.style);
    put<float>(m_data, float(item.rect.x()));
    put<float>(m_data, float(item.rect.y()));
    put<float>(m_data, float(item.rect.width()));
    put<float>(m_data, float(item.rect.height()));
    put<qint32>(m_data, qint32(item.text.size()));
    m_data.append(reinterpret_cast<const char *>(item.text.utf16()), item.text.size() * 2);
    if (item.hasNumber)
        put<double>(m_data, item.number);
    // The row and the sum range are kept only when column or sumOf is set; the five fields add 20
    // bytes to the item.
    if (cellOrSum)
        for (int v : {item.column, item.row, item.sumOf, item.sumFrom, item.sumTo})
            put<qint32>(m_data, v);
    ++m_count;
}

QVector<PreparedItem> PreparedPage::items() const {
    QVector<PreparedItem> out;
    out.reserve(m_count);
    const char *p = m_data.constData();
    for (int i = 0; i < m_count; ++i) {
        PreparedItem item;
        const quint8 kind = take<quint8>(p);
        item.kind = PreparedItem::Kind(kind & 0x0f);
        item.body = kind & 0x10;
        item.wrapped = kind & 0x40;
        item.style = take<qint32>(p);
        const float x = take<float>(p), y = take<float>(p), w = take<float>(p), h = take<float>(p);
        item.rect = QRectF(x, y, w, h);
        const qint32 len = take<qint32>(p);
        item.text = QString(reinterpret_cast<const QChar *>(p), len);
        p += qsizetype(len) * 2;
        if (kind & 0x80) {
            item.number = take<double>(p);
            item.hasNumber = true;
        }
        if (kind & 0x20) {
            item.column = take<qint32>(p);
            item.row = take<qint32>(p);
            item.sumOf = take<qint32>(p);
            item.sumFrom = take<qint32>(p);
            item.sumTo = take<qint32>(p);
        }
        out.append(item);
    }
    return out;
}

// The reference holds only until the next addPage() or clear, since appending may move the pages.
PreparedPage &PreparedReport::addPage(QSizeF paperMm) {
    m_pages.append(PreparedPage(paperMm));
    return m_pages.last();
}

void PreparedReport::clear() {
    m_pages.clear();
    m_styles.clear();
    m_images.clear();
    m_warnings.clear();
}

void PreparedReport::addWarning(const ReportWarning &w) {
    if (!m_warnings.contains(w))
        m_warnings.append(w);
}

int PreparedReport::styleIndex(const ItemStyle &s) {
    // Reports use a handful of looks; a linear search from the end finds the recent ones first.
    for (int i = int(m_styles.size()) - 1; i >= 0; --i)
        if (m_styles[i] == s)
            return i;
    // Styles are only ever appended, so an index stays valid until clear().
    m_styles.append(s);
    return int(m_styles.size()) - 1;
}

int PreparedReport::addImage(const QImage &img) {
    m_images.append(img);
    return int(m_images.size()) - 1;
}

QString PreparedReport::allText() const {
    QStringList lines;
    for (const PreparedPage &p : m_pages)
        for (const PreparedItem &it : p.items())
            if (it.kind == PreparedItem::Text && !it.text.isEmpty())
                lines << it.text;
    return lines.join(QLatin1Char('\n'));
}

} // namespace rpt
