// Exports to markup: HTML pages and Excel 2003 XML.
#include "ExportUtil.h"
#include "TextGrid.h"

#include <QBuffer>
#include <QXmlStreamWriter>
#include <cmath>

namespace rpt {

namespace {
// Gives #rrggbb and drops the alpha: 0x80FF0000 becomes #ff0000. Callers that fill an area
// therefore test qAlpha() themselves.
QString cssColor(QRgb c) {
    return QColor(c).name();
}

QString htmlEscape(const QString &s) {
    return s.toHtmlEscaped();
}

// Position and size within the page, to one decimal. The result ends in a semicolon so that
// callers can append further rules directly.
QString boxCss(const PreparedItem &it) {
    return QStringLiteral("left:%1px;top:%2px;width:%3px;height:%4px;")
        .arg(it.rect.left(), 0, 'f', 1)
        .arg(it.rect.top(), 0, 'f', 1)
        .arg(it.rect.width(), 0, 'f', 1)
        .arg(it.rect.height(), 0, 'f', 1);
}

// Each side is drawn only if its bit is set in s.frame; with no bits set the result is empty. The
// page style's border-box sizing keeps the border inside the width and height from boxCss.
QString frameCss(const ItemStyle &s) {
    QString css;
    const QString border = QStringLiteral("%1px solid %2").arg(s.frameWidth).arg(cssColor(s.frameColor));
    if (s.frame & FrameLeft)
        css += QStringLiteral("border-left:%1;").arg(border);
    if (s.frame & FrameRight)
        css += QStringLiteral("border-right:%1;").arg(border);
    if (s.frame & FrameTop)
        css += QStringLiteral("border-top:%1;").arg(border);
    if (s.frame & FrameBottom)
        css += QStringLiteral("border-bottom:%1;").arg(border);
    return css;
}

// Turns one item into one absolutely positioned element. it.style is an index whose meaning
// depends on the kind: a style for text, lines and shapes, but a picture for Image.
QString itemHtml(const PreparedReport &r, const PreparedItem &it) {
    switch (it.kind) {
    case PreparedItem::Text: {
        const ItemStyle &s = r.style(it.style);
        QString css = boxCss(it) + frameCss(s);
        css += QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;")
                   .arg(s.fontFamily)
                   .arg(s.fontSize)
                   .arg(cssColor(s.textColor));
        // fontStyle is a bit mask: 1 bold, 2 italic, 4 underline. A value of 5 gives bold
        // underlined text.
        if (s.fontStyle & 1)
            css += QStringLiteral("font-weight:bold;");
        if (s.fontStyle & 2)
            css += QStringLiteral("font-style:italic;");
        if (s.fontStyle & 4)
            css += QStringLiteral("text-decoration:underline;");
        // A fill with zero alpha means no background. Without the test, a fully transparent
        // 0x00000000 would come out of cssColor as solid black.
        if (qAlpha(s.fillColor))
            css += QStringLiteral("background:%1;").arg(cssColor(s.fillColor));
        if (s.align & Qt::AlignRight)
            css += QStringLiteral("text-align:right;");
        else if (s.align & Qt::AlignHCenter)
            css += QStringLiteral("text-align:center;");
        // The two-argument arg() fills both places in one pass, so a "%1" inside the report's text
        // is left as it is. Line breaks and runs of spaces survive because class t sets
        // white-space:pre.
        return QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>\n").arg(css, htmlEscape(it.text));
    }
    case PreparedItem::Line: {
        const ItemStyle &s = r.style(it.style);
        // The line is the top border of an otherwise empty box, so it runs along the upper edge of
        // the item's rectangle.
        return QStringLiteral("<div class=\"t\" style=\"%1border-top:%2px solid %3;\"></div>\n")
            .arg(boxCss(it))
            .arg(s.frameWidth)
            .arg(cssColor(s.frameColor));
    }
    case PreparedItem::RichText:
        // The text is itself HTML and goes in unescaped, since escaping would show its tags as
        // text. white-space:normal overrides the pre of class t so that the text wraps within its
        // box.
        return QStringLiteral("<div class=\"t\" style=\"%1white-space:normal;\">%2</div>\n")
            .arg(boxCss(it) + frameCss(r.style(it.style)), it.text);
    case PreparedItem::Barcode:
        // Markup has no barcode: its data, framed, where it stands.
        return QStringLiteral("<div class=\"t\" style=\"%1border:1px dashed #000;\">%2</div>\n")
            .arg(boxCss(it), htmlEscape(it.text));
    case PreparedItem::Rect:
    case PreparedItem::RoundRect:
    case PreparedItem::Ellipse: {
        const ItemStyle &s = r.style(it.style);
        QString css = boxCss(it) +
                      QStringLiteral("border:%1px solid %2;").arg(s.frameWidth).arg(cssColor(s.frameColor));
        if (qAlpha(s.fillColor))
            css += QStringLiteral("background:%1;").arg(cssColor(s.fillColor));
        // The shapes differ only in their corners: 50% turns the box into an ellipse, RoundRect
        // takes its radius from the style, and Rect keeps square corners.
        if (it.kind == PreparedItem::Ellipse)
            css += QStringLiteral("border-radius:50%;");
        else if (it.kind == PreparedItem::RoundRect)
            css += QStringLiteral("border-radius:%1px;").arg(s.radius);
        return QStringLiteral("<div class=\"t\" style=\"%1\"></div>\n").arg(css);
    }
    case PreparedItem::Image: {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        // The picture is encoded as PNG in memory and embedded as base64, so the HTML needs no
        // files beside it. object-fit:contain keeps its proportions within the box.
        r.image(it.style).save(&buf, "PNG");
        return QStringLiteral(
                   "<img class=\"t\" style=\"%1object-fit:contain;\" src=\"data:image/png;base64,%2\">\n")
            .arg(boxCss(it), QString::fromLatin1(png.toBase64()));
    }
    }
    return {};
}
} // namespace

bool exportHtml(const PreparedReport &r, const QString &path, QString *error, const ExportProgress &p) {
    // position:relative on .page makes each page the origin for its absolutely placed items, and
    // page-break-after starts a new sheet after each page when printing.
    QString out = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"tr\">\n<head>\n<meta charset=\"utf-8\">\n<title>Rapor</title>\n"
        "<style>\nbody{background:#888;margin:0;}\n"
        ".page{position:relative;background:#fff;margin:12px auto;overflow:hidden;page-break-after:always;}\n"
        ".t{position:absolute;box-sizing:border-box;white-space:pre;overflow:hidden;padding:1px 2px;"
        "line-height:1.15;}\n</style>\n</head>\n<body>\n");
    const int n = r.pageCount();
    for (int i = 0; i < n; ++i) {
        const QSizeF size = r.page(i).sizePx();
        out += QStringLiteral("<div class=\"page\" style=\"width:%1px;height:%2px;\">\n")
                   .arg(std::lround(size.width()))
                   .arg(std::lround(size.height()));
        for (const PreparedItem &it : r.page(i).items())
            out += itemHtml(r, it);
        out += QStringLiteral("</div>\n");
        // Nothing has been written yet, so cancelling here leaves a file already at path
        // untouched.
        if (!stepProgress(p, i + 1, n, error))
            return false;
    }
    out += QStringLiteral("</body>\n</html>\n");
    return writeWholeFile(path, out.toUtf8(), error);
}

