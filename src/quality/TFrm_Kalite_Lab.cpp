/*
 * Lets one month's laboratory results for a location be typed into a grid and stores just the rows
 * that changed. readRows loads the chosen month and location and keeps the stored results in
 * stored_, row for row beside the dataset; changes compares the two. Choosing something else or
 * closing goes through settleChanges, which offers to save. By then the choice widgets may already
 * name another month, so shownMonth_ and shownLocation_ hold what the grid was loaded for.
 */
#include "TFrm_Kalite_Lab.h"

#include "AppContext.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "EditorSpec.h"
#include "LabResults.h"
#include "MessageBox.h"
#include "NumberFormat.h"
#include "TFrm_DataModule.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lactora {

using quality::LabResult;
using quality::Month;
using ui::MessageBox;

namespace {

const QStringList kFields = {QStringLiteral("CARI_KART_ID"), QStringLiteral("UNVANI"),
                             QStringLiteral("BAKTERI"),      QStringLiteral("SOMATIK"),
                             QStringLiteral("ANTIBIYOTIK"),  QStringLiteral("NOT")};
// The values are positions in kFields and must follow its order. Bacteria, Somatic and Antibiotic
// have to stay next to each other, because the editable cells are chosen as a range.
enum Field { Account, Name, Bacteria, Somatic, Antibiotic, Note };

const QString kBacteria = QStringLiteral("Bakteri sayısı");
const QString kSomatic = QStringLiteral("Somatik hücre sayısı");

QVariant count(const std::optional<qint64> &v) {
    return v ? QVariant::fromValue(Decimal::fromInt(*v)) : QVariant();
}

ui::EditorSpec countEditor(const NumberFormat *format, const QString &what) {
    ui::EditorSpec editor = ui::EditorSpec::number(format);
    // `what` is captured by copy because the editor outlives this call. The parsed number is
    // thrown away; only the message of parseCount is wanted here.
    editor.validate = [what](const QString &text) {
        std::optional<qint64> value;
        return quality::parseCount(what, text, value);
    };
    return editor;
}

// A producer without a stored result counts as one with an empty result, so an untouched blank row
// is no change. Typing 0 where nothing stood is one, since an empty optional differs from 0.
bool sameResult(const std::optional<LabResult> &stored, const LabResult &typed) {
    const LabResult was = stored.value_or(LabResult{});
    return was.bacteria == typed.bacteria && was.somatic == typed.somatic &&
           was.antibiotic == typed.antibiotic;
}

} // namespace

