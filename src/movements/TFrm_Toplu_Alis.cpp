/*
 * Records purchases for the accounts of a whole location in one grid. Generated rows get the
 * chosen product, and past quantities and readings are loaded per batch so that the grid can show
 * the previous quantity and colour cells that look out of line. Typed values pass through
 * cellCommitted, while values from an analyser are put into the grid's own cell editors. The
 * callbacks that do the colouring and locking sit on a data source shared with others, so the
 * destructor takes them off.
 */
#include "TFrm_Toplu_Alis.h"

#include "AnalyserPort.h"
#include "AnalyserPortSettings.h"
#include "AnalyserSettings.h"
#include "AppContext.h"
#include "Clock.h"
#include "Conventions.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "Decimal.h"
#include "EditorSpec.h"
#include "Error.h"
#include "MessageBox.h"
#include "NumberFormat.h"
#include "ReadingEditor.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_DataModule_Rapor.h"
#include "Tracking.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace lactora {

using ui::EditorSpec;
using ui::GridAggregate;
using ui::GridBand;

namespace {
const QString kAccount = QStringLiteral("CARI_KART_ID");
// Not a field of the batch dataset but a column the model computes from history_.
const QString kPrevious = QStringLiteral("ONCEKI_MIKTAR");
// Purchases of one product by the accounts of one location up to a date, the last ten of
// each account, newest first. Read through the list transaction: the batch itself, still
// uncommitted, is not among them.
const QStringList kHistorySql = {
    QStringLiteral("select CARI_KART_ID, MIKTAR, RN from ("),
    QStringLiteral("  select ALIS.CARI_KART_ID, ALIS.MIKTAR,"),
    QStringLiteral("    row_number() over (partition by ALIS.CARI_KART_ID order by ALIS.TARIH desc, ALIS.ID "
                   "desc) as RN"),
    QStringLiteral("  from ALIS inner join CARI_KART on (ALIS.CARI_KART_ID = CARI_KART.ID)"),
    QStringLiteral(
        "  where CARI_KART.CARI_GRUP_ID = :pmevki and ALIS.STOK_KART_ID = :pstok and ALIS.ISLEM = 1"),
    QStringLiteral("    and ALIS.MIKTAR is not null and ALIS.TARIH <= :ptarih)"),
    QStringLiteral("where RN <= 10"),
};

// Hands the wizard the data module's own datasets and models rather than private ones, so whatever
// is set on them outlasts the window unless it is undone.
BulkWizard::Setup setupOf(TFrm_DataModule &dm) {
    BulkWizard::Setup s;
    s.className = "TFrm_Toplu_Alis";
    s.caption = QStringLiteral("Toplu Alış İşlemleri");
    s.headerTitle = QStringLiteral("Toplu Alış İşlemleri :");
    s.headerText =
        QStringLiteral("Bu bölümde toplu olarak müstahsillere ait ürün alış işlemlerini yapabilirsiniz.\n"
                       "Ürün alış işlemleri için yönergeleri takip ediniz.");
    s.selectionText =
        QStringLiteral("Bu adımda ürün alışı  yapılacak kayıtlar için tarih, saat, mevki ve ürün "
                       "seçiniz.\nSeçimler yapıldıktan sonra \"İleri>>\" butonuna tıklayınız.");
    s.dateCaption = QStringLiteral("Alış Tarihi :");
    s.batchText = QStringLiteral("Aşağıda toplu alış yapılacak müstahsiller listelenmektedir.\n"
                                 "Listeden müstahsil silmek için \"Satır Sil\" butonuna tıklayın.");
    s.rowButtonsAbove = false;
    s.notFound = QStringLiteral("Toplu alış için  kayıt bulunamadı !");
    s.created = QStringLiteral("Toplu Alış Bilgileri Oluşturuldu.");
    s.batch = dm.Tbl_Toplu_Alis;
    s.batchModel = dm.Ds_Toplu_Alis;
    s.locations = dm.Tbl_Mevkiler;
    s.locationModel = dm.Ds_Mevkiler;
    s.lookups = {dm.Tbl_Cari_Lkp, dm.Tbl_Stok_lkp};
    s.list = dm.Tbl_Alis_Liste;
    return s;
}
} // namespace

