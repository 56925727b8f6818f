#pragma once

#include "BulkWizard.h"
#include "EntryReadings.h"

#include <QHash>
#include <QLabel>
#include <QSet>

namespace lactora {

class NumberFormat;

namespace quality {
class AnalyserPort;
struct AnalyserReading;
} // namespace quality

// "Toplu Alış": one purchase of the chosen product for every account of a location, the
// quantities typed into a grid, the whole batch committed at once.
class TFrm_Toplu_Alis : public BulkWizard {
    Q_OBJECT
public:
    TFrm_Toplu_Alis(AppContext &context, QWidget *parent = nullptr);
    ~TFrm_Toplu_Alis() override;

    ui::DataGrid *productList() const { return products_; }
    QPushButton *printButton() const { return btnYazdir_; }
    QPushButton *designButton() const { return btnTasarla_; }
    // What the analyser on this computer's serial port last did; none without one.
    QLabel *analyserState() const { return analyserState_; }

    // The receipt of the batch as the grid shows it, committed or not.
    void btnYazdirClick();
    void btnTasarlaClick();

protected:
    QString accountSql() const override;
    QStringList batchSql() const override;
    QVariantMap batchParams(const QDate &date, const QTime &time) const override;
    void batchGenerated(const QVariant &location, const QDate &date) override;
    void generateRow(const QVariant &account, const QDate &date) override;
    void addRowByHand() override;
    void cellCommitted(const QString &field) override;
    QString typingField() const override { return QStringLiteral("MIKTAR"); }
    QString requiredAmountField() const override { return QStringLiteral("MIKTAR"); }

private:
    QVariant chosenProduct() const;
    // Whether a row's quantity is far from what its producer usually brings.
    bool unusualQuantity(int row) const;
    // The same for the fat or protein typed on a row.
    bool unusualReading(int row, const QString &field) const;
    void runReceipt(bool design);
    // The analyser's port, when quality is tracked and this computer has one set.
    void connectAnalyser();
    // A reading from the analyser goes to the fat and protein of the row in focus, as if typed.
    void takeAnalyserReading(const quality::AnalyserReading &reading);

    ui::DataGrid *products_;
    QPushButton *btnYazdir_;
    QPushButton *btnTasarla_;
    NumberFormat *twoDecimals_;
    NumberFormat *fourDecimals_;
    // Rows added by hand: the only ones whose account is chosen in the grid.
    QSet<int> handRows_;
    // Each producer's earlier purchases of the batch's product: the last quantity and the
    // average of the last ten.
    struct History {
        QVariant previous;
        double average = 0;
        int count = 0;
    };
    QHash<int, History> history_;
    // Fat and protein are typed beside the quantity: the company tracks milk quality.
    bool tracking_ = false;
    QHash<int, quality::UsualReading> usualReadings_;
    quality::AnalyserPort *analyser_ = nullptr;
    QLabel *analyserState_ = nullptr;
};

} // namespace lactora