bool exportExcelXml(const PreparedReport &r, const QString &path, QString *error, const ExportProgress &p) {
    // One grid is built from the whole report, so a column keeps its number on every page and all
    // pages can share a single worksheet.
    const ColumnGrid grid(r);
    const int n = r.pageCount();

    QByteArray data;
    QXmlStreamWriter x(&data);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    // This instruction tells Windows to open the .xml file with Excel. It has to stand before the
    // root element.
    x.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    // Both declarations precede the root element and so land on it. The ss prefix is needed
    // besides the default namespace because a default namespace does not apply to attributes.
    x.writeNamespace(ss, QStringLiteral("ss"));
    x.writeDefaultNamespace(ss);
    x.writeStartElement(ss, QStringLiteral("Workbook"));
    x.writeStartElement(ss, QStringLiteral("Styles"));
    x.writeStartElement(ss, QStringLiteral("Style"));
    x.writeAttribute(ss, QStringLiteral("ID"), QStringLiteral("b"));
    x.writeEmptyElement(ss, QStringLiteral("Font"));
    // Goes to the empty Font element just written. That element needs no end of its own; the next
    // writeEndElement() closes Style.
    x.writeAttribute(ss, QStringLiteral("Bold"), QStringLiteral("1"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeStartElement(ss, QStringLiteral("Worksheet"));
    x.writeAttribute(ss, QStringLiteral("Name"), QStringLiteral("Rapor"));
    x.writeStartElement(ss, QStringLiteral("Table"));
    QList<int> breaks;
    int rowNo = 0;
    for (int i = 0; i < n; ++i) {
        for (const GridRow &row : pageTable(r, r.page(i), grid)) {
            // Counts sheet rows from 1 across all pages. A row whose cells are all empty is still
            // written as a Row, so the count stays in step with the sheet.
            ++rowNo;
            x.writeStartElement(ss, QStringLiteral("Row"));
            int lastCol = 0;
            for (const GridCell &c : row.cells) {
                if (c.isEmpty())
                    continue;
                const int col = c.column + 1; // ss:Index counts from 1
                x.writeStartElement(ss, QStringLiteral("Cell"));
                // An index is needed only after a gap. Cells in grid columns 0, 1 and 4 become 1,
                // 2 and 5, and only the last one gets ss:Index.
                if (col != lastCol + 1)
                    x.writeAttribute(ss, QStringLiteral("Index"), QString::number(col));
                if (r.style(c.item.style).fontStyle & 1)
                    x.writeAttribute(ss, QStringLiteral("StyleID"), QStringLiteral("b"));
                x.writeStartElement(ss, QStringLiteral("Data"));
                // Infinity and NaN are written as their text instead. Finite values get up to 15
                // significant digits and a decimal point whatever the locale, so 1234.5 is written
                // as 1234.5.
                if (c.item.hasNumber && std::isfinite(c.item.number)) {
                    x.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("Number"));
                    x.writeCharacters(QString::number(c.item.number, 'g', 15));
                } else {
                    x.writeAttribute(ss, QStringLiteral("Type"), QStringLiteral("String"));
                    x.writeCharacters(c.item.text);
                }
                x.writeEndElement();
                x.writeEndElement();
                lastCol = col;
            }
            x.writeEndElement();
        }
        // Records the last row of each page but the final one: pages of 40, 35 and 20 rows give 40
        // and 75.
        if (i + 1 < n)
            breaks << rowNo;
        if (!stepProgress(p, i + 1, n, error))
            return false;
    }
    x.writeEndElement(); // Table
    const QString xl = QStringLiteral("urn:schemas-microsoft-com:office:excel");
    x.writeStartElement(xl, QStringLiteral("WorksheetOptions"));
    if (!breaks.isEmpty()) {
        x.writeStartElement(xl, QStringLiteral("PageBreaks"));
        x.writeStartElement(xl, QStringLiteral("RowBreaks"));
        for (int b : breaks) {
            x.writeStartElement(xl, QStringLiteral("RowBreak"));
            x.writeTextElement(xl, QStringLiteral("Row"), QString::number(b));
            x.writeEndElement();
        }
        x.writeEndElement();
        x.writeEndElement();
    }
    x.writeEndElement(); // WorksheetOptions
    x.writeEndElement(); // Worksheet
    x.writeEndElement(); // Workbook
    x.writeEndDocument();
    return writeWholeFile(path, data, error);
}

} // namespace rpt
