#pragma once

#include "ModalWindow.h"

class QHBoxLayout;
class QPushButton;
class QTabWidget;

namespace lactora {

struct AppContext;
class Dataset;
class DatasetModel;

namespace ui {
class DataGrid;
class PropertyGrid;
} // namespace ui

// A registry window of two pages: a list of rows with its buttons and "Kapat", and a
// property grid over the current row with "Tamam" and "İptal", enabled only while a row
// is being added or changed. Everything goes through the registry transaction.
class RegistryWindow : public ui::ModalWindow {
    Q_OBJECT
public:
    QTabWidget *pages() const { return Pages; }
    ui::DataGrid *list() const { return GridList; }
    ui::PropertyGrid *details() const { return Grid; }
    QPushButton *button(const QString &objectName) const;

    void btnTamamClick();
    void btnIptalClick();
    void btnKapatClick();

protected:
    RegistryWindow(AppContext &context, Dataset *dataset, DatasetModel *model, const QString &listPage,
                   const QString &detailsPage, QWidget *parent);
    ~RegistryWindow() override;

    // Adds a button to the list page, left of "Kapat".
    QPushButton *addListButton(const QString &text, const QString &objectName,
                               void (RegistryWindow::*action)());
    // Lays the pages out; the grid's rows and the list's columns are added by then.
    void finishSetup(const QString &firstField, QWidget *detailsNote = nullptr);
    // Opens the details page on the current row for editing, editor on the first field.
    void beginEditing();
    // Starts a new row, written at once, and opens it for editing.
    void beginAdding();
    // Whether the current row may be saved; shows the refusal itself.
    virtual bool maySave() = 0;
    // Runs before the row is written and committed (for a new company, its database).
    virtual void beforeSave() {}
    // Runs when writing or committing the row failed, before the error is shown: undoes
    // what beforeSave made outside the registry.
    virtual void saveFailed() {}
    // Whether the window may close at all; shows the refusal itself.
    virtual bool mayClose() { return true; }
    // Kapat with an edit in progress, answered Yes.
    virtual void saveOnClose();
    // Commits and returns to the list.
    void save();

    void cancelWindow() override { btnKapatClick(); }

    AppContext &context_;
    Dataset *dataset_;

private:
    void setEditing(bool on);
    void reopen();

    QString firstField_;
    QTabWidget *Pages;
    ui::DataGrid *GridList;
    ui::PropertyGrid *Grid;
    QHBoxLayout *listButtons_;
    QPushButton *btnTamam;
    QPushButton *btnIptal;
};

} // namespace lactora