TFrm_Toplu_Alis::TFrm_Toplu_Alis(AppContext &context, QWidget *parent)
    : BulkWizard(context, setupOf(*context.dm), parent) {
    TFrm_DataModule &dm = *context.dm;
    // The choice is not stored in this class: chosenProduct reads it back from the product
    // dataset's current row.
    products_ = addChoiceList(QStringLiteral("Alış Yapılacak Ürünü Seçiniz :"), dm.DS_Stok_lkp,
                              QStringLiteral("STOK_ADI"), QStringLiteral("Ürün Adı"));
    products_->setObjectName(QStringLiteral("UrunList"));

    btnYazdir_ = makeButton(QStringLiteral("Alış Fişi Yazdır"), "btnYazdir", [this] { btnYazdirClick(); });
    btnTasarla_ =
        makeButton(QStringLiteral("Alış Fişi Çıktı Tasarımı"), "btnTasarla", [this] { btnTasarlaClick(); });
    bottomLeft()->addWidget(btnYazdir_);
    bottomLeft()->addWidget(btnTasarla_);

    // Quantities, readings and amounts share the two-decimal format. takeAnalyserReading formats
    // with it too, so a received value gets the text form its column is set up for. Unit prices
    // need the four decimals.
    twoDecimals_ = new NumberFormat(2, 6, this);
    twoDecimals_->apply(2);
    fourDecimals_ = new NumberFormat(4, 6, this);
    fourDecimals_->apply(4);

    ui::DataGrid *g = batchGrid();
    g->addColumn(QStringLiteral("TARIH"), QStringLiteral("Tarih"), 80, GridBand::Left, EditorSpec::date());
    g->setColumnVisible(QStringLiteral("TARIH"), false);
    g->addColumn(kAccount, QStringLiteral("Adı Soyadı"), 170, GridBand::Left,
                 EditorSpec::lookupOf(dm.Tbl_Cari_Lkp, QStringLiteral("ID"), QStringLiteral("UNVANI")));
    g->addColumn(QStringLiteral("STOK_KART_ID"), QStringLiteral("Ürün Adı"), 100, GridBand::Middle,
                 EditorSpec::lookupOf(dm.Tbl_Stok_lkp, QStringLiteral("ID"), QStringLiteral("STOK_ADI")));
    g->setColumnVisible(QStringLiteral("STOK_KART_ID"), false);
    g->addColumn(QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), 80, GridBand::Middle,
                 EditorSpec::number(twoDecimals_));
    // Read once and kept: the grid's columns, the batch statement and the loading of usual
    // readings all follow this flag and have to agree for as long as the window lives.
    tracking_ = quality::isTracking(dm.Database, dm.Transaction1);
    if (tracking_) {
        g->addColumn(quality::fatField(), quality::caption(quality::Measure::Fat), 60, GridBand::Middle,
                     readingEditor(quality::Measure::Fat, twoDecimals_));
        g->addColumn(quality::proteinField(), quality::caption(quality::Measure::Protein), 70,
                     GridBand::Middle, readingEditor(quality::Measure::Protein, twoDecimals_));
        // Each producer's quantity and readings are typed in a row; Down goes to the next one's
        // quantity.
        g->setRowEntryColumn(QStringLiteral("MIKTAR"));
        // Only with tracking, because the fat and protein columns an analyser writes to exist only
        // then.
        connectAnalyser();
    }
    g->addColumn(QStringLiteral("BIRIM"), QStringLiteral("Birim"), 50, GridBand::Middle);
    g->addColumn(QStringLiteral("BIRIM_FIYAT"), QStringLiteral("Fiyat"), 80, GridBand::Middle,
                 EditorSpec::number(fourDecimals_));
    g->addColumn(QStringLiteral("TUTAR"), QStringLiteral("Tutar"), 80, GridBand::Right,
                 EditorSpec::number(twoDecimals_));
    // What the database withholds and what is left, as it computes them on each write.
    g->addColumn(QStringLiteral("KESINTI_TOPLAM"), QStringLiteral("Kesinti"), 70, GridBand::Right,
                 EditorSpec::number(twoDecimals_));
    g->setColumnReadOnly(QStringLiteral("KESINTI_TOPLAM"), true);
    g->addColumn(QStringLiteral("GENEL_TOPLAM"), QStringLiteral("Genel Toplam"), 90, GridBand::Right,
                 EditorSpec::number(twoDecimals_));
    g->setColumnReadOnly(QStringLiteral("GENEL_TOPLAM"), true);
    g->addColumn(QStringLiteral("EVRAK_NO"), QStringLiteral("Evrak No"), 70, GridBand::Right);
    g->addColumn(QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama"), 120, GridBand::Right,
                 EditorSpec::memo());
    // What each producer brought last time, read once per batch.
    DatasetModel *model = dm.Ds_Toplu_Alis;
    Dataset *rows = dm.Tbl_Toplu_Alis;
    model->addComputedColumn(kPrevious, [this, rows](int row) {
        // Looked up whenever the model asks, so the column follows history_ as each batch refills
        // it. An account without earlier purchases of the product gets an empty cell.
        const auto it = history_.constFind(rows->value(row, rows->fieldIndex(kAccount)).toInt());
        return it == history_.cend() ? QVariant() : it->previous;
    });
    g->addColumn(kPrevious, QStringLiteral("Önceki Miktar"), 80, GridBand::Right,
                 EditorSpec::number(twoDecimals_));
    g->setColumnReadOnly(kPrevious, true);
    // A quantity typed wrong by a factor of ten stands out.
    model->setCellBackground([this, rows](int row, int column) {
        // value() returns an empty name instead of failing when the column lies outside the
        // dataset's fields.
        const QString field = rows->fieldNames().value(column);
        // The reading test has to come before unusualReading, which takes any field other than fat
        // for protein.
        const bool unusual = field.compare(QStringLiteral("MIKTAR"), Qt::CaseInsensitive) == 0
                                 ? unusualQuantity(row)
                                 : quality::isReadingField(field) && unusualReading(row, field);
        return unusual ? QVariant(QColor(255, 199, 206)) : QVariant();
    });
    g->setFooter(kAccount, GridAggregate::Count);
    g->setFooter(QStringLiteral("MIKTAR"), GridAggregate::Sum);
    g->setFooter(QStringLiteral("TUTAR"), GridAggregate::Sum);
    g->setFooter(QStringLiteral("GENEL_TOPLAM"), GridAggregate::Sum);

    // The account of a generated row is fixed; one added by hand gets it in the grid.
    Dataset *b = dm.Tbl_Toplu_Alis;
    dm.Ds_Toplu_Alis->setCellEditable([this, b](int row, int column) {
        if (b->fieldNames().value(column).compare(kAccount, Qt::CaseInsensitive) != 0)
            return true;
        // Rows added by hand are remembered by ID, not by position, since positions shift when
        // rows are deleted from the batch.
        return handRows_.contains(b->value(row, b->fieldIndex(QStringLiteral("ID"))).toInt());
    });
}

