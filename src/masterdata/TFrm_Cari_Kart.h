#pragma once

#include "ModalWindow.h"
#include <QVariant>

namespace lactora {

struct AppContext;

namespace ui {
class PropertyGrid;
}

// The account card: every field of one account in a property grid. Each finished value is
// written and read back at once; "Tamam" confirms everything the card wrote, "İptal"
// undoes it, the accounts started with "Cari Ekle" included.
class TFrm_Cari_Kart : public ui::ModalWindow {
    Q_OBJECT
public:
    enum class Mode { NewAccount, ExistingAccount };

    // Tbl_Cari_Kart is already on the account: a new one started by the caller, or the
    // one to change. `location` is the main window's selected location (null for none).
    TFrm_Cari_Kart(AppContext &context, Mode mode, const QVariant &location, QWidget *parent = nullptr);
    ~TFrm_Cari_Kart() override;

    ui::PropertyGrid *grid() const { return Grid; }
    // The account shown when "Tamam" closed the card.
    QVariant savedAccount() const { return saved_; }

    void btnCariEkleClick();
    void btnTamamClick();
    void btnIptalClick();

protected:
    void cancelWindow() override { btnIptalClick(); }

private:
    void focusTitle();
    // Another user deleted the account: the card closes and the list is read again.
    void leaveDeletedAccount();

    AppContext &context_;
    QVariant location_;
    QVariant saved_;
    QString openedTcNo_;   // what the card held when the window opened
    int earlierNamed_ = 0; // accounts typed here before "Cari Ekle" started the current one

    bool hasTitle() const;
    bool requireTitle();
    ui::PropertyGrid *Grid;
};

} // namespace lactora
