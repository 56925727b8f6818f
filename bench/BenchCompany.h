#pragma once

#include "Settings.h"

#include <QString>

namespace lactora::bench {

// The benchmark company: 20,000 accounts, 2,000,000 purchases, 500,000 sales and
// payments over two years. Made once in the directory and reused by later runs.
DatabaseSettings benchCompany(const QString &directory, const QString &dataYol = QStringLiteral("BENCH"));

// Median of the samples, in milliseconds.
double median(QVector<double> samples);

} // namespace lactora::bench
