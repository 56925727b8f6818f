/*
 * Edits one account in a property grid bound to the shared Tbl_Cari_Kart dataset, which already
 * stands on the account when the window is built. The constructor prepares the lookups, builds the
 * rows, attaches the dataset and wires the signals. After that each committed value goes through
 * conventions::refreshAfterChange, so the buttons only decide the fate of what Transaction1 holds:
 * btnTamamClick confirms it and btnIptalClick abandons it. btnCariEkleClick starts another account
 * in the same transaction, and earlierNamed_ counts those left behind so that a cancel can say how
 * many are lost. The destructor closes the dataset on every way out.
 */
#include "TFrm_Cari_Kart.h"

#include "PhoneNumber.h"
#include "TcKimlikNo.h"

#include "AppContext.h"
#include "Conventions.h"
#include "Dataset.h"
#include "MessageBox.h"
#include "PropertyGrid.h"
#include "TFrm_DataModule.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace lactora {

using ui::EditorSpec;
using ui::MessageBox;

namespace {
const QString kLocation = QStringLiteral("CARI_GRUP_ID");
const QString kTitle = QStringLiteral("UNVANI");
const QString kTcNo = QStringLiteral("TC_NO");
} // namespace

TFrm_Cari_Kart::TFrm_Cari_Kart(AppContext &context, Mode mode, const QVariant &location, QWidget *parent)
    : ModalWindow(parent), context_(context), location_(location) {
    setObjectName(QStringLiteral("TFrm_Cari_Kart"));
    setWindowTitle(QStringLiteral("Cari Hesap Kartı"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    TFrm_DataModule &dm = *context_.dm;
    Dataset *card = dm.Tbl_Cari_Kart;

    // Only a new account takes over the selected location; an existing one keeps its own. With a
    // null or invalid location the field stays empty, and btnTamamClick will not confirm until one
    // is chosen.
    if (mode == Mode::NewAccount && !location_.isNull() && location_.isValid()) {
        card->setValue(kLocation, location_);
        card->post();
    }
    // Products may have been added since the list was last read: read it again so that
    // the drop-down offers what is there now.
    if (dm.Tbl_Stok_lkp->isOpen())
        dm.Tbl_Stok_lkp->fullRefresh();
    else
        dm.Tbl_Stok_lkp->open();
    // Unlike the products above, an open location list is used as it is and not read again.
    if (!dm.Tbl_Mevki_Liste->isOpen())
        dm.Tbl_Mevki_Liste->open();

    Grid = new ui::PropertyGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setCaptionWidth(96);
    Grid->setDefaultValueStyle(QColor(0, 0, 128));
    // The alignment is changed on this one spec: the price keeps the decimals pattern of the data
    // module but starts at the left like the text rows.
    auto money = EditorSpec::number(dm.para_ondalik_format);
    money.alignment = Qt::AlignLeft | Qt::AlignVCenter;

    Grid->addCategory(QStringLiteral("HESAP KARTI :"));
    Grid->addRow(kTitle, QStringLiteral("Ünvanı/Adı"));
    // Villages with their collection points under them, not one flat list.
    EditorSpec locations =
        EditorSpec::lookupOf(dm.Tbl_Mevki_Liste, QStringLiteral("PR_ID"), QStringLiteral("PR_NAME"));
    locations.lookupParent = QStringLiteral("PR_PARENT");
    Grid->addRow(kLocation, QStringLiteral("Mevki"), locations);
    Grid->addRow(QStringLiteral("BAGKUR"), QStringLiteral("Bağkur Kesintisi"), EditorSpec::check());
    Grid->addRow(QStringLiteral("YETKILI"), QStringLiteral("Yetkili"));
    Grid->addRow(QStringLiteral("ADRES_1"), QStringLiteral("Adres"));
    Grid->addRow(QStringLiteral("ADRES_2"), QStringLiteral("Adres Devamı"));
    Grid->addRow(QStringLiteral("TEL_NO_1"), QStringLiteral("Telefon No"));
    Grid->addRow(QStringLiteral("FAKS_NO"), QStringLiteral("Faks No"));
    Grid->addRow(QStringLiteral("GSM_NO"), QStringLiteral("Gsm No"), EditorSpec::phone(phone::gsmMask()));
    Grid->addRow(QStringLiteral("VERGI_DAIRESI"), QStringLiteral("Vergi Dairesi"));
    Grid->addRow(QStringLiteral("VERGI_NO"), QStringLiteral("Vergi No"));
    Grid->addRow(QStringLiteral("EMAIL"), QStringLiteral("E-Mail Adresi"));
    Grid->addRow(QStringLiteral("NOTLAR"), QStringLiteral("Notlar"), EditorSpec::memo());
    // Kept on the card but never shown: the user neither sees nor edits these here.
    const QList<QPair<QString, QString>> hidden = {
        {QStringLiteral("CARI_KODU"), QStringLiteral("Cari Kodu")},
        {QStringLiteral("OZEL_KOD"), QStringLiteral("Özel Kod")},
        {QStringLiteral("ILCE"), QStringLiteral("İlçe")},
        {QStringLiteral("IL"), QStringLiteral("İl")},
        {QStringLiteral("TEL_NO_2"), QStringLiteral("Telefon No 2")},
        {QStringLiteral("WEB"), QStringLiteral("Web Adresi")},
        {QStringLiteral("OZEL_ALAN_1"), QStringLiteral("Özel Alan 1")},
        {QStringLiteral("OZEL_ALAN_2"), QStringLiteral("Özel Alan 2")},
        {QStringLiteral("OZEL_ALAN_3"), QStringLiteral("Özel Alan 3")},
    };
    // addRow returns the index of the new row, which is what setRowVisible expects, so each row is
    // hidden as soon as it exists.
    for (const auto &[field, caption] : hidden)
        Grid->setRowVisible(Grid->addRow(field, caption), false);
    Grid->addCategory(QStringLiteral("ÜRETİCİ BİLGİLERİ"));
    Grid->addRow(QStringLiteral("TC_NO"), QStringLiteral("T.C. No"));
    Grid->addRow(QStringLiteral("BAGKUR_NO"), QStringLiteral("BağKur No"));
    Grid->addRow(QStringLiteral("BABA_ADI"), QStringLiteral("Baba Adı"));
    Grid->addRow(QStringLiteral("DOGUM_TARIHI"), QStringLiteral("Doğum Tarihi"), EditorSpec::date(true));
    Grid->addRow(QStringLiteral("DOGUM_YERI"), QStringLiteral("Doğum Yeri"));
    // Delete empties the product, so that an account can lose its own price again.
    Grid->addRow(
        QStringLiteral("STOK_ID"), QStringLiteral("Özel Fiyat Stok"),
        EditorSpec::lookupOf(dm.Tbl_Stok_lkp, QStringLiteral("ID"), QStringLiteral("STOK_ADI"), true));
    Grid->addRow(QStringLiteral("STOK_FIYAT"), QStringLiteral("Özel Fiyat"), money);
    // The balance heading and its four rows follow the same pattern: they are bound to their
    // fields but stay hidden.
    const int balanceHeading = Grid->addCategory(QStringLiteral("BAKİYE"));
    Grid->setRowVisible(balanceHeading, false);
    const QList<QPair<QString, QString>> balance = {
        {QStringLiteral("TOPLAM_BORC"), QStringLiteral("Borç")},
        {QStringLiteral("TOPLAM_ALACAK"), QStringLiteral("Alacak")},
        {QStringLiteral("TOPLAM_BAKIYE"), QStringLiteral("Bakiye")},
        {QStringLiteral("BAKIYE_DURUM"), QStringLiteral("Bakiye Durum")},
    };
    for (const auto &[field, caption] : balance)
        Grid->setRowVisible(Grid->addRow(field, caption), false);
    Grid->setDataset(card);
    // Basis for the check in btnTamamClick: a number equal to this one is not questioned. A card
    // opened with "123" closes without a question if it is left alone, while changing it to "124"
    // brings one up.
    openedTcNo_ = card->value(kTcNo).toString().trimmed();
    // Each finished value is written and read back, so the database's own values show.
    connect(Grid, &ui::PropertyGrid::valueCommitted, this,
            [this] { conventions::refreshAfterChange(*context_.dm->Tbl_Cari_Kart); });
    // Queued because the handler closes the window: a direct call would do so while the grid is
    // still inside the code that emitted the signal.
    connect(Grid, &ui::PropertyGrid::rowDeletedElsewhere, this, &TFrm_Cari_Kart::leaveDeletedAccount,
            Qt::QueuedConnection);

    auto *cariEkle = new QPushButton(QStringLiteral("Cari Ekle"), this);
    cariEkle->setObjectName(QStringLiteral("btnCariEkle"));
    auto *tamam = new QPushButton(QStringLiteral("Tamam"), this);
    tamam->setObjectName(QStringLiteral("btnTamam"));
    auto *iptal = new QPushButton(QStringLiteral("İptal"), this);
    iptal->setObjectName(QStringLiteral("btnIptal"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter typed in the grid
    // could then press one of them.
    for (QPushButton *b : {cariEkle, tamam, iptal})
        b->setAutoDefault(false);
    // Wraps a button's method so that all three run under guard with leaveDeletedAccount as its
    // second callback. The member pointer is captured by value because the parameter is long gone
    // when the click comes.
    auto act = [this](void (TFrm_Cari_Kart::*slot)()) {
        return [this, slot] {
            MessageBox::guard([this, slot] { (this->*slot)(); }, [this] { leaveDeletedAccount(); });
        };
    };
    connect(cariEkle, &QPushButton::clicked, this, act(&TFrm_Cari_Kart::btnCariEkleClick));
    connect(tamam, &QPushButton::clicked, this, act(&TFrm_Cari_Kart::btnTamamClick));
    connect(iptal, &QPushButton::clicked, this, act(&TFrm_Cari_Kart::btnIptalClick));

    auto *bar = new QHBoxLayout;
    bar->addWidget(cariEkle);
    bar->addStretch();
    bar->addWidget(tamam);
    bar->addWidget(iptal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->addWidget(Grid, 1);
    layout->addLayout(bar);
    setFixedSize(353, 477);
    // Comes last, since focusTitle looks the row up in the finished grid.
    focusTitle();
}

// The grid is a child widget and is destroyed only after this body has run, so it is detached
// first and never holds on to a dataset that has been closed under it.
TFrm_Cari_Kart::~TFrm_Cari_Kart() {
    Grid->setDataset(nullptr);
    context_.dm->Tbl_Cari_Kart->close();
}

// The row is found by its field name, so rows can be added or moved in the constructor without
// touching this.
void TFrm_Cari_Kart::focusTitle() {
    Grid->focusRow(Grid->rowOf(kTitle));
}

// Reads the dataset and not the cell editor, which is why btnCariEkleClick and btnTamamClick
// commit the editor before they ask. A title of spaces alone counts as none.
bool TFrm_Cari_Kart::hasTitle() const {
    return !context_.dm->Tbl_Cari_Kart->value(kTitle).toString().trimmed().isEmpty();
}

// On false the user has been told and the title row has the focus, so callers simply return.
bool TFrm_Cari_Kart::requireTitle() {
    if (hasTitle())
        return true;
    MessageBox::warning(this, QStringLiteral("Ünvanı/Adı: hesabın adını yazınız."));
    focusTitle();
    return false;
}

void TFrm_Cari_Kart::btnCariEkleClick() {
    if (!Grid->commitEditor() || !requireTitle())
        return;
    Dataset *card = context_.dm->Tbl_Cari_Kart;
    // The current account is written before startRow moves the dataset to a new one; if that fails
    // with an exception, the count below stays as it was.
    conventions::refreshAfterChange(*card);
    ++earlierNamed_;
    conventions::startRow(*card, {});
    // The new card holds no number yet, so whatever is typed into it is checked as new.
    openedTcNo_.clear();
    // Uses the location given when the window was opened, not one chosen by hand on the card
    // before.
    if (!location_.isNull() && location_.isValid()) {
        card->setValue(kLocation, location_);
        card->post();
    }
    focusTitle();
}

void TFrm_Cari_Kart::btnTamamClick() {
    if (!Grid->commitEditor() || !requireTitle())
        return;
    TFrm_DataModule &dm = *context_.dm;
    Dataset *card = dm.Tbl_Cari_Kart;
    // Older cards may hold other text: only a number typed now is questioned, and the user
    // may keep it.
    const QString tc = card->value(kTcNo).toString().trimmed();
    // The tests run from left to right, so the question appears only for a number that is filled
    // in, changed since opening and invalid. Refusing to keep it leads back to its row with
    // nothing confirmed.
    if (!tc.isEmpty() && tc != openedTcNo_ && !tckimlik::isValid(tc) &&
        !MessageBox::confirmSave(this,
                                 QStringLiteral("T.C. No: \"%1\" geçerli bir T.C. Kimlik No değil (11 hane, "
                                                "son iki hane kontrol hanesidir). Yine de kaydedilsin mi?")
                                     .arg(tc))) {
        Grid->focusRow(Grid->rowOf(kTcNo));
        return;
    }
    if (card->value(kLocation).isNull()) {
        MessageBox::warning(this, QStringLiteral("Bir mevki seçiniz."));
        Grid->focusRow(Grid->rowOf(kLocation));
        return;
    }
    // An exception here skips the two lines below: the window stays open and saved_ stays unset.
    conventions::confirm(card, dm.Transaction1);
    // Read while the dataset is still on the account, because the destructor closes it;
    // savedAccount() then works from this copy.
    saved_ = card->value(QStringLiteral("ID"));
    accept();
}

void TFrm_Cari_Kart::btnIptalClick() {
    TFrm_DataModule &dm = *context_.dm;
    // Cancelling the card in front also drops the accounts typed before it: say so.
    if (earlierNamed_ > 0) {
        // The card in front counts only if it has a title. After two uses of "Cari Ekle" the count
        // is 2, so a titled third card makes 3 and an untitled one leaves 2. A card with none
        // before it is dropped without a question.
        const int lost = earlierNamed_ + (hasTitle() ? 1 : 0);
        if (!MessageBox::confirmDelete(
                this, QStringLiteral("Kaydedilmemiş %1 hesap silinecek. Emin misiniz?").arg(lost)))
            return;
    }
    conventions::abandon(dm.Tbl_Cari_Kart, dm.Transaction1);
    leave(Rejected);
}

void TFrm_Cari_Kart::leaveDeletedAccount() {
    // The call arrives through the queue or from guard, so the window may have closed in the
    // meantime. Going on would abandon the transaction a second time.
    if (!isVisible())
        return;
    // Only an account read from the list can be deleted by another user, and nothing was
    // added before it: what is undone is this card alone.
    TFrm_DataModule &dm = *context_.dm;
    // Tbl_Cari_Liste is handed over here, unlike in btnIptalClick, because the list still shows
    // the account that is gone.
    conventions::abandon(dm.Tbl_Cari_Kart, dm.Transaction1, {dm.Tbl_Cari_Liste});
    leave(Rejected);
}

} // namespace lactora
