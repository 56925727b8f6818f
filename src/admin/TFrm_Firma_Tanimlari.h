#pragma once

#include "RegistryWindow.h"
#include "Settings.h"

#include <QDateTime>
#include <functional>

namespace lactora {

// The companies window: the list of companies, and a company's details for adding or
// changing it. Adding a company also makes its database from the template.
class TFrm_Firma_Tanimlari : public RegistryWindow {
    Q_OBJECT
public:
    enum class Mode { Add, Change };

    explicit TFrm_Firma_Tanimlari(AppContext &context, QWidget *parent = nullptr);

    void btnFirmaEkleClick();
    void btnFirmaDegistirClick();
    Mode mode() const { return mode_; }

    // The clock the new database's name is read from; tests set their own.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

protected:
    bool maySave() override;
    void beforeSave() override;
    void saveFailed() override;
    void saveOnClose() override;

private:
    DatabaseSettings databaseSettings() const;

    Mode mode_ = Mode::Add;
    QString directory_;
    QString madeDatabase_; // made for the row being saved, until the registry holds it
    std::function<QDateTime()> clock_;
};

} // namespace lactora
