/*
 * Shows one account's purchase, collection, sale and payment sums, overall and for a period, with
 * a balance for each. A single statement computes the sums, which are then split over eight
 * datasets of the data module; the window reads its figures from those datasets and runs no query
 * itself. So runQueries() has to come before the constructor, as open() does it. The constructor
 * fills the plain figures, while the two balances are worked out when the window is shown.
 */
#include "TFrm_Toplam.h"

#include "AppContext.h"
#include "Dataset.h"
#include "Fb.h"
#include "NumberFormat.h"
#include "TFrm_DataModule.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lactora {

namespace {

// Only the column is put in upper case, so figure() finds "atoplam" as well as "ATOPLAM", but the
// dataset name must match exactly: both give "Tbl_Toplam1.ATOPLAM" for Tbl_Toplam1.
QString key(const QString &dataset, const QString &column) {
    return dataset + u'.' + column.toUpper();
}

QFont boldFont(QFont f) {
    f.setBold(true);
    return f;
}

} // namespace

void TFrm_Toplam::runQueries(TFrm_DataModule &dm, const QVariant &account, const QDate &t1, const QDate &t2) {
    // The eight sums in one statement, one pass over the account's purchases and one over
    // its sales: on a slow line each statement is a round trip. A sum over no rows stays
    // empty, as each sum's own statement gave it.
    static const QString kSql = QStringLiteral(
        "select a.*, s.* from "
        "(select sum(iif(islem = 1, miktar, null)) as T1_AMIKTAR, sum(iif(islem = 1, tutar, null)) as "
        "T1_ATUTAR, sum(iif(islem = 1, kesinti_toplam, null)) as T1_AKESINTI, "
        "sum(iif(islem = 1, genel_toplam, null)) as T1_ATOPLAM, sum(iif(islem = 2, tutar, null)) as "
        "T11_ATUTAR, "
        "sum(iif(islem = 1 and tarih between :T1 and :T2, miktar, null)) as T2_AMIKTAR, "
        "sum(iif(islem = 1 and tarih between :T1 and :T2, tutar, null)) as T2_ATUTAR, "
        "sum(iif(islem = 1 and tarih between :T1 and :T2, kesinti_toplam, null)) as T2_AKESINTI, "
        "sum(iif(islem = 1 and tarih between :T1 and :T2, genel_toplam, null)) as T2_ATOPLAM, "
        "sum(iif(islem = 2 and tarih between :T1 and :T2, tutar, null)) as T22_ATUTAR "
        "from alis where cari_kart_id = :ACARI) a cross join "
        "(select sum(iif(islem = 1, miktar, null)) as T3_SMIKTAR, sum(iif(islem = 1, tutar, null)) as "
        "T3_STUTAR, sum(iif(islem = 2, tutar, null)) as T4_STUTAR, "
        "sum(iif(islem = 1 and tarih between :T1 and :T2, miktar, null)) as T5_SMIKTAR, "
        "sum(iif(islem = 1 and tarih between :T1 and :T2, tutar, null)) as T5_STUTAR, "
        "sum(iif(islem = 2 and tarih between :T1 and :T2, tutar, null)) as T6_STUTAR "
        "from satis where cari_kart_id = :SCARI) s");
    // Both halves are aggregates without a group by, so each returns one row even for an account
    // with no entries, and the cross join of the two is again exactly one row.
    auto st = dm.Database.statement(kSql, dm.Transaction);
    // The same account is bound under two names, one for each half of the statement.
    st->setParam(QStringLiteral("ACARI"), account.toInt());
    st->setParam(QStringLiteral("SCARI"), account.toInt());
    // An invalid date is bound as null. A comparison with null is never true, so the period's sums
    // then come out empty while the overall sums are unaffected.
    st->setParam(QStringLiteral("T1"), t1.isValid() ? QVariant(QDateTime(t1, QTime(0, 0))) : QVariant());
    st->setParam(QStringLiteral("T2"), t2.isValid() ? QVariant(QDateTime(t2, QTime(0, 0))) : QVariant());
    st->execute(dm.Transaction);
    // Each dataset of the window gets its columns, named as the window and the tests know them.
    const std::pair<Dataset *, QString> parts[] = {
        {dm.Tbl_Toplam1, QStringLiteral("T1_")}, {dm.Tbl_Toplam11, QStringLiteral("T11_")},
        {dm.Tbl_Toplam2, QStringLiteral("T2_")}, {dm.Tbl_Toplam22, QStringLiteral("T22_")},
        {dm.Tbl_Toplam3, QStringLiteral("T3_")}, {dm.Tbl_Toplam4, QStringLiteral("T4_")},
        {dm.Tbl_Toplam5, QStringLiteral("T5_")}, {dm.Tbl_Toplam6, QStringLiteral("T6_")},
    };
    // The underscore belongs to the prefix and keeps the groups apart: T11_ATUTAR does not start
    // with "T1_", so it goes to Tbl_Toplam11 alone, as the field ATUTAR. A new sum needs an alias
    // with one of these prefixes to reach a dataset.
    for (const auto &[dataset, prefix] : parts) {
        QStringList fields;
        QVector<QVariant> row;
        for (int c = 0; c < st->columnCount(); ++c)
            if (st->columnNames()[c].startsWith(prefix)) {
                fields << st->columnNames()[c].mid(prefix.size());
                row << st->value(c);
            }
        // The datasets belong to the data module and outlive the window, so the row of an earlier
        // account is dropped before the new one is put in.
        dataset->close();
        dataset->openLocal(fields, {row});
    }
}

