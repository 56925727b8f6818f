#pragma once

#include "ListEditorWindow.h"

namespace lactora {

// The products window: name, unit and price of each product, edited in place. A product
// that any movement names cannot be deleted.
class TFrm_Stok_Karti : public ListEditorWindow {
    Q_OBJECT
public:
    explicit TFrm_Stok_Karti(AppContext &context, QWidget *parent = nullptr);

protected:
    bool mayDelete() override;
    void afterConfirm() override;
};

} // namespace lactora
