// Report engine timings: a 100,000-row list filled, exported to PDF and shown. Prints figures only.
#include "reportengine/BackgroundLayout.h"
#include "reportengine/PagePainter.h"
#include "reportengine/PreviewDialog.h"
#include "reportengine/Report.h"
#include "reportengine/TextWrap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

namespace {

// Rows made up on request, so that the figures measure the engine and not the test data.
class GeneratedAccounts : public rpt::ReportDataSource {
public:
    // The row count is the only state; value() computes every cell from its row and field numbers,
    // so memory use does not grow with the rows here.
    explicit GeneratedAccounts(int rows) : m_rows(rows) {}
    QStringList fieldNames() const override {
        return {"ID", "UNVANI", "TEL_NO_1", "GSM_NO", "CARI_GRUP_ID", "MEVKI", "AGT", "SGT"};
    }
    int rowCount() const override { return m_rows; }
    // The cases follow the order of fieldNames(), so a field added or moved there needs the same
    // change here. Field 7, SGT, is served by the default branch.
    QVariant value(int row, int field) const override {
        switch (field) {
        case 0:
            return row + 1;
        case 1:
            return QStringLiteral("Üretici %1 Çiftçioğlu").arg(row + 1);
        case 2:
            return QStringLiteral("0474 %1").arg(1000000 + row);
        case 3:
            // The number is padded with zeros to seven digits, so row 42 gives "(532) 0000042".
            return QStringLiteral("(532) %1").arg(row % 9999999, 7, 10, QChar('0'));
        case 4:
        case 5:
            // Fifty consecutive rows share a group: rows 100 to 149 give 2 and "Mevki 00002". Both
            // fields use the same division, so number and name change on the same row.
            return field == 4 ? QVariant(row / 50)
                              : QVariant(QStringLiteral("Mevki %1").arg(row / 50, 5, 10, QChar('0')));
        case 6:
            // The amounts repeat every 997 rows, running from 1000.00 at row 0 to 4237.00 at row
            // 996.
            return 1000.0 + (row % 997) * 3.25;
        default:
            return 250.0 + (row % 101) * 1.5;
        }
    }

private:
    int m_rows;
};

// The kernel's high-water mark covers the process since it started, so the figure belongs to all
// the phases together. Where /proc is absent the result is "n/a".
QString peakMemory() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("n/a");
    // Cutting six characters removes the "VmHWM:" label and leaves the amount with its unit.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    return QStringLiteral("n/a");
}

double msSince(const QElapsedTimer &t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The least a PDF of these pages costs: the same text items drawn with QPdfWriter one line at a time,
// without frames, clipping or alignment.
bool plainPdf(const rpt::PreparedReport &r, const QString &path) {
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The size is set before painting begins so that it applies to the first page, and it holds
    // for all later ones. It is read from page 0, so the report must have at least one page.
    writer.setPageSize(QPageSize(r.page(0).paperMm(), QPageSize::Millimeter));
    QPainter p;
    if (!p.begin(&writer))
        return false;
    // Item positions are in units of 1/96 inch and the writer works at 300 dots per inch, so x =
    // 96 lands on dot 300, one inch in.
    p.scale(300 / 96.0, 300 / 96.0);
    std::vector<QFont> fonts;
    for (int i = 0; i < r.pageCount(); ++i) {
        // Beginning the painter already opens the first page; a new page here for i = 0 would
        // leave a blank one in front.
        if (i > 0)
            writer.newPage();
        for (const rpt::PreparedItem &it : r.page(i).items()) {
            if (it.kind != rpt::PreparedItem::Text || it.text.isEmpty())
                continue;
            if (size_t(it.style) >= fonts.size())
                fonts.resize(size_t(it.style) + 1);
            if (fonts[size_t(it.style)].family().isEmpty()) {
                QFont f = r.style(it.style).font();
                f.setPointSizeF(r.style(it.style).fontSize * 96.0 / writer.logicalDpiY());
                fonts[size_t(it.style)] = f;
            }
            p.setFont(fonts[size_t(it.style)]);
            // drawText takes the baseline, not the top, so an item at top 100 has its lines at
            // 112, 127 and so on. Empty lines still move y down.
            double y = it.rect.top() + 12;
            for (const QString &line : it.text.split(QLatin1Char('\n'))) {
                p.drawText(QPointF(it.rect.left() + rpt::kGapX, y), line);
                y += 15;
            }
        }
    }
    return p.end();
}

} // namespace

