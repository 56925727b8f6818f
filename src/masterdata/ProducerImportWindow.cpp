/*
 * Takes a list of producers from a spreadsheet to the database in one modal window. The chosen
 * file is read into book_, the chosen sheet is searched for its header row to give layout_, and
 * each header gets a combo box for the field it feeds. A change of sheet, field or default
 * location ends in recheck(), which renews checked_, the preview, the summary and the import
 * button together. importRows() writes from that same checked_, so the rows previewed as
 * importable are the rows handed over. layout_ must match the sheet selected in the combo box
 * before the tables are filled.
 */
#include "ProducerImportWindow.h"

#include "AppContext.h"
#include "DateEdit.h"
#include "Error.h"
#include "Fb.h"
#include "FileDialog.h"
#include "ImportBar.h"
#include "MappingMemory.h"
#include "MessageBox.h"
#include "ProducerImport.h"
#include "ProgressTask.h"
#include "TFrm_DataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lactora {

using producers::Field;
using ui::MessageBox;

namespace {

// Two decimals in Turkish style: 1234.5 becomes "1.234,50". The detour through a double affects
// only this text, which goes to the preview and the closing message.
QString money(const Decimal &d) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(d.toDouble(), 'f', 2);
}

// Leaving out Qt::ItemIsEditable matters for the mapping table, which keeps its default edit
// triggers: its cells can be selected but not typed over.
QTableWidgetItem *item(const QString &text) {
    auto *i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return i;
}

} // namespace

