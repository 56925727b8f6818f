/*
 * Loads and stores the dated pricing rules and the hygiene classes that belong to them. A rule is
 * read in two steps, its own row first and then its classes by the rule's key. Storing follows the
 * same order after the rule has passed its checks and no other rule starts on the same day. All
 * statements run in the caller's transaction and nothing is committed here, so a rule and its
 * classes stand or fall together.
 */
#include "Rules.h"

#include "Error.h"
#include "Fb.h"

namespace lactora::quality {

namespace {

// A null column becomes zero at the given scale, so a loaded rule has a number in each amount.
Decimal dec(const QVariant &v, int scale) {
    return v.isNull() ? Decimal(0, scale) : v.value<Decimal>();
}

// Keeps null apart from zero: a null column gives no limit, while a stored 0 is a real limit of 0.
// countParam does the reverse when writing.
std::optional<qint64> count(const QVariant &v) {
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

QVariant countParam(const std::optional<qint64> &v) {
    return v ? QVariant(*v) : QVariant();
}

// The order is binding: ruleFromRow reads these columns by position, 0 to 10, and the values list
// in addRule follows the same sequence. A new column has to be added in all three places.
const QString kRuleColumns = QStringLiteral(
    "ID, BASLANGIC, YAG_BAZ, PROTEIN_BAZ, YAG_PRIM, YAG_KESINTI, PROTEIN_PRIM, PROTEIN_KESINTI, "
    "ANTIBIYOTIK, ANTIBIYOTIK_CEZA, ACIKLAMA");

PricingRule ruleFromRow(const fb::Statement &st) {
    PricingRule r;
    r.id = st.value(0);
    r.from = st.value(1).toDate();
    r.baseFat = dec(st.value(2), 2);
    r.baseProtein = dec(st.value(3), 2);
    r.fatAbove = dec(st.value(4), 4);
    r.fatBelow = dec(st.value(5), 4);
    r.proteinAbove = dec(st.value(6), 4);
    r.proteinBelow = dec(st.value(7), 4);
    // A code that policyFromCode does not recognise is read as NoPremium instead of stopping the
    // load.
    r.antibiotic = policyFromCode(st.value(8).toString()).value_or(AntibioticPolicy::NoPremium);
    r.antibioticPenalty = dec(st.value(9), 4);
    r.note = st.value(10).toString();
    return r;
}

// Needs rule.id to be set and appends to rule.classes. Sorting by SIRA brings the classes back in
// the order addRule stored them.
void readClasses(fb::Connection &db, fb::Transaction &tr, PricingRule &rule) {
    auto st = db.statement(QStringLiteral("select ADI, BAKTERI_UST, SOMATIK_UST, FARK from KALITE_SINIF "
                                          "where KURAL_ID = :K order by SIRA"),
                           tr);
    st->setParam(QStringLiteral("K"), rule.id);
    st->open(tr);
    while (st->fetch())
        rule.classes.push_back(
            {st->value(0).toString(), count(st->value(1)), count(st->value(2)), dec(st->value(3), 4)});
}

// Both bounds are included, so a base fat of exactly 0 or 15 passes.
bool within(const Decimal &v, int low, int high) {
    return v >= Decimal::fromInt(low) && v <= Decimal::fromInt(high);
}

} // namespace

std::optional<PricingRule> ruleInForce(fb::Connection &db, fb::Transaction &tr, const Month &month) {
    // With rules starting on 1 January and 1 April, March gets the January rule and April the
    // April one, because the latest start not after the month's first day sorts to the top.
    auto st = db.statement(QStringLiteral("select first 1 %1 from KALITE_KURAL where BASLANGIC <= :T "
                                          "order by BASLANGIC desc")
                               .arg(kRuleColumns),
                           tr);
    st->setParam(QStringLiteral("T"), month.first());
    st->open(tr);
    if (!st->fetch())
        return std::nullopt;
    PricingRule rule = ruleFromRow(*st);
    st->closeCursor();
    readClasses(db, tr, rule);
    return rule;
}

QVector<PricingRule> allRules(fb::Connection &db, fb::Transaction &tr) {
    auto st =
        db.statement(QStringLiteral("select %1 from KALITE_KURAL order by BASLANGIC").arg(kRuleColumns), tr);
    st->open(tr);
    QVector<PricingRule> rules;
    while (st->fetch())
        rules.push_back(ruleFromRow(*st));
    // The classes are read only after the loop over the rules has ended, with one query per rule.
    for (PricingRule &r : rules)
        readClasses(db, tr, r);
    return rules;
}

QStringList checkRule(const PricingRule &rule) {
    QStringList wrong;
    // ruleInForce compares the start with the first day of a month, so a rule dated 15 March would
    // not apply until April.
    if (!rule.from.isValid() || rule.from.day() != 1)
        wrong << QStringLiteral("Kuralın başlangıcı bir ayın ilk günü olmalıdır.");
    if (!within(rule.baseFat, 0, 15))
        wrong << QStringLiteral("Baz yağ oranı 0 ile 15 arasında olmalıdır.");
    if (!within(rule.baseProtein, 0, 10))
        wrong << QStringLiteral("Baz protein oranı 0 ile 10 arasında olmalıdır.");
    // The five amounts share one sentence, so the loop stops at the first negative one.
    for (const Decimal &amount :
         {rule.fatAbove, rule.fatBelow, rule.proteinAbove, rule.proteinBelow, rule.antibioticPenalty})
        if (amount.isNegative()) {
            wrong << QStringLiteral("Prim, kesinti ve ceza tutarları eksi olamaz; yönü sütunu belirler.");
            break;
        }
    // An absent limit is not checked. The perLitre of a class may be negative, unlike the amounts
    // above.
    for (int i = 0; i < rule.classes.size(); ++i) {
        const HygieneClass &c = rule.classes[i];
        if (c.name.trimmed().isEmpty())
            wrong << QStringLiteral("%1. hijyen sınıfının adı boş.").arg(i + 1);
        if ((c.maxBacteria && *c.maxBacteria < 0) || (c.maxSomatic && *c.maxSomatic < 0))
            wrong << QStringLiteral("%1. hijyen sınıfının sınırları eksi olamaz.").arg(i + 1);
    }
    return wrong;
}

QVariant addRule(fb::Connection &db, fb::Transaction &tr, const PricingRule &rule) {
    const QStringList wrong = checkRule(rule);
    if (!wrong.isEmpty())
        throw Error(wrong.join(QLatin1Char('\n')));
    // Two rules with the same start would leave ruleInForce no way to choose between them.
    auto same = db.statement(QStringLiteral("select 1 from KALITE_KURAL where BASLANGIC = :B"), tr);
    same->setParam(QStringLiteral("B"), rule.from);
    same->open(tr);
    const bool exists = same->fetch();
    same->closeCursor();
    if (exists)
        throw Error(
            QStringLiteral("%1 ayından başlayan bir kural zaten var; aynı aydan ikinci kural eklenemez.")
                .arg(Month::of(rule.from).title()));
    // The key is drawn before the insert because the class rows need it as KURAL_ID and the caller
    // gets it back. A generator does not roll back, so an abandoned insert leaves a gap in the
    // keys.
    auto key = db.statement(QStringLiteral("select gen_id(GEN_KALITE_KURAL_ID, 1) from rdb$database"), tr);
    key->execute(tr);
    const QVariant id = key->value(0);
    auto st = db.statement(
        QStringLiteral("insert into KALITE_KURAL (%1) values (:ID, :B, :YB, :PB, :YP, :YK, :PP, :PK, :A, "
                       ":AC, :N)")
            .arg(kRuleColumns),
        tr);
    st->setParam(QStringLiteral("ID"), id);
    st->setParam(QStringLiteral("B"), rule.from);
    st->setParam(QStringLiteral("YB"), QVariant::fromValue(rule.baseFat));
    st->setParam(QStringLiteral("PB"), QVariant::fromValue(rule.baseProtein));
    st->setParam(QStringLiteral("YP"), QVariant::fromValue(rule.fatAbove));
    st->setParam(QStringLiteral("YK"), QVariant::fromValue(rule.fatBelow));
    st->setParam(QStringLiteral("PP"), QVariant::fromValue(rule.proteinAbove));
    st->setParam(QStringLiteral("PK"), QVariant::fromValue(rule.proteinBelow));
    st->setParam(QStringLiteral("A"), policyCode(rule.antibiotic));
    st->setParam(QStringLiteral("AC"), QVariant::fromValue(rule.antibioticPenalty));
    // An empty note is stored as null, which ruleFromRow turns back into an empty string.
    st->setParam(QStringLiteral("N"), rule.note.isEmpty() ? QVariant() : QVariant(rule.note));
    st->execute(tr);
    auto cls = db.statement(QStringLiteral("insert into KALITE_SINIF (ID, KURAL_ID, SIRA, ADI, BAKTERI_UST, "
                                           "SOMATIK_UST, FARK) values (gen_id(GEN_KALITE_SINIF_ID, 1), :K, "
                                           ":S, :A, :B, :SO, :F)"),
                            tr);
    // One statement serves all the classes, with each parameter set anew for every row. SIRA
    // counts from 1 in the order of the vector.
    for (int i = 0; i < rule.classes.size(); ++i) {
        const HygieneClass &c = rule.classes[i];
        cls->setParam(QStringLiteral("K"), id);
        cls->setParam(QStringLiteral("S"), i + 1);
        cls->setParam(QStringLiteral("A"), c.name.trimmed());
        cls->setParam(QStringLiteral("B"), countParam(c.maxBacteria));
        cls->setParam(QStringLiteral("SO"), countParam(c.maxSomatic));
        cls->setParam(QStringLiteral("F"), QVariant::fromValue(c.perLitre));
        cls->execute(tr);
    }
    return id;
}

} // namespace lactora::quality
