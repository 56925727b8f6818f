#include "LayoutEngine.h"
#include "Clock.h"
#include "Expression.h"
#include "Format.h"
#include "RichText.h"
#include "Styles.h"
#include "TextWrap.h"

#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <limits>

namespace rpt {

namespace {

enum class Stretch { None, Grow, MaxHeight };

struct Segment {
    bool isExpression = false;
    QString text;
    Expression expr;
    bool hasFormat = false; // written after '#' in the expression
    DisplayFormat format;
};

enum class Align { None, Left, Right, Center, Width, Bottom, Client };

struct CObject {
    ObjectType type = ObjectType::None;
    QString name;
    QRectF rect;
    int style = 0;
    std::vector<Segment> segments;
    bool hasExpressions = false;
    DisplayFormat format;
    bool wordWrap = true;
    Stretch stretch = Stretch::None;
    bool usesTotalPages = false;
    PreparedItem::Kind kind = PreparedItem::Text;
    int image = -1;
    QString staticText; // wrapped text of a memo without expressions
    bool staticReady = false;
    Align align = Align::None;
    QString richText, richPlain; // a rich text object: its HTML, and its plain text when it has no HTML
    int id = 0;                  // numbers the objects of the template from 1
    // A memo printing only SUM of what another memo prints in the summed data band: that
    // memo's id and the aggregate, so that a spreadsheet can add up the cells.
    int sumOfColumn = 0;
    int sumAggregate = -1;
};

struct CBand {
    BandType type = BandType::None;
    QString name;
    double top = 0, height = 0;
    std::vector<CObject> objects;
    ReportDataSource *ds = nullptr;
    bool hasDataSetName = false;
    int rowCount = 1;
    Expression condition;
    bool reprint = false, startNewPage = false, printOnFirst = true, printOnLast = true;
    bool showsAggregates = false; // its own memos print aggregate values
    int group = -1, level = -1;
    QString childName;
    int child = -1;                 // the band printed right after this one
    bool visible = true;            // false: kept only to print its child
    bool columnar = false;          // takes one page column, not the whole width
    BandType role = BandType::None; // its own type; for a child band, that of the band it follows
};

struct DataGroup {
    int band = -1;
    int header = -1, footer = -1;
    std::vector<int> groupHeaders, groupFooters; // by level, outermost first
    std::vector<int> details;
    int line = 0;
};

struct CPage {
    QSizeF paperMm;
    double left = 0, top = 0, bottom = 0, right = 0;
    std::vector<double> columnX; // page columns: left edges from the left margin; one column: empty
    int frameStyle = -1;         // the frame around the printable area, when the page has one
    // Continuous paper (a roll): one page as long as its content, the page footer right
    // after it.
    bool endless = false;
    std::vector<CBand> bands;
    std::vector<DataGroup> groups;
    std::vector<int> topGroups;
    int title = -1, pageHeader = -1, pageFooter = -1, summary = -1;
    std::vector<std::vector<int>> aggsByBand;
};

enum class Reset { Never, Group, GroupLevel, Page };

struct AggState {
    AggregateCall *call = nullptr;
    Reset reset = Reset::Never;
    int group = -1, level = -1;
    double sum = 0;
    qint64 count = 0;
    QVariant min, max;
    int firstRow = 0, lastRow = 0; // the data rows fed since the last reset
    void clear() {
        sum = 0;
        count = 0;
        min = max = QVariant();
        firstRow = lastRow = 0;
    }
};

// The argument of an expression that is one call of SUM, as written; empty otherwise.
// Commas and parentheses inside quotes, <...> and nested calls do not end it.
QString sumArgument(const QString &expression) {
    static const QRegularExpression head(QStringLiteral("^\\s*SUM\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(expression);
    if (!m.hasMatch())
        return {};
    int depth = 0, angle = 0;
    QChar quote;
    qsizetype end = -1;
    const qsizetype start = m.capturedEnd();
    for (qsizetype i = start; i < expression.size() && end < 0; ++i) {
        const QChar c = expression.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'<') {
            ++angle;
        } else if (c == u'>' && angle > 0) {
            --angle;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && depth > 0) {
            --depth;
        } else if ((c == u',' || c == u')') && depth == 0 && angle == 0) {
            end = i;
        }
    }
    if (end < 0)
        return {};
    // The call must be the whole expression.
    qsizetype close = end;
    for (int d = 0; close < expression.size(); ++close) {
        const QChar c = expression.at(close);
        if (c == u'(')
            ++d;
        else if (c == u')' && d-- == 0)
            break;
    }
    if (close >= expression.size() || !expression.mid(close + 1).trimmed().isEmpty())
        return {};
    return expression.mid(start, end - start);
}

// Two expressions that read the same value: "<DS."F">" and "DS."F"" alike, blanks and
// letter case aside.
QString expressionKey(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s+")));
    if (text.startsWith(u'<') && text.endsWith(u'>'))
        text = text.mid(1, text.size() - 2);
    return text.toLower();
}

struct Measured {
    std::vector<PreparedItem> items;
    double height = 0;
};

// One pass of a data band over its rows, kept outside the call stack so that a top-level band can be
// filled a few rows at a time.
struct GroupRun {
    int group = -1;
    bool topLevel = false;
    ReportDataSource *ds = nullptr;
    bool hadOverride = false;
    int savedRow = -1;
    QStringList prev;
    int row = 0;
};

enum class Phase { StartPass, StartPage, StartGroup, Rows, Done };

} // namespace

struct LayoutEngine::Impl : EvalContext {
    const ReportTemplate &tmpl;
    DataSourceMap sources;
    VariableCallback vars;
    ProgressCallback progress;

