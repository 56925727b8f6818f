// What the main window's lists read: the accounts of the chosen locations, the movements of the date
// range ("Sorgula"), and a location or an account brought into view after a change.
#include "TFRMANAFORM.h"

#include "AppContext.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "Fb.h"
#include "TFrm_DataModule.h"
#include "TreeList.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>

namespace lactora {

// Decides which rows the account list and the two movement lists show. setAccountScope() picks the
// account query from the tree node and the sub-location box, while btnSorgulaClick() rebuilds both
// movement queries from the date fields and notes the range in state_. refreshLocations() and
// showAccount() go through these two after data has changed, always settling the location before
// the accounts and the accounts before the movements. The SQL is kept as lists of lines, which
// lets a new query be compared with the one in use.
const QStringList &TFRMANAFORM::alisRangeSql() {
    // Static, because btnSorgulaClick() keeps the address of the list. It fills T1 and T2 by name
    // and leaves :id alone, so the parameter names must stay. BETWEEN includes both ends.
    static const QStringList lines = {
        QStringLiteral("select stok_kart.stok_adi, cari_kart.unvani, alis.*,"),
        QStringLiteral(" cari_kart.adres_1, cari_kart.adres_2, mevki.pr_name "),
        QStringLiteral("from alis "),
        QStringLiteral("   left outer join stok_kart on (alis.stok_kart_id = stok_kart.id) "),
        QStringLiteral("   left outer join cari_kart on (alis.cari_kart_id = cari_kart.id) "),
        QStringLiteral("   inner join mevki on (cari_kart.cari_grup_id = mevki.pr_id) "),
        QStringLiteral("where cari_kart_id =:id "),
        QStringLiteral("and  alis.TARIH BETWEEN :T1 AND :T2"),
        QStringLiteral("ORDER BY alis.cari_kart_id,alis.tarih"),
    };
    return lines;
}

const QStringList &TFRMANAFORM::satisRangeSql() {
    static const QStringList lines = {
        QStringLiteral("select stok_kart.stok_adi, cari_kart.unvani, satis.*"),
        QStringLiteral("from satis  "),
        QStringLiteral("   left outer join stok_kart on (satis.stok_kart_id = stok_kart.id) "),
        QStringLiteral("   left outer join cari_kart on (satis.cari_kart_id = cari_kart.id) "),
        QStringLiteral("where cari_kart_id =:id "),
        QStringLiteral("and  satis.TARIH BETWEEN :T1 AND :T2"),
        QStringLiteral("ORDER BY satis.cari_kart_id,satis.tarih"),
    };
    return lines;
}

// Has no WHERE clause, so accounts without a location are listed as well.
QStringList TFRMANAFORM::allAccountsSql() {
    return {QStringLiteral("select * from CARI_KART"), QStringLiteral("ORDER BY ID ")};
}

QStringList TFRMANAFORM::accountsOfLocationsSql(const QVariantList &locations) {
    // A statement's list of values is limited in length: long lists are split.
    constexpr qsizetype kPerList = 1000;
    QStringList lists;
    // 2500 locations give lists of 1000, 1000 and 500 values joined by "or"; mid() simply returns
    // fewer at the end.
    for (qsizetype i = 0; i < locations.size(); i += kPerList) {
        QStringList ids;
        for (const QVariant &id : locations.mid(i, kPerList)) {
            // Null keys are skipped, and the others are written into the text as whole numbers, so
            // the statement has no parameters to bind.
            if (!id.isNull())
                ids << QString::number(id.toLongLong());
        }
        if (!ids.isEmpty())
            lists << QStringLiteral("CARI_GRUP_ID in (%1)").arg(ids.join(QStringLiteral(", ")));
    }
    // With no usable key the condition is false for every row: the statement stays valid and
    // returns no accounts.
    if (lists.isEmpty())
        lists << QStringLiteral("CARI_GRUP_ID is null and 1 = 0");
    return {QStringLiteral("select * from CARI_KART"),
            QStringLiteral("WHERE ") + lists.join(QStringLiteral(" or ")), QStringLiteral("ORDER BY ID ")};
}

// A day in February of a leap year gives the 1st and the 29th.
std::pair<QDate, QDate> TFRMANAFORM::monthRange(const QDate &day) {
    return {QDate(day.year(), day.month(), 1), QDate(day.year(), day.month(), day.daysInMonth())};
}

// Starts from the query tied to the location list and replaces it in two cases: all locations
// chosen, or sub-locations wanted and more than one key found under the node.
void TFRMANAFORM::setAccountScope(const QVariant &location, bool all, bool reread) {
    TFrm_DataModule &dm = *context_.dm;
    Dataset *cari = dm.Tbl_Cari_Liste;
    QStringList sql = TFrm_DataModule::cariListeSql();
    QStringList refresh = TFrm_DataModule::cariListeRefreshSql();
    Dataset *master = dm.Tbl_Mevki_Liste;
    // Re-reads a single account by its ID alone, so it fits both replacement queries whatever
    // location the account is in.
    const QStringList byId = {QStringLiteral("select * from CARI_KART"),
                              QStringLiteral("where CARI_KART.ID = :OLD_ID")};
    if (all) {
        // No location is selected, so no location is preset for a new account either.
        sql = allAccountsSql();
        refresh = byId;
        master = nullptr;
    } else if (ChkAltMevki->isChecked()) {
        const QVariantList locations = TreeMevki->keysUnder(location);
        if (locations.size() > 1) {
            sql = accountsOfLocationsSql(locations);
            refresh = byId;
        }
    }
    // The refresh statement follows from the query, so comparing query and master is enough. When
    // both are unchanged nothing is read, even with reread set.
    if (sql == cari->sql() && master == cari->master())
        return;
    cari->setSql(sql);
    cari->setRefreshSql(refresh);
    cari->setMaster(master);
    // A list without a master is not read again by the location moving: it is read now.
    if ((reread || !master) && cari->isOpen())
        cari->open();
}

void TFRMANAFORM::btnSorgulaClick() {
    TFrm_DataModule &dm = *context_.dm;
    // An invalid date becomes a null parameter, and BETWEEN with a null matches no row, so the
    // list comes up empty.
    const QVariant t1 =
        Tarih1->date().isValid() ? QVariant(QDateTime(Tarih1->date(), QTime(0, 0))) : QVariant();
    const QVariant t2 =
        Tarih2->date().isValid() ? QVariant(QDateTime(Tarih2->date(), QTime(0, 0))) : QVariant();
    for (auto [list, lines] :
         {std::pair{dm.Tbl_Alis_Liste, &alisRangeSql()}, std::pair{dm.Tbl_Satis_Liste, &satisRangeSql()}}) {
        // The list is closed before its text is replaced, and the dates are set once the text with
        // :T1 and :T2 is complete.
        list->close();
        list->clearSql();
        for (const QString &line : *lines)
            list->addSqlLine(line);
        list->setParam(QStringLiteral("T1"), t1);
        list->setParam(QStringLiteral("T2"), t2);
        list->prepare();
        list->open();
    }
    // Reached only after both lists have opened, so the remembered range and the status bar show
    // what was really queried, not what was typed since.
    state_.from = Tarih1->date();
    state_.to = Tarih2->date();
    const auto text = [](const QDate &d) {
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    };
    LblDonem->setText(QStringLiteral("Dönem : %1 - %2").arg(text(Tarih1->date()), text(Tarih2->date())));
}

void TFRMANAFORM::refreshLocations() {
    Dataset *mevki = context_.dm->Tbl_Mevki_Liste;
    // Asked before the re-read, which moves the tree off the node for all locations.
    const bool all = TreeMevki->isAllNodeCurrent();
    mevki->fullRefresh();
    mevki->fetchAll();
    TreeMevki->rebuild();
    // The re-read made a location current again; the choice of every location stands.
    if (all)
        TreeMevki->selectAllNode();
    // Locations below the chosen one may have come or gone.
    setAccountScope(TreeMevki->currentKey(), TreeMevki->isAllNodeCurrent(), true);
}

void TFRMANAFORM::showAccount(const QVariant &accountId) {
    TFrm_DataModule &dm = *context_.dm;
    // The statement lives only inside this lambda, so it is gone before the lists are read again.
    const QVariant location = [&] {
        auto st = dm.Database.statement(QStringLiteral("select CARI_GRUP_ID from CARI_KART where ID = :ID"),
                                        dm.Transaction);
        st->setParam(QStringLiteral("ID"), accountId);
        st->execute(dm.Transaction);
        return st->value(0);
    }();
    // Through the tree, so that the account list is pointed at the location first.
    if (!location.isNull() && !TreeMevki->selectKey(location)) {
        // The key was not in the tree, as with a location added since it was built. The tree is
        // read again and the selection tried once more.
        refreshLocations();
        TreeMevki->selectKey(location);
    }
    // Read again before locate(), so that an account saved a moment ago can be found.
    dm.Tbl_Cari_Liste->fullRefresh();
    dm.Tbl_Cari_Liste->locate(QStringLiteral("ID"), accountId);
    btnSorgulaClick();
}

} // namespace lactora
