// The template compiled into pages, bands and objects before a fill.
#include "LayoutEngine_p.h"

#include "RichText.h"
#include "Styles.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <limits>

namespace rpt {

using namespace layout;

namespace {

// Objects without a font of their own take their band's, and bands their page's.
TemplateNode withParentFont(const TemplateNode &n, const TemplateNode &parentFont) {
    // ParentFont switched off cuts the inheritance completely, even for font attributes the node
    // does not set itself.
    if (parentFont.attributes.empty() || !n.boolean(QStringLiteral("ParentFont"), true))
        return n;
    TemplateNode eff = n;
    // Font.Size and Font.Height are two ways to give the same thing. A node that has either one
    // takes neither from its parent, otherwise its own size could end up beside a conflicting
    // inherited one.
    const bool ownSize = n.hasAttr(QStringLiteral("Font.Size")) || n.hasAttr(QStringLiteral("Font.Height"));
    for (const auto &a : parentFont.attributes) {
        const bool size = a.first.compare(QLatin1String("Font.Size"), Qt::CaseInsensitive) == 0 ||
                          a.first.compare(QLatin1String("Font.Height"), Qt::CaseInsensitive) == 0;
        // Attributes are inherited one by one: an object that sets only Font.Color still takes the
        // name and the size from its band.
        if (size ? !ownSize : !n.hasAttr(a.first))
            eff.attributes.push_back(a);
    }
    return eff;
}

// Reduces a node to the font attributes in force for it, its own and the inherited ones. The
// result is the parentFont of the next level down, so fonts pass from page to band to object.
TemplateNode fontOf(const TemplateNode &n, const TemplateNode &parentFont) {
    TemplateNode f;
    const TemplateNode eff = withParentFont(n, parentFont);
    for (const auto &a : eff.attributes)
        if (a.first.startsWith(QLatin1String("Font."), Qt::CaseInsensitive))
            f.attributes.push_back(a);
    return f;
}

// Objects aligned to their band, in the order they are written: left and right ones stack from the
// edges, a client one fills what is left between them.
void alignObjects(CBand &b, double width) {
    // The edges close in as objects are placed. In a band 700 wide, a left object of 100 and a
    // right one of 50 leave a client object 550 wide, starting at 100. Objects written after the
    // client one are not taken into account for it.
    double leftEdge = 0, rightEdge = width;
    for (CObject &o : b.objects) {
        QRectF &r = o.rect;
        switch (o.align) {
        case Align::None:
        // Bottom alignment waits for measure(), because the band's final height is known only once
        // its texts are laid out.
        case Align::Bottom:
            break;
        case Align::Left:
            r.moveLeft(leftEdge);
            leftEdge += r.width();
            break;
        case Align::Right:
            r.moveRight(rightEdge);
            rightEdge -= r.width();
            break;
        case Align::Center:
            r.moveLeft((width - r.width()) / 2);
            break;
        case Align::Width:
            // The order matters: setLeft() keeps the right edge and so changes the width, which
            // setWidth() then corrects.
            r.setLeft(0);
            r.setWidth(width);
            break;
        case Align::Client:
            r = QRectF(leftEdge, 0, std::max(0.0, rightEdge - leftEdge), b.height);
            break;
        }
    }
}

// Returns the left edge of each column in pixels, measured from the left margin, or an empty list
// for a page without columns. At most 20 columns are taken.
std::vector<double> readColumns(const TemplateNode &pn, double printableMm) {
    const int count = std::clamp(int(pn.number(QStringLiteral("Columns"), 1)), 1, 20);
    if (count < 2)
        return {};
    // Without a ColumnWidth the printable width is shared equally: 190 mm in two columns gives 95
    // mm each, with edges at 0 and 95.
    const double width = pn.number(QStringLiteral("ColumnWidth"), printableMm / count);
    QString list = pn.attr(QStringLiteral("ColumnPositions"));
    if (list.isEmpty())
        list = pn.attr(QStringLiteral("ColumnPositions.Text"));
    static const QRegularExpression sep(QStringLiteral("[\\r\\n;]+"));
    const QStringList given = list.split(sep, Qt::SkipEmptyParts);
    std::vector<double> out;
    // A position that is absent or not a number is replaced by an even step of the column width.
    // Empty entries were dropped in the split, so the positions after one move up.
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        double mm = parseNumber(given.value(i), &ok);
        if (!ok)
            mm = i * width;
        // Clamping keeps the column's edge within the printable width, whatever the template says.
        out.push_back(mmToPx(std::clamp(mm, 0.0, printableMm)));
    }
    return out;
}

} // namespace

