#pragma once

#include "BulkWizard.h"

namespace lactora {

class NumberFormat;

// "Toplu Ödeme": one payment for every account of a location, at the batch time, the
// amounts typed into a grid, the whole batch committed at once.
class TFrm_Toplu_Odeme : public BulkWizard {
    Q_OBJECT
public:
    TFrm_Toplu_Odeme(AppContext &context, QWidget *parent = nullptr);

protected:
    QString accountSql() const override;
    QStringList batchSql() const override;
    QVariantMap batchParams(const QDate &date, const QTime &time) const override;
    void batchOpened() override;
    void generateRow(const QVariant &account, const QDate &date) override;
    void addRowByHand() override;
    QString typingField() const override { return QStringLiteral("TUTAR"); }
};

} // namespace lactora