    std::vector<CPage> pages;
    std::vector<AggState> aggs;
    PreparedReport *out = nullptr;    // styles and pictures, and the pages of the last pass
    PreparedReport *target = nullptr; // where the pages of this pass go
    PreparedReport draft;             // pages of the counting pass when they are wanted
    bool keepDraft = false;
    bool drafting = false; // filling the draft: the page total is not known yet
    bool totalUnknown = false;
    QString error;

    // Where a step-wise fill stands.
    Phase phase = Phase::StartPass;
    int pass = 1, passes = 1;
    size_t pageIndex = 0, groupIndex = 0;
    GroupRun topRun;
    bool failed = false;

    // Filling state.
    bool countOnly = false;
    bool cancelled = false;
    int pageNo = 0, totalPages = 0, firstPageOfTemplate = 0;
    int objectCount = 0;
    // The data row being printed: its band and its number (from 1 in each pass).
    const CBand *feedingBand = nullptr;
    int feedingRow = 0, rowCount = 0;
    PreparedPage *page = nullptr;
    CPage *cp = nullptr;
    double y = 0, bottomLimit = 0, contentTop = 0;
    int column = 0;             // the next page column of the current row
    double columnRowHeight = 0; // the tallest band of that row so far
    std::vector<int> active;
    QHash<ReportDataSource *, int> rowOverride;
    QHash<QString, ReportDataSource *> sourceByName;
    QHash<ReportDataSource *, QHash<QString, int>> fieldCache;
    QSet<QString> warnedNames;
    int rowsDone = 0, rowsExpected = 0;
    WrapMetrics metrics;

    Impl(const ReportTemplate &t, const DataSourceMap &s, VariableCallback v, ProgressCallback p)
        : tmpl(t), sources(s), vars(std::move(v)), progress(std::move(p)) {}

    // ---- compiling -------------------------------------------------------------------------------

    void warnUnknownAttributes(const TemplateNode &n) {
        const QStringList known = knownAttributes(n.type);
        for (const auto &a : n.attributes)
            if (!known.contains(a.first, Qt::CaseInsensitive))
                qWarning("report: attribute %s of %s \"%s\" is not supported and is ignored",
                         qPrintable(a.first), qPrintable(n.type), qPrintable(n.name()));
    }

    void warn(const QString &object, const QString &text, const QString &reason) {
        out->addWarning({object, text, reason});
    }

    // Compiles the bracketed expressions of a text; one that cannot be read prints as written.
    void compileSegments(const QString &text, CObject &o, const DisplayFormat &memoFormat) {
        for (const TextSegment &s : splitMemoText(text)) {
            Segment seg{s.isExpression, s.text, {}, false, {}};
            if (s.isExpression) {
                QString err;
                seg.expr = Expression::parse(s.text, &err);
                if (!seg.expr.isValid()) {
                    warn(o.name, QLatin1Char('[') + s.text + QLatin1Char(']'), err);
                    seg.isExpression = false;
                    seg.text = QLatin1Char('[') + s.text +
                               (s.format.isEmpty() ? QString() : QStringLiteral(" #") + s.format) +
                               QLatin1Char(']');
                    o.segments.push_back(std::move(seg));
                    continue;
                }
                if (!s.format.isEmpty()) {
                    seg.hasFormat = true;
                    seg.format = inlineDisplayFormat(s.format, memoFormat);
                }
                o.hasExpressions = true;
                o.usesTotalPages = o.usesTotalPages || seg.expr.usesVariable(QStringLiteral("TotalPages#")) ||
                                   seg.expr.usesVariable(QStringLiteral("TotalPages"));
            }
            o.segments.push_back(std::move(seg));
        }
    }

    // Objects without a font of their own take their band's, and bands their page's.
    static TemplateNode withParentFont(const TemplateNode &n, const TemplateNode &parentFont) {
        if (parentFont.attributes.empty() || !n.boolean(QStringLiteral("ParentFont"), true))
            return n;
        TemplateNode eff = n;
        const bool ownSize =
            n.hasAttr(QStringLiteral("Font.Size")) || n.hasAttr(QStringLiteral("Font.Height"));
        for (const auto &a : parentFont.attributes) {
            const bool size = a.first.compare(QLatin1String("Font.Size"), Qt::CaseInsensitive) == 0 ||
                              a.first.compare(QLatin1String("Font.Height"), Qt::CaseInsensitive) == 0;
            if (size ? !ownSize : !n.hasAttr(a.first))
                eff.attributes.push_back(a);
        }
        return eff;
    }

    static TemplateNode fontOf(const TemplateNode &n, const TemplateNode &parentFont) {
        TemplateNode f;
        const TemplateNode eff = withParentFont(n, parentFont);
        for (const auto &a : eff.attributes)
            if (a.first.startsWith(QLatin1String("Font."), Qt::CaseInsensitive))
                f.attributes.push_back(a);
        return f;
    }

