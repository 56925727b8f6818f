#pragma once

#include "ModalWindow.h"
#include "ReadingImport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lactora {

struct AppContext;

namespace ui {
class DateEdit;
} // namespace ui

// "Analizörden Ölçüm Aktar": the readings of a day's deliveries from the file the
// analyser's software wrote (CSV), read in the company's layout of the analyser's lines. The
// preview lists every row with what it goes to or why it is refused; the readings are written
// all together, and only with "Hatalı satırları atla" when some rows are refused.
class TFrm_Olcum_Aktar : public ui::ModalWindow {
    Q_OBJECT
public:
    TFrm_Olcum_Aktar(AppContext &context, const QVariant &location, QWidget *parent = nullptr);

    ui::DateEdit *dayEdit() const { return day_; }
    QComboBox *locationChoice() const { return location_; }
    QLineEdit *pathEdit() const { return path_; }
    QTableWidget *preview() const { return preview_; }
    QLabel *summaryLabel() const { return summary_; }
    QCheckBox *skipBadRows() const { return skip_; }

    void chooseFile();
    // Reads the file again against the day and location chosen.
    void readFile();
    void importRows();

protected:
    void cancelWindow() override { leave(written_ ? Accepted : Rejected); }

private:
    AppContext &context_;
    quality::AnalyserFormat format_;
    QVector<QStringList> cells_;
    quality::ReadingImportPlan plan_;
    ui::DateEdit *day_;
    QComboBox *location_;
    QLineEdit *path_;
    QTableWidget *preview_;
    QLabel *summary_;
    QCheckBox *skip_;
    QPushButton *import_;
    bool written_ = false;
};

} // namespace lactora