// Filters on the same location column as the history query, so the past quantities cover the same
// accounts as the batch.
QString TFrm_Toplu_Alis::accountSql() const {
    return QStringLiteral("Select * from cari_kart where  CARI_GRUP_ID=:pmevki ORDER BY YETKILI DESC");
}

QStringList TFrm_Toplu_Alis::batchSql() const {
    // A batch has no key of its own: it is the set of purchases that share one date and one time,
    // both bound by batchParams.
    const QStringList sql = TFrm_DataModule::alisEntrySql()
                            << QStringLiteral(" where alis.tarih=:ptarih AND ALIS.SAAT=:PSAAT");
    // The extended statement supplies the fields behind the fat and protein columns, which the
    // constructor adds under the same flag.
    return tracking_ ? quality::withReadings(sql) : sql;
}

QVariantMap TFrm_Toplu_Alis::batchParams(const QDate &date, const QTime &time) const {
    // The time is bound as text in whole seconds: five past seven becomes "07:05:00", and
    // milliseconds are dropped.
    return {{QStringLiteral("ptarih"), date},
            {QStringLiteral("PSAAT"), time.toString(QStringLiteral("HH:mm:ss"))}};
}

QVariant TFrm_Toplu_Alis::chosenProduct() const {
    Dataset *p = context().dm->Tbl_Stok_lkp;
    // Gives a null variant while the product list is closed or has no current row.
    return p->isOpen() && p->currentRow() >= 0 ? p->value(QStringLiteral("ID")) : QVariant();
}

