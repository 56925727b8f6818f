/*
 * Builds the chart window and keeps the figures behind its tabs. The constructor lays out the
 * filters and tabs, fills the two boxes and then runs the same handler as the show button. That
 * handler checks the dates, folds the running totals, reads three results into members and redraws
 * from them; the month figures feed two charts, and the quality page reads its own. Saving and
 * printing query nothing: they take the view of the current tab, whose index is cast to a chart
 * number, so tab order and enumeration have to agree.
 */
#include "TFrm_Grafikler.h"

#include "AppContext.h"
#include "DailyTotals.h"
#include "DateEdit.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "MonthlyTotals.h"
#include "QualityChart.h"
#include "TFrm_DataModule.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace lactora {

using ui::MessageBox;

namespace {

// Month names come out in Turkish whatever the language of the system.
const QLocale kTurkish(QLocale::Turkish, QLocale::Turkey);

// Short month name and year: 2024 and 3 give "Mar 2024".
QString monthLabel(int year, int month) {
    return QStringLiteral("%1 %2").arg(kTurkish.standaloneMonthName(month, QLocale::ShortFormat)).arg(year);
}

// Leaves headroom above the largest value before rounding to even ticks: a maximum of 1000 asks
// for 0 to 1050, which applyNiceNumbers may widen further. Without a positive value the range is 0
// to 1, so that it never collapses to nothing. The axis has no owner until the caller adds it to a
// chart.
QValueAxis *valueAxis(const QString &title, double max) {
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setRange(0, max > 0 ? max * 1.05 : 1);
    axis->applyNiceNumbers();
    return axis;
}

} // namespace

// Gives the view an empty chart in place of the one it shows. Series and axes belong to their
// chart and go with it, so pointers to them must not be kept from one drawing to the next.
QChart *charts::freshChart(QChartView *view, const QString &title) {
    auto *chart = new QChart;
    chart->setTitle(title);
    // Without animation a picture grabbed right after a redraw shows the bars at full length.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // setChart hands the previous chart back to the caller instead of deleting it. It is fetched
    // before the swap and deleted after it, when the view no longer uses it.
    QChart *old = view->chart();
    view->setChart(chart);
    delete old;
    return chart;
}

