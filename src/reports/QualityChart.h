#pragma once

#include "ChartQueries.h"
#include "History.h"

#include <QWidget>

class QChartView;
class QComboBox;

namespace lactora {

struct AppContext;

// The "Yağ ve Protein" page of "Grafikler": one producer's quantity-weighted fat and protein
// over the twelve months up to the end of the period. A month without readings is a gap in
// its line, not a zero.
class QualityChart : public QWidget {
    Q_OBJECT
public:
    QualityChart(AppContext &context, QWidget *parent = nullptr);

    // Reads the chosen producer's months up to the month of the filter's end and draws them.
    void refresh(const charts::Filter &filter);

    QComboBox *producerBox() const { return producer_; }
    QChartView *view() const { return view_; }
    const QVector<quality::MonthQuality> &months() const { return months_; }

private:
    void fillProducers();
    void draw();

    AppContext &context_;
    QComboBox *producer_;
    QChartView *view_;
    QDate to_;
    QVector<quality::MonthQuality> months_;
};

} // namespace lactora