TFrm_Kalite_Lab::TFrm_Kalite_Lab(AppContext &context, const QVariant &location, QWidget *parent)
    : ModalWindow(parent), context_(context) {
    setObjectName(QStringLiteral("TFrm_Kalite_Lab"));
    setWindowTitle(QStringLiteral("Laboratuvar Sonuçları"));
    TFrm_DataModule &dm = *context_.dm;
    // The laboratory reports a month after it ended, as a rule.
    choice_ = quality::makeMonthLocationChoice(this, dm, Month::of(clock::today().addMonths(-1)), location);

    auto *whole = new NumberFormat(0, 6, this);
    whole->apply(0);
    rows_ = new Dataset(QStringLiteral("LaboratuvarSonuclari"), dm.Transaction, this);
    rows_->openLocal(kFields, {});
    model_ = new DatasetModel(rows_, this);
    // The producer and the note are shown, not typed; a posted month's results stay.
    model_->setCellEditable([this](int row, int column) {
        // The note doubles as the lock: readRows writes it just for posted rows, so giving other
        // rows a note would close them to typing too.
        return column >= Bacteria && column <= Antibiotic && rows_->value(row, Note).toString().isEmpty();
    });
    grid_ = new ui::DataGrid(this);
    grid_->setObjectName(QStringLiteral("GridLab"));
    grid_->addColumn(QStringLiteral("UNVANI"), QStringLiteral("Üretici"), 220, ui::GridBand::Left);
    grid_->addColumn(QStringLiteral("BAKTERI"), QStringLiteral("Toplam Bakteri (kob/ml)"), 160,
                     ui::GridBand::Middle, countEditor(whole, kBacteria));
    grid_->addColumn(QStringLiteral("SOMATIK"), QStringLiteral("Somatik Hücre (/ml)"), 150,
                     ui::GridBand::Middle, countEditor(whole, kSomatic));
    grid_->addColumn(QStringLiteral("ANTIBIYOTIK"), QStringLiteral("Antibiyotik"), 90, ui::GridBand::Middle,
                     ui::EditorSpec::check());
    grid_->addColumn(QStringLiteral("NOT"), QStringLiteral("Not"), 200, ui::GridBand::Right);
    grid_->setColumnReadOnly(QStringLiteral("UNVANI"), true);
    grid_->setColumnReadOnly(QStringLiteral("NOT"), true);
    grid_->setFooter(QStringLiteral("UNVANI"), ui::GridAggregate::Count);
    grid_->setModel(model_);
    grid_->setEditable(true);
    grid_->setExportName(QStringLiteral("Laboratuvar Sonuçları"));

    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("lblDurum"));
    state_->setWordWrap(true);
    auto *kaydet = new QPushButton(QStringLiteral("&Kaydet"), this);
    kaydet->setObjectName(QStringLiteral("btnKaydet"));
    auto *kapat = new QPushButton(QStringLiteral("Ka&pat"), this);
    kapat->setObjectName(QStringLiteral("btnKapat"));
    for (QPushButton *b : {kaydet, kapat})
        b->setAutoDefault(false);
    auto *bar = new QHBoxLayout;
    bar->addWidget(state_, 1);
    bar->addWidget(kaydet);
    bar->addWidget(kapat);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choice_.layout);
    layout->addWidget(
        new QLabel(QStringLiteral("Sayılar mililitrede; boş bırakılan sonuç yok sayılır. "
                                  "Antibiyotik kalıntısı bulunduysa işaretleyiniz (boşluk tuşu)."),
                   this));
    layout->addWidget(grid_, 1);
    layout->addLayout(bar);
    resize(900, 560);

    connect(kaydet, &QPushButton::clicked, this, [this] { MessageBox::guard([this] { save(); }); });
    connect(kapat, &QPushButton::clicked, this, [this] { cancelWindow(); });
    choice_.onChanged(this, [this] { MessageBox::guard([this] { choiceChanged(); }); });

    MessageBox::guard([this] { readRows(); });
    choice_.month->setFocus();
}

void TFrm_Kalite_Lab::readRows() {
    shownMonth_ = choice_.chosenMonth();
    shownLocation_ = choice_.chosenLocation();
    const QVector<quality::LabRow> all = quality::labRows(context_.dm->Database, shownLocation_, shownMonth_);
    QVector<QVector<QVariant>> rows;
    // stored_ is matched to the dataset by row index alone, so both must be rebuilt together and
    // in the same order.
    stored_.clear();
    int posted = 0;
    for (const quality::LabRow &r : all) {
        const LabResult lab = r.lab.value_or(LabResult{});
        rows.push_back({r.account, r.name, count(lab.bacteria), count(lab.somatic), lab.antibiotic,
                        r.posted ? QStringLiteral("Kalite farkı kaydedildi") : QString()});
        stored_.push_back(r.lab);
        posted += r.posted ? 1 : 0;
    }
    rows_->openLocal(kFields, rows);
    if (all.isEmpty())
        state_->setText(QStringLiteral("Bu mevkide üretici yok."));
    else if (posted > 0)
        state_->setText(QStringLiteral("%1 kalite farkı %2 üretici için kaydedilmiş; onların sonuçları "
                                       "değiştirilemez.")
                            .arg(shownMonth_.title())
                            .arg(posted));
    else
        state_->clear();
}