// Writes to the log only, unlike warn(), which adds to the warnings of the output. It looks at the
// one node it is given, so callers run it for each page, band and object.
void LayoutEngine::Impl::warnUnknownAttributes(const TemplateNode &n) {
    const QStringList known = knownAttributes(n.type);
    for (const auto &a : n.attributes)
        if (!known.contains(a.first, Qt::CaseInsensitive))
            qWarning("report: attribute %s of %s \"%s\" is not supported and is ignored", qPrintable(a.first),
                     qPrintable(n.type), qPrintable(n.name()));
}

// These warnings travel with the output; object is the name of the template element, text the part
// that caused the trouble.
void LayoutEngine::Impl::warn(const QString &object, const QString &text, const QString &reason) {
    out->addWarning({object, text, reason});
}

// Compiles the bracketed expressions of a text; one that cannot be read prints as written.
void LayoutEngine::Impl::compileSegments(const QString &text, CObject &o, const DisplayFormat &memoFormat) {
    for (const TextSegment &s : splitMemoText(text)) {
        Segment seg{s.isExpression, s.text, {}, false, {}};
        if (s.isExpression) {
            QString err;
            seg.expr = Expression::parse(s.text, &err);
            // An expression that fails to parse becomes a literal segment, put back in its
            // brackets and with its format after " #", and the rest of the text still works.
            if (!seg.expr.isValid()) {
                warn(o.name, QLatin1Char('[') + s.text + QLatin1Char(']'), err);
                seg.isExpression = false;
                seg.text = QLatin1Char('[') + s.text +
                           (s.format.isEmpty() ? QString() : QStringLiteral(" #") + s.format) +
                           QLatin1Char(']');
                o.segments.push_back(std::move(seg));
                continue;
            }
            // A format inside the brackets takes precedence over the memo's own; memoText()
            // chooses between them by hasFormat.
            if (!s.format.isEmpty()) {
                seg.hasFormat = true;
                seg.format = inlineDisplayFormat(s.format, memoFormat);
            }
            // Set only for an expression that parsed. An object without one is static, and
            // measure() wraps a static memo's text once and reuses it.
            o.hasExpressions = true;
            // Both spellings count. The flag makes measure() redo the text while drafting, when
            // the page total is not known yet.
            o.usesTotalPages = o.usesTotalPages || seg.expr.usesVariable(QStringLiteral("TotalPages#")) ||
                               seg.expr.usesVariable(QStringLiteral("TotalPages"));
        }
        o.segments.push_back(std::move(seg));
    }
}

