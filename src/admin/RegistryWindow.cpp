/*
 * Drives a two-page editor over one dataset: a grid of rows on the first page and a property grid
 * over the current row on the second. A derived constructor adds its columns, rows and buttons and
 * then calls finishSetup, which opens the dataset. beginEditing and beginAdding unlock the second
 * page; save and btnIptalClick lock it again, reopen the dataset and go back to the list. Button
 * clicks run inside MessageBox::guard, so the handlers may simply throw.
 */
#include "RegistryWindow.h"

#include "AppContext.h"
#include "Conventions.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "MessageBox.h"
#include "PropertyGrid.h"
#include "TFrm_DataModule_Firma.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lactora {

using ui::MessageBox;

RegistryWindow::RegistryWindow(AppContext &context, Dataset *dataset, DatasetModel *model,
                               const QString &listPage, const QString &detailsPage, QWidget *parent)
    : ModalWindow(parent), context_(context), dataset_(dataset) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    auto *list = new QWidget;
    GridList = new ui::DataGrid(list);
    GridList->setObjectName(QStringLiteral("GridList"));
    GridList->setSearchRowVisible(false);
    GridList->setAlternatingRowColors(true);
    GridList->setModel(model);
    listButtons_ = new QHBoxLayout;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->addWidget(GridList, 1);
    listLayout->addLayout(listButtons_);
    Pages->addTab(list, listPage);

    auto *details = new QWidget;
    Grid = new ui::PropertyGrid(details);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setDefaultValueStyle(Qt::blue, true);
    auto *detailsLayout = new QVBoxLayout(details);
    detailsLayout->addWidget(Grid, 1);
    Pages->addTab(details, detailsPage);

    btnTamam = new QPushButton(QStringLiteral("Tamam"), details);
    btnTamam->setObjectName(QStringLiteral("btnTamam"));
    btnIptal = new QPushButton(QStringLiteral("İptal"), details);
    btnIptal->setObjectName(QStringLiteral("btnIptal"));
    // Push buttons in a dialog are auto-default, so Enter typed while editing could otherwise
    // press one of them.
    for (QPushButton *b : {btnTamam, btnIptal})
        b->setAutoDefault(false);
    // A row another user deleted meanwhile is gone from the list: back to the list.
    connect(btnTamam, &QPushButton::clicked, this,
            [this] { MessageBox::guard([this] { btnTamamClick(); }, [this] { btnIptalClick(); }); });
    connect(btnIptal, &QPushButton::clicked, this,
            [this] { MessageBox::guard([this] { btnIptalClick(); }); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
}

// The dataset is borrowed, so it is closed and not deleted. The grid lets go of it first.
RegistryWindow::~RegistryWindow() {
    Grid->setDataset(nullptr);
    dataset_->close();
}

QPushButton *RegistryWindow::button(const QString &objectName) const {
    return findChild<QPushButton *>(objectName);
}

// Buttons stand in the order of the calls. finishSetup adds the stretch and "Kapat" last, so a
// button added after it would land to the right of "Kapat".
QPushButton *RegistryWindow::addListButton(const QString &text, const QString &objectName,
                                           void (RegistryWindow::*action)()) {
    auto *b = new QPushButton(text, this);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this,
            [this, action] { MessageBox::guard([&] { (this->*action)(); }); });
    listButtons_->addWidget(b);
    return b;
}

void RegistryWindow::finishSetup(const QString &firstField, QWidget *detailsNote) {
    firstField_ = firstField;
    listButtons_->addStretch();
    addListButton(QStringLiteral("Kapat"), QStringLiteral("btnKapat"), &RegistryWindow::btnKapatClick);
    auto *bar = new QHBoxLayout;
    if (detailsNote)
        bar->addWidget(detailsNote);
    bar->addStretch();
    bar->addWidget(btnTamam);
    bar->addWidget(btnIptal);
    // The cast relies on the constructor having given the details page a QVBoxLayout.
    static_cast<QVBoxLayout *>(Grid->parentWidget()->layout())->addLayout(bar);
    dataset_->open();
    Grid->setDataset(dataset_);
    setEditing(false);
    resize(520, 420);
    GridList->setFocus();
}

void RegistryWindow::setEditing(bool on) {
    Grid->setEnabled(on);
    btnTamam->setEnabled(on);
    btnIptal->setEnabled(on);
}

// The grid is enabled before it is given the focus, because a disabled widget cannot take it.
void RegistryWindow::beginEditing() {
    Pages->setCurrentIndex(1);
    setEditing(true);
    Grid->setFocus();
    Grid->focusRow(Grid->rowOf(firstField_));
}

void RegistryWindow::beginAdding() {
    conventions::startRow(*dataset_, {});
    beginEditing();
}

void RegistryWindow::reopen() {
    dataset_->close();
    dataset_->open();
}

// When beforeSave or the commit throws, saveFailed cleans up and the same error goes on to the
// caller. The steps below are then skipped, so the details page stays open and enabled for another
// try.
void RegistryWindow::save() {
    try {
        beforeSave();
        conventions::confirm(dataset_, context_.firma->IBTransaction);
    } catch (...) {
        saveFailed();
        throw;
    }
    // Outside the try on purpose: the row is committed by now, so an error while reopening must
    // not run saveFailed and undo what the row depends on.
    reopen();
    setEditing(false);
    Pages->setCurrentIndex(0);
}

void RegistryWindow::btnTamamClick() {
    // The open editor is committed first, so that maySave judges the value just typed. If the
    // editor refuses it, maySave is not asked.
    if (!Grid->commitEditor() || !maySave())
        return;
    save();
}

void RegistryWindow::btnIptalClick() {
    conventions::abandon(dataset_, context_.firma->IBTransaction);
    reopen();
    setEditing(false);
    Pages->setCurrentIndex(0);
}

void RegistryWindow::saveOnClose() {
    conventions::confirm(dataset_, context_.firma->IBTransaction);
}

// The order matters: the window's own veto comes first, then the open editor is committed, and
// only then is the dataset asked whether anything is unsaved. Without that commit a value still in
// the editor could be missed. Answering No abandons the edit and closes the window.
void RegistryWindow::btnKapatClick() {
    if (!mayClose())
        return;
    if (Grid->isEnabled() && !Grid->commitEditor())
        return;
    if (dataset_->isEditing()) {
        if (MessageBox::confirmSave(this,
                                    QStringLiteral("Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"))) {
            saveOnClose();
            // Still editing: the save was refused and the window stays open.
            if (dataset_->isEditing())
                return;
        } else {
            conventions::abandon(dataset_, context_.firma->IBTransaction);
        }
        reopen();
    }
    accept();
}

} // namespace lactora
