#pragma once

#include "ReportFilterWindow.h"

namespace lactora {

// "Aylık Kalite Raporu": the filter of the monthly quality report of a location's producers.
// The figures are those of the month-end preview; the month that ended last is offered.
class TFrm_Kalite_Raporu : public ReportFilterWindow {
    Q_OBJECT
public:
    TFrm_Kalite_Raporu(AppContext &context, const QVariant &location, QWidget *parent = nullptr);

protected:
    void report(TFrm_DataModule_Rapor::Mode mode) override;
    void closeLists() override;
};

} // namespace lactora
