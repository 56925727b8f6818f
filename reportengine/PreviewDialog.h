#pragma once

#include "Exporters.h"
#include "PreparedReport.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace rpt {

class PageView;

// Modal print preview of a prepared report: page navigation, zoom, printing and exports.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(const PreparedReport &report, QWidget *parent = nullptr);

    int pageCount() const { return m_report.pageCount(); }
    int currentPage() const; // 0-based
    double zoom() const;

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
    // Writes without asking for a file; false with a message box when it fails.
    bool exportToFile(ExportFormat format, const QString &path);
    bool printTo(QPrinter &printer, int fromPage, int toPage);

private:
    void updateControls();
    void applyZoomChoice(int index);

    const PreparedReport &m_report;
    PageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageTotal = nullptr;
    QComboBox *m_zoomBox = nullptr;
};

} // namespace rpt