TFrm_Grafikler::TFrm_Grafikler(AppContext &context, const QDate &from, const QDate &to, QWidget *parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("TFrm_Grafikler"));
    setWindowTitle(QStringLiteral("Grafikler"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);

    edT1 = new ui::DateEdit(this);
    edT1->setObjectName(QStringLiteral("edT1"));
    edT2 = new ui::DateEdit(this);
    edT2->setObjectName(QStringLiteral("edT2"));
    edT1->setDate(from);
    edT2->setDate(to);
    cbMevki = new QComboBox(this);
    cbMevki->setObjectName(QStringLiteral("cbMevki"));
    cbUrun = new QComboBox(this);
    cbUrun->setObjectName(QStringLiteral("cbUrun"));
    cbMevki->setMinimumWidth(180);
    cbUrun->setMinimumWidth(150);
    auto *goster = new QPushButton(QStringLiteral("&Göster"), this);
    goster->setObjectName(QStringLiteral("btnGoster"));
    goster->setDefault(true);
    connect(goster, &QPushButton::clicked, this, [this] { MessageBox::guard([this] { btnGosterClick(); }); });

    auto *filters = new QHBoxLayout;
    for (auto [caption, widget] : {std::pair<const char *, QWidget *>{"Başlangıç Tarihi :", edT1},
                                   std::pair<const char *, QWidget *>{"Bitiş Tarihi :", edT2},
                                   std::pair<const char *, QWidget *>{"Mevki :", cbMevki},
                                   std::pair<const char *, QWidget *>{"Ürün :", cbUrun}}) {
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(widget);
        filters->addWidget(label);
        filters->addWidget(widget);
    }
    filters->addWidget(goster);
    filters->addStretch();

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabGrafikler"));
    // The order is binding: position i here becomes tab i and views_[i], and the current tab's
    // index is later cast to Chart.
    const char *titles[] = {"Günlük Alış (Köylere Göre)", "Son 12 Ay", "En Büyük 10 Üretici",
                            "Ortalama Fiyat"};
    for (int i = 0; i < 4; ++i) {
        // The empty chart is a placeholder that the first freshChart call replaces and deletes.
        views_[i] = new QChartView(new QChart, tabs_);
        views_[i]->setRenderHint(QPainter::Antialiasing);
        tabs_->addTab(views_[i], QString::fromUtf8(titles[i]));
    }
    // Added after the loop, so it takes index 4, behind the four plain views; view() has a
    // separate branch for it.
    quality_ = new QualityChart(context, tabs_);
    tabs_->addTab(quality_, QStringLiteral("Yağ ve Protein"));

    auto *kaydet = new QPushButton(QStringLiteral("PNG &Kaydet"), this);
    kaydet->setObjectName(QStringLiteral("btnKaydet"));
    auto *yazdir = new QPushButton(QStringLiteral("&Yazdır"), this);
    yazdir->setObjectName(QStringLiteral("btnYazdir"));
    auto *kapat = new QPushButton(QStringLiteral("Ka&pat"), this);
    kapat->setObjectName(QStringLiteral("btnKapat"));
    // In a dialog a focused auto-default button takes over the Enter key; turning that off leaves
    // Enter with the show button.
    for (QPushButton *b : {kaydet, yazdir, kapat})
        b->setAutoDefault(false);
    connect(kaydet, &QPushButton::clicked, this, [this] { MessageBox::guard([this] { btnKaydetClick(); }); });
    connect(yazdir, &QPushButton::clicked, this, [this] { MessageBox::guard([this] { btnYazdirClick(); }); });
    connect(kapat, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(kaydet);
    buttons->addWidget(yazdir);
    buttons->addWidget(kapat);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
    resize(960, 620);
    // The boxes have to be filled first, because the handler reads the filter from them. The
    // window therefore opens with charts for the period passed in, over all locations and
    // products.
    MessageBox::guard([this] {
        fillFilters();
        btnGosterClick();
    });
}

// Appends without clearing, so it must run only once per window; a second call would list the
// entries twice.
void TFrm_Grafikler::fillFilters() {
    TFrm_DataModule &dm = *context_.dm;
    // Added without data, so currentData() is a null variant, which the queries take as no
    // restriction. As the first entry it is also the one selected at the start.
    cbMevki->addItem(QStringLiteral("Tüm Mevkiler"));
    auto locations = dm.Database.statement(QStringLiteral("select PR_ID, PR_NAME from MEVKI order by PR_ID"),
                                           dm.Transaction);
    QVector<QVariant> row;
    locations->open(dm.Transaction);
    while (locations->fetch()) {
        locations->readRow(row);
        // The name is what the user sees; the key travels as item data and ends up in the filter.
        cbMevki->addItem(row[1].toString(), row[0]);
    }
    cbUrun->addItem(QStringLiteral("Tüm Ürünler"));
    auto products = dm.Database.statement(QStringLiteral("select ID, STOK_ADI from STOK_KART order by ID"),
                                          dm.Transaction);
    products->open(dm.Transaction);
    while (products->fetch()) {
        products->readRow(row);
        cbUrun->addItem(row[1].toString(), row[0]);
    }
}

// Reads the controls as they stand now, not as they were when the charts were last drawn.
charts::Filter TFrm_Grafikler::filter() const {
    charts::Filter f;
    f.from = edT1->date();
    f.to = edT2->date();
    f.location = cbMevki->currentData();
    f.product = cbUrun->currentData();
    return f;
}

// The charts use the period differently. For 15.01.2024 to 10.03.2024 the daily chart shows
// January 2024, the two monthly ones April 2023 to March 2024, and the producers exactly the days
// given.
void TFrm_Grafikler::btnGosterClick() {
    const charts::Filter f = filter();
    // A single day, with both dates equal, is accepted. On a refusal the former figures and charts
    // stay.
    if (!f.from.isValid() || !f.to.isValid() || f.from > f.to) {
        MessageBox::warning(this, QStringLiteral("Geçerli bir başlangıç ve bitiş tarihi giriniz."));
        return;
    }
    TFrm_DataModule &dm = *context_.dm;
    // Folding first keeps the differences the charts add up small.
    daily::fold(dm.Database);
    monthly::fold(dm.Database);
    // The three reads come before the first drawing, so an exception in one of them leaves the old
    // pictures standing.
    daily_ = charts::dailyByVillage(dm.Database, dm.Transaction, f);
    months_ = charts::lastTwelveMonths(dm.Database, dm.Transaction, f);
    producers_ = charts::largestProducers(dm.Database, dm.Transaction, f);
    drawDaily();
    drawMonths();
    drawProducers();
    drawPrices();
    quality_->refresh(f);
}

// The quality page owns its view, so its number must not be used as an index into views_.
QChartView *TFrm_Grafikler::view(Chart chart) const {
    return chart == Quality ? quality_->view() : views_[chart];
}

void TFrm_Grafikler::drawDaily() {
    QChart *chart = charts::freshChart(
        views_[Daily],
        QStringLiteral("%1 Ayı Günlük Süt Alımı (Köylere Göre)").arg(monthLabel(daily_.year, daily_.month)));
    auto *series = new QStackedBarSeries;
    // Villages are stacked, so the axis must fit each day's sum, not the largest single value: 300
    // and 200 on one day need room for 500.
    QVector<double> perDay(daily_.days, 0.0);
    for (int v = 0; v < daily_.villages.size(); ++v) {
        auto *set = new QBarSet(daily_.villages[v]);
        for (int d = 0; d < daily_.days; ++d) {
            *set << daily_.quantities[v][d];
            perDay[d] += daily_.quantities[v][d];
        }
        series->append(set);
    }
    // Series and axis must both be in the chart before attachAxis can join them; the other charts
    // keep the same order.
    chart->addSeries(series);
    QStringList days;
    // Labels count from 1 while the figures count from 0: quantities[v][0] stands over "1".
    for (int d = 1; d <= daily_.days; ++d)
        days << QString::number(d);
    auto *x = new QBarCategoryAxis;
    x->append(days);
    x->setTitleText(QStringLiteral("Gün"));
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    // A month of zero days leaves perDay empty, and max_element would then return an end iterator
    // that must not be dereferenced.
    auto *y = valueAxis(QStringLiteral("Miktar"),
                        perDay.isEmpty() ? 0 : *std::max_element(perDay.begin(), perDay.end()));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

// Bars for quantity and a line for the net amount share the month axis but have separate value
// axes, left and right, since on one scale the larger figures would flatten the others.
void TFrm_Grafikler::drawMonths() {
    QChart *chart = charts::freshChart(views_[Months], QStringLiteral("Son 12 Ayın Alış Miktarı ve Tutarı"));
    auto *quantity = new QBarSet(QStringLiteral("Miktar"));
    auto *amounts = new QLineSeries;
    amounts->setName(QStringLiteral("Tutar (net)"));
    QStringList labels;
    double maxQ = 0, maxA = 0;
    for (int i = 0; i < months_.size(); ++i) {
        const charts::MonthFigures &m = months_[i];
        *quantity << m.quantity;
        // A category axis centres category i on the value i, so the index as x puts the point in
        // the middle of its month's bar.
        amounts->append(i, m.amount);
        labels << monthLabel(m.year, m.month);
        maxQ = std::max(maxQ, m.quantity);
        maxA = std::max(maxA, m.amount);
    }
    auto *bars = new QBarSeries;
    bars->append(quantity);
    chart->addSeries(bars);
    chart->addSeries(amounts);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    amounts->attachAxis(x);
    auto *yq = valueAxis(QStringLiteral("Miktar"), maxQ);
    chart->addAxis(yq, Qt::AlignLeft);
    bars->attachAxis(yq);
    auto *ya = valueAxis(QStringLiteral("Tutar"), maxA);
    chart->addAxis(ya, Qt::AlignRight);
    amounts->attachAxis(ya);
}

// The title takes its dates from the controls while the bars come from producers_, so this has to
// run right after the read, before the user can change the dates.
void TFrm_Grafikler::drawProducers() {
    const charts::Filter f = filter();
    QChart *chart =
        charts::freshChart(views_[Producers], QStringLiteral("En Büyük 10 Üretici (%1 - %2)")
                                                  .arg(f.from.toString(QStringLiteral("dd.MM.yyyy")),
                                                       f.to.toString(QStringLiteral("dd.MM.yyyy"))));
    auto *set = new QBarSet(QStringLiteral("Miktar"));
    QStringList names;
    double max = 0;
    // The largest at the top: horizontal bars run from the bottom up.
    for (auto it = producers_.crbegin(); it != producers_.crend(); ++it) {
        *set << it->quantity;
        // Filled in the same reversed order as the bar set, since bars and names are matched by
        // position only.
        names << it->name;
        max = std::max(max, it->quantity);
    }
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    // There is one bar set, and the axis title already names it.
    chart->legend()->hide();
    auto *y = new QBarCategoryAxis;
    y->append(names);
    // Horizontal bars swap the axes: categories stand at the left and values run along the bottom.
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    auto *x = valueAxis(QStringLiteral("Miktar"), max);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
}

// Draws from months_, like the monthly chart, but the average uses the gross amount, so it need
// not equal that chart's net amount divided by its quantity.
void TFrm_Grafikler::drawPrices() {
    QChart *chart = charts::freshChart(views_[Prices], QStringLiteral("Aylık Ortalama Alış Fiyatı"));
    auto *series = new QLineSeries;
    series->setName(QStringLiteral("Ortalama birim fiyat"));
    series->setPointsVisible(true);
    QStringList labels;
    double max = 0;
    for (int i = 0; i < months_.size(); ++i) {
        // A month without quantity has the average 0, so the line drops to zero there instead of
        // breaking off.
        series->append(i, months_[i].averagePrice());
        labels << monthLabel(months_[i].year, months_[i].month);
        max = std::max(max, months_[i].averagePrice());
    }
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    // Built here rather than by valueAxis, whose labels have no decimals: prices need two. A
    // highest price of 15 gives a range of 0 to 16.5.
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("Fiyat"));
    y->setLabelFormat(QStringLiteral("%.2f"));
    y->setRange(0, max > 0 ? max * 1.1 : 1);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

// Serves as suggested file name and as print job name. Parentheses go and doubled spaces shrink:
// "Günlük Alış (Köylere Göre)" becomes "Günlük Alış Köylere Göre".
QString TFrm_Grafikler::chartName() const {
    QString name = tabs_->tabText(tabs_->currentIndex());
    name.replace(u'(', QString()).replace(u')', QString());
    return name.simplified();
}

// Grabs the widget as it is on screen, so the size of the picture follows the size of the window.
QImage TFrm_Grafikler::picture() const {
    return view(Chart(tabs_->currentIndex()))->grab().toImage();
}

void TFrm_Grafikler::btnKaydetClick() {
    // Static, so the folder is remembered across windows until the program ends; it starts at the
    // home directory.
    static QString lastFolder = QDir::homePath();
    const QString path = ui::FileDialog::saveFile(
        this, QStringLiteral("PNG Kaydet"), QDir(lastFolder).filePath(chartName() + QStringLiteral(".png")),
        QStringLiteral("PNG resmi (*.png)"));
    if (path.isEmpty())
        return;
    // Remembered before the save is tried, so a failed save still reopens in the folder the user
    // chose.
    lastFolder = QFileInfo(path).absolutePath();
    if (!picture().save(path, "PNG"))
        MessageBox::warning(this,
                            QStringLiteral("Resim kaydedilemedi: %1").arg(QDir::toNativeSeparators(path)));
}

bool TFrm_Grafikler::printTo(QPrinter &printer) const {
    QChartView *view = this->view(Chart(tabs_->currentIndex()));
    // Set before the painter begins, so that it applies to the page being drawn. It also overrides
    // the orientation picked in the print dialog, which has closed by then.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Drawn again at the printer's resolution, not as the screen's pixels.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The painter's origin is the corner of the printable area, so the target starts at 0,0 and
    // uses only that area's size. The aspect ratio is kept, which can leave part of the page
    // blank.
    view->render(&painter, QRectF(0, 0, page.width(), page.height()), view->viewport()->rect(),
                 Qt::KeepAspectRatio);
    return painter.end();
}

void TFrm_Grafikler::btnYazdirClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(chartName());
    // The dialog writes the user's choices into this same printer object, which is then handed to
    // printTo. Cancelling ends without a message.
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printTo(printer))
        MessageBox::warning(this, QStringLiteral("Grafik yazdırılamadı."));
}

} // namespace lactora
