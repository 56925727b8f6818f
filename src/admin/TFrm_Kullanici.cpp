/*
 * Sets up the two-page registry window for users and adds deletion to it. The constructor passes
 * the base the user dataset and its model, adds columns, buttons and rows, and ends with
 * finishSetup, which opens the dataset. Adding and changing only start the base's editing; the
 * base then calls back maySave on "Tamam" and mayClose on "Kapat".
 */
#include "TFrm_Kullanici.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "MessageBox.h"
#include "PropertyGrid.h"
#include "TFrm_DataModule_Firma.h"

namespace lactora {

using ui::EditorSpec;
using ui::MessageBox;

namespace {
// The list, the details grid and maySave all reach the two columns through these names.
const QString kName = QStringLiteral("KULLANICI_ADI");
const QString kPassword = QStringLiteral("SIFRE");
} // namespace

TFrm_Kullanici::TFrm_Kullanici(AppContext &context, QWidget *parent)
    : RegistryWindow(context, context.firma->Tbl_Kullanici, context.firma->Ds_Kullanici,
                     QStringLiteral("Kullanıcı Listesi"), QStringLiteral("Kullanıcı Tanımları"), parent) {
    setObjectName(QStringLiteral("TFrm_Kullanici"));
    setWindowTitle(QStringLiteral("Kullanıcı Bilgisi"));

    list()->addColumn(kName, QStringLiteral("Kullanıcı Adı"), 200);
    list()->addColumn(kPassword, QStringLiteral("Şifre"), 200, ui::GridBand::Middle, EditorSpec::password());
    using Action = void (RegistryWindow::*)();
    // The casts turn this class's member pointers into base ones, as addListButton expects. They
    // are valid because the buttons call them on this same object.
    addListButton(QStringLiteral("Kullanıcı Ekle"), QStringLiteral("btnKullaniciEkle"),
                  static_cast<Action>(&TFrm_Kullanici::btnKullaniciEkleClick));
    addListButton(QStringLiteral("Kullanıcı Değiştir"), QStringLiteral("btnKullaniciDegistir"),
                  static_cast<Action>(&TFrm_Kullanici::btnKullaniciDegistirClick));
    addListButton(QStringLiteral("Kullanıcı Sil"), QStringLiteral("btnKullaniciSil"),
                  static_cast<Action>(&TFrm_Kullanici::btnKullaniciSilClick));

    ui::PropertyGrid *grid = details();
    grid->addCategory(QStringLiteral("KULLANICI TANIMLARI "));
    grid->addRow(kName, QStringLiteral("Kullanıcı Adı"));
    grid->addRow(kPassword, QStringLiteral("Şifre"), EditorSpec::password());
    grid->addRow(QStringLiteral("ADI_SOYADI"), QStringLiteral("Adı Soyadı"));
    finishSetup(kName);
}

void TFrm_Kullanici::btnKullaniciEkleClick() {
    beginAdding();
}

void TFrm_Kullanici::btnKullaniciDegistirClick() {
    if (dataset_->isEmpty()) {
        MessageBox::information(this, QStringLiteral("Değiştirilecek kullanici kaydı bulunamadı !"));
        return;
    }
    beginEditing();
}

// Deleting the last user is allowed here, but mayClose then keeps the window open until there is a
// user again.
void TFrm_Kullanici::btnKullaniciSilClick() {
    if (dataset_->isEmpty()) {
        MessageBox::information(this, QStringLiteral("Silinecek kullanıcı kaydı bulunamadı !"));
        return;
    }
    // Anything but Yes leaves the row alone, including a box closed without an answer.
    if (MessageBox::ask(this, QStringLiteral("Bilgi"),
                        QStringLiteral("Kullanıcı kaydını silmek istiyor musunuz ?"), QMessageBox::Warning,
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Only written, not committed: the next commit of the registry makes it permanent,
    // a rollback brings the user back.
    dataset_->remove();
}

// Reads the dataset and not the editors, so it depends on btnTamamClick having committed the open
// editor.
bool TFrm_Kullanici::maySave() {
    if (dataset_->value(kName).toString().isEmpty() || dataset_->value(kPassword).toString().isEmpty()) {
        MessageBox::notice(this, QStringLiteral("Kullanıcı Adı ve Şifre  Boş Bırakılamaz"));
        return false;
    }
    return true;
}

// btnKapatClick asks this before it commits the editor or offers to save, so a refusal leaves
// everything as it was.
bool TFrm_Kullanici::mayClose() {
    if (dataset_->isEmpty()) {
        MessageBox::notice(this, QStringLiteral("Kullanıcı ekleyiniz"));
        return false;
    }
    return true;
}

} // namespace lactora
