// Exports that paint the pages: PDF and pictures.
#include "ExportUtil.h"
#include "PagePainter.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace rpt {

namespace {
// Dots per inch. exportPdf passes 300 / 96 = 3.125 to the painter as the scale, so an inch of
// page, 96 pixels, becomes 300 dots.
constexpr int kPdfResolution = 300;
constexpr double kImageDpi = 150;
} // namespace

bool exportPdf(const PreparedReport &r, const QString &path, QString *error, const ExportProgress &progress) {
    QPdfWriter writer(path);
    writer.setResolution(kPdfResolution);
    writer.setCreator(QStringLiteral("Keta Lactora"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The size has to be set before begin(), which opens the first page. An empty report takes 210
    // x 297 mm and so still yields a PDF with one blank page.
    const QSizeF first = r.pageCount() ? r.page(0).paperMm() : QSizeF(210, 297);
    writer.setPageSize(QPageSize(first, QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("PDF dosyası yazılamadı: %1").arg(path);
        return false;
    }
    const int n = r.pageCount();
    PagePainter pages(r);
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            // A new size takes effect from the next page on, so it is set before newPage(), and
            // only where it differs from the page before.
            if (r.page(i).paperMm() != r.page(i - 1).paperMm())
                writer.setPageSize(QPageSize(r.page(i).paperMm(), QPageSize::Millimeter));
            writer.newPage();
        }
        pages.paint(painter, i, kPdfResolution / 96.0);
        if (!stepProgress(progress, i + 1, n, error)) {
            // end() finishes the PDF first and only then is the partial file removed, so that a
            // cancelled export leaves nothing at path.
            painter.end();
            QFile::remove(path);
            return false;
        }
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("PDF dosyası yazılamadı: %1").arg(path);
        return false;
    }
    return true;
}

QStringList imageFileNames(const QString &path, int pageCount) {
    QStringList out{path};
    const QFileInfo fi(path);
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    for (int i = 2; i <= pageCount; ++i)
        out << QStringLiteral("%1_%2%3").arg(base).arg(i).arg(suffix);
    return out;
}

bool exportImages(const PreparedReport &r, const QString &path, const char *format, QString *error,
                  const ExportProgress &progress) {
    if (!QImageWriter::supportedImageFormats().contains(QByteArray(format))) {
        if (error)
            *error = QStringLiteral("Bu resim biçimi desteklenmiyor: %1").arg(QString::fromLatin1(format));
        return false;
    }
    const int n = std::max(1, r.pageCount());
    const QStringList files = imageFileNames(path, n);
    for (int i = 0; i < n; ++i) {
        QImage img = renderPageImage(r, i, kImageDpi);
        if (img.isNull()) { // an empty report still gives one blank picture
            // At 96 pixels to the inch, 210 x 297 mm drawn at 150 dpi comes to 1240 x 1754 pixels.
            img = QImage(qRound(mmToPx(210) * kImageDpi / 96), qRound(mmToPx(297) * kImageDpi / 96),
                         QImage::Format_RGB32);
            img.fill(Qt::white);
        }
        QImageWriter w(files[i], format);
        if (!w.write(img)) {
            if (error)
                *error = QStringLiteral("Resim yazılamadı: %1 (%2)").arg(files[i], w.errorString());
            return false;
        }
        if (!stepProgress(progress, i + 1, n, error))
            return false;
    }
    return true;
}

} // namespace rpt
