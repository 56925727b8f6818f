#include "TextGrid.h"

#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>
#include <map>

namespace rpt {

namespace {
// Left edges this close start one column; tops this close make one row.
constexpr double kSameEdge = 3.0;
constexpr double kSameRow = 3.0;

bool isTextItem(const PreparedItem &it) {
    return it.kind == PreparedItem::Text || it.kind == PreparedItem::RichText;
}

// Text exports take rich text without its formatting.
PreparedItem plainText(const PreparedItem &it) {
    PreparedItem plain = it;
    if (it.kind == PreparedItem::RichText) {
        plain.kind = PreparedItem::Text;
        plain.text = QTextDocumentFragment::fromHtml(it.text).toPlainText();
    }
    return plain;
}

bool isBlank(const PreparedItem &it) {
    return it.text.trimmed().isEmpty();
}

// Rows of the page's texts: items whose tops lie within a few pixels of the row's first item share
// its row. With `withEmpty`, the empty memos printed on the page join the row they stand on; alone
// they make no row.
std::vector<GridRow> rowsOf(const PreparedPage &page, bool withEmpty) {
    std::vector<PreparedItem> texts, empty;
    for (const PreparedItem &it : page.items()) {
        if (!isTextItem(it))
            continue;
        PreparedItem plain = plainText(it);
        if (!isBlank(plain))
            texts.push_back(std::move(plain));
        else if (withEmpty)
            empty.push_back(std::move(plain));
    }
    std::stable_sort(texts.begin(), texts.end(), [](const PreparedItem &a, const PreparedItem &b) {
        return a.rect.top() < b.rect.top();
    });
    std::vector<GridRow> rows;
    for (const PreparedItem &it : texts) {
        if (rows.empty() || it.rect.top() - rows.back().top > kSameRow)
            rows.push_back(GridRow{it.rect.top(), {}});
        rows.back().cells.push_back(GridCell{it});
    }
    for (const PreparedItem &it : empty) {
        const double top = it.rect.top();
        const auto below = std::upper_bound(rows.begin(), rows.end(), top,
                                            [](double t, const GridRow &r) { return t < r.top; });
        if (below != rows.begin() && top - std::prev(below)->top <= kSameRow)
            std::prev(below)->cells.push_back(GridCell{it});
        else if (below != rows.end() && below->top - top <= kSameRow)
            below->cells.push_back(GridCell{it});
    }
    for (GridRow &r : rows)
        std::stable_sort(r.cells.begin(), r.cells.end(), [](const GridCell &a, const GridCell &b) {
            return a.item.rect.left() < b.item.rect.left();
        });
    return rows;
}
} // namespace

bool GridCell::isEmpty() const {
    return isBlank(item);
}

QString GridCell::oneLine() const {
    QString s = item.text;
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

ColumnGrid::ColumnGrid(const PreparedReport &r) {
    // Each left edge with the furthest right edge of the memos starting there; empty memos count,
    // so that a column stays when all its cells on a page are empty.
    std::map<double, double> body, other;
    for (int i = 0; i < r.pageCount(); ++i)
        for (const PreparedItem &it : r.page(i).items()) {
            if (!isTextItem(it))
                continue;
            double &right =
                (it.body ? body : other).try_emplace(it.rect.left(), it.rect.right()).first->second;
            right = std::max(right, it.rect.right());
        }
    // A report without data rows has its columns wherever its texts start.
    if (body.empty())
        body.swap(other);
    for (const auto &[left, right] : body) {
        if (!columns_.empty() && left - columns_.back().left <= kSameEdge)
            columns_.back().right = std::max(columns_.back().right, right);
        else
            columns_.push_back(Column{left, right});
    }
    for (size_t i = 0; i + 1 < columns_.size(); ++i)
        columns_[i].right = std::min(columns_[i].right, columns_[i + 1].left);
    for (const auto &[left, right] : other) {
        const auto next = std::upper_bound(columns_.begin(), columns_.end(), left,
                                           [](double l, const Column &c) { return l < c.left; });
        const bool inPrevious = next != columns_.begin() &&
                                (left < std::prev(next)->right || left - std::prev(next)->left <= kSameEdge);
        if (inPrevious || (next != columns_.end() && next->left - left <= kSameEdge))
            continue;
        const double end = next != columns_.end() ? std::min(right, next->left) : right;
        columns_.insert(next, Column{left, end});
    }
}

int ColumnGrid::columnOf(const PreparedItem &item, Qt::Alignment align) const {
    // The last column starting at or before x.
    const auto columnAt = [this](double x) {
        const auto next = std::upper_bound(columns_.begin(), columns_.end(), x,
                                           [](double v, const Column &c) { return v < c.left; });
        return next == columns_.begin() ? 0 : int(next - columns_.begin()) - 1;
    };
    if (columns_.empty())
        return 0;
    const double left = item.rect.left();
    const int atLeft = columnAt(left + kSameEdge);
    if (std::abs(columns_[size_t(atLeft)].left - left) <= kSameEdge)
        return atLeft;
    // A memo ending a few pixels into the next column still ends its own.
    if (align & Qt::AlignRight)
        return columnAt(std::max(left, item.rect.right() - 2 * kSameEdge));
    if (align & Qt::AlignHCenter)
        return columnAt(item.rect.center().x());
    return atLeft;
}

std::vector<GridRow> pageRows(const PreparedPage &page) {
    return rowsOf(page, false);
}

std::vector<GridRow> pageTable(const PreparedReport &r, const PreparedPage &page, const ColumnGrid &grid) {
    std::vector<GridRow> rows = rowsOf(page, true);
    for (GridRow &row : rows) {
        for (GridCell &c : row.cells)
            c.column = grid.columnOf(c.item, r.style(c.item.style).align);
        std::stable_sort(row.cells.begin(), row.cells.end(),
                         [](const GridCell &a, const GridCell &b) { return a.column < b.column; });
        std::vector<GridCell> cells;
        for (GridCell &c : row.cells) {
            if (cells.empty() || cells.back().column != c.column) {
                cells.push_back(std::move(c));
            } else if (cells.back().isEmpty()) {
                cells.back() = std::move(c);
            } else if (!c.isEmpty()) {
                // Texts that meet in one column are read together; the cell is no longer one number.
                PreparedItem &joined = cells.back().item;
                joined.text += QLatin1Char(' ') + c.item.text;
                joined.hasNumber = false;
            }
        }
        row.cells = std::move(cells);
    }
    return rows;
}

} // namespace rpt
