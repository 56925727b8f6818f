#pragma once

#include "RegistryWindow.h"

namespace lactora {

// The users window: user names, passwords and full names. A password is typed masked and
// only its hash is stored; the window never shows either.
class TFrm_Kullanici : public RegistryWindow {
    Q_OBJECT
public:
    explicit TFrm_Kullanici(AppContext &context, QWidget *parent = nullptr);

    void btnKullaniciEkleClick();
    void btnKullaniciDegistirClick();
    void btnKullaniciSilClick();

protected:
    bool maySave() override;
    bool mayClose() override;
};

} // namespace lactora
