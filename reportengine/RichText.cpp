/*
 * Finds the rich text stored in a template object and turns RTF into a small subset of HTML.
 * richSource picks the raw source and undoes hex encoding, which gives the form richTextToHtml
 * expects. The converter scans its input once, keeping a stack with one formatting state per open
 * brace, and appends text to runs grouped by paragraph. HTML and plain text are built from those
 * paragraphs after the scan, so both outputs hold the same text.
 */
#include "RichText.h"

#include <QStringList>
#include <vector>

namespace rpt {

namespace {

// Needs at least eight digits and an even count, so a short text such as "2024" stays text. One
// other character, even a space, rules hex out.
bool looksHex(const QString &s) {
    if (s.size() < 8 || s.size() % 2)
        return false;
    for (QChar c : s)
        if (!isxdigit(c.toLatin1()))
            return false;
    return true;
}

// Bytes of the Turkish Windows code page where it differs from Latin-1; rich text from Windows
// designers escapes its letters in it.
QChar cp1254(uchar b) {
    switch (b) {
    case 0xD0:
        return QChar(0x011E);
    case 0xDD:
        return QChar(0x0130);
    case 0xDE:
        return QChar(0x015E);
    case 0xF0:
        return QChar(0x011F);
    case 0xFD:
        return QChar(0x0131);
    case 0xFE:
        return QChar(0x015F);
    default:
        return QChar(b);
    }
}

// A stretch of text in one format; a paragraph is a list of these.
struct Run {
    QString text;
    bool bold = false, italic = false, underline = false;
};

// The format in force inside one brace group. It is copied at '{' and dropped at '}', so a change
// made inside a group ends with it.
struct State {
    bool bold = false, italic = false, underline = false;
    bool skip = false; // a destination that holds no text: fonts, colours, pictures ...
};

} // namespace

QString richSource(const TemplateNode &obj) {
    QString s;
    // The first property that is present wins, even when it is empty; the node's own text is used
    // when nothing was found there.
    for (const char *name : {"RichEdit", "RichText", "RichEdit.Text", "Text"})
        if (obj.hasAttr(QLatin1String(name))) {
            s = obj.attr(QLatin1String(name));
            break;
        }
    if (s.isEmpty())
        s = obj.text;
    s = s.trimmed();
    if (looksHex(s)) {
        const QByteArray bytes = QByteArray::fromHex(s.toLatin1());
        s = QString::fromUtf8(bytes);
        // Bytes that are not valid UTF-8 decode to the replacement character. Latin-1 then maps
        // each byte to one character, so nothing is lost.
        if (s.contains(QChar::ReplacementCharacter))
            s = QString::fromLatin1(bytes);
    }
    return s;
}

QString richTextToHtml(const QString &src, QString *plain) {
    if (!src.startsWith(QLatin1String("{\\rtf"))) {
        if (plain)
            *plain = src;
        return {};
    }
    // The bottom state is never popped, so stack.back() stays valid even when the input has more
    // '}' than '{'.
    std::vector<State> stack{State{}};
    std::vector<std::vector<Run>> paragraphs(1);
    int skipChars = 0; // characters after \uN that stand in for it
    // Appends to the last run while the format is unchanged and starts a new run otherwise; text
    // in a skipped group is dropped here.
    auto add = [&](const QString &text) {
        const State &st = stack.back();
        if (st.skip || text.isEmpty())
            return;
        std::vector<Run> &p = paragraphs.back();
        if (!p.empty() && p.back().bold == st.bold && p.back().italic == st.italic &&
            p.back().underline == st.underline)
            p.back().text += text;
        else
            p.push_back({text, st.bold, st.italic, st.underline});
    };
    const qsizetype n = src.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = src[i];
        if (c == QLatin1Char('{')) {
            if (stack.size() > 200) // nesting no document needs
                break;
            stack.push_back(stack.back());
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (stack.size() > 1)
                stack.pop_back();
            continue;
        }
        // Line breaks in the source only wrap it; breaks in the text come from \par and \line.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c != QLatin1Char('\\')) {
            if (skipChars > 0)
                --skipChars;
            else
                add(QString(c));
            continue;
        }
        if (i + 1 >= n)
            break;
        const QChar d = src[i + 1];
        if (d == QLatin1Char('\\') || d == QLatin1Char('{') || d == QLatin1Char('}')) {
            add(QString(d));
            ++i;
            continue;
        }
        if (d == QLatin1Char('\'')) {
            bool ok = false;
            const uint b = src.mid(i + 2, 2).toUInt(&ok, 16);
            // Moves to the second hex digit, and the loop's ++i steps past it. For example, \'fe
            // is byte 0xFE and gives U+015F.
            i += 3;
            if (!ok)
                continue;
            if (skipChars > 0)
                --skipChars;
            else
                add(QString(cp1254(uchar(b))));
            continue;
        }
        // Marks the whole group as skipped until its closing brace restores the outer state.
        if (d == QLatin1Char('*')) {
            stack.back().skip = true;
            ++i;
            continue;
        }
        if (!d.isLetter()) { // control symbols such as \~ or \-
            if (d == QLatin1Char('~'))
                add(QString(QChar(0xA0)));
            ++i;
            continue;
        }
        // Splits a control word into letters and an optional signed number: "\b0 x" gives word "b"
        // and number 0, swallows the space and continues at "x". Words not handled below are
        // dropped.
        qsizetype j = i + 1;
        while (j < n && src[j].isLetter())
            ++j;
        const QString word = src.mid(i + 1, j - i - 1);
        qsizetype k = j;
        if (k < n && (src[k] == QLatin1Char('-') || src[k].isDigit())) {
            ++k;
            while (k < n && src[k].isDigit())
                ++k;
        }
        const QString numText = src.mid(j, k - j);
        const bool hasNum = !numText.isEmpty();
        const int num = numText.toInt();
        if (k < n && src[k] == QLatin1Char(' '))
            ++k; // the delimiting space belongs to the control word
        i = k - 1;
        State &st = stack.back();
        if (word == QLatin1String("b"))
            st.bold = !hasNum || num != 0;
        else if (word == QLatin1String("i"))
            st.italic = !hasNum || num != 0;
        else if (word == QLatin1String("ul"))
            st.underline = !hasNum || num != 0;
        else if (word == QLatin1String("ulnone"))
            st.underline = false;
        else if (word == QLatin1String("plain"))
            st.bold = st.italic = st.underline = false;
        else if (word == QLatin1String("par") && !st.skip)
            paragraphs.emplace_back();
        else if (word == QLatin1String("line"))
            add(QStringLiteral("\n"));
        else if (word == QLatin1String("tab"))
            add(QStringLiteral("\t"));
        else if (word == QLatin1String("u") && hasNum) {
            // The number is a signed 16-bit value, so codes above 32767 arrive negative: -3913 +
            // 65536 = 61623, which is U+F0B7. The next plain character or \' escape is its
            // fallback and is skipped.
            add(QString(QChar(ushort(num < 0 ? num + 65536 : num))));
            skipChars = 1;
        } else if (word == QLatin1String("fonttbl") || word == QLatin1String("colortbl") ||
                   word == QLatin1String("stylesheet") || word == QLatin1String("info") ||
                   word == QLatin1String("pict") || word == QLatin1String("header") ||
                   word == QLatin1String("footer") || word == QLatin1String("object"))
            st.skip = true;
    }
    // Drops the empty paragraphs that closing \par words leave, but keeps one so the output is
    // never without a paragraph.
    while (paragraphs.size() > 1 && paragraphs.back().empty())
        paragraphs.pop_back();
    QString html;
    QStringList lines;
    for (const std::vector<Run> &p : paragraphs) {
        QString para, text;
        for (const Run &r : p) {
            // Escaping comes first, or the tags added below would be escaped too.
            QString t = r.text.toHtmlEscaped();
            t.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
            if (r.underline)
                t = QStringLiteral("<u>%1</u>").arg(t);
            if (r.italic)
                t = QStringLiteral("<i>%1</i>").arg(t);
            if (r.bold)
                t = QStringLiteral("<b>%1</b>").arg(t);
            para += t;
            text += r.text;
        }
        // An empty paragraph gets a non-breaking space so that it keeps the height of a line.
        html += QStringLiteral("<p style=\"margin:0\">%1</p>")
                    .arg(para.isEmpty() ? QStringLiteral("&nbsp;") : para);
        lines << text;
    }
    if (plain)
        *plain = lines.join(QLatin1Char('\n'));
    return html;
}

} // namespace rpt
