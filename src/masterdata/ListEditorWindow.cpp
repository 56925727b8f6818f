/*
 * Edits a small list in a grid, with buttons and function keys to add, delete, confirm and cancel.
 * The constructor makes the grid; finishSetup must follow it to connect the signals, open the
 * dataset and size the window. Cell edits reach the dataset as they are made, and confirm or
 * abandon then settles them through Transaction1. Rows added here are remembered with their
 * starting values, so that cancelling can tell which of them hold typed data.
 */
#include "ListEditorWindow.h"

#include "AppContext.h"
#include "Conventions.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "MessageBox.h"
#include "TFrm_DataModule.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace lactora {

using ui::MessageBox;

ListEditorWindow::ListEditorWindow(AppContext &context, Dataset *dataset, const QString &itemWord,
                                   QWidget *parent)
    : ModalWindow(parent), context_(context), dataset_(dataset), itemWord_(itemWord) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Grid = new ui::DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setSearchRowVisible(false);
}

// The columns should be in the grid before this call, because the window width is taken from the
// header lengths as they are now.
void ListEditorWindow::finishSetup(const QString &firstColumn) {
    firstColumn_ = firstColumn;
    Grid->setEditable(true);
    // Each finished cell is written and read back at once.
    connect(Grid, &ui::DataGrid::valueCommitted, this,
            [this] { conventions::refreshAfterChange(*dataset_); });
    connect(Grid, &ui::DataGrid::appendRequested, this, &ListEditorWindow::btnEkleClick);

    auto button = [this](const QString &text, const QString &name, void (ListEditorWindow::*action)(),
                         Qt::Key key) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // In a dialog an auto-default button would react to Enter, which is also pressed while
        // editing cells.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                [this, action] { MessageBox::guard([&] { (this->*action)(); }); });
        // Whichever control has the focus, the window takes the key.
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, action] { MessageBox::guard([&] { (this->*action)(); }); });
        return b;
    };
    QPushButton *ekle = button(itemWord_ + QStringLiteral(" &Ekle"), QStringLiteral("btnEkle"),
                               &ListEditorWindow::btnEkleClick, Qt::Key_F7);
    QPushButton *sil = button(itemWord_ + QStringLiteral(" &Sil"), QStringLiteral("btnSil"),
                              &ListEditorWindow::btnSilClick, Qt::Key_F8);
    QPushButton *tamam = button(QStringLiteral("&Tamam"), QStringLiteral("btnTamam"),
                                &ListEditorWindow::btnTamamClick, Qt::Key_F2);
    QPushButton *iptal = button(QStringLiteral("İ&ptal"), QStringLiteral("btnIptal"),
                                &ListEditorWindow::btnIptalClick, Qt::Key_F3);

    auto *bar = new QHBoxLayout;
    bar->addWidget(ekle);
    bar->addWidget(sil);
    bar->addStretch();
    bar->addWidget(tamam);
    bar->addWidget(iptal);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(bar);

    dataset_->open();
    // Every column shows whole beside the scroll bar, so the window is wider where the
    // columns need it.
    int columns = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
    for (ui::GridBand band : {ui::GridBand::Left, ui::GridBand::Middle, ui::GridBand::Right}) {
        // The window is not shown yet, so isVisible would be false for all the views; isHidden
        // tells which bands were hidden on purpose.
        const QTableView *view = Grid->view(band);
        if (!view->isHidden())
            columns += view->horizontalHeader()->length() + 2 * view->frameWidth();
    }
    const QMargins margins = layout->contentsMargins();
    // With a scroll bar of 17, headers of 200 and 300, frames of 1 and side margins of 9, columns
    // is 17 + 202 + 302 = 521 and the width 539. With the 300 header alone it is 337, so 515
    // applies.
    resize(std::max(515, columns + margins.left() + margins.right()), 433);
    Grid->setFocus();
    if (!dataset_->isEmpty())
        Grid->focusCell(0, firstColumn_);
}

void ListEditorWindow::btnEkleClick() {
    // A cell that cannot be committed keeps the user where they are, and no new row is started.
    if (!Grid->commitEditor())
        return;
    conventions::startRow(*dataset_, {});
    if (dataset_->table() && dataset_->currentRow() >= 0) {
        // The values are copied in field order right after startRow, defaults included, so
        // typedNewRows can compare them by index and not count a default as typed.
        QVector<QVariant> started;
        for (int f = 0; f < dataset_->fieldNames().size(); ++f)
            started << dataset_->value(dataset_->currentRow(), f);
        added_.insert(dataset_->value(dataset_->table()->key).toString(), started);
    }
    Grid->setFocus();
    Grid->focusCell(Grid->currentVisibleRow(), firstColumn_);
    if (auto *edit = qobject_cast<QLineEdit *>(Grid->cellEditor()))
        edit->selectAll();
}

void ListEditorWindow::btnSilClick() {
    if (dataset_->isEmpty()) {
        MessageBox::warning(this, QStringLiteral("Silinecek kayıt bulunamadı !"));
        return;
    }
    // The open cell is committed first, so mayDelete runs with the edit already in the dataset.
    if (!Grid->commitEditor() || !mayDelete())
        return;
    if (!MessageBox::confirmDelete(this, QStringLiteral("Bu kaydı silmek istiyor musunuz?")))
        return;
    dataset_->remove();
}

void ListEditorWindow::btnTamamClick() {
    if (!Grid->commitEditor())
        return;
    // If this throws, afterConfirm and accept are not reached and the window stays open.
    conventions::confirm(dataset_, context_.dm->Transaction1, {dataset_});
    afterConfirm();
    accept();
}

// Counts the rows added here that differ from their starting values. After two additions with a
// name committed in the first, the result is 1; text still being typed in the second makes it 2.
// Going through the dataset's rows rather than added_ leaves out new rows deleted since.
int ListEditorWindow::typedNewRows() const {
    const TableSpec *table = dataset_->table();
    if (!table || added_.isEmpty())
        return 0;
    const int keyField = dataset_->fieldIndex(table->key);
    auto *cell = qobject_cast<QLineEdit *>(Grid->cellEditor());
    // Text in the open editor is not in the dataset yet, so it is looked at separately. isModified
    // is false for text the user has not touched, and blanks alone do not count.
    const bool cellTyped = cell && cell->isModified() && !cell->text().trimmed().isEmpty();
    int typed = 0;
    for (int r = 0; r < dataset_->rowCount(); ++r) {
        const auto started = added_.constFind(dataset_->value(r, keyField).toString());
        if (started == added_.cend())
            continue;
        bool changed = cellTyped && r == dataset_->currentRow();
        for (int f = 0; f < started->size() && !changed; ++f)
            changed = !Dataset::sameValue(dataset_->value(r, f), started->at(f));
        typed += changed ? 1 : 0;
    }
    return typed;
}

void ListEditorWindow::btnIptalClick() {
    // New rows typed here would go with the rest: asked first.
    const int typed = typedNewRows();
    if (typed > 0 &&
        !MessageBox::confirmDelete(this, QStringLiteral("Kaydedilmemiş %1 %2 silinecek. Emin misiniz?")
                                             .arg(typed)
                                             .arg(itemWord_.toLower())))
        return;
    // Reached at once when nothing was typed into new rows; edits to older rows are dropped
    // without a question.
    conventions::abandon(dataset_, context_.dm->Transaction1, {dataset_});
    leave(Rejected);
}

} // namespace lactora
