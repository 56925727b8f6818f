/*
 * Builds a dialog whose property grid edits a single filter record held in memory, and runs the
 * report from that record. Derived windows add the rows they need through addLocationRow() and
 * addMonthRows() and supply report() and closeLists(). Both report buttons first commit the value
 * being typed; only a successful print goes on to finish(), which takes the window apart and
 * leaves. Cancelling passes through finish() as well, so the record and the lists are closed in
 * one place.
 */
#include "ReportFilterWindow.h"

#include "AppContext.h"
#include "Clock.h"
#include "Dataset.h"
#include "MessageBox.h"
#include "PropertyGrid.h"
#include "TFrm_DataModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace lactora {

using ui::MessageBox;

namespace {

// Indexed by month number less one. The Turkish letters are UTF-8 bytes here and need fromUtf8()
// to become text.
const char *const kMonths[] = {"OCAK",   "ŞUBAT",   "MART",  "NİSAN", "MAYIS", "HAZİRAN",
                               "TEMMUZ", "AĞUSTOS", "EYLÜL", "EKİM",  "KASIM", "ARALIK"};

// Years that can be reported: far enough back for the files a business keeps, and the
// next one for a report made ahead.
constexpr int kYearsBack = 20;

} // namespace

ReportFilterWindow::ReportFilterWindow(AppContext &context, const QString &className,
                                       const QStringList &filterFields, QWidget *parent)
    : ModalWindow(parent), context_(context) {
    setObjectName(className);
    setWindowTitle(QStringLiteral("Sorgulama"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The filter record lives in memory only, new at every opening.
    filter_ = new Dataset(QStringLiteral("Filtre"), context.dm->Transaction, this);
    // One record with a null for each field, so a field the user leaves alone reads as null in
    // filterValue().
    filter_->openLocal(filterFields, {QVector<QVariant>(filterFields.size())});

    Grid = new ui::PropertyGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setCaptionWidth(170);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("Note"));
    note_->setWordWrap(true);
    note_->hide();

    btnKapat = new QPushButton(QStringLiteral("Kapat"), this);
    btnKapat->setObjectName(QStringLiteral("btnKapat"));
    btnTasarla = new QPushButton(QStringLiteral("Çıktı Tasarla"), this);
    btnTasarla->setObjectName(QStringLiteral("btnTasarla"));
    btnRaporla = new QPushButton(QStringLiteral("Raporla"), this);
    btnRaporla->setObjectName(QStringLiteral("btnRaporla"));
    // Push buttons in a dialog are auto-default and would answer the Enter key pressed in the
    // grid.
    for (QPushButton *b : {btnKapat, btnTasarla, btnRaporla})
        b->setAutoDefault(false);
    connect(btnKapat, &QPushButton::clicked, this, [this] { btnKapatClick(); });
    connect(btnTasarla, &QPushButton::clicked, this, [this] { btnTasarlaClick(); });
    connect(btnRaporla, &QPushButton::clicked, this, [this] { btnRaporlaClick(); });

    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(btnKapat);
    bar->addWidget(btnTasarla);
    bar->addWidget(btnRaporla);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addWidget(note_);
    layout->addLayout(bar);
    setFixedSize(400, 260);
}

ReportFilterWindow::~ReportFilterWindow() {
    // Covers a window destroyed without finish(). The grid and the record are children of the
    // window and are deleted after this body, so the grid lets go of the record while both still
    // exist.
    Grid->setDataset(nullptr);
}

QVariant ReportFilterWindow::filterValue(const QString &field) const {
    return filter_->value(field);
}

int ReportFilterWindow::addLocationRow(Dataset *locations) {
    ui::EditorSpec location =
        ui::EditorSpec::lookupOf(locations, QStringLiteral("PR_ID"), QStringLiteral("PR_NAME"), true);
    location.lookupParent = QStringLiteral("PR_PARENT");
    return Grid->addRow(QStringLiteral("MEVKI"), QStringLiteral("Mevki"), location);
}

int ReportFilterWindow::addMonthRows(const QDate &shown) {
    const int thisYear = clock::today().year();
    QVector<QVector<QVariant>> months, years;
    for (int m = 1; m <= 12; ++m)
        months.append({m, QString::fromUtf8(kMonths[m - 1])});
    // The list starts earlier when the month shown is older than the usual range. In a current
    // year of 2020 it runs from 2000 to 2021, but from 1995 when `shown` lies in 1995.
    for (int y = std::min(shown.year(), thisYear - kYearsBack); y <= thisYear + 1; ++y)
        years.append({y, QString::number(y)});
    months_ = new Dataset(QStringLiteral("Aylar"), context_.dm->Transaction, this);
    months_->openLocal({QStringLiteral("AY"), QStringLiteral("AD")}, months);
    years_ = new Dataset(QStringLiteral("Yillar"), context_.dm->Transaction, this);
    years_->openLocal({QStringLiteral("YIL"), QStringLiteral("AD")}, years);

    // The record holds the numbers, which are the keys of the two lists; the rows look up the
    // month's name and the year's text by them.
    filter_->setValue(QStringLiteral("T1"), shown.month());
    filter_->setValue(QStringLiteral("YIL"), shown.year());
    filter_->post();

    ui::EditorSpec month = ui::EditorSpec::lookupOf(months_, QStringLiteral("AY"), QStringLiteral("AD"));
    month.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int row = Grid->addRow(QStringLiteral("T1"), QStringLiteral("Ay Seçiniz"), month);
    ui::EditorSpec year = ui::EditorSpec::lookupOf(years_, QStringLiteral("YIL"), QStringLiteral("AD"));
    year.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Grid->addRow(QStringLiteral("YIL"), QStringLiteral("Yıl"), year);
    return row;
}

void ReportFilterWindow::setNote(const QString &text) {
    note_->setText(text);
    // An empty text hides the label, so that it takes no room in the layout.
    note_->setVisible(!text.isEmpty());
}

void ReportFilterWindow::btnKapatClick() {
    reject();
}

void ReportFilterWindow::cancelWindow() {
    finish(Rejected);
}

void ReportFilterWindow::finish(int result) {
    // The order matters: the grid drops the record before it is closed, and the lists that serve
    // its rows are closed after that. Nothing may read the filter from here on, so a report has to
    // be done by then.
    Grid->setDataset(nullptr);
    filter_->close();
    closeLists();
    leave(result);
}

void ReportFilterWindow::btnTasarlaClick() {
    // A value still being typed belongs to the filter too.
    if (!Grid->commitEditor())
        return;
    // The result is not needed, because the window stays open whether the design succeeds or
    // fails.
    MessageBox::guard([this] { report(TFrm_DataModule_Rapor::Mode::Design); });
}

void ReportFilterWindow::btnRaporlaClick() {
    if (!Grid->commitEditor())
        return;
    // A database error leaves the window open with the filter as it was.
    if (MessageBox::guard([this] { report(TFrm_DataModule_Rapor::Mode::Print); }))
        finish(Accepted);
}

} // namespace lactora
