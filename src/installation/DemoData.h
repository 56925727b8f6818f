#pragma once

#include "Clock.h"

#include <QDate>
#include <QString>
#include <functional>

namespace lactora {

namespace fb {
class Connection;
}

// How much a generated company holds. The defaults make the demo company; the benchmark
// company asks for far more.
struct DemoOptions {
    int producers = 50;
    int purchasesPerProducer = 0; // 0: every other day over the months below
    int salesPerProducer = 0;     // 0: a few sales and payments a month
    int months = 4;
    QDate lastDay = clock::today();
    unsigned randomSeed = 1;
};

// Fills a company made from the template: locations, products, special prices,
// producers, then purchases, collections, sales and payments, committed in steps.
void fillDemoCompany(fb::Connection &company, const DemoOptions &options,
                     const std::function<void(const QString &)> &progress = {});

} // namespace lactora
