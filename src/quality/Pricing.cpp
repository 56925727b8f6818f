/*
 * Computes one producer's monthly price difference from his summed deliveries, his laboratory
 * result and the pricing rule. priceDifference first works out the averages and the hygiene class,
 * then either takes the whole net amount back or adds up the parts per litre and multiplies them
 * by the quantity. Nothing is stored between calls. Arithmetic that yields no value ends in an
 * exception, not in a wrong amount.
 */
#include "Pricing.h"

#include <stdexcept>

namespace lactora::quality {

namespace {

Decimal checked(const std::optional<Decimal> &d) {
    if (!d)
        throw std::overflow_error("Sayı çok büyük");
    return *d;
}

// Per litre for a reading against its base: the distance in tenths of a point times the
// amount for that side. A distance of 0.14 points is 1.4 tenths.
Decimal perTenth(const Decimal &average, const Decimal &base, const Decimal &above, const Decimal &below) {
    const Decimal distance = checked(average.minus(base));
    if (distance.isZero())
        return Decimal(0, 4);
    // Ten times the distance: the same units one decimal place less.
    const Decimal tenths(checked(distance.rescaled(2)).units(), 1);
    // The amounts are positive on both sides, so the sign comes from the distance: 3.45 against a
    // base of 3.60 is -1.5 tenths, and at 0.0400 below that gives -0.06 per litre.
    return checked(tenths.times(distance.isNegative() ? below : above));
}

// A limit is inclusive, and a count that was not measured passes it. A result with neither count
// therefore lands in the first class.
bool admits(const std::optional<qint64> &limit, const std::optional<qint64> &value) {
    return !limit || !value || *value <= *limit;
}

} // namespace

QString policyCode(AntibioticPolicy policy) {
    switch (policy) {
    case AntibioticPolicy::NoPremium:
        return QStringLiteral("P");
    case AntibioticPolicy::Penalty:
        return QStringLiteral("C");
    case AntibioticPolicy::Refused:
        return QStringLiteral("R");
    }
    return QStringLiteral("P");
}

// Surrounding blanks are ignored but case counts; an unknown code gives none, leaving the caller
// to decide.
std::optional<AntibioticPolicy> policyFromCode(const QString &code) {
    const QString c = code.trimmed();
    if (c == QStringLiteral("P"))
        return AntibioticPolicy::NoPremium;
    if (c == QStringLiteral("C"))
        return AntibioticPolicy::Penalty;
    if (c == QStringLiteral("R"))
        return AntibioticPolicy::Refused;
    return std::nullopt;
}

std::optional<Decimal> weightedAverage(const Decimal &weighted, const Decimal &quantity) {
    if (quantity.isZero())
        return std::nullopt;
    return checked(weighted.dividedBy(quantity, 2));
}

int hygieneClassOf(const PricingRule &rule, const LabResult &lab) {
    for (int i = 0; i < rule.classes.size(); ++i) {
        const HygieneClass &c = rule.classes[i];
        // Both counts must fit: with limits of 100000 and 400000, a result of 90000 and 450000
        // moves on to the next class.
        if (admits(c.maxBacteria, lab.bacteria) && admits(c.maxSomatic, lab.somatic))
            return i;
    }
    return static_cast<int>(rule.classes.size()) - 1;
}

Difference priceDifference(const PricingRule &rule, const Deliveries &deliveries,
                           const std::optional<LabResult> &lab) {
    Difference d;
    d.fat = weightedAverage(deliveries.fatWeighted, deliveries.fatQuantity);
    d.protein = weightedAverage(deliveries.proteinWeighted, deliveries.proteinQuantity);
    if (lab) {
        d.hygieneClass = hygieneClassOf(rule, *lab);
        if (d.hygieneClass >= 0)
            d.className = rule.classes[d.hygieneClass].name;
        d.antibiotic = lab->antibiotic;
    }
    // Decided before any part is priced, so the parts stay zero while the averages and class are
    // still reported. A net of 15000.00 for 1000 litres gives a total of -15000.00 and -15 per
    // litre.
    if (d.antibiotic && rule.antibiotic == AntibioticPolicy::Refused) {
        d.refused = true;
        d.total = Decimal(-deliveries.net.units(), deliveries.net.scale());
        if (!deliveries.quantity.isZero())
            d.perLitre = checked(d.total.dividedBy(deliveries.quantity, 6));
        return d;
    }
    if (d.fat)
        d.fatPerLitre = perTenth(*d.fat, rule.baseFat, rule.fatAbove, rule.fatBelow);
    if (d.protein)
        d.proteinPerLitre = perTenth(*d.protein, rule.baseProtein, rule.proteinAbove, rule.proteinBelow);
    if (d.hygieneClass >= 0)
        d.hygienePerLitre = rule.classes[d.hygieneClass].perLitre;
    if (d.antibiotic) {
        // Premiums are dropped under every policy; the penalty comes on top of that.
        for (Decimal *part : {&d.fatPerLitre, &d.proteinPerLitre, &d.hygienePerLitre})
            if (!part->isNegative())
                *part = Decimal(0, 4);
        if (rule.antibiotic == AntibioticPolicy::Penalty)
            d.antibioticPerLitre = Decimal(-rule.antibioticPenalty.units(), rule.antibioticPenalty.scale());
    }
    const Decimal sum = d.fatPerLitre + d.proteinPerLitre + d.hygienePerLitre + d.antibioticPerLitre;
    d.perLitre = checked(sum.rescaled(6));
    // Only the final product is rounded to two decimals: fat at +0.07 and protein at -0.02 make
    // 0.05 per litre, or 50.00 for 1000 litres.
    d.total = checked(checked(deliveries.quantity.times(d.perLitre)).rescaled(2));
    return d;
}

} // namespace lactora::quality
