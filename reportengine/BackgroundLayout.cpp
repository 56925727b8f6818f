#include "BackgroundLayout.h"

#include <QElapsedTimer>

namespace rpt {

namespace {
int g_fixedSliceRows = 0;
// A slice long enough to fill a fair share of rows, short enough that scrolling stays smooth.
constexpr qint64 kSliceMs = 40;
// The first slice may finish a small report before the preview opens, so that it opens complete.
constexpr qint64 kFirstSliceMs = 100;
// ...but the preview opens by then even when the first page needs more rows than that.
constexpr qint64 kFirstSliceLimitMs = 250;
constexpr int kRowsPerCheck = 32;
} // namespace

BackgroundLayout::BackgroundLayout(const ReportTemplate &tmpl, const DataSourceMap &sources,
                                   VariableCallback variables, ProgressCallback progress, PreparedReport &out,
                                   QObject *parent)
    : QObject(parent), m_engine(tmpl, sources, std::move(variables), std::move(progress)), m_out(out) {
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &BackgroundLayout::runSlice);
}

BackgroundLayout::~BackgroundLayout() {
    m_timer.stop();
    if (!m_engine.isDone())
        m_engine.cancel();
}

void BackgroundLayout::setFixedSliceRows(int rows) {
    g_fixedSliceRows = std::max(0, rows);
}

bool BackgroundLayout::firstPageReady() const {
    // pagesReady() counts only pages no longer growing.
    return m_engine.isDone() || pagesReady() >= 1;
}

bool BackgroundLayout::start(QString *error) {
    if (!m_engine.start(m_out, true, error))
        return false;
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    if (g_fixedSliceRows > 0) {
        while (!done && !firstPageReady())
            done = m_engine.step(g_fixedSliceRows);
    } else {
        while (!done) {
            done = m_engine.step(kRowsPerCheck);
            const qint64 ms = clock.elapsed();
            if (ms >= kFirstSliceLimitMs || (ms >= kFirstSliceMs && firstPageReady()))
                break;
        }
    }
    if (done)
        return m_engine.finished(error);
    m_running = true;
    m_timer.start();
    return true;
}

void BackgroundLayout::runSlice() {
    bool done = false;
    if (g_fixedSliceRows > 0) {
        done = m_engine.step(g_fixedSliceRows);
    } else {
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < kSliceMs)
            done = m_engine.step(kRowsPerCheck);
    }
    if (done)
        complete();
    else
        emit progressed();
}

void BackgroundLayout::complete() {
    m_timer.stop();
    m_running = false;
    emit progressed();
    emit finished(m_engine.finished());
}

void BackgroundLayout::cancel() {
    if (!m_running)
        return;
    m_engine.cancel();
    complete();
}

QString BackgroundLayout::error() const {
    QString e;
    m_engine.finished(&e);
    return e;
}

// The page a pass is filling may still grow; it is shown once the next one has begun.
int BackgroundLayout::finalPagesReady() const {
    if (m_engine.isDone())
        return m_out.pageCount();
    if (m_engine.isCounting())
        return 0;
    return std::max(0, m_out.pageCount() - 1);
}

int BackgroundLayout::pagesReady() const {
    int n = finalPagesReady();
    if (const PreparedReport *draft = m_engine.draft())
        n = std::max(n, m_engine.isCounting() ? draft->pageCount() - 1 : draft->pageCount());
    return n;
}

const PreparedReport *BackgroundLayout::reportForPage(int index) const {
    if (index < 0 || index >= pagesReady())
        return nullptr;
    if (index < finalPagesReady())
        return &m_out;
    return m_engine.draft();
}

int BackgroundLayout::pageTotal() const {
    return m_engine.pageTotal();
}

} // namespace rpt