ProducerImportWindow::ProducerImportWindow(AppContext &context, const QString &defaultLocation,
                                           QWidget *parent)
    : ModalWindow(parent), context_(context) {
    setObjectName(QStringLiteral("ProducerImportWindow"));
    setWindowTitle(QStringLiteral("Excel'den Hesap Aktar"));
    resize(860, 640);

    path_ = new QLineEdit(this);
    path_->setReadOnly(true);
    path_->setPlaceholderText(
        QStringLiteral("Excel (.xlsx, .xls), OpenDocument (.ods) ya da CSV dosyası seçiniz"));
    auto *choose = new QPushButton(QStringLiteral("Dosya Seç..."), this);
    choose->setObjectName(QStringLiteral("btnDosya"));
    // Needs no guard here, since chooseFile() puts one around the reading of the file.
    connect(choose, &QPushButton::clicked, this, [this] { chooseFile(); });
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(path_, 1);
    fileRow->addWidget(choose);

    sheet_ = new QComboBox(this);
    sheet_->setObjectName(QStringLiteral("cmbSayfa"));
    // activated comes only from a choice by the user, not from filling the list or
    // setCurrentIndex(), so loadFile() has to call showSheet() itself.
    connect(sheet_, &QComboBox::activated, this, [this](int index) { showSheet(index); });

    defaultLocation_ = new QComboBox(this);
    defaultLocation_->setObjectName(QStringLiteral("cmbMevki"));
    defaultLocation_->setEditable(true);
    {
        fb::Transaction &tr = context_.dm->Transaction;
        auto st = context_.dm->Database.statement(
            QStringLiteral("select distinct PR_NAME from MEVKI where PR_NAME is not null order by 1"), tr);
        st->open(tr);
        while (st->fetch())
            defaultLocation_->addItem(st->value(0).toString());
        // Read once while the window is built. Each later recheck() compares with this set and
        // does not ask the database again.
        existingTcNos_ = producers::existingTcNos(context_.dm->Database, tr);
        balanceDate_ = new ui::DateEdit(this);
        balanceDate_->setDate(producers::defaultBalanceDate(context_.dm->Database, tr));
    }
    defaultLocation_->setCurrentText(defaultLocation);
    // Connected only after the list is filled and the text set: both can change the current text,
    // and recheck() would then use the preview, summary and import button before they exist.
    connect(defaultLocation_, &QComboBox::currentTextChanged, this, [this] { recheck(); });
    balanceDate_->setObjectName(QStringLiteral("edtDevirTarihi"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Dosya:"), fileRow);
    form->addRow(QStringLiteral("Sayfa:"), sheet_);
    form->addRow(QStringLiteral("Mevkisi olmayanlar:"), defaultLocation_);
    form->addRow(QStringLiteral("Devir tarihi:"), balanceDate_);

    mapping_ = new QTableWidget(0, 3, this);
    mapping_->setObjectName(QStringLiteral("tblEsleme"));
    mapping_->setHorizontalHeaderLabels({QStringLiteral("Dosyadaki Sütun"), QStringLiteral("İlk Değer"),
                                         QStringLiteral("Aktarılacağı Alan")});
    mapping_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    mapping_->verticalHeader()->hide();

    preview_ = new QTableWidget(0, 7, this);
    preview_->setObjectName(QStringLiteral("tblOnizleme"));
    preview_->setHorizontalHeaderLabels({QStringLiteral("Satır"), QStringLiteral("Ünvanı/Adı"),
                                         QStringLiteral("T.C. No"), QStringLiteral("Mevki"),
                                         QStringLiteral("Gsm No"), QStringLiteral("Bakiye"),
                                         QStringLiteral("Durum")});
    preview_->horizontalHeader()->setStretchLastSection(true);
    preview_->verticalHeader()->hide();
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lblOzet"));
    const ui::ImportBar bar = ui::importBar(this, QStringLiteral("Aktar"), QStringLiteral("Kapat"));
    skip_ = bar.skip;
    import_ = bar.import;
    connect(import_, &QPushButton::clicked, this, [this] { MessageBox::guard([this] { importRows(); }); });
    connect(bar.close, &QPushButton::clicked, this, [this] { reject(); });
    // Enter in the tables or the fields must not choose a file either.
    choose->setAutoDefault(false);
    QHBoxLayout *bottom = bar.layout;

    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(new QLabel(QStringLiteral("Sütunlar:"), this));
    l->addWidget(mapping_, 2);
    l->addWidget(new QLabel(QStringLiteral("Önizleme:"), this));
    l->addWidget(preview_, 3);
    l->addWidget(summary_);
    l->addLayout(bottom);
}

// A row of the mapping table stands for a column of the sheet, so the column number is used as the
// row here. The result is null where no combo box has been set.
QComboBox *ProducerImportWindow::fieldChooser(int column) const {
    return qobject_cast<QComboBox *>(mapping_->cellWidget(column, 2));
}

void ProducerImportWindow::chooseFile() {
    // Static, so the folder is shared by later windows until the program ends. A cancelled dialog
    // leaves it unchanged.
    static QString lastFolder = QDir::homePath();
    const QString path = ui::FileDialog::openFile(
        this, QStringLiteral("Aktarılacak Dosya"), lastFolder,
        QStringLiteral("Tablolar (*.xlsx *.xls *.ods *.csv *.txt);;Tüm dosyalar (*)"));
    if (path.isEmpty())
        return;
    lastFolder = QFileInfo(path).absolutePath();
    MessageBox::guard([&] { loadFile(path); });
}

void ProducerImportWindow::loadFile(const QString &path) {
    // Reading comes first: if it throws, the path shown, the sheet list and the previous workbook
    // stay as they were.
    book_ = sheets::readWorkbook(path);
    path_->setText(QDir::toNativeSeparators(path));
    sheet_->clear();
    sheet_->addItems(book_.sheetNames());
    // The first sheet that holds a list of producers.
    int first = 0;
    for (int i = 0; i < book_.sheets.size(); ++i)
        if (producers::findLayout(book_.sheets[i]).isValid()) {
            first = i;
            break;
        }
    // When no sheet has a recognizable header row, first is still 0, and recheck() then explains
    // what is missing on that sheet.
    sheet_->setCurrentIndex(first);
    showSheet(first);
}

// Starts from an empty layout, so nothing of the previous sheet survives a bad index or a sheet
// without headers. The remembered mapping must be in place before fillMapping(), which takes each
// combo box's choice from layout_.mapping.
void ProducerImportWindow::showSheet(int index) {
    layout_ = {};
    if (index >= 0 && index < book_.sheets.size())
        layout_ = producers::findLayout(book_.sheets[index]);
    if (layout_.isValid())
        layout_.mapping = producers::rememberedMapping(context_.programDir, layout_);
    fillMapping();
    recheck();
}

void ProducerImportWindow::fillMapping() {
    // Dropping all rows also removes the old combo boxes, whose connections carry column numbers
    // of the previous sheet.
    mapping_->setRowCount(0);
    if (!layout_.isValid())
        return;
    const sheets::Sheet &sheet = book_.sheets[sheet_->currentIndex()];
    mapping_->setRowCount(int(layout_.headers.size()));
    for (int c = 0; c < layout_.headers.size(); ++c) {
        mapping_->setItem(c, 0, item(layout_.headers[c]));
        // The sample value comes from the row right below the headers: with headerRow 2 it is row
        // 3, both counted from zero.
        mapping_->setItem(c, 1, item(sheet.cell(layout_.headerRow + 1, c).display()));
        auto *choice = new QComboBox(mapping_);
        for (const Field f : producers::allFields())
            choice->addItem(producers::fieldCaption(f), int(f));
        choice->setCurrentIndex(choice->findData(int(layout_.mapping[c])));
        // Connected last, because adding items and choosing one also emit currentIndexChanged, and
        // mappingChanged() would look for a combo box that is not in the table yet.
        connect(choice, &QComboBox::currentIndexChanged, this, [this, c] { mappingChanged(c); });
        mapping_->setCellWidget(c, 2, choice);
    }
}

void ProducerImportWindow::mappingChanged(int column) {
    const Field f = Field(fieldChooser(column)->currentData().toInt());
    layout_.mapping[column] = f;
    // One column per field: the column that had it gives it up.
    for (int c = 0; c < layout_.mapping.size(); ++c) {
        // Field::None may belong to many columns at once, so choosing it takes nothing from the
        // others. If column 0 has Field::Name and the user gives it to column 3, the loop stops at
        // column 0 and resets it to Field::None.
        if (c == column || f == Field::None || layout_.mapping[c] != f)
            continue;
        layout_.mapping[c] = Field::None;
        QComboBox *other = fieldChooser(c);
        // Without the blocker this reset would enter mappingChanged() again for the other column
        // and run an extra recheck() inside the loop.
        const QSignalBlocker quiet(other);
        other->setCurrentIndex(other->findData(int(Field::None)));
    }
    recheck();
}

// checked_ is emptied first, so after either early return importRows() finds nothing to write. The
// two conditions are tested in order: a header row, then a column for Field::Name, which
// fillPreview() needs to show the names of refused rows.
void ProducerImportWindow::recheck() {
    checked_ = {};
    if (!layout_.isValid()) {
        summary_->setText(
            book_.sheets.isEmpty()
                ? QString()
                : QStringLiteral("Bu sayfada başlık satırı bulunamadı: ilk satırlardan birinde \"Adı "
                                 "Soyadı\" ya da \"Ünvanı\" gibi bir sütun başlığı olmalı."));
        preview_->setRowCount(0);
        import_->setEnabled(false);
        return;
    }
    if (!layout_.mapping.contains(Field::Name)) {
        summary_->setText(QStringLiteral("\"Ünvanı/Adı\" alanına bir sütun seçiniz."));
        preview_->setRowCount(0);
        import_->setEnabled(false);
        return;
    }
    // The check learns only whether there is a default location, and spaces alone count as none.
    // The text itself is used later, in the preview and in the write options.
    checked_ = producers::checkRows(book_.sheets[sheet_->currentIndex()], layout_, existingTcNos_,
                                    !defaultLocation_->currentText().trimmed().isEmpty());
    fillPreview();
    summary_->setText(QStringLiteral("%1 satır aktarılabilir, %2 satır hatalı.")
                          .arg(checked_.producers.size())
                          .arg(checked_.refused.size()));
    // Refused rows do not disable the button; importRows() decides about them by the state of
    // skip_.
    import_->setEnabled(!checked_.producers.isEmpty());
}

void ProducerImportWindow::fillPreview() {
    // Refused rows first, so that what needs the user's eye is in view.
    preview_->setRowCount(int(checked_.producers.size() + checked_.refused.size()));
    int r = 0;
    for (const producers::Refusal &refusal : checked_.refused) {
        const sheets::Sheet &sheet = book_.sheets[sheet_->currentIndex()];
        const int column = int(layout_.mapping.indexOf(Field::Name));
        preview_->setItem(r, 0, item(QString::number(refusal.row)));
        // refusal.row counts from one, as the user sees it, while cell() counts from zero: refused
        // row 5 is read from index 4.
        preview_->setItem(r, 1, item(sheet.cell(refusal.row - 1, column).display()));
        // The blanks are needed because setRowCount() keeps the items of rows that remain, and an
        // earlier preview may have put a producer's values here.
        for (int c = 2; c < 6; ++c)
            preview_->setItem(r, c, item(QString()));
        auto *why = item(refusal.reason);
        why->setForeground(Qt::red);
        preview_->setItem(r, 6, why);
        ++r;
    }
    for (const producers::Producer &p : checked_.producers) {
        // A village with a collection point shows as "village / point", a village alone by its
        // name, and a row with neither gets the default location.
        const QString where =
            p.village.isEmpty() && p.point.isEmpty()
                ? defaultLocation_->currentText().trimmed()
                : (p.point.isEmpty() ? p.village : p.village + QStringLiteral(" / ") + p.point);
        const QStringList cells = {QString::number(p.row),
                                   p.name,
                                   p.tcNo,
                                   where,
                                   p.gsm,
                                   p.balance ? money(*p.balance) : QString(),
                                   QStringLiteral("Aktarılacak")};
        for (int c = 0; c < cells.size(); ++c)
            preview_->setItem(r, c, item(cells[c]));
        preview_->item(r, 5)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ++r;
    }
    preview_->resizeColumnsToContents();
}

void ProducerImportWindow::importRows() {
    if (checked_.producers.isEmpty()) {
        MessageBox::warning(this, QStringLiteral("Aktarılacak satır yok."));
        return;
    }
    // With 40 good rows and 2 refused ones nothing is written while skip_ is unchecked; once it is
    // checked, the 40 are.
    if (!checked_.refused.isEmpty() && !skip_->isChecked()) {
        MessageBox::warning(this,
                            QStringLiteral("%1 satır hatalı; hiçbir şey yazılmadı. Hatalı satırları dosyada "
                                           "düzeltin ya da \"Hatalı satırları atla\"yı seçin.")
                                .arg(checked_.refused.size()));
        return;
    }
    const QDate day = balanceDate_->date();
    if (!day.isValid()) {
        MessageBox::warning(this, QStringLiteral("Devir tarihini giriniz."));
        balanceDate_->setFocus();
        return;
    }
    // Done before the write and outside its transaction, so a failed import does not undo the
    // remembered choice of fields.
    producers::rememberMapping(context_.programDir, layout_, layout_.mapping);
    TFrm_DataModule &dm = *context_.dm;
    const producers::WriteOptions options{defaultLocation_->currentText().trimmed(), day,
                                          QFileInfo(path_->text()).fileName()};
    producers::WriteSummary summary;
    // A transaction of its own: committed whole, or nothing of it stays.
    fb::Transaction tr(dm.Database);
    try {
        ui::runWithProgress(this, QStringLiteral("Hesaplar aktarılıyor"), [&](const ui::ReportLine &report) {
            summary = producers::writeProducers(
                dm.Database, tr, checked_.producers, options, [&](int done, int total) {
                    report(QStringLiteral("%1 / %2 hesap yazıldı").arg(done).arg(total));
                });
            tr.commit();
        });
    } catch (...) {
        // An error may arrive when the transaction has already ended, and then there is nothing to
        // roll back. Rethrowing skips leave(Accepted), so the window is not closed as accepted.
        if (tr.isActive())
            tr.rollback();
        throw;
    }
    // Set only after the commit, so firstAccount() stays an invalid QVariant unless an import has
    // succeeded.
    firstAccount_ = summary.firstAccount;
    MessageBox::information(
        this,
        QStringLiteral("%1 hesap aktarıldı, %2 yeni mevki açıldı.\nDevir (%3): %4 alacaklı hesap, toplam %5; "
                       "%6 borçlu hesap, toplam %7.")
            .arg(summary.accounts)
            .arg(summary.locationsCreated)
            .arg(day.toString(QStringLiteral("dd.MM.yyyy")))
            .arg(summary.credits)
            .arg(money(summary.creditTotal))
            .arg(summary.debits)
            .arg(money(summary.debitTotal)));
    leave(Accepted);
}

} // namespace lactora
