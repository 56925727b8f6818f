/*
 * Puts the application's main window on a benchmark company and carries out a clerk's steps on it
 * by calling the data modules and windows directly. The constructor leaves everything as after a
 * login, with the window shown and its period queried. The steps that show something process the
 * pending events before they return, so that work falls inside the call. openPurchase,
 * typeQuantity and save belong in that order, as they work on the same purchase in dm.
 */
#include "MainWindowBench.h"

#include "DataGrid.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "Decimal.h"
#include "Fb.h"
#include "Installation.h"
#include "MovementCommands.h"
#include "SchemaFiles.h"
#include "TFRMANAFORM.h"
#include "TFrm_Alis.h"
#include "TFrm_Toplam.h"

#include <QApplication>

namespace lactora::bench {

MainWindowBench::MainWindowBench(const DatabaseSettings &s, const QString &company, const QDate &from,
                                 const QDate &to) {
    dm.openCompany(s, company);
    const QString registry = settings::registryDatabaseName(s.directory);
    // The user and the company are written only into a new registry; one that is already there is
    // used as it stands.
    if (!installation::databaseExists(registry, s.user, s.password)) {
        schema::createRegistryDatabase(registry, s.user, s.password);
        fb::Connection c;
        c.open(registry, s.user, s.password);
        installation::addUser(c, QStringLiteral("KIYAS"), QStringLiteral("kiyas"), QStringLiteral("Kıyas"));
        installation::addCompany(c, company, QStringLiteral("Kıyas Şirketi"), company);
    }
    firma.openRegistry(s);
    for (Dataset *d : {firma.Tbl_Firmalar, firma.Tbl_Kullanicilar})
        d->open();
    // Puts the current rows on this company and this user, which needs both tables open.
    firma.Tbl_Firmalar->locate(QStringLiteral("FIRMA_KODU"), company);
    firma.Tbl_Kullanicilar->locate(QStringLiteral("KULLANICI_ADI"), QStringLiteral("KIYAS"));
    context.dm = &dm;
    context.firma = &firma;
    context.database = s;
    // A server's directory starts with a host and is no local folder, so the program's own folder
    // is used instead.
    context.programDir = s.isServer() ? QApplication::applicationDirPath() : s.directory;
    main = std::make_unique<TFRMANAFORM>(context);
    // The unique_ptr owns the window; if closing deleted it too, it would be freed twice.
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    main->resize(1280, 800);
    main->show();
    QApplication::processEvents();
    main->tarih1()->setDate(from);
    main->tarih2()->setDate(to);
    main->btnSorgulaClick();
    QApplication::processEvents();
}

// Defined here because deleting the window needs its full type, which the header only declares.
// `main` is the last member and so goes first, while the context and the data modules still exist.
MainWindowBench::~MainWindowBench() = default;

bool MainWindowBench::chooseLocationWith(int accounts) {
    Dataset *cari = dm.Tbl_Cari_Liste;
    for (int m = 0; m < dm.Tbl_Mevki_Liste->rowCount(); ++m) {
        dm.Tbl_Mevki_Liste->setCurrentRow(m);
        QApplication::processEvents();
        // The whole list is fetched before it is counted. The location that satisfies the count
        // stays selected; when none does, the last one tried stays.
        cari->fetchAll();
        if (cari->rowCount() >= accounts)
            return true;
    }
    return false;
}

void MainWindowBench::nextAccount(int row) {
    dm.Tbl_Cari_Liste->setCurrentRow(row);
    // The footer texts are requested for the work this causes; their values are dropped.
    main->alisGrid()->footerText("GUN");
    main->satisGrid()->footerText("GUN");
    QApplication::processEvents();
}

void MainWindowBench::searchKey(const QString &text) {
    // The row is noted before the search and set again after it is cleared, so the caller's
    // account is current afterwards.
    const int row = dm.Tbl_Cari_Liste->currentRow();
    main->cariGrid()->setSearchText(QStringLiteral("UNVANI"), text);
    QApplication::processEvents();
    main->cariGrid()->setSearchText(QStringLiteral("UNVANI"), QString());
    QApplication::processEvents();
    dm.Tbl_Cari_Liste->setCurrentRow(row);
}

void MainWindowBench::showTotals(const QVariant &account, const QDate &from, const QDate &to) {
    // The queries run before the window is built. The window is a local object, so returning
    // closes and destroys it.
    TFrm_Toplam::runQueries(dm, account, from, to);
    TFrm_Toplam totals(context, main.get());
    totals.show();
    QApplication::processEvents();
}

std::unique_ptr<TFrm_Alis> MainWindowBench::openPurchase(const QVariant &account) {
    movements::startMovement(context, movements::Kind::Purchase, account);
    auto window = std::make_unique<TFrm_Alis>(context);
    window->show();
    QApplication::processEvents();
    return window;
}

void MainWindowBench::typeQuantity(const Decimal &quantity) {
    // A company without a default product: the clerk chooses the first of the list.
    if (dm.Tbl_Alis->value(QStringLiteral("STOK_KART_ID")).isNull() && dm.Tbl_Stok_lkp->rowCount() > 0)
        dm.Tbl_Alis->setValue(QStringLiteral("STOK_KART_ID"),
                              dm.Tbl_Stok_lkp->value(0, dm.Tbl_Stok_lkp->fieldIndex(QStringLiteral("ID"))));
    // The product is set before the quantity, and post() then sends both with the row.
    dm.Tbl_Alis->setValue(QStringLiteral("MIKTAR"), QVariant::fromValue(quantity));
    dm.Tbl_Alis->post();
}

void MainWindowBench::save(TFrm_Alis &window) {
    window.btnTamamClick();
    QApplication::processEvents();
}

} // namespace lactora::bench
