/*
 * Shows the current row of a Dataset as a two-column list of captions and values, and edits it in
 * place. Each field row stacks a label and an editor; focusRow() turns the focused row to its
 * editor after commitEditor() has taken over the value of the row being left. Dataset signals lead
 * back to reload(), which refills labels and editors. Keys and clicks arrive through one event
 * filter that finds the row by the owners_ map, so a widget has to be registered there to take
 * part. A refused value keeps the focus where it is.
 */
#include "PropertyGrid.h"

#include "DateEdit.h"

#include "Dataset.h"
#include "MemoEdit.h"
#include "MessageBox.h"
#include "NumberFormat.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

namespace lactora::ui {

namespace {
constexpr int kRowHeight = 21;

// An auto-filled widget paints its Window colour, so the wanted role's colour is copied into that
// one.
void setBackground(QWidget *w, QPalette::ColorRole role) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, p.color(role));
    w->setPalette(p);
}
} // namespace

PropertyGrid::PropertyGrid(QWidget *parent) : QScrollArea(parent) {
    content_ = new QWidget;
    // The gaps between the cells show this colour as the grid lines.
    content_->setAutoFillBackground(true);
    QPalette p = content_->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Mid));
    content_->setPalette(p);
    layout_ = new QGridLayout(content_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(1);
    layout_->setColumnStretch(1, 1);
    setWidget(content_);
    setWidgetResizable(true);
    setFocusPolicy(Qt::StrongFocus);
    defaultColor_ = palette().color(QPalette::Text);
}

// The old dataset is disconnected first, so it can no longer reload the grid. A null dataset is
// accepted: the rows then show the text for an empty value.
void PropertyGrid::setDataset(Dataset *dataset) {
    if (dataset_)
        disconnect(dataset_, nullptr, this, nullptr);
    dataset_ = dataset;
    if (dataset_) {
        connect(dataset_, &Dataset::currentRowChanged, this, &PropertyGrid::reload);
        connect(dataset_, &Dataset::resetDone, this, &PropertyGrid::reload);
        // The grid shows the current row only, so changes to other rows need no reload.
        connect(dataset_, &Dataset::rowChanged, this, [this](int row) {
            if (dataset_ && row == dataset_->currentRow())
                reload();
        });
    }
    reload();
}

// A category takes a row index like a field row but gets no cell or editor, so code that walks the
// rows has to check for it.
int PropertyGrid::addCategory(const QString &caption) {
    const int index = rowCount();
    Row row;
    row.category = true;
    row.caption = caption;
    row.captionLabel = new QLabel(caption, content_);
    QFont f = row.captionLabel->font();
    f.setBold(true);
    row.captionLabel->setFont(f);
    row.captionLabel->setFixedHeight(kRowHeight);
    row.captionLabel->setContentsMargins(4, 0, 4, 0);
    setBackground(row.captionLabel, QPalette::Button);
    layout_->addWidget(row.captionLabel, index, 0, 1, 2);
    // The stretch sits on the empty layout row below the last one, where it takes up the spare
    // height. Adding row 3 gives row 4 the stretch and takes it from row 3, which got it when row
    // 2 was added.
    layout_->setRowStretch(index + 1, 1);
    layout_->setRowStretch(index, 0);
    rows_.push_back(std::move(row));
    return index;
}

// Returns the index by which the caller addresses the row later. The same index is stored in
// owners_ and captured below, so rows must keep their positions once added.
int PropertyGrid::addRow(const QString &field, const QString &caption, const EditorSpec &editing) {
    const int index = rowCount();
    Row row;
    row.field = field;
    row.caption = caption;
    row.editing = editing;
    row.color = defaultColor_;
    row.bold = defaultBold_;
    row.captionLabel = new QLabel(caption, content_);
    row.captionLabel->setFixedSize(captionWidth_, kRowHeight);
    row.captionLabel->setContentsMargins(4, 0, 4, 0);
    setBackground(row.captionLabel, QPalette::Window);

    row.cell = new QStackedWidget(content_);
    row.cell->setFixedHeight(kRowHeight);
    setBackground(row.cell, QPalette::Base);
    row.display = new QLabel(row.cell);
    row.display->setContentsMargins(3, 0, 3, 0);
    row.display->setAlignment(editing.effectiveAlignment());
    row.editor = editing.createEditor(row.cell);
    row.cell->addWidget(row.display);
    row.cell->addWidget(row.editor);
    row.cell->setCurrentIndex(0);

    layout_->addWidget(row.captionLabel, index, 0);
    layout_->addWidget(row.cell, index, 1);
    layout_->setRowStretch(index + 1, 1);
    layout_->setRowStretch(index, 0);

    owners_.insert(row.captionLabel, index);
    owners_.insert(row.display, index);
    row.captionLabel->installEventFilter(this);
    row.display->installEventFilter(this);
    rows_.push_back(std::move(row));
    // The local row has been moved from, so the work continues on the stored one. watch() also
    // relies on the row being in the list already.
    Row &added = rows_.back();
    watch(added.editor);
    // A choice made in the editor is written at once instead of when the row is left, but only
    // while this row has the focus.
    editing.onChosen(added.editor, this, [this, index] {
        if (focused_ == index)
            commitEditor();
    });
    if (editing.format)
        connect(editing.format, &NumberFormat::changed, this, &PropertyGrid::reload);
    if (editing.lookup)
        connect(editing.lookup, &Dataset::resetDone, this, &PropertyGrid::reload);
    applyStyle(added);
    loadRow(added);
    return index;
}

