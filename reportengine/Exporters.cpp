/*
 * Routes an export request to the writer of the chosen format and supplies what a save dialog
 * needs for it: title, file filter and suffix, all read from one table. A new format needs both a
 * row in that table, which the lookups and the format list share, and a case in the exportReport()
 * switch.
 */
#include "Exporters.h"

#include <QFileInfo>

namespace rpt {

namespace {
struct FormatInfo {
    ExportFormat format;
    const char *title;
    const char *filter;
    const char *suffix;
};
// The row order is the order allExportFormats() returns. It differs from the order of the enum, so
// rows are found by their format value and not by index.
const FormatInfo kFormats[] = {
    {ExportFormat::Pdf, "PDF dosyası", "PDF dosyası (*.pdf)", "pdf"},
    {ExportFormat::Html, "HTML dosyası", "HTML dosyası (*.html *.htm)", "html"},
    {ExportFormat::Csv, "CSV dosyası", "CSV dosyası (*.csv)", "csv"},
    {ExportFormat::Text, "Düz metin", "Metin dosyası (*.txt)", "txt"},
    {ExportFormat::Xlsx, "Excel tablosu (xlsx)", "Excel tablosu (*.xlsx)", "xlsx"},
    {ExportFormat::Excel, "Excel XML tablosu", "Excel XML tablosu (*.xml)", "xml"},
    {ExportFormat::Rtf, "RTF belgesi", "RTF belgesi (*.rtf)", "rtf"},
    {ExportFormat::Png, "PNG resmi", "PNG resmi (*.png)", "png"},
    {ExportFormat::Jpeg, "JPEG resmi", "JPEG resmi (*.jpg *.jpeg)", "jpg"},
    {ExportFormat::Bmp, "BMP resmi", "BMP resmi (*.bmp)", "bmp"},
    {ExportFormat::Tiff, "TIFF resmi", "TIFF resmi (*.tif *.tiff)", "tif"},
};
const FormatInfo &info(ExportFormat f) {
    for (const FormatInfo &i : kFormats)
        if (i.format == f)
            return i;
    // A format without a row gets the texts of the first row, so the reference returned is valid
    // for every value.
    return kFormats[0];
}
} // namespace

// Titles and filters hold Turkish letters such as "ı" and are decoded as UTF-8; the suffixes are
// plain ASCII.
QString exportFilter(ExportFormat f) {
    return QString::fromUtf8(info(f).filter);
}
QString exportTitle(ExportFormat f) {
    return QString::fromUtf8(info(f).title);
}
QString exportSuffix(ExportFormat f) {
    return QString::fromLatin1(info(f).suffix);
}

QString safeFileName(const QString &name, const QString &fallback) {
    QString out = name.trimmed();
    for (QChar &c : out)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return out.isEmpty() ? fallback : out;
}

QList<ExportFormat> allExportFormats() {
    QList<ExportFormat> out;
    for (const FormatInfo &i : kFormats)
        out << i.format;
    return out;
}

bool exportReport(const PreparedReport &r, ExportFormat f, const QString &path, QString *error,
                  const ExportProgress &p) {
    switch (f) {
    case ExportFormat::Pdf:
        return exportPdf(r, path, error, p);
    case ExportFormat::Html:
        return exportHtml(r, path, error, p);
    case ExportFormat::Csv:
        return exportCsv(r, path, error, p);
    case ExportFormat::Text:
        return exportText(r, path, error, p);
    case ExportFormat::Excel:
        return exportExcelXml(r, path, error, p);
    case ExportFormat::Xlsx:
        return exportXlsx(r, path, error, p);
    case ExportFormat::Rtf:
        return exportRtf(r, path, error, p);
    case ExportFormat::Png:
        return exportImages(r, path, "png", error, p);
    case ExportFormat::Jpeg:
        return exportImages(r, path, "jpeg", error, p);
    case ExportFormat::Bmp:
        return exportImages(r, path, "bmp", error, p);
    case ExportFormat::Tiff:
        return exportImages(r, path, "tiff", error, p);
    }
    return false;
}

} // namespace rpt