void TFrm_Toplu_Alis::batchGenerated(const QVariant &location, const QDate &date) {
    // Accounts of an earlier batch must not lend their quantities to this one.
    history_.clear();
    Dataset &q = *context().dm->Tbl_Temp;
    conventions::runQuery(q, kHistorySql,
                          {{QStringLiteral("pmevki"), location},
                           {QStringLiteral("pstok"), chosenProduct()},
                           {QStringLiteral("ptarih"), date}});
    // The loop below runs to rowCount(), so the whole result has to be fetched first.
    q.fetchAll();
    QHash<int, double> sums;
    for (int r = 0; r < q.rowCount(); ++r) {
        const int account = q.value(r, 0).toInt();
        History &h = history_[account];
        // RN 1 is the account's newest purchase and feeds the previous quantity column; the
        // average uses all of its rows, at most ten. Quantities 40, 50 and 60, newest first, give
        // a previous quantity of 40, a count of 3 and an average of 150 / 3 = 50.
        if (q.value(r, 2).toInt() == 1)
            h.previous = q.value(r, 1);
        // A quantity that does not convert is left out of both the sum and the count, so it cannot
        // pull the average down.
        if (const auto d = toDecimal(q.value(r, 1))) {
            sums[account] += d->toDouble();
            ++h.count;
        }
    }
    q.close();
    // The sums are complete only after the loop. A count of zero gives an average of 0, which
    // unusualQuantity treats as nothing to compare with.
    for (auto it = history_.begin(); it != history_.end(); ++it)
        it->average = it->count > 0 ? sums.value(it.key()) / it->count : 0;
    if (tracking_) {
        TFrm_DataModule &dm = *context().dm;
        // The assignment replaces the earlier batch's usual readings as a whole, so unlike
        // history_ they need no clearing.
        usualReadings_ = quality::usualReadingsOfLocation(dm.Database, dm.Transaction, location, date);
    }
}

bool TFrm_Toplu_Alis::unusualReading(int row, const QString &field) const {
    const Dataset &b = batch();
    const auto it = usualReadings_.constFind(b.value(row, b.fieldIndex(kAccount)).toInt());
    // An account without usual readings is never flagged, whatever is typed.
    if (it == usualReadings_.cend())
        return false;
    const QVariant typed = b.value(row, b.fieldIndex(field));
    // Whatever is not fat is judged as protein, so callers must pass one of the two reading
    // fields.
    return field.compare(quality::fatField(), Qt::CaseInsensitive) == 0
               ? quality::isFarFromUsual(typed, it->fat, it->fatCount)
               : quality::isFarFromUsual(typed, it->protein, it->proteinCount);
}