void TFrm_Toplam::open(AppContext &context, const QVariant &account, const QDate &t1, const QDate &t2,
                       QWidget *parent) {
    // The sums must be in the datasets before the window is built, because addFigure() copies the
    // values into the fields once and does not follow later changes.
    runQueries(*context.dm, account, t1, t2);
    TFrm_Toplam window(context, parent);
    window.exec();
}

TFrm_Toplam::TFrm_Toplam(AppContext &context, QWidget *parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("TFrm_Toplam"));
    setWindowTitle(QStringLiteral("Toplamlar"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    TFrm_DataModule &dm = *context_.dm;
    const NumberFormat *qty = dm.miktar_ondalik_format;
    const NumberFormat *money = dm.para_ondalik_format;

    auto *left = new QGroupBox(QStringLiteral(" Alış-Tahsilat Toplam Bilgisi "), this);
    auto *lg = new QGridLayout(left);
    addHeading(lg, QStringLiteral("Genel Toplamlar"));
    addFigure(lg, QStringLiteral("Miktar :"), dm.Tbl_Toplam1, QStringLiteral("AMIKTAR"), qty);
    addFigure(lg, QStringLiteral("Tutar :"), dm.Tbl_Toplam1, QStringLiteral("ATUTAR"), money);
    addFigure(lg, QStringLiteral("Kesinti :"), dm.Tbl_Toplam1, QStringLiteral("AKESINTI"), money);
    addFigure(lg, QStringLiteral("Toplam :"), dm.Tbl_Toplam1, QStringLiteral("ATOPLAM"), money);
    addFigure(lg, QStringLiteral("Tahsilat :"), dm.Tbl_Toplam11, QStringLiteral("ATUTAR"), money);
    addHeading(lg, QStringLiteral("Dönem Toplamlar"));
    addFigure(lg, QStringLiteral("Miktar :"), dm.Tbl_Toplam2, QStringLiteral("AMIKTAR"), qty);
    addFigure(lg, QStringLiteral("Tutar :"), dm.Tbl_Toplam2, QStringLiteral("ATUTAR"), money);
    addFigure(lg, QStringLiteral("Kesinti :"), dm.Tbl_Toplam2, QStringLiteral("AKESINTI"), money);
    addFigure(lg, QStringLiteral("Toplam :"), dm.Tbl_Toplam2, QStringLiteral("ATOPLAM"), money);
    addFigure(lg, QStringLiteral("Tahsilat :"), dm.Tbl_Toplam22, QStringLiteral("ATUTAR"), money);
    // rowCount() is the index just past the last row, so this empty row takes the spare height and
    // the figures stay together at the top. The box on the right does the same.
    lg->setRowStretch(lg->rowCount(), 1);

    auto *right = new QGroupBox(QStringLiteral(" Satış-Ödeme Toplam Bilgisi "), this);
    auto *rg = new QGridLayout(right);
    addHeading(rg, QStringLiteral("Genel Toplamlar"));
    addFigure(rg, QStringLiteral("Satış Miktar :"), dm.Tbl_Toplam3, QStringLiteral("SMIKTAR"), qty);
    addFigure(rg, QStringLiteral("Satış Tutar :"), dm.Tbl_Toplam3, QStringLiteral("STUTAR"), money);
    addFigure(rg, QStringLiteral("Ödeme Tutar :"), dm.Tbl_Toplam4, QStringLiteral("STUTAR"), money);
    // No dataset has a column for the balance, so this is a bare field rather than a figure:
    // figure() does not find it, and it stays blank until FormShow() fills it.
    edBakiye = addField(rg, QStringLiteral("Bakiye :"), true);
    edBakiye->setObjectName(QStringLiteral("edBakiye"));
    addHeading(rg, QStringLiteral("Dönem Toplamlar"));
    addFigure(rg, QStringLiteral("Satış Miktar :"), dm.Tbl_Toplam5, QStringLiteral("SMIKTAR"), qty);
    addFigure(rg, QStringLiteral("Satış Tutar :"), dm.Tbl_Toplam5, QStringLiteral("STUTAR"), money);
    addFigure(rg, QStringLiteral("Ödeme Tutar :"), dm.Tbl_Toplam6, QStringLiteral("STUTAR"), money);
    edDonemBakiye = addField(rg, QStringLiteral("Bakiye :"), true);
    edDonemBakiye->setObjectName(QStringLiteral("edDonemBakiye"));
    rg->setRowStretch(rg->rowCount(), 1);

    auto *kapat = new QPushButton(QStringLiteral("Kapat"), this);
    kapat->setObjectName(QStringLiteral("btnKapat"));
    connect(kapat, &QPushButton::clicked, this, &QDialog::accept);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(left);
    boxes->addWidget(right);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(kapat);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(bottom);
    // Comes after the layouts are filled, since the size hint depends on them. The width is at
    // least 520 and the height is the hint's own: a hint of 480 by 400 gives 520 by 400.
    setFixedSize(sizeHint().expandedTo(QSize(520, 0)));
    kapat->setFocus();
}

// The heading goes below whatever the grid already holds and spans both columns, so the order of
// the calls is the order on screen.
void TFrm_Toplam::addHeading(QGridLayout *grid, const QString &caption) {
    auto *label = new QLabel(caption, this);
    label->setFont(boldFont(label->font()));
    grid->addWidget(label, grid->rowCount(), 0, 1, 2);
}

QLineEdit *TFrm_Toplam::addField(QGridLayout *grid, const QString &caption, bool bold) {
    // The row is taken once, before anything is added: adding the label makes the grid grow, and a
    // second rowCount() would put the field one row below its caption.
    const int row = grid->rowCount();
    auto *label = new QLabel(caption, this);
    auto *field = new QLineEdit(this);
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFixedWidth(130);
    field->setFocusPolicy(Qt::NoFocus);
    if (bold) {
        label->setFont(boldFont(label->font()));
        field->setFont(boldFont(field->font()));
    }
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    return field;
}

QLineEdit *TFrm_Toplam::addFigure(QGridLayout *grid, const QString &caption, Dataset *dataset,
                                  const QString &column, const NumberFormat *format) {
    QLineEdit *field = addField(grid, caption, false);
    // mid(4) cuts the "Tbl_" off the dataset's name: Tbl_Toplam1 with AMIKTAR gives
    // "edToplam1AMIKTAR".
    field->setObjectName(QStringLiteral("ed") + dataset->name().mid(4) + column);
    // A closed dataset or one without a current row counts as an empty sum, so the window can also
    // be built before any sums were run.
    const QVariant v = dataset->isOpen() && dataset->currentRow() >= 0 ? dataset->value(column) : QVariant();
    // A sum over no rows is empty.
    field->setText(v.isNull() ? QStringLiteral("0") : format->format(v));
    figures_.insert(key(dataset->name(), column), field);
    return field;
}

// Gives a null pointer for a pair that was not added through addFigure().
QLineEdit *TFrm_Toplam::figure(const QString &dataset, const QString &column) const {
    return figures_.value(key(dataset, column));
}

// An empty sum, a closed dataset and a value that does not convert all count as zero, so one
// missing part does not spoil a balance.
Decimal TFrm_Toplam::sumOf(Dataset *dataset, const QString &column) const {
    if (!dataset->isOpen() || dataset->currentRow() < 0)
        return {};
    return toDecimal(dataset->value(column)).value_or(Decimal());
}

// The balances are worked out again each time the window is shown. Until the first time,
// overallBalance() and periodBalance() return default values.
void TFrm_Toplam::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    FormShow();
}

