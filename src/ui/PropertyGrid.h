#pragma once

#include "Dataset.h"
#include "EditorSpec.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QVariant>
#include <vector>

class QGridLayout;
class QLabel;
class QStackedWidget;

namespace lactora::ui {

// A one-record inspector over the current row of a dataset: rows of a caption and a value,
// grouped under category headings. The focused row always has its editor open; Enter,
// Tab and the arrow keys move between rows. A changed value is set on the dataset and
// announced with valueCommitted, so that the window can write and re-read the row.
class PropertyGrid : public QScrollArea {
    Q_OBJECT
public:
    explicit PropertyGrid(QWidget *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return dataset_; }

    // Rows are numbered in the order they are added, headings included.
    int addCategory(const QString &caption);
    int addRow(const QString &field, const QString &caption, const EditorSpec &editor = EditorSpec::text());

    void setReadOnly(int row, bool readOnly);
    // A row that only shows a value can be left out of the keyboard and mouse focus.
    void setFocusable(int row, bool focusable);
    // The value's colour and weight, both when shown and while edited.
    void setValueStyle(int row, const QColor &color, bool bold = false);
    // The style of rows added from now on.
    void setDefaultValueStyle(const QColor &color, bool bold = false);
    void setRowVisible(int row, bool visible);
    void setCaptionWidth(int pixels);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    // The first row bound to a field (letter case ignored); -1 when none.
    int rowOf(const QString &field) const;
    QString caption(int row) const;
    bool isCategory(int row) const;
    // The value as the row shows it when not being edited.
    QString displayText(int row) const;
    QWidget *editor(int row) const;

    int focusedRow() const { return focused_; }
    // Focuses the row and opens its editor; the pending edit of the row left is committed
    // first. False when that commit failed or the row cannot be focused.
    bool focusRow(int row);
    // Commits the pending edit of the focused row (as the window's confirm button must
    // before it writes). False when the dataset refused the value.
    bool commitEditor();
    // Shows the dataset's current values again.
    void reload();

signals:
    void valueCommitted(const QString &field);
    void focusedRowChanged(int row);
    // Writing a committed value found the row deleted by another user; the message has
    // been shown. The window behind decides where the user goes next.
    void rowDeletedElsewhere();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    struct Row {
        bool category = false;
        QString field;
        QString caption;
        EditorSpec editing;
        bool readOnly = false;
        bool focusable = true;
        bool visible = true;
        QColor color;
        bool bold = false;
        QLabel *captionLabel = nullptr;
        QStackedWidget *cell = nullptr;
        QLabel *display = nullptr;
        QWidget *editor = nullptr;
        QVariant loaded; // the editor's value when it was last filled from the dataset
    };

    QVariant fieldValue(const Row &row) const;
    void loadRow(Row &row);
    void applyStyle(Row &row);
    void watch(QWidget *widget);
    bool isFocusable(int row) const;
    bool moveBy(int step);
    int nextFocusable(int step) const; // -1 when none
    bool handleKey(Row &row, QKeyEvent *key);
    static void selectValue(QWidget *editor);

    QPointer<Dataset> dataset_;
    std::vector<Row> rows_;
    QHash<QObject *, int> owners_; // caption, display and editor widgets -> row
    QWidget *content_;
    QGridLayout *layout_;
    int focused_ = -1;
    int captionWidth_ = 120;
    QColor defaultColor_;
    bool defaultBold_ = false;
};

} // namespace lactora::ui
