// The fill driven a few rows at a time, and the engine's public calls.
#include "LayoutEngine_p.h"

#include <limits>

namespace rpt {

using namespace layout;

// Only prepares the state: the first page is laid out by a later step(). The report is kept by
// pointer, so it must outlive the fill. A failed compile goes straight to Done, where step()
// returns true at once.
bool LayoutEngine::Impl::start(PreparedReport &report) {
    out = &report;
    report.clear();
    draft.clear();
    if (!compile()) {
        failed = true;
        phase = Phase::Done;
        return false;
    }
    // A report that prints its page total is filled twice, since the total is known only after the
    // first pass.
    passes = usesTotalPages() ? 2 : 1;
    pass = 1;
    phase = Phase::StartPass;
    return true;
}

void LayoutEngine::Impl::fail() {
    error = QStringLiteral("Rapor hazırlama iptal edildi");
    out->clearPages();
    draft.clearPages();
    failed = true;
    phase = Phase::Done;
}

// Fills until about rowBudget rows of the top-level bands are done; true when the fill has ended.
bool LayoutEngine::Impl::step(int rowBudget) {
    // Each turn makes one transition. Only Rows looks at the budget, so even step(0) can open a
    // page and begin a group.
    for (;;) {
        if (phase == Phase::Done)
            return true;
        if (cancelled) {
            fail();
            return true;
        }
        switch (phase) {
        case Phase::StartPass: {
            // With two passes, pass 1 counts: it fills the draft if keepDraft is set, otherwise it
            // sets countOnly. Pass 2 clears both flags and writes to out.
            const bool counting = pass < passes;
            drafting = counting && keepDraft;
            countOnly = counting && !drafting;
            target = drafting ? &draft : out;
            if (drafting) {
                // Same styles and pictures, so that the draft's items can be painted.
                draft = *out;
            }
            target->clearPages();
            pageNo = 0;
            rowCount = 0;
            rowsDone = 0;
            rowOverride.clear();
            pageIndex = 0;
            phase = Phase::StartPage;
            break;
        }
        case Phase::StartPage:
            if (pageIndex >= pages.size()) {
                // Saved before StartPass sets pageNo back to 0, so the last pass has the total
                // while it runs.
                totalPages = pageNo;
                if (pass < passes) {
                    ++pass;
                    phase = Phase::StartPass;
                    break;
                }
                drafting = false;
                draft.clear();
                phase = Phase::Done;
                // The result is ignored because the fill has already ended and can no longer be
                // cancelled.
                if (progress)
                    progress(rowsDone, rowsDone, pageNo);
                return true;
            }
            cp = &pages[pageIndex];
            // Aggregates start empty for each template page, so sums do not carry over from the
            // one before.
            for (AggState &a : aggs)
                a.clear();
            firstPageOfTemplate = pageNo + 1;
            newPage();
            groupIndex = 0;
            phase = Phase::StartGroup;
            break;
        case Phase::StartGroup:
            if (groupIndex >= cp->topGroups.size()) {
                printBand(cp->summary);
                finishPage(true);
                ++pageIndex;
                phase = Phase::StartPage;
            } else if (beginGroup(cp->topGroups[groupIndex], true, topRun)) {
                phase = Phase::Rows;
            } else {
                ++groupIndex;
            }
            break;
        case Phase::Rows:
            // Tested before the row is taken, so topRun keeps its place for the next call. With a
            // budget of 50, the call returns after 50 successful stepGroup() calls; ending a group
            // costs nothing, and the rest of the budget goes to the next group.
            if (rowBudget <= 0)
                return false;
            if (stepGroup(topRun)) {
                --rowBudget;
            } else {
                endGroup(topRun);
                ++groupIndex;
                phase = Phase::StartGroup;
            }
            break;
        case Phase::Done:
            return true;
        }
    }
}

LayoutEngine::LayoutEngine(const ReportTemplate &tmpl, const DataSourceMap &sources,
                           VariableCallback variables, ProgressCallback progress)
    : d(std::make_unique<Impl>(tmpl, sources, std::move(variables), std::move(progress))) {}

// Defined here because unique_ptr needs the complete Impl, which the public header only declares.
LayoutEngine::~LayoutEngine() = default;

bool LayoutEngine::run(PreparedReport &out, QString *error) {
    if (start(out, false, error))
        while (!step(std::numeric_limits<int>::max())) {
        }
    return finished(error);
}

bool LayoutEngine::start(PreparedReport &out, bool keepDraft, QString *error) {
    d->keepDraft = keepDraft;
    if (d->start(out))
        return true;
    if (error)
        *error = d->error;
    return false;
}

bool LayoutEngine::step(int rowBudget) {
    return d->step(rowBudget);
}

// Does nothing after Done, so a finished report keeps its pages.
void LayoutEngine::cancel() {
    if (d->phase != Phase::Done)
        d->fail();
}

bool LayoutEngine::isDone() const {
    return d->phase == Phase::Done;
}

bool LayoutEngine::finished(QString *error) const {
    const bool ok = d->phase == Phase::Done && !d->failed;
    if (!ok && error)
        *error = d->phase == Phase::Done ? d->error : QStringLiteral("Rapor hazırlanmadı");
    return ok;
}

bool LayoutEngine::isCounting() const {
    return d->phase != Phase::Done && d->pass < d->passes;
}

int LayoutEngine::pageTotal() const {
    return d->phase == Phase::Done ? (d->failed ? 0 : d->out->pageCount())
           : d->pass < d->passes   ? 0
                                   : d->totalPages;
}

int LayoutEngine::rowsDone() const {
    return d->rowsDone;
}

// Stays available through the last pass too, as the draft is cleared only when the fill ends. The
// engine owns the returned report.
const PreparedReport *LayoutEngine::draft() const {
    return d->phase != Phase::Done && d->keepDraft && d->draft.pageCount() ? &d->draft : nullptr;
}

} // namespace rpt
