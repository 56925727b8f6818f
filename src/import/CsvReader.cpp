/*
 * Turns the bytes of a delimited text file into a one-sheet workbook. The bytes are first decoded
 * to text, then the separator is guessed from the opening lines, and one pass over the characters
 * cuts fields and rows with quoting respected. The separator has to be known before that pass
 * starts, and decoding has to come before both.
 */
#include "Error.h"
#include "Workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace lactora::sheets {

namespace {

// Windows-1254 is Latin-1 with the Turkish letters in six places and the typographic
// signs of 0x80-0x9F; what is not listed there is unused.
QString fromWindows1254(const QByteArray &bytes) {
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0xFFFD, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0xFFFD, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes outside the cases below keep their value as the code point, since Latin-1 and
        // Unicode agree there: 0xFC stays U+00FC, ü.
        char16_t u = b;
        if (b >= 0x80 && b < 0xA0)
            u = high[b - 0x80];
        else if (b == 0xD0)
            u = 0x011E; // Ğ
        else if (b == 0xDD)
            u = 0x0130; // İ
        else if (b == 0xDE)
            u = 0x015E; // Ş
        else if (b == 0xF0)
            u = 0x011F; // ğ
        else if (b == 0xFD)
            u = 0x0131; // ı
        else if (b == 0xFE)
            u = 0x015F; // ş
        out += QChar(u);
    }
    return out;
}

QString decode(const QByteArray &bytes) {
    // UTF-8 is tried first because it can be disproved: 0xFE, the ş of Windows-1254, never occurs
    // in valid UTF-8. The single-byte table would accept any input, so it can only be the
    // fallback.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = fromWindows1254(bytes);
    // A byte order mark left in place would become part of the first cell and keep it from
    // matching as a header.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The separator the first lines use most, outside quotes: a title above the header row
// may have none.
QChar separatorOf(const QString &text) {
    int semicolons = 0, commas = 0, tabs = 0, lines = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'\n' && ++lines == 20)
            break;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    if (tabs > semicolons && tabs > commas)
        return u'\t';
    // A tie goes to the semicolon, as does text with no separator. Three lines like "Ali;12,5"
    // count three of each, and the decimal commas do not win.
    return commas > semicolons ? u',' : u';';
}

} // namespace

Sheet parseCsv(const QByteArray &bytes, const QString &name) {
    const QString text = decode(bytes);
    const QChar sep = separatorOf(text);
    Sheet sheet;
    sheet.name = name;
    QVector<Cell> row;
    QString field;
    bool quoted = false, wasQuoted = false;
    const auto endField = [&] {
        row << Cell::ofText(wasQuoted ? field : field.trimmed());
        field.clear();
        wasQuoted = false;
    };
    const auto endRow = [&] {
        endField();
        // A row of nothing but empty fields is an empty row.
        bool empty = true;
        for (const Cell &c : row)
            empty = empty && c.isEmpty();
        // The empty row is still appended, so later rows keep their index.
        sheet.rows << (empty ? QVector<Cell>() : row);
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes is one literal quote: "a""b" gives a"b. The extra step
            // of i keeps the second one from closing the field.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.trimmed().isEmpty()) {
            // Blanks before the opening quote are dropped; those inside the quotes survive because
            // wasQuoted turns off the trimming in endField.
            field.clear();
            quoted = wasQuoted = true;
        } else if (c == sep) {
            endField();
        } else if (c == u'\r') {
            continue;
        } else if (c == u'\n') {
            endRow();
        } else {
            field += c;
        }
    }
    // The last line may lack a newline, so what is still pending is closed as a row here.
    if (!field.isEmpty() || !row.isEmpty())
        endRow();
    return sheet;
}

Workbook readCsv(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Dosya açılamadı: %1").arg(QFileInfo(path).fileName()), f.errorString());
    Workbook book;
    book.sheets << parseCsv(f.readAll(), QFileInfo(path).completeBaseName());
    return book;
}

} // namespace lactora::sheets
