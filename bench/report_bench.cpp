// Report engine timings: a 100,000-row list filled, exported to PDF and shown. Prints figures only.
#include "reportengine/PagePainter.h"
#include "reportengine/Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Rows made up on request, so that the figures measure the engine and not the test data.
class GeneratedAccounts : public rpt::ReportDataSource {
public:
    explicit GeneratedAccounts(int rows) : m_rows(rows) {}
    QStringList fieldNames() const override {
        return {"ID", "UNVANI", "TEL_NO_1", "GSM_NO", "CARI_GRUP_ID", "MEVKI", "AGT", "SGT"};
    }
    int rowCount() const override { return m_rows; }
    QVariant value(int row, int field) const override {
        switch (field) {
        case 0:
            return row + 1;
        case 1:
            return QStringLiteral("Üretici %1 Çiftçioğlu").arg(row + 1);
        case 2:
            return QStringLiteral("0474 %1").arg(1000000 + row);
        case 3:
            return QStringLiteral("(532) %1").arg(row % 9999999, 7, 10, QChar('0'));
        case 4:
        case 5:
            return field == 4 ? QVariant(row / 50)
                              : QVariant(QStringLiteral("Mevki %1").arg(row / 50, 5, 10, QChar('0')));
        case 6:
            return 1000.0 + (row % 997) * 3.25;
        default:
            return 250.0 + (row % 101) * 1.5;
        }
    }

private:
    int m_rows;
};

QString peakMemory() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("n/a");
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    return QStringLiteral("n/a");
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const QString tmpl = QStringLiteral(LACTORA_SOURCE_DIR "/templates/3.fr3");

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
    const QImage first = rpt::renderPageImage(report.prepared(), 0, 96);
    const double firstPageMs = double(timer.nsecsElapsed()) / 1e6;

    QTemporaryDir dir;
    timer.restart();
    if (!report.exportTo(rpt::ExportFormat::Pdf, dir.filePath(QStringLiteral("bench.pdf")), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double pdfMs = double(timer.nsecsElapsed()) / 1e6;
    const qint64 pdfBytes = QFile(dir.filePath(QStringLiteral("bench.pdf"))).size();

    const int pages = report.prepared().pageCount();
    std::printf("report bench: %d rows, template %s, %d pages (%dx%d first page)\n", rows, "3.fr3", pages,
                first.width(), first.height());
    std::printf("  fill (two passes for total pages): %9.1f ms  %7.2f ms per 1000 rows\n", prepareMs,
                prepareMs * 1000.0 / rows);
    std::printf("  time to first preview page:        %9.1f ms  (fill + paint of page 1: %.1f ms)\n",
                prepareMs + firstPageMs, firstPageMs);
    std::printf("  PDF export:                        %9.1f ms  %7.2f ms per 1000 rows, %lld bytes\n", pdfMs,
                pdfMs * 1000.0 / rows, static_cast<long long>(pdfBytes));
    std::printf("  fill + PDF:                                      %7.2f ms per 1000 rows\n",
                (prepareMs + pdfMs) * 1000.0 / rows);
    std::printf("  peak resident memory: %s\n", qPrintable(peakMemory()));
    return 0;
}
