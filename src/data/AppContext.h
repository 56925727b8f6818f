#pragma once

#include "Settings.h"

#include <QString>

namespace lactora {

class TFrm_DataModule_Firma;
class TFrm_DataModule;
class TFrm_DataModule_Rapor;

// What every window of one run reaches: the program directory, the three data modules
// and the database settings read at login.
struct AppContext {
    QString programDir;
    TFrm_DataModule_Firma *firma = nullptr;
    TFrm_DataModule *dm = nullptr;
    TFrm_DataModule_Rapor *rapor = nullptr;
    DatabaseSettings database;
};

} // namespace lactora