    bool compileObject(const TemplateNode &node, CObject &o, const TemplateNode &parentFont) {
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
            o.stretch = sm == QLatin1String("smActualHeight") ? Stretch::Grow
                        : sm == QLatin1String("smMaxHeight")  ? Stretch::MaxHeight
                                                              : Stretch::None;
            // Older files keep the text under its property's long name.
            QString text = n.hasAttr(QStringLiteral("Text")) ? n.attr(QStringLiteral("Text"))
                                                             : n.attr(QStringLiteral("Memo.Text"));
            text.remove(QLatin1Char('\r'));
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
            if (!style.barcode) {
                warn(o.name, bar, QStringLiteral("barkod türü desteklenmiyor; Code 128 olarak yazdırıldı"));
                style.barcode = 1;
            }
            // The picture turns by right angles only: any other angle would not fit the rectangle.
            const QString rotation = n.attr(QStringLiteral("Rotation")).trimmed();
            if (!rotation.isEmpty()) {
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
                const double side = std::max(0.0, std::min(o.rect.width(), o.rect.height()));
                style.radius = std::clamp(curve > 0 ? curve * 2 : side / 4, 0.0, side / 2);
            } else if (shape == QLatin1String("skDiagonal1") || shape == QLatin1String("skDiagonal2")) {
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
            if (!hex.isEmpty())
                img = QImage::fromData(QByteArray::fromHex(hex.toLatin1()));
            const QString link = n.attr(QStringLiteral("FileLink"));
            if (img.isNull() && !link.isEmpty()) {
                QFileInfo fi(link);
                if (fi.isRelative() && !tmpl.fileName().isEmpty())
                    fi.setFile(QFileInfo(tmpl.fileName()).absolutePath() + QLatin1Char('/') + link);
                img.load(fi.filePath());
            }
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
        const QString align = n.attr(QStringLiteral("Align"));
        o.align = align == QLatin1String("baLeft")     ? Align::Left
                  : align == QLatin1String("baRight")  ? Align::Right
                  : align == QLatin1String("baCenter") ? Align::Center
                  : align == QLatin1String("baWidth")  ? Align::Width
                  : align == QLatin1String("baBottom") ? Align::Bottom
                  : align == QLatin1String("baClient") ? Align::Client
                                                       : Align::None;
        o.style = out->styleIndex(style);
        return true;
    }

    // Objects aligned to their band, in the order they are written: left and right ones stack from the
    // edges, a client one fills what is left between them.
    static void alignObjects(CBand &b, double width) {
        double leftEdge = 0, rightEdge = width;
        for (CObject &o : b.objects) {
            QRectF &r = o.rect;
            switch (o.align) {
            case Align::None:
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
                r.setLeft(0);
                r.setWidth(width);
                break;
            case Align::Client:
                r = QRectF(leftEdge, 0, std::max(0.0, rightEdge - leftEdge), b.height);
                break;
            }
        }
    }

    bool compileBand(const TemplateNode &n, CBand &b, const TemplateNode &pageFont, double width) {
        b.type = n.bandType();
        b.name = n.name();
        b.top = n.number(QStringLiteral("Top"), 0);
        b.height = std::max(0.0, n.number(QStringLiteral("Height"), 0));
        QString dsName = n.attr(QStringLiteral("DataSetName"));
        if (dsName.isEmpty())
            dsName = n.attr(QStringLiteral("DataSet"));
        b.hasDataSetName = !dsName.isEmpty();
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
            if (cond.startsWith(QLatin1Char('[')) && cond.endsWith(QLatin1Char(']')))
                cond = cond.mid(1, cond.size() - 2);
            if (!cond.isEmpty()) {
                QString err;
                b.condition = Expression::parse(cond, &err);
                if (!b.condition.isValid())
                    warn(b.name, cond, QStringLiteral("grup koşulu okunamadı: %1").arg(err));
            }
        }
        const TemplateNode bandFont = fontOf(n, pageFont);
        for (const TemplateNode &c : n.children) {
            if (c.objectType() == ObjectType::None) {
                qWarning("report: element %s in band \"%s\" is not supported and is skipped",
                         qPrintable(c.type), qPrintable(b.name));
                warn(c.name(), c.type, QStringLiteral("desteklenmeyen nesne; yazdırılmadı"));
                continue;
            }
            warnUnknownAttributes(c);
            if (!c.boolean(QStringLiteral("Visible"), true))
                continue;
            CObject o;
            if (!compileObject(c, o, bandFont))
                return false;
            o.id = ++objectCount;
            b.objects.push_back(std::move(o));
        }
        alignObjects(b, width);
        return true;
    }

