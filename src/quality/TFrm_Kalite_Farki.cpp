/*
 * Shows the quality difference of one month and location, and lets the user post it or take it
 * back. Each preview combines freshly calculated figures with what the database says about an
 * earlier posting, and from these fills the grid, the two labels and the button states. Choosing
 * another month or location empties the preview until it is asked for again. Posting and taking
 * back work from the current choice and the database, not from the grid, and refresh the preview
 * when they succeed. Any such change is remembered and decides the result with which the window
 * closes.
 */
#include "TFrm_Kalite_Farki.h"

#include "AppContext.h"
#include "ChangeHistory.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "EditorSpec.h"
#include "Fb.h"
#include "MessageBox.h"
#include "MonthEnd.h"
#include "MonthLocationChoice.h"
#include "NumberFormat.h"
#include "ProgressTask.h"
#include "TFrm_DataModule.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lactora {

using quality::Month;
using ui::MessageBox;

namespace {

// Rows are filled by position, so this order must match the values pushed in showPreview.
// CARI_KART_ID is kept in the dataset but has no grid column.
const QStringList kFields = {
    QStringLiteral("CARI_KART_ID"), QStringLiteral("UNVANI"),       QStringLiteral("MIKTAR"),
    QStringLiteral("YAG"),          QStringLiteral("PROTEIN"),      QStringLiteral("SINIF"),
    QStringLiteral("YAG_FARK"),     QStringLiteral("PROTEIN_FARK"), QStringLiteral("HIJYEN_FARK"),
    QStringLiteral("LITRE_FARK"),   QStringLiteral("TUTAR"),        QStringLiteral("NOT")};

// A missing measurement stays null, so it cannot be mistaken for a measured zero.
QVariant dec(const std::optional<Decimal> &d) {
    return d ? QVariant::fromValue(*d) : QVariant();
}

QString money(const Decimal &d) {
    return NumberFormat::formatWithPattern(d, NumberFormat::displayPatternFor(2), 2, NumberFormat::turkish())
        .trimmed();
}

// What the figures of a row do not show on their own.
QString noteOf(const quality::PreviewRow &r) {
    QStringList notes;
    // The notes add up: a posted row with a fat value but no laboratory result reads "Kaydedildi,
    // Laboratuvar sonucu yok".
    if (r.posted)
        notes << QStringLiteral("Kaydedildi");
    // Refused milk is tested first, so a row carries only one of the two antibiotic notes.
    if (r.difference.refused)
        notes << QStringLiteral("Antibiyotik: süt ödenmez");
    else if (r.difference.antibiotic)
        notes << QStringLiteral("Antibiyotik");
    // Said only when both values are missing. If just one is, its empty cell is the only sign.
    if (!r.difference.fat && !r.difference.protein)
        notes << QStringLiteral("Ölçüm yok");
    if (!r.lab)
        notes << QStringLiteral("Laboratuvar sonucu yok");
    return notes.join(QStringLiteral(", "));
}

} // namespace