// Registers the editor for the row added last, so call it directly after the push_back. The
// children are included because a composite editor receives its keys in an inner widget, such as
// the line edit of a MemoEdit; children created later are not covered.
void PropertyGrid::watch(QWidget *widget) {
    const int index = rowCount() - 1;
    widget->installEventFilter(this);
    owners_.insert(widget, index);
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        child->installEventFilter(this);
        owners_.insert(child, index);
    }
}

void PropertyGrid::setReadOnly(int row, bool readOnly) {
    Row &r = rows_.at(row);
    r.readOnly = readOnly;
    if (r.editor)
        r.editing.setReadOnly(r.editor, readOnly);
}

// If the focused row is switched off, the focus moves to the next usable row, or to the previous
// one when there is none after it.
void PropertyGrid::setFocusable(int row, bool focusable) {
    rows_.at(row).focusable = focusable;
    if (!focusable && focused_ == row && !moveBy(1))
        moveBy(-1);
}

void PropertyGrid::setValueStyle(int row, const QColor &color, bool bold) {
    Row &r = rows_.at(row);
    r.color = color;
    r.bold = bold;
    applyStyle(r);
}

// Affects only rows added afterwards; existing rows keep the style they copied in addRow().
void PropertyGrid::setDefaultValueStyle(const QColor &color, bool bold) {
    defaultColor_ = color;
    defaultBold_ = bold;
}

void PropertyGrid::applyStyle(Row &row) {
    for (QWidget *w : {static_cast<QWidget *>(row.display), row.editor}) {
        QFont f = w->font();
        f.setBold(row.bold);
        w->setFont(f);
        QPalette p = w->palette();
        // Both roles are set because a label draws its text with WindowText and an input field
        // with Text.
        p.setColor(QPalette::WindowText, row.color);
        p.setColor(QPalette::Text, row.color);
        w->setPalette(p);
    }
}

void PropertyGrid::setRowVisible(int row, bool visible) {
    Row &r = rows_.at(row);
    r.visible = visible;
    r.captionLabel->setVisible(visible);
    if (r.cell)
        r.cell->setVisible(visible);
    if (!visible && focused_ == row && !moveBy(1))
        moveBy(-1);
}

void PropertyGrid::setCaptionWidth(int pixels) {
    captionWidth_ = pixels;
    for (Row &r : rows_) {
        if (!r.category)
            r.captionLabel->setFixedWidth(pixels);
    }
}