    // Headers and group headers belong to the data band below them, footers to the one above.
    void buildStructure(CPage &p) {
        int pendingHeader = -1;
        std::vector<int> pendingGroups;
        int lastMaster = -1, lastDetail = -1, lastSub = -1;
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
                g.groupFooters.assign(pendingGroups.size(), -1);
                const int gi = int(p.groups.size());
                p.groups.push_back(g);
                // A sub-detail runs for every row of the detail above it (of the master when there is none).
                const int subParent = lastDetail >= 0 ? lastDetail : lastMaster;
                if (b.type == BandType::SubDetailData && subParent >= 0) {
                    p.groups[subParent].details.push_back(gi);
                    lastSub = gi;
                } else if (b.type != BandType::MasterData && lastMaster >= 0) {
                    p.groups[lastMaster].details.push_back(gi);
                    lastDetail = gi;
                    lastSub = -1;
                } else {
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
                const int level = int(std::find(f.rbegin(), f.rend(), -1).base() - f.begin()) - 1;
                f[level] = i;
                break;
            }
            case BandType::Footer: {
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

    int findBand(const CPage &p, const QString &name) const {
        for (int i = 0; i < int(p.bands.size()); ++i)
            if (p.bands[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    void registerAggregates(CPage &p) {
        p.aggsByBand.assign(p.bands.size(), {});
        for (CBand &b : p.bands)
            for (CObject &o : b.objects)
                for (Segment &s : o.segments) {
                    for (AggregateCall *call : s.expr.aggregateCalls()) {
                        int target = call->band.isEmpty() ? -1 : findBand(p, call->band);
                        if (call->band.isEmpty()) {
                            const int g =
                                b.group >= 0 ? b.group : (p.topGroups.empty() ? -1 : p.topGroups[0]);
                            target = g >= 0 ? p.groups[g].band : -1;
                        }
                        AggState st;
                        st.call = call;
                        if (b.role == BandType::GroupHeader || b.role == BandType::GroupFooter) {
                            st.reset = Reset::GroupLevel;
                        } else if (b.role == BandType::PageFooter || b.role == BandType::PageHeader) {
                            st.reset = Reset::Page;
                        } else if (b.group >= 0) {
                            st.reset = Reset::Group;
                        }
                        st.group = b.group;
                        st.level = b.level;
                        call->id = int(aggs.size());
                        b.showsAggregates = true;
                        aggs.push_back(st);
                        if (target >= 0 && isDataBand(p.bands[target].type)) {
                            p.aggsByBand[target].push_back(call->id);
                            if (call->kind == AggregateKind::Sum && o.segments.size() == 1)
                                linkSumToColumn(o, s.text, call->id, p.bands[target]);
                        } else {
                            qWarning("report: %s in \"%s\" names no data band \"%s\"", "aggregate",
                                     qPrintable(o.name), qPrintable(call->band));
                            warn(o.name, s.text, QStringLiteral("toplamın veri bandı bulunamadı"));
                        }
                    }
                }
    }

    static void linkSumToColumn(CObject &o, const QString &expression, int aggregate, const CBand &data) {
        const QString argument = sumArgument(expression);
        if (argument.isEmpty())
            return;
        const QString key = expressionKey(argument);
        for (const CObject &c : data.objects)
            if (c.segments.size() == 1 && c.segments[0].isExpression &&
                expressionKey(c.segments[0].text) == key) {
                o.sumOfColumn = c.id;
                o.sumAggregate = aggregate;
                return;
            }
    }

    // Child bands follow the band that names them and play its part (page footer, data row ...).
    void linkChildren(CPage &p, const QSet<QString> &namedByHidden) {
        for (CBand &b : p.bands) {
            b.role = b.type;
            b.columnar = isDataBand(b.type) && p.columnX.size() > 1;
        }
        for (int i = 0; i < int(p.bands.size()); ++i) {
            CBand &b = p.bands[i];
            if (b.childName.isEmpty())
                continue;
            const int c = findBand(p, b.childName);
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
            if (isChild[size_t(i)] && p.bands[i].type == BandType::Child)
                continue;
            std::vector<bool> seen(p.bands.size(), false);
            seen[size_t(i)] = true;
            int cur = i;
            int depth = 0;
            while (p.bands[cur].child >= 0) {
                const int c = p.bands[cur].child;
                if (seen[size_t(c)] || ++depth > 64) {
                    warn(p.bands[cur].name, p.bands[c].name,
                         QStringLiteral("ek bantlar birbirini gösteriyor"));
                    p.bands[cur].child = -1;
                    break;
                }
                seen[size_t(c)] = true;
                CBand &cb = p.bands[c];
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

    static std::vector<double> readColumns(const TemplateNode &pn, double printableMm) {
        const int count = std::clamp(int(pn.number(QStringLiteral("Columns"), 1)), 1, 20);
        if (count < 2)
            return {};
        const double width = pn.number(QStringLiteral("ColumnWidth"), printableMm / count);
        QString list = pn.attr(QStringLiteral("ColumnPositions"));
        if (list.isEmpty())
            list = pn.attr(QStringLiteral("ColumnPositions.Text"));
        static const QRegularExpression sep(QStringLiteral("[\\r\\n;]+"));
        const QStringList given = list.split(sep, Qt::SkipEmptyParts);
        std::vector<double> out;
        for (int i = 0; i < count; ++i) {
            bool ok = false;
            double mm = parseNumber(given.value(i), &ok);
            if (!ok)
                mm = i * width;
            out.push_back(mmToPx(std::clamp(mm, 0.0, printableMm)));
        }
        return out;
    }

    bool compile() {
        for (const TemplateNode *pn : tmpl.pages()) {
            CPage p;
            double w = pn->number(QStringLiteral("PaperWidth"), 210);
            double h = pn->number(QStringLiteral("PaperHeight"), 297);
            if (!(w >= 10 && w <= 5000 && h >= 10 && h <= 5000))
                w = 210, h = 297;
            if (pn->attr(QStringLiteral("Orientation")) == QLatin1String("poLandscape") && w < h)
                std::swap(w, h);
            p.paperMm = QSizeF(w, h);
            auto marginMm = [&](const char *name) {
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
                if (frame.frame)
                    p.frameStyle = out->styleIndex(frame);
            }
            double bandWidth = mmToPx(printableMm);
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
                    namedByHidden.insert(c.attr(QStringLiteral("Child")).trimmed().toLower());
                    continue;
                }
                CBand b;
                if (!compileBand(c, b, pageFont, bandWidth))
                    return false;
                p.bands.push_back(std::move(b));
            }
            std::stable_sort(p.bands.begin(), p.bands.end(),
                             [](const CBand &a, const CBand &b) { return a.top < b.top; });
            buildStructure(p);
            linkChildren(p, namedByHidden);
            pages.push_back(std::move(p));
        }
        for (CPage &p : pages)
            registerAggregates(p);
        return true;
    }

    bool usesTotalPages() const {
        for (const CPage &p : pages)
            for (const CBand &b : p.bands)
                for (const CObject &o : b.objects)
                    if (o.usesTotalPages)
                        return true;
        return false;
    }

    // ---- evaluation --------------------------------------------------------------------------------

    QVariant fieldValue(const QString &dataset, const QString &field) override {
        auto it = sourceByName.find(dataset);
        if (it == sourceByName.end())
            it = sourceByName.insert(dataset, sources.value(dataset.toLower()));
        ReportDataSource *ds = it.value();
        if (!ds)
            return {};
        QHash<QString, int> &cache = fieldCache[ds];
        auto f = cache.find(field);
        if (f == cache.end())
            f = cache.insert(field, ds->fieldIndex(field));
        if (f.value() < 0)
            return {};
        const int row = rowOverride.value(ds, -2);
        return ds->value(row == -2 ? ds->currentRow() : row, f.value());
    }

    static bool isName(const QString &name, QLatin1String builtin) {
        // "Page" and "Page#" are the same number.
        const qsizetype n = name.endsWith(QLatin1Char('#')) ? name.size() - 1 : name.size();
        return QStringView(name).left(n).compare(builtin, Qt::CaseInsensitive) == 0;
    }

    QVariant variable(const QString &name) override {
        if (isName(name, QLatin1String("Page")))
            return pageNo;
        if (isName(name, QLatin1String("TotalPages")))
            return totalUnknown ? QVariant(QStringLiteral("…")) : QVariant(totalPages);
        if (isName(name, QLatin1String("Line")))
            return active.empty() ? 0 : cp->groups[active.back()].line;
        if (name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
            return now().date();
        if (name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
            return now().time();
        QVariant v;
        if (vars && vars(name, v))
            return v;
        if (!warnedNames.contains(name.toLower())) {
            warnedNames.insert(name.toLower());
            qWarning("report: variable \"%s\" is unknown and prints empty", qPrintable(name));
        }
        return {};
    }

    QVariant aggregateValue(int id) override {
        if (id < 0 || id >= int(aggs.size()))
            return {};
        const AggState &a = aggs[id];
        switch (a.call->kind) {
        case AggregateKind::Sum:
            return a.sum;
        case AggregateKind::Count:
            return a.count;
        case AggregateKind::Avg:
            return a.count ? QVariant(a.sum / double(a.count)) : QVariant();
        case AggregateKind::Min:
            return a.min;
        case AggregateKind::Max:
            return a.max;
        }
        return {};
    }

    void feedAggregates(int band) {
        for (int id : cp->aggsByBand[band]) {
            AggState &a = aggs[id];
            if (!a.firstRow)
                a.firstRow = feedingRow;
            a.lastRow = feedingRow;
            if (a.call->kind == AggregateKind::Count) {
                ++a.count;
                continue;
            }
            const QVariant v = Expression::evaluateArgument(*a.call, *this);
            if (!isNumberValue(v))
                continue;
            const double d = v.toDouble();
            a.sum += d;
            ++a.count;
            if (!a.min.isValid() || d < a.min.toDouble())
                a.min = d;
            if (!a.max.isValid() || d > a.max.toDouble())
                a.max = d;
        }
    }

    void resetAggregates(Reset kind, int group = -1, int level = -1) {
        for (AggState &a : aggs)
            if (a.reset == kind && (kind == Reset::Page || a.group == group) &&
                (kind != Reset::GroupLevel || a.level >= level))
                a.clear();
    }

    // ---- layout -----------------------------------------------------------------------------------

    QString memoText(CObject &o, bool &hasNumber, double &number) {
        hasNumber = false;
        if (!o.hasExpressions) {
            QString s;
            for (const Segment &seg : o.segments)
                s += seg.text;
            return s;
        }
        QString s;
        for (const Segment &seg : o.segments) {
            if (!seg.isExpression) {
                s += seg.text;
                continue;
            }
            const QVariant v = seg.expr.evaluate(*this);
            s += formatValue(v, seg.hasFormat ? seg.format : o.format);
            if (o.segments.size() == 1 && isNumberValue(v)) {
                hasNumber = true;
                number = v.toDouble();
            }
        }
        return s;
    }

    Measured measure(CBand &b) {
        Measured m;
        m.height = b.height;
        m.items.reserve(b.objects.size());
        std::vector<size_t> maxHeight, bottom;
        for (CObject &o : b.objects) {
            PreparedItem it;
            it.kind = o.kind;
            it.style = o.style;
            it.rect = o.rect;
            if (o.type == ObjectType::Memo) {
                const ItemStyle &st = out->style(o.style);
                const double textWidth = o.rect.width() - 2 * st.gapX;
                it.wrapped = o.wordWrap && textWidth > 1;
                if (o.hasExpressions || !o.staticReady) {
                    const QString raw = memoText(o, it.hasNumber, it.number);
                    it.text = wrapText(raw, metrics.get(o.style, st), textWidth, o.wordWrap);
                    if (!o.hasExpressions) {
                        o.staticText = it.text;
                        o.staticReady = true;
                    }
                } else {
                    it.text = o.staticText;
                }
                if (o.stretch != Stretch::None) {
                    const double need = textHeight(it.text, metrics.get(o.style, st)) + 2 * st.gapY;
                    it.rect.setHeight(std::max(it.rect.height(), need));
                    if (o.stretch == Stretch::MaxHeight)
                        maxHeight.push_back(m.items.size());
                }
                if (it.text.isEmpty() && st.frame == 0 && qAlpha(st.fillColor) == 0)
                    continue;
                if (drafting && o.usesTotalPages) {
                    // The page total is not known while the draft is made: show a mark in its place, but
                    // keep the size the counting pass has always used so that the page breaks stay put.
                    bool n = false;
                    double v = 0;
                    totalUnknown = true;
                    const QString raw = memoText(o, n, v);
                    totalUnknown = false;
                    it.text = wrapText(raw, metrics.get(o.style, st), textWidth, o.wordWrap);
                }
            } else if (o.type == ObjectType::Barcode) {
                bool n = false;
                double v = 0;
                it.text = memoText(o, n, v);
                if (it.text.isEmpty())
                    continue;
            } else if (o.type == ObjectType::RichText) {
                if (o.richText.isEmpty()) {
                    // Not readable as rich text: its plain text, as a memo would print it.
                    const ItemStyle &st = out->style(o.style);
                    it.kind = PreparedItem::Text;
                    it.wrapped = o.rect.width() - 2 * st.gapX > 1;
                    it.text =
                        wrapText(o.richPlain, metrics.get(o.style, st), o.rect.width() - 2 * st.gapX, true);
                } else {
                    it.text = o.richText;
                }
            } else if (o.type == ObjectType::Picture) {
                if (o.image < 0)
                    continue;
                it.style = o.image;
            }
            it.body = b.role == BandType::GroupHeader || isDataBand(b.role);
            if (it.hasNumber && feedingBand == &b) {
                it.column = o.id;
                it.row = feedingRow;
            }
            if (it.hasNumber && o.sumAggregate >= 0 && aggs[size_t(o.sumAggregate)].firstRow) {
                it.sumOf = o.sumOfColumn;
                it.sumFrom = aggs[size_t(o.sumAggregate)].firstRow;
                it.sumTo = aggs[size_t(o.sumAggregate)].lastRow;
            }
            if (o.align == Align::Bottom)
                bottom.push_back(m.items.size());
            m.height = std::max(m.height, it.rect.bottom());
            m.items.push_back(std::move(it));
        }
        for (size_t i : maxHeight)
            m.items[i].rect.setBottom(m.height);
        for (size_t i : bottom)
            m.items[i].rect.moveBottom(m.height);
        return m;
    }

    // Page columns fill across, then down: a row of columns ends when the last column is used or a band
    // that spans the page comes.
    void endColumnRow() {
        if (column > 0) {
            y += columnRowHeight;
            column = 0;
            columnRowHeight = 0;
        }
    }

    void place(const Measured &m, bool columnar = false) {
        double x = cp->left;
        if (columnar) {
            x += cp->columnX[size_t(column)];
        } else {
            endColumnRow();
        }
        if (!countOnly)
            for (PreparedItem it : m.items) {
                it.rect.translate(x, y);
                page->add(it);
            }
        if (columnar) {
            columnRowHeight = std::max(columnRowHeight, m.height);
            if (++column >= int(cp->columnX.size()))
                endColumnRow();
            return;
        }
        y += m.height;
    }

    void printRaw(int bi) {
        for (int depth = 0; bi >= 0 && depth <= 64; ++depth) {
            const CBand &b = cp->bands[bi];
            if (b.visible)
                place(measure(cp->bands[bi]));
            bi = b.child;
        }
    }

    // A band and the children that follow it, as they are laid out at the bottom of a page.
    double chainHeight(int bi) const {
        double h = 0;
        for (int depth = 0; bi >= 0 && depth <= 64; ++depth) {
            if (cp->bands[bi].visible)
                h += cp->bands[bi].height;
            bi = cp->bands[bi].child;
        }
        return h;
    }

    // A band in a page column keeps its child bands below it in the same column.
    Measured measureCell(CBand &b) {
        Measured m = measure(b);
        if (!b.columnar)
            return m;
        int c = b.child;
        for (int depth = 0; c >= 0 && depth <= 64; ++depth) {
            CBand &cb = cp->bands[c];
            if (cb.visible) {
                Measured cm = measure(cb);
                for (PreparedItem &it : cm.items) {
                    it.rect.translate(0, m.height);
                    m.items.push_back(std::move(it));
                }
                m.height += cm.height;
            }
            c = cb.child;
        }
        return m;
    }

    // A data band row feeds its aggregates once its page is known, so that page totals are right and
    // a running total in the band itself includes the row.
    void printBand(int bi, bool feed = false) {
        if (bi < 0 || cancelled)
            return;
        CBand &b = cp->bands[bi];
        feedingBand = feed ? &b : nullptr;
        if (feed)
            feedingRow = ++rowCount;
        if (!b.columnar)
            endColumnRow();
        if (b.startNewPage && y > contentTop + 0.01) {
            finishPage(false);
            newPage();
        }
        if (!b.visible) {
            // Printed only for its child band.
            if (feed && !cp->aggsByBand[bi].empty())
                feedAggregates(bi);
            printBand(b.child);
            return;
        }
        Measured m = measureCell(b);
        bool remeasure = false;
        if (y + m.height > bottomLimit + 0.01 && (y > contentTop + 0.01 || column > 0)) {
            finishPage(false);
            newPage();
            remeasure = true; // page numbers may have changed
        }
        if (feed && !cp->aggsByBand[bi].empty()) {
            feedAggregates(bi);
            remeasure = remeasure || b.showsAggregates;
        }
        if (remeasure)
            m = measureCell(b);
        feedingBand = nullptr;
        place(m, b.columnar);
        if (b.child >= 0 && !b.columnar)
            printBand(b.child);
    }

    void newPage() {
        ++pageNo;
        page = &target->addPage(cp->paperMm);
        y = cp->top;
        column = 0;
        columnRowHeight = 0;
        const double paperH = mmToPx(cp->paperMm.height());
        bottomLimit = cp->endless ? std::numeric_limits<double>::max() / 4 : paperH - cp->bottom;
        if (cp->pageFooter >= 0 && !cp->endless)
            bottomLimit -= chainHeight(cp->pageFooter);
        if (cp->frameStyle >= 0 && !countOnly) {
            PreparedItem frame;
            frame.style = cp->frameStyle;
            frame.rect = QRectF(cp->left, cp->top, mmToPx(cp->paperMm.width()) - cp->left - cp->right,
                                paperH - cp->top - cp->bottom);
            page->add(frame);
        }
        resetAggregates(Reset::Page);
        const bool first = pageNo == firstPageOfTemplate;
        if (first)
            printRaw(cp->title);
        if (cp->pageHeader >= 0 && (!first || cp->bands[cp->pageHeader].printOnFirst))
            printRaw(cp->pageHeader);
        for (int gi : active) {
            const DataGroup &g = cp->groups[gi];
            if (g.header >= 0 && cp->bands[g.header].reprint)
                printRaw(g.header);
            for (int gh : g.groupHeaders)
                if (cp->bands[gh].reprint)
                    printRaw(gh);
        }
        contentTop = y;
    }

    void finishPage(bool last) {
        if (cp->endless) {
            if (cp->pageFooter >= 0 && !(last && !cp->bands[cp->pageFooter].printOnLast))
                printRaw(cp->pageFooter);
            // The paper is cut where the content ends, never shorter than its width.
            const double height = std::max(pxToMm(y + cp->bottom), cp->paperMm.width());
            page->setPaperMm(QSizeF(cp->paperMm.width(), height));
            return;
        }
        if (cp->pageFooter < 0)
            return;
        const CBand &f = cp->bands[cp->pageFooter];
        if ((last && !f.printOnLast) || (pageNo == firstPageOfTemplate && !f.printOnFirst))
            return;
        column = 0;
        columnRowHeight = 0;
        y = mmToPx(cp->paperMm.height()) - cp->bottom - chainHeight(cp->pageFooter);
        printRaw(cp->pageFooter);
    }

    bool rowExists(const CBand &b, int row) {
        if (b.ds)
            return b.ds->hasRow(row);
        if (b.hasDataSetName)
            return false; // a dataset the host did not bind has no rows
        return row < b.rowCount;
    }

    QStringList groupValues(const DataGroup &g) {
        QStringList vals;
        for (int gh : g.groupHeaders)
            vals << defaultText(cp->bands[gh].condition.evaluate(*this));
        return vals;
    }

    void setRow(ReportDataSource *ds, int row) {
        if (ds)
            rowOverride.insert(ds, row);
    }

    void reportProgress() {
        if (progress && (rowsDone % 256) == 0 && !progress(rowsDone, rowsExpected, pageNo))
            cancelled = true;
    }

    // False when the band has no rows: then there is nothing to step or end.
    bool beginGroup(int gi, bool topLevel, GroupRun &r) {
        DataGroup &g = cp->groups[gi];
        CBand &band = cp->bands[g.band];
        ReportDataSource *ds = band.ds;
        if (!rowExists(band, 0))
            return false;
        r = GroupRun{};
        r.group = gi;
        r.topLevel = topLevel;
        r.ds = ds;
        r.hadOverride = ds && rowOverride.contains(ds);
        r.savedRow = r.hadOverride ? rowOverride.value(ds) : -1;
        resetAggregates(Reset::Group, gi);
        g.line = 0;
        if (topLevel)
            rowsExpected = ds ? ds->rowCount() : band.rowCount;
        printBand(g.header);
        active.push_back(gi);
        return true;
    }

    // Fills one row; false when there are no more rows or the fill was cancelled.
    bool stepGroup(GroupRun &r) {
        DataGroup &g = cp->groups[r.group];
        const CBand &band = cp->bands[g.band];
        ReportDataSource *ds = r.ds;
        const int row = r.row;
        if (cancelled || !rowExists(band, row))
            return false;
        const int levels = int(g.groupHeaders.size());
        setRow(ds, row);
        const QStringList vals = groupValues(g);
        int start = 0;
        if (row > 0) {
            start = levels;
            for (int l = 0; l < levels; ++l)
                if (vals[l] != r.prev[l]) {
                    start = l;
                    break;
                }
            if (start < levels) {
                setRow(ds, row - 1);
                for (int l = levels - 1; l >= start; --l)
                    printBand(g.groupFooters[l]);
                setRow(ds, row);
            }
        }
        for (int l = start; l < levels; ++l) {
            resetAggregates(Reset::GroupLevel, r.group, l);
            printBand(g.groupHeaders[l]);
        }
        r.prev = vals;
        g.line = row + 1;
        printBand(g.band, true);
        for (int d : g.details)
            runGroup(d, false);
        if (r.topLevel) {
            ++rowsDone;
            if (ds && ds->rowCount() > rowsExpected)
                rowsExpected = ds->rowCount();
            reportProgress();
        }
        ++r.row;
        return true;
    }

    void endGroup(GroupRun &r) {
        DataGroup &g = cp->groups[r.group];
        ReportDataSource *ds = r.ds;
        setRow(ds, r.row - 1);
        for (int l = int(g.groupHeaders.size()) - 1; l >= 0; --l)
            printBand(g.groupFooters[l]);
        active.pop_back();
        printBand(g.footer);
        if (ds) {
            if (r.hadOverride)
                rowOverride.insert(ds, r.savedRow);
            else
                rowOverride.remove(ds);
        }
    }

    void runGroup(int gi, bool topLevel) {
        GroupRun r;
        if (!beginGroup(gi, topLevel, r))
            return;
        while (stepGroup(r)) {
        }
        endGroup(r);
    }

    bool start(PreparedReport &report) {
        out = &report;
        report.clear();
        draft.clear();
        if (!compile()) {
            failed = true;
            phase = Phase::Done;
            return false;
        }
        passes = usesTotalPages() ? 2 : 1;
        pass = 1;
        phase = Phase::StartPass;
        return true;
    }

    void fail() {
        error = QStringLiteral("Rapor hazırlama iptal edildi");
        out->clearPages();
        draft.clearPages();
        failed = true;
        phase = Phase::Done;
    }

    // Fills until about rowBudget rows of the top-level bands are done; true when the fill has ended.
    bool step(int rowBudget) {
        for (;;) {
            if (phase == Phase::Done)
                return true;
            if (cancelled) {
                fail();
                return true;
            }
            switch (phase) {
            case Phase::StartPass: {
                const bool counting = pass < passes;
                drafting = counting && keepDraft;
                countOnly = counting && !drafting;
                target = drafting ? &draft : out;
                if (drafting) {
                    // Same styles and pictures, so that the draft's items can be painted.
                    draft = *out;
                }
                target->clearPages();
                pageNo = 0;
                rowCount = 0;
                rowsDone = 0;
                rowOverride.clear();
                pageIndex = 0;
                phase = Phase::StartPage;
                break;
            }
            case Phase::StartPage:
                if (pageIndex >= pages.size()) {
                    totalPages = pageNo;
                    if (pass < passes) {
                        ++pass;
                        phase = Phase::StartPass;
                        break;
                    }
                    drafting = false;
                    draft.clear();
                    phase = Phase::Done;
                    if (progress)
                        progress(rowsDone, rowsDone, pageNo);
                    return true;
                }
                cp = &pages[pageIndex];
                for (AggState &a : aggs)
                    a.clear();
                firstPageOfTemplate = pageNo + 1;
                newPage();
                groupIndex = 0;
                phase = Phase::StartGroup;
                break;
            case Phase::StartGroup:
                if (groupIndex >= cp->topGroups.size()) {
                    printBand(cp->summary);
                    finishPage(true);
                    ++pageIndex;
                    phase = Phase::StartPage;
                } else if (beginGroup(cp->topGroups[groupIndex], true, topRun)) {
                    phase = Phase::Rows;
                } else {
                    ++groupIndex;
                }
                break;
            case Phase::Rows:
                if (rowBudget <= 0)
                    return false;
                if (stepGroup(topRun)) {
                    --rowBudget;
                } else {
                    endGroup(topRun);
                    ++groupIndex;
                    phase = Phase::StartGroup;
                }
                break;
            case Phase::Done:
                return true;
            }
        }
    }
};

LayoutEngine::LayoutEngine(const ReportTemplate &tmpl, const DataSourceMap &sources,
                           VariableCallback variables, ProgressCallback progress)
    : d(std::make_unique<Impl>(tmpl, sources, std::move(variables), std::move(progress))) {}

LayoutEngine::~LayoutEngine() = default;

bool LayoutEngine::run(PreparedReport &out, QString *error) {
    if (start(out, false, error))
        while (!step(std::numeric_limits<int>::max())) {
        }
    return finished(error);
}

bool LayoutEngine::start(PreparedReport &out, bool keepDraft, QString *error) {
    d->keepDraft = keepDraft;
    if (d->start(out))
        return true;
    if (error)
        *error = d->error;
    return false;
}

bool LayoutEngine::step(int rowBudget) {
    return d->step(rowBudget);
}

void LayoutEngine::cancel() {
    if (d->phase != Phase::Done)
        d->fail();
}

bool LayoutEngine::isDone() const {
    return d->phase == Phase::Done;
}

bool LayoutEngine::finished(QString *error) const {
    const bool ok = d->phase == Phase::Done && !d->failed;
    if (!ok && error)
        *error = d->phase == Phase::Done ? d->error : QStringLiteral("Rapor hazırlanmadı");
    return ok;
}

bool LayoutEngine::isCounting() const {
    return d->phase != Phase::Done && d->pass < d->passes;
}

int LayoutEngine::pageTotal() const {
    return d->phase == Phase::Done ? (d->failed ? 0 : d->out->pageCount())
           : d->pass < d->passes   ? 0
                                   : d->totalPages;
}

int LayoutEngine::rowsDone() const {
    return d->rowsDone;
}

const PreparedReport *LayoutEngine::draft() const {
    return d->phase != Phase::Done && d->keepDraft && d->draft.pageCount() ? &d->draft : nullptr;
}

} // namespace rpt
