#pragma once

// The layout engine's inner parts: the template compiled into pages, bands and objects, and the state of
// a fill, shared by the files that compile, evaluate, place and drive it.
#include "Expression.h"
#include "Format.h"
#include "LayoutEngine.h"
#include "TextWrap.h"

#include <QSet>
#include <QStringList>
#include <vector>

namespace rpt {

namespace layout {

enum class Stretch { None, Grow, MaxHeight };

struct Segment {
    bool isExpression = false;
    QString text;
    Expression expr;
    bool hasFormat = false; // written after '#' in the expression
    DisplayFormat format;
};

enum class Align { None, Left, Right, Center, Width, Bottom, Client };

struct CObject {
    ObjectType type = ObjectType::None;
    QString name;
    QRectF rect;
    int style = 0;
    std::vector<Segment> segments;
    bool hasExpressions = false;
    DisplayFormat format;
    bool wordWrap = true;
    Stretch stretch = Stretch::None;
    bool usesTotalPages = false;
    PreparedItem::Kind kind = PreparedItem::Text;
    int image = -1;
    QString staticText; // wrapped text of a memo without expressions
    bool staticReady = false;
    Align align = Align::None;
    QString richText, richPlain; // a rich text object: its HTML, and its plain text when it has no HTML
    int id = 0;                  // numbers the objects of the template from 1
    // A memo printing only SUM of what another memo prints in the summed data band: that
    // memo's id and the aggregate, so that a spreadsheet can add up the cells.
    int sumOfColumn = 0;
    int sumAggregate = -1;
};

struct CBand {
    BandType type = BandType::None;
    QString name;
    double top = 0, height = 0;
    std::vector<CObject> objects;
    ReportDataSource *ds = nullptr;
    bool hasDataSetName = false;
    int rowCount = 1;
    Expression condition;
    bool reprint = false, startNewPage = false, printOnFirst = true, printOnLast = true;
    bool showsAggregates = false; // its own memos print aggregate values
    int group = -1, level = -1;
    QString childName;
    int child = -1;                 // the band printed right after this one
    bool visible = true;            // false: kept only to print its child
    bool columnar = false;          // takes one page column, not the whole width
    BandType role = BandType::None; // its own type; for a child band, that of the band it follows
};

struct DataGroup {
    int band = -1;
    int header = -1, footer = -1;
    std::vector<int> groupHeaders, groupFooters; // by level, outermost first
    std::vector<int> details;
    int line = 0;
};

struct CPage {
    QSizeF paperMm;
    double left = 0, top = 0, bottom = 0, right = 0;
    std::vector<double> columnX; // page columns: left edges from the left margin; one column: empty
    int frameStyle = -1;         // the frame around the printable area, when the page has one
    // Continuous paper (a roll): one page as long as its content, the page footer right
    // after it.
    bool endless = false;
    std::vector<CBand> bands;
    std::vector<DataGroup> groups;
    std::vector<int> topGroups;
    int title = -1, pageHeader = -1, pageFooter = -1, summary = -1;
    std::vector<std::vector<int>> aggsByBand;
};

enum class Reset { Never, Group, GroupLevel, Page };

struct AggState {
    AggregateCall *call = nullptr;
    Reset reset = Reset::Never;
    int group = -1, level = -1;
    double sum = 0;
    qint64 count = 0;
    QVariant min, max;
    int firstRow = 0, lastRow = 0; // the data rows fed since the last reset
    void clear() {
        sum = 0;
        count = 0;
        min = max = QVariant();
        firstRow = lastRow = 0;
    }
};

struct Measured {
    std::vector<PreparedItem> items;
    double height = 0;
};

// One pass of a data band over its rows, kept outside the call stack so that a top-level band can be
// filled a few rows at a time.
struct GroupRun {
    int group = -1;
    bool topLevel = false;
    ReportDataSource *ds = nullptr;
    bool hadOverride = false;
    int savedRow = -1;
    QStringList prev;
    int row = 0;
};

enum class Phase { StartPass, StartPage, StartGroup, Rows, Done };

} // namespace layout

struct LayoutEngine::Impl : EvalContext {
    const ReportTemplate &tmpl;
    DataSourceMap sources;
    VariableCallback vars;
    ProgressCallback progress;

