#include "TextGrid.h"

#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>

namespace rpt {

QString GridCell::oneLine() const {
    QString s = item.text;
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

std::vector<GridRow> pageRows(const PreparedPage &page) {
    std::vector<PreparedItem> texts;
    for (const PreparedItem &it : page.items()) {
        if (it.kind == PreparedItem::Text && !it.text.trimmed().isEmpty()) {
            texts.push_back(it);
        } else if (it.kind == PreparedItem::RichText) {
            // Text exports take rich text without its formatting.
            PreparedItem plain = it;
            plain.kind = PreparedItem::Text;
            plain.text = QTextDocumentFragment::fromHtml(it.text).toPlainText();
            if (!plain.text.trimmed().isEmpty())
                texts.push_back(plain);
        }
    }
    std::stable_sort(texts.begin(), texts.end(), [](const PreparedItem &a, const PreparedItem &b) {
        return a.rect.top() < b.rect.top();
    });
    // Items whose tops lie within a few pixels of the row's first item share its row.
    constexpr double kTolerance = 3.0;
    std::vector<GridRow> rows;
    for (const PreparedItem &it : texts) {
        if (rows.empty() || it.rect.top() - rows.back().top > kTolerance)
            rows.push_back(GridRow{it.rect.top(), {}});
        rows.back().cells.push_back(GridCell{it});
    }
    for (GridRow &r : rows)
        std::stable_sort(r.cells.begin(), r.cells.end(), [](const GridCell &a, const GridCell &b) {
            return a.item.rect.left() < b.item.rect.left();
        });
    return rows;
}

} // namespace rpt
