#pragma once

#include "PreparedReport.h"

#include <QStringList>
#include <functional>

namespace rpt {

enum class ExportFormat { Pdf, Html, Csv, Text, Excel, Rtf, Png, Jpeg, Bmp, Tiff, Xlsx };

// Called once per page; returning false cancels the export.
using ExportProgress = std::function<bool(int done, int total)>;

// Every export overwrites an existing file without asking.
bool exportReport(const PreparedReport &report, ExportFormat format, const QString &path,
                  QString *error = nullptr, const ExportProgress &progress = {});

bool exportPdf(const PreparedReport &r, const QString &path, QString *error = nullptr,
               const ExportProgress &p = {});
bool exportHtml(const PreparedReport &r, const QString &path, QString *error = nullptr,
                const ExportProgress &p = {});
// Separator ";", quotes only where a value needs them, in the system's 8-bit encoding.
bool exportCsv(const PreparedReport &r, const QString &path, QString *error = nullptr,
               const ExportProgress &p = {});
bool exportText(const PreparedReport &r, const QString &path, QString *error = nullptr,
                const ExportProgress &p = {});
// Excel 2003 XML (SpreadsheetML), one worksheet, page breaks kept.
bool exportExcelXml(const PreparedReport &r, const QString &path, QString *error = nullptr,
                    const ExportProgress &p = {});
// Excel workbook (.xlsx): numbers as numbers in the format they were printed with, dates
// as dates, bold text bold.
bool exportXlsx(const PreparedReport &r, const QString &path, QString *error = nullptr,
                const ExportProgress &p = {});
bool exportRtf(const PreparedReport &r, const QString &path, QString *error = nullptr,
               const ExportProgress &p = {});
// One picture per page: the first page goes to path, page n to "<name>_n.<suffix>" beside it.
bool exportImages(const PreparedReport &r, const QString &path, const char *format, QString *error = nullptr,
                  const ExportProgress &p = {});
QStringList imageFileNames(const QString &path, int pageCount);

// Text forms used by the file exports; also handy for checking a report's content.
QString reportToText(const PreparedReport &r);
QString reportToCsv(const PreparedReport &r);

QString exportFilter(ExportFormat f); // file dialog filter, Turkish
QString exportTitle(ExportFormat f);  // menu text, Turkish
QString exportSuffix(ExportFormat f);
QList<ExportFormat> allExportFormats();
// A name that any file system takes as a file name: characters it refuses become "_";
// `fallback` when nothing is left.
QString safeFileName(const QString &name, const QString &fallback);

} // namespace rpt
