#include "TFrm_Firma_Tanimlari.h"

#include "AppContext.h"
#include "Clock.h"
#include "CompanyDatabase.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "Error.h"
#include "MessageBox.h"
#include "PropertyGrid.h"
#include "Settings.h"
#include "TFrm_DataModule_Firma.h"

#include <QLabel>

namespace lactora {

using ui::MessageBox;

namespace {
const QString kCode = QStringLiteral("FIRMA_KODU");
const QString kDataYol = QStringLiteral("DATA_YOL");
} // namespace

TFrm_Firma_Tanimlari::TFrm_Firma_Tanimlari(AppContext &context, QWidget *parent)
    : RegistryWindow(context, context.firma->Tbl_Firma_Tanim, context.firma->Ds_Firma_Tanim,
                     QStringLiteral("Firma Listesi"), QStringLiteral("Firma Tanımları"), parent),
      clock_(&clock::now) {
    setObjectName(QStringLiteral("TFrm_Firma_Tanimlari"));
    setWindowTitle(QStringLiteral("Firma Bilgisi"));
    // Read every time the window opens: the file may have been changed meanwhile.
    directory_ = settings::readDatabaseSettings(context_.programDir).directory;

    list()->addColumn(kCode, QStringLiteral("Firma Kodu"), 90);
    list()->addColumn(QStringLiteral("UNVANI"), QStringLiteral("Firma Ünvanı"), 250);
    list()->addColumn(kDataYol, QStringLiteral("Veri Tabanı Adı"), 130);
    addListButton(QStringLiteral("Firma Ekle"), QStringLiteral("btnFirmaEkle"),
                  static_cast<void (RegistryWindow::*)()>(&TFrm_Firma_Tanimlari::btnFirmaEkleClick));
    addListButton(QStringLiteral("Firma Değiştir"), QStringLiteral("btnFirmaDegistir"),
                  static_cast<void (RegistryWindow::*)()>(&TFrm_Firma_Tanimlari::btnFirmaDegistirClick));

    ui::PropertyGrid *grid = details();
    grid->addCategory(QStringLiteral("FİRMA BİLGİLERİ "));
    grid->addRow(kCode, QStringLiteral("Firma Kodu"));
    grid->addRow(QStringLiteral("UNVANI"), QStringLiteral("Firma Ünvanı"));
    grid->addRow(QStringLiteral("ADRES_1"), QStringLiteral("Adresi"));
    grid->addRow(QStringLiteral("ADRES_2"), QStringLiteral("Adres Devamı"));
    grid->addRow(QStringLiteral("ILCE"), QStringLiteral("İlçe"));
    grid->addRow(QStringLiteral("IL"), QStringLiteral("İl"));
    grid->addRow(QStringLiteral("TELEFON_1"), QStringLiteral("Telefon No  1"));
    grid->addRow(QStringLiteral("TELEFON_2"), QStringLiteral("Telefon No 2"));
    grid->addRow(QStringLiteral("VERGI_DAIRESI"), QStringLiteral("Vergi Dairesi"));
    grid->addRow(QStringLiteral("VERGI_NO"), QStringLiteral("Vergi No"));
    grid->setReadOnly(grid->addRow(kDataYol, QStringLiteral("Veri Tabanı Adı")), true);

    auto *note = new QLabel(QStringLiteral("Uyarı : Firma Kodunu boş bırakmayınız."));
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    finishSetup(kCode, note);
}

void TFrm_Firma_Tanimlari::btnFirmaEkleClick() {
    mode_ = Mode::Add;
    beginAdding();
}

void TFrm_Firma_Tanimlari::btnFirmaDegistirClick() {
    if (dataset_->isEmpty()) {
        MessageBox::information(this, QStringLiteral("Değiştirilecek firma kaydı bulunamadı !"));
        return;
    }
    mode_ = Mode::Change;
    beginEditing();
}

bool TFrm_Firma_Tanimlari::maySave() {
    if (dataset_->value(kCode).toString().trimmed().isEmpty()) {
        MessageBox::notice(this, QStringLiteral("Firma kodu boş bırakılamaz"));
        return false;
    }
    return true;
}

DatabaseSettings TFrm_Firma_Tanimlari::databaseSettings() const {
    DatabaseSettings settings = context_.database;
    settings.directory = directory_;
    return settings;
}

void TFrm_Firma_Tanimlari::beforeSave() {
    madeDatabase_.clear();
    if (mode_ != Mode::Add)
        return;
    // The row as typed is written first: a row the registry refuses never gets a database,
    // and stays open for correction or "İptal".
    dataset_->post();
    TFrm_DataModule_Firma &firma = *context_.firma;
    madeDatabase_ = companydb::createFromTemplate(
        databaseSettings(), companydb::baseName(clock_()),
        [&](const QString &candidate) { return companydb::isNameInRegistry(firma, candidate); });
    dataset_->setValue(kDataYol, madeDatabase_);
    dataset_->post();
}

void TFrm_Firma_Tanimlari::saveFailed() {
    if (madeDatabase_.isEmpty())
        return;
    // No company row names the database: it goes again, and the row waits for the next
    // "Tamam" without a name, which then makes a database anew.
    const QString name = madeDatabase_;
    madeDatabase_.clear();
    if (dataset_->isOpen() && dataset_->currentRow() >= 0 && dataset_->value(kDataYol).toString() == name)
        dataset_->setValue(kDataYol, QVariant());
    try {
        companydb::removeDatabase(databaseSettings(), name);
    } catch (const Error &e) {
        // Said before the reason the save failed, which follows.
        MessageBox::showError(e.message(), e.details());
    }
}

void TFrm_Firma_Tanimlari::saveOnClose() {
    // Saving a new company means making its database too, as "Tamam" does; an empty code
    // is refused here as well, and the window stays open.
    if (mode_ == Mode::Add) {
        if (maySave())
            save();
        return;
    }
    RegistryWindow::saveOnClose();
}

} // namespace lactora