int main(int argc, char **argv) {
    // Qt picks its platform while QApplication is constructed, so this must come first. A platform
    // or display already set in the environment is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A row count, or "--smoke" for a run of seconds that only shows the benchmark works.
    int rows = 100000;
    bool smoke = false;
    // Text that is not a positive number makes atoi return 0 or less and is ignored. With several
    // counts the last one wins, but "--smoke" overrides them wherever it stands, as it is applied
    // after the loop.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            smoke = true;
        else if (atoi(argv[i]) > 0)
            rows = atoi(argv[i]);
    }
    if (smoke)
        rows = 1000;
    const QString tmpl = QStringLiteral(LACTORA_SOURCE_DIR "/templates/3.fr3");

    // The reports below hold pointers to this source, so it is declared ahead of them and
    // destroyed after them.
    GeneratedAccounts source(rows);
    rpt::Report report;
    QString error;
    if (!report.loadFromFile(tmpl, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    report.setDataSource(QStringLiteral("Fr_RU"), &source);

    QElapsedTimer timer;
    timer.start();
    if (!report.prepare(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double prepareMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    // Preparing is finished by now, so this times the painting of one page at 96 dpi and no
    // layout.
    const QImage first = rpt::renderPageImage(report.prepared(), 0, 96);
    const double firstPageMs = double(timer.nsecsElapsed()) / 1e6;

    // What the user waits for: the preview window with page one painted, the rest laid out afterwards.
    rpt::Report background;
    // The template is loaded a second time and outside the timing, so the sliced layout starts
    // from nothing instead of from the report filled above.
    background.loadFromFile(tmpl);
    background.setDataSource(QStringLiteral("Fr_RU"), &source);
    // The layout writes its pages here and the preview reads them through it, so this outlives the
    // block holding both.
    rpt::PreparedReport shownReport;
    timer.restart();
    double previewFirstMs = 0, previewAllMs = 0;
    {
        rpt::BackgroundLayout layout(background.reportTemplate(), {{QStringLiteral("fr_ru"), &source}}, {},
                                     {}, shownReport);
        // start() already lays out rows before returning: with the default slices it goes on until
        // the first page is ready after 100 ms, or until 250 ms at the latest, and the timer does
        // the rest.
        if (!layout.start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        rpt::PreviewDialog preview(layout);
        preview.show();
        // Grabbing the widget forces it to paint, so the reading below includes the painting and
        // not merely the call to show().
        const QImage shown = preview.grab().toImage();
        previewFirstMs = msSince(timer);
        // The remaining slices run from a zero-interval timer, which fires only while events are
        // processed; without this call the loop would never end.
        while (!layout.isFinished())
            QCoreApplication::processEvents();
        previewAllMs = msSince(timer);
        // A preview that painted nothing or stayed incomplete would give meaningless times, so the
        // run fails instead.
        if (shown.isNull() || !preview.isComplete())
            return 1;
    }

    // Export and plain loop take turns, best of two each, so that a busy machine skews the ratio less.
    QTemporaryDir dir;
    // The starting values are larger than any real time, so the first round always replaces them.
    // Rounds of 900 and 850 ms leave 850.
    double pdfMs = 1e300, plainMs = 1e300;
    for (int round = 0; round < 2; ++round) {
        timer.restart();
        if (!report.exportTo(rpt::ExportFormat::Pdf, dir.filePath(QStringLiteral("bench.pdf")), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        pdfMs = std::min(pdfMs, msSince(timer));
        timer.restart();
        if (!plainPdf(report.prepared(), dir.filePath(QStringLiteral("plain.pdf"))))
            return 1;
        plainMs = std::min(plainMs, msSince(timer));
    }
    const qint64 pdfBytes = QFile(dir.filePath(QStringLiteral("bench.pdf"))).size();

    const int pages = report.prepared().pageCount();
    std::printf("report bench: %d rows, template %s, %d pages (%dx%d first page)\n", rows, "3.fr3", pages,
                first.width(), first.height());
    // The cost is scaled to a thousand rows so that runs of different sizes compare: 2500 ms for
    // 100,000 rows is 25 ms.
    std::printf("  fill (two passes for total pages): %9.1f ms  %7.2f ms per 1000 rows\n", prepareMs,
                prepareMs * 1000.0 / rows);
    std::printf("  paint of page 1:                   %9.1f ms\n", firstPageMs);
    std::printf(
        "  time to first preview page:        %9.1f ms  (%.3f of the fill; window shown and painted)\n",
        previewFirstMs, previewFirstMs / prepareMs);
    std::printf("  preview complete (fill in slices): %9.1f ms  (%.2f of the fill)\n", previewAllMs,
                previewAllMs / prepareMs);
    std::printf("  PDF export:                        %9.1f ms  %7.2f ms per 1000 rows, %.3f ms per page, "
                "%lld bytes\n",
                pdfMs, pdfMs * 1000.0 / rows, pdfMs / std::max(1, report.prepared().pageCount()),
                static_cast<long long>(pdfBytes));
    std::printf("  plain QPdfWriter loop, same text:  %9.1f ms  %.3f ms per page; export / plain = %.2f\n",
                plainMs, plainMs / std::max(1, report.prepared().pageCount()), pdfMs / plainMs);
    std::printf("  fill + PDF:                                      %7.2f ms per 1000 rows\n",
                (prepareMs + pdfMs) * 1000.0 / rows);
    std::printf("  peak resident memory: %s\n", qPrintable(peakMemory()));
    return 0;
}
