#pragma once

#include "EntryWindow.h"

namespace lactora {

// One purchase of milk: what the user types and the deductions and totals the database
// computed from it. When the company tracks milk quality, fat and protein are typed right
// after the quantity and a reading far from the producer's usual one stands out.
class TFrm_Alis : public EntryWindow {
    Q_OBJECT
public:
    TFrm_Alis(AppContext &context, QWidget *parent = nullptr);

private:
    void addReadingRows();
    void readingCommitted(const QString &field);
    void markUnusualReadings();

    double usualFat_ = 0, usualProtein_ = 0;
    int fatCount_ = 0, proteinCount_ = 0;
};

} // namespace lactora