// Each balance is purchases plus collections, less sales plus payments. With purchases of 1000,
// collections of 200, sales of 300 and payments of 500 it is 1200 - 800 = 400. Purchases enter
// with ATOPLAM, the sum of genel_toplam, and not with ATUTAR, the sum of tutar.
void TFrm_Toplam::FormShow() {
    TFrm_DataModule &dm = *context_.dm;
    overall_ =
        (sumOf(dm.Tbl_Toplam1, QStringLiteral("ATOPLAM")) +
         sumOf(dm.Tbl_Toplam11, QStringLiteral("ATUTAR"))) -
        (sumOf(dm.Tbl_Toplam3, QStringLiteral("STUTAR")) + sumOf(dm.Tbl_Toplam4, QStringLiteral("STUTAR")));
    period_ =
        (sumOf(dm.Tbl_Toplam2, QStringLiteral("ATOPLAM")) +
         sumOf(dm.Tbl_Toplam22, QStringLiteral("ATUTAR"))) -
        (sumOf(dm.Tbl_Toplam5, QStringLiteral("STUTAR")) + sumOf(dm.Tbl_Toplam6, QStringLiteral("STUTAR")));
    edBakiye->setText(dm.para_ondalik_format->format(overall_));
    edDonemBakiye->setText(dm.para_ondalik_format->format(period_));
}

} // namespace lactora
