#pragma once

#include "Decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

// The price difference that milk's quality earns: fat and protein against the rule's base,
// the hygiene class of the laboratory's result, and what a positive antibiotic test does.
// Pure computation on exact decimals; reading and writing live beside it.
namespace lactora::quality {

enum class AntibioticPolicy {
    NoPremium, // 'P': premiums are dropped, deductions stay
    Penalty,   // 'C': a penalty per litre on top
    Refused,   // 'R': the month's milk is not paid
};

// Codes of KALITE_KURAL.ANTIBIYOTIK.
QString policyCode(AntibioticPolicy policy);
std::optional<AntibioticPolicy> policyFromCode(const QString &code);

struct HygieneClass {
    QString name;
    std::optional<qint64> maxBacteria; // cfu/ml; none: no limit
    std::optional<qint64> maxSomatic;  // cells/ml; none: no limit
    Decimal perLitre{0, 4};            // premium positive, penalty negative
};

struct PricingRule {
    QVariant id;
    QDate from; // the first day of the month it applies from
    Decimal baseFat{360, 2};
    Decimal baseProtein{320, 2};
    // Per litre and per 0.1 point above (premium) or below (deduction), all positive.
    Decimal fatAbove{0, 4}, fatBelow{0, 4}, proteinAbove{0, 4}, proteinBelow{0, 4};
    AntibioticPolicy antibiotic = AntibioticPolicy::NoPremium;
    Decimal antibioticPenalty{0, 4};
    QString note;
    QVector<HygieneClass> classes; // best first
};

struct LabResult {
    std::optional<qint64> bacteria; // total bacteria, cfu/ml
    std::optional<qint64> somatic;  // somatic cells, /ml
    bool antibiotic = false;        // residue found
};

// A producer's deliveries of a month, summed: every purchase's quantity and net amount, and
// for fat and protein the quantity that has a reading and the quantity times the reading.
struct Deliveries {
    Decimal quantity{0, 4};
    Decimal net{0, 2};
    Decimal fatQuantity{0, 4};
    Decimal fatWeighted{0, 6};
    Decimal proteinQuantity{0, 4};
    Decimal proteinWeighted{0, 6};
};

struct Difference {
    std::optional<Decimal> fat;     // quantity-weighted, 2 decimals; none without readings
    std::optional<Decimal> protein; // the same
    int hygieneClass = -1;          // index into the rule's classes; -1 without a result
    QString className;              // its name, empty without a result
    bool antibiotic = false;
    bool refused = false; // the antibiotic policy refused the month's milk
    // Per litre, exact; the total is their sum times the quantity, to the kuruş.
    Decimal fatPerLitre{0, 4};
    Decimal proteinPerLitre{0, 4};
    Decimal hygienePerLitre{0, 4};
    Decimal antibioticPerLitre{0, 4};
    Decimal perLitre{0, 6};
    Decimal total{0, 2};
};

// Quantity-weighted average to 2 decimals, halves away from zero; none for no quantity.
std::optional<Decimal> weightedAverage(const Decimal &weighted, const Decimal &quantity);

// The class of a laboratory result: the first whose limits admit it, else the last; -1 for
// a rule without classes.
int hygieneClassOf(const PricingRule &rule, const LabResult &lab);

// The month's difference of one producer under the rule. Without readings fat and protein
// earn nothing, without a laboratory result hygiene earns nothing. A refused month takes
// back the net amount of its purchases.
Difference priceDifference(const PricingRule &rule, const Deliveries &deliveries,
                           const std::optional<LabResult> &lab);

} // namespace lactora::quality