QVector<quality::LabChange> TFrm_Kalite_Lab::changes(QStringList &wrong) const {
    QVector<quality::LabChange> result;
    for (int r = 0; r < rows_->rowCount(); ++r) {
        LabResult lab;
        bool ok = true;
        // Each pass checks one count and writes it into lab through the pointer. The second is
        // checked even if the first is wrong, so a row can add two sentences.
        for (const auto &[field, what, target] :
             {std::tuple{Bacteria, kBacteria, &lab.bacteria}, std::tuple{Somatic, kSomatic, &lab.somatic}}) {
            const QString e = quality::checkCount(what, toDecimal(rows_->value(r, field)), *target);
            if (!e.isEmpty()) {
                wrong << QStringLiteral("%1: %2").arg(rows_->value(r, Name).toString(), e);
                ok = false;
            }
        }
        lab.antibiotic = rows_->value(r, Antibiotic).toBool();
        // A row with a wrong cell is left out of the result and shows up only in `wrong`, so
        // callers have to look at both. One bad count and no other edit gives an empty result and
        // one sentence.
        if (ok && !sameResult(stored_.value(r), lab))
            result.push_back({rows_->value(r, Account), rows_->value(r, Name).toString(), lab});
    }
    return result;
}

// Having nothing to save also returns true, so a caller may go on; false means that an editor or a
// count was refused and the grid still holds it.
bool TFrm_Kalite_Lab::save() {
    if (!grid_->commitEditor())
        return false;
    QStringList wrong;
    const QVector<quality::LabChange> changed = changes(wrong);
    if (!wrong.isEmpty()) {
        MessageBox::warning(this, wrong.join(QLatin1Char('\n')));
        return false;
    }
    if (changed.isEmpty()) {
        MessageBox::information(this, QStringLiteral("Kaydedilecek bir değişiklik yok."));
        return true;
    }
    // The month is the one the grid was loaded for: when choiceChanged leads here, the choice may
    // already show another.
    quality::saveLabResults(context_.dm->Database, shownMonth_, changed);
    const int current = grid_->currentVisibleRow();
    readRows();
    if (current >= 0)
        grid_->focusCell(current, QStringLiteral("BAKTERI"));
    MessageBox::information(this, QStringLiteral("%1 laboratuvar sonuçları kaydedildi: %2 üretici.")
                                      .arg(shownMonth_.title())
                                      .arg(changed.size()));
    return true;
}

// True lets the caller go on: nothing was changed, the user declined to save, or the save
// succeeded. Declining clears nothing here; the caller then reloads or closes.
bool TFrm_Kalite_Lab::settleChanges() {
    if (!grid_->commitEditor())
        return false;
    QStringList wrong;
    // changes fills `wrong` before the right side of && is evaluated. A grid whose only edits are
    // wrong ones thus still brings up the question.
    if (changes(wrong).isEmpty() && wrong.isEmpty())
        return true;
    if (!MessageBox::confirmSave(this, QStringLiteral("%1 için yazılan laboratuvar sonuçları kaydedilmedi. "
                                                      "Kaydedilsin mi?")
                                           .arg(shownMonth_.title())))
        return true;
    // Starts false so that an exception in save, which skips the assignment, counts as not saved.
    bool saved = false;
    MessageBox::guard([&] { saved = save(); });
    return saved;
}

void TFrm_Kalite_Lab::choiceChanged() {
    if (!settleChanges()) {
        // The typed results stay in view with the month and location they belong to.
        const QSignalBlocker blockMonth(choice_.month), blockYear(choice_.year),
            blockLocation(choice_.location);
        // With signals on, putting the old month back could count as another change and ask the
        // user again.
        choice_.setMonth(shownMonth_);
        // findData gives -1 for a location not in the list, and max turns that into entry 0, the
        // one a null location uses.
        choice_.location->setCurrentIndex(
            shownLocation_.isNull() ? 0 : std::max(0, choice_.location->findData(shownLocation_)));
        return;
    }
    readRows();
}

// The Kapat button uses this override too. If settleChanges returns false, the window stays open
// with the typed results.
void TFrm_Kalite_Lab::cancelWindow() {
    if (settleChanges())
        leave(Rejected);
}

} // namespace lactora
