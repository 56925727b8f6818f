/*
 * Runs the two pages of a wizard that creates a batch of movements for many accounts at once. The
 * first page picks date and location; generate() then selects the accounts, opens the batch
 * dataset and makes a row for each account, and the second page lets the user type into them.
 * finish() checks the rows and confirms Transaction1, while going back or cancelling abandons it.
 * What differs between wizards comes from setup_ and from hooks such as accountSql(), batchSql(),
 * generateRow() and typingField(). Every regular exit ends in done(), which closes the datasets
 * and sets left_; without that mark the destructor abandons the batch itself.
 */
#include "BulkWizard.h"

#include "Clock.h"
#include "Decimal.h"

#include "AppContext.h"
#include "Artwork.h"
#include "Conventions.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "DateEdit.h"
#include "MessageBox.h"
#include "TFrm_DataModule.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace lactora {

using ui::MessageBox;

namespace {
const QString kForward = QStringLiteral("&İleri >>");
const QString kFinish = QStringLiteral("&Son");
// Generating more accounts than this shows its progress.
constexpr int kProgressFrom = 200;

QLabel *boldLabel(const QString &text, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

BulkWizard::BulkWizard(AppContext &context, const Setup &setup, QWidget *parent)
    : ModalWindow(parent), context_(context), setup_(setup) {
    setObjectName(QString::fromLatin1(setup.className));
    setWindowTitle(setup.caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    buildPages();
    // Esc is the cancel path wherever the keyboard is, the grid's cell editors included:
    // it is caught before the editors, which keep it to themselves.
    qApp->installEventFilter(this);
    // Wide enough that the typed columns show beside the fixed ones on a 1024 px screen.
    setFixedSize(980, 600);
}

// The catch is needed because an exception that leaves a destructor ends the program.
BulkWizard::~BulkWizard() {
    qApp->removeEventFilter(this);
    if (left_)
        return;
    // Gone without any of its ways out (the run ended under it): the batch is abandoned,
    // so that the commit at the end of the program does not store it.
    try {
        // Editing is switched off first, as before every other abandon here, so that no cell
        // editor is open on rows that disappear.
        grid_->setEditable(false);
        conventions::abandon(setup_.batch, context_.dm->Transaction1);
        closeAll();
    } catch (const std::exception &) {
    }
}

bool BulkWizard::eventFilter(QObject *watched, QEvent *event) {
    // The filter sits on the application and sees the events of every object, so the cheap tests
    // come first. Esc with a modifier such as Shift is passed on.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape ||
        static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier)
        return ModalWindow::eventFilter(watched, event);
    // An open drop-down or calendar closes first; the wizard's own boxes answer themselves.
    auto *target = qobject_cast<QWidget *>(watched);
    // Key events also reach window objects that are not widgets; the cast gives null for those and
    // they pass through. Keys for widgets outside this window are not taken either.
    if (!isVisible() || QApplication::activePopupWidget() || QApplication::activeModalWidget() != this ||
        !target || (target != this && !isAncestorOf(target)))
        return ModalWindow::eventFilter(watched, event);
    // Returning true ends the event here, so a cell editor never sees the key.
    reject();
    return true;
}

// Can be called repeatedly, because open datasets are not opened again. generate() relies on this
// when it calls it a second time after the rows are made.
void BulkWizard::openLookups() {
    for (Dataset *d : setup_.lookups) {
        if (!d->isOpen())
            d->open();
        d->fetchAll();
    }
}

void BulkWizard::closeAll() {
    batch().close();
    for (Dataset *d : setup_.lookups)
        d->close();
    setup_.locations->close();
}

QPushButton *BulkWizard::makeButton(const QString &text, const char *name,
                                    const std::function<void()> &action) {
    auto *b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the grid, where it moves to the next cell.
    b->setAutoDefault(false);
    // The action is captured by value: the parameter is only a reference and would be gone by the
    // time of the click.
    connect(b, &QPushButton::clicked, this, [action] { MessageBox::guard(action); });
    return b;
}

void BulkWizard::buildPages() {
    // Header band.
    auto *header = new QWidget(this);
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, Qt::white);
    header->setPalette(pal);
    auto *hl = new QVBoxLayout(header);
    hl->addWidget(boldLabel(setup_.headerTitle, header));
    hl->addWidget(new QLabel(setup_.headerText, header));

    // The order of the pages matters: selection is added first and gets index 0, the batch page
    // gets 1. showSelectionPage(), showBatchPage() and onBatchPage() use these numbers.
    pages_ = new QStackedWidget(this);

    // Selection page.
    auto *selection = new QWidget(pages_);
    auto *selectionRow = new QHBoxLayout(selection);
    if (setup_.sidePicture) {
        auto *picture = new QLabel(selection);
        picture->setObjectName(QStringLiteral("Resim"));
        picture->setPixmap(artwork::loginPicture(QSize(130, 380)));
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        selectionRow->addWidget(picture);
    }
    selectionLayout_ = new QVBoxLayout;
    // The layout has to be nested in the page before addCaption() and addChoiceList() are used:
    // they take their parent from parentWidget(), which is null for a layout that belongs to
    // nothing.
    selectionRow->addLayout(selectionLayout_, 1);
    selectionLayout_->addWidget(new QLabel(setup_.selectionText, selection));
    addCaption(setup_.dateCaption);
    date_ = new ui::DateEdit(selection);
    date_->setObjectName(QStringLiteral("TarihEdit"));
    date_->setMaximumWidth(140);
    selectionLayout_->addWidget(date_);
    // The batch time is held but not shown.
    timeLabel_ = new QLabel(setup_.timeCaption, selection);
    timeLabel_->hide();
    time_ = new QTimeEdit(selection);
    time_->setObjectName(QStringLiteral("SaatEdit"));
    time_->setDisplayFormat(QStringLiteral("HH:mm"));
    time_->hide();
    selectionLayout_->addWidget(timeLabel_);
    selectionLayout_->addWidget(time_);
    locations_ = addChoiceList(QStringLiteral("Mevki Seçiniz :"), setup_.locationModel,
                               QStringLiteral("PR_NAME"), QStringLiteral("Mevki Adı"));
    locations_->setObjectName(QStringLiteral("MevkiList"));
    pages_->addWidget(selection);

    // Batch page.
    auto *batchPage = new QWidget(pages_);
    auto *bl = new QVBoxLayout(batchPage);
    if (!setup_.batchTitle.isEmpty())
        bl->addWidget(boldLabel(setup_.batchTitle, batchPage));
    bl->addWidget(new QLabel(setup_.batchText, batchPage));
    grid_ = new ui::DataGrid(batchPage);
    grid_->setObjectName(QStringLiteral("BatchGrid"));
    grid_->setModel(setup_.batchModel);
    grid_->setSearchHint(QStringLiteral("Arama ve filtre tanımlamak için buraya tıklayın."));
    grid_->setCaseSensitivity(Qt::CaseInsensitive);
    grid_->setEditable(true);
    connect(grid_, &ui::DataGrid::valueCommitted, this,
            [this](const QString &field) { cellCommitted(field); });
    btnSatirSil_ = makeButton(QStringLiteral("Satır &Sil"), "btnSatirSil", [this] { btnSatirSilClick(); });
    btnSatirEkle_ =
        makeButton(QStringLiteral("Satır &Ekle"), "btnSatirEkle", [this] { btnSatirEkleClick(); });
    auto *rowButtons = new QHBoxLayout;
    if (setup_.rowButtonsAbove) {
        rowButtons->addWidget(btnSatirEkle_);
        rowButtons->addWidget(btnSatirSil_);
        rowButtons->addStretch();
        bl->addLayout(rowButtons);
        bl->addWidget(grid_, 1);
    } else {
        rowButtons->addWidget(btnSatirSil_);
        rowButtons->addWidget(btnSatirEkle_);
        rowButtons->addStretch();
        bl->addWidget(grid_, 1);
        bl->addLayout(rowButtons);
    }
    pages_->addWidget(batchPage);

    // Bottom row.
    btnGeri_ = makeButton(QStringLiteral("<< &Geri"), "btnGeri", [this] { btnGeriClick(); });
    // One button serves both pages: its text changes with the page, and btnIleriClick() decides
    // between generate() and finish().
    btnIleri_ = makeButton(kForward, "btnIleri", [this] { btnIleriClick(); });
    btnIptal_ = makeButton(QStringLiteral("İ&ptal"), "btnIptal", [this] { btnIptalClick(); });
    auto *bottom = new QHBoxLayout;
    bottomLeft_ = new QHBoxLayout;
    bottom->addLayout(bottomLeft_);
    bottom->addStretch();
    bottom->addWidget(btnGeri_);
    bottom->addWidget(btnIleri_);
    bottom->addWidget(btnIptal_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(header);
    layout->addWidget(pages_, 1);
    auto *bottomBox = new QWidget(this);
    bottomBox->setLayout(bottom);
    layout->addWidget(bottomBox);
}

QLabel *BulkWizard::addCaption(const QString &text) {
    QLabel *l = boldLabel(text, selectionLayout_->parentWidget());
    selectionLayout_->addWidget(l);
    return l;
}

ui::DataGrid *BulkWizard::addChoiceList(const QString &title, DatasetModel *model, const QString &field,
                                        const QString &caption) {
    QLabel *label = addCaption(title);
    auto *list = new ui::DataGrid(selectionLayout_->parentWidget());
    // The caption names the list, also to assistive technology.
    label->setBuddy(list);
    list->setModel(model);
    list->addColumn(field, caption, 300);
    list->setSearchRowVisible(false);
    selectionLayout_->addWidget(list, 1);
    // Remembered with its field, so that showEvent() can sort the list and select its first entry.
    choices_.emplace_back(list, field);
    return list;
}

void BulkWizard::cellCommitted(const QString &) {
    conventions::refreshAfterChange(batch());
}

bool BulkWizard::onBatchPage() const {
    return pages_->currentIndex() == 1;
}

QTime BulkWizard::batchTime() const {
    return time_->time();
}

void BulkWizard::showEvent(QShowEvent *event) {
    ModalWindow::showEvent(event);
    // A window can be shown more than once, and a later show event must not reset the date, the
    // time and the page.
    if (shown_)
        return;
    shown_ = true;
    MessageBox::guard([this] {
        if (!setup_.locations->isOpen())
            setup_.locations->open();
        openLookups();
        // One column, sorted by name; the first name is the first choice.
        for (const auto &[list, field] : choices_) {
            Dataset *d = list->dataset();
            d->fetchAll();
            // Sorting comes before focusCell(0, ...), because row 0 is the first name only in the
            // sorted view. For the same reason all rows are fetched first.
            list->view(ui::GridBand::Middle)->sortByColumn(d->fieldIndex(field), Qt::AscendingOrder);
            list->focusCell(0, field);
        }
    });
    showSelectionPage();
    date_->setDate(clock::today());
    // Drops the milliseconds: 14:05:09.731 becomes 14:05:09.
    const QTime now = clock::time();
    // To the second: the batch query finds the batch by its time written as text.
    time_->setTime(QTime(now.hour(), now.minute(), now.second()));
}

void BulkWizard::showSelectionPage() {
    pages_->setCurrentIndex(0);
    btnGeri_->setEnabled(false);
    btnIleri_->setText(kForward);
}

void BulkWizard::showBatchPage() {
    pages_->setCurrentIndex(1);
    btnGeri_->setEnabled(true);
    btnIleri_->setText(kFinish);
    focusTyping(0);
}

void BulkWizard::focusTyping(int visibleRow) {
    // Without visible rows there is no cell to enter, which happens when no account was found.
    if (grid_->visibleRowCount() == 0)
        return;
    grid_->setFocus();
    grid_->focusCell(visibleRow, typingField());
}

void BulkWizard::btnIleriClick() {
    // The page in front decides what the button does.
    if (onBatchPage())
        finish();
    else
        generate();
}

void BulkWizard::generate() {
    if (const QString error = date_->inputError(); !error.isEmpty()) {
        // "29.02.2027" and the like: said, not silently ignored.
        MessageBox::warning(this, error);
        date_->lineEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An empty date ends the attempt without a message; mistyped dates were reported above.
    if (date_->isEmpty() || !date_->date().isValid() || !time_->time().isValid())
        return;
    const QDate day = date_->date();
    TFrm_DataModule &dm = *context_.dm;
    Dataset &accounts = *dm.Tbl_Temp;
    Dataset *loc = setup_.locations;
    // Null when the location list is closed or has no current row; the account query receives it
    // as it is.
    const QVariant location =
        loc->isOpen() && loc->currentRow() >= 0 ? loc->value(QStringLiteral("PR_ID")) : QVariant();
    conventions::runQuery(accounts, {accountSql()}, {{QStringLiteral("pmevki"), location}});
    accounts.fetchAll();
    // No cell editor follows the rows as they are written.
    grid_->setEditable(false);
    // The batch is opened with the day and the time from the first page, before any row is
    // generated into it.
    conventions::runQuery(batch(), batchSql(), batchParams(day, batchTime()));
    batch().fetchAll();
    batchOpened();
    // Finding no accounts is not a dead end: after the message the batch page still opens, and
    // rows can be added there by hand.
    if (accounts.isEmpty()) {
        accounts.close();
        MessageBox::information(this, setup_.notFound);
    } else {
        const int count = accounts.rowCount();
        const int idField = accounts.fieldIndex(QStringLiteral("ID"));
        std::unique_ptr<QProgressDialog> progress;
        // The limit is exclusive: 200 accounts run without a progress window, 201 show one.
        if (count > kProgressFrom) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("Kayıtlar oluşturuluyor..."),
                                                         QString(), 0, count, this);
            progress->setWindowTitle(setup_.caption);
            // For a modal progress dialog setValue() also processes events. The modality keeps the
            // user from reaching the wizard's own buttons while rows are still being made.
            progress->setWindowModality(Qt::WindowModal);
            // Shows the dialog at once; by default it would wait a few seconds first.
            progress->setMinimumDuration(0);
            progress->setCancelButton(nullptr);
            progress->setValue(0);
        }
        // Accounts are read by row number, so the current row of that dataset plays no part.
        for (int r = 0; r < count; ++r) {
            generateRow(accounts.value(r, idField), day);
            // Updates on every twentieth row and on the last. With 250 accounts the values run 1,
            // 21, 41 up to 241 and then 250, so the bar always reaches its end.
            if (progress && (r % 20 == 0 || r == count - 1))
                progress->setValue(r + 1);
        }
        progress.reset();
        accounts.close();
        batchGenerated(location, day);
        openLookups();
        // Each generated row was read back by its last write; the current one shows as
        // the database holds it.
        if (batch().currentRow() >= 0)
            batch().refreshRow();
        MessageBox::information(this, setup_.created);
    }
    grid_->setEditable(true);
    showBatchPage();
}

// Returns the dataset row of the first movement without an account, or -1 if every row has one.
int BulkWizard::rowWithoutAccount() const {
    const int f = batch().fieldIndex(QStringLiteral("CARI_KART_ID"));
    for (int r = 0; r < batch().rowCount(); ++r) {
        if (batch().value(r, f).isNull())
            return r;
    }
    return -1;
}

void BulkWizard::finish() {
    if (!grid_->commitEditor())
        return;
    // The row being edited is posted before the checks below go through the batch.
    if (batch().isEditing())
        batch().post();
    // A movement without an account belongs to no producer: it is not stored.
    const int missing = rowWithoutAccount();
    if (missing >= 0) {
        batch().setCurrentRow(missing);
        const int shown = grid_->currentVisibleRow();
        // The message counts rows as the user sees them. Dataset row 4 shown as the second line is
        // called 2; if the grid does not show it, the dataset position is used and the message
        // says 5.
        const int number = (shown >= 0 ? shown : missing) + 1;
        MessageBox::warning(
            this, QStringLiteral("%1. satırın hesabı seçilmemiş. Kaydetmeden önce \"Adı Soyadı\" sütunundan "
                                 "bir hesap seçiniz ya da satırı siliniz.")
                      .arg(number));
        if (shown >= 0) {
            grid_->setFocus();
            grid_->focusCell(shown, QStringLiteral("CARI_KART_ID"));
        }
        return;
    }
    // Asked only once every row has an account, so the user is never questioned about amounts in a
    // batch that could not be stored anyway.
    if (!dropRowsWithoutAmount())
        return;
    conventions::confirm(&batch(), context_.dm->Transaction1, {setup_.list});
    accept();
}

// Returns true when the batch may be stored. A wizard that names no required field skips the check
// altogether.
bool BulkWizard::dropRowsWithoutAmount() {
    const QString field = requiredAmountField();
    if (field.isEmpty())
        return true;
    const int f = batch().fieldIndex(field);
    QList<int> empty;
    for (int r = 0; r < batch().rowCount(); ++r) {
        const QVariant v = batch().value(r, f);
        // Null, zero and negative amounts all count as not entered.
        if (v.isNull() || !(v.value<Decimal>() > Decimal()))
            empty << r;
    }
    if (empty.isEmpty())
        return true;
    // Producers who delivered nothing that day: one question for all of them.
    if (!MessageBox::confirmDelete(this, QStringLiteral("%1 satırın miktarı girilmemiş. Bu satırlar silinip "
                                                        "kalanlar kaydedilsin mi?")
                                             .arg(empty.size()))) {
        // Declining deletes nothing and leads to the first row that lacks an amount.
        batch().setCurrentRow(empty.first());
        const int shown = grid_->currentVisibleRow();
        if (shown >= 0) {
            grid_->setFocus();
            grid_->focusCell(shown, field);
        }
        return false;
    }
    grid_->setEditable(false);
    // Goes from the last row to the first because each removal moves the later rows up. With rows
    // 2 and 5, removing 2 first would turn row 5 into row 4, and the wrong row would be deleted
    // next.
    for (auto it = empty.crbegin(); it != empty.crend(); ++it) {
        batch().setCurrentRow(*it);
        batch().remove();
    }
    grid_->setEditable(true);
    return true;
}

void BulkWizard::btnGeriClick() {
    if (!onBatchPage())
        return;
    // The page changes before the rows are abandoned, so the grid is out of sight while they
    // vanish.
    showSelectionPage();
    grid_->setEditable(false);
    conventions::abandon(&batch(), context_.dm->Transaction1);
    // The rows are gone from the database; the next "&İleri >>" reads the batch again.
    batch().close();
    // Switched on again because the same grid serves the next batch.
    grid_->setEditable(true);
}

// Counts the rows whose typing field holds something other than zero, as the number named in the
// cancel question. A closed batch, as on the selection page, gives 0.
int BulkWizard::typedRows() const {
    if (!batch().isOpen())
        return 0;
    const int f = batch().fieldIndex(typingField());
    int typed = 0;
    for (int r = 0; r < batch().rowCount(); ++r) {
        const QVariant v = batch().value(r, f);
        if (!v.isNull() && !v.value<Decimal>().isZero())
            ++typed;
    }
    // A value still in its editor counts when its row has none yet.
    auto *line = qobject_cast<QLineEdit *>(grid_->cellEditor());
    // With three filled rows and a fourth still in the editor the result is 4. Changing a value
    // that is already stored adds nothing, because its row was counted in the loop.
    if (line && line->isModified() && !line->text().trimmed().isEmpty() && batch().currentRow() >= 0 &&
        batch().value(batch().currentRow(), f).isNull())
        ++typed;
    return typed;
}

void BulkWizard::btnIptalClick() {
    // Typed quantities of a whole village are not dropped by a stray Esc: asked first.
    const int typed = typedRows();
    // With nothing typed there is no question, so generated but untouched rows are dropped at
    // once.
    if (typed > 0 && !MessageBox::confirmDelete(
                         this, QStringLiteral("Kaydedilmemiş %1 satır silinecek. Emin misiniz?").arg(typed)))
        return;
    // A value still in its editor goes with the rest of the batch.
    grid_->setEditable(false);
    conventions::abandon(&batch(), context_.dm->Transaction1);
    leave(Rejected);
}

void BulkWizard::btnSatirSilClick() {
    if (!batch().isOpen() || batch().isEmpty()) {
        MessageBox::warning(this, QStringLiteral("Silinecek kayıt bulunamadı !"));
        return;
    }
    if (!MessageBox::confirmDelete(this, QStringLiteral("Seçili kaydı silmek istiyor musunuz?")))
        return;
    grid_->setEditable(false);
    batch().remove();
    // The row that moved into the place of the deleted one is read again. After the last row has
    // gone there is no current row and nothing to read.
    if (batch().currentRow() >= 0)
        batch().refreshRow();
    grid_->setEditable(true);
}

void BulkWizard::btnSatirEkleClick() {
    if (!batch().isOpen())
        return;
    // A value still being typed belongs to the old row, so it is committed first; if the editor
    // refuses it, no row is added.
    if (!grid_->commitEditor())
        return;
    addRowByHand();
    // The new row is current; its account is chosen first.
    const int shown = grid_->currentVisibleRow();
    if (shown >= 0) {
        grid_->setFocus();
        grid_->focusCell(shown, QStringLiteral("CARI_KART_ID"));
    }
}

// accept() and reject() of a dialog both end here, which makes it the one place for closing the
// datasets.
void BulkWizard::done(int result) {
    // Nothing stays open behind the window.
    grid_->setEditable(false);
    closeAll();
    // Set only after closeAll() has succeeded. If that throws, the destructor still sees the
    // wizard as not left and cleans up.
    left_ = true;
    QDialog::done(result);
}

} // namespace lactora
