#pragma once

#include "AnalyserLine.h"
#include "ModalWindow.h"
#include <QHash>
#include <QSet>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace lactora {

struct AppContext;
class ReceiptPrintingBox;
class AnalyserFormatBox;

namespace ui {
class LookupComboBox;
}

// The definitions window: deduction rates, decimals of money and quantities, and the
// default products of a new purchase and a new sale.
class TFrm_Tanimlar : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TFrm_Tanimlar(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *rateField(const QString &column) const { return rates_.value(column); }
    QComboBox *quantityDecimals() const { return cbMiktar; }
    QComboBox *moneyDecimals() const { return cbPara; }
    ui::LookupComboBox *purchaseProduct() const { return lkAlis; }
    ui::LookupComboBox *saleProduct() const { return lkSatis; }
    ReceiptPrintingBox *receiptPrinting() const { return receipts_; }
    // Fat and protein typed beside the quantity of every purchase.
    QCheckBox *qualityTracking() const { return chkKalite; }
    // The layout of the analyser's lines.
    AnalyserFormatBox *analyserFormat() const { return analyser_; }

    // "Tamam" and "İptal".
    void btnTamamClick();
    void btnIptalClick();

protected:
    void cancelWindow() override { btnIptalClick(); }

private:
    // Checks a typed rate and stores it; a wrong one is refused with a message.
    bool takeRate(const QString &column, const QString &label, QLineEdit *edit);
    QSet<QString> refused_; // rates typed wrong and not yet corrected
    void load();
    // The first value typed creates the definitions row when there is none.
    void store(const QString &column, const QVariant &value);

    AppContext &context_;
    bool loading_ = false;
    QHash<QString, QLineEdit *> rates_;
    QComboBox *cbMiktar;
    QComboBox *cbPara;
    ui::LookupComboBox *lkAlis;
    ui::LookupComboBox *lkSatis;
    QCheckBox *chkKalite;
    ReceiptPrintingBox *receipts_;
    AnalyserFormatBox *analyser_;
    quality::AnalyserFormat storedFormat_;
};

} // namespace lactora
