#pragma once

#include "AppContext.h"
#include "Settings.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"

#include <QDate>
#include <memory>

namespace lactora {
class Decimal;
class TFRMANAFORM;
class TFrm_Alis;
} // namespace lactora

namespace lactora::bench {

// The main window on a benchmark company, as after the login: the registry made beside the
// company when missing (one user, one company), the window shown on a month.
class MainWindowBench {
public:
    MainWindowBench(const DatabaseSettings &settings, const QString &company, const QDate &from,
                    const QDate &to);
    ~MainWindowBench();

    TFrm_DataModule dm;
    TFrm_DataModule_Firma firma;
    AppContext context;
    std::unique_ptr<TFRMANAFORM> main;

    // Moves to the first location whose list holds at least `accounts` accounts; false when
    // none does.
    bool chooseLocationWith(int accounts);

    // What a clerk does per producer, as the windows do it and until they show it.
    // Moves to the account list's row: both movement lists and their footers.
    void nextAccount(int row);
    // Types a key into the account list's name search, then clears the search.
    void searchKey(const QString &text);
    // "Toplamlar" of the account for the period, shown and closed.
    void showTotals(const QVariant &account, const QDate &from, const QDate &to);
    // "Tekli Alış" for the account, shown.
    std::unique_ptr<TFrm_Alis> openPurchase(const QVariant &account);
    // The quantity typed into the open purchase: written and read back.
    void typeQuantity(const Decimal &quantity);
    // "Tamam".
    void save(TFrm_Alis &window);
};

} // namespace lactora::bench