// Fills in one object from its node: the common parts first, then those of its type, and the
// alignment and the style last.
bool LayoutEngine::Impl::compileObject(const TemplateNode &node, CObject &o, const TemplateNode &parentFont) {
    const TemplateNode n = withParentFont(node, parentFont);
    o.type = n.objectType();
    o.name = n.name();
    o.rect = n.geometry();
    ItemStyle style = readItemStyle(n);
    switch (o.type) {
    case ObjectType::Memo: {
        o.format = readDisplayFormat(n);
        o.wordWrap = n.boolean(QStringLiteral("WordWrap"), true);
        const QString sm = n.attr(QStringLiteral("StretchMode"));
        // Any other StretchMode, or none, means a fixed height. With MaxHeight, measure() also
        // pulls the object down to the bottom of the finished band.
        o.stretch = sm == QLatin1String("smActualHeight") ? Stretch::Grow
                    : sm == QLatin1String("smMaxHeight")  ? Stretch::MaxHeight
                                                          : Stretch::None;
        // Older files keep the text under its property's long name.
        QString text = n.hasAttr(QStringLiteral("Text")) ? n.attr(QStringLiteral("Text"))
                                                         : n.attr(QStringLiteral("Memo.Text"));
        // Line breaks are then a single '\n', whether the file was written with "\r\n" or not.
        text.remove(QLatin1Char('\r'));
        // With expressions switched off the whole text is one literal segment, so square brackets
        // print as they are.
        if (!n.boolean(QStringLiteral("AllowExpressions"), true)) {
            o.segments.push_back({false, text, {}, false, {}});
            break;
        }
        compileSegments(text, o, o.format);
        break;
    }
    case ObjectType::Barcode: {
        o.kind = PreparedItem::Barcode;
        QString bar = n.attr(QStringLiteral("BarType"));
        style.barcode = barcodeKind(bar);
        // A kind of 0 means the name was not recognised. Kind 1, Code 128, takes its place so that
        // the object still prints.
        if (!style.barcode) {
            warn(o.name, bar, QStringLiteral("barkod türü desteklenmiyor; Code 128 olarak yazdırıldı"));
            style.barcode = 1;
        }
        // The picture turns by right angles only: any other angle would not fit the rectangle.
        const QString rotation = n.attr(QStringLiteral("Rotation")).trimmed();
        if (!rotation.isEmpty()) {
            // The NaN default makes a missing number fail the isfinite() test below and end in the
            // warning, instead of passing for 0 degrees.
            const double turns =
                n.number(QStringLiteral("Rotation"), std::numeric_limits<double>::quiet_NaN()) / 90;
            if (std::isfinite(turns) && turns == std::round(turns))
                style.quarterTurns = int(std::fmod(turns, 4.0) + 4) % 4;
            else
                warn(o.name, QStringLiteral("Rotation=") + rotation,
                     QStringLiteral("barkod yalnız 90 derecenin katlarıyla döndürülebilir; döndürülmeden "
                                    "yazdırıldı"));
        }
        QString expr = n.attr(QStringLiteral("Expression")).trimmed();
        // Expression takes precedence over Text. It may be written without brackets, which are
        // added here because compileSegments() treats text outside them as literal.
        if (!expr.isEmpty()) {
            if (!(expr.startsWith(QLatin1Char('[')) && expr.endsWith(QLatin1Char(']'))))
                expr = QLatin1Char('[') + expr + QLatin1Char(']');
            compileSegments(expr, o, {});
        } else {
            compileSegments(n.attr(QStringLiteral("Text")), o, {});
        }
        o.wordWrap = false;
        break;
    }
    case ObjectType::RichText: {
        o.kind = PreparedItem::RichText;
        o.format = DisplayFormat();
        // One call yields both forms. When the rich form is empty, measure() prints richPlain as
        // an ordinary wrapped text, so the warning below is only for an object where both are
        // empty.
        o.richText = richTextToHtml(richSource(n), &o.richPlain);
        if (o.richText.isEmpty() && o.richPlain.isEmpty())
            warn(o.name, n.type, QStringLiteral("zengin metin okunamadı; boş yazdırıldı"));
        break;
    }
    case ObjectType::Line:
        o.kind = PreparedItem::Line;
        break;
    case ObjectType::Shape: {
        const QString shape = n.attr(QStringLiteral("Shape"));
        o.kind = shape == QLatin1String("skEllipse") ? PreparedItem::Ellipse : PreparedItem::Rect;
        if (shape == QLatin1String("skRoundRectangle")) {
            o.kind = PreparedItem::RoundRect;
            const double curve = n.number(QStringLiteral("Curve"), 0);
            // Half the shorter side is the largest radius that fits. In a box of 40 by 20 the
            // radius is 5 without a Curve, and a Curve of 8 asks for 16 and gets 10.
            const double side = std::max(0.0, std::min(o.rect.width(), o.rect.height()));
            style.radius = std::clamp(curve > 0 ? curve * 2 : side / 4, 0.0, side / 2);
        } else if (shape == QLatin1String("skDiagonal1") || shape == QLatin1String("skDiagonal2")) {
            // A diagonal is drawn as a line from one corner of the rectangle to the opposite one.
            o.kind = PreparedItem::Line;
            if (shape == QLatin1String("skDiagonal2")) // bottom-left to top-right
                o.rect = QRectF(o.rect.left(), o.rect.bottom(), o.rect.width(), -o.rect.height());
        } else if (!shape.isEmpty() && shape != QLatin1String("skRectangle") &&
                   shape != QLatin1String("skEllipse")) {
            warn(o.name, shape, QStringLiteral("şekil desteklenmiyor; dikdörtgen olarak yazdırıldı"));
        }
        break;
    }
    case ObjectType::Picture: {
        o.kind = PreparedItem::Image;
        QImage img;
        const QString hex = n.attr(QStringLiteral("Picture.Data"));
        // Image data stored in the template comes first; the linked file is tried only if that
        // gives no image.
        if (!hex.isEmpty())
            img = QImage::fromData(QByteArray::fromHex(hex.toLatin1()));
        const QString link = n.attr(QStringLiteral("FileLink"));
        if (img.isNull() && !link.isEmpty()) {
            QFileInfo fi(link);
            // A relative link is looked up in the template's own folder. For a template without a
            // file name it stays relative to the working directory.
            if (fi.isRelative() && !tmpl.fileName().isEmpty())
                fi.setFile(QFileInfo(tmpl.fileName()).absolutePath() + QLatin1Char('/') + link);
            img.load(fi.filePath());
        }
        // The report goes on without the picture: measure() leaves out pictures whose image index
        // is negative.
        if (img.isNull()) {
            qWarning("report: picture \"%s\" has no readable image", qPrintable(o.name));
            warn(o.name, link.isEmpty() ? n.type : link, QStringLiteral("resim okunamadı"));
        } else {
            o.image = out->addImage(img);
        }
        break;
    }
    case ObjectType::None:
        break;
    }
    // Names are compared exactly, and an unknown one counts as no alignment. Only the kind is
    // noted here; alignObjects() and measure() move the rectangle.
    const QString align = n.attr(QStringLiteral("Align"));
    o.align = align == QLatin1String("baLeft")     ? Align::Left
              : align == QLatin1String("baRight")  ? Align::Right
              : align == QLatin1String("baCenter") ? Align::Center
              : align == QLatin1String("baWidth")  ? Align::Width
              : align == QLatin1String("baBottom") ? Align::Bottom
              : align == QLatin1String("baClient") ? Align::Client
                                                   : Align::None;
    // The style is registered last because the cases above still change it: barcode kind, quarter
    // turns and corner radius would otherwise be missing from it.
    o.style = out->styleIndex(style);
    return true;
}

