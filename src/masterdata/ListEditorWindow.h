#pragma once

#include "ModalWindow.h"

#include <QHash>
#include <QVariant>
#include <QVector>

class QPushButton;

namespace lactora {

struct AppContext;
class Dataset;

namespace ui {
class DataGrid;
}

// A modal list edited in place over a dataset of the edit transaction, with buttons to
// add and delete rows, "&Tamam" and "İ&ptal", and F2, F3, F7, F8 for the four buttons.
// Every change is written at once; "&Tamam" confirms them all, "İ&ptal" undoes them all.
class ListEditorWindow : public ui::ModalWindow {
    Q_OBJECT
public:
    ui::DataGrid *grid() const { return Grid; }

    void btnEkleClick();
    void btnSilClick();
    void btnTamamClick();
    void btnIptalClick();

protected:
    ListEditorWindow(AppContext &context, Dataset *dataset, const QString &itemWord, QWidget *parent);
    // Lays out the grid (columns added by then) and the buttons; called by the subclass.
    void finishSetup(const QString &firstColumn);
    // Whether the focused row may be deleted; shows the refusal itself.
    virtual bool mayDelete() { return true; }
    // After "&Tamam": lists elsewhere that show these rows.
    virtual void afterConfirm() {}

    void cancelWindow() override { btnIptalClick(); }

    AppContext &context_;
    Dataset *dataset_;
    ui::DataGrid *Grid;

private:
    // New rows of this window that hold something typed, the one in the open cell included.
    int typedNewRows() const;

    QString firstColumn_;
    QString itemWord_;
    // The rows "Ekle" started here, by key, as they were when started.
    QHash<QString, QVector<QVariant>> added_;
};

} // namespace lactora
