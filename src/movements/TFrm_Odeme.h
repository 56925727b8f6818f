#pragma once

#include "EntryWindow.h"

namespace lactora {

// One payment to the account, typed as it is; no product.
class TFrm_Odeme : public EntryWindow {
    Q_OBJECT
public:
    TFrm_Odeme(AppContext &context, QWidget *parent = nullptr);
};

} // namespace lactora
