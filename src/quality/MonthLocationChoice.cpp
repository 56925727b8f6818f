/*
 * Builds the labelled month, year and location fields for a window and reads the choice back from
 * them. makeMonthLocationChoice creates the widgets and fills the location list from MEVKI through
 * the data module's transaction. The struct then works only through pointers to those widgets, so
 * it must not be used after their owner is destroyed.
 */
#include "MonthLocationChoice.h"

#include "Fb.h"
#include "FilterRows.h"
#include "TFrm_DataModule.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace lactora::quality {

Month MonthLocationChoice::chosenMonth() const {
    return Month{year->value(), month->currentData().toInt()};
}

QVariant MonthLocationChoice::chosenLocation() const {
    return location->currentData();
}

// The month is chosen by list position, which works because the items are filled in order from 1
// to 12: March is index 2. Where onChanged is connected, each field whose value changes here runs
// the callback, so a new month and year can run it twice.
void MonthLocationChoice::setMonth(const Month &m) {
    month->setCurrentIndex(m.month - 1);
    year->setValue(m.year);
}

void MonthLocationChoice::onChanged(QObject *context, const std::function<void()> &changed) const {
    QObject::connect(month, &QComboBox::currentIndexChanged, context, changed);
    QObject::connect(year, &QSpinBox::valueChanged, context, changed);
    QObject::connect(location, &QComboBox::currentIndexChanged, context, changed);
}

QComboBox *makeLocationChoice(QWidget *owner, TFrm_DataModule &dm, const QVariant &location) {
    auto *combo = new QComboBox(owner);
    combo->setObjectName(QStringLiteral("cbMevki"));
    ui::makeSearchable(combo);
    combo->addItem(QStringLiteral("Tüm Mevkiler"));
    auto st = dm.Database.statement(QStringLiteral("select PR_ID, PR_NAME from MEVKI order by PR_NAME"),
                                    dm.Transaction);
    st->open(dm.Transaction);
    while (st->fetch())
        combo->addItem(st->value(1).toString(), st->value(0));
    // Index 0 is "Tüm Mevkiler" and findData gives -1 for an unknown location; in both cases the
    // first entry stays chosen.
    if (const int i = combo->findData(location); location.isValid() && i > 0)
        combo->setCurrentIndex(i);
    return combo;
}

MonthLocationChoice makeMonthLocationChoice(QWidget *owner, TFrm_DataModule &dm, const Month &month,
                                            const QVariant &location) {
    MonthLocationChoice c;
    c.month = new QComboBox(owner);
    c.month->setObjectName(QStringLiteral("cbAy"));
    for (int m = 1; m <= 12; ++m)
        c.month->addItem(monthName(m), m);
    c.year = new QSpinBox(owner);
    c.year->setObjectName(QStringLiteral("edYil"));
    // Must come before setMonth: a spin box clamps to its range, which by default ends at 99.
    c.year->setRange(2000, 2999);
    c.year->setGroupSeparatorShown(false);
    c.setMonth(month);
    c.location = makeLocationChoice(owner, dm, location);
    c.layout = new QHBoxLayout;
    for (const auto &[text, widget] : {std::pair<QString, QWidget *>{QStringLiteral("&Ay"), c.month},
                                       std::pair<QString, QWidget *>{QStringLiteral("&Yıl"), c.year},
                                       std::pair<QString, QWidget *>{QStringLiteral("&Mevki"), c.location}}) {
        auto *label = new QLabel(text, owner);
        label->setBuddy(widget);
        c.layout->addWidget(label);
        c.layout->addWidget(widget, widget == c.location ? 1 : 0);
    }
    return c;
}

} // namespace lactora::quality
