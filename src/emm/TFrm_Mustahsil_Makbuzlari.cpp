/*
 * The window for e-Müstahsil Makbuzları: it lists a company's documents by period, location,
 * producer and state, and issues, prints, exports and cancels them. query() reads EMM_BELGE into
 * the local dataset behind the grid, and preview, export and cancel work from the rows listed
 * there. Issuing and cancelling go through emm::Issuer and then run query() again, so that the
 * list follows the database. Issuing alone runs on a worker thread with its own connection; the
 * rest uses the data module's connection on the window's thread.
 */
#include "TFrm_Mustahsil_Makbuzlari.h"

#include "FilterRows.h"

#include "AmountInWords.h"
#include "AppContext.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "DateEdit.h"
#include "Fb.h"
#include "FileDialog.h"
#include "Issuing.h"
#include "MessageBox.h"
#include "ProgressTask.h"
#include "StoredDocument.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_DataModule_Rapor.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace lactora {

using ui::MessageBox;

namespace {

// The columns of the local list, in the order in which query() builds its rows; a change here
// needs the same change there. ID and DURUM have no grid column: ID finds the document again, and
// DURUM keeps the raw state letter that the buttons and the export test, while DURUM_METNI is only
// for display.
const QStringList kFields = {
    QStringLiteral("ID"),           QStringLiteral("BELGE_NO"),     QStringLiteral("DUZENLEME"),
    QStringLiteral("DONEM"),        QStringLiteral("UNVANI"),       QStringLiteral("TC_NO"),
    QStringLiteral("SATIR"),        QStringLiteral("TUTAR"),        QStringLiteral("KESINTI_TOPLAM"),
    QStringLiteral("GENEL_TOPLAM"), QStringLiteral("KALITE_FARKI"), QStringLiteral("ODENECEK"),
    QStringLiteral("DURUM_METNI"),  QStringLiteral("DURUM")};

QString day(const QDate &d) {
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// A long list of reasons is cut so that the box still fits on the screen.
QString reasonsText(const QStringList &reasons) {
    // With 20 reasons the first 15 are shown, followed by a line saying that there are 5 more.
    // Exactly 15 are shown without that line.
    constexpr int kShown = 15;
    QString text = QStringLiteral("Makbuzlar düzenlenmedi; hiçbir şey yazılmadı:\n\n") +
                   reasons.mid(0, kShown).join(QLatin1Char('\n'));
    if (reasons.size() > kShown)
        text += QStringLiteral("\n... ve %1 neden daha.").arg(reasons.size() - kShown);
    return text;
}

} // namespace

// The order matters: the dataset, grid and buttons must exist before the signals are connected,
// and fillChoices() must run before query(), so that the first list is already narrowed to the
// producer handed in.
TFrm_Mustahsil_Makbuzlari::TFrm_Mustahsil_Makbuzlari(AppContext &context, const QString &companyCode,
                                                     const QString &userName, const QDate &from,
                                                     const QDate &to, const QVariant &account,
                                                     QWidget *parent)
    : ModalWindow(parent), context_(context), companyCode_(companyCode), userName_(userName) {
    setObjectName(QStringLiteral("TFrm_Mustahsil_Makbuzlari"));
    setWindowTitle(QStringLiteral("e-Müstahsil Makbuzları"));

    from_ = new ui::DateEdit(this);
    from_->setObjectName(QStringLiteral("edBaslangic"));
    from_->setDate(from);
    to_ = new ui::DateEdit(this);
    to_->setObjectName(QStringLiteral("edBitis"));
    to_->setDate(to);
    location_ = new QComboBox(this);
    location_->setObjectName(QStringLiteral("cbMevki"));
    producer_ = new QComboBox(this);
    producer_->setObjectName(QStringLiteral("cbUretici"));
    // The box can hold typed text that matches no item, so query() and issue() look the text up
    // and do not rely on the current index.
    ui::makeSearchable(producer_);
    state_ = new QComboBox(this);
    state_->setObjectName(QStringLiteral("cbDurum"));
    // query() goes by the position of these items: 0 sets no condition, 1 stands for state D and 2
    // for state I. Adding or reordering items means changing it too.
    state_->addItems({QStringLiteral("Tümü"), QStringLiteral("Düzenlendi"), QStringLiteral("İptal")});
    series_ = new QLineEdit(this);
    series_->setObjectName(QStringLiteral("edSeri"));
    series_->setMaxLength(3);
    series_->setMaximumWidth(60);
    series_->setToolTip(
        QStringLiteral("Makbuz numaralarının ilk üç karakteri; ilk makbuzdan sonra değişmez."));
    saveSeries_ = new QPushButton(QStringLiteral("Seriyi Ka&ydet"), this);
    saveSeries_->setObjectName(QStringLiteral("btnSeri"));
    auto *sorgula = new QPushButton(QStringLiteral("&Sorgula"), this);
    sorgula->setObjectName(QStringLiteral("btnSorgula"));

    QGridLayout *filters = ui::twoFilterRows(this,
                                             {{QStringLiteral("&Başlangıç"), from_},
                                              {QStringLiteral("B&itiş"), to_},
                                              {QStringLiteral("D&urum"), state_}},
                                             {QStringLiteral("&Mevki"), location_},
                                             {QStringLiteral("Ü&retici"), producer_}, sorgula, 2);

    rows_ = new Dataset(QStringLiteral("Makbuzlar"), context_.dm->Transaction, this);
    // Opened without rows so that the fields are already known when the model and the grid are
    // attached; query() puts the rows in later.
    rows_->openLocal(kFields, {});
    model_ = new DatasetModel(rows_, this);
    grid_ = new ui::DataGrid(this);
    grid_->setObjectName(QStringLiteral("GridMakbuz"));
    const ui::EditorSpec money = ui::EditorSpec::number(context_.dm->para_ondalik_format);
    grid_->addColumn(QStringLiteral("BELGE_NO"), QStringLiteral("Makbuz No"), 140);
    grid_->addColumn(QStringLiteral("DUZENLEME"), QStringLiteral("Düzenleme"), 115);
    grid_->addColumn(QStringLiteral("DONEM"), QStringLiteral("Dönem"), 140);
    grid_->addColumn(QStringLiteral("UNVANI"), QStringLiteral("Üretici"), 160);
    grid_->addColumn(QStringLiteral("TC_NO"), QStringLiteral("T.C. Kimlik No"), 95);
    grid_->addColumn(QStringLiteral("SATIR"), QStringLiteral("Satır"), 40);
    grid_->addColumn(QStringLiteral("TUTAR"), QStringLiteral("Brüt Tutar"), 95, ui::GridBand::Middle, money);
    grid_->addColumn(QStringLiteral("KESINTI_TOPLAM"), QStringLiteral("Kesinti"), 80, ui::GridBand::Middle,
                     money);
    grid_->addColumn(QStringLiteral("GENEL_TOPLAM"), QStringLiteral("Net Tutar"), 95, ui::GridBand::Middle,
                     money);
    grid_->addColumn(QStringLiteral("KALITE_FARKI"), QStringLiteral("Kalite Farkı"), 85, ui::GridBand::Middle,
                     money);
    grid_->addColumn(QStringLiteral("ODENECEK"), QStringLiteral("Ödenecek"), 95, ui::GridBand::Middle, money);
    grid_->addColumn(QStringLiteral("DURUM_METNI"), QStringLiteral("Durum"), 70);
    grid_->setFooter(QStringLiteral("BELGE_NO"), ui::GridAggregate::Count);
    grid_->setFooter(QStringLiteral("TUTAR"), ui::GridAggregate::Sum);
    grid_->setFooter(QStringLiteral("GENEL_TOPLAM"), ui::GridAggregate::Sum);
    grid_->setFooter(QStringLiteral("ODENECEK"), ui::GridAggregate::Sum);
    grid_->setModel(model_);

    auto *duzenle = new QPushButton(QStringLiteral("Makbuz &Düzenle"), this);
    duzenle->setObjectName(QStringLiteral("btnDuzenle"));
    duzenle->setToolTip(
        QStringLiteral("Seçili üreticinin, üretici seçilmemişse mevkideki her üreticinin dönemdeki "
                       "alışlarından makbuz düzenler."));
    preview_ = new QPushButton(QStringLiteral("Ö&nizle / Yazdır"), this);
    preview_->setObjectName(QStringLiteral("btnOnizle"));
    auto *xml = new QPushButton(QStringLiteral("&XML Dışa Aktar"), this);
    xml->setObjectName(QStringLiteral("btnXml"));
    xml->setToolTip(
        QStringLiteral("Listedeki düzenlenmiş makbuzları bir klasöre, numarasıyla adlanan birer XML "
                       "dosyası olarak yazar."));
    cancel_ = new QPushButton(QStringLiteral("İ&ptal Et"), this);
    cancel_->setObjectName(QStringLiteral("btnIptal"));
    auto *kapat = new QPushButton(QStringLiteral("&Kapat"), this);
    kapat->setObjectName(QStringLiteral("btnKapat"));
    // In a dialog Qt lets a focused auto-default button take the Enter key. With that turned off
    // for all of them, Enter runs the query and cannot issue or cancel anything by accident.
    for (QPushButton *b : {sorgula, saveSeries_, duzenle, preview_, xml, cancel_, kapat})
        b->setAutoDefault(false);
    sorgula->setDefault(true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(duzenle);
    bar->addWidget(preview_);
    bar->addWidget(xml);
    bar->addWidget(cancel_);
    bar->addStretch();
    auto *seriesLabel = new QLabel(QStringLiteral("S&eri"), this);
    seriesLabel->setBuddy(series_);
    bar->addWidget(seriesLabel);
    bar->addWidget(series_);
    bar->addWidget(saveSeries_);
    bar->addWidget(kapat);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);
    layout->addLayout(bar);
    resize(1270, 560);

    // Makes a click handler from a member function and runs it inside MessageBox::guard, because
    // query() and exportXml() let exceptions out and these should not travel through Qt's event
    // loop. A new action that can throw should be connected the same way.
    const auto guarded = [this](void (TFrm_Mustahsil_Makbuzlari::*action)()) {
        return [this, action] { MessageBox::guard([this, action] { (this->*action)(); }); };
    };
    connect(sorgula, &QPushButton::clicked, this, guarded(&TFrm_Mustahsil_Makbuzlari::query));
    connect(duzenle, &QPushButton::clicked, this, guarded(&TFrm_Mustahsil_Makbuzlari::issue));
    connect(preview_, &QPushButton::clicked, this, guarded(&TFrm_Mustahsil_Makbuzlari::preview));
    connect(xml, &QPushButton::clicked, this, guarded(&TFrm_Mustahsil_Makbuzlari::exportXml));
    connect(cancel_, &QPushButton::clicked, this, guarded(&TFrm_Mustahsil_Makbuzlari::cancelSelected));
    connect(saveSeries_, &QPushButton::clicked, this, guarded(&TFrm_Mustahsil_Makbuzlari::saveSeries));
    connect(kapat, &QPushButton::clicked, this, [this] { leave(Rejected); });
    // What may be done depends on the selected row, so the buttons are set again whenever the
    // selection moves.
    connect(rows_, &Dataset::currentRowChanged, this, [this] { updateButtons(); });

    fillChoices(account);
    // This call is not inside MessageBox::guard, so an error in the first query leaves the
    // constructor and reaches whoever opens the window.
    query();
    from_->setFocus();
}

// Fills the location and producer boxes and shows the current series. In both boxes item 0 means
// all and carries no id, which is why the other methods test for an index above 0. The producer
// handed in is selected only if it is valid and found past item 0; otherwise the box stays on all
// producers.
void TFrm_Mustahsil_Makbuzlari::fillChoices(const QVariant &account) {
    TFrm_DataModule &dm = *context_.dm;
    location_->addItem(QStringLiteral("Tüm Mevkiler"));
    auto st = dm.Database.statement(QStringLiteral("select PR_ID, PR_NAME from MEVKI order by PR_NAME"),
                                    dm.Transaction);
    st->open(dm.Transaction);
    while (st->fetch())
        location_->addItem(st->value(1).toString(), st->value(0));
    producer_->addItem(QStringLiteral("Tüm Üreticiler"));
    auto ac = dm.Database.statement(QStringLiteral("select ID, UNVANI from CARI_KART order by UNVANI"),
                                    dm.Transaction);
    ac->open(dm.Transaction);
    while (ac->fetch())
        producer_->addItem(ac->value(1).toString(), ac->value(0));
    // The main window's producer is the one most likely meant.
    if (const int i = producer_->findData(account); account.isValid() && i > 0)
        producer_->setCurrentIndex(i);
    const QString s = emm::series(dm.Database);
    // Empty while the company has no series yet.
    series_->setText(s);
}

// Builds the conditions from the filters, reads the matching documents and replaces the list with
// them. On invalid input it warns and returns, and the list stays as it was.
void TFrm_Mustahsil_Makbuzlari::query() {
    if (!from_->hasValidInput() || !to_->hasValidInput() || from_->isEmpty() || to_->isEmpty()) {
        MessageBox::warning(this, QStringLiteral("Tarih geçerli değil."));
        return;
    }
    // A document is listed when its period overlaps the one asked for, not only when it lies
    // within it. For 10.03 to 20.03, a document of 01.03 to 31.03 is listed and so is one starting
    // on 20.03, but not one starting on 21.03.
    QStringList where = {QStringLiteral("b.TARIH2 >= :T1"), QStringLiteral("b.TARIH1 <= :T2")};
    QVariantMap params = {{QStringLiteral("T1"), from_->date()}, {QStringLiteral("T2"), to_->date()}};
    // The recursive query starts at the chosen location and follows PR_PARENT downwards, so
    // documents of the locations below it are listed too.
    if (location_->currentIndex() > 0) {
        where << QStringLiteral(
            "b.MEVKI_ID in (with recursive m as (select PR_ID from MEVKI where PR_ID = :L "
            "union all select k.PR_ID from MEVKI k join m on k.PR_PARENT = m.PR_ID) "
            "select PR_ID from m)");
        params.insert(QStringLiteral("L"), location_->currentData());
    }
    // Gives the item whose text is the one in the box: above 0 is a producer, 0 is all producers,
    // and -1 is text that matches nothing. An empty box also gives -1 but sets no condition.
    const int producer = producer_->findText(producer_->currentText());
    if (producer > 0) {
        where << QStringLiteral("b.CARI_KART_ID = :C");
        params.insert(QStringLiteral("C"), producer_->itemData(producer));
    } else if (producer < 0 && !producer_->currentText().isEmpty()) {
        // A mistyped name stops the query here; without this the list would show every producer as
        // if the filter had been applied.
        MessageBox::warning(this,
                            QStringLiteral("Üretici: \"%1\" bulunamadı.").arg(producer_->currentText()));
        return;
    }
    if (state_->currentIndex() > 0)
        where << (state_->currentIndex() == 1 ? QStringLiteral("b.DURUM = 'D'")
                                              : QStringLiteral("b.DURUM = 'I'"));
    // The columns are read by position below, so the select list and the indexes must change
    // together. The last one is what is paid: a net of 969.00 with a quality difference of 50.00
    // gives 1019.00, and a missing difference counts as zero. Only fixed text is joined into the
    // statement; the chosen values go in as parameters.
    const QString sql =
        QStringLiteral("select b.ID, b.BELGE_NO, b.DUZENLEME, b.TARIH1, b.TARIH2, b.UNVANI, b.TC_NO, "
                       "b.SATIR_SAYISI, b.TUTAR, b.KESINTI_TOPLAM, b.GENEL_TOPLAM, b.DURUM, "
                       "b.KALITE_FARKI, b.GENEL_TOPLAM + coalesce(b.KALITE_FARKI, 0) "
                       "from EMM_BELGE b where ") +
        where.join(QStringLiteral(" and ")) + QStringLiteral(" order by b.BELGE_NO");
    TFrm_DataModule &dm = *context_.dm;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QVector<QVector<QVariant>> rows;
    // Override cursors are stacked in Qt, so each one set must be restored once. The catch does
    // that on failure and passes the error on.
    try {
        auto st = dm.Database.statement(sql, dm.Transaction);
        st->clearParams();
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            st->setParam(it.key(), it.value());
        st->open(dm.Transaction);
        while (st->fetch()) {
            const QString state = st->value(11).toString().trimmed();
            // This follows kFields and not the select list: the two dates become one text, and
            // columns 12 and 13 come before the state, which is column 11.
            rows.push_back(
                {st->value(0), st->value(1),
                 st->value(2).toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                 QStringLiteral("%1 - %2").arg(day(st->value(3).toDate()), day(st->value(4).toDate())),
                 st->value(5), st->value(6), st->value(7), st->value(8), st->value(9), st->value(10),
                 st->value(12), st->value(13),
                 state == QLatin1String("I") ? QStringLiteral("İptal") : QStringLiteral("Düzenlendi"),
                 state});
        }
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // Reached only when all rows have been read, so a query that fails halfway leaves the previous
    // list on the screen.
    rows_->openLocal(kFields, rows);
    // Called directly as well, so that the buttons are right even if replacing the rows does not
    // signal a change of the current row, as with an empty list.
    updateButtons();
}

// The document id of the current row, or -1 when the list is empty or no row is current. Callers
// test for a negative value before they use it.
qint64 TFrm_Mustahsil_Makbuzlari::selectedId() const {
    if (rows_->isEmpty() || rows_->currentRow() < 0)
        return -1;
    return rows_->value(QStringLiteral("ID")).toLongLong();
}

// Sets the buttons from the selected row and the series box from the database. A cancelled
// document can still be previewed, but only one in state D can be cancelled.
void TFrm_Mustahsil_Makbuzlari::updateButtons() {
    const qint64 id = selectedId();
    preview_->setEnabled(id >= 0);
    cancel_->setEnabled(id >= 0 && rows_->value(QStringLiteral("DURUM")).toString() == QLatin1String("D"));
    // The series is set once: it stays while numbers have been taken from it.
    TFrm_DataModule &dm = *context_.dm;
    // Any row in EMM_SAYAC means that a number has been taken. This is asked each time and not
    // remembered, so the box locks as soon as the list is refreshed after the first document.
    auto st = dm.Database.statement(QStringLiteral("select count(*) from EMM_SAYAC"), dm.Transaction);
    st->execute(dm.Transaction);
    const bool used = st->value(0).toLongLong() > 0;
    // Read-only and not disabled, so that the series can still be selected and copied.
    series_->setReadOnly(used);
    saveSeries_->setEnabled(!used);
}

void TFrm_Mustahsil_Makbuzlari::saveSeries() {
    // The rules for a valid series are kept in setSeries(), not here. The message below is reached
    // only when the call returns without an exception.
    emm::setSeries(context_.dm->Database, series_->text().trimmed());
    MessageBox::information(this,
                            QStringLiteral("e-Müstahsil Makbuzu serisi kaydedildi: %1").arg(series_->text()));
}

// Issues documents for the chosen producer, or for the producers with purchases in the chosen
// location. The producers are gathered and confirmed on this thread, the documents are written on
// a worker thread, and the outcome is shown after the list has been read again.
void TFrm_Mustahsil_Makbuzlari::issue() {
    // Stricter than query(): a start after the end is refused too, because these two dates become
    // the period of the documents.
    if (!from_->hasValidInput() || !to_->hasValidInput() || from_->isEmpty() || to_->isEmpty() ||
        from_->date() > to_->date()) {
        MessageBox::warning(this, QStringLiteral("Dönem geçerli değil."));
        return;
    }
    const QDate t1 = from_->date(), t2 = to_->date();
    TFrm_DataModule &dm = *context_.dm;
    // The supplier's details come from the registry connection, while purchases and documents are
    // in the company's own database.
    emm::Supplier supplier = emm::readSupplier(context_.firma->IBDatabase, companyCode_);
    // This Issuer only looks up the producers. The one that writes is made on the worker thread.
    emm::Issuer issuer(dm.Database, supplier, userName_);
    const int producer = producer_->findText(producer_->currentText());
    QVector<QVariant> accounts;
    // A chosen producer is taken as it is: the location is not consulted and no question is asked.
    // For all producers the list comes from the purchases, and since it can be long, the number is
    // shown first.
    if (producer > 0) {
        accounts = {producer_->itemData(producer)};
    } else {
        accounts = issuer.producersWithPurchases(
            location_->currentIndex() > 0 ? location_->currentData() : QVariant(), t1, t2);
        if (accounts.isEmpty()) {
            MessageBox::information(this, QStringLiteral("%1 - %2 döneminde %3 alışı olan üretici yok.")
                                              .arg(day(t1), day(t2), location_->currentText()));
            return;
        }
        // No is the default answer, so pressing Enter does not start a bulk issue. The number
        // shown includes producers who already have a document for the period.
        if (MessageBox::ask(
                this, QStringLiteral("Onay"),
                QStringLiteral("%1 - %2 dönemi için %3 üreticinin makbuzu düzenlenecek (daha önce "
                               "düzenlenmiş olanlar aynen kalır). Devam edilsin mi?")
                    .arg(day(t1), day(t2))
                    .arg(accounts.size()),
                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    // The worker fills these three through references, and they are read only after
    // runWithProgress() has returned, so they need no lock.
    QStringList refused;
    int made = 0, existing = 0;
    // The login and database name are taken here, on the window's thread, so that the worker can
    // connect without touching the data module.
    const DatabaseSettings settings = context_.database;
    const QString database = dm.Database.databaseName();
    // On a worker thread, with a connection of its own: the window shows the progress.
    ui::runWithProgress(
        this, QStringLiteral("e-Müstahsil Makbuzu düzenleniyor"), [&](const ui::ReportLine &say) {
            fb::Connection c;
            c.open(database, settings.user, settings.password);
            emm::Issuer worker(c, supplier, userName_);
            say(QStringLiteral("%1 üretici denetleniyor...").arg(accounts.size()));
            // A refusal is an expected outcome: its reasons are carried out as a list and shown
            // below. Other exceptions are not caught here and leave the worker function.
            try {
                const QVector<emm::Issued> done = worker.issueAll(accounts, t1, t2, [&](int n, int total) {
                    say(QStringLiteral("%1 / %2 makbuz").arg(n).arg(total));
                    // Returning false would stop after the current document; this window does not
                    // offer that, so the run goes on to the end.
                    return true;
                });
                // For 12 producers of whom 3 had their document already, this gives 9 made and 3
                // existing.
                for (const emm::Issued &d : done)
                    (d.existing ? existing : made) += 1;
            } catch (const emm::Refusal &r) {
                refused = r.reasons();
            }
            c.close();
        });
    // Run before any message and also after a refusal, so that the list behind the box is up to
    // date.
    query();
    if (!refused.isEmpty()) {
        MessageBox::warning(this, reasonsText(refused));
        return;
    }
    MessageBox::information(this, existing == 0
                                      ? QStringLiteral("%1 makbuz düzenlendi.").arg(made)
                                      : QStringLiteral("%1 makbuz düzenlendi; %2 üreticinin bu dönem "
                                                       "için makbuzu zaten vardı.")
                                            .arg(made)
                                            .arg(existing));
}

// Prints the selected document from two sources: the lines come from its stored XML, the heading
// and totals from its EMM_BELGE row. Both go to the report as local datasets.
void TFrm_Mustahsil_Makbuzlari::preview() {
    const qint64 id = selectedId();
    if (id < 0)
        return;
    TFrm_DataModule &dm = *context_.dm;
    const QByteArray xml = emm::storedXml(dm.Database, id);
    // These names are matched to the header values by position. The first 14 follow the select
    // list; the last four are put together below in an order of their own, with YAZIYLA added.
    const QStringList headerFields = {
        QStringLiteral("BELGE_NO"),       QStringLiteral("ETTN"),         QStringLiteral("DUZENLEME"),
        QStringLiteral("TARIH1"),         QStringLiteral("TARIH2"),       QStringLiteral("UNVANI"),
        QStringLiteral("TC_NO"),          QStringLiteral("TUTAR"),        QStringLiteral("STOPAJ"),
        QStringLiteral("BORSA"),          QStringLiteral("FON"),          QStringLiteral("BAGKUR"),
        QStringLiteral("KESINTI_TOPLAM"), QStringLiteral("GENEL_TOPLAM"), QStringLiteral("DURUM"),
        QStringLiteral("YAZIYLA"),        QStringLiteral("KALITE_FARKI"), QStringLiteral("ODENECEK")};
    auto st = dm.Database.statement(
        QStringLiteral(
            "select BELGE_NO, ETTN, DUZENLEME, TARIH1, TARIH2, UNVANI, TC_NO, TUTAR, STOPAJ, BORSA, FON, "
            "BAGKUR, KESINTI_TOPLAM, GENEL_TOPLAM, DURUM, coalesce(KALITE_FARKI, 0), "
            "GENEL_TOPLAM + coalesce(KALITE_FARKI, 0) from EMM_BELGE where ID = :ID"),
        dm.Transaction);
    st->setParam(QStringLiteral("ID"), id);
    st->execute(dm.Transaction);
    QVector<QVariant> header;
    for (int i = 0; i < 14; ++i)
        header << st->value(i);
    // The state letter becomes a printed notice for a cancelled document and an empty text for a
    // valid one.
    header << (st->value(14).toString() == QLatin1String("I") ? QStringLiteral("İPTAL EDİLDİ") : QString());
    // What the producer is paid: the purchases' net and the quality difference.
    header << Tutar_Yaziyla(0, st->value(16).toDouble()) << st->value(15) << st->value(16);

    // The datasets and their models are local objects, so runReport() must have finished with them
    // when it returns. The models are declared after the datasets and are therefore destroyed
    // before them.
    Dataset head(QStringLiteral("Makbuz"), dm.Transaction);
    head.openLocal(headerFields, {header});
    Dataset lines(QStringLiteral("Makbuz_Satir"), dm.Transaction);
    lines.openLocal(emm::printedLineFields(), emm::printedLines(xml));
    DatasetModel headModel(&head), linesModel(&lines);
    context_.rapor->setExportName(QStringLiteral("e-Müstahsil Makbuzu %1").arg(header[0].toString()));
    // Fr_R holds the single header row, Fr_RU the product lines and Fr_Firma the company data.
    // These names tie the data to the report file, so they must not be renamed on one side only.
    context_.rapor->runReport(QStringLiteral("Mustahsil_Makbuzu.fr3"), TFrm_DataModule_Rapor::Mode::Print,
                              {{QStringLiteral("Fr_Firma"), context_.firma->Ds_Firmalar},
                               {QStringLiteral("Fr_R"), &headModel},
                               {QStringLiteral("Fr_RU"), &linesModel}},
                              this);
}

// Writes one XML file for each listed document in state D. It goes by the rows on the screen, so
// the filters of the last query decide what is exported and cancelled documents are passed over.
void TFrm_Mustahsil_Makbuzlari::exportXml() {
    QVector<QPair<qint64, QString>> documents;
    const int idField = rows_->fieldIndex(QStringLiteral("ID"));
    const int noField = rows_->fieldIndex(QStringLiteral("BELGE_NO"));
    const int stateField = rows_->fieldIndex(QStringLiteral("DURUM"));
    for (int r = 0; r < rows_->rowCount(); ++r)
        if (rows_->value(r, stateField).toString() == QLatin1String("D"))
            documents.append({rows_->value(r, idField).toLongLong(), rows_->value(r, noField).toString()});
    if (documents.isEmpty()) {
        MessageBox::information(this, QStringLiteral("Listede düzenlenmiş (iptal edilmemiş) makbuz yok."));
        return;
    }
    const QString folder =
        ui::FileDialog::folder(this, QStringLiteral("XML dosyalarının yazılacağı klasör"), QDir::homePath());
    // An empty path means that the user closed the folder dialog without choosing.
    if (folder.isEmpty())
        return;
    TFrm_DataModule &dm = *context_.dm;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        for (const auto &[id, number] : documents) {
            const QString path = QDir(folder).filePath(number + QStringLiteral(".xml"));
            // QSaveFile writes to a temporary file and puts it in place only on commit(). If a
            // write fails, or storedXml() throws, no half-written file is left under the
            // document's number; an older file of that name is replaced only on success.
            QSaveFile f(path);
            // The first failure ends the export; files already committed stay in the folder.
            if (!f.open(QIODevice::WriteOnly) || f.write(emm::storedXml(dm.Database, id)) < 0 || !f.commit())
                throw Error(QStringLiteral("Dosya yazılamadı: %1").arg(QDir::toNativeSeparators(path)));
        }
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    MessageBox::information(this, QStringLiteral("%1 makbuz XML dosyası olarak yazıldı: %2")
                                      .arg(documents.size())
                                      .arg(QDir::toNativeSeparators(folder)));
}

// Cancels the selected document after a confirmation and reads the list again.
void TFrm_Mustahsil_Makbuzlari::cancelSelected() {
    const qint64 id = selectedId();
    // The enabled state of the button carries the rule set in updateButtons(), that only a
    // document in state D may be cancelled.
    if (id < 0 || !cancel_->isEnabled())
        return;
    // Taken before query() replaces the rows, because the closing message still needs the number
    // of the cancelled document.
    const QString number = rows_->value(QStringLiteral("BELGE_NO")).toString();
    if (!MessageBox::confirmDelete(
            this,
            QStringLiteral("%1 numaralı e-Müstahsil Makbuzu iptal edilecek. Makbuz iptal edildi olarak "
                           "kalır, alışları değiştirilebilir ve dönem için yeni bir makbuz düzenlenebilir. "
                           "Emin misiniz?")
                .arg(number)))
        return;
    // The supplier is left empty because it is the buyer's data for new documents; here only the
    // document id is handed over.
    emm::Issuer(context_.dm->Database, emm::Supplier{}, userName_).cancel(id);
    query();
    MessageBox::information(this, QStringLiteral("%1 numaralı makbuz iptal edildi.").arg(number));
}

} // namespace lactora
