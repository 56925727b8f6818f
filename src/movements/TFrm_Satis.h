#pragma once

#include "EntryWindow.h"

namespace lactora {

// One sale of goods to the account; its amount comes from the database.
class TFrm_Satis : public EntryWindow {
    Q_OBJECT
public:
    TFrm_Satis(AppContext &context, QWidget *parent = nullptr);
};

} // namespace lactora
