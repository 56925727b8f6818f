#pragma once

#include "ModalWindow.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QTime>
#include <QVariantMap>
#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QHBoxLayout;
class QStackedWidget;
class QTimeEdit;
class QVBoxLayout;

namespace lactora {

struct AppContext;
class Dataset;
class DatasetModel;

namespace ui {
class DataGrid;
class DateEdit;
} // namespace ui

// What the two bulk wizards share: a selection page (date, location, and what the
// wizard adds), a batch page with one generated movement per account of the location in
// an editable grid, and a batch that is one unit in the edit transaction: "&Son" commits
// all of it, "<< &Geri", "İ&ptal", the close box and Esc roll all of it back.
class BulkWizard : public ui::ModalWindow {
    Q_OBJECT
public:
    // What a wizard gives: its texts, its batch and where its rows are shown.
    struct Setup {
        const char *className;
        QString caption;
        QString headerTitle;
        QString headerText; // two lines
        QString selectionText;
        bool sidePicture = false; // a picture along the left edge of the selection page
        QString dateCaption;
        QString timeCaption; // of the hidden batch time, hidden as well
        QString batchTitle;  // bold above the batch text; none when empty
        QString batchText;
        bool rowButtonsAbove; // "Satır &Ekle", "Satır &Sil" above the grid, else the
                              // other way round below it
        QString notFound;
        QString created;
        Dataset *batch;
        DatasetModel *batchModel;
        Dataset *locations;
        DatasetModel *locationModel;
        Dataset *list;            // the main-window list that shows the batch's movements
        QList<Dataset *> lookups; // the lists the batch grid shows names from
    };

    ~BulkWizard() override;

    ui::DateEdit *dateEdit() const { return date_; }
    QTimeEdit *timeEdit() const { return time_; }
    ui::DataGrid *locationList() const { return locations_; }
    ui::DataGrid *batchGrid() const { return grid_; }
    QPushButton *backButton() const { return btnGeri_; }
    QPushButton *nextButton() const { return btnIleri_; }
    QPushButton *cancelButton() const { return btnIptal_; }
    QPushButton *deleteRowButton() const { return btnSatirSil_; }
    QPushButton *addRowButton() const { return btnSatirEkle_; }
    bool onBatchPage() const;
    // The batch time: the time of day at which the wizard was shown, to the second.
    QTime batchTime() const;

    // "&İleri >>" on the selection page, "&Son" on the batch page.
    void btnIleriClick();
    void btnGeriClick();
    void btnIptalClick();
    void btnSatirSilClick();
    void btnSatirEkleClick();

protected:
    BulkWizard(AppContext &context, const Setup &setup, QWidget *parent);

    AppContext &context() const { return context_; }
    Dataset &batch() const { return *setup_.batch; }
    // Where a wizard puts what it adds to each page.
    QVBoxLayout *selectionLayout() const { return selectionLayout_; }
    QHBoxLayout *bottomLeft() const { return bottomLeft_; }
    // A bold caption above a field of the selection page.
    QLabel *addCaption(const QString &text);
    // A read-only list of one column, sorted by it, whose current row is the choice; under
    // the caption `title`, which names it.
    ui::DataGrid *addChoiceList(const QString &title, DatasetModel *model, const QString &field,
                                const QString &caption);
    // A button that runs its action guarded, and leaves Enter to the grid.
    QPushButton *makeButton(const QString &text, const char *name, const std::function<void()> &action);

    // The account query's one line, and the batch statement with its parameters.
    virtual QString accountSql() const = 0;
    virtual QStringList batchSql() const = 0;
    virtual QVariantMap batchParams(const QDate &date, const QTime &time) const = 0;
    // The batch statement was run, before any row is generated.
    virtual void batchOpened() {}
    // Every account's movement was written; the account query's dataset is free again.
    virtual void batchGenerated(const QVariant & /*location*/, const QDate & /*date*/) {}
    // Writes the movement of one account of the location.
    virtual void generateRow(const QVariant &account, const QDate &date) = 0;
    // "Satır &Ekle": the row a user adds by hand.
    virtual void addRowByHand() = 0;
    // After the user changed a cell: the row is written and read back.
    virtual void cellCommitted(const QString &field);
    // The field the cursor starts on, the one typed into for each producer.
    virtual QString typingField() const = 0;
    // The field a row needs a value above zero in to be worth keeping at "&Son"; rows
    // without one are offered for removal. None: every row is kept.
    virtual QString requiredAmountField() const { return {}; }

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void cancelWindow() override { btnIptalClick(); }
    void done(int result) override;

private:
    void buildPages();
    void showSelectionPage();
    void showBatchPage();
    void generate();
    void finish();
    // Offers the rows without an amount for removal; false when the user keeps them.
    bool dropRowsWithoutAmount();
    // Rows with a typed amount, the one still in its editor included.
    int typedRows() const;
    // The first row without an account, as the dataset holds it; -1 when every row has one.
    int rowWithoutAccount() const;
    void focusTyping(int visibleRow);
    void openLookups();
    void closeAll();

    AppContext &context_;
    Setup setup_;
    QStackedWidget *pages_;
    QVBoxLayout *selectionLayout_;
    QHBoxLayout *bottomLeft_;
    ui::DateEdit *date_;
    QTimeEdit *time_;
    QLabel *timeLabel_;
    ui::DataGrid *locations_ = nullptr;
    ui::DataGrid *grid_;
    QPushButton *btnGeri_;
    QPushButton *btnIleri_;
    QPushButton *btnIptal_;
    QPushButton *btnSatirSil_;
    QPushButton *btnSatirEkle_;
    std::vector<std::pair<ui::DataGrid *, QString>> choices_; // lists and their one field
    bool shown_ = false;
    bool left_ = false;
};

} // namespace lactora
