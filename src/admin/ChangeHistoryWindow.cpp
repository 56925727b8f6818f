/*
 * Lists rows of CHANGE_LOG in a grid and lets one of them be reversed. The constructor builds the
 * widgets, fills the filter boxes and runs the first query; query() turns the filters into SQL,
 * translates each log row into display text and replaces the local dataset behind the grid. Moving
 * to another row re-evaluates the restore button from raw codes kept in hidden fields of that
 * dataset. Restoring runs in a transaction of its own, then sets the flags the opener can ask for
 * and queries again.
 */
#include "ChangeHistoryWindow.h"

#include "FilterRows.h"

#include "AppContext.h"
#include "ChangeHistory.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "DateEdit.h"
#include "Fb.h"
#include "ImportHistory.h"
#include "MessageBox.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_DataModule_Rapor.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace lactora {

using ui::MessageBox;

namespace {

// The order is a contract with query(), which fills its rows by position. LOG_ID, KIND and
// TABLE_NAME get no grid column: they carry the raw values that the selection and button logic
// compares, while ISLEM and TABLO hold only captions.
const QStringList kFields = {QStringLiteral("LOG_ID"),    QStringLiteral("ZAMAN"),
                             QStringLiteral("KULLANICI"), QStringLiteral("TABLO"),
                             QStringLiteral("KAYIT"),     QStringLiteral("ISLEM"),
                             QStringLiteral("HESAP"),     QStringLiteral("DEGISIKLIK"),
                             QStringLiteral("KIND"),      QStringLiteral("TABLE_NAME")};

QString tableCaption(const QString &table) {
    static const QHash<QString, QString> captions = {
        {QStringLiteral("ALIS"), QStringLiteral("Alış/Tahsilat")},
        {QStringLiteral("SATIS"), QStringLiteral("Satış/Ödeme")},
        {QStringLiteral("CARI_KART"), QStringLiteral("Hesap")},
        {QStringLiteral("STOK_KART"), QStringLiteral("Ürün")},
        {QStringLiteral("OZEL_FIYAT"), QStringLiteral("Özel Fiyat")},
        {QStringLiteral("MEVKI"), QStringLiteral("Mevki")},
        {QStringLiteral("TANIMLAR"), QStringLiteral("Tanımlar")},
        {QStringLiteral("KALITE_OLCUM"), QStringLiteral("Kalite Ölçümü")},
        {QStringLiteral("KALITE_LAB"), QStringLiteral("Laboratuvar Sonucu")},
        {QStringLiteral("KALITE_KURAL"), QStringLiteral("Kalite Fiyat Kuralı")},
        {QStringLiteral("KALITE_SINIF"), QStringLiteral("Hijyen Sınıfı")},
        {QStringLiteral("KALITE_DONEM"), QStringLiteral("Kalite Farkı Ayı")},
        {QStringLiteral("KALITE_FARK"), QStringLiteral("Kalite Farkı")},
        {QStringLiteral("KALITE_AYAR"), QStringLiteral("Kalite Ayarı")},
    };
    // A table without a caption shows under its raw name, so a newly tracked table still appears
    // in the list and in the filter.
    return captions.value(table, table);
}

// Expects a code without padding, since the comparisons are exact; query() trims it first. An
// unknown code is returned as it is.
QString kindCaption(const QString &kind) {
    if (kind == QStringLiteral("I"))
        return QStringLiteral("Ekleme");
    if (kind == QStringLiteral("U"))
        return QStringLiteral("Değişiklik");
    if (kind == QStringLiteral("D"))
        return QStringLiteral("Silme");
    if (kind == QStringLiteral("R"))
        return QStringLiteral("Geri Alma");
    if (kind == producers::kImportKind)
        return QStringLiteral("Aktarım");
    return kind;
}

// A logged value the way the program shows values: decimal commas, day-first dates.
QString shown(const std::optional<QString> &value) {
    // A missing value is told apart from an empty string: only the former gives the "(boş)" text.
    if (!value)
        return QStringLiteral("(boş)");
    const QString &v = *value;
    static const QRegularExpression number(QStringLiteral("^-?\\d+\\.\\d+$"));
    static const QRegularExpression date(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    static const QRegularExpression time(QStringLiteral("^(\\d{2}:\\d{2}:\\d{2})\\.\\d+$"));
    // The pattern is anchored at both ends and needs digits on both sides of one point: "-12.50"
    // becomes "-12,50", while "12" or "1.2.3" passes on unchanged.
    if (number.match(v).hasMatch())
        return QString(v).replace(QLatin1Char('.'), QLatin1Char(','));
    // "2024-03-07" becomes "07.03.2024". A value with a time behind the date does not match and is
    // shown as logged.
    if (const auto m = date.match(v); m.hasMatch())
        return QStringLiteral("%1.%2.%3").arg(m.captured(3), m.captured(2), m.captured(1));
    // Drops the fraction of a second: "08:15:30.0000" becomes "08:15:30".
    if (const auto m = time.match(v); m.hasMatch())
        return m.captured(1);
    if (v == QStringLiteral("TRUE"))
        return QStringLiteral("Evet");
    if (v == QStringLiteral("FALSE"))
        return QStringLiteral("Hayır");
    // Line breaks and runs of spaces collapse first, so a long note stays on one grid line and the
    // limit counts visible text: 61 characters become the first 60 and an ellipsis.
    const QString oneLine = v.simplified();
    return oneLine.size() > 60 ? oneLine.left(60) + QStringLiteral("…") : oneLine;
}

// An import's own row, and the row of its undo (only an import is taken back on the
// accounts' table), describe what the import wrote.
bool isImport(const QString &kind, const QString &table) {
    return kind == producers::kImportKind ||
           (kind == QStringLiteral("R") && table == QStringLiteral("CARI_KART"));
}

// Imports log text of another form, so they must branch off before parseChanges(). An update shows
// both sides of each column; other kinds show one value, the old one if there is one and the new
// one otherwise.
QString describeChanges(const QString &kind, const QString &table, const QString &text) {
    if (isImport(kind, table))
        return producers::describeImport(text);
    QStringList parts;
    for (const history::ColumnChange &c : history::parseChanges(text)) {
        // The three texts go into one arg() call, which replaces all places in a single pass. With
        // chained calls, a logged value containing "%2" would itself be filled in.
        if (kind == QStringLiteral("U"))
            parts << QStringLiteral("%1: %2 → %3").arg(c.column, shown(c.before), shown(c.after));
        else
            parts << QStringLiteral("%1: %2").arg(c.column, shown(c.before ? c.before : c.after));
    }
    return parts.join(QStringLiteral("; "));
}

// Finds the account name inside the logged columns, preferring the value before the change. Empty
// when the text has no UNVANI column.
QString deletedName(const QString &text) {
    for (const history::ColumnChange &c : history::parseChanges(text))
        if (c.column == QStringLiteral("UNVANI"))
            return c.before.value_or(c.after.value_or(QString()));
    return {};
}

} // namespace

// Widgets, dataset and model are children of the window, so Qt deletes them with it. The first
// query runs here without MessageBox::guard, so its exceptions reach whoever creates the window.
ChangeHistoryWindow::ChangeHistoryWindow(AppContext &context, const QDate &from, const QDate &to,
                                         QWidget *parent)
    : ModalWindow(parent), context_(context) {
    setObjectName(QStringLiteral("ChangeHistoryWindow"));
    setWindowTitle(QStringLiteral("Değişiklik Geçmişi"));

    from_ = new ui::DateEdit(this);
    from_->setObjectName(QStringLiteral("edBaslangic"));
    from_->setDate(from);
    to_ = new ui::DateEdit(this);
    to_->setObjectName(QStringLiteral("edBitis"));
    to_->setDate(to);
    // An empty end leaves the period open on that side.
    from_->setDeleteClears(true);
    to_->setDeleteClears(true);
    user_ = new QComboBox(this);
    user_->setObjectName(QStringLiteral("cbKullanici"));
    account_ = new QComboBox(this);
    account_->setObjectName(QStringLiteral("cbHesap"));
    ui::makeSearchable(account_);
    table_ = new QComboBox(this);
    table_->setObjectName(QStringLiteral("cbTablo"));
    auto *sorgula = new QPushButton(QStringLiteral("&Sorgula"), this);
    sorgula->setObjectName(QStringLiteral("btnSorgula"));

    QGridLayout *filters =
        ui::twoFilterRows(this,
                          {{QStringLiteral("&Başlangıç"), from_},
                           {QStringLiteral("B&itiş"), to_},
                           {QStringLiteral("K&ullanıcı"), user_}},
                          {QStringLiteral("&Hesap"), account_}, {QStringLiteral("&Tablo"), table_}, sorgula);

    rows_ = new Dataset(QStringLiteral("Gecmis"), context_.dm->Transaction, this);
    // Opening with no rows gives the dataset its fields before the model and the grid columns
    // refer to them.
    rows_->openLocal(kFields, {});
    model_ = new DatasetModel(rows_, this);
    grid_ = new ui::DataGrid(this);
    grid_->setObjectName(QStringLiteral("GridGecmis"));
    grid_->addColumn(QStringLiteral("ZAMAN"), QStringLiteral("Zaman"), 130);
    grid_->addColumn(QStringLiteral("KULLANICI"), QStringLiteral("Kullanıcı"), 80);
    grid_->addColumn(QStringLiteral("TABLO"), QStringLiteral("Tablo"), 90);
    grid_->addColumn(QStringLiteral("KAYIT"), QStringLiteral("Kayıt No"), 60);
    grid_->addColumn(QStringLiteral("ISLEM"), QStringLiteral("İşlem"), 75);
    grid_->addColumn(QStringLiteral("HESAP"), QStringLiteral("Hesap"), 140);
    grid_->addColumn(QStringLiteral("DEGISIKLIK"), QStringLiteral("Değişiklikler"), 420);
    grid_->setFooter(QStringLiteral("ZAMAN"), ui::GridAggregate::Count);
    grid_->setModel(model_);

    restore_ = new QPushButton(QStringLiteral("&Geri Al"), this);
    restore_->setObjectName(QStringLiteral("btnGeriAl"));
    restore_->setToolTip(
        QStringLiteral("Seçili silinmiş hareketi eski numarası ve değerleriyle geri getirir; seçili "
                       "aktarımı bütünüyle geri alır."));
    auto *yazdir = new QPushButton(QStringLiteral("&Yazdır"), this);
    yazdir->setObjectName(QStringLiteral("btnYazdir"));
    auto *kapat = new QPushButton(QStringLiteral("&Kapat"), this);
    kapat->setObjectName(QStringLiteral("btnKapat"));
    // In a dialog a focused auto-default button takes over the Enter key. Switching that off for
    // all four leaves Enter with the query button.
    for (QPushButton *b : {sorgula, restore_, yazdir, kapat})
        b->setAutoDefault(false);
    sorgula->setDefault(true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(restore_);
    bar->addWidget(yazdir);
    bar->addStretch();
    bar->addWidget(kapat);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);
    layout->addLayout(bar);
    resize(1100, 560);

    connect(sorgula, &QPushButton::clicked, this, [this] { MessageBox::guard([this] { query(); }); });
    connect(restore_, &QPushButton::clicked, this,
            [this] { MessageBox::guard([this] { restoreSelected(); }); });
    connect(yazdir, &QPushButton::clicked, this, [this] { MessageBox::guard([this] { print(); }); });
    connect(kapat, &QPushButton::clicked, this, [this] { leave(Rejected); });
    // Connected only after restore_ exists, because updateButtons() uses that pointer and it has
    // no value before.
    connect(rows_, &Dataset::currentRowChanged, this, [this] { updateButtons(); });

    // The boxes must be filled before query() reads them, so that index 0 is selected and means
    // "all".
    fillChoices();
    query();
    from_->setFocus();
}

// Puts the "all" entry first in each box, which is why query() filters by user and table only for
// an index above 0. Entries are appended without clearing, so a second call would double them.
void ChangeHistoryWindow::fillChoices() {
    user_->addItem(QStringLiteral("Tüm Kullanıcılar"));
    if (Dataset *users = context_.firma ? context_.firma->Tbl_Kullanicilar : nullptr;
        users && users->isOpen()) {
        // A missing field gives -1 and the loop does not run; the box then offers only the "all"
        // entry, as it does when the user table is not open.
        const int field = users->fieldIndex(QStringLiteral("KULLANICI_ADI"));
        for (int r = 0; field >= 0 && r < users->rowCount(); ++r)
            user_->addItem(users->value(r, field).toString());
    }
    table_->addItem(QStringLiteral("Tüm Tablolar"));
    // The caption is what the user sees; the raw table name travels as item data and is what
    // query() compares with.
    for (const QString &t : history::trackedTables())
        table_->addItem(tableCaption(t), t);
    account_->addItem(QStringLiteral("Tüm Hesaplar"));
    TFrm_DataModule &dm = *context_.dm;
    // Every account: the log has no index on the account, so asking which accounts it
    // names would read all of it.
    auto st = dm.Database.statement(QStringLiteral("select ID, UNVANI from CARI_KART order by UNVANI"),
                                    dm.Transaction);
    st->open(dm.Transaction);
    while (st->fetch())
        account_->addItem(st->value(1).toString(), st->value(0));
}

// Collects conditions and parameters side by side, then reads and translates the rows. Invalid
// dates or an unknown account end it with a warning, leaving the previous list in place.
void ChangeHistoryWindow::query() {
    if (!from_->hasValidInput() || !to_->hasValidInput()) {
        MessageBox::warning(this, QStringLiteral("Tarih geçerli değil."));
        return;
    }
    QStringList where;
    QVariantMap params;
    TFrm_DataModule &dm = *context_.dm;
    // The dates become bounds on the log's ID instead of a condition on CHANGED_AT: from midnight
    // of the first day, inclusive.
    if (!from_->isEmpty()) {
        where << QStringLiteral("l.ID >= :FROM_ID");
        params.insert(QStringLiteral("FROM_ID"), history::firstLogAt(dm.Database, dm.Transaction,
                                                                     QDateTime(from_->date(), QTime(0, 0))));
    }
    // The upper bound is midnight of the following day, exclusive, so the whole last day counts:
    // an end of 31.12.2024 asks for the first entry at 01.01.2025 00:00.
    if (!to_->isEmpty()) {
        where << QStringLiteral("l.ID < :TO_ID");
        params.insert(
            QStringLiteral("TO_ID"),
            history::firstLogAt(dm.Database, dm.Transaction, QDateTime(to_->date().addDays(1), QTime(0, 0))));
    }
    if (user_->currentIndex() > 0) {
        where << QStringLiteral("l.USER_NAME = :USER_NAME");
        params.insert(QStringLiteral("USER_NAME"), user_->currentText());
    }
    // Looks up the text in the box, not its current index, because typed text need not be the
    // selected entry. Index 0 or an empty box means no account filter; text that matches no entry
    // stops the query instead of being silently ignored.
    const int accountIndex = account_->findText(account_->currentText());
    if (accountIndex > 0) {
        where << QStringLiteral("l.ACCOUNT_ID = :ACCOUNT_ID");
        params.insert(QStringLiteral("ACCOUNT_ID"), account_->itemData(accountIndex));
    } else if (accountIndex < 0 && !account_->currentText().isEmpty()) {
        MessageBox::warning(this, QStringLiteral("Hesap: \"%1\" bulunamadı.").arg(account_->currentText()));
        return;
    }
    if (table_->currentIndex() > 0) {
        where << QStringLiteral("l.TABLE_NAME = :TABLE_NAME");
        params.insert(QStringLiteral("TABLE_NAME"), table_->currentData());
    }
    // The left join keeps changes whose account is absent or no longer exists; an inner join would
    // hide them.
    QString sql = QStringLiteral("select l.ID, l.CHANGED_AT, l.USER_NAME, l.TABLE_NAME, l.ROW_KEY, l.KIND, "
                                 "c.UNVANI, l.CHANGES, l.LONG_CHANGES from CHANGE_LOG l "
                                 "left join CARI_KART c on c.ID = l.ACCOUNT_ID");
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by l.ID desc");

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Rows are gathered here first and handed to rows_ only after the last fetch, so a failure
    // halfway leaves the old list untouched.
    QVector<QVector<QVariant>> rows;
    try {
        auto st = dm.Database.statement(sql, dm.Transaction);
        st->clearParams();
        // Each parameter was inserted together with its condition, so only names present in the
        // statement are set.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            st->setParam(it.key(), it.value());
        st->open(dm.Transaction);
        while (st->fetch()) {
            const QString table = st->value(3).toString();
            // Padding from a fixed-width column would make "U " differ from "U" in every later
            // comparison, including those on the stored KIND.
            const QString kind = st->value(5).toString().trimmed();
            // LONG_CHANGES wins whenever it is not null; otherwise the text comes from CHANGES.
            const QString changes = st->value(8).isNull() ? st->value(7).toString() : st->value(8).toString();
            QString account = st->value(6).toString();
            // Once an account is deleted the join finds no name, so it is taken from the logged
            // values.
            if (account.isEmpty() && table == QStringLiteral("CARI_KART"))
                account = deletedName(changes);
            // Positions follow kFields: captions for display, then the untranslated kind and table
            // at the end.
            rows.push_back({st->value(0),
                            st->value(1).toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                            st->value(2), tableCaption(table), st->value(4), kindCaption(kind), account,
                            describeChanges(kind, table, changes), kind, table});
        }
    } catch (...) {
        // Override cursors stack, so each set needs exactly one restore, on this path as well as
        // on the normal one.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    rows_->openLocal(kFields, rows);
    // Called directly so that the button is also right when the new list is empty, without relying
    // on a row-change signal.
    updateButtons();
}

// Returns -1 when no row is selected, which callers test before they trust the other fields of the
// current row.
qint64 ChangeHistoryWindow::selectedLog() const {
    if (rows_->isEmpty() || rows_->currentRow() < 0)
        return -1;
    return rows_->value(QStringLiteral("LOG_ID")).toLongLong();
}

bool ChangeHistoryWindow::importSelected() const {
    return selectedLog() >= 0 && rows_->value(QStringLiteral("KIND")).toString() == producers::kImportKind;
}

// Only deleted rows of ALIS and SATIS, and imports, can be reversed. restoreSelected() relies on
// the enabled state set here, so widening the rule means handling the new case there too.
void ChangeHistoryWindow::updateButtons() {
    const bool movement = selectedLog() >= 0 &&
                          rows_->value(QStringLiteral("KIND")).toString() == QStringLiteral("D") &&
                          (rows_->value(QStringLiteral("TABLE_NAME")).toString() == QStringLiteral("ALIS") ||
                           rows_->value(QStringLiteral("TABLE_NAME")).toString() == QStringLiteral("SATIS"));
    restore_->setEnabled(movement || importSelected());
}

void ChangeHistoryWindow::undoSelectedImport() {
    if (!MessageBox::confirmDelete(
            this, QStringLiteral("Bu aktarımla eklenen hesaplar, devir hareketleri ve açılan mevkiler "
                                 "silinecek. Emin misiniz?\n%1")
                      .arg(rows_->value(QStringLiteral("DEGISIKLIK")).toString())))
        return;
    TFrm_DataModule &dm = *context_.dm;
    // A transaction of its own makes the undo all or nothing and keeps it apart from the shared
    // one used for reading.
    fb::Transaction tr(dm.Database);
    producers::UndoSummary summary;
    try {
        summary = producers::undoImport(dm.Database, tr, selectedLog());
        tr.commit();
    } catch (...) {
        tr.rollback();
        throw;
    }
    // Set right after the commit and before query(), so the opener learns of the change even if
    // reloading the list throws.
    restoredAny_ = true;
    importUndone_ = true;
    query();
    MessageBox::information(this,
                            QStringLiteral("Aktarım geri alındı: %1 hesap, %2 devir hareketi ve %3 mevki "
                                           "silindi.")
                                .arg(summary.accounts)
                                .arg(summary.movements)
                                .arg(summary.locations));
}

// Callable without the button, hence the check of its enabled state. The log number is taken
// before the confirmation and before query() replaces the rows.
void ChangeHistoryWindow::restoreSelected() {
    const qint64 log = selectedLog();
    if (log < 0 || !restore_->isEnabled())
        return;
    if (importSelected()) {
        undoSelectedImport();
        return;
    }
    if (!MessageBox::confirmDelete(
            this, QStringLiteral("%1 numaralı silinmiş hareket geri getirilecek. Emin misiniz?")
                      .arg(rows_->value(QStringLiteral("KAYIT")).toString())))
        return;
    TFrm_DataModule &dm = *context_.dm;
    fb::Transaction tr(dm.Database);
    try {
        history::restoreDeleted(dm.Database, tr, log);
        tr.commit();
    } catch (...) {
        // Undoes a partial restore, then passes the error on; the flag, the reload and the success
        // message are skipped.
        tr.rollback();
        throw;
    }
    restoredAny_ = true;
    query();
    MessageBox::information(this, QStringLiteral("Hareket geri alındı."));
}

// The report gets the same model as the grid, so it prints the rows already listed and runs no
// query of its own.
void ChangeHistoryWindow::print() {
    context_.rapor->setExportName(QStringLiteral("Değişiklik Geçmişi %1-%2")
                                      .arg(from_->date().toString(QStringLiteral("dd.MM.yyyy")),
                                           to_->date().toString(QStringLiteral("dd.MM.yyyy"))));
    context_.rapor->runReport(
        QStringLiteral("Degisiklik_Gecmisi.fr3"), TFrm_DataModule_Rapor::Mode::Print,
        {{QStringLiteral("Fr_Firma"), context_.firma->Ds_Firmalar}, {QStringLiteral("Fr_RU"), model_}}, this);
}

} // namespace lactora
