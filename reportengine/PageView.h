#pragma once

#include "PreparedReport.h"

#include <QWidget>

namespace rpt {

// Shows one prepared page at a zoom factor.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(const PreparedReport &report, QWidget *parent = nullptr);

    int page() const { return m_page; }
    void setPage(int page);
    // Shows page index of another report, or an empty sheet for null (a page still being laid out).
    void setSource(const PreparedReport *report, int index);
    const PreparedReport *source() const { return m_report; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const PreparedReport *m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    static constexpr int kMargin = 12;
};

} // namespace rpt