// Reads a band's settings and compiles its objects. The width is that of one page column when the
// page has several, and is what the objects are aligned to.
bool LayoutEngine::Impl::compileBand(const TemplateNode &n, CBand &b, const TemplateNode &pageFont,
                                     double width) {
    b.type = n.bandType();
    b.name = n.name();
    b.top = n.number(QStringLiteral("Top"), 0);
    b.height = std::max(0.0, n.number(QStringLiteral("Height"), 0));
    QString dsName = n.attr(QStringLiteral("DataSetName"));
    // DataSetName is preferred; DataSet is read only when it is empty.
    if (dsName.isEmpty())
        dsName = n.attr(QStringLiteral("DataSet"));
    // Kept apart from ds so that a band naming a data set that was not found can be told from one
    // that names none.
    b.hasDataSetName = !dsName.isEmpty();
    // Data sets are looked up in lower case, so the keys of sources have to be lower case too.
    b.ds = sources.value(dsName.toLower());
    b.rowCount = std::max(0, int(n.number(QStringLiteral("RowCount"), 1)));
    b.reprint = n.boolean(QStringLiteral("ReprintOnNewPage"), false);
    b.startNewPage = n.boolean(QStringLiteral("StartNewPage"), false);
    b.printOnFirst = n.boolean(QStringLiteral("PrintOnFirstPage"), true);
    b.printOnLast = n.boolean(QStringLiteral("PrintOnLastPage"), true);
    b.childName = n.attr(QStringLiteral("Child")).trimmed();
    b.visible = n.boolean(QStringLiteral("Visible"), true);
    if (b.type == BandType::GroupHeader) {
        QString cond = n.attr(QStringLiteral("Condition")).trimmed();
        // Expression::parse() takes the text between the brackets, so an outer pair is removed
        // first.
        if (cond.startsWith(QLatin1Char('[')) && cond.endsWith(QLatin1Char(']')))
            cond = cond.mid(1, cond.size() - 2);
        if (!cond.isEmpty()) {
            QString err;
            b.condition = Expression::parse(cond, &err);
            // The band is kept even if its condition cannot be read; the condition then stays
            // invalid.
            if (!b.condition.isValid())
                warn(b.name, cond, QStringLiteral("grup koşulu okunamadı: %1").arg(err));
        }
    }
    // The band's font must be worked out before the loop, since each object inherits from it and
    // not from the page directly.
    const TemplateNode bandFont = fontOf(n, pageFont);
    for (const TemplateNode &c : n.children) {
        if (c.objectType() == ObjectType::None) {
            qWarning("report: element %s in band \"%s\" is not supported and is skipped", qPrintable(c.type),
                     qPrintable(b.name));
            warn(c.name(), c.type, QStringLiteral("desteklenmeyen nesne; yazdırılmadı"));
            continue;
        }
        warnUnknownAttributes(c);
        // Invisible objects are dropped for good, after their attributes were checked. They get no
        // id and take no room in the alignment.
        if (!c.boolean(QStringLiteral("Visible"), true))
            continue;
        CObject o;
        if (!compileObject(c, o, bandFont))
            return false;
        // Ids run on across bands and pages, so an id names one object in the whole report;
        // measure() stores it as the column of a number.
        o.id = ++objectCount;
        b.objects.push_back(std::move(o));
    }
    // Runs when the object list is complete, because each position depends on the objects written
    // before it.
    alignObjects(b, width);
    return true;
}