bool TFrm_Toplu_Alis::unusualQuantity(int row) const {
    const Dataset &b = batch();
    const auto it = history_.constFind(b.value(row, b.fieldIndex(kAccount)).toInt());
    // Without a positive average there is no measure of what is usual, and the limits below would
    // mean nothing.
    if (it == history_.cend() || it->count == 0 || it->average <= 0)
        return false;
    const auto typed = toDecimal(b.value(row, b.fieldIndex(QStringLiteral("MIKTAR"))));
    // A quantity not typed yet stays uncoloured.
    if (!typed)
        return false;
    const double v = typed->toDouble();
    // With an average of 50, anything above 100 or below 25 is flagged, so a misplaced decimal
    // point giving 500 or 5 shows up. The limits themselves, 100 and 25, still pass.
    return v > 2 * it->average || v < it->average / 2;
}

void TFrm_Toplu_Alis::generateRow(const QVariant &account, const QDate &date) {
    Dataset &b = batch();
    // Two writes, as for every purchase started elsewhere: the row without a product and
    // kind first, then as a purchase of the product, so that the database fills in the
    // unit, the price and the deductions.
    b.append();
    b.setValue(kAccount, account);
    b.setValue(QStringLiteral("TARIH"), date);
    b.setValue(QStringLiteral("STOK_KART_ID"), -1);
    b.post();
    // The second write changes the row just posted, so that row must still be the current one.
    b.setValue(QStringLiteral("ISLEM"), 1);
    b.setValue(QStringLiteral("STOK_KART_ID"), chosenProduct());
    b.post();
}

void TFrm_Toplu_Alis::addRowByHand() {
    // The row starts with a date only. Its missing ISLEM is what cellCommitted later recognises it
    // by.
    conventions::startRow(batch(), {{QStringLiteral("TARIH"), clock::today()}});
    // Recorded while the new row is still current; without its ID here the account cell would stay
    // locked and the row could never get a producer.
    handRows_.insert(batch().value(QStringLiteral("ID")).toInt());
}

void TFrm_Toplu_Alis::cellCommitted(const QString &field) {
    Dataset &b = batch();
    // A row added by hand becomes a purchase of the batch's product once it has a
    // producer, like the generated ones.
    if (field.compare(kAccount, Qt::CaseInsensitive) == 0 && b.value(QStringLiteral("ISLEM")).isNull() &&
        !b.value(kAccount).isNull()) {
        // Setting ISLEM also ends this special case: a later change of the account no longer finds
        // it null and leaves kind and product alone.
        b.setValue(QStringLiteral("ISLEM"), 1);
        // A product the row already has is kept.
        if (b.value(QStringLiteral("STOK_KART_ID")).isNull())
            b.setValue(QStringLiteral("STOK_KART_ID"), chosenProduct());
    }
    // Called after the kind and product are filled in, so the base class handles a complete
    // purchase.
    BulkWizard::cellCommitted(field);
    // The reading goes into the batch's transaction beside its purchase: "&Son" keeps both.
    if (quality::isReadingField(field))
        quality::saveTypedReading(context().dm->Database, b);
}

void TFrm_Toplu_Alis::connectAnalyser() {
    const quality::AnalyserPortSettings where = quality::readAnalyserPortSettings(context().programDir);
    // An empty port means no analyser is set up: neither the port object nor the label is created.
    // The code that writes to the label is connected further down, so it runs only when the label
    // exists.
    if (where.port.isEmpty())
        return;
    TFrm_DataModule &dm = *context().dm;
    analyser_ = new quality::AnalyserPort(quality::analyserFormat(dm.Database, dm.Transaction1), this);
    analyserState_ = new QLabel(this);
    analyserState_->setObjectName(QStringLiteral("lblAnalizor"));
    bottomLeft()->addWidget(analyserState_, 1);
    connect(analyser_, &quality::AnalyserPort::readingReceived, this,
            [this](const quality::AnalyserReading &r) {
                ui::MessageBox::guard([&] { takeAnalyserReading(r); });
            });
    connect(analyser_, &quality::AnalyserPort::lineRefused, this,
            [this](const QString &, const QString &why) {
                // Only the reason is shown; the refused line itself, the first argument, is
                // ignored.
                analyserState_->setText(QStringLiteral("Analizör satırı okunamadı: %1").arg(why));
            });
    // Entry goes on by hand when the analyser is not there: said beside the buttons, not in a box.
    try {
        // Opened after both signals are connected, so nothing that arrives right away is missed.
        analyser_->open(where.port, where.baud);
        analyserState_->setText(QStringLiteral("Analizör bağlı (%1).").arg(where.port));
    } catch (const Error &e) {
        analyserState_->setText(e.message());
    }
}

