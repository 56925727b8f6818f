/*
 * Takes an analyser's CSV file, shows what would become of its rows for a chosen day and location,
 * and writes the accepted ones. Data moves through three members: chooseFile fills cells_,
 * readFile turns cells_ with the day and location into plan_ and the preview, and importRows
 * writes plan_. Choosing another day or location plans again from cells_ without opening the file.
 * The line layout is read once, in the constructor, so the hint and the plans of one window follow
 * the same format_.
 */
#include "TFrm_Olcum_Aktar.h"

#include "AnalyserSettings.h"
#include "AppContext.h"
#include "Clock.h"
#include "DateEdit.h"
#include "Fb.h"
#include "FileDialog.h"
#include "ImportBar.h"
#include "MessageBox.h"
#include "MonthLocationChoice.h"
#include "NumberFormat.h"
#include "RollbackGuard.h"
#include "TFrm_DataModule.h"
#include "Workbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lactora {

using ui::MessageBox;

namespace {

// A measure that is missing gives an empty text, not 0, so the preview tells it apart from a
// measured zero. The value's own scale sets the decimals shown.
QString numberText(const std::optional<Decimal> &d) {
    return d ? NumberFormat::formatWithPattern(*d, NumberFormat::displayPatternFor(d->scale()), d->scale(),
                                               NumberFormat::turkish())
                   .trimmed()
             : QString();
}

// The item has no owner yet; the table takes it over in setItem.
QTableWidgetItem *item(const QString &text, bool number = false) {
    auto *i = new QTableWidgetItem(text);
    if (number)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

} // namespace

TFrm_Olcum_Aktar::TFrm_Olcum_Aktar(AppContext &context, const QVariant &location, QWidget *parent)
    : ModalWindow(parent), context_(context) {
    setObjectName(QStringLiteral("TFrm_Olcum_Aktar"));
    setWindowTitle(QStringLiteral("Analizörden Ölçüm Aktar"));
    TFrm_DataModule &dm = *context_.dm;
    {
        // The format is read in a short transaction of its own that ends before the window is
        // used, so none stays open while the user works. Should the reading throw, the guard rolls
        // it back.
        fb::Transaction tr(dm.Database, fb::Transaction::Kind::ReadOnlySnapshot);
        fb::RollbackUnlessCommitted guard{tr};
        format_ = quality::analyserFormat(dm.Database, tr);
        tr.commit();
    }

    day_ = new ui::DateEdit(this);
    day_->setObjectName(QStringLiteral("edTarih"));
    day_->setDate(clock::today());
    location_ = quality::makeLocationChoice(this, dm, location);
    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("edDosya"));
    path_->setReadOnly(true);
    auto *choose = new QPushButton(QStringLiteral("&Dosya Seç..."), this);
    choose->setObjectName(QStringLiteral("btnDosya"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(path_, 1);
    fileRow->addWidget(choose);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Tarih:"), day_);
    form->addRow(QStringLiteral("&Mevki:"), location_);
    form->addRow(QStringLiteral("Analizör dosyası:"), fileRow);
    auto *layoutHint = new QLabel(
        QStringLiteral(
            "Satırlar \"Ayarlar\"daki analizör satırı düzenine göre okunur: %1 (ondalık işareti: %2).")
            .arg([this] {
                // The captions follow the order of format_.fields, so the hint names the columns
                // as the file must have them.
                QStringList names;
                for (quality::AnalyserField f : format_.fields)
                    names << quality::fieldCaption(f);
                return names.join(QStringLiteral(", "));
            }())
            .arg(format_.decimalMark),
        this);
    layoutHint->setWordWrap(true);

    // readFile fills these nine columns by position: 0 the row number, 1 the producer's code, 2
    // the name, 3 to 7 the measures, 8 the state. A column added here must be added there, in both
    // kinds of row.
    preview_ = new QTableWidget(0, 9, this);
    preview_->setObjectName(QStringLiteral("tblOnizleme"));
    preview_->setHorizontalHeaderLabels(
        {QStringLiteral("Satır"), QStringLiteral("Üretici Kodu"), QStringLiteral("Üretici"),
         quality::caption(quality::Measure::Fat), quality::caption(quality::Measure::Protein),
         quality::caption(quality::Measure::SolidsNotFat), quality::caption(quality::Measure::Density),
         quality::caption(quality::Measure::AddedWater), QStringLiteral("Durum")});
    preview_->horizontalHeader()->setStretchLastSection(true);
    preview_->verticalHeader()->hide();
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setSelectionBehavior(QAbstractItemView::SelectRows);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lblOzet"));
    summary_->setWordWrap(true);
    const ui::ImportBar bar = ui::importBar(this, QStringLiteral("&Aktar"), QStringLiteral("Ka&pat"));
    skip_ = bar.skip;
    import_ = bar.import;
    QPushButton *close = bar.close;
    QHBoxLayout *bottom = bar.layout;
    // Enter in the fields must not choose a file either.
    choose->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(layoutHint);
    layout->addWidget(preview_, 1);
    layout->addWidget(summary_);
    layout->addLayout(bottom);
    resize(900, 560);

    connect(choose, &QPushButton::clicked, this, [this] { MessageBox::guard([this] { chooseFile(); }); });
    connect(import_, &QPushButton::clicked, this, [this] { MessageBox::guard([this] { importRows(); }); });
    connect(close, &QPushButton::clicked, this, [this] { cancelWindow(); });
    // Another day or location: the rows go to other purchases.
    const auto again = [this] {
        // cells_ stays empty until a file with rows has been read, so setting the day or location
        // first neither plans nor warns.
        if (!cells_.isEmpty())
            MessageBox::guard([this] { readFile(); });
    };
    // Either signal of the date field plans again. readFile rebuilds the plan and the table from
    // the start, so a second call for the same day just repeats the work.
    connect(day_, &ui::DateEdit::editingFinished, this, again);
    connect(day_, &ui::DateEdit::dateChosen, this, again);
    connect(location_, &QComboBox::currentIndexChanged, this, again);
    day_->setFocus();
}

void TFrm_Olcum_Aktar::chooseFile() {
    const QString path = ui::FileDialog::openFile(
        this, QStringLiteral("Analizör Dosyası"), QFileInfo(path_->text()).absolutePath(),
        QStringLiteral("Analizör dosyaları (*.csv *.txt);;Tüm dosyalar (*)"));
    // A cancelled dialog leaves the former file, rows and plan as they were.
    if (path.isEmpty())
        return;
    // Read before cells_ is cleared, so that a file which fails to open with an exception does not
    // cost the rows already loaded.
    const sheets::Workbook book = sheets::readCsv(path);
    cells_.clear();
    // value(0) gives an empty sheet when the workbook has none; the loop then runs zero times and
    // the plan is made from no rows.
    for (const QVector<sheets::Cell> &row : book.sheets.value(0).rows) {
        QStringList texts;
        // Just the text of a cell is kept. It is interpreted when the plan is made, with the
        // fields and decimal mark of format_.
        for (const sheets::Cell &c : row)
            texts << c.text;
        cells_ << texts;
    }
    path_->setText(QDir::toNativeSeparators(path));
    // cells_ must be complete by now, since readFile works from it and not from the path.
    readFile();
}

void TFrm_Olcum_Aktar::readFile() {
    // The day decides which purchases the rows belong to, so nothing is planned while the field is
    // empty or holds an invalid date.
    if (!day_->inputError().isEmpty() || day_->isEmpty()) {
        MessageBox::warning(this, QStringLiteral("Ölçümlerin alındığı günü giriniz."));
        day_->setFocus();
        return;
    }
    plan_ = quality::planReadingImport(context_.dm->Database, cells_, format_, day_->date(),
                                       location_->currentData());
    // Going through zero rows deletes the items of the former plan before the table gets its new
    // size.
    preview_->setRowCount(0);
    preview_->setRowCount(static_cast<int>(plan_.rows.size() + plan_.refused.size()));
    // In the file's order: the rows to be written and the refused ones between them.
    int r = 0;
    // Two positions, one in each list, merge them by row number. This needs both lists in
    // ascending order. With accepted rows 2 and 4 and refused row 3, the table shows 2, 3, 4.
    qsizetype ok = 0, bad = 0;
    while (ok < plan_.rows.size() || bad < plan_.refused.size()) {
        // The order of the tests keeps both indexes in range: once the refused rows are used up
        // the first test decides alone, and once the accepted ones are, plan_.rows is not read and
        // the refused row is taken.
        const bool takeOk = bad >= plan_.refused.size() ||
                            (ok < plan_.rows.size() && plan_.rows[ok].row < plan_.refused[bad].row);
        QStringList cells;
        if (takeOk) {
            const quality::ImportedReading &i = plan_.rows[ok++];
            const quality::Reading &m = i.reading;
            cells = {QString::number(i.row),
                     i.producer,
                     i.name,
                     numberText(m.fat),
                     numberText(m.protein),
                     numberText(m.solidsNotFat),
                     numberText(m.density),
                     numberText(m.addedWater),
                     QStringLiteral("Aktarılacak")};
        } else {
            const quality::RefusedReading &x = plan_.refused[bad++];
            // The empty texts hold the places of the name and the five measures, so that the
            // reason lands in the last column, where accepted rows have their state.
            cells = {QString::number(x.row),
                     x.producer,
                     QString(),
                     QString(),
                     QString(),
                     QString(),
                     QString(),
                     QString(),
                     x.reason};
        }
        // The row number and the measures in columns 3 to 7 are aligned right as numbers; codes,
        // names and states stay on the left.
        for (int c = 0; c < cells.size(); ++c)
            preview_->setItem(r, c, item(cells[c], c == 0 || (c >= 3 && c <= 7)));
        ++r;
    }
    preview_->resizeColumnsToContents();
    summary_->setText(
        QStringLiteral("%1 satır aktarılacak, %2 satır hatalı.%3")
            .arg(plan_.rows.size())
            .arg(plan_.refused.size())
            .arg(plan_.headerSkipped ? QStringLiteral(" İlk satır başlık sayıldı.") : QString()));
    // With no accepted row there is nothing to write, so the button stays off until a later plan
    // has one.
    import_->setEnabled(!plan_.rows.isEmpty());
}

void TFrm_Olcum_Aktar::importRows() {
    // The method is public and can be called without the button, so the empty plan is checked here
    // as well.
    if (plan_.rows.isEmpty()) {
        MessageBox::warning(this, QStringLiteral("Aktarılacak satır yok."));
        return;
    }
    // One refused row holds back the whole import unless skipping is ticked: with 10 accepted and
    // 1 refused, none of the 10 is written. Returning here leaves the window open with its plan,
    // so the user can tick the box and try again.
    if (!plan_.refused.isEmpty() && !skip_->isChecked()) {
        QStringList rows;
        for (const quality::RefusedReading &x : plan_.refused)
            rows << QStringLiteral("Satır %1: %2").arg(x.row).arg(x.reason);
        MessageBox::warning(this,
                            QStringLiteral("%1 satır hatalı; hiçbir şey yazılmadı. Hatalı satırları dosyada "
                                           "düzeltin ya da \"Hatalı satırları atla\"yı seçin.\n\n%2")
                                .arg(plan_.refused.size())
                                .arg(rows.join(u'\n')));
        return;
    }
    // Writes the rows of the last plan, the ones the preview shows; the file is not read again.
    quality::writeReadingImport(context_.dm->Database, plan_.rows);
    // Set after the write has returned. If the write throws, it stays false and the window is not
    // left; once it is true, cancelWindow too reports Accepted, so the caller learns of the new
    // readings.
    written_ = true;
    MessageBox::information(
        this, QStringLiteral("%1 ölçüm aktarıldı%2.")
                  .arg(plan_.rows.size())
                  .arg(plan_.refused.isEmpty()
                           ? QString()
                           : QStringLiteral(", %1 hatalı satır atlandı").arg(plan_.refused.size())));
    leave(Accepted);
}

} // namespace lactora