// Headers and group headers belong to the data band below them, footers to the one above.
void LayoutEngine::Impl::buildStructure(CPage &p) {
    // Headers wait here until a data band takes them. Of several Header bands in a row only the
    // last is used, while group headers are all kept, outermost first.
    int pendingHeader = -1;
    std::vector<int> pendingGroups;
    int lastMaster = -1, lastDetail = -1, lastSub = -1;
    // Finds the group a footer belongs to: the deepest open one that still has room for it, going
    // from sub-detail to detail to master, or -1.
    auto innermost = [&](auto pred) {
        if (lastSub >= 0 && pred(p.groups[lastSub]))
            return lastSub;
        if (lastDetail >= 0 && pred(p.groups[lastDetail]))
            return lastDetail;
        if (lastMaster >= 0 && pred(p.groups[lastMaster]))
            return lastMaster;
        return -1;
    };
    for (int i = 0; i < int(p.bands.size()); ++i) {
        CBand &b = p.bands[i];
        switch (b.type) {
        case BandType::ReportTitle:
            // For the title, page header, page footer and summary the first band from the top is
            // used; further ones of the same type are not.
            p.title = p.title < 0 ? i : p.title;
            break;
        case BandType::PageHeader:
            p.pageHeader = p.pageHeader < 0 ? i : p.pageHeader;
            break;
        case BandType::PageFooter:
            p.pageFooter = p.pageFooter < 0 ? i : p.pageFooter;
            break;
        case BandType::ReportSummary:
            p.summary = p.summary < 0 ? i : p.summary;
            break;
        case BandType::Header:
            pendingHeader = i;
            break;
        case BandType::GroupHeader:
            pendingGroups.push_back(i);
            break;
        case BandType::MasterData:
        case BandType::DetailData:
        case BandType::SubDetailData: {
            DataGroup g;
            g.band = i;
            g.header = pendingHeader;
            g.groupHeaders = pendingGroups;
            // groupFooters runs parallel to groupHeaders, one place for each level, with -1 for a
            // level that has no footer yet.
            g.groupFooters.assign(pendingGroups.size(), -1);
            // Groups refer to each other by index, since p.groups grows in this loop and pointers
            // into it would not stay valid.
            const int gi = int(p.groups.size());
            p.groups.push_back(g);
            // A sub-detail runs for every row of the detail above it (of the master when there is none).
            const int subParent = lastDetail >= 0 ? lastDetail : lastMaster;
            if (b.type == BandType::SubDetailData && subParent >= 0) {
                p.groups[subParent].details.push_back(gi);
                // lastDetail is left as it is, so the next sub-detail becomes a sibling under the
                // same detail.
                lastSub = gi;
            } else if (b.type != BandType::MasterData && lastMaster >= 0) {
                // Only a detail band with a master above it gets here. Clearing lastSub keeps
                // later footers from going to a sub-detail of the previous detail.
                p.groups[lastMaster].details.push_back(gi);
                lastDetail = gi;
                lastSub = -1;
            } else {
                // Master bands start a new tree. So does a detail or sub-detail with no master
                // above it, which then runs at the top level and can take details of its own.
                p.topGroups.push_back(gi);
                lastMaster = gi;
                lastDetail = -1;
                lastSub = -1;
            }
            pendingHeader = -1;
            pendingGroups.clear();
            break;
        }
        case BandType::GroupFooter: {
            const int gi = innermost([](const DataGroup &g) {
                return std::count(g.groupFooters.begin(), g.groupFooters.end(), -1) > 0;
            });
            if (gi < 0) {
                qWarning("report: group footer \"%s\" has no group header and is skipped",
                         qPrintable(b.name));
                break;
            }
            auto &f = p.groups[gi].groupFooters;
            // Searching backwards finds the innermost level without a footer, and base() points
            // one past it, hence the -1. With two group headers the first footer gets level 1 and
            // the second level 0.
            const int level = int(std::find(f.rbegin(), f.rend(), -1).base() - f.begin()) - 1;
            f[level] = i;
            break;
        }
        case BandType::Footer: {
            // Footers close from the inside out: after a master and its detail, the first Footer
            // goes to the detail and the next one to the master.
            const int gi = innermost([](const DataGroup &g) { return g.footer < 0; });
            if (gi >= 0)
                p.groups[gi].footer = i;
            else
                qWarning("report: footer \"%s\" has no data band and is skipped", qPrintable(b.name));
            break;
        }
        case BandType::Child:
        case BandType::None:
            break;
        }
    }
    // Gives the bands their way back to the group, and group headers and footers their level, 0
    // being the outermost. linkChildren() copies both to the child bands, so it has to run later.
    for (int gi = 0; gi < int(p.groups.size()); ++gi) {
        DataGroup &g = p.groups[gi];
        for (int bi : {g.band, g.header, g.footer})
            if (bi >= 0)
                p.bands[bi].group = gi;
        for (int l = 0; l < int(g.groupHeaders.size()); ++l)
            for (int bi : {g.groupHeaders[l], g.groupFooters[l]})
                if (bi >= 0) {
                    p.bands[bi].group = gi;
                    p.bands[bi].level = l;
                }
    }
}