TFrm_Kalite_Farki::TFrm_Kalite_Farki(AppContext &context, const QString &userName, const QVariant &location,
                                     QWidget *parent)
    : ModalWindow(parent), context_(context), userName_(userName) {
    setObjectName(QStringLiteral("TFrm_Kalite_Farki"));
    setWindowTitle(QStringLiteral("Kalite Farkı"));
    TFrm_DataModule &dm = *context_.dm;

    // The month that ended last is the one usually posted.
    choice_ = quality::makeMonthLocationChoice(this, dm, Month::of(clock::today().addMonths(-1)), location);
    auto *onizle = new QPushButton(QStringLiteral("Ö&nizle"), this);
    onizle->setObjectName(QStringLiteral("btnOnizle"));

    QHBoxLayout *filters = choice_.layout;
    filters->addWidget(onizle);

    auto *twoDecimals = new NumberFormat(2, 6, this);
    twoDecimals->apply(2);
    auto *fourDecimals = new NumberFormat(4, 6, this);
    fourDecimals->apply(4);
    // This dataset is filled from memory through openLocal, not by a query. It gets its fields
    // here without rows, and showPreview reopens it with the figures.
    rows_ = new Dataset(QStringLiteral("KaliteFarki"), dm.Transaction, this);
    rows_->openLocal(kFields, {});
    model_ = new DatasetModel(rows_, this);
    grid_ = new ui::DataGrid(this);
    grid_->setObjectName(QStringLiteral("GridKalite"));
    grid_->addColumn(QStringLiteral("UNVANI"), QStringLiteral("Üretici"), 190, ui::GridBand::Left);
    grid_->addColumn(QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), 90, ui::GridBand::Middle,
                     ui::EditorSpec::number(dm.miktar_ondalik_format));
    grid_->addColumn(QStringLiteral("YAG"), QStringLiteral("Yağ %"), 60, ui::GridBand::Middle,
                     ui::EditorSpec::number(twoDecimals));
    grid_->addColumn(QStringLiteral("PROTEIN"), QStringLiteral("Protein %"), 70, ui::GridBand::Middle,
                     ui::EditorSpec::number(twoDecimals));
    grid_->addColumn(QStringLiteral("SINIF"), QStringLiteral("Hijyen Sınıfı"), 100);
    // The captions hold Turkish letters and are therefore read as UTF-8, while the field names are
    // plain ASCII.
    for (const auto &[field, caption] :
         {std::pair{"YAG_FARK", "Yağ Farkı/lt"}, std::pair{"PROTEIN_FARK", "Protein Farkı/lt"},
          std::pair{"HIJYEN_FARK", "Hijyen Farkı/lt"}, std::pair{"LITRE_FARK", "Litre Farkı"}})
        grid_->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 95, ui::GridBand::Middle,
                         ui::EditorSpec::number(fourDecimals));
    grid_->addColumn(QStringLiteral("TUTAR"), QStringLiteral("Fark Tutarı"), 100, ui::GridBand::Right,
                     ui::EditorSpec::number(twoDecimals));
    grid_->addColumn(QStringLiteral("NOT"), QStringLiteral("Not"), 170, ui::GridBand::Right);
    grid_->setFooter(QStringLiteral("UNVANI"), ui::GridAggregate::Count);
    grid_->setFooter(QStringLiteral("MIKTAR"), ui::GridAggregate::Sum);
    grid_->setFooter(QStringLiteral("TUTAR"), ui::GridAggregate::Sum);
    grid_->setModel(model_);
    grid_->setExportName(QStringLiteral("Kalite Farkı"));

    averages_ = new QLabel(this);
    averages_->setObjectName(QStringLiteral("lblOrtalama"));
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("lblDurum"));
    state_->setWordWrap(true);
    post_ = new QPushButton(QStringLiteral("&Kaydet"), this);
    post_->setObjectName(QStringLiteral("btnKaydet"));
    takeBack_ = new QPushButton(QStringLiteral("&Geri Al"), this);
    takeBack_->setObjectName(QStringLiteral("btnGeriAl"));
    auto *kapat = new QPushButton(QStringLiteral("Ka&pat"), this);
    kapat->setObjectName(QStringLiteral("btnKapat"));
    // Without this, Enter could press whichever dialog button has the focus, Kaydet and Geri Al
    // included. Now it goes to Önizle, the default button.
    for (QPushButton *b : {onizle, post_, takeBack_, kapat})
        b->setAutoDefault(false);
    onizle->setDefault(true);
    auto *bar = new QHBoxLayout;
    bar->addWidget(state_, 1);
    bar->addWidget(post_);
    bar->addWidget(takeBack_);
    bar->addWidget(kapat);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);
    layout->addWidget(averages_);
    layout->addLayout(bar);
    resize(1200, 600);

    // Turns a member function into a click handler that runs inside MessageBox::guard. The handler
    // copies the member pointer, because it is called long after the constructor's locals are
    // gone.
    const auto guarded = [this](void (TFrm_Kalite_Farki::*action)()) {
        return [this, action] { MessageBox::guard([this, action] { (this->*action)(); }); };
    };
    connect(onizle, &QPushButton::clicked, this, guarded(&TFrm_Kalite_Farki::showPreview));
    connect(post_, &QPushButton::clicked, this, guarded(&TFrm_Kalite_Farki::post));
    connect(takeBack_, &QPushButton::clicked, this, guarded(&TFrm_Kalite_Farki::takeBack));
    // Once something was posted or taken back, closing counts as Accepted. cancelWindow applies
    // the same rule, so both ways out give the caller the same answer.
    connect(kapat, &QPushButton::clicked, this, [this] { leave(changed_ ? Accepted : Rejected); });
    // Another month or location: the figures shown are no longer the chosen ones.
    const auto stale = [this] {
        clearPreview(QStringLiteral("Seçilen ayın rakamları için \"Önizle\"ye basınız."));
    };
    choice_.onChanged(this, stale);

    // The first preview has to come last, since it writes to the dataset, both labels and both
    // buttons, which must all exist by then.
    MessageBox::guard([this] { showPreview(); });
    choice_.month->setFocus();
}

