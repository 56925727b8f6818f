#include "PreviewDialog.h"
#include "PagePainter.h"
#include "PageView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rpt {

namespace {
const double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
constexpr int kFitWidth = 100;
constexpr int kFitPage = 101;
} // namespace

PreviewDialog::PreviewDialog(const PreparedReport &report, QWidget *parent)
    : QDialog(parent), m_report(report) {
    setWindowTitle(QStringLiteral("Önizleme"));
    setModal(true);
    setSizeGripEnabled(true);
    resize(900, 760);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *printAct = bar->addAction(QStringLiteral("Yazdır"), this, &PreviewDialog::print);
    printAct->setObjectName(QStringLiteral("printAction"));
    printAct->setShortcut(QKeySequence::Print);

    auto *exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setText(QStringLiteral("Dışa Aktar"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *exportMenu = new QMenu(exportButton);
    for (ExportFormat f : allExportFormats())
        exportMenu->addAction(exportTitle(f) + QStringLiteral("..."), this, [this, f] { exportAs(f); });
    exportButton->setMenu(exportMenu);
    bar->addWidget(exportButton);
    bar->addSeparator();

    bar->addAction(QStringLiteral("İlk Sayfa"), this, &PreviewDialog::firstPage)
        ->setShortcut(Qt::CTRL | Qt::Key_Home);
    bar->addAction(QStringLiteral("Önceki Sayfa"), this, &PreviewDialog::previousPage)
        ->setShortcut(Qt::Key_PageUp);
    bar->addWidget(new QLabel(QStringLiteral(" Sayfa "), bar));
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setRange(report.pageCount() ? 1 : 0, std::max(0, report.pageCount()));
    bar->addWidget(m_pageBox);
    m_pageTotal = new QLabel(QStringLiteral(" / %1 ").arg(report.pageCount()), bar);
    bar->addWidget(m_pageTotal);
    bar->addAction(QStringLiteral("Sonraki Sayfa"), this, &PreviewDialog::nextPage)
        ->setShortcut(Qt::Key_PageDown);
    bar->addAction(QStringLiteral("Son Sayfa"), this, &PreviewDialog::lastPage)
        ->setShortcut(Qt::CTRL | Qt::Key_End);
    bar->addSeparator();

    bar->addAction(QStringLiteral("Yakınlaştır"), this, &PreviewDialog::zoomIn)
        ->setShortcut(QKeySequence::ZoomIn);
    bar->addAction(QStringLiteral("Uzaklaştır"), this, &PreviewDialog::zoomOut)
        ->setShortcut(QKeySequence::ZoomOut);
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    for (double z : kZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%%1").arg(qRound(z * 100)), z);
    m_zoomBox->addItem(QStringLiteral("Sayfa Genişliği"), kFitWidth);
    m_zoomBox->addItem(QStringLiteral("Tam Sayfa"), kFitPage);
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    QAction *closeAct = bar->addAction(QStringLiteral("Kapat"), this, &QDialog::accept);
    closeAct->setObjectName(QStringLiteral("closeAction"));

    m_view = new PageView(report);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    connect(m_zoomBox, &QComboBox::activated, this, &PreviewDialog::applyZoomChoice);
    m_zoomBox->setCurrentIndex(3);
    setCurrentPage(0);
}

int PreviewDialog::currentPage() const {
    return m_view->page();
}
double PreviewDialog::zoom() const {
    return m_view->zoom();
}

void PreviewDialog::setCurrentPage(int page) {
    if (m_report.pageCount() == 0)
        page = 0;
    else
        page = std::clamp(page, 0, m_report.pageCount() - 1);
    m_view->setPage(page);
    m_scroll->verticalScrollBar()->setValue(0);
    updateControls();
}

void PreviewDialog::setZoom(double zoom) {
    m_view->setZoom(zoom);
    updateControls();
}

void PreviewDialog::updateControls() {
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(m_report.pageCount() ? currentPage() + 1 : 0);
    const QSignalBlocker blockZoom(m_zoomBox);
    const int idx = m_zoomBox->findData(zoom());
    if (idx >= 0)
        m_zoomBox->setCurrentIndex(idx);
    else
        m_zoomBox->setEditText(QStringLiteral("%%1").arg(qRound(zoom() * 100)));
}

void PreviewDialog::firstPage() {
    setCurrentPage(0);
}
void PreviewDialog::previousPage() {
    setCurrentPage(currentPage() - 1);
}
void PreviewDialog::nextPage() {
    setCurrentPage(currentPage() + 1);
}
void PreviewDialog::lastPage() {
    setCurrentPage(m_report.pageCount() - 1);
}

void PreviewDialog::zoomIn() {
    for (double z : kZoomSteps)
        if (z > zoom() + 1e-6) {
            setZoom(z);
            return;
        }
}

void PreviewDialog::zoomOut() {
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < zoom() - 1e-6) {
            setZoom(*it);
            return;
        }
}

void PreviewDialog::fitWidth() {
    const QSize page = m_view->sizeHint();
    const double avail = m_scroll->viewport()->width() - 30;
    setZoom(zoom() * avail / std::max(1, page.width() - 24));
}

void PreviewDialog::fitPage() {
    const QSize page = m_view->sizeHint();
    const double zw = (m_scroll->viewport()->width() - 30.0) / std::max(1, page.width() - 24);
    const double zh = (m_scroll->viewport()->height() - 30.0) / std::max(1, page.height() - 24);
    setZoom(zoom() * std::min(zw, zh));
}

void PreviewDialog::applyZoomChoice(int index) {
    const double v = m_zoomBox->itemData(index).toDouble();
    if (v == kFitWidth)
        fitWidth();
    else if (v == kFitPage)
        fitPage();
    else
        setZoom(v);
}

bool PreviewDialog::printTo(QPrinter &printer, int fromPage, int toPage) {
    printer.setFullPage(true);
    const int n = m_report.pageCount();
    fromPage = std::max(1, fromPage);
    toPage = toPage <= 0 ? n : std::min(toPage, n);
    if (n == 0 || fromPage > toPage)
        return true;
    QProgressDialog progress(QStringLiteral("Yazdırılıyor..."), QStringLiteral("İptal"), 0,
                             toPage - fromPage + 1, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    printer.setPageSize(QPageSize(m_report.page(fromPage - 1).paperMm(), QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int i = fromPage - 1; i < toPage; ++i) {
        if (i > fromPage - 1) {
            printer.setPageSize(QPageSize(m_report.page(i).paperMm(), QPageSize::Millimeter));
            printer.newPage();
        }
        paintPage(painter, m_report, i, printer.resolution() / 96.0);
        progress.setValue(i - fromPage + 2);
        if (progress.wasCanceled()) {
            printer.abort();
            break;
        }
    }
    return painter.end();
}

void PreviewDialog::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, std::max(1, m_report.pageCount()));
    QPrintDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("Yazdır"));
    dlg.setMinMax(1, std::max(1, m_report.pageCount()));
    if (dlg.exec() != QDialog::Accepted)
        return;
    int from = 1, to = m_report.pageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = currentPage() + 1;
    }
    if (!printTo(printer, from, to))
        QMessageBox::warning(this, QStringLiteral("Yazdır"), QStringLiteral("Rapor yazıcıya gönderilemedi."));
}

void PreviewDialog::exportAs(ExportFormat format) {
    const QString suggested = QDir::home().filePath(QStringLiteral("Rapor.") + exportSuffix(format));
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Dışa Aktar"), suggested, exportFilter(format),
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        exportToFile(format, path);
}

bool PreviewDialog::exportToFile(ExportFormat format, const QString &path) {
    QProgressDialog progress(QStringLiteral("Dışa aktarılıyor..."), QStringLiteral("İptal"), 0,
                             std::max(1, m_report.pageCount()), this);
    progress.setWindowTitle(QStringLiteral("Dışa Aktar"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    QString error;
    const bool ok = exportReport(m_report, format, path, &error, [&](int done, int) {
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    progress.reset();
    if (!ok && !progress.wasCanceled())
        QMessageBox::warning(this, QStringLiteral("Dışa Aktar"), error);
    return ok;
}

} // namespace rpt
