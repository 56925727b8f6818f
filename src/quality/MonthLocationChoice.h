#pragma once

#include "Month.h"

#include <QVariant>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QSpinBox;
class QWidget;

namespace lactora {

class TFrm_DataModule;

namespace quality {

// The month, year and location fields at the top of the windows that work on one month of a
// location's producers; "Tüm Mevkiler" (no location) first.
struct MonthLocationChoice {
    QComboBox *month = nullptr;
    QSpinBox *year = nullptr;
    QComboBox *location = nullptr;
    QHBoxLayout *layout = nullptr; // the labelled fields, for the window to add its buttons to

    Month chosenMonth() const;
    QVariant chosenLocation() const;
    void setMonth(const Month &month);
    // Runs `changed` whenever another month or location is chosen.
    void onChanged(QObject *context, const std::function<void()> &changed) const;
};

// The locations to choose from, the given one chosen.
QComboBox *makeLocationChoice(QWidget *owner, TFrm_DataModule &dm, const QVariant &location);

MonthLocationChoice makeMonthLocationChoice(QWidget *owner, TFrm_DataModule &dm, const Month &month,
                                            const QVariant &location);

} // namespace quality
} // namespace lactora
