#pragma once

#include "ModalWindow.h"
#include "MonthLocationChoice.h"

#include <QVariant>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace lactora {

struct AppContext;
class Dataset;
class DatasetModel;

namespace ui {
class DataGrid;
} // namespace ui

// "Kalite Farkı": the month's quality difference of a location's producers. The preview lists
// every producer with his quantity, weighted fat and protein, hygiene class and difference
// per litre and in all; "Kaydet" writes each difference as one collection or payment after a
// confirmation, with progress; "Geri Al" takes a posted month back as a whole.
class TFrm_Kalite_Farki : public ui::ModalWindow {
    Q_OBJECT
public:
    TFrm_Kalite_Farki(AppContext &context, const QString &userName, const QVariant &location,
                      QWidget *parent = nullptr);

    ui::DataGrid *grid() const { return grid_; }
    QComboBox *monthChoice() const { return choice_.month; }
    QSpinBox *yearEdit() const { return choice_.year; }
    QComboBox *locationChoice() const { return choice_.location; }
    QLabel *averagesLabel() const { return averages_; }
    QLabel *stateLabel() const { return state_; }
    // Whether anything was posted or taken back, so that the lists behind are read again.
    bool changedMovements() const { return changed_; }

    void showPreview();
    void post();
    void takeBack();

protected:
    void cancelWindow() override { leave(changed_ ? Accepted : Rejected); }

private:
    quality::Month chosenMonth() const;
    QVariant chosenLocation() const;
    void clearPreview(const QString &why);
    void updateButtons(bool hasRows, bool posted);

    AppContext &context_;
    QString userName_;
    quality::MonthLocationChoice choice_;
    Dataset *rows_;
    DatasetModel *model_;
    ui::DataGrid *grid_;
    QLabel *averages_;
    QLabel *state_;
    QPushButton *post_;
    QPushButton *takeBack_;
    bool changed_ = false;
};

} // namespace lactora
