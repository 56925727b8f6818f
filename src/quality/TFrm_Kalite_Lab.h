#pragma once

#include "LabResults.h"
#include "ModalWindow.h"
#include "MonthLocationChoice.h"

#include <QVector>
#include <optional>

class QLabel;

namespace lactora {

struct AppContext;
class Dataset;
class DatasetModel;

namespace ui {
class DataGrid;
} // namespace ui

// "Laboratuvar Sonuçları": a month's laboratory results of a location's producers, typed into
// a grid of every producer (total bacteria, somatic cells, antibiotic found) and stored
// together. A producer whose month's quality difference is posted keeps his result.
class TFrm_Kalite_Lab : public ui::ModalWindow {
    Q_OBJECT
public:
    TFrm_Kalite_Lab(AppContext &context, const QVariant &location, QWidget *parent = nullptr);

    ui::DataGrid *grid() const { return grid_; }
    const quality::MonthLocationChoice &choice() const { return choice_; }
    QLabel *stateLabel() const { return state_; }

    // Stores what was changed; false when refused (the grid keeps what was typed).
    bool save();

protected:
    void cancelWindow() override;

private:
    void readRows();
    // Another month or location chosen: what was typed for the one shown is saved or dropped.
    void choiceChanged();
    // The results of the rows that differ from the stored ones; wrong cells go to `wrong`.
    QVector<quality::LabChange> changes(QStringList &wrong) const;
    // Whether to leave the shown month's typed results: saved or dropped on the user's word.
    bool settleChanges();

    AppContext &context_;
    quality::MonthLocationChoice choice_;
    quality::Month shownMonth_;
    QVariant shownLocation_;
    QVector<std::optional<quality::LabResult>> stored_;
    Dataset *rows_;
    DatasetModel *model_;
    ui::DataGrid *grid_;
    QLabel *state_;
};

} // namespace lactora
