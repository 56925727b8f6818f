#pragma once

#include "Month.h"
#include "Pricing.h"

#include <QStringList>
#include <optional>

namespace lactora::fb {
class Connection;
class Transaction;
} // namespace lactora::fb

// The dated pricing rules (KALITE_KURAL) with their hygiene classes (KALITE_SINIF).
namespace lactora::quality {

// The rule in force in a month: the one that starts latest on or before its first day.
std::optional<PricingRule> ruleInForce(fb::Connection &db, fb::Transaction &tr, const Month &month);

// Every rule, the oldest first.
QVector<PricingRule> allRules(fb::Connection &db, fb::Transaction &tr);

// What is wrong with a rule, one Turkish sentence each; empty when it can be stored.
QStringList checkRule(const PricingRule &rule);

// Stores a new rule with its classes in `tr` (the caller commits) and returns its key.
// Throws an Error with the sentences of checkRule when it is wrong.
QVariant addRule(fb::Connection &db, fb::Transaction &tr, const PricingRule &rule);

} // namespace lactora::quality
