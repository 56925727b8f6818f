/*
 * Checks, loads and stores the milk readings of a purchase and the monthly laboratory result of a
 * producer. Typed text passes through parseTyped, and saveReading checks the ranges again, so
 * values from other sources meet the same limits. Both use one table of limits, indexed by
 * measure. The database functions work in the caller's transaction and neither commit nor roll
 * back, which lets several calls succeed or fail together.
 */
#include "Readings.h"

#include "Error.h"
#include "Fb.h"

namespace lactora::quality {

namespace {

// The bounds are kept twice, as numbers for comparing and as texts for the message; a change to
// one must be made in the other.
struct Limits {
    QString caption;
    QString name; // in a sentence: "Yağ oranı"
    Decimal low, high;
    int decimals;
    QString lowText, highText;
};

// The same ranges as the checks of KALITE_OLCUM, in the order of Measure.
const Limits &limitsOf(Measure m) {
    // Looked up by the enum's numeric value, so the order of entries is binding. Bounds are given
    // as units and scale: Decimal(9, 1) is 0.9 and Decimal(11, 1) is 1.1.
    static const Limits limits[] = {
        {QStringLiteral("Yağ %"), QStringLiteral("Yağ oranı"), Decimal(0, 0), Decimal(15, 0), 2,
         QStringLiteral("0"), QStringLiteral("15")},
        {QStringLiteral("Protein %"), QStringLiteral("Protein oranı"), Decimal(0, 0), Decimal(10, 0), 2,
         QStringLiteral("0"), QStringLiteral("10")},
        {QStringLiteral("YKM %"), QStringLiteral("Yağsız kuru madde oranı"), Decimal(0, 0), Decimal(20, 0), 2,
         QStringLiteral("0"), QStringLiteral("20")},
        {QStringLiteral("Yoğunluk"), QStringLiteral("Yoğunluk"), Decimal(9, 1), Decimal(11, 1), 4,
         QStringLiteral("0,9"), QStringLiteral("1,1 g/ml")},
        {QStringLiteral("Su %"), QStringLiteral("Katılmış su oranı"), Decimal(0, 0), Decimal(100, 0), 2,
         QStringLiteral("0"), QStringLiteral("100")},
    };
    return limits[static_cast<int>(m)];
}

QString rangeSentence(const Limits &l) {
    return QStringLiteral("%1 %2 ile %3 arasında olmalıdır.").arg(l.name, l.lowText, l.highText);
}

// An empty result means the value is acceptable. A missing value passes, and both bounds belong to
// the range.
QString checkValue(Measure m, const std::optional<Decimal> &v) {
    const Limits &l = limitsOf(m);
    if (v && (*v < l.low || *v > l.high))
        return rangeSentence(l);
    return {};
}

QVariant param(const std::optional<Decimal> &v) {
    return v ? QVariant::fromValue(*v) : QVariant();
}

// The counterpart of param: null in the database and an absent value stand for each other, so an
// unmeasured reading never turns into zero.
std::optional<Decimal> value(const QVariant &v) {
    if (v.isNull())
        return std::nullopt;
    return v.value<Decimal>();
}

} // namespace

QString caption(Measure m) {
    return limitsOf(m).caption;
}

int decimals(Measure m) {
    return limitsOf(m).decimals;
}

// Returns an empty text on success, else the message to show. On an error `value` keeps what it
// held before; blank input is no error and clears it.
QString parseTyped(Measure m, const QString &text, std::optional<Decimal> &value) {
    const Limits &l = limitsOf(m);
    if (text.trimmed().isEmpty()) {
        value.reset();
        return {};
    }
    const std::optional<Decimal> typed = Decimal::parseInput(text);
    if (!typed)
        return QStringLiteral("%1 bir sayı olmalıdır (örnek: %2).")
            .arg(l.name, m == Measure::Density ? QStringLiteral("1,0310") : QStringLiteral("3,65"));
    if (*typed < l.low || *typed > l.high)
        return rangeSentence(l);
    // Excess digits are refused, not rounded away. With two decimals, 3,6 becomes 3.60 and
    // compares equal, while 3,655 differs from its rounded form and is rejected.
    const std::optional<Decimal> rounded = typed->rescaled(l.decimals);
    if (!rounded || *rounded != *typed)
        return QStringLiteral("%1 en çok %2 ondalık haneyle yazılır.").arg(l.name).arg(l.decimals);
    value = rounded;
    return {};
}

// Collects a message for every value out of range instead of stopping at the first, so all can be
// corrected together.
QStringList checkReading(const Reading &r) {
    QStringList wrong;
    for (const auto &[m, v] :
         {std::pair{Measure::Fat, r.fat}, std::pair{Measure::Protein, r.protein},
          std::pair{Measure::SolidsNotFat, r.solidsNotFat}, std::pair{Measure::Density, r.density},
          std::pair{Measure::AddedWater, r.addedWater}}) {
        const QString s = checkValue(m, v);
        if (!s.isEmpty())
            wrong << s;
    }
    return wrong;
}

// A purchase without a stored row gives an empty reading, the same as a row with five nulls;
// callers cannot tell the two apart.
Reading readingOf(fb::Connection &db, fb::Transaction &tr, const QVariant &purchaseId) {
    auto st = db.statement(QStringLiteral("select YAG, PROTEIN, YKM, YOGUNLUK, SU from KALITE_OLCUM "
                                          "where ALIS_ID = :ID"),
                           tr);
    st->setParam(QStringLiteral("ID"), purchaseId);
    st->open(tr);
    Reading r;
    if (st->fetch()) {
        r = {value(st->value(0)), value(st->value(1)), value(st->value(2)), value(st->value(3)),
             value(st->value(4))};
        st->closeCursor();
    }
    return r;
}

void saveReading(fb::Connection &db, fb::Transaction &tr, const QVariant &purchaseId,
                 const Reading &reading) {
    // Runs before any statement, so a refused reading leaves the stored one as it was.
    const QStringList wrong = checkReading(reading);
    if (!wrong.isEmpty())
        throw Error(wrong.join(QLatin1Char('\n')));
    // Clearing every value removes the row, so no row made up only of nulls is left behind.
    if (reading.isEmpty()) {
        auto del = db.statement(QStringLiteral("delete from KALITE_OLCUM where ALIS_ID = :ID"), tr);
        del->setParam(QStringLiteral("ID"), purchaseId);
        del->execute(tr);
        return;
    }
    // Matching on ALIS_ID lets one statement serve both a new and an existing reading. All five
    // columns are written, so an absent value overwrites a stored one with null; a caller with
    // only some of the values must merge first, as writeReadingImport does.
    auto st =
        db.statement(QStringLiteral("update or insert into KALITE_OLCUM (ALIS_ID, YAG, PROTEIN, YKM, "
                                    "YOGUNLUK, SU) values (:ID, :Y, :P, :K, :D, :S) matching (ALIS_ID)"),
                     tr);
    st->setParam(QStringLiteral("ID"), purchaseId);
    st->setParam(QStringLiteral("Y"), param(reading.fat));
    st->setParam(QStringLiteral("P"), param(reading.protein));
    st->setParam(QStringLiteral("K"), param(reading.solidsNotFat));
    st->setParam(QStringLiteral("D"), param(reading.density));
    st->setParam(QStringLiteral("S"), param(reading.addedWater));
    st->execute(tr);
}

// A null count stays absent, which sets no measurement apart from a count of zero. A null
// antibiotic field reads as no residue found.
LabResult labResultFrom(const QVariant &bacteria, const QVariant &somatic, const QVariant &antibiotic) {
    LabResult lab;
    if (!bacteria.isNull())
        lab.bacteria = bacteria.toLongLong();
    if (!somatic.isNull())
        lab.somatic = somatic.toLongLong();
    lab.antibiotic = antibiotic.toBool();
    return lab;
}

std::optional<LabResult> labResultOf(fb::Connection &db, fb::Transaction &tr, const QVariant &account,
                                     const Month &month) {
    auto st = db.statement(QStringLiteral("select BAKTERI, SOMATIK, ANTIBIYOTIK from KALITE_LAB "
                                          "where CARI_KART_ID = :C and YIL = :Y and AY = :A"),
                           tr);
    st->setParam(QStringLiteral("C"), account);
    st->setParam(QStringLiteral("Y"), month.year);
    st->setParam(QStringLiteral("A"), month.month);
    st->open(tr);
    // No row means no laboratory result at all, for which priceDifference leaves hygiene out. A
    // row with empty counts is still a result and does get a class.
    if (!st->fetch())
        return std::nullopt;
    const LabResult lab = labResultFrom(st->value(0), st->value(1), st->value(2));
    st->closeCursor();
    return lab;
}

void saveLabResult(fb::Connection &db, fb::Transaction &tr, const QVariant &account, const Month &month,
                   const LabResult &lab) {
    // Zero is accepted, and so is a missing count.
    if ((lab.bacteria && *lab.bacteria < 0) || (lab.somatic && *lab.somatic < 0))
        throw Error(QStringLiteral("Bakteri ve somatik hücre sayıları eksi olamaz."));
    // Both statements below go through this binding, so each has to contain all six parameter
    // names. The number of affected rows it returns decides whether the second one runs.
    const auto run = [&](const QString &sql) {
        auto st = db.statement(sql, tr);
        st->setParam(QStringLiteral("C"), account);
        st->setParam(QStringLiteral("Y"), month.year);
        st->setParam(QStringLiteral("A"), month.month);
        st->setParam(QStringLiteral("B"), lab.bacteria ? QVariant(*lab.bacteria) : QVariant());
        st->setParam(QStringLiteral("S"), lab.somatic ? QVariant(*lab.somatic) : QVariant());
        st->setParam(QStringLiteral("AB"), lab.antibiotic);
        st->execute(tr);
        return st->affectedRows();
    };
    // The update comes first so that an existing result keeps its ID. Only when it touches no row
    // is a new one inserted, with an ID from the generator.
    if (run(QStringLiteral("update KALITE_LAB set BAKTERI = :B, SOMATIK = :S, ANTIBIYOTIK = :AB "
                           "where CARI_KART_ID = :C and YIL = :Y and AY = :A")) == 0)
        run(QStringLiteral(
            "insert into KALITE_LAB (ID, CARI_KART_ID, YIL, AY, BAKTERI, SOMATIK, ANTIBIYOTIK) "
            "values (gen_id(GEN_KALITE_LAB_ID, 1), :C, :Y, :A, :B, :S, :AB)"));
}

} // namespace lactora::quality
