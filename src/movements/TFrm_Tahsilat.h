#pragma once

#include "EntryWindow.h"

namespace lactora {

// One collection: money received from the account, typed as it is.
class TFrm_Tahsilat : public EntryWindow {
    Q_OBJECT
public:
    TFrm_Tahsilat(AppContext &context, QWidget *parent = nullptr);
};

} // namespace lactora
