#pragma once

#include "Exporters.h"
#include "PreparedReport.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class QComboBox;
class QLabel;
class QToolButton;
class QTreeWidget;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace rpt {

class BackgroundLayout;
class PageView;

// Modal print preview of a prepared report: page navigation, zoom, printing and exports.
//
// Export results are told without blocking: the status line below the page says where the file went
// (or why it failed) and a window-modal message box is opened, not executed, so that the preview's own
// event loop (and a test's) keeps running; the box is a child of the preview named "exportMessage".
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(const PreparedReport &report, QWidget *parent = nullptr);
    // A report still being laid out: pages appear as they are ready, drafts are replaced by their final
    // form, and printing and exports stay off until the whole report is ready. Closing the preview stops
    // the layout.
    explicit PreviewDialog(BackgroundLayout &layout, QWidget *parent = nullptr);
    ~PreviewDialog() override;

    // Pages that can be shown now; all of them once the report is complete.
    int pageCount() const;
    bool isComplete() const;
    int currentPage() const; // 0-based
    double zoom() const;
    // The text after the page number: the page total, or an ellipsis while it is not known.
    QString pageTotalText() const;
    QString statusText() const;

    // The base of the file name offered for exports; empty gives "Rapor".
    void setExportName(const QString &baseName);
    QString exportName() const { return m_exportName; }
    // "<last export folder>/<base name>.<suffix>"; the folder is the home folder until the first export.
    QString suggestedExportPath(ExportFormat format) const;

public slots:
    void setCurrentPage(int page);
    void setZoom(double zoom);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    void print();
    // Asks for a file name, then writes the report in the format with a progress indicator.
    void exportAs(ExportFormat format);

public:
    // Writes without asking for a file and tells the result; false when it fails or the report is not
    // complete yet.
    bool exportToFile(ExportFormat format, const QString &path);
    bool printTo(QPrinter &printer, int fromPage, int toPage);
    void done(int result) override;

private:
    void build();
    void updateControls();
    void applyZoomChoice(int index);
    void layoutProgressed();
    void layoutFinished(bool ok);
    void showView();
    void tell(QMessageBox::Icon icon, const QString &status, const QString &message);
    void showWarnings();

    const PreparedReport &m_report;
    QPointer<BackgroundLayout> m_layout;
    QString m_exportName = QStringLiteral("Rapor");
    QAction *m_printAct = nullptr;
    QToolButton *m_exportButton = nullptr;
    QLabel *m_status = nullptr;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageTotal = nullptr;
    QComboBox *m_zoomBox = nullptr;
    // What the template holds that the report could not print as written; hidden when there is none.
    QTreeWidget *m_warnings = nullptr;
};

} // namespace rpt
