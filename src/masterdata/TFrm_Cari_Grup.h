#pragma once

#include "ModalWindow.h"

#include <QSet>

class QLineEdit;
class QMenu;

namespace lactora {

struct AppContext;
class Dataset;

namespace ui {
class DropDownButton;
class TreeList;
} // namespace ui

// The locations window: the tree of locations, renamed in place, with adding and removing.
// Everything it writes stays in the edit transaction until "Tamam" or "İptal".
class TFrm_Cari_Grup : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TFrm_Cari_Grup(AppContext &context, QWidget *parent = nullptr);
    ~TFrm_Cari_Grup() override;

    ui::TreeList *tree() const { return TreeMevki; }
    QMenu *operationsMenu() const { return PmIslemler; }

    void GrupEkleClick();
    void AltGrupEkleClick();
    void GrupSilClick();
    void btnTamamClick();
    void btnIptalClick();

protected:
    void cancelWindow() override { btnIptalClick(); }

private:
    // Starts a location under the parent, writes it and opens its name for editing.
    void addLocation(const QVariant &parent);
    // Ends an open name editor, keeping or dropping what was typed.
    void finishRename(bool keep);
    // The open name editor, if any.
    QLineEdit *openEditor() const;
    // Locations added here that were given a name (or are being given one right now).
    int typedNewLocations() const;

    AppContext &context_;
    Dataset *probe_;
    ui::TreeList *TreeMevki;
    ui::DropDownButton *BtnIslemler;
    QMenu *PmIslemler;    // the drop-down button's menu, also the tree's right-click menu
    QSet<QString> added_; // keys of the locations this window started
};

} // namespace lactora
