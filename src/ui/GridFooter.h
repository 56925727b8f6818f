#pragma once

#include <QHash>
#include <QWidget>

class QHeaderView;

namespace lactora::ui {

// The footer under one band of a data grid: a total under each column that has one.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(QHeaderView *header, QWidget *parent = nullptr);

    void setText(int logicalIndex, const QString &text, Qt::Alignment alignment);
    void clearTexts();
    // The text under a column; empty when it has none.
    QString text(int logicalIndex) const { return texts_.value(logicalIndex).first; }
    // The column width a text needs to be shown whole in that alignment.
    int widthFor(const QString &text, Qt::Alignment alignment) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHeaderView *header_;
    QHash<int, QPair<QString, Qt::Alignment>> texts_;
};

} // namespace lactora::ui