void TFrm_Toplu_Alis::takeAnalyserReading(const quality::AnalyserReading &reading) {
    ui::DataGrid *g = batchGrid();
    const int row = g->currentVisibleRow();
    // A reading belongs to the row selected when it arrives. Without one, or on another page, it
    // is dropped rather than kept for later, and the user is told to select a row.
    if (!onBatchPage() || row < 0) {
        analyserState_->setText(
            QStringLiteral("Analizörden ölçüm geldi; yazılacağı üreticinin satırını seçiniz."));
        return;
    }
    QStringList written;
    for (const auto &[field, measure, value] :
         {std::tuple{quality::fatField(), quality::Measure::Fat, reading.reading.fat},
          std::tuple{quality::proteinField(), quality::Measure::Protein, reading.reading.protein}}) {
        // Either value may be missing from a reading, and a cell that cannot take the focus is
        // passed over; the other value is still tried.
        if (!value || !g->focusCell(row, field))
            continue;
        auto *edit = qobject_cast<QLineEdit *>(g->cellEditor());
        if (!edit)
            continue;
        const QString text = twoDecimals_->formatEdit(QVariant::fromValue(*value)).trimmed();
        // Written through the cell's editor instead of straight into the dataset, so the column's
        // validation applies as it does to typing.
        edit->setText(text);
        // A refused value ends the transfer: a protein value after it is not tried, and the label
        // keeps its earlier text.
        if (!g->commitEditor())
            return;
        written << QStringLiteral("%1 %2").arg(quality::caption(measure), text);
    }
    // Back to where the next delivery is typed.
    g->focusCell(row, typingField());
    analyserState_->setText(QStringLiteral("Analizör: %1 satırına %2 yazıldı.")
                                .arg(g->cellText(row, kAccount), written.join(QStringLiteral(", "))));
}

void TFrm_Toplu_Alis::runReceipt(bool design) {
    // The receipt shows what is on screen: a value still in its editor is written first.
    if (!batchGrid()->commitEditor())
        return;
    // Designing and printing get the same two data sources under the same names, so a layout made
    // in the designer finds its fields when printed.
    context().rapor->runReport(QStringLiteral("Toplu_Alis_Fisi.fr3"),
                               design ? TFrm_DataModule_Rapor::Mode::Design
                                      : TFrm_DataModule_Rapor::Mode::Print,
                               {{QStringLiteral("Fr_Firma"), context().firma->Ds_Firmalar},
                                {QStringLiteral("Fr_RU"), context().dm->Ds_Toplu_Alis}},
                               this);
}

void TFrm_Toplu_Alis::btnYazdirClick() {
    runReceipt(false);
}

void TFrm_Toplu_Alis::btnTasarlaClick() {
    runReceipt(true);
}

TFrm_Toplu_Alis::~TFrm_Toplu_Alis() {
    // The shared data source is as it was for whoever shows it next.
    DatasetModel *model = context().dm->Ds_Toplu_Alis;
    // These callbacks and the computed column hold a pointer to this window. They are removed
    // while its members still exist, since the model lives on and would otherwise call into a
    // destroyed object.
    model->setCellEditable({});
    model->setCellBackground({});
    model->clearComputedColumns();
}

} // namespace lactora