// Field names are compared without regard to case and the first match wins; -1 means that no row
// shows the field.
int PropertyGrid::rowOf(const QString &field) const {
    for (int i = 0; i < rowCount(); ++i) {
        if (!rows_[i].category && rows_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString PropertyGrid::caption(int row) const {
    return rows_.at(row).caption;
}

bool PropertyGrid::isCategory(int row) const {
    return rows_.at(row).category;
}

QString PropertyGrid::displayText(int row) const {
    const Row &r = rows_.at(row);
    return r.category ? QString() : r.editing.displayText(fieldValue(r));
}

QWidget *PropertyGrid::editor(int row) const {
    return rows_.at(row).editor;
}

// Without a dataset or a current row the result is an invalid QVariant, which callers treat as an
// empty value.
QVariant PropertyGrid::fieldValue(const Row &row) const {
    if (!dataset_ || dataset_->currentRow() < 0)
        return {};
    return dataset_->value(dataset_->currentRow(), dataset_->fieldIndex(row.field));
}

void PropertyGrid::loadRow(Row &row) {
    if (row.category)
        return;
    const QVariant value = fieldValue(row);
    row.display->setText(row.editing.displayText(value));
    // Text is refused at the column's length as it is typed, counted in characters.
    if (auto *line = qobject_cast<QLineEdit *>(row.editor);
        line && row.editing.kind == EditorKind::Text && dataset_) {
        const int length = dataset_->fieldCharLength(dataset_->fieldIndex(row.field));
        // A length of zero or less means no known limit, so the field gets 32767, the default
        // maximum of QLineEdit.
        line->setMaxLength(length > 0 ? length : 32767);
    }
    row.editing.setEditorValue(row.editor, value);
    // The value is read back from the editor, because it may come back in a different form from
    // the stored one. If a field held 1.25 and its editor gave back 1.3, loaded would be 1.3, and
    // leaving the row untouched would write nothing.
    row.loaded = row.editing.editorValue(row.editor).value_or(value);
}

void PropertyGrid::reload() {
    for (Row &r : rows_)
        loadRow(r);
}

bool PropertyGrid::isFocusable(int row) const {
    return row >= 0 && row < rowCount() && !rows_[row].category && rows_[row].visible && rows_[row].focusable;
}

// Returns false if the row cannot take the focus or the old row's value was refused; focused_ is
// then unchanged. Calling it for the row already focused skips the commit and the reload, and only
// sets the keyboard focus and selects the value again.
bool PropertyGrid::focusRow(int row) {
    if (!isFocusable(row))
        return false;
    if (row != focused_) {
        if (focused_ >= 0) {
            if (!commitEditor())
                return false;
            Row &old = rows_[focused_];
            old.cell->setCurrentIndex(0);
        }
        focused_ = row;
        Row &r = rows_[row];
        // The editor is filled before it is shown, so editing starts from the dataset's present
        // value and loaded matches it.
        loadRow(r);
        r.cell->setCurrentIndex(1);
        // The vertical margin of one row height keeps the neighbouring row in view when moving by
        // keyboard.
        ensureWidgetVisible(r.cell, 0, kRowHeight);
        emit focusedRowChanged(row);
    }
    rows_[row].editor->setFocus(Qt::OtherFocusReason);
    selectValue(rows_[row].editor);
    return true;
}

void PropertyGrid::selectValue(QWidget *editor) {
    // Typing over a value replaces it, as in every form.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
    else if (auto *date = qobject_cast<DateEdit *>(editor))
        date->lineEdit()->selectAll();
}

// True means that the focus may move on: the value was written, or there was nothing to write.
// False means that the input was refused or the write did not finish, and focusRow() then stays on
// the row.
bool PropertyGrid::commitEditor() {
    if (focused_ < 0)
        return true;
    Row &r = rows_[focused_];
    if (r.readOnly || !dataset_ || dataset_->currentRow() < 0)
        return true;
    // Input that gives no value is refused with a word, and stays to be corrected.
    const int column = dataset_->fieldIndex(r.field);
    // A field the dataset does not know gives column -1, and the scale is then passed as -1 too.
    const QString problem = r.editing.inputError(r.editor, column >= 0 ? dataset_->fieldScale(column) : -1);
    if (!problem.isEmpty()) {
        MessageBox::warning(this, QStringLiteral("%1: %2").arg(r.caption, problem));
        r.editor->setFocus(Qt::OtherFocusReason);
        selectValue(r.editor);
        return false;
    }
    // No value, although the input raised no objection, puts the stored value back and counts as
    // done.
    const std::optional<QVariant> value = r.editing.editorValue(r.editor);
    if (!value) {
        loadRow(r);
        return true;
    }
    // An untouched value is not written, so merely walking through the rows does not change the
    // dataset.
    if (Dataset::sameValue(*value, r.loaded))
        return true;
    // The name is copied because the write and the slots of valueCommitted can move the focus.
    // Afterwards the focused row is looked up again and its label refreshed only if it still shows
    // this field.
    const QString field = r.field;
    // The deletion is only noted inside guard() and announced after it has returned, so the
    // receivers of rowDeletedElsewhere do not run in the middle of its exception handling.
    bool gone = false;
    const bool done = MessageBox::guard(
        [&] {
            dataset_->setValue(field, *value);
            // Set only once setValue() has returned. If that throws, loaded keeps the old value,
            // so the input still counts as changed and the next commit tries again.
            r.loaded = *value;
            emit valueCommitted(field);
        },
        [&] { gone = true; });
    if (gone) {
        emit rowDeletedElsewhere();
        return false;
    }
    if (focused_ >= 0 && rows_[focused_].field == field)
        rows_[focused_].display->setText(rows_[focused_].editing.displayText(fieldValue(rows_[focused_])));
    return done;
}

// Searches from the focused row in steps of 1 or -1 and skips categories, hidden rows and rows
// that are not focusable. With row 1 focused, row 2 hidden and row 3 usable, step 1 gives 3; from
// 3 as the last row it gives -1. With nothing focused (-1), step 1 starts at row 0.
int PropertyGrid::nextFocusable(int step) const {
    for (int r = focused_ + step; r >= 0 && r < rowCount(); r += step) {
        if (isFocusable(r))
            return r;
    }
    return -1;
}

bool PropertyGrid::moveBy(int step) {
    const int next = nextFocusable(step);
    return next >= 0 && focusRow(next);
}

// True means that the key is used up, false that the editor gets it. An open drop-down and
// combinations with Alt are left to the editor.
bool PropertyGrid::handleKey(Row &row, QKeyEvent *key) {
    if (row.editing.isPoppedUp(row.editor) || (key->modifiers() & Qt::AltModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On the last row Enter only takes the value; a refused value stays either way.
        if (nextFocusable(1) >= 0)
            moveBy(1);
        else
            commitEditor();
        return true;
    case Qt::Key_Down:
        moveBy(1);
        return true;
    case Qt::Key_Up:
        moveBy(-1);
        return true;
    // The negation turns a successful commit into false, so Tab travels on and leaves the grid; a
    // refused value returns true, which swallows the key and holds the focus.
    case Qt::Key_Tab:
        // Past the last row Tab leaves the grid for the next control of the window.
        if (nextFocusable(1) < 0)
            return !commitEditor();
        moveBy(1);
        return true;
    case Qt::Key_Backtab:
        if (nextFocusable(-1) < 0)
            return !commitEditor();
        moveBy(-1);
        return true;
    case Qt::Key_Escape: {
        // Esc on changed or unreadable input restores the stored value and is used up. With
        // nothing changed it is passed on, so a surrounding dialog can react to it; on an edited
        // row it therefore takes two presses to get there.
        const auto value = row.editing.editorValue(row.editor);
        if (value && Dataset::sameValue(*value, row.loaded))
            return false;
        loadRow(row);
        return true;
    }
    default:
        return false;
    }
}

bool PropertyGrid::eventFilter(QObject *watched, QEvent *event) {
    const auto owner = owners_.constFind(watched);
    if (owner == owners_.cend())
        return QScrollArea::eventFilter(watched, event);
    Row &row = rows_[*owner];
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == row.captionLabel || watched == row.display)) {
        // A click on the caption only focuses the row, and so does a click on a read-only value.
        const bool onValue = watched == row.display && !row.readOnly;
        if (!focusRow(*owner))
            return true;
        // One click does what a click on the value means: a check box toggles, a memo opens.
        if (onValue && row.editing.kind == EditorKind::Check)
            static_cast<QCheckBox *>(row.editor)->click();
        else if (onValue && row.editing.kind == EditorKind::Memo)
            static_cast<MemoEdit *>(row.editor)->showPopup();
        return true;
    }
    // Keys inside an editor's drop-down belong to it, also those it passes on after
    // closing itself (Enter choosing an item must not move to the next row too).
    auto *widget = qobject_cast<QWidget *>(watched);
    // A drop-down is a window of its own, so a watched widget whose window differs from the
    // editor's lies inside one.
    const bool inPopup = widget && row.editor && widget->window() != row.editor->window();
    if (event->type() == QEvent::KeyPress && *owner == focused_ && !inPopup)
        return handleKey(row, static_cast<QKeyEvent *>(event));
    return QScrollArea::eventFilter(watched, event);
}

// Coming back to the grid returns to the row focused last; the first time, the first focusable row
// is taken.
void PropertyGrid::focusInEvent(QFocusEvent *event) {
    QScrollArea::focusInEvent(event);
    if (focused_ >= 0) {
        focusRow(focused_);
        return;
    }
    for (int r = 0; r < rowCount(); ++r) {
        if (isFocusable(r)) {
            focusRow(r);
            return;
        }
    }
}

} // namespace lactora::ui