// Ignores letter case and returns the first match from the top of the page, or -1. The index is
// valid only once the bands are sorted.
int LayoutEngine::Impl::findBand(const CPage &p, const QString &name) const {
    for (int i = 0; i < int(p.bands.size()); ++i)
        if (p.bands[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Child bands follow the band that names them and play its part (page footer, data row ...).
void LayoutEngine::Impl::linkChildren(CPage &p, const QSet<QString> &namedByHidden) {
    for (CBand &b : p.bands) {
        b.role = b.type;
        // Only data bands flow in columns, and only on a page with at least two of them; child
        // bands take the setting over from the head of their chain below.
        b.columnar = isDataBand(b.type) && p.columnX.size() > 1;
    }
    for (int i = 0; i < int(p.bands.size()); ++i) {
        CBand &b = p.bands[i];
        if (b.childName.isEmpty())
            continue;
        const int c = findBand(p, b.childName);
        // Only a band of type Child can be linked. A name that is not found gives a warning, while
        // one that belongs to another type of band is passed over silently.
        if (c < 0 || p.bands[c].type != BandType::Child) {
            if (c < 0 && !b.childName.isEmpty())
                warn(b.name, b.childName, QStringLiteral("ek bant bulunamadı"));
            continue;
        }
        b.child = c;
    }
    // Follow each chain from the band that is not anybody's child; a chain that returns to a band
    // it passed is cut there.
    std::vector<bool> isChild(p.bands.size(), false);
    for (const CBand &b : p.bands)
        if (b.child >= 0)
            isChild[size_t(b.child)] = true;
    for (int i = 0; i < int(p.bands.size()); ++i) {
        // A child that another band names is reached from the head of its chain, so it does not
        // start one.
        if (isChild[size_t(i)] && p.bands[i].type == BandType::Child)
            continue;
        std::vector<bool> seen(p.bands.size(), false);
        seen[size_t(i)] = true;
        int cur = i;
        int depth = 0;
        while (p.bands[cur].child >= 0) {
            const int c = p.bands[cur].child;
            // With a data band naming C1, C1 naming C2 and C2 naming C1 again, the walk stands on
            // C2 when it meets C1 a second time and removes the link from C2. Printing follows
            // these links, and a loop would not end there.
            if (seen[size_t(c)] || ++depth > 64) {
                warn(p.bands[cur].name, p.bands[c].name, QStringLiteral("ek bantlar birbirini gösteriyor"));
                p.bands[cur].child = -1;
                break;
            }
            seen[size_t(c)] = true;
            CBand &cb = p.bands[c];
            // These values come from the head of the chain, not from the band just before, so a
            // whole chain under a page footer acts as page footer.
            cb.role = p.bands[i].role;
            cb.columnar = p.bands[i].columnar;
            cb.group = p.bands[i].group;
            cb.level = p.bands[i].level;
            cur = c;
        }
    }
    // A child band nobody names is never printed; one named by an invisible band is meant not to be.
    for (int i = 0; i < int(p.bands.size()); ++i)
        if (p.bands[i].type == BandType::Child && !isChild[size_t(i)] &&
            !namedByHidden.contains(p.bands[i].name.toLower()))
            warn(p.bands[i].name, QStringLiteral("TfrxChild"),
                 QStringLiteral("hiçbir bant bu ek bandı göstermiyor; yazdırılmadı"));
}

// Compiles each page on its own: measures first, then its bands, then the links between them. The
// order matters, because the links are indices into the sorted bands.
bool LayoutEngine::Impl::compile() {
    for (const TemplateNode *pn : tmpl.pages()) {
        CPage p;
        double w = pn->number(QStringLiteral("PaperWidth"), 210);
        double h = pn->number(QStringLiteral("PaperHeight"), 297);
        // Written as a negated test so that NaN fails it too. An impossible size becomes A4
        // upright, before the orientation is applied.
        if (!(w >= 10 && w <= 5000 && h >= 10 && h <= 5000))
            w = 210, h = 297;
        // Sides are swapped only if the paper is still upright, so a size already stored as
        // landscape is not turned back.
        if (pn->attr(QStringLiteral("Orientation")) == QLatin1String("poLandscape") && w < h)
            std::swap(w, h);
        p.paperMm = QSizeF(w, h);
        auto marginMm = [&](const char *name) {
            // A margin takes at most a third of the shorter side, 70 mm on A4, so two opposite
            // margins always leave at least a third to print on.
            return std::clamp(pn->number(QLatin1String(name), 10), 0.0, std::min(w, h) / 3);
        };
        p.left = mmToPx(marginMm("LeftMargin"));
        p.top = mmToPx(marginMm("TopMargin"));
        p.bottom = mmToPx(marginMm("BottomMargin"));
        p.right = mmToPx(marginMm("RightMargin"));
        const double printableMm = std::max(1.0, w - marginMm("LeftMargin") - marginMm("RightMargin"));
        p.endless = pn->boolean(QStringLiteral("EndlessHeight"), false);
        p.columnX = readColumns(*pn, printableMm);
        if (pn->hasAttr(QStringLiteral("Frame.Typ"))) {
            ItemStyle frame;
            frame.frame = parseFrameTyp(pn->attr(QStringLiteral("Frame.Typ")));
            frame.frameWidth = std::clamp(pn->number(QStringLiteral("Frame.Width"), 1), 0.1, 20.0);
            frame.frameColor = parseColor(pn->attr(QStringLiteral("Frame.Color")), qRgb(0, 0, 0));
            // A page frame without any side gets no style of its own.
            if (frame.frame)
                p.frameStyle = out->styleIndex(frame);
        }
        double bandWidth = mmToPx(printableMm);
        // In a page with columns the bands are as wide as one column: on A4 with 10 mm margins and
        // two columns that is 95 mm instead of 190.
        if (p.columnX.size() > 1)
            bandWidth = mmToPx(pn->number(QStringLiteral("ColumnWidth"), printableMm / p.columnX.size()));
        const TemplateNode pageFont = fontOf(*pn, TemplateNode());
        QSet<QString> namedByHidden; // child bands of bands that do not print
        warnUnknownAttributes(*pn);
        for (const TemplateNode &c : pn->children) {
            if (c.bandType() == BandType::None) {
                qWarning("report: element %s on page \"%s\" is not supported and is skipped",
                         qPrintable(c.type), qPrintable(pn->name()));
                warn(c.name(), c.type, QStringLiteral("desteklenmeyen öğe; yazdırılmadı"));
                continue;
            }
            warnUnknownAttributes(c);
            // An invisible band is kept only when its child band is to print in its place.
            if (!c.boolean(QStringLiteral("Visible"), true) &&
                !(c.boolean(QStringLiteral("PrintChildIfInvisible"), false) &&
                  !c.attr(QStringLiteral("Child")).isEmpty())) {
                // Remembered in lower case, so that linkChildren() does not complain about a child
                // band whose only parent is hidden.
                namedByHidden.insert(c.attr(QStringLiteral("Child")).trimmed().toLower());
                continue;
            }
            CBand b;
            if (!compileBand(c, b, pageFont, bandWidth))
                return false;
            p.bands.push_back(std::move(b));
        }
        // Structure follows the position on the page, not the order in the file; bands with the
        // same Top keep their file order. Sorting any later would break the indices set by the
        // next two calls.
        std::stable_sort(p.bands.begin(), p.bands.end(),
                         [](const CBand &a, const CBand &b) { return a.top < b.top; });
        buildStructure(p);
        linkChildren(p, namedByHidden);
        pages.push_back(std::move(p));
    }
    // Aggregates are registered when all pages are in the list and their bands are sorted and
    // linked, so nothing moves afterwards.
    for (CPage &p : pages)
        registerAggregates(p);
    return true;
}

// Reads the flags set by compileSegments(), so it is meaningful only after compile(). An invisible
// band that was kept for its child band counts as well.
bool LayoutEngine::Impl::usesTotalPages() const {
    for (const CPage &p : pages)
        for (const CBand &b : p.bands)
            for (const CObject &o : b.objects)
                if (o.usesTotalPages)
                    return true;
    return false;
}

} // namespace rpt
