#pragma once

#include "TemplateModel.h"

#include <QWidget>

namespace rpt {

// What is selected on the design page: a band, an object in a band, or nothing (the page).
struct DesignSelection {
    int band = -1;   // index among the page's children
    int object = -1; // index among the band's children
    bool operator==(const DesignSelection &o) const = default;
};

// The page with its bands and objects; edits them with the mouse and the keyboard.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    DesignCanvas(ReportTemplate &doc, QWidget *parent = nullptr);

    void setPageIndex(int page);
    int pageIndex() const { return m_page; }
    TemplateNode *pageNode();
    DesignSelection selection() const { return m_sel; }
    void setSelection(const DesignSelection &sel);
    TemplateNode *selectedNode();
    // Moves (or, with resize, grows) the selection by whole pixels as one edit.
    void nudge(int dx, int dy, bool resize);
    QSize sizeHint() const override;
    // Where a band starts on the widget, for tests and drops.
    QPointF bandOrigin(int band);

signals:
    void selectionChanged();
    // The document was changed; before is the root as it was, text names the edit.
    void edited(const rpt::TemplateNode &before, const QString &text);
    void fieldDropped(const QString &text, int band, QPointF posInBand);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    enum class Drag { None, MoveObject, ResizeObject, MoveBand, ResizeBand };
    struct Hit {
        DesignSelection sel;
        Drag drag = Drag::None;
    };
    Hit hitTest(QPointF pos);
    QRectF bandRect(const TemplateNode &band) const;
    QRectF objectRect(const TemplateNode &band, const TemplateNode &obj) const;
    QRectF paperRect() const;
    double margin(const char *name) const;

    ReportTemplate &m_doc;
    int m_page = 0;
    DesignSelection m_sel;
    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    QRectF m_startGeometry;
    TemplateNode m_before;
    bool m_changed = false;
};

} // namespace rpt
