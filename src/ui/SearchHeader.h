#pragma once

#include <QHash>
#include <QHeaderView>

class QLineEdit;

namespace lactora::ui {

// A column header with a search row under the captions: one search cell per column.
class SearchHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit SearchHeader(QWidget *parent = nullptr);

    void setSearchVisible(bool visible);
    bool isSearchVisible() const { return searchVisible_; }
    int captionHeight() const;
    int searchHeight() const;
    // The search cell of a section, made when first asked for.
    QLineEdit *searchEdit(int logicalIndex);
    // Places the search cells under their sections again.
    void layoutSearchEdits();

    QSize sizeHint() const override;

signals:
    void searchEdited(int logicalIndex, const QString &text);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    bool viewportEvent(QEvent *event) override;

private:
    bool searchVisible_ = false;
    QHash<int, QLineEdit *> edits_;
};

} // namespace lactora::ui
