/*
 * Holds one producer's monthly fat and protein readings and draws them as two lines that break
 * where a reading is missing. refresh() stores the end date, reads the months and calls draw(),
 * which uses only the months held and the text of the producer box. Choosing another producer runs
 * refresh() again with the stored date, so the box reads nothing until a first refresh() has
 * brought a valid one.
 */
#include "QualityChart.h"

#include "AppContext.h"
#include "Dataset.h"
#include "FilterRows.h"
#include "MessageBox.h"
#include "TFrm_DataModule.h"
#include "TFrm_Grafikler.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace lactora {

namespace {

const QLocale kTurkish(QLocale::Turkish, QLocale::Turkey);

// The runs of months that have a reading: each becomes a line of its own, so that a month
// without one leaves a gap. Only the first run shows in the legend.
void addRuns(QChart *chart, const QVector<quality::MonthQuality> &months,
             std::optional<Decimal> quality::MonthQuality::*measure, const QString &name, const QColor &color,
             QBarCategoryAxis *x, QValueAxis *y) {
    // Null means that the next reading opens a new series. Readings in months 0, 1 and 3 give two
    // series, one with points 0 and 1 and one with point 3 alone.
    QLineSeries *run = nullptr;
    bool first = true;
    for (int i = 0; i < months.size(); ++i) {
        const std::optional<Decimal> &v = months[i].*measure;
        if (!v) {
            run = nullptr;
            continue;
        }
        if (!run) {
            run = new QLineSeries;
            run->setName(name);
            run->setColor(color);
            // A run of a single month has no line to draw, so only its point makes it visible.
            run->setPointsVisible(true);
            // The chart must own the series before axes can be attached to it, and its legend has
            // no marker for the series until then.
            chart->addSeries(run);
            run->attachAxis(x);
            run->attachAxis(y);
            if (!first)
                for (QLegendMarker *m : chart->legend()->markers(run))
                    m->setVisible(false);
            first = false;
        }
        // The category axis centres its labels on whole numbers from 0, so the month's index puts
        // the point above its own label.
        run->append(i, v->toDouble());
    }
}

} // namespace

QualityChart::QualityChart(AppContext &context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("QualityChart"));
    producer_ = new QComboBox(this);
    producer_->setObjectName(QStringLiteral("cbUretici"));
    producer_->setMinimumWidth(220);
    ui::makeSearchable(producer_);
    auto *label = new QLabel(QStringLiteral("Ü&retici :"), this);
    label->setBuddy(producer_);
    view_ = new QChartView(new QChart, this);
    view_->setRenderHint(QPainter::Antialiasing);
    auto *top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(producer_);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addLayout(top);
    layout->addWidget(view_, 1);
    // The list is filled before the signal is connected, so neither adding the items nor
    // preselecting a producer starts a read.
    ui::MessageBox::guard([this] { fillProducers(); });
    connect(producer_, &QComboBox::currentIndexChanged, this, [this] {
        // refresh() takes nothing but the end date from the filter, so the other members stay
        // empty.
        if (to_.isValid())
            ui::MessageBox::guard([this] { refresh(charts::Filter{{}, to_, {}, {}}); });
    });
}

void QualityChart::fillProducers() {
    TFrm_DataModule &dm = *context_.dm;
    auto st = dm.Database.statement(QStringLiteral("select ID, UNVANI from CARI_KART order by UNVANI, ID"),
                                    dm.Transaction);
    st->open(dm.Transaction);
    while (st->fetch())
        producer_->addItem(st->value(1).toString(), st->value(0));
    // The producer selected in the main window is the one most likely meant.
    Dataset *accounts = dm.Tbl_Cari_Liste;
    // findData() gives -1 for an account that is not in the list, and the box then keeps the
    // selection it has.
    if (accounts->isOpen() && accounts->currentRow() >= 0)
        if (const int i = producer_->findData(accounts->value(QStringLiteral("ID"))); i >= 0)
            producer_->setCurrentIndex(i);
}

void QualityChart::refresh(const charts::Filter &filter) {
    to_ = filter.to;
    // Emptied before the check, so that without a producer or a valid date the chart is drawn
    // without lines and not with the months of the previous choice.
    months_.clear();
    if (producer_->currentIndex() >= 0 && to_.isValid()) {
        TFrm_DataModule &dm = *context_.dm;
        months_ = quality::lastTwelveMonths(dm.Database, dm.Transaction, producer_->currentData(),
                                            quality::Month::of(to_));
    }
    draw();
}

void QualityChart::draw() {
    QChart *chart = charts::freshChart(
        view_, QStringLiteral("%1 - Son 12 Ayın Yağ ve Protein Oranı").arg(producer_->currentText()));

    QStringList labels;
    double low = 0, high = 0;
    bool any = false;
    for (const quality::MonthQuality &m : months_) {
        labels << QStringLiteral("%1 %2")
                      .arg(kTurkish.standaloneMonthName(m.month.month, QLocale::ShortFormat))
                      .arg(m.month.year);
        for (const auto &v : {m.fat, m.protein}) {
            if (!v)
                continue;
            // The first reading sets both bounds. Starting from the initial 0 would pin the lower
            // one there and flatten the lines.
            low = any ? std::min(low, v->toDouble()) : v->toDouble();
            high = any ? std::max(high, v->toDouble()) : v->toDouble();
            any = true;
        }
    }
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    chart->addAxis(x, Qt::AlignBottom);
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("%"));
    y->setLabelFormat(QStringLiteral("%.2f"));
    // Leaves 0.2 free on either side, but never goes below zero: readings from 3.10 to 3.90 give
    // an axis from 2.90 to 4.10. With no reading at all it runs from 0 to 5.
    y->setRange(any ? std::max(0.0, low - 0.2) : 0, any ? high + 0.2 : 5);
    chart->addAxis(y, Qt::AlignLeft);
    addRuns(chart, months_, &quality::MonthQuality::fat, QStringLiteral("Yağ %"), QColor(214, 150, 0), x, y);
    addRuns(chart, months_, &quality::MonthQuality::protein, QStringLiteral("Protein %"), QColor(40, 90, 180),
            x, y);
}

} // namespace lactora
