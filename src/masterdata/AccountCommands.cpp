/*
 * Adds, changes and deletes accounts through the datasets shared in the data module. Adding and
 * changing first point Tbl_Cari_Kart at one row and then open the card dialog; deleting works on
 * the list's current row. Each starts by checking what it needs and returns without a change when
 * the user declines.
 */
#include "AccountCommands.h"

#include "AppContext.h"
#include "Conventions.h"
#include "Dataset.h"
#include "MessageBox.h"
#include "TFrm_Cari_Kart.h"
#include "TFrm_DataModule.h"

namespace lactora::accounts {

using ui::MessageBox;

namespace {

// Gives a null QVariant when the location list is closed or has no current row, so the card can
// open without a location.
QVariant selectedLocation(TFrm_DataModule &dm) {
    Dataset *mevki = dm.Tbl_Mevki_Liste;
    return mevki->isOpen() && mevki->currentRow() >= 0 ? mevki->value(QStringLiteral("PR_ID")) : QVariant();
}

bool noSelectedAccount(TFrm_DataModule &dm) {
    Dataset *list = dm.Tbl_Cari_Liste;
    return !list->isOpen() || list->currentRow() < 0;
}

// Expects Tbl_Cari_Kart to be open on the right row already. An empty optional means the card was
// not accepted, which differs from an accepted card that returns a null QVariant.
std::optional<QVariant> runCard(AppContext &context, TFrm_Cari_Kart::Mode mode, QWidget *parent) {
    TFrm_Cari_Kart card(context, mode, selectedLocation(*context.dm), parent);
    if (card.exec() != QDialog::Accepted)
        return std::nullopt;
    return card.savedAccount();
}

} // namespace

std::optional<QVariant> addAccount(AppContext &context, QWidget *parent) {
    Dataset *card = context.dm->Tbl_Cari_Kart;
    // Only the new row is shown: no account needs to be read for it.
    card->close();
    card->setSql({QStringLiteral("select * from CARI_KART")});
    // The dataset has to be open before startRow can add the new row to it.
    card->openEmpty();
    conventions::startRow(*card, {});
    return runCard(context, TFrm_Cari_Kart::Mode::NewAccount, parent);
}

std::optional<QVariant> changeAccount(AppContext &context, QWidget *parent) {
    TFrm_DataModule &dm = *context.dm;
    if (noSelectedAccount(dm)) {
        MessageBox::information(parent, QStringLiteral("Değiştirilecek kayıt bulunumadı !"));
        return std::nullopt;
    }
    Dataset *card = dm.Tbl_Cari_Kart;
    card->close();
    card->setSql({QStringLiteral("Select * from CARI_KART where  ID = :ID")});
    card->prepare();
    // The parameter is set by position, 0 being the :ID of the text above, and must be bound
    // between prepare and open.
    card->setParamAt(0, dm.Tbl_Cari_Liste->value(QStringLiteral("ID")));
    card->open();
    return runCard(context, TFrm_Cari_Kart::Mode::ExistingAccount, parent);
}

void deleteAccount(AppContext &context, QWidget *parent) {
    TFrm_DataModule &dm = *context.dm;
    if (noSelectedAccount(dm)) {
        MessageBox::information(parent, QStringLiteral("Silinecek kayıt bulunumadı !"));
        return;
    }
    if (!MessageBox::confirmDelete(parent, QStringLiteral("Bu kaydı silmek istiyor musunuz ?")))
        return;
    const QVariant id = dm.Tbl_Cari_Liste->value(QStringLiteral("ID"));
    // Movements of any date count, not only those of the shown range.
    for (const QString &line : {QStringLiteral("select ID from ALIS where CARI_KART_ID = :ID"),
                                QStringLiteral("select ID from SATIS where CARI_KART_ID = :ID")}) {
        // The first table with a match ends the deletion: an account with one purchase in ALIS is
        // refused without looking at SATIS.
        if (conventions::probe(*dm.Tbl_Tmp, line, id)) {
            MessageBox::information(parent, QStringLiteral("İşlem gören kayıt silinemez !"));
            return;
        }
    }
    conventions::deleteFromList(*dm.Tbl_Cari_Liste);
}

} // namespace lactora::accounts
