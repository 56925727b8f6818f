/*
 * Draws grid cells and moves values between the grid's rows and the cell editors, leaving the
 * actual writing to the grid's handlers. An editor carries its own state in dynamic properties:
 * createEditor marks it and stores its cell, setEditorData records the value it was loaded with,
 * and setModelData compares against that record to tell an edit from a mere visit. The event
 * filter finds the editor again through the mark and holds back the usual commit on lost focus
 * while the input is refused.
 */
#include "GridDelegate.h"

#include <QLineEdit>

#include "Dataset.h"
#include "GridFilterModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace lactora::ui {

namespace {
const char *const kLoaded = "lactoraLoaded";
const char *const kCellEditor = "lactoraCellEditor";
const char *const kCellIndex = "lactoraCellIndex";
} // namespace

GridDelegate::GridDelegate(const GridFilterModel *model, QObject *parent)
    : QStyledItemDelegate(parent), model_(model) {}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const {
    // View indexes belong to the filter model, so they are mapped to the source before the column
    // is looked up; with no column set up, no editor opens.
    const GridColumn *column = model_->columnAt(model_->mapToSource(index).column());
    if (!column)
        return nullptr;
    QWidget *editor = column->editing.createEditor(parent);
    editor->setProperty(kCellEditor, true);
    // A persistent index follows its row when sorting or filtering moves it, and turns invalid
    // once the row is gone.
    editor->setProperty(kCellIndex, QVariant::fromValue(QPersistentModelIndex(index)));
    editor->setAutoFillBackground(true);
    // Keys typed into the parts of a composed editor reach the grid too.
    for (QWidget *child : editor->findChildren<QWidget *>())
        child->installEventFilter(const_cast<GridDelegate *>(this));
    // A picked value is committed at once instead of waiting for the editor to lose focus.
    column->editing.onChosen(editor, editor,
                             [this, editor] { emit const_cast<GridDelegate *>(this)->commitData(editor); });
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    const GridColumn *column = model_->columnAt(model_->mapToSource(index).column());
    if (!column)
        return;
    const QVariant value = index.data(Qt::EditRole);
    if (auto *line = qobject_cast<QLineEdit *>(editor);
        line && column->editing.kind == EditorKind::Text && lengthOf) {
        const int length = lengthOf(index);
        // Set before the value is loaded, because a line edit cuts its text to the limit. A length
        // of 40 allows 40 characters; 0 or -1 gives 32767, QLineEdit's own default.
        line->setMaxLength(length > 0 ? length : 32767);
    }
    column->editing.setEditorValue(editor, value);
    // The value is read back from the editor, so a change of form made by loading alone does not
    // count as an edit. If the editor yields nothing, the stored value is the reference.
    editor->setProperty(kLoaded, column->editing.editorValue(editor).value_or(value));
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const {
    const GridColumn *column = model_->columnAt(model_->mapToSource(index).column());
    if (!column || column->readOnly)
        return;
    const QString problem = column->editing.inputError(editor, scaleOf ? scaleOf(index) : -1);
    if (!problem.isEmpty() && rejectHandler) {
        rejectHandler(index, problem);
        return;
    }
    const std::optional<QVariant> value = column->editing.editorValue(editor);
    if (!value) {
        // Without a reject handler, input that yields no value is replaced by the cell's current
        // value.
        setEditorData(editor, index);
        return;
    }
    if (Dataset::sameValue(*value, editor->property(kLoaded)))
        return;
    // Updated before the handler runs, so a second commit of the same input, such as a pick
    // followed by lost focus, stops at the comparison above.
    editor->setProperty(kLoaded, *value);
    if (commitHandler)
        commitHandler(index, *value);
}

namespace {

// A cell of one line of text, drawn as the style's item view draws it (background, text in the
// state's colour, elided to the cell, focus frame) but with the text shaped once: the style lays
// every cell's text out twice, a good part of a list's repaint after a save or a move to the next
// account.
void paintTextCell(QPainter *painter, const QStyleOptionViewItem &opt) {
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const bool selected = opt.state & QStyle::State_Selected;
    if (!opt.text.isEmpty()) {
        painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(opt.font);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        // The margin comes off both sides: with a margin of 3, a text area 80 wide leaves 74 for
        // the text, and eliding uses that reduced width.
        const QRect rect =
            style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
        const QString text = opt.fontMetrics.elidedText(opt.text, opt.textElideMode, rect.width());
        painter->drawText(
            rect, int(QStyle::visualAlignment(opt.direction, opt.displayAlignment)) | Qt::TextSingleLine,
            text);
    }
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies only the base part of the option; the focus option's own background colour is set
        // below.
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

} // namespace

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    constexpr auto kDrawnByStyle = QStyleOptionViewItem::HasCheckIndicator |
                                   QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
    // The base delegate turns line feeds in strings into line separators, hence the test for both.
    // It receives the untouched option because it fills in its own copy.
    if ((opt.features & kDrawnByStyle) || opt.text.contains(QChar::LineSeparator) || opt.text.contains(u'\n'))
        QStyledItemDelegate::paint(painter, option, index);
    else
        paintTextCell(painter, opt);
    // Drawn last, on the cell's bottom pixel row, so that the cell's background does not cover it.
    if (horizontalLines_) {
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
}

bool GridDelegate::refusesInput(QWidget *editor) const {
    const auto index = editor->property(kCellIndex).value<QPersistentModelIndex>();
    if (!index.isValid())
        return false;
    const GridColumn *column = model_->columnAt(model_->mapToSource(index).column());
    return column && !column->editing.inputError(editor, scaleOf ? scaleOf(index) : -1).isEmpty();
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event) {
    if (event->type() == QEvent::KeyPress && keyHandler) {
        QWidget *editor = qobject_cast<QWidget *>(object);
        // The key may come from a child of a composed editor, so the parents are climbed up to the
        // marked widget; the handler always gets the whole editor.
        while (editor && !editor->property(kCellEditor).toBool())
            editor = editor->parentWidget();
        if (editor && keyHandler(editor, static_cast<QKeyEvent *>(event)))
            return true;
    }
    // Children stop here: the base filter would treat the watched widget itself as the editor to
    // commit and close.
    if (!object->property(kCellEditor).toBool())
        return false;
    if (event->type() == QEvent::FocusOut && refusesInput(static_cast<QWidget *>(object)))
        return false; // refused text waits in its cell; the grid says why when it is committed
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace lactora::ui
