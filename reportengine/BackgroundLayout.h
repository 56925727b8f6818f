#pragma once

#include "LayoutEngine.h"

#include <QObject>
#include <QTimer>

namespace rpt {

// Fills a report on the GUI thread in short slices between events, so that a preview can show the first
// pages at once while the rest is laid out. Hosts' data sources read their database lazily and belong
// to this thread, which is why no worker thread is used. Destroying it stops an unfinished fill.
class BackgroundLayout : public QObject {
    Q_OBJECT
public:
    BackgroundLayout(const ReportTemplate &tmpl, const DataSourceMap &sources, VariableCallback variables,
                     ProgressCallback progress, PreparedReport &out, QObject *parent = nullptr);
    ~BackgroundLayout() override;

    // Compiles the template and fills until the first page is complete (small reports to the end);
    // false with a message when the report cannot be filled. The rest follows from the event loop.
    bool start(QString *error = nullptr);
    // Stops an unfinished fill and leaves the report without pages; emits finished(false).
    void cancel();

    bool isRunning() const { return m_running; }
    bool isFinished() const { return m_engine.isDone(); }
    bool succeeded() const { return m_engine.finished(); }
    QString error() const;

    // Pages that can be shown: the final ones first, then those of the draft still to be redone.
    int pagesReady() const;
    // The report holding page index, or null when it is not laid out yet.
    const PreparedReport *reportForPage(int index) const;
    // The page total once known, else 0.
    int pageTotal() const;
    const PreparedReport &report() const { return m_out; }

    // Fixed slices of so many rows instead of timed ones, for tests that step the fill; 0 restores
    // timed slices.
    static void setFixedSliceRows(int rows);

signals:
    // After every slice.
    void progressed();
    void finished(bool ok);

private:
    void runSlice();
    bool firstPageReady() const;
    int finalPagesReady() const;
    void complete();

    LayoutEngine m_engine;
    PreparedReport &m_out;
    QTimer m_timer;
    bool m_running = false;
};

} // namespace rpt
