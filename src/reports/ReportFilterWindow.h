#pragma once

#include "ModalWindow.h"
#include "TFrm_DataModule_Rapor.h"

#include <QDate>
#include <QVariant>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lactora {

struct AppContext;
class Dataset;

namespace ui {
class PropertyGrid;
}

// What the two report filter windows share: caption "Sorgulama", a property grid on a
// filter record held in memory, and "Kapat", "Çıktı Tasarla", "Raporla". "Raporla"
// prints and closes the window; "Çıktı Tasarla" designs and leaves it open, so that the
// user can print the new layout with the same filter.
class ReportFilterWindow : public ui::ModalWindow {
    Q_OBJECT
public:
    ~ReportFilterWindow() override;

    ui::PropertyGrid *grid() const { return Grid; }
    Dataset *filter() const { return filter_; }
    QPushButton *btnKapat = nullptr;
    QPushButton *btnTasarla = nullptr;
    QPushButton *btnRaporla = nullptr;

    void btnKapatClick();
    void btnTasarlaClick();
    void btnRaporlaClick();

protected:
    ReportFilterWindow(AppContext &context, const QString &className, const QStringList &filterFields,
                       QWidget *parent);
    AppContext &context() const { return context_; }
    // Runs the report with the filter as it stands.
    virtual void report(TFrm_DataModule_Rapor::Mode mode) = 0;
    // Closes the lists the window opened.
    virtual void closeLists() = 0;
    QVariant filterValue(const QString &field) const;
    // The "Mevki" row: every location, villages with their collection points under them;
    // the Delete key empties it (all locations).
    int addLocationRow(Dataset *locations);
    // "Ay Seçiniz" and "Yıl" on the filter's T1 and YIL, set to the month of `shown`; the
    // years offered run back far enough for the files a business keeps. Returns the month's row.
    int addMonthRows(const QDate &shown);
    // A line under the grid that explains how the filter is applied.
    void setNote(const QString &text);
    void cancelWindow() override;

    ui::PropertyGrid *Grid = nullptr;

private:
    void finish(int result);

    AppContext &context_;
    Dataset *filter_ = nullptr;
    QLabel *note_ = nullptr;
    Dataset *months_ = nullptr;
    Dataset *years_ = nullptr;
};

} // namespace lactora
