/*
 * Builds a modal property-grid editor around one dataset row, and ends the edit by committing or
 * rolling back the shared Transaction1. Derived windows add their rows and requirements after this
 * constructor has attached the dataset, and each value the grid commits triggers a refresh of the
 * entry. Printing and confirming both flush the open cell editor first, and stop if that fails.
 * Cancelling, or finding the row deleted elsewhere, abandons the entry instead. Closing detaches
 * the grid before the datasets it reads are closed, so an instance serves a single edit.
 */
#include "EntryWindow.h"

#include "Decimal.h"

#include "AppContext.h"
#include "Conventions.h"
#include "Dataset.h"
#include "EditorSpec.h"
#include "MessageBox.h"
#include "NumberFormat.h"
#include "PropertyGrid.h"
#include "ReceiptSettings.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_DataModule_Rapor.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace lactora {

using ui::MessageBox;

EntryWindow::EntryWindow(AppContext &context, const Setup &setup, QWidget *parent)
    : ModalWindow(parent), context_(context), setup_(setup) {
    setObjectName(QString::fromLatin1(setup.className));
    setWindowTitle(QStringLiteral("Kayıt Bilgileri"));
    // CustomizeWindowHint drops Qt's default title bar buttons, so the title and the close box are
    // the only decorations asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    amountFormat_ = new NumberFormat(2, 6, this);
    amountFormat_->apply(2);

    // STOK_KART_ID takes its product names from this dataset, so a window that calls addGoodsRows
    // needs usesProducts set. The same flag makes done() close the dataset again, even if it was
    // already open here.
    if (setup_.usesProducts) {
        Dataset *products = context_.dm->Tbl_Stok_lkp;
        if (!products->isOpen())
            products->open();
        products->fetchAll();
    }

    grid_ = new ui::PropertyGrid(this);
    grid_->setObjectName(QStringLiteral("cxVGrid"));
    grid_->setCaptionWidth(110);
    grid_->setDataset(setup_.entry);
    connect(grid_, &ui::PropertyGrid::valueCommitted, this,
            [this] { conventions::refreshAfterChange(*setup_.entry); });
    // Once the grid is done with the value it was committing.
    connect(grid_, &ui::PropertyGrid::rowDeletedElsewhere, this, &EntryWindow::leaveDeletedRow,
            Qt::QueuedConnection);

    auto button = [this](const QString &text, const char *name, void (EntryWindow::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Enter belongs to the grid, where it moves to the next row.
        b->setAutoDefault(false);
        // The second callback gives a button the same way out as the grid's rowDeletedElsewhere
        // signal: the entry is abandoned and the window closes.
        connect(b, &QPushButton::clicked, this, [this, slot] {
            MessageBox::guard([this, slot] { (this->*slot)(); }, [this] { leaveDeletedRow(); });
        });
        return b;
    };
    btnYazdir_ = button(setup_.printCaption, "btnYazdir", &EntryWindow::btnYazdirClick);
    btnTasarla_ = button(QStringLiteral("Çıktı Tasarla"), "btnTasarla", &EntryWindow::btnTasarlaClick);
    btnTamam_ = button(QStringLiteral("&Tamam"), "btnTamam", &EntryWindow::btnTamamClick);
    btnIptal_ = button(QStringLiteral("İ&ptal"), "btnIptal", &EntryWindow::btnIptalClick);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnYazdir_);
    buttons->addWidget(btnTasarla_);
    buttons->addStretch();
    buttons->addWidget(btnTamam_);
    buttons->addWidget(btnIptal_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    setFixedSize(420, 450);
}

int EntryWindow::addRow(const QString &field, const QString &caption, const ui::EditorSpec &editor) {
    return grid_->addRow(field, caption, editor);
}

int EntryWindow::addShownRow(const QString &field, const QString &caption, const ui::EditorSpec &editor) {
    const int row = grid_->addRow(field, caption, editor);
    grid_->setReadOnly(row, true);
    // Keys walk the rows the user types into; the computed ones are only read.
    grid_->setFocusable(row, false);
    return row;
}

void EntryWindow::addHeadRows(const QString &heading) {
    grid_->addCategory(heading);
    addRow(QStringLiteral("TARIH"), QStringLiteral("Tarih"), ui::EditorSpec::date());
    addRow(QStringLiteral("EVRAK_NO"), QStringLiteral("Evrak No"), ui::EditorSpec::text());
}

// TUTAR is read-only here and carries no requirement; product and quantity are what the user must
// supply. An empty besideQuantity tests false and adds nothing. addMoneyRows binds TUTAR as well,
// so calling both would give the field two rows.
void EntryWindow::addGoodsRows(const std::function<void()> &besideQuantity) {
    TFrm_DataModule &dm = *context_.dm;
    addRow(QStringLiteral("STOK_KART_ID"), QStringLiteral("Ürün Adı"),
           ui::EditorSpec::lookupOf(dm.Tbl_Stok_lkp, QStringLiteral("ID"), QStringLiteral("STOK_ADI")));
    addRow(QStringLiteral("MIKTAR"), QStringLiteral("Miktar"),
           ui::EditorSpec::number(dm.miktar_ondalik_format));
    if (besideQuantity)
        besideQuantity();
    ui::EditorSpec unit = ui::EditorSpec::text();
    unit.alignment = Qt::AlignRight | Qt::AlignVCenter;
    addRow(QStringLiteral("BIRIM"), QStringLiteral("Birim"), unit);
    addRow(QStringLiteral("BIRIM_FIYAT"), QStringLiteral("Fiyat"),
           ui::EditorSpec::number(dm.para_ondalik_format));
    addShownRow(QStringLiteral("TUTAR"), QStringLiteral("Tutar"), ui::EditorSpec::number(amountFormat_));
    require(QStringLiteral("STOK_KART_ID"), QStringLiteral("Ürün Adı: bir ürün seçiniz."),
            [](const QVariant &v) { return !v.isNull(); });
    require(QStringLiteral("MIKTAR"), QStringLiteral("Miktar: sıfırdan büyük bir miktar yazınız."),
            isPositive);
}

void EntryWindow::addMoneyRows() {
    addRow(QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama"), ui::EditorSpec::text());
    addRow(QStringLiteral("TUTAR"), QStringLiteral("Tutar"),
           ui::EditorSpec::number(context_.dm->para_ondalik_format));
    require(QStringLiteral("TUTAR"), QStringLiteral("Tutar: sıfırdan büyük bir tutar yazınız."), isPositive);
}

// Requirements are checked in the order they are added, so add them in the order of the rows on
// screen.
void EntryWindow::require(const QString &field, const QString &message,
                          std::function<bool(const QVariant &)> holds) {
    requirements_.append({field, message, std::move(holds)});
}

// Null, zero and negative values all fail; 0.01 passes.
bool EntryWindow::isPositive(const QVariant &value) {
    return !value.isNull() && value.value<Decimal>() > Decimal();
}

void EntryWindow::addNotesRow() {
    addRow(QStringLiteral("NOTLAR"), QStringLiteral("Notlar"), ui::EditorSpec::memo());
}

void EntryWindow::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    grid_->focusRow(grid_->rowOf(QStringLiteral("TARIH")));
}

// Prints the receipt or, with design true, opens its layout for editing. The settings are looked
// up by the template's file name without folder and last suffix: "x/a.b.c" gives "a.b".
void EntryWindow::runReceipt(bool design) {
    // The receipt shows what is on screen: a value still in its editor is written first,
    // uncommitted, like any other changed value.
    if (!grid_->commitEditor())
        return;
    // The paper, the printer and direct printing are chosen per kind of receipt in
    // "Tanımlar"; the 80 mm layout is designed where it is chosen.
    const QString receipt = QFileInfo(setup_.templateName).completeBaseName();
    const settings::ReceiptSettings chosen = settings::readReceiptSettings(context_.programDir, receipt);
    const QString templateName = settings::receiptTemplate(receipt, chosen);
    const QList<TFrm_DataModule_Rapor::Binding> bindings = {
        {QStringLiteral("Fr_Firma"), context_.firma->Ds_Firmalar}, {QStringLiteral("Fr_RU"), setup_.source}};
    // Direct printing needs both the setting and a printer name. With direct set but the name
    // empty, the receipt goes through runReport like any other, and designing always does.
    if (!design && chosen.direct && !chosen.printer.isEmpty()) {
        QString error;
        if (!context_.rapor->printDirect(templateName, bindings, chosen.printer, &error))
            ui::MessageBox::warning(this, error);
        return;
    }
    context_.rapor->runReport(
        templateName, design ? TFrm_DataModule_Rapor::Mode::Design : TFrm_DataModule_Rapor::Mode::Print,
        bindings, this);
}

void EntryWindow::btnYazdirClick() {
    runReceipt(false);
}

void EntryWindow::btnTasarlaClick() {
    runReceipt(true);
}

// The editor is flushed before the checks, so they see the value just typed. The first unmet
// requirement stops the loop: on a goods entry with no product and quantity 0, only the product
// message appears and the cursor moves to that row. The transaction stays open until a later press
// succeeds or the entry is cancelled.
void EntryWindow::btnTamamClick() {
    if (!grid_->commitEditor())
        return;
    for (const Requirement &r : requirements_) {
        if (!r.holds(setup_.entry->value(r.field))) {
            ui::MessageBox::warning(this, r.message);
            grid_->focusRow(grid_->rowOf(r.field));
            return;
        }
    }
    // Confirming comes before accept(), because accept() leads to done(), which closes the entry.
    // If confirm throws, the window stays open with the entry still attached.
    conventions::confirm(setup_.entry, context_.dm->Transaction1, {setup_.list});
    accept();
}

// The cell editor is not flushed here, since whatever it holds is to be discarded.
void EntryWindow::btnIptalClick() {
    if (setup_.refreshOnAbandon)
        conventions::abandon(setup_.entry, context_.dm->Transaction1, {setup_.list});
    else
        conventions::abandon(setup_.entry, context_.dm->Transaction1);
    leave(Rejected);
}

// Both the queued grid signal and a button's guard can lead here for the same deletion. Once the
// first call has hidden the window, the second returns without abandoning again.
void EntryWindow::leaveDeletedRow() {
    if (!isVisible())
        return;
    // Nothing of this movement is left to keep; the list no longer shows it either.
    conventions::abandon(setup_.entry, context_.dm->Transaction1, {setup_.list});
    leave(Rejected);
}

void EntryWindow::done(int result) {
    // Nothing stays open behind the window.
    grid_->setDataset(nullptr);
    // The entry is closed only after the grid has let go of it, and after the callers have
    // committed or rolled back.
    setup_.entry->close();
    if (setup_.usesProducts)
        context_.dm->Tbl_Stok_lkp->close();
    QDialog::done(result);
}

} // namespace lactora
