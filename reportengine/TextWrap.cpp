/*
 * Measures and wraps text at a fixed resolution. WrapMetrics hands out cached font metrics,
 * wrapText uses such metrics to break text into lines joined by line feeds, and textHeight counts
 * the lines of that result.
 */
#include "TextWrap.h"

namespace rpt {

WrapMetrics::WrapMetrics() : m_device(1, 1, QImage::Format_RGB32) {
    m_device.setDotsPerMeterX(3780); // 96 per inch
    m_device.setDotsPerMeterY(3780);
}

const QFontMetricsF &WrapMetrics::get(const ItemStyle &style) {
    const QString key = style.fontFamily + QLatin1Char('|') + QString::number(style.fontSize) +
                        QLatin1Char('|') + QString::number(style.fontStyle);
    auto it = m_cache.find(key);
    if (it == m_cache.end())
        it = m_cache.insert(key, std::make_shared<QFontMetricsF>(style.font(), &m_device));
    return *it.value();
}

// The style is looked at only when its slot is first filled, so one instance must serve the styles
// of one report. The raw pointers stay valid because m_cache owns the metrics through shared
// pointers and drops none.
const QFontMetricsF &WrapMetrics::get(int styleIndex, const ItemStyle &style) {
    if (styleIndex < 0)
        return get(style);
    if (size_t(styleIndex) >= m_byIndex.size())
        m_byIndex.resize(size_t(styleIndex) + 1, nullptr);
    if (!m_byIndex[size_t(styleIndex)])
        m_byIndex[size_t(styleIndex)] = &get(style);
    return *m_byIndex[size_t(styleIndex)];
}

namespace {
// Fills lines greedily, word by word. With room for five equal characters, "ab cd ef" gives "ab
// cd" and "ef". An empty line passes the first test and is kept.
void breakLine(const QString &line, const QFontMetricsF &fm, double width, QStringList &out) {
    // Most memo texts are far shorter than their memo; that needs no shaping to tell.
    if (line.size() * fm.maxWidth() <= width || fm.horizontalAdvance(line) <= width) {
        out << line;
        return;
    }
    QString current;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        // Next word with the blanks before it.
        qsizetype j = i;
        while (j < n && line[j] == QLatin1Char(' '))
            ++j;
        while (j < n && line[j] != QLatin1Char(' '))
            ++j;
        const QString word = line.mid(i, j - i);
        const QString candidate = current + word;
        if (current.isEmpty() || fm.horizontalAdvance(candidate) <= width) {
            current = candidate;
        } else {
            out << current;
            // Trimming drops the blanks at the break, so the new line does not start indented.
            current = word.trimmed();
        }
        // A single word wider than the memo is cut where it overflows.
        while (fm.horizontalAdvance(current) > width && current.size() > 1) {
            // At least one character is cut off each time, so the loop ends even when width is
            // narrower than a character.
            qsizetype k = current.size() - 1;
            while (k > 1 && fm.horizontalAdvance(current.left(k)) > width)
                --k;
            out << current.left(k);
            current = current.mid(k);
        }
        i = j;
    }
    if (!current.isEmpty())
        out << current;
}
} // namespace

QString wrapText(const QString &text, const QFontMetricsF &fm, double width, bool wordWrap) {
    QString t = text;
    t.remove(QLatin1Char('\r'));
    if (!wordWrap || width <= 1)
        return t;
    const QStringList lines = t.split(QLatin1Char('\n'));
    QStringList out;
    for (const QString &line : lines)
        breakLine(line, fm, width, out);
    return out.join(QLatin1Char('\n'));
}

// Takes text already wrapped: two line feeds make three lines.
double textHeight(const QString &wrapped, const QFontMetricsF &fm) {
    if (wrapped.isEmpty())
        return 0;
    return (wrapped.count(QLatin1Char('\n')) + 1) * fm.lineSpacing();
}

} // namespace rpt
