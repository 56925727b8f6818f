/*
 * Shows a prepared report page by page and prints or exports it, either from a finished report or
 * while a BackgroundLayout is still filling it. Both constructors run build(). The current page
 * and zoom live in the PageView alone; setCurrentPage(), setZoom() and the layout's signals change
 * the view and then call updateControls() to bring the toolbar in line. Printing and exporting
 * depend on isComplete(), which is checked for the buttons and again in the methods. The report is
 * held by reference and has to outlive the dialog.
 */
#include "PreviewDialog.h"
#include "BackgroundLayout.h"
#include "PagePainter.h"
#include "PageView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rpt {

namespace {
const double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
// These two share the zoom box's item data with the real factors, so they must stay outside the
// range of kZoomSteps.
constexpr int kFitWidth = 100;
constexpr int kFitPage = 101;

// Where the last export went, for the rest of the run.
QString &lastExportFolder() {
    // One folder for all previews of the process; it stays empty until an export succeeds.
    static QString folder;
    return folder;
}

} // namespace

PreviewDialog::PreviewDialog(const PreparedReport &report, QWidget *parent)
    : QDialog(parent), m_report(report) {
    build();
}

PreviewDialog::PreviewDialog(BackgroundLayout &layout, QWidget *parent)
    : QDialog(parent), m_report(layout.report()), m_layout(&layout) {
    build();
    connect(&layout, &BackgroundLayout::progressed, this, &PreviewDialog::layoutProgressed);
    connect(&layout, &BackgroundLayout::finished, this, &PreviewDialog::layoutFinished);
    // A layout that finished before the connections were made will not signal again, so its result
    // is taken over by hand.
    if (layout.isFinished())
        layoutFinished(layout.succeeded());
    else
        layoutProgressed();
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::build() {
    setWindowTitle(QStringLiteral("Önizleme"));
    setModal(true);
    setSizeGripEnabled(true);
    resize(900, 760);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_printAct = bar->addAction(QStringLiteral("Yazdır"), this, &PreviewDialog::print);
    m_printAct->setObjectName(QStringLiteral("printAction"));
    m_printAct->setShortcut(QKeySequence::Print);

    m_exportButton = new QToolButton(bar);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_exportButton->setText(QStringLiteral("Dışa Aktar"));
    m_exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *exportMenu = new QMenu(m_exportButton);
    for (ExportFormat f : allExportFormats())
        exportMenu->addAction(exportTitle(f) + QStringLiteral("..."), this, [this, f] { exportAs(f); });
    m_exportButton->setMenu(exportMenu);
    bar->addWidget(m_exportButton);
    bar->addSeparator();

    bar->addAction(QStringLiteral("İlk Sayfa"), this, &PreviewDialog::firstPage)
        ->setShortcut(Qt::CTRL | Qt::Key_Home);
    bar->addAction(QStringLiteral("Önceki Sayfa"), this, &PreviewDialog::previousPage)
        ->setShortcut(Qt::Key_PageUp);
    bar->addWidget(new QLabel(QStringLiteral(" Sayfa "), bar));
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    bar->addWidget(m_pageBox);
    m_pageTotal = new QLabel(bar);
    m_pageTotal->setObjectName(QStringLiteral("pageTotal"));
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

    m_view = new PageView(m_report);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    m_warnings = new QTreeWidget(this);
    m_warnings->setObjectName(QStringLiteral("warningsPanel"));
    m_warnings->setHeaderLabels({QStringLiteral("Nesne"), QStringLiteral("İçerik"), QStringLiteral("Neden")});
    m_warnings->setRootIsDecorated(false);
    m_warnings->setMaximumHeight(140);
    m_warnings->hide();
    layout->addWidget(m_warnings);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setContentsMargins(6, 2, 6, 2);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);

    // The box counts pages from 1, the view from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    // activated fires only on a choice by the user, so updateControls() can set the index without
    // starting another zoom.
    connect(m_zoomBox, &QComboBox::activated, this, &PreviewDialog::applyZoomChoice);
    // Index 3 is the factor 1.0, the zoom a new PageView starts with.
    m_zoomBox->setCurrentIndex(3);
    // Comes last because it reaches the view, the scroll area and, through updateControls(), the
    // toolbar's widgets and actions.
    setCurrentPage(0);
    showWarnings();
}

// Rebuilds the panel from scratch, so it can run again when the layout finishes and more warnings
// may have come in.
void PreviewDialog::showWarnings() {
    const QVector<ReportWarning> &list = m_report.warnings();
    m_warnings->clear();
    for (const ReportWarning &w : list)
        m_warnings->addTopLevelItem(new QTreeWidgetItem({w.object, w.text, w.reason}));
    m_warnings->setHeaderLabels({QStringLiteral("Nesne (%1 uyarı: yazdırılamayanlar)").arg(list.size()),
                                 QStringLiteral("İçerik"), QStringLiteral("Neden")});
    m_warnings->setVisible(!list.isEmpty());
    if (!list.isEmpty())
        m_warnings->resizeColumnToContents(0);
}

