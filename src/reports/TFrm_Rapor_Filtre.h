#pragma once

#include "ReportFilterWindow.h"
#include "SummaryQueries.h"

namespace lactora {

// The filter of the lists over many accounts: a location and, except for the account
// list, a period.
class TFrm_Rapor_Filtre : public ReportFilterWindow {
    Q_OBJECT
public:
    TFrm_Rapor_Filtre(AppContext &context, summary::ListKind kind, QWidget *parent = nullptr);
    static void open(AppContext &context, summary::ListKind kind, QWidget *parent);

    summary::ListKind kind() const { return kind_; }

protected:
    void report(TFrm_DataModule_Rapor::Mode mode) override;
    void closeLists() override;

private:
    summary::ListKind kind_;
};

} // namespace lactora
