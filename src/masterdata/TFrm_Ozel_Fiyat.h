#pragma once

#include "ListEditorWindow.h"

namespace lactora {

// The special prices window: a price for a product in a location, edited in place.
class TFrm_Ozel_Fiyat : public ListEditorWindow {
    Q_OBJECT
public:
    explicit TFrm_Ozel_Fiyat(AppContext &context, QWidget *parent = nullptr);
};

} // namespace lactora
