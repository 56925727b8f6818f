#pragma once

#include "EntryWindow.h"

namespace lactora {

// One purchase of milk: what the user types and the deductions and totals the database
// computed from it.
class TFrm_Alis : public EntryWindow {
    Q_OBJECT
public:
    TFrm_Alis(AppContext &context, QWidget *parent = nullptr);
};

} // namespace lactora
