/*
 * Starts, reopens and deletes single account movements. A movement's kind settles which of two
 * shared entry datasets it uses and whether ISLEM is 1 or 2. The entry dataset is always loaded
 * first, with a fresh row or with the row found by key, and only then is the window built over it,
 * because the purchase window reads that dataset while it is being constructed. Deletion needs no
 * window and works on the list's current row.
 */
#include "MovementCommands.h"

#include "AppContext.h"
#include "Clock.h"
#include "Conventions.h"
#include "Dataset.h"
#include "EntryReadings.h"
#include "MessageBox.h"
#include "TFrm_Alis.h"
#include "TFrm_DataModule.h"
#include "TFrm_Odeme.h"
#include "TFrm_Satis.h"
#include "TFrm_Tahsilat.h"
#include "Tracking.h"

#include <QDate>
#include <memory>

namespace lactora::movements {

using ui::MessageBox;

namespace {

const QString kNotFound = QStringLiteral("Kayıt bulunumadı !");

bool onPurchaseSide(Kind kind) {
    return kind == Kind::Purchase || kind == Kind::Collection;
}

// ISLEM tells goods (1) from money (2) within one table only: a purchase and a sale both give 1.
// changeCurrent maps the number back to a kind, so the two must change together.
int islemOf(Kind kind) {
    return kind == Kind::Purchase || kind == Kind::Sale ? 1 : 2;
}

Dataset &entryOf(TFrm_DataModule &dm, bool purchaseSide) {
    return purchaseSide ? *dm.Tbl_Alis : *dm.Tbl_Satis;
}

// The entry statement without a condition, or with the one that picks a movement by key. A
// purchase carries its fat and protein when the company tracks the quality of its milk.
QStringList entrySql(TFrm_DataModule &dm, Kind kind, bool byKey) {
    const bool purchaseSide = onPurchaseSide(kind);
    QStringList lines = purchaseSide ? TFrm_DataModule::alisEntrySql() : TFrm_DataModule::satisEntrySql();
    if (byKey)
        lines << (purchaseSide ? QStringLiteral("where  alis.ID = :ID")
                               : QStringLiteral("where  satis.ID = :ID"));
    // Collections share the purchase table but keep the plain statement. TFrm_Alis looks for the
    // fat field to decide on its reading rows, so this choice also shapes the window.
    if (kind == Kind::Purchase && quality::keptTracking(dm))
        return quality::withReadings(lines);
    return lines;
}

void openByKey(TFrm_DataModule &dm, Dataset &entry, Kind kind, const QVariant &id) {
    entry.close();
    // The statement is set anew on each opening, since the same dataset serves two kinds and may
    // still hold another one's text.
    entry.setSql(entrySql(dm, kind, true));
    entry.setParam(QStringLiteral("ID"), id);
    entry.prepare();
    entry.open();
}

// The default product of a new purchase or sale; empty when the definitions name none.
QVariant defaultProduct(TFrm_DataModule &dm, Kind kind) {
    Dataset *tanimlar = dm.Tbl_Tanimlar;
    if (!tanimlar->isOpen())
        tanimlar->open();
    // No current row in the definitions and a null column both come back as a null variant, so
    // callers need only test isNull().
    if (tanimlar->currentRow() < 0)
        return {};
    const QVariant v = tanimlar->value(kind == Kind::Purchase ? QStringLiteral("ALIS_STOK_KART_ID")
                                                              : QStringLiteral("SATIS_STOK_KART_ID"));
    return v.isNull() ? QVariant() : QVariant(v.toInt());
}

QVariant selectedAccount(TFrm_DataModule &dm) {
    Dataset *cari = dm.Tbl_Cari_Liste;
    // A closed list or one without a current row gives a null variant, which startMovement
    // refuses.
    if (!cari->isOpen() || cari->currentRow() < 0)
        return {};
    return cari->value(QStringLiteral("ID"));
}

int runWindow(AppContext &context, Kind kind, QWidget *parent) {
    // The window is deleted as soon as exec() returns, even with a parent, so closed windows do
    // not pile up under it. The entry dataset must already stand on the movement.
    std::unique_ptr<QDialog> window(createWindow(context, kind, parent));
    return window->exec();
}

} // namespace

QDialog *createWindow(AppContext &context, Kind kind, QWidget *parent) {
    switch (kind) {
    case Kind::Purchase:
        return new TFrm_Alis(context, parent);
    case Kind::Collection:
        return new TFrm_Tahsilat(context, parent);
    case Kind::Sale:
        return new TFrm_Satis(context, parent);
    case Kind::Payment:
        return new TFrm_Odeme(context, parent);
    }
    return nullptr;
}

bool startMovement(AppContext &context, Kind kind, const QVariant &account) {
    if (account.isNull())
        return false;
    TFrm_DataModule &dm = *context.dm;
    const bool purchaseSide = onPurchaseSide(kind);
    Dataset &entry = entryOf(dm, purchaseSide);
    // Only the new row: the statement is prepared, no movement is read.
    entry.close();
    // Replaces any key condition that openByKey left in the shared dataset.
    entry.setSql(entrySql(dm, kind, false));
    entry.openEmpty();
    QVariantMap values = {{QStringLiteral("TARIH"), clock::today()},
                          {QStringLiteral("CARI_KART_ID"), account},
                          {QStringLiteral("ISLEM"), islemOf(kind)}};
    if (kind == Kind::Purchase || kind == Kind::Sale) {
        // Without a default product the row starts with none, for the user to choose. With
        // one, it is written with the row: the triggers price it as they would on a change.
        const QVariant product = defaultProduct(dm, kind);
        if (!product.isNull())
            values.insert(QStringLiteral("STOK_KART_ID"), product);
    }
    conventions::startRow(entry, values);
    return true;
}

void newMovement(AppContext &context, Kind kind, QWidget *parent) {
    // False can only mean a missing account here, so one message is enough.
    if (!startMovement(context, kind, selectedAccount(*context.dm))) {
        MessageBox::information(parent, QStringLiteral("Hareket eklemek için önce bir hesap seçiniz !"));
        return;
    }
    runWindow(context, kind, parent);
}

void changeCurrent(AppContext &context, Side side, QWidget *parent) {
    TFrm_DataModule &dm = *context.dm;
    const bool purchaseSide = side == Side::Purchase;
    Dataset &list = purchaseSide ? *dm.Tbl_Alis_Liste : *dm.Tbl_Satis_Liste;
    if (!list.isOpen() || list.isEmpty() || list.currentRow() < 0) {
        MessageBox::information(parent, kNotFound);
        return;
    }
    const QVariant islem = list.value(QStringLiteral("ISLEM"));
    // A row with another ISLEM, or none, has no window; it is left before the entry dataset is
    // touched.
    if (islem.isNull() || (islem.toInt() != 1 && islem.toInt() != 2))
        return;
    // The side has to be known first: ISLEM 2 is a collection in the purchase list but a payment
    // in the sales list.
    const Kind kind = purchaseSide ? (islem.toInt() == 1 ? Kind::Purchase : Kind::Collection)
                                   : (islem.toInt() == 1 ? Kind::Sale : Kind::Payment);
    Dataset &entry = entryOf(dm, purchaseSide);
    openByKey(dm, entry, kind, list.value(QStringLiteral("ID")));
    if (entry.isEmpty()) {
        // Deleted elsewhere since the list was read.
        entry.close();
        MessageBox::information(parent, kNotFound);
        return;
    }
    runWindow(context, kind, parent);
}

void deleteCurrent(AppContext &context, Side side, QWidget *parent) {
    TFrm_DataModule &dm = *context.dm;
    Dataset &list = side == Side::Purchase ? *dm.Tbl_Alis_Liste : *dm.Tbl_Satis_Liste;
    if (!list.isOpen() || list.isEmpty() || list.currentRow() < 0) {
        MessageBox::information(parent, kNotFound);
        return;
    }
    // Asked only once a current row is certain, and a refusal leaves the list untouched.
    if (!MessageBox::confirmDelete(parent, QStringLiteral("Bu kaydı silmek istiyor musunuz ?")))
        return;
    conventions::deleteFromList(list);
}

} // namespace lactora::movements
