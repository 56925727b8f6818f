#pragma once

#include "ModalWindow.h"

#include <QDate>
#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lactora {

struct AppContext;
class Dataset;
class DatasetModel;

namespace ui {
class DataGrid;
class DateEdit;
} // namespace ui

// "e-Müstahsil Makbuzları": the issued producer receipts of a period, by location, producer
// and state; issues them (one producer, or every producer of a location, with progress),
// previews and prints one through the report engine, exports the listed ones as XML files
// named by their numbers, and cancels one. Also where the company's series is set, once.
class TFrm_Mustahsil_Makbuzlari : public ui::ModalWindow {
    Q_OBJECT
public:
    TFrm_Mustahsil_Makbuzlari(AppContext &context, const QString &companyCode, const QString &userName,
                              const QDate &from, const QDate &to, const QVariant &account,
                              QWidget *parent = nullptr);

    ui::DataGrid *grid() const { return grid_; }

    void query();
    void issue();
    void preview();
    void exportXml();
    void cancelSelected();
    void saveSeries();

protected:
    void cancelWindow() override { leave(Rejected); }

private:
    void fillChoices(const QVariant &account);
    void updateButtons();
    qint64 selectedId() const;

    AppContext &context_;
    QString companyCode_;
    QString userName_;
    ui::DateEdit *from_;
    ui::DateEdit *to_;
    QComboBox *location_;
    QComboBox *producer_;
    QComboBox *state_;
    QLineEdit *series_;
    QPushButton *saveSeries_;
    ui::DataGrid *grid_;
    QPushButton *preview_;
    QPushButton *cancel_;
    Dataset *rows_;
    DatasetModel *model_;
};

} // namespace lactora
