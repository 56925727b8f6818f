/*
 * Turns the text attributes of template objects into values for drawing: colours, frame sides,
 * fonts, alignment, display formats and barcode kinds. The readers keep no state between calls and
 * report no errors; missing or unusable text becomes a default or is clamped into range.
 * readItemStyle gathers the look of one object and relies on parseColor and parseFrameTyp for its
 * parts. A colour with alpha 0 means "no colour" here, which is why opaque colours and 0 must not
 * be mixed up.
 */
#include "Styles.h"

namespace rpt {

namespace {
// The value has blue in the high byte and red in the low one, so 0x0000FF is red.
struct NamedColor {
    const char *name;
    quint32 bgr;
};
const NamedColor kNamedColors[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
};
// Numbers that parseColor turns into "no colour"; colorToAttr writes the first of them back for a
// transparent colour.
constexpr quint32 kClNone = 0x1FFFFFFF;
constexpr quint32 kClDefault = 0x20000000;

// Swaps red and blue into Qt's order. qRgb sets alpha to 255, so even black (0x000000) differs
// from the transparent value 0.
QRgb fromBgr(quint32 bgr) {
    return qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
} // namespace

// Has three kinds of result: def for empty or unusable text, 0 for "no colour", and otherwise an
// opaque colour. Names are matched without letter case. "255" is 0x0000FF and gives red, while
// "$FF0000" gives blue.
QRgb parseColor(const QString &text, QRgb def) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return def;
    if (t.compare(QLatin1String("clNone"), Qt::CaseInsensitive) == 0)
        return 0;
    for (const NamedColor &c : kNamedColors)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return fromBgr(c.bgr);
    bool ok = false;
    // A leading '$' marks hexadecimal. Reading into 64 bits lets negative numbers and large
    // unsigned ones parse, so the checks below decide what they mean.
    qlonglong v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    if (!ok)
        return def;
    // Must come before the range check: both values are above 0xFFFFFF and would otherwise give
    // def instead of "no colour".
    if (quint32(v) == kClNone || quint32(v) == kClDefault)
        return 0;
    if (v < 0 || v > 0xFFFFFF)
        return def; // system colours have no meaning on paper
    return fromBgr(quint32(v));
}

// The reverse of parseColor, written as a decimal number: red 255, green 128, blue 0 gives 255 +
// 128 * 256 = 33023. Partial transparency is not kept; any alpha other than 0 is written as an
// opaque colour.
QString colorToAttr(QRgb c) {
    if (qAlpha(c) == 0)
        return QString::number(kClNone);
    return QString::number(quint32(qRed(c)) | (quint32(qGreen(c)) << 8) | (quint32(qBlue(c)) << 16));
}

// Accepts a bracketed list of side names, such as "[ftLeft,ftTop]", or a plain number used as a
// bit mask. Unknown names in a list are ignored, and text that is no number gives 0, meaning no
// frame.
int parseFrameTyp(const QString &text) {
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('['))) {
        int mask = 0;
        // Cuts off the first and last character, the brackets. "[]" leaves no parts and so gives
        // 0.
        const QStringList parts = t.mid(1, t.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString p : parts) {
            p = p.trimmed();
            if (p.compare(QLatin1String("ftLeft"), Qt::CaseInsensitive) == 0)
                mask |= FrameLeft;
            else if (p.compare(QLatin1String("ftRight"), Qt::CaseInsensitive) == 0)
                mask |= FrameRight;
            else if (p.compare(QLatin1String("ftTop"), Qt::CaseInsensitive) == 0)
                mask |= FrameTop;
            else if (p.compare(QLatin1String("ftBottom"), Qt::CaseInsensitive) == 0)
                mask |= FrameBottom;
        }
        return mask;
    }
    // Keeps the lowest four bits, the ones for sides, and drops any higher flags.
    return t.toInt() & 15;
}

