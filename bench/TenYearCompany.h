#pragma once

#include "Settings.h"

#include <QDate>
#include <QString>

namespace lactora::fb {
class Connection;
} // namespace lactora::fb

// The ten-year benchmark company: a large collection business as it stands after ten years.
// 5,000 producers (keys 1 to 5,000) in 40 villages of unequal size, each village with two
// collection points; two deliveries a day from every producer from 01.12.2016 to 30.11.2026
// (about 36,500,000 purchases), six sales of feed and two payments a month to each (about
// 4,800,000). Made once in the directory and reused; a smoke run makes 60 producers over
// three months. Its file is BENCH.FDB, as the other benchmark company's, so that every
// benchmark runs on it with "--ten-years" and a directory of its own.
//
// The movements are written inside the engine, month by month on two attachments at once,
// with the movement tables' triggers and secondary indexes switched off: every column the
// triggers would compute is written as they would compute it (checked afterwards in a smoke
// run), the indexes are built once at the end, and the daily totals are summed once.
namespace lactora::bench {

struct TenYearShape {
    int producers = 5000;
    int villages = 40;
    QDate first{2016, 12, 1};
    QDate last{2026, 11, 30};
};
TenYearShape tenYearShape();

// What making it took, for the benchmark's first lines.
struct TenYearMaking {
    bool made = false; // false: the company was there already
    qint64 purchases = 0, sales = 0;
    double writeSeconds = 0; // the movements written
    double indexSeconds = 0; // the indexes built, the triggers on, the daily totals summed
    qint64 fileBytes = 0;
};

DatabaseSettings tenYearCompany(const QString &directory, TenYearMaking *making = nullptr);

// The location key of the largest village (by producers), and of a village's collection points.
int largestVillage();

// Recomputes a sample of the written movements with the triggers and compares every computed
// column; an empty string when they agree, else what differs.
QString checkComputedColumns(fb::Connection &company);

} // namespace lactora::bench