Month TFrm_Kalite_Farki::chosenMonth() const {
    return choice_.chosenMonth();
}

QVariant TFrm_Kalite_Farki::chosenLocation() const {
    return choice_.chosenLocation();
}

// Switches both buttons off along with the figures, so Kaydet cannot be pressed for a choice that
// has not been previewed. A caller that still wants Geri Al must enable it afterwards.
void TFrm_Kalite_Farki::clearPreview(const QString &why) {
    rows_->openLocal(kFields, {});
    averages_->clear();
    state_->setText(why);
    updateButtons(false, false);
}

// The two buttons are never enabled together. A posted month offers only Geri Al, even with no
// rows, an unposted one with rows offers only Kaydet, and an unposted one without rows offers
// neither.
void TFrm_Kalite_Farki::updateButtons(bool hasRows, bool posted) {
    post_->setEnabled(hasRows && !posted);
    takeBack_->setEnabled(posted);
}

void TFrm_Kalite_Farki::showPreview() {
    TFrm_DataModule &dm = *context_.dm;
    const Month month = chosenMonth();
    // Read before the figures are calculated, because the refusal branch below needs it too.
    const auto posted = quality::postedMonth(dm.Database, chosenLocation(), month);
    quality::Preview p;
    try {
        p = quality::preview(dm.Database, chosenLocation(), month);
    } catch (const quality::Refusal &r) {
        // No rule in force: said where the figures would be, not in a box on every choice.
        clearPreview(r.message());
        // clearPreview has just disabled this button, but a month already posted can be taken back
        // even when its figures can no longer be calculated.
        takeBack_->setEnabled(posted.has_value());
        return;
    }
    QVector<QVector<QVariant>> rows;
    for (const quality::PreviewRow &r : p.rows) {
        const quality::Difference &d = r.difference;
        // The values follow the order of kFields. Fat, protein and class may be null, whereas the
        // differences and the total always hold a number.
        rows.push_back({r.account, r.name, QVariant::fromValue(r.deliveries.quantity), dec(d.fat),
                        dec(d.protein), d.className.isEmpty() ? QVariant() : QVariant(d.className),
                        QVariant::fromValue(d.fatPerLitre), QVariant::fromValue(d.proteinPerLitre),
                        QVariant::fromValue(d.hygienePerLitre), QVariant::fromValue(d.perLitre),
                        QVariant::fromValue(d.total), noteOf(r)});
    }
    rows_->openLocal(kFields, rows);
    const auto percent = [](const std::optional<Decimal> &v) {
        return v ? QStringLiteral("%") + NumberFormat::formatWithPattern(*v,
                                                                         NumberFormat::displayPatternFor(2),
                                                                         2, NumberFormat::turkish())
                                             .trimmed()
                 : QStringLiteral("-");
    };
    // All four texts go into a single arg call on purpose. The percent texts look like "%3,75",
    // and with chained calls the "%3" in them would be taken for a placeholder and replaced by the
    // total.
    averages_->setText(
        QStringLiteral("Ağırlıklı ortalama  Yağ: %1   Protein: %2   Toplam fark: %3   "
                       "(Kural: %4 ayından)")
            .arg(percent(p.fat), percent(p.protein), money(p.total), Month::of(p.rule.from).title()));
    // An earlier posting takes precedence over the row count, so a posted month shows who saved it
    // and when, even if the preview is now empty.
    if (posted)
        state_->setText(
            QStringLiteral("Kaydedildi: %1, %2; %3 hareket, toplam %4.")
                .arg(posted->postedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")), posted->postedBy)
                .arg(posted->movements)
                .arg(money(posted->total)));
    else if (p.rows.isEmpty())
        state_->setText(QStringLiteral("Bu mevkinin üreticilerinden %1 içinde alış yok.").arg(month.title()));
    else
        state_->setText(QStringLiteral("Kaydedilmedi."));
    updateButtons(!p.rows.isEmpty(), posted.has_value());
}

void TFrm_Kalite_Farki::post() {
    TFrm_DataModule &dm = *context_.dm;
    const Month month = chosenMonth();
    const QVariant location = chosenLocation();
    // Calculated again so that the question quotes current figures and not those in the grid.
    // These rows serve only the question and the progress text, as quality::post is given just the
    // location and the month.
    const quality::Preview p = quality::preview(dm.Database, location, month);
    int movements = 0;
    // A producer whose total is zero is counted without a movement: totals of 12,50, 0 and -4,00
    // are announced as 3 producers and 2 movements.
    for (const quality::PreviewRow &r : p.rows)
        movements += r.difference.total.isZero() ? 0 : 1;
    if (MessageBox::ask(
            this, QStringLiteral("Onay"),
            QStringLiteral("%1 kalite farkı (%2) %3 üretici için kaydedilecek: %4 hareket, toplam "
                           "%5. Devam edilsin mi?")
                .arg(month.title(), choice_.location->currentText())
                .arg(p.rows.size())
                .arg(movements)
                .arg(money(p.total)),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // The settings and the database name are copied before the work starts, so the worker does not
    // have to touch the window's own connection.
    const DatabaseSettings settings = context_.database;
    const QString database = dm.Database.databaseName();
    std::optional<quality::PostedMonth> posted;
    QString refused;
    // On a worker thread with a connection of its own, so that the window shows the progress.
    ui::runWithProgress(this, QStringLiteral("Kalite farkı kaydediliyor"), [&](const ui::ReportLine &say) {
        fb::Connection c;
        c.open(database, settings.user, settings.password);
        {
            // The user name is set on the new connection in a short transaction, which is
            // committed and closed before the posting begins.
            fb::Transaction tr(c);
            history::setProgramUser(c, tr, userName_);
            tr.commit();
        }
        say(QStringLiteral("%1 üretici hesaplanıyor...").arg(p.rows.size()));
        try {
            posted = quality::post(c, location, month, [&](int done, int total) {
                // Limits the progress lines to multiples of 50 and the last producer, so for 120
                // producers the lines include 50, 100 and 120.
                if (done == total || done % 50 == 0)
                    say(QStringLiteral("%1 / %2 üretici").arg(done).arg(total));
                return true;
            });
        } catch (const quality::Refusal &r) {
            // Only the text is carried out of the worker, because widgets, message boxes included,
            // may be used only on the GUI thread. It is shown after the progress has ended.
            refused = r.message();
        }
        c.close();
    });
    if (!refused.isEmpty()) {
        MessageBox::warning(this, refused);
        // After a refusal the preview is read again, so the status and the buttons match what the
        // database holds now. changed_ keeps its value, since this attempt posted nothing.
        showPreview();
        return;
    }
    // Set before the refresh, so the change is still reported on closing if showPreview throws.
    changed_ = true;
    showPreview();
    MessageBox::information(this, QStringLiteral("%1 kalite farkı kaydedildi: %2 hareket, toplam %3.")
                                      .arg(month.title())
                                      .arg(posted ? posted->movements : 0)
                                      .arg(money(posted ? posted->total : Decimal(0, 2))));
}

void TFrm_Kalite_Farki::takeBack() {
    TFrm_DataModule &dm = *context_.dm;
    const Month month = chosenMonth();
    const QVariant location = chosenLocation();
    // Asked of the database again and not inferred from the enabled button, as the posting may
    // have been taken back elsewhere since the preview. It also supplies the movement count for
    // the question.
    const auto posted = quality::postedMonth(dm.Database, location, month);
    if (!posted) {
        MessageBox::warning(this,
                            QStringLiteral("%1 kalite farkı bu mevki için kaydedilmemiş; geri alınacak bir "
                                           "şey yok.")
                                .arg(month.title()));
        return;
    }
    // No is the preselected answer, as in post, so a hasty Enter deletes nothing.
    if (MessageBox::ask(this, QStringLiteral("Onay"),
                        QStringLiteral("%1 kalite farkı (%2) geri alınsın mı? Yazılan %3 hareket silinecek.")
                            .arg(month.title(), choice_.location->currentText())
                            .arg(posted->movements),
                        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::No) != QMessageBox::Yes)
        return;
    try {
        // Runs directly on the window's own connection, without the worker thread and progress
        // that post uses.
        quality::takeBack(dm.Database, location, month);
    } catch (const quality::Refusal &r) {
        MessageBox::warning(this, r.message());
        return;
    }
    changed_ = true;
    // Refreshing before the message means the window behind it already shows the month as no
    // longer posted.
    showPreview();
    MessageBox::information(this, QStringLiteral("%1 kalite farkı geri alındı.").arg(month.title()));
}

} // namespace lactora
