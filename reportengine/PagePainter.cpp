/*
 * Draws prepared pages with a QPainter, for the screen, for images and for the printer. Impl walks
 * the items of a page in order and works in template pixels of 1/96 inch, leaving the painter's
 * scale to fit the device. Straight strokes are collected in a LineBatch instead of being drawn at
 * once, so whatever may cover earlier lines has to flush the batch first, and the page ends with a
 * last flush. Fonts are cached per style for one device resolution. The free functions wrap this
 * for a single page, an image or a print run.
 */
#include "PagePainter.h"
#include "BarcodePainter.h"
#include "TextWrap.h"
#include <QPageSize>
#include <QPrinter>

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <QPaintDevice>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace rpt {

namespace {

// Square caps reach half a pen width past each end, which closes the corners where two sides meet.
QPen framePen(const ItemStyle &s) {
    return QPen(QColor(s.frameColor), s.frameWidth, Qt::SolidLine, Qt::SquareCap);
}

// Frame and line strokes of one pen, drawn together: a list page is mostly a grid of frames, and one
// stroke per pen is far cheaper for a PDF than one per side. Sides that neighbouring memos share are
// drawn once, and sides that continue each other become one line, which looks the same with square caps.
// Anything that could cover the lines (fills, shapes, pictures) draws them first, so that what overlaps
// keeps its order.
class LineBatch {
public:
    // There is no flush on destruction: the owner must call flush() before the batch goes away or
    // the painter's transform changes.
    explicit LineBatch(QPainter &p) : m_painter(p) {}
    // A batch holds one pen only; a line with another pen first draws what has been collected.
    void add(const QPen &pen, const QLineF &line) {
        if (!m_lines.empty() && pen != m_pen)
            flush();
        m_pen = pen;
        m_lines.push_back(line);
    }
    // Leaves the painter on the batch's pen, so code that draws after a flush has to set its own.
    void flush() {
        if (m_lines.empty())
            return;
        mergeStraight();
        m_painter.setPen(m_pen);
        m_painter.drawLines(m_lines.data(), int(m_lines.size()));
        m_lines.clear();
    }

private:
    static constexpr double kTolerance = 0.01; // pixels; positions went through float

    // Horizontal and vertical lines on one row or column that touch or overlap become one.
    void mergeStraight() {
        struct Span {
            double at, from, to;
            bool vertical;
        };
        std::vector<Span> spans;
        std::vector<QLineF> others;
        for (const QLineF &l : m_lines) {
            // Slanted and zero-length lines fail both tests and are kept unmerged in others.
            if (std::abs(l.y1() - l.y2()) < kTolerance && l.x1() != l.x2())
                spans.push_back({l.y1(), std::min(l.x1(), l.x2()), std::max(l.x1(), l.x2()), false});
            else if (std::abs(l.x1() - l.x2()) < kTolerance && l.y1() != l.y2())
                spans.push_back({l.x1(), std::min(l.y1(), l.y2()), std::max(l.y1(), l.y2()), true});
            else
                others.push_back(l);
        }
        // Puts spans of the same direction and row or column next to each other, ordered by start,
        // so that one forward pass can join them.
        std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) {
            if (a.vertical != b.vertical)
                return a.vertical < b.vertical;
            if (std::abs(a.at - b.at) >= kTolerance)
                return a.at < b.at;
            return a.from < b.from;
        });
        m_lines = std::move(others);
        for (size_t i = 0; i < spans.size();) {
            Span run = spans[i];
            size_t j = i + 1;
            // Spans 0 to 50 and 50 to 120 on one row become 0 to 120; a gap wider than the
            // tolerance starts a new line. A side drawn by two neighbours is absorbed the same
            // way.
            while (j < spans.size() && spans[j].vertical == run.vertical &&
                   std::abs(spans[j].at - run.at) < kTolerance && spans[j].from <= run.to + kTolerance) {
                // A span lying inside the run must not shorten it, hence the maximum.
                run.to = std::max(run.to, spans[j].to);
                ++j;
            }
            m_lines.push_back(run.vertical ? QLineF(run.at, run.from, run.at, run.to)
                                           : QLineF(run.from, run.at, run.to, run.at));
            i = j;
        }
    }

    QPainter &m_painter;
    QPen m_pen;
    std::vector<QLineF> m_lines;
};

