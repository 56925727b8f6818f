#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

namespace rpt {

enum FrameSide { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8 };

// Look of an item; shared by every item that looks the same so that pages stay small.
struct ItemStyle {
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 10; // points
    int fontStyle = 0;    // 1 bold, 2 italic, 4 underline, 8 strike-out
    QRgb textColor = 0xff000000;
    QRgb fillColor = 0; // fully transparent: no fill
    int frame = 0;      // FrameSide bits
    double frameWidth = 1;
    QRgb frameColor = 0xff000000;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    double gapX = 2, gapY = 1; // pixels between a memo's frame and its text
    double radius = 0;         // corners of a rounded rectangle, pixels
    int barcode = 0;           // the symbology of a barcode item
    int quarterTurns = 0;      // a barcode's picture turned counter-clockwise by this many right angles
    bool operator==(const ItemStyle &o) const = default;

    QFont font() const; // sized for 96 pixels per inch
};

struct PreparedItem {
    // Barcode: text is the encoded data, the style names the symbology. RichText: text is HTML.
    enum Kind : quint8 { Text, Line, Rect, Ellipse, Image, RoundRect, Barcode, RichText };
    Kind kind = Text;
    int style = 0; // index into the report's styles; for Image the index of the picture
    QRectF rect;   // pixels at 96 per inch from the paper's top-left corner
    QString text;  // already broken into lines
    bool hasNumber = false;
    double number = 0;    // the value behind the text when it is one number (for spreadsheet exports)
    bool wrapped = false; // the text was broken to the width of rect, so no line is wider
    // For spreadsheet exports: a number printed in a data row is the cell of memo `column`
    // (the memo's number, from 1) in row `row` (data rows numbered from 1 as printed); a
    // printed sum of such a memo names it and the rows it added up.
    int column = 0, row = 0;
    int sumOf = 0, sumFrom = 0, sumTo = 0;
    bool body = false; // printed by a data band or a group header, not by a title or header
};

// One output page; items are packed into a byte array to keep 100,000-row reports small.
class PreparedPage {
public:
    explicit PreparedPage(QSizeF paperMm = QSizeF(210, 297)) : m_paperMm(paperMm) {}
    QSizeF paperMm() const { return m_paperMm; }
    // Continuous paper is cut once its page is complete.
    void setPaperMm(QSizeF paperMm) { m_paperMm = paperMm; }
    QSizeF sizePx() const;
    void add(const PreparedItem &item);
    int itemCount() const { return m_count; }
    QVector<PreparedItem> items() const;

private:
    QSizeF m_paperMm;
    QByteArray m_data;
    int m_count = 0;
};

// Something of the template the report could not print as written: told in the preview, never dropped
// without a word.
struct ReportWarning {
    QString object; // the object's or element's name
    QString text;   // what it holds: the expression, the element type
    QString reason;
    bool operator==(const ReportWarning &o) const = default;
};

class PreparedReport {
public:
    int pageCount() const { return int(m_pages.size()); }
    const PreparedPage &page(int i) const { return m_pages[i]; }
    PreparedPage &addPage(QSizeF paperMm);
    void clear();
    void clearPages() { m_pages.clear(); }

    int styleIndex(const ItemStyle &s);
    const ItemStyle &style(int i) const { return m_styles[i]; }
    int addImage(const QImage &img);
    const QImage &image(int i) const { return m_images[i]; }

    // All text of the report, one item per line, for quick checks.
    QString allText() const;

    void addWarning(const ReportWarning &w);
    const QVector<ReportWarning> &warnings() const { return m_warnings; }

private:
    QVector<ReportWarning> m_warnings;
    QVector<PreparedPage> m_pages;
    QVector<ItemStyle> m_styles;
    QVector<QImage> m_images;
};

double mmToPx(double mm);
double pxToMm(double px);

} // namespace rpt