// Builds a complete style even from an object with no attributes, so a caller need not check for
// missing ones. Values are read from this node alone; nothing is taken from a parent band or page
// here.
ItemStyle readItemStyle(const TemplateNode &obj) {
    ItemStyle s;
    s.fontFamily = obj.attr(QStringLiteral("Font.Name"), QStringLiteral("Arial"));
    // Font.Size is in points and wins when both are written. Font.Height is in pixels at 96 per
    // inch and negative by convention: -13 gives 13 * 72 / 96 = 9.75 points.
    if (obj.hasAttr(QStringLiteral("Font.Size")))
        s.fontSize = obj.number(QStringLiteral("Font.Size"), 10);
    else if (obj.hasAttr(QStringLiteral("Font.Height")))
        s.fontSize = -obj.number(QStringLiteral("Font.Height"), -13) * 72.0 / 96.0;
    // Also catches a positive Font.Height, which the sign change above turned into a negative
    // size. Sizes outside 1 to 400 are replaced by 10, not clamped to the nearest limit.
    if (!(s.fontSize >= 1 && s.fontSize <= 400))
        s.fontSize = 10;
    s.fontStyle = int(obj.number(QStringLiteral("Font.Style"), 0)) & 15;
    s.textColor = parseColor(obj.attr(QStringLiteral("Font.Color")), qRgb(0, 0, 0));
    // Text needs a visible colour, so "no colour" becomes black here. For the fill below it is
    // kept and means that nothing is filled.
    if (qAlpha(s.textColor) == 0)
        s.textColor = qRgb(0, 0, 0);
    s.fillColor = parseColor(obj.attr(QStringLiteral("Color")), 0);
    s.frame = parseFrameTyp(obj.attr(QStringLiteral("Frame.Typ")));
    // A width of 0 is raised to 0.1, so frame sides are turned off through the mask and not
    // through the width.
    s.frameWidth = std::clamp(obj.number(QStringLiteral("Frame.Width"), 1), 0.1, 20.0);
    s.frameColor = parseColor(obj.attr(QStringLiteral("Frame.Color")), qRgb(0, 0, 0));
    // Left and top stay in force when the attribute is missing or holds a value not tested below.
    // Unlike attribute names, these values are compared with letter case.
    Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignTop;
    const QString ha = obj.attr(QStringLiteral("HAlign"));
    if (ha == QLatin1String("haRight"))
        h = Qt::AlignRight;
    else if (ha == QLatin1String("haCenter"))
        h = Qt::AlignHCenter;
    const QString va = obj.attr(QStringLiteral("VAlign"));
    if (va == QLatin1String("vaCenter"))
        v = Qt::AlignVCenter;
    else if (va == QLatin1String("vaBottom"))
        v = Qt::AlignBottom;
    s.align = h | v;
    s.gapX = std::clamp(obj.number(QStringLiteral("GapX"), 2), 0.0, 100.0);
    s.gapY = std::clamp(obj.number(QStringLiteral("GapY"), 1), 0.0, 100.0);
    return s;
}

// Starts from the defaults of DisplayFormat and overrides what the object states. An unknown or
// missing kind therefore leaves the default kind in place.
DisplayFormat readDisplayFormat(const TemplateNode &obj) {
    DisplayFormat f;
    const QString kind = obj.attr(QStringLiteral("DisplayFormat.Kind"));
    if (kind == QLatin1String("fkNumeric"))
        f.kind = FormatKind::Numeric;
    else if (kind == QLatin1String("fkDateTime"))
        f.kind = FormatKind::DateTime;
    else if (kind == QLatin1String("fkBoolean"))
        f.kind = FormatKind::Boolean;
    f.formatStr = obj.attr(QStringLiteral("DisplayFormat.FormatStr"));
    const QString dec = obj.attr(QStringLiteral("DisplayFormat.DecimalSeparator"));
    // A separator counts only when it is exactly one character; an empty or longer text keeps the
    // default.
    if (dec.size() == 1)
        f.decimalSeparator = dec[0];
    const QString thou = obj.attr(QStringLiteral("DisplayFormat.ThousandSeparator"));
    if (thou.size() == 1)
        f.thousandSeparator = thou[0];
    return f;
}