// The frame is a set of side flags. The sides go to the batch, so they are drawn later, over the
// item's own fill and text.
void addFrame(LineBatch &batch, const QRectF &r, const ItemStyle &s) {
    if (!s.frame)
        return;
    const QPen pen = framePen(s);
    if (s.frame & FrameLeft)
        batch.add(pen, QLineF(r.topLeft(), r.bottomLeft()));
    if (s.frame & FrameRight)
        batch.add(pen, QLineF(r.topRight(), r.bottomRight()));
    if (s.frame & FrameTop)
        batch.add(pen, QLineF(r.topLeft(), r.topRight()));
    if (s.frame & FrameBottom)
        batch.add(pen, QLineF(r.bottomLeft(), r.bottomRight()));
}

} // namespace

struct PagePainter::Impl {
    const PreparedReport &report;
    WrapMetrics metrics; // style indices belong to one report
    double fontDpi = 0;
    std::vector<std::optional<QFont>> fonts;

    explicit Impl(const PreparedReport &r) : report(r) {}

    // Returns a reference into the vector, which a later call may resize, so use it at once.
    // fontDpi must already be set, as paint() does.
    const QFont &font(int index, const ItemStyle &s) {
        if (size_t(index) >= fonts.size())
            fonts.resize(size_t(index) + 1);
        if (!fonts[size_t(index)]) {
            QFont f = s.font();
            // Qt turns points into pixels with the device's resolution, and the painter's scale
            // then enlarges them again. At 600 dpi a 10 pt font becomes 1.6 pt, which is 13.3
            // units, the same as 10 pt at 96 dpi.
            f.setPointSizeF(s.fontSize * 96.0 / fontDpi);
            fonts[size_t(index)] = f;
        }
        return *fonts[size_t(index)];
    }

    void drawText(QPainter &p, LineBatch &batch, const PreparedItem &it, const ItemStyle &s) {
        const QRectF &r = it.rect;
        // A fully transparent fill draws nothing, and so the collected lines need not be flushed.
        if (qAlpha(s.fillColor)) {
            batch.flush();
            p.fillRect(r, QColor(s.fillColor));
        }
        if (!it.text.isEmpty()) {
            // Lines were broken with 96-dpi metrics; place them with the same metrics so that the page
            // looks the same at every resolution.
            const QFontMetricsF &fm = metrics.get(it.style, s);
            p.setFont(font(it.style, s));
            p.setPen(QColor(s.textColor));
            const double ls = fm.lineSpacing();
            const qsizetype count = it.text.count(QLatin1Char('\n')) + 1;
            const double total = double(count) * ls;
            double y = r.top() + s.gapY;
            if (s.align & Qt::AlignBottom)
                y = r.bottom() - s.gapY - total;
            else if (s.align & Qt::AlignVCenter)
                y = r.top() + (r.height() - total) / 2;
            const bool measure = s.align & (Qt::AlignRight | Qt::AlignHCenter);
            // Text that stays inside its memo needs no clipping, and a clip costs a PDF a whole graphics
            // state; most memos hold text that was broken to fit them.
            bool fits = y >= r.top() && y + total <= r.bottom();
            struct Line {
                // A view into the item's text, so nothing is copied while the lines are measured.
                QStringView text;
                double width;
            };
            QVarLengthArray<Line, 4> lines;
            for (QStringView line : QStringView(it.text).tokenize(QLatin1Char('\n'))) {
                // -1 means not measured; it passes the width test below and is not used for
                // placing, because right and centre alignment measure each line.
                double w = -1;
                // Wrapping only lets a line overflow when it is a single character wider than the memo.
                const bool unsure =
                    it.wrapped ? line.size() == 1 : line.size() * fm.maxWidth() > r.width() - s.gapX;
                // For unwrapped text, length times the widest character is an upper bound: 10
                // characters of at most 12 pixels need no measuring where 150 are available.
                if (measure || unsure)
                    w = fm.horizontalAdvance(line.toString());
                fits = fits && w <= r.width() - s.gapX;
                lines.append({line, w});
            }
            if (!fits) {
                p.save();
                p.setClipRect(r, Qt::IntersectClip);
            }
            for (const Line &line : lines) {
                double x = r.left() + s.gapX;
                if (s.align & Qt::AlignRight)
                    x = r.right() - s.gapX - line.width;
                else if (s.align & Qt::AlignHCenter)
                    x = r.left() + (r.width() - line.width) / 2;
                // drawText takes the baseline, while y is the top of the line, so the ascent is
                // added.
                p.drawText(QPointF(x, y + fm.ascent()), line.text.toString());
                y += ls;
            }
            if (!fits)
                p.restore();
        }
        addFrame(batch, r, s);
    }

