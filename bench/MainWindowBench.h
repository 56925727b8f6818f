#pragma once

#include "AppContext.h"
#include "Settings.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"

#include <QDate>
#include <memory>

namespace lactora {
class TFRMANAFORM;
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
};

} // namespace lactora::bench
