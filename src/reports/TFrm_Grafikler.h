#pragma once

#include "ChartQueries.h"

#include <QDialog>

class QChart;
class QChartView;
class QComboBox;
class QPrinter;
class QTabWidget;

namespace lactora {

class QualityChart;

namespace charts {
// A fresh chart for the view, titled, without animation, its legend below; the old one is
// deleted with its series.
QChart *freshChart(QChartView *view, const QString &title);
} // namespace charts

struct AppContext;
namespace ui {
class DateEdit;
}

// "Grafikler": milk bought per day of a month by village, the last twelve months'
// quantities and amounts, the ten largest producers of the period, the average
// purchase price per month, for a period, a location and a product, and a producer's fat
// and protein over the last twelve months. Each chart can be saved as a PNG picture and
// printed.
class TFrm_Grafikler : public QDialog {
    Q_OBJECT
public:
    enum Chart { Daily = 0, Months = 1, Producers = 2, Prices = 3, Quality = 4 };

    TFrm_Grafikler(AppContext &context, const QDate &from, const QDate &to, QWidget *parent = nullptr);

    // "Göster": reads the figures with the filters and draws the four charts.
    void btnGosterClick();
    // "PNG Kaydet" and "Yazdır" for the chart on screen.
    void btnKaydetClick();
    void btnYazdirClick();
    // Prints the chart on screen, scaled to the page.
    bool printTo(QPrinter &printer) const;
    // The chart on screen as a picture of the view's size.
    QImage picture() const;

    ui::DateEdit *fromField() const { return edT1; }
    ui::DateEdit *toField() const { return edT2; }
    QComboBox *locationBox() const { return cbMevki; }
    QComboBox *productBox() const { return cbUrun; }
    QTabWidget *tabs() const { return tabs_; }
    QChartView *view(Chart chart) const;
    QualityChart *qualityChart() const { return quality_; }

    // What the charts show now.
    const charts::DailyByVillage &daily() const { return daily_; }
    const QVector<charts::MonthFigures> &months() const { return months_; }
    const QVector<charts::Producer> &producers() const { return producers_; }
    charts::Filter filter() const;

private:
    void fillFilters();
    void drawDaily();
    void drawMonths();
    void drawProducers();
    void drawPrices();
    QString chartName() const;

    AppContext &context_;
    ui::DateEdit *edT1;
    ui::DateEdit *edT2;
    QComboBox *cbMevki;
    QComboBox *cbUrun;
    QTabWidget *tabs_;
    QChartView *views_[4];
    QualityChart *quality_;
    charts::DailyByVillage daily_;
    QVector<charts::MonthFigures> months_;
    QVector<charts::Producer> producers_;
};

} // namespace lactora