    void drawRich(QPainter &p, LineBatch &batch, const PreparedItem &it, const ItemStyle &s) {
        // Flushed even without a fill, since the document itself may paint backgrounds or pictures
        // over earlier lines.
        batch.flush();
        const QRectF &r = it.rect;
        if (qAlpha(s.fillColor))
            p.fillRect(r, QColor(s.fillColor));
        QTextDocument doc;
        QFont f = s.font();
        // A size in pixels does not depend on the device's resolution: 12 pt becomes 16. Sizes
        // that round to 0 are raised to 1, as Qt needs a positive size.
        f.setPixelSize(std::max(1, qRound(s.fontSize * 96.0 / 72.0))); // template pixels, whatever the device
        doc.setDefaultFont(f);
        doc.setDocumentMargin(0);
        doc.setHtml(it.text);
        doc.setTextWidth(std::max(1.0, r.width() - 2 * s.gapX));
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        // The document draws from its own origin, so the painter is moved there; restore() undoes
        // this before the frame is added in page coordinates.
        p.translate(r.left() + s.gapX, r.top() + s.gapY);
        QAbstractTextDocumentLayout::PaintContext ctx;
        // Sets the default text colour; colours given in the HTML still take precedence.
        ctx.palette.setColor(QPalette::Text, QColor(s.textColor));
        doc.documentLayout()->draw(&p, ctx);
        p.restore();
        addFrame(batch, r, s);
    }

    void drawBarcode(QPainter &p, LineBatch &batch, const PreparedItem &it, const ItemStyle &s) {
        batch.flush();
        if (!paintBarcode(p, it.rect, s.barcode, it.text, qRgb(0, 0, 0), s.quarterTurns)) {
            // Data the symbology cannot hold: a dashed box with the data, so that it is not lost.
            p.save();
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(it.rect);
            p.setFont(font(it.style, s));
            p.drawText(it.rect, Qt::AlignCenter | Qt::TextWordWrap, it.text);
            p.restore();
        }
        addFrame(batch, it.rect, s);
    }