int PreviewDialog::currentPage() const {
    return m_view->page();
}
double PreviewDialog::zoom() const {
    return m_view->zoom();
}

// While the layout runs, only the pages it reports as ready count; after that the report itself is
// asked.
int PreviewDialog::pageCount() const {
    return m_layout && !m_layout->isFinished() ? m_layout->pagesReady() : m_report.pageCount();
}

// A layout that failed or was stopped never becomes complete, so its pages can be viewed but not
// printed or exported.
bool PreviewDialog::isComplete() const {
    return !m_layout || (m_layout->isFinished() && m_layout->succeeded());
}

QString PreviewDialog::pageTotalText() const {
    return m_pageTotal->text().trimmed();
}

QString PreviewDialog::statusText() const {
    return m_status->text();
}

// Brings any index into range, which the navigation slots rely on: previousPage() on the first
// page passes -1 and stays at 0, and lastPage() without pages passes -1 and also gets 0.
void PreviewDialog::setCurrentPage(int page) {
    page = pageCount() == 0 ? 0 : std::clamp(page, 0, pageCount() - 1);
    // A null report from the layout is allowed here: the view then shows an empty sheet.
    m_view->setSource(m_layout ? m_layout->reportForPage(page) : &m_report, page);
    m_scroll->verticalScrollBar()->setValue(0);
    updateControls();
}

// The shown page may have just been laid out, or its draft replaced by the final page.
void PreviewDialog::showView() {
    const int page = pageCount() == 0 ? 0 : std::min(currentPage(), pageCount() - 1);
    const PreparedReport *source = m_layout ? m_layout->reportForPage(page) : &m_report;
    // Unlike setCurrentPage(), this leaves the scroll position alone, so a reader is not thrown
    // back to the top each time the layout makes progress.
    if (source != m_view->source() || page != currentPage())
        m_view->setSource(source, page);
}

void PreviewDialog::layoutProgressed() {
    if (!m_layout)
        return;
    showView();
    const int ready = pageCount();
    m_status->setText(QStringLiteral("Rapor hazırlanıyor… %1 sayfa").arg(ready));
    updateControls();
}

// On failure the layout's error stays in the status line and the print and export controls stay
// disabled; success clears the progress text.
void PreviewDialog::layoutFinished(bool ok) {
    showView();
    showWarnings();
    m_status->setText(ok || !m_layout ? QString() : m_layout->error());
    updateControls();
}

// Accepting, rejecting and closing the window all end here, so this is the one place that has to
// stop the layout.
void PreviewDialog::done(int result) {
    // Nothing reads the data sources once the preview is gone.
    if (m_layout)
        m_layout->cancel();
    QDialog::done(result);
}

void PreviewDialog::setZoom(double zoom) {
    m_view->setZoom(zoom);
    updateControls();
}

void PreviewDialog::updateControls() {
    // Changing the range or value would emit valueChanged, and the connected setCurrentPage()
    // would scroll to the top and call back into here.
    const QSignalBlocker block(m_pageBox);
    const int count = pageCount();
    m_pageBox->setRange(count ? 1 : 0, count);
    m_pageBox->setValue(count ? currentPage() + 1 : 0);
    // The total may differ from the count of ready pages: with 3 pages ready and a pageTotal() of
    // 12 the box goes up to 3 and the label says 12. A total of 0 shows as an ellipsis until the
    // report is complete, when it really means no pages.
    int total = count;
    if (m_layout && !m_layout->isFinished())
        total = m_layout->pageTotal();
    m_pageTotal->setText(total > 0 || isComplete() ? QStringLiteral(" / %1 ").arg(total)
                                                   : QStringLiteral(" / … "));
    m_printAct->setEnabled(isComplete());
    m_exportButton->setEnabled(isComplete());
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
    setCurrentPage(pageCount() - 1);
}

void PreviewDialog::zoomIn() {
    // Goes to the next larger step even from a factor between steps: 0.8 becomes 1.0. The
    // tolerance keeps a factor that equals a step but for rounding from counting as smaller than
    // it. At 4.0 or above nothing changes.
    for (double z : kZoomSteps)
        if (z > zoom() + 1e-6) {
            setZoom(z);
            return;
        }
}

void PreviewDialog::zoomOut() {
    // Walks the steps from the largest down, so the first hit is the nearest smaller one: 0.8
    // becomes 0.75.
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < zoom() - 1e-6) {
            setZoom(*it);
            return;
        }
}

void PreviewDialog::fitWidth() {
    const QSize page = m_view->sizeHint();
    const double avail = m_scroll->viewport()->width() - 30;
    // Scales the current zoom by the ratio of free width to page width. The 24 taken off is twice
    // PageView's margin of 12, which does not grow with the zoom. With a hint 824 wide at zoom 1.0
    // and a viewport of 1030, the result is 1000 / 800 = 1.25.
    setZoom(zoom() * avail / std::max(1, page.width() - 24));
}

void PreviewDialog::fitPage() {
    const QSize page = m_view->sizeHint();
    const double zw = (m_scroll->viewport()->width() - 30.0) / std::max(1, page.width() - 24);
    const double zh = (m_scroll->viewport()->height() - 30.0) / std::max(1, page.height() - 24);
    // The smaller ratio wins, so that the page fits in both directions.
    setZoom(zoom() * std::min(zw, zh));
}