// Returns the shared attributes first and then those of the element's type. A type that is no
// object, band or page still gets the shared ones.
QStringList knownAttributes(const QString &type) {
    // These lists are built once, on the first call, and each call returns a new concatenation, so
    // callers can change their copy freely.
    static const QStringList common = {QStringLiteral("Name"),   QStringLiteral("Left"),
                                       QStringLiteral("Top"),    QStringLiteral("Width"),
                                       QStringLiteral("Height"), QStringLiteral("Visible")};
    static const QStringList memo = {QStringLiteral("Text"),
                                     QStringLiteral("Font.Name"),
                                     QStringLiteral("Font.Size"),
                                     QStringLiteral("Font.Height"),
                                     QStringLiteral("Font.Style"),
                                     QStringLiteral("Font.Color"),
                                     QStringLiteral("Font.Charset"),
                                     QStringLiteral("Color"),
                                     QStringLiteral("HAlign"),
                                     QStringLiteral("VAlign"),
                                     QStringLiteral("Frame.Typ"),
                                     QStringLiteral("Frame.Width"),
                                     QStringLiteral("Frame.Color"),
                                     QStringLiteral("DisplayFormat.Kind"),
                                     QStringLiteral("DisplayFormat.FormatStr"),
                                     QStringLiteral("DisplayFormat.DecimalSeparator"),
                                     QStringLiteral("DisplayFormat.ThousandSeparator"),
                                     QStringLiteral("WordWrap"),
                                     QStringLiteral("StretchMode"),
                                     QStringLiteral("AllowExpressions"),
                                     QStringLiteral("ParentFont"),
                                     QStringLiteral("Memo.Text"),
                                     QStringLiteral("GapX"),
                                     QStringLiteral("GapY"),
                                     QStringLiteral("Align")};
    static const QStringList line = {QStringLiteral("Frame.Width"), QStringLiteral("Frame.Color"),
                                     QStringLiteral("Frame.Typ"), QStringLiteral("Diagonal")};
    static const QStringList shape = {QStringLiteral("Shape"),       QStringLiteral("Curve"),
                                      QStringLiteral("Align"),       QStringLiteral("Color"),
                                      QStringLiteral("Frame.Width"), QStringLiteral("Frame.Color"),
                                      QStringLiteral("Frame.Typ")};
    static const QStringList picture = {QStringLiteral("Picture.Data"),    QStringLiteral("FileLink"),
                                        QStringLiteral("KeepAspectRatio"), QStringLiteral("Center"),
                                        QStringLiteral("Stretched"),       QStringLiteral("Frame.Typ"),
                                        QStringLiteral("Frame.Width"),     QStringLiteral("Frame.Color")};
    static const QStringList band = {QStringLiteral("DataSetName"),
                                     QStringLiteral("DataSet"),
                                     QStringLiteral("RowCount"),
                                     QStringLiteral("Condition"),
                                     QStringLiteral("ReprintOnNewPage"),
                                     QStringLiteral("StartNewPage"),
                                     QStringLiteral("PrintOnFirstPage"),
                                     QStringLiteral("PrintOnLastPage"),
                                     QStringLiteral("Stretched"),
                                     QStringLiteral("Child"),
                                     QStringLiteral("PrintChildIfInvisible"),
                                     QStringLiteral("Font.Name"),
                                     QStringLiteral("Font.Size"),
                                     QStringLiteral("Font.Height"),
                                     QStringLiteral("Font.Style"),
                                     QStringLiteral("Font.Color"),
                                     QStringLiteral("Font.Charset")};
    static const QStringList barcode = {
        QStringLiteral("BarType"),     QStringLiteral("Expression"), QStringLiteral("Text"),
        QStringLiteral("Align"),       QStringLiteral("Frame.Typ"),  QStringLiteral("Frame.Width"),
        QStringLiteral("Frame.Color"), QStringLiteral("Color"),      QStringLiteral("Rotation")};
    static const QStringList rich = {QStringLiteral("RichEdit"),    QStringLiteral("RichText"),
                                     QStringLiteral("Text"),        QStringLiteral("Align"),
                                     QStringLiteral("Frame.Typ"),   QStringLiteral("Frame.Width"),
                                     QStringLiteral("Frame.Color"), QStringLiteral("Color"),
                                     QStringLiteral("GapX"),        QStringLiteral("GapY")};
    static const QStringList page = {
        QStringLiteral("PaperWidth"),      QStringLiteral("PaperHeight"),
        QStringLiteral("PaperSize"),       QStringLiteral("Orientation"),
        QStringLiteral("LeftMargin"),      QStringLiteral("RightMargin"),
        QStringLiteral("TopMargin"),       QStringLiteral("BottomMargin"),
        QStringLiteral("Font.Name"),       QStringLiteral("Font.Size"),
        QStringLiteral("Font.Height"),     QStringLiteral("Font.Style"),
        QStringLiteral("Font.Color"),      QStringLiteral("Font.Charset"),
        QStringLiteral("Columns"),         QStringLiteral("ColumnWidth"),
        QStringLiteral("ColumnPositions"), QStringLiteral("ColumnPositions.Text"),
        QStringLiteral("Frame.Typ"),       QStringLiteral("Frame.Width"),
        QStringLiteral("Frame.Color"),     QStringLiteral("EndlessHeight")};
    // Objects are tried first, then bands, and the page by its literal name, since neither name
    // lookup covers it. A new object type needs its own case here or it falls through to the
    // shared list.
    switch (objectTypeFromName(type)) {
    case ObjectType::Memo:
        return common + memo;
    case ObjectType::Line:
        return common + line;
    case ObjectType::Shape:
        return common + shape;
    case ObjectType::Picture:
        return common + picture;
    case ObjectType::Barcode:
        return common + barcode;
    case ObjectType::RichText:
        return common + rich;
    case ObjectType::None:
        break;
    }
    if (bandTypeFromName(type) != BandType::None)
        return common + band;
    if (type == QLatin1String("TfrxReportPage"))
        return common + page;
    return common;
}

// Reduces the name to its core before comparing: "bcCodeEAN13" becomes "bccodeean13" and then
// "ean13". A name with an unknown core, such as "bcCode_2_5_interleaved", ends as "25interleaved"
// and gives 0.
int barcodeKind(const QString &barType) {
    // Names as the designers write them: bcCode128, bcCodeEAN13, bcCode_2_5_... ; matched by their core.
    QString t = barType.toLower();
    // The longer prefix has to go first. Removing "bc" first would leave "code128", which matches
    // nothing below.
    t.remove(QLatin1String("bccode"));
    t.remove(QLatin1String("bc"));
    t.remove(QLatin1Char('_'));
    // An empty type counts as Code 128. The prefix test also accepts variants with a suffix, such
    // as "128a"; Code 39 works the same way, while the other kinds must match in full.
    if (t.isEmpty() || t.startsWith(QLatin1String("128")))
        return BarcodeCode128;
    if (t == QLatin1String("ean13"))
        return BarcodeEan13;
    if (t == QLatin1String("ean8"))
        return BarcodeEan8;
    if (t.startsWith(QLatin1String("39")))
        return BarcodeCode39;
    if (t == QLatin1String("qr"))
        return BarcodeQr;
    if (t == QLatin1String("datamatrix"))
        return BarcodeDataMatrix;
    return 0;
}

} // namespace rpt