    // Paints one page and leaves the painter's state as it was. An index out of range paints
    // nothing.
    void paint(QPainter &p, int pageIndex, double scale) {
        if (pageIndex < 0 || pageIndex >= report.pageCount())
            return;
        const double dpi = p.device() ? double(p.device()->logicalDpiY()) : 96.0;
        // Cached fonts are sized for one resolution, so painting on a device with another one
        // discards them.
        if (dpi != fontDpi) {
            fontDpi = dpi;
            fonts.clear();
        }
        p.save();
        p.scale(scale, scale);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        LineBatch batch(p);
        for (const PreparedItem &it : report.page(pageIndex).items()) {
            switch (it.kind) {
            case PreparedItem::Text:
                drawText(p, batch, it, report.style(it.style));
                break;
            case PreparedItem::Line: {
                const ItemStyle &s = report.style(it.style);
                // The line is the diagonal of the rectangle, so zero height gives a horizontal
                // one. This pen's defaults match framePen, so lines of the same colour and width
                // share a batch with frames.
                batch.add(QPen(QColor(s.frameColor), s.frameWidth),
                          QLineF(it.rect.topLeft(), it.rect.bottomRight()));
                break;
            }
            case PreparedItem::RichText:
                drawRich(p, batch, it, report.style(it.style));
                break;
            case PreparedItem::Barcode:
                drawBarcode(p, batch, it, report.style(it.style));
                break;
            case PreparedItem::Rect:
            case PreparedItem::RoundRect:
            case PreparedItem::Ellipse: {
                batch.flush();
                const ItemStyle &s = report.style(it.style);
                p.setPen(QPen(QColor(s.frameColor), s.frameWidth));
                p.setBrush(qAlpha(s.fillColor) ? QBrush(QColor(s.fillColor)) : QBrush(Qt::NoBrush));
                if (it.kind == PreparedItem::Rect)
                    p.drawRect(it.rect);
                else if (it.kind == PreparedItem::RoundRect)
                    p.drawRoundedRect(it.rect, s.radius, s.radius);
                else
                    p.drawEllipse(it.rect);
                // Clears the brush so that the fill does not carry over into later items.
                p.setBrush(Qt::NoBrush);
                break;
            }
            case PreparedItem::Image: {
                // For images, style is an index into the report's images, not its styles; a
                // negative one means there is no picture.
                if (it.style < 0)
                    break;
                batch.flush();
                const QImage &img = report.image(it.style);
                // Fits the picture inside the box at its top-left corner: 400 x 200 in a box of
                // 100 x 100 is drawn as 100 x 50.
                QSizeF size = img.size().scaled(it.rect.size().toSize(), Qt::KeepAspectRatio);
                QRectF target(it.rect.topLeft(), size);
                p.drawImage(target, img);
                break;
            }
            }
        }
        // Must come before restore(), because the collected lines are in scaled page coordinates.
        batch.flush();
        p.restore();
    }
};

// Only a reference to the report is kept, so the report must outlive the painter.
PagePainter::PagePainter(const PreparedReport &report) : d(std::make_unique<Impl>(report)) {}
PagePainter::~PagePainter() = default;

void PagePainter::paint(QPainter &painter, int pageIndex, double scale) {
    d->paint(painter, pageIndex, scale);
}

// Builds a new painter on each call, so fonts and metrics are not reused between calls.
void paintPage(QPainter &p, const PreparedReport &report, int pageIndex, double scale) {
    PagePainter(report).paint(p, pageIndex, scale);
}

QImage renderPageImage(const PreparedReport &report, int pageIndex, double dpi) {
    if (pageIndex < 0 || pageIndex >= report.pageCount())
        return {};
    const QSizeF px = report.page(pageIndex).sizePx() * (dpi / 96.0);
    QImage img(std::max(1, qRound(px.width())), std::max(1, qRound(px.height())), QImage::Format_RGB32);
    // Converts dots per inch to dots per metre, 96 giving 3780. paint() reads the resolution back
    // from the image to size its fonts, so it must be set before painting.
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, report, pageIndex, dpi / 96.0);
    return img;
}

bool printPages(const PreparedReport &report, QPrinter &printer, int fromPage, int toPage) {
    const int n = report.pageCount();
    fromPage = std::max(1, fromPage);
    toPage = toPage <= 0 ? n : std::min(toPage, n);
    // An empty report or range counts as success, and the printer is not started.
    if (n == 0 || fromPage > toPage)
        return true;
    // Makes the paper's corner the origin, since item positions already include the page margins.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(report.page(fromPage - 1).paperMm(), QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    PagePainter pages(report);
    for (int i = fromPage - 1; i < toPage; ++i) {
        if (i > fromPage - 1) {
            // The size has to be set before newPage() to apply to the page being started; the
            // first page got its size before begin().
            printer.setPageSize(QPageSize(report.page(i).paperMm(), QPageSize::Millimeter));
            printer.newPage();
        }
        pages.paint(painter, i, printer.resolution() / 96.0);
    }
    return painter.end();
}

} // namespace rpt