void PreviewDialog::applyZoomChoice(int index) {
    const double v = m_zoomBox->itemData(index).toDouble();
    // Whole numbers such as 100 and 101 are exact as double, so comparing with == works.
    if (v == kFitWidth)
        fitWidth();
    else if (v == kFitPage)
        fitPage();
    else
        setZoom(v);
}

// Pages are counted from 1 and both ends are included; a toPage of 0 or less means the last page.
// Of 10 pages, 0 to 0 prints all and 8 to 20 prints 8 to 10, while 12 to 15 leaves nothing to
// print and returns true. False means an incomplete report or a painter that could not start or
// end properly.
bool PreviewDialog::printTo(QPrinter &printer, int fromPage, int toPage) {
    if (!isComplete())
        return false; // never a part of a report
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
    // The first page's size has to be set before the painter begins, as that opens the first page.
    printer.setPageSize(QPageSize(m_report.page(fromPage - 1).paperMm(), QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    PagePainter pages(m_report);
    for (int i = fromPage - 1; i < toPage; ++i) {
        if (i > fromPage - 1) {
            // A new size applies from the next page on, so it is set before newPage(); pages of
            // one report may differ in size.
            printer.setPageSize(QPageSize(m_report.page(i).paperMm(), QPageSize::Millimeter));
            printer.newPage();
        }
        // Items are placed at 96 pixels per inch; a printer at 1200 dots per inch needs a scale of
        // 12.5.
        pages.paint(painter, i, printer.resolution() / 96.0);
        // Counts printed pages from 1: for pages 3 to 5, i runs from 2 to 4 and the value from 1
        // to 3, the dialog's maximum.
        progress.setValue(i - fromPage + 2);
        if (progress.wasCanceled()) {
            printer.abort();
            break;
        }
    }
    return painter.end();
}

void PreviewDialog::print() {
    if (!isComplete())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Without the lower bound of 1, a report with no pages would ask for the range 1 to 0.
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
        // The view's index counts from 0, printTo() from 1.
        from = to = currentPage() + 1;
    }
    if (!printTo(printer, from, to))
        QMessageBox::warning(this, QStringLiteral("Yazdır"), QStringLiteral("Rapor yazıcıya gönderilemedi."));
}

void PreviewDialog::setExportName(const QString &baseName) {
    m_exportName = safeFileName(baseName, QStringLiteral("Rapor"));
}

QString PreviewDialog::suggestedExportPath(ExportFormat format) const {
    const QString folder = lastExportFolder().isEmpty() ? QDir::homePath() : lastExportFolder();
    return QDir(folder).filePath(m_exportName + QLatin1Char('.') + exportSuffix(format));
}

void PreviewDialog::exportAs(ExportFormat format) {
    if (!isComplete())
        return;
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Dışa Aktar"), suggestedExportPath(format),
                                     exportFilter(format), nullptr, QFileDialog::DontConfirmOverwrite);
    // The path is empty when the file dialog was cancelled.
    if (!path.isEmpty())
        exportToFile(format, path);
}

bool PreviewDialog::exportToFile(ExportFormat format, const QString &path) {
    if (!isComplete())
        return false;
    QProgressDialog progress(QStringLiteral("Dışa aktarılıyor..."), QStringLiteral("İptal"), 0,
                             std::max(1, m_report.pageCount()), this);
    progress.setWindowTitle(QStringLiteral("Dışa Aktar"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    QString error;
    // Returning false from the callback is how a press on the cancel button reaches the exporter.
    const bool ok = exportReport(m_report, format, path, &error, [&](int done, int) {
        progress.setValue(done);
        return !progress.wasCanceled();
    });
    // Has to be read before reset(), which clears the cancelled state; otherwise a cancelled
    // export would be told as a failure.
    const bool cancelled = progress.wasCanceled();
    progress.reset();
    if (ok) {
        const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        // Remembered only after success, so a failed export does not change the folder offered
        // next time.
        lastExportFolder() = QFileInfo(path).absolutePath();
        tell(QMessageBox::Information, QStringLiteral("Rapor kaydedildi: %1").arg(shown),
             QStringLiteral("Rapor kaydedildi:\n%1").arg(shown));
    } else if (!cancelled) {
        tell(QMessageBox::Warning, error, error);
    }
    return ok;
}

void PreviewDialog::tell(QMessageBox::Icon icon, const QString &status, const QString &message) {
    m_status->setText(status);
    // At most one result box stays open. The old one is renamed first because deletion on close is
    // deferred, and until then a search by name could still find it instead of the new box.
    for (QMessageBox *old : findChildren<QMessageBox *>(QStringLiteral("exportMessage"))) {
        old->setObjectName(QString());
        old->close();
    }
    auto *box = new QMessageBox(icon, QStringLiteral("Dışa Aktar"), message, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("exportMessage"));
    // open() returns at once and nobody keeps the pointer, so the box has to delete itself.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
    box->open();
}

} // namespace rpt