    std::vector<layout::CPage> pages;
    std::vector<layout::AggState> aggs;
    PreparedReport *out = nullptr;    // styles and pictures, and the pages of the last pass
    PreparedReport *target = nullptr; // where the pages of this pass go
    PreparedReport draft;             // pages of the counting pass when they are wanted
    bool keepDraft = false;
    bool drafting = false; // filling the draft: the page total is not known yet
    bool totalUnknown = false;
    QString error;

    // Where a step-wise fill stands.
    layout::Phase phase = layout::Phase::StartPass;
    int pass = 1, passes = 1;
    size_t pageIndex = 0, groupIndex = 0;
    layout::GroupRun topRun;
    bool failed = false;

    // Filling state.
    bool countOnly = false;
    bool cancelled = false;
    int pageNo = 0, totalPages = 0, firstPageOfTemplate = 0;
    int objectCount = 0;
    // The data row being printed: its band and its number (from 1 in each pass).
    const layout::CBand *feedingBand = nullptr;
    int feedingRow = 0, rowCount = 0;
    PreparedPage *page = nullptr;
    layout::CPage *cp = nullptr;
    double y = 0, bottomLimit = 0, contentTop = 0;
    int column = 0;             // the next page column of the current row
    double columnRowHeight = 0; // the tallest band of that row so far
    std::vector<int> active;
    QHash<ReportDataSource *, int> rowOverride;
    QHash<QString, ReportDataSource *> sourceByName;
    QHash<ReportDataSource *, QHash<QString, int>> fieldCache;
    QSet<QString> warnedNames;
    int rowsDone = 0, rowsExpected = 0;
    WrapMetrics metrics;

    Impl(const ReportTemplate &t, const DataSourceMap &s, VariableCallback v, ProgressCallback p)
        : tmpl(t), sources(s), vars(std::move(v)), progress(std::move(p)) {}

    // ---- compiling (LayoutCompile.cpp) ------------------------------------------------------------
    void warnUnknownAttributes(const TemplateNode &n);
    void warn(const QString &object, const QString &text, const QString &reason);
    void compileSegments(const QString &text, layout::CObject &o, const DisplayFormat &memoFormat);
    bool compileObject(const TemplateNode &node, layout::CObject &o, const TemplateNode &parentFont);
    bool compileBand(const TemplateNode &n, layout::CBand &b, const TemplateNode &pageFont, double width);
    void buildStructure(layout::CPage &p);
    int findBand(const layout::CPage &p, const QString &name) const;
    void linkChildren(layout::CPage &p, const QSet<QString> &namedByHidden);
    bool compile();
    bool usesTotalPages() const;

    // ---- evaluation and aggregates (LayoutEvaluation.cpp) -----------------------------------------
    void registerAggregates(layout::CPage &p);
    QVariant fieldValue(const QString &dataset, const QString &field) override;
    QVariant variable(const QString &name) override;
    QVariant aggregateValue(int id) override;
    void feedAggregates(int band);
    void resetAggregates(layout::Reset kind, int group = -1, int level = -1);

    // ---- band placement (LayoutBands.cpp) ---------------------------------------------------------
    QString memoText(layout::CObject &o, bool &hasNumber, double &number);
    layout::Measured measure(layout::CBand &b);
    void endColumnRow();
    void place(const layout::Measured &m, bool columnar = false);
    void printRaw(int bi);
    layout::Measured measureCell(layout::CBand &b);
    void printBand(int bi, bool feed = false);

    // ---- pages (LayoutPages.cpp) ------------------------------------------------------------------
    double chainHeight(int bi) const;
    void newPage();
    void finishPage(bool last);

    // ---- data rows (LayoutRows.cpp) ---------------------------------------------------------------
    bool rowExists(const layout::CBand &b, int row);
    QStringList groupValues(const layout::DataGroup &g);
    void setRow(ReportDataSource *ds, int row);
    void reportProgress();
    bool beginGroup(int gi, bool topLevel, layout::GroupRun &r);
    bool stepGroup(layout::GroupRun &r);
    void endGroup(layout::GroupRun &r);
    void runGroup(int gi, bool topLevel);

    // ---- the fill, step by step (LayoutEngine.cpp) ------------------------------------------------
    bool start(PreparedReport &report);
    void fail();
    bool step(int rowBudget);
};

} // namespace rpt
