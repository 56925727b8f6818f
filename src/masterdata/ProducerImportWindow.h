#pragma once

#include "ModalWindow.h"
#include "ProducerRows.h"
#include "Workbook.h"

#include <QSet>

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
}

// "Excel'den Hesap Aktar": producers from a business's own list. The user picks the
// file and its sheet, sees each column with the field it goes to and may change it (the
// choice is remembered for lists with the same headers), sees every row that would be
// refused and why, and imports in one transaction: all rows, or with "Hatalı satırları
// atla" the good ones.
class ProducerImportWindow : public ui::ModalWindow {
    Q_OBJECT
public:
    // `defaultLocation` is offered for rows without a village or collection point.
    ProducerImportWindow(AppContext &context, const QString &defaultLocation, QWidget *parent = nullptr);

    void chooseFile();
    void loadFile(const QString &path);
    void importRows();

    QTableWidget *mappingTable() const { return mapping_; }
    QTableWidget *previewTable() const { return preview_; }
    QComboBox *fieldChooser(int column) const;
    const producers::CheckedRows &checkedRows() const { return checked_; }
    // The first account written, to show in the main window afterwards.
    QVariant firstAccount() const { return firstAccount_; }

protected:
    void cancelWindow() override { leave(Rejected); }

private:
    void showSheet(int index);
    void fillMapping();
    void mappingChanged(int column);
    void recheck();
    void fillPreview();

    AppContext &context_;
    QLineEdit *path_;
    QComboBox *sheet_;
    QTableWidget *mapping_;
    QComboBox *defaultLocation_;
    ui::DateEdit *balanceDate_;
    QTableWidget *preview_;
    QLabel *summary_;
    QCheckBox *skip_;
    QPushButton *import_;

    sheets::Workbook book_;
    producers::Layout layout_;
    producers::CheckedRows checked_;
    QSet<QString> existingTcNos_;
    QVariant firstAccount_;
};

} // namespace lactora
