#pragma once

#include "ModalWindow.h"

#include <QDate>

class QComboBox;
class QPushButton;

namespace lactora {

struct AppContext;
class Dataset;
class DatasetModel;

namespace ui {
class DataGrid;
class DateEdit;
} // namespace ui

// "Değişiklik Geçmişi": the recorded changes of a period, by user, account and table,
// newest first; prints them, brings a deleted movement back and takes an import back
// ("Geri Al").
class ChangeHistoryWindow : public ui::ModalWindow {
    Q_OBJECT
public:
    ChangeHistoryWindow(AppContext &context, const QDate &from, const QDate &to, QWidget *parent = nullptr);

    ui::DataGrid *grid() const { return grid_; }
    // Whether a movement was brought back while the window was open.
    bool restoredAny() const { return restoredAny_; }
    // Whether an import was taken back: its locations may be gone.
    bool importUndone() const { return importUndone_; }

    void query();
    void restoreSelected();
    void print();

protected:
    void cancelWindow() override { leave(Rejected); }

private:
    void fillChoices();
    void updateButtons();
    qint64 selectedLog() const;
    bool importSelected() const;
    void undoSelectedImport();

    AppContext &context_;
    ui::DateEdit *from_;
    ui::DateEdit *to_;
    QComboBox *user_;
    QComboBox *account_;
    QComboBox *table_;
    ui::DataGrid *grid_;
    QPushButton *restore_;
    Dataset *rows_;
    DatasetModel *model_;
    bool restoredAny_ = false;
    bool importUndone_ = false;
};

} // namespace lactora
