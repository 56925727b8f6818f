#pragma once

#include "ReportFilterWindow.h"
#include "SummaryQueries.h"

namespace lactora {

// The filter of the monthly grids: the month and year, and for some kinds a location and
// a product.
class TFrm_Rapor_Filtre1 : public ReportFilterWindow {
    Q_OBJECT
public:
    TFrm_Rapor_Filtre1(AppContext &context, summary::MonthlyKind kind, QWidget *parent = nullptr);
    static void open(AppContext &context, summary::MonthlyKind kind, QWidget *parent);

    summary::MonthlyKind kind() const { return kind_; }

protected:
    void report(TFrm_DataModule_Rapor::Mode mode) override;
    void closeLists() override;

private:
    summary::MonthlyKind kind_;
};

} // namespace lactora
