#pragma once

#include <QList>
#include <functional>

#include "ModalWindow.h"

#include <QString>

class QPushButton;

namespace lactora {

struct AppContext;
class Dataset;
class DatasetModel;
class NumberFormat;

namespace ui {
class PropertyGrid;
struct EditorSpec;
} // namespace ui

// What the four entry windows share: one movement, already written and uncommitted in
// the edit transaction, edited in a property grid that writes and re-reads the row after
// every changed value; the receipt and design buttons; "&Tamam" commits, "İ&ptal" rolls
// back; the close box, Alt+F4 and Esc do what "İ&ptal" does.
class EntryWindow : public ui::ModalWindow {
    Q_OBJECT
public:
    ui::PropertyGrid *grid() const { return grid_; }
    QPushButton *printButton() const { return btnYazdir_; }
    QPushButton *designButton() const { return btnTasarla_; }
    QPushButton *okButton() const { return btnTamam_; }
    QPushButton *cancelButton() const { return btnIptal_; }

    void btnYazdirClick();
    void btnTasarlaClick();
    void btnTamamClick();
    void btnIptalClick();

protected:
    struct Setup {
        const char *className;
        Dataset *entry;
        DatasetModel *source; // what the receipt's Fr_RU shows
        QString printCaption;
        QString templateName;
        bool usesProducts;     // the product lookup is open while the window is
        Dataset *list;         // the main-window list that shows such rows
        bool refreshOnAbandon; // whether "İ&ptal" re-reads that list too
    };
    EntryWindow(AppContext &context, const Setup &setup, QWidget *parent);

    // A row the user types into, and one that only shows what the database stored.
    int addRow(const QString &field, const QString &caption, const ui::EditorSpec &editor);
    int addShownRow(const QString &field, const QString &caption, const ui::EditorSpec &editor);
    // The rows every kind begins with: its heading, "Tarih" and "Evrak No".
    void addHeadRows(const QString &heading);
    // Goods bought or sold: product, quantity, unit, price and the amount the database
    // computes from them. `besideQuantity` adds the rows typed right after the quantity.
    void addGoodsRows(const std::function<void()> &besideQuantity = {});
    // Money received or paid: an explanation and the amount as typed.
    void addMoneyRows();
    void addNotesRow();
    // A value "&Tamam" insists on; the message names the field and says what to do.
    void require(const QString &field, const QString &message, std::function<bool(const QVariant &)> holds);
    static bool isPositive(const QVariant &value);
    // ",0.00 ;-,0.00 ": how the computed amount is shown whatever the money decimals.
    const NumberFormat *amountFormat() const { return amountFormat_; }
    AppContext &context() const { return context_; }

    void showEvent(QShowEvent *event) override;
    void cancelWindow() override { btnIptalClick(); }
    void done(int result) override;

private:
    void runReceipt(bool design);
    // Another user deleted the movement: the window closes and the list is read again.
    void leaveDeletedRow();
    struct Requirement {
        QString field;
        QString message;
        std::function<bool(const QVariant &)> holds;
    };
    QList<Requirement> requirements_;

    AppContext &context_;
    Setup setup_;
    NumberFormat *amountFormat_;
    ui::PropertyGrid *grid_;
    QPushButton *btnYazdir_;
    QPushButton *btnTasarla_;
    QPushButton *btnTamam_;
    QPushButton *btnIptal_;
};

} // namespace lactora
