// Milk quality on real company databases: the weighted averages, hygiene classes and
// differences of a table of cases against figures this test computes in whole units; the
// rule in force as it changes within a year; the refusals; posting a month and taking it back
// as "Toplamlar" shows the balances; what a posted month protects; older databases.
#include "AnalyserSettings.h"
#include "ChangeHistory.h"
#include "Clock.h"
#include "Decimal.h"
#include "Fb.h"
#include "Issuing.h"
#include "MonthEnd.h"
#include "QualitySchema.h"
#include "Readings.h"
#include "Rules.h"
#include "SchemaFiles.h"
#include "Settings.h"
#include "SqlHelper.h"
#include "SqlScript.h"
#include "TFrm_Toplam.h"
#include "TcKimlikNo.h"
#include "TestInstallation.h"
#include "XmlSchema.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>

using namespace lactora;
using namespace lactora::quality;

namespace {

// ---- The reference: the same rules in whole units (hundredths of a point, ten-thousandths
// of a lira per litre and per litre quantity), computed without the program's code.

struct RefClass {
    // A milk result belongs to a class when neither count is over its limit; the classes of a rule
    // are tried in their order, so the strictest has to stand first.
    QString name;
    qint64 maxBacteria; // -1: no limit
    qint64 maxSomatic;
    // Below zero it is a deduction: -2000 takes 0.20 TL off each litre.
    qint64 perLitre; // 1e-4 TL
};

// Every amount is a whole number, so the expected figures are exact until roundHalfAway is called.
// The penalty counts under policy 'C' only.
struct RefRule {
    QDate from;
    qint64 baseFat, baseProtein;                           // hundredths of a point
    qint64 fatAbove, fatBelow, proteinAbove, proteinBelow; // 1e-4 TL per litre and 0.1 point
    char policy;                                           // 'P', 'C', 'R'
    qint64 penalty;                                        // 1e-4 TL per litre
    QVector<RefClass> classes;
};

const QVector<RefRule> &refRules() {
    // Kept in ascending order of their first month, which refRuleFor relies on. initTestCase puts
    // the same rules into the company through toRule, so program and reference work from one
    // table.
    static const QVector<RefRule> rules = {
        {QDate(2026, 1, 1),
         360,
         320,
         500,
         700,
         800,
         600,
         'C',
         5000,
         {{"1. Sınıf", 100000, 400000, 1500}, {"2. Sınıf", 400000, 500000, 0}, {"3. Sınıf", -1, -1, -2000}}},
        // From July on: lower bases, other amounts, no catch-all class, no premium on antibiotics.
        {QDate(2026, 7, 1),
         350,
         310,
         400,
         400,
         500,
         500,
         'P',
         0,
         {{"A", 50000, 250000, 2000}, {"B", 300000, 400000, -500}}},
        // From October on: milk with antibiotics is refused.
        {QDate(2026, 10, 1),
         350,
         310,
         400,
         400,
         500,
         500,
         'R',
         0,
         {{"A", 50000, 250000, 2000}, {"B", 300000, 400000, -500}}},
    };
    return rules;
}

// Gives the program the reference's rule: 360 at scale 2 becomes 3.60 and 500 at scale 4 becomes
// 0.0500.
PricingRule toRule(const RefRule &r) {
    PricingRule p;
    p.from = r.from;
    p.baseFat = Decimal(r.baseFat, 2);
    p.baseProtein = Decimal(r.baseProtein, 2);
    p.fatAbove = Decimal(r.fatAbove, 4);
    p.fatBelow = Decimal(r.fatBelow, 4);
    p.proteinAbove = Decimal(r.proteinAbove, 4);
    p.proteinBelow = Decimal(r.proteinBelow, 4);
    // The result is dereferenced unchecked, so a letter added to refRules must be one that
    // policyFromCode knows.
    p.antibiotic = *policyFromCode(QString(QChar::fromLatin1(r.policy)));
    p.antibioticPenalty = Decimal(r.penalty, 4);
    // The -1 that stands for no limit here becomes an empty optional there; a plain -1 would be a
    // limit that no count can meet.
    for (const RefClass &c : r.classes)
        p.classes.push_back({c.name, c.maxBacteria < 0 ? std::nullopt : std::optional<qint64>(c.maxBacteria),
                             c.maxSomatic < 0 ? std::nullopt : std::optional<qint64>(c.maxSomatic),
                             Decimal(c.perLitre, 4)});
    return p;
}

// The last rule that has begun by the month wins, as the loop overwrites earlier finds: June 2026
// gives the January rule, February 2027 the October one. The month must not lie before January
// 2026, since there is then no rule to return.
const RefRule &refRuleFor(const QDate &month) {
    const RefRule *found = nullptr;
    for (const RefRule &r : refRules())
        if (r.from <= month)
            found = &r;
    return *found;
}

// Integer division with halves going away from zero: 7/2 gives 4 and -7/2 gives -4. The
// denominator must be positive.
qint64 roundHalfAway(qint64 num, qint64 den) {
    const qint64 q = num / den, r = num % den;
    // The direction comes from num and not from q, because q is already 0 for -1/2, which has to
    // become -1.
    return 2 * (r < 0 ? -r : r) >= den ? q + (num < 0 ? -1 : 1) : q;
}

// "250,5" as ten-thousandths, "3,74" as hundredths: the digits read by hand.
qint64 units(const QString &text, int scale) {
    // With scale 4, "250,5" gives 250 and "5", padded to "5000": 2500000 + 5000 = 2505000. The
    // text must be non-negative and have no more decimals than the scale, as the padding never
    // shortens.
    const QStringList parts = text.split(u',');
    QString fraction = parts.size() > 1 ? parts[1] : QString();
    fraction = fraction.leftJustified(scale, u'0');
    return parts[0].toLongLong() * qint64(std::pow(10, scale)) + fraction.toLongLong();
}

QString hundredths(qint64 v) {
    // The fraction is padded to two digits, so 305 gives "3.05" and not "3.5". The form has to
    // match Decimal::toString, with which it is compared as text.
    return QStringLiteral("%1.%2").arg(v / 100).arg(v % 100, 2, 10, QChar(u'0'));
}

struct Expected {
    QString fat, protein, className; // "" when none
    Decimal perLitre;
    Decimal total;
};

// Deliveries as "quantity;fat;protein" (either reading may be empty); the laboratory result
// as "bacteria;somatic;antibiotic(0/1)" or empty. The product costs 10 TL, with 1 % stopaj.
Expected reference(const QDate &month, const QStringList &deliveries, const QString &lab) {
    // Sums the deliveries first, then prices the averages, the hygiene class and the antibiotic
    // finding per litre, and multiplies by the whole quantity at the end. Refused milk leaves
    // early with a total of its own.
    const RefRule &rule = refRuleFor(month);
    qint64 quantity = 0, fatQ = 0, fatW = 0, protQ = 0, protW = 0, netKurus = 0;
    for (const QString &d : deliveries) {
        const QStringList f = d.split(u';');
        const qint64 q = units(f[0], 4);
        quantity += q;
        // Amount and stopaj are rounded for each delivery and only then added up. 33,3 litres make
        // 33300 kuruş, less 333, which leaves 32967.
        const qint64 amount = roundHalfAway(q * 1000, 10000); // kuruş at 10 TL
        netKurus += amount - roundHalfAway(amount, 100);      // 1 % stopaj
        // A delivery without a reading stays out of the average's weight but remains in quantity,
        // so the difference found on the measured milk is paid for all of it.
        if (!f[1].isEmpty()) {
            fatQ += q;
            fatW += q * units(f[1], 2);
        }
        if (!f[2].isEmpty()) {
            protQ += q;
            protW += q * units(f[2], 2);
        }
    }
    Expected e;
    qint64 fat = 0, protein = 0, hygiene = 0, antibiotic = 0; // 1e-5 TL per litre
    bool hasAntibiotic = false;
    // Both arguments are hundredths of a point. An average of 373 over a base of 360 at 500 gives
    // 13 * 500 = 6500, which is 0.065 TL per litre; an average equal to the base gives 0 either
    // way.
    const auto side = [](qint64 avg, qint64 base, qint64 above, qint64 below) {
        // (avg - base) hundredths are (avg - base) / 10 tenths: times the amount in 1e-4 TL
        // gives 1e-5 TL.
        return (avg - base) * (avg >= base ? above : below);
    };
    if (fatQ > 0) {
        // The average is rounded to hundredths before it is compared with the base, so the
        // rounding itself moves money: 360.5 counts as 361.
        const qint64 avg = roundHalfAway(fatW, fatQ);
        e.fat = hundredths(avg);
        fat = side(avg, rule.baseFat, rule.fatAbove, rule.fatBelow);
    }
    if (protQ > 0) {
        const qint64 avg = roundHalfAway(protW, protQ);
        e.protein = hundredths(avg);
        protein = side(avg, rule.baseProtein, rule.proteinAbove, rule.proteinBelow);
    }
    if (!lab.isEmpty()) {
        const QStringList l = lab.split(u';');
        const qint64 bacteria = l[0].toLongLong(), somatic = l[1].toLongLong();
        hasAntibiotic = l[2] == QStringLiteral("1");
        // Starts from the last class, which therefore also takes milk that fits none. The rules
        // from July on need this, as their last class has limits.
        int cls = int(rule.classes.size()) - 1;
        for (int i = 0; i < rule.classes.size(); ++i) {
            const RefClass &c = rule.classes[i];
            // The limits belong to the class: 100000 bacteria and 400000 somatic cells are still
            // first class under the January rule. Both counts must fit; one good count does not
            // make up for the other.
            if ((c.maxBacteria < 0 || bacteria <= c.maxBacteria) &&
                (c.maxSomatic < 0 || somatic <= c.maxSomatic)) {
                cls = i;
                break;
            }
        }
        e.className = rule.classes[cls].name;
        // From 1e-4 to 1e-5 TL, the unit that side() gives, so that the parts can be added.
        hygiene = rule.classes[cls].perLitre * 10;
    }
    // Refusal takes back the month's whole net amount whatever the readings say. The averages and
    // the class are already set by now, since the preview is expected to show them for refused
    // milk too.
    if (hasAntibiotic && rule.policy == 'R') {
        e.total = Decimal(-netKurus, 2);
        // Kuruş over ten-thousandths of a litre, times 100000000, gives millionths of a lira:
        // -131967 kuruş on 133.3 litres is -9.900000 TL per litre.
        e.perLitre = Decimal(roundHalfAway(-netKurus * 100000000, quantity), 6);
        return e;
    }
    if (hasAntibiotic) {
        // With antibiotics, premiums fall to zero while deductions stay. Policy 'P' ends there;
        // 'C' adds the penalty on top.
        fat = std::min<qint64>(fat, 0);
        protein = std::min<qint64>(protein, 0);
        hygiene = std::min<qint64>(hygiene, 0);
        if (rule.policy == 'C')
            antibiotic = -rule.penalty * 10;
    }
    const qint64 perLitre = fat + protein + hygiene + antibiotic;
    // Not rounded, since five decimals hold every possible sum of the parts. Only the total is
    // rounded, once.
    e.perLitre = Decimal(perLitre, 5);
    e.total = Decimal(roundHalfAway(quantity * perLitre, 10000000), 2); // 1e-4 × 1e-5 → kuruş
    return e;
}

// An average that does not exist becomes empty text, which is how Expected marks it, so both cases
// can be compared in one QCOMPARE.
QString text(const std::optional<Decimal> &d) {
    return d ? d->toString() : QString();
}

} // namespace

// The test functions share one company and run in the order they are declared. What one of them
// commits is there for the next, so each uses a location or month of its own and takes back the
// months it posts.
class TestQuality : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestInstallation> inst;
    // A connection of the test's own to the company that inst has open as well. What is written
    // here has to be committed before the windows of inst can show it.
    fb::Connection db;
    // Both counters run on through the whole test, so no case meets another's rows. Right after
    // addDeliveries, nextPurchase - 1 is the last purchase added.
    int nextAccount = 100;
    int nextPurchase = 1000;

    QString companyName() const {
        return settings::companyDatabaseName(inst->databases().settings().directory, QStringLiteral("DEMO"));
    }
    // Commits at once, because preview, post and balance do not work in this transaction and would
    // not see the rows otherwise.
    void exec(const QString &sql, const QVariantMap &params = {}) {
        fb::Transaction tr(db);
        test::Sql(db, tr).exec(sql, params);
        tr.commit();
    }
    // Opens a new transaction for every read, so it sees what the calls before it have committed.
    QVariant scalar(const QString &sql, const QVariantMap &params = {}) {
        fb::Transaction tr(db);
        const QVariant v = test::Sql(db, tr).scalar(sql, params);
        tr.commit();
        return v;
    }
    // The location decides which preview and which posting cover the producer, including those of
    // a location above it.
    int addProducer(int location, const QString &name) {
        const int id = nextAccount++;
        exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (:ID, :L, :U)",
             {{"ID", id}, {"L", location}, {"U", name}});
        return id;
    }
    // "quantity;fat;protein" on a day of the month.
    void addDeliveries(int account, const QDate &month, const QStringList &deliveries) {
        // month must be the first of a month. The first delivery falls on the 2nd, and the
        // remainder keeps long lists inside the month: in a month of 30 days the 30th delivery
        // falls on the 1st.
        int day = 1;
        for (const QString &d : deliveries) {
            const QStringList f = d.split(u';');
            const int id = nextPurchase++;
            // ISLEM 1 marks a delivery, while the movements of a posted difference carry 2. No
            // price is given here; the expected amounts rest on the 10 TL and 1 % that
            // initTestCase sets up.
            exec("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, STOK_KART_ID, MIKTAR) values (:ID, 1, "
                 ":T, :C, 1, "
                 ":Q)",
                 {{"ID", id},
                  {"T", month.addDays(day++ % month.daysInMonth())},
                  {"C", account},
                  {"Q", QVariant::fromValue(*Decimal::parseInput(f[0]))}});
            // Without either reading there is no row at all; with one of them the other is stored
            // as null, not as zero, which would pull the average down.
            if (!f[1].isEmpty() || !f[2].isEmpty())
                exec("insert into KALITE_OLCUM (ALIS_ID, YAG, PROTEIN) values (:ID, :Y, :P)",
                     {{"ID", id},
                      {"Y", f[1].isEmpty() ? QVariant() : QVariant::fromValue(*Decimal::parseInput(f[1]))},
                      {"P", f[2].isEmpty() ? QVariant() : QVariant::fromValue(*Decimal::parseInput(f[2]))}});
        }
    }
    void addLab(int account, const QDate &month, const QString &lab) {
        if (lab.isEmpty())
            return;
        // An empty text has left no row, which is not the same as a good result: the producer then
        // has no class and no hygiene amount.
        const QStringList l = lab.split(u';');
        exec("insert into KALITE_LAB (ID, CARI_KART_ID, YIL, AY, BAKTERI, SOMATIK, ANTIBIYOTIK) values "
             "(gen_id(GEN_KALITE_LAB_ID, 1), :C, :Y, :A, :B, :S, :AB)",
             {{"C", account},
              {"Y", month.year()},
              {"A", month.month()},
              {"B", l[0].toLongLong()},
              {"S", l[1].toLongLong()},
              {"AB", l[2] == "1"}});
    }
    int differenceMovements() {
        // Differences in the producer's favour are in ALIS, those against him in SATIS. The count
        // covers the whole company, so an expected 0 also needs every earlier test function to
        // have taken its months back.
        return scalar("select (select count(*) from ALIS where ACIKLAMA starting with 'Kalite Farkı') + "
                      "(select count(*) from SATIS where ACIKLAMA starting with 'Kalite Farkı') from "
                      "rdb$database")
            .toInt();
    }
    // The overall balance "Toplamlar" shows for the account.
    Decimal balance(int account) {
        // The queries have to run before the window is made: the window is given only the context
        // and not the account or the period.
        TFrm_Toplam::runQueries(inst->dm(), account, QDate(2026, 1, 1), QDate(2026, 12, 31));
        TFrm_Toplam w(inst->context());
        w.show();
        return w.overallBalance();
    }
    // Gives the message of the refusal, or empty text when the action went through, so a missing
    // refusal fails the contains() of the caller. Exceptions of types other than Error are passed
    // on.
    template <typename F> QString refusalOf(F &&action) {
        try {
            action();
        } catch (const Error &e) {
            return e.message();
        }
        return QString();
    }

private slots:
    void initTestCase() {
        registerDecimalType();
        // November 2026 is over, December is not.
        clock::setNow(QDateTime(QDate(2026, 12, 5), QTime(10, 15)));
        inst = std::make_unique<test::TestInstallation>();
        // Stopaj is the only deduction that is not zero, because reference() takes off 1 % and
        // nothing else.
        inst->company(
            "insert into TANIMLAR (ID, STOPAJ, BORSA, FON, BAGKUR, SSDF, DIGER) values (1, 1, 0, 0, 0, "
            "0, 0)");
        inst->company(
            "insert into STOK_KART (ID, STOK_ADI, BIRIM, BIRIM_FIYAT) values (1, 'İNEK SÜTÜ', 'LT', 10)");
        // 21 lies below 20, so posting 20 also covers its producers. 40 stays without producers
        // for the refusal of a month with no purchases.
        for (const char *location :
             {"(10, -1, 'Vakalar')", "(20, -1, 'Çamlıca')", "(21, 20, 'Çamlıca Toplama')",
              "(30, -1, 'Korunan')", "(40, -1, 'Boş Köy')", "(50, -1, 'Makbuzlu Köy')"})
            inst->company(
                QStringLiteral("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values %1").arg(location));
        inst->openAll();
        const DatabaseSettings &s = inst->databases().settings();
        db.open(companyName(), s.user, s.password);
        fb::Transaction tr(db);
        // Committed for the whole run; the later functions count on exactly these three rules
        // being in force.
        for (const RefRule &r : refRules())
            addRule(db, tr, toRule(r));
        tr.commit();
    }
    void cleanupTestCase() {
        // Closed before inst goes, as it is connected to a database of that installation.
        db.close();
        inst.reset();
        clock::setNow({});
    }

    void ruleInForceFollowsTheMonth_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QDate>("from"); // invalid: none
        QTest::newRow("before the first") << QDate(2025, 12, 1) << QDate();
        QTest::newRow("its first month") << QDate(2026, 1, 1) << QDate(2026, 1, 1);
        QTest::newRow("the month before a change") << QDate(2026, 6, 1) << QDate(2026, 1, 1);
        QTest::newRow("the change") << QDate(2026, 7, 1) << QDate(2026, 7, 1);
        // A rule stays in force until a later one begins; the turn of the year does not end it.
        QTest::newRow("the next year") << QDate(2027, 2, 1) << QDate(2026, 10, 1);
    }
    void ruleInForceFollowsTheMonth() {
        QFETCH(QDate, month);
        QFETCH(QDate, from);
        fb::Transaction tr(db);
        const auto rule = ruleInForce(db, tr, Month::of(month));
        // Committed before the checks, since a failing QCOMPARE returns from the function at once.
        tr.commit();
        QCOMPARE(rule ? rule->from : QDate(), from);
        // refRuleFor may only be asked where a rule exists, which the month before the first one
        // does not have.
        if (rule)
            QCOMPARE(rule->classes.size(), refRuleFor(month).classes.size());
    }

    void differences_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QStringList>("deliveries"); // quantity;fat;protein
        QTest::addColumn<QString>("lab");            // bacteria;somatic;antibiotic
        QTest::addColumn<QString>("total");          // worked out by hand where given
        // Averages of 372.5 and 337.5 round to 3.73 and 3.38: 13 * 500 + 18 * 800 + 15000 = 35900,
        // or 0.359 TL on each of 400 litres.
        QTest::newRow("above both, first class")
            << QDate(2026, 3, 1) << QStringList{"100;3,80;3,30", "300;3,70;3,40"} << "50000;200000;0"
            << "143.60";
        // Averages 3.40 and 3.07 give -20 * 700 - 13 * 600 - 20000 = -41800; on 370.75 litres that
        // is -154.97 TL. Fractional quantities check the weighting.
        QTest::newRow("below both, worst class")
            << QDate(2026, 3, 1) << QStringList{"250,5;3,41;3,05", "120,25;3,39;3,11"} << "900000;800000;0"
            << "";
        // The average of 3.90 comes from 100 litres, but the 0.15 TL is paid on all 300.
        QTest::newRow("readings on part of the milk")
            << QDate(2026, 3, 1) << QStringList{"100;3,90;", "200;;"} << ""
            << "45.00";
        QTest::newRow("no readings, neutral class")
            << QDate(2026, 3, 1) << QStringList{"500;;"} << "200000;450000;0"
            << "0.00";
        // Exactly on both bases and both limits, so only the first class's 0.15 TL on 10 litres is
        // left.
        QTest::newRow("on the limits")
            << QDate(2026, 3, 1) << QStringList{"10;3,60;3,20"} << "100000;400000;0"
            << "1.50";
        // One hundredth over the base is 0.005 TL per litre; on 3 litres that makes 1.5 kuruş,
        // rounded to 2.
        QTest::newRow("half a kuruş up") << QDate(2026, 3, 1) << QStringList{"3;3,61;"} << ""
                                         << "0.02";
        // One hundredth below costs 0.007 TL per litre; on 5 litres that makes -3.5 kuruş, which
        // goes to -4, away from zero.
        QTest::newRow("half a kuruş down") << QDate(2026, 3, 1) << QStringList{"5;3,59;"} << ""
                                           << "-0.04";
        // The average of 3.605 becomes 3.61 and earns one hundredth's premium, 1 kuruş on the 2
        // litres; rounded down it would earn nothing.
        QTest::newRow("average on a half") << QDate(2026, 3, 1) << QStringList{"1;3,60;", "1;3,61;"} << ""
                                           << "";
        // The fat premium and the first-class premium drop to 0, the protein deduction of 0.06
        // stays and the penalty adds 0.50: -0.56 TL on 100 litres.
        QTest::newRow("antibiotic: premiums dropped, penalty")
            << QDate(2026, 3, 1) << QStringList{"100;3,80;3,10"} << "50000;200000;1"
            << "-56.00";
        // The averages 3.52 and 3.13 lie above the July bases but below those of January, so a
        // wrong choice of rule would turn premiums into deductions.
        QTest::newRow("after the change: other bases")
            << QDate(2026, 8, 1) << QStringList{"100;3,55;3,20", "50,5;3,45;3,00"} << "40000;100000;0"
            << "";
        // Both readings are on the base and no class fits, so the last one applies: -0.05 TL on 80
        // litres.
        QTest::newRow("after the change: beyond every class")
            << QDate(2026, 8, 1) << QStringList{"80;3,50;3,10"} << "1000000;900000;0"
            << "-4.00";
        // Fat is 30 hundredths short, -0.12 TL per litre, and that remains; the premiums for
        // protein and class go. The total is -12.00.
        QTest::newRow("after the change: antibiotic, no premium")
            << QDate(2026, 8, 1) << QStringList{"100;3,20;3,40"} << "40000;100000;1"
            << "";
        // Net amounts of 990.00 and 329.67 are taken back, a total of -1319.67 TL.
        QTest::newRow("refused milk")
            << QDate(2026, 10, 1) << QStringList{"100;3,80;3,40", "33,3;3,6;3,3"} << "40000;100000;1"
            << "";
        // Without antibiotics the same rule pays as usual: 0.12 + 0.15 + 0.20 = 0.47 TL on 100
        // litres.
        QTest::newRow("refusal policy without antibiotic")
            << QDate(2026, 10, 1) << QStringList{"100;3,80;3,40"} << "40000;100000;0"
            << "";
    }
    void differences() {
        QFETCH(QDate, month);
        QFETCH(QStringList, deliveries);
        QFETCH(QString, lab);
        QFETCH(QString, total);
        // A new producer for each case, since several cases use the same month and a shared
        // account would mix their milk.
        const int account = addProducer(10, QStringLiteral("ÜRETİCİ %1").arg(nextAccount));
        addDeliveries(account, month, deliveries);
        addLab(account, month, lab);
        const Expected e = reference(month, deliveries, lab);
        // Tests the reference itself against the figure worked out by hand, so an error made alike
        // in reference and program does not go unnoticed.
        if (!total.isEmpty())
            QCOMPARE(e.total, *Decimal::parse(total));

        const Preview p = preview(db, 10, Month::of(month));
        QCOMPARE(p.rule.from, refRuleFor(month).from);
        // Location 10 also holds the producers of the earlier cases, so the row is looked up by
        // account and not by position.
        const auto row = std::find_if(p.rows.begin(), p.rows.end(),
                                      [&](const PreviewRow &r) { return r.account.toInt() == account; });
        QVERIFY(row != p.rows.end());
        QCOMPARE(text(row->difference.fat), e.fat);
        QCOMPARE(text(row->difference.protein), e.protein);
        QCOMPARE(row->difference.className, e.className);
        QCOMPARE(row->difference.perLitre, e.perLitre);
        QCOMPARE(row->difference.total, e.total);
        // Checked on its own: the total has to be in whole kuruş, not merely equal in value.
        QCOMPARE(row->difference.total.scale(), 2);
    }

    // The location's line: the sums of its producers and their weighted figures.
    void previewTotalsOverTheLocation() {
        // No other test function delivers to location 10 in May, which is why exactly two rows can
        // be expected.
        const Month month{2026, 5};
        const int a = addProducer(10, QStringLiteral("ALİ ÇELİK")),
                  b = addProducer(10, QStringLiteral("AYŞE ŞEN"));
        addDeliveries(a, month.first(), {"100;3,80;3,30"});
        addDeliveries(b, month.first(), {"300;3,50;", "100;;3,10"});
        const Preview p = preview(db, 10, month);
        QCOMPARE(p.rows.size(), 2);
        QCOMPARE(p.rows[0].name, QString("ALİ ÇELİK"));
        QCOMPARE(p.quantity, Decimal(5000000, 4));
        QCOMPARE(text(p.fat), QString("3.58"));     // (380 + 1050) / 400 = 3.575
        QCOMPARE(text(p.protein), QString("3.20")); // (330 + 310) / 200
        // The sum of the rows, not a price on the location's averages: 18.00 and -52.00 make
        // -34.00, whereas 3.58 and 3.20 on 500 litres would give -7.00.
        QCOMPARE(p.total, p.rows[0].difference.total + p.rows[1].difference.total);
    }

    void postingAndTakingBack() {
        const Month november{2026, 11};
        // At the collection point below location 20, so this producer is covered only if the
        // posting goes down the tree.
        const int plus = addProducer(21, QStringLiteral("HATİCE ŞAHİN"));
        const int minus = addProducer(20, QStringLiteral("OSMAN ÖZTÜRK"));
        const int even = addProducer(20, QStringLiteral("ZEYNEP KAYA"));
        // Averages 3.85 and 3.35 with the first class give 0.14 + 0.125 + 0.20 = 0.465 TL on 300
        // litres, 139.50 in all.
        addDeliveries(plus, november.first(), {"150;3,90;3,40", "150;3,80;3,30"});
        addDeliveries(minus, november.first(), {"200;3,20;3,00"});
        // Exactly on the bases and without a laboratory result, so the difference is zero.
        addDeliveries(even, november.first(), {"120;3,50;3,10"});
        addLab(plus, november.first(), "30000;150000;0");
        addLab(minus, november.first(), "350000;350000;0");
        // Outside the month: not counted.
        addDeliveries(plus, QDate(2026, 12, 1), {"999;5,00;4,00"});
        const Preview p = preview(db, 20, november);
        QCOMPARE(p.rows.size(), 3);
        QMap<int, Decimal> expected;
        for (const PreviewRow &r : p.rows)
            expected[r.account.toInt()] = r.difference.total;
        QVERIFY(expected[plus] > Decimal(0, 2));
        QVERIFY(expected[minus] < Decimal(0, 2));
        QCOMPARE(expected[even], Decimal(0, 2));
        QMap<int, Decimal> before;
        for (int a : {plus, minus, even})
            before[a] = balance(a);
        // Only the growth of the log can be checked, so its present count is kept.
        const int history =
            scalar("select count(*) from CHANGE_LOG where TABLE_NAME = 'KALITE_FARK'").toInt();

        int reported = 0;
        // A callback that returns false stops the posting. Returning total == 3 makes a wrong
        // number of producers fail as a refusal.
        const PostedMonth posted = post(db, 20, november, [&](int done, int total) {
            reported = done;
            return total == 3;
        });
        QCOMPARE(reported, 3);
        // The producer with a zero difference gets no movement, yet still a KALITE_FARK row, which
        // is why three rows are expected further down.
        QCOMPARE(posted.movements, 2);
        QCOMPARE(posted.total, p.total);
        for (int a : {plus, minus, even})
            QCOMPARE(balance(a), before[a] + expected[a]);
        // Read in a function called on the spot, so the transaction is over before any check can
        // leave the test.
        const QVariantMap collection = [&] {
            fb::Transaction tr(db);
            const QVariantMap row =
                test::Sql(db, tr).row("select ISLEM, TARIH, TUTAR, GENEL_TOPLAM, ACIKLAMA from ALIS where "
                                      "CARI_KART_ID = :C and ISLEM = 2",
                                      {{"C", plus}});
            tr.commit();
            return row;
        }();
        QCOMPARE(collection.value("ACIKLAMA").toString(), QString("Kalite Farkı Kasım 2026"));
        // Dated the last day of the month, although the clock stands at 5 December.
        QCOMPARE(collection.value("TARIH").toDate(), QDate(2026, 11, 30));
        QCOMPARE(collection.value("GENEL_TOPLAM").value<Decimal>(), expected[plus]);
        QCOMPARE(scalar("select ACIKLAMA from SATIS where CARI_KART_ID = :C and ISLEM = 2", {{"C", minus}})
                     .toString(),
                 QString("Kalite Farkı Kasım 2026"));
        QCOMPARE(scalar("select count(*) from KALITE_FARK where DONEM_ID = :D", {{"D", posted.id}}).toInt(),
                 3);
        QCOMPARE(scalar("select count(*) from CHANGE_LOG where TABLE_NAME = 'KALITE_FARK'").toInt(),
                 history + 3);
        const auto shown = postedMonth(db, 20, november);
        QVERIFY(shown);
        QCOMPARE(shown->movements, 2);
        QVERIFY(!shown->postedBy.isEmpty());

        // Twice for the location, or for its collection point whose producers it covered.
        QVERIFY(refusalOf([&] { post(db, 20, november); }).contains("ikinci kez kaydedilemez"));
        QVERIFY(refusalOf([&] { post(db, 21, november); }).contains("HATİCE ŞAHİN"));
        // The two refused postings have added nothing.
        QCOMPARE(differenceMovements(), 2);

        takeBack(db, 20, november);
        for (int a : {plus, minus, even})
            QCOMPARE(balance(a), before[a]);
        QCOMPARE(differenceMovements(), 0);
        QCOMPARE(scalar("select count(*) from KALITE_FARK").toInt(), 0);
        QCOMPARE(scalar("select count(*) from KALITE_DONEM").toInt(), 0);
        QVERIFY(!postedMonth(db, 20, november));
        QVERIFY(refusalOf([&] { takeBack(db, 20, november); }).contains("geri alınacak bir şey yok"));

        // Stopped half way: nothing is kept. Then posted again in full.
        QVERIFY(refusalOf([&] {
                    // Stops when the second of three producers is reported, at a point where a
                    // posting without a common transaction would have left rows behind.
                    post(db, 20, november, [](int done, int) { return done < 2; });
                }).contains("hiçbir şey yazılmadı"));
        QCOMPARE(differenceMovements(), 0);
        QCOMPARE(scalar("select count(*) from KALITE_DONEM").toInt(), 0);
        post(db, 20, november);
        QCOMPARE(balance(plus), before[plus] + expected[plus]);
        // Leaves the company without posted months, as refusals() expects zero movements and
        // periods.
        takeBack(db, 20, november);
    }

    void refusals() {
        QVERIFY(refusalOf([&] { preview(db, 10, Month{2025, 12}); }).contains("kalite fiyat kuralı yok"));
        // The clock stands at 5 December 2026, so this month is still running.
        QVERIFY(refusalOf([&] { post(db, 10, Month{2026, 12}); }).contains("Aralık 2026 henüz bitmedi"));
        QVERIFY(refusalOf([&] { post(db, 40, Month{2026, 11}); }).contains("alış yok"));
        QVERIFY(refusalOf([&] { post(db, 10, Month{2025, 11}); }).contains("kalite fiyat kuralı yok"));
        fb::Transaction tr(db);
        // The July rule, which initTestCase has already stored, so its first month is taken.
        PricingRule again = toRule(refRules()[1]);
        QVERIFY(refusalOf([&] {
                    addRule(db, tr, again);
                }).contains("Temmuz 2026 ayından başlayan bir kural zaten var"));
        // Two errors at once, a start in mid-month and a base fat of 16.00; one message has to
        // name both.
        again.from = QDate(2027, 1, 15);
        again.baseFat = Decimal(1600, 2);
        const QString wrong = refusalOf([&] { addRule(db, tr, again); });
        QVERIFY(wrong.contains("ilk günü") && wrong.contains("Baz yağ oranı"));
        // Nothing tried here may stay, since the other functions count on the three rules alone.
        tr.rollback();
        QCOMPARE(differenceMovements(), 0);
        QCOMPARE(scalar("select count(*) from KALITE_DONEM").toInt(), 0);
    }

    void typedReadings_data() {
        QTest::addColumn<int>("measure");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");   // stored, or empty
        QTest::addColumn<QString>("message"); // empty when accepted
        // The measures travel as int, a type that test columns take without registration, and are
        // turned back in typedReadings().
        const int fat = int(Measure::Fat), protein = int(Measure::Protein), density = int(Measure::Density);
        QTest::newRow("fat the Turkish way") << fat << "3,75"
                                             << "3.75"
                                             << "";
        // The upper limit itself is accepted and 15,01 is not. The value is stored with two
        // decimals even if none was typed.
        QTest::newRow("fat on the top") << fat << "15"
                                        << "15.00"
                                        << "";
        QTest::newRow("fat above") << fat << "15,01"
                                   << ""
                                   << "Yağ oranı 0 ile 15 arasında olmalıdır.";
        QTest::newRow("fat negative") << fat << "-0,1"
                                      << ""
                                      << "Yağ oranı 0 ile 15 arasında olmalıdır.";
        // Refused rather than read as 3.75 or 375, so a wrong decimal mark can never change the
        // value silently.
        QTest::newRow("point is no decimal mark") << fat << "3.75"
                                                  << ""
                                                  << "Yağ oranı bir sayı olmalıdır (örnek: 3,65).";
        QTest::newRow("too many decimals") << fat << "3,755"
                                           << ""
                                           << "Yağ oranı en çok 2 ondalık haneyle yazılır.";
        // Blank input is accepted and means no reading, so value and message are both empty.
        QTest::newRow("nothing typed") << fat << "  "
                                       << ""
                                       << "";
        QTest::newRow("protein above") << protein << "10,5"
                                       << ""
                                       << "Protein oranı 0 ile 10 arasında olmalıdır.";
        QTest::newRow("protein") << protein << "3,2"
                                 << "3.20"
                                 << "";
        // Density keeps four decimals, where fat and protein keep two.
        QTest::newRow("density") << density << "1,031"
                                 << "1.0310"
                                 << "";
        QTest::newRow("density as degrees") << density << "31"
                                            << ""
                                            << "Yoğunluk 0,9 ile 1,1 g/ml arasında olmalıdır.";
    }
    void typedReadings() {
        QFETCH(int, measure);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QFETCH(QString, message);
        std::optional<Decimal> v;
        QCOMPARE(parseTyped(Measure(measure), typed, v), message);
        // After a refusal v must still be empty, so that no refused number can be stored.
        QCOMPARE(v ? v->toString() : QString(), value);
    }

    // Out of range is refused by the program and, for any other writer, by the database.
    void readingsOutOfRangeAreRefused() {
        const int account = addProducer(10, QStringLiteral("ÖLÇÜM"));
        // Delivered without readings, so there is no KALITE_OLCUM row yet and the inserts below
        // can fail only for their range.
        addDeliveries(account, QDate(2026, 4, 1), {"10;;"});
        const int purchase = nextPurchase - 1;
        fb::Transaction tr(db);
        Reading r;
        // 15.01 and 10.01 are each one hundredth too high; the refusal has to list both, one to a
        // line.
        r.fat = Decimal(1501, 2);
        r.protein = Decimal(1001, 2);
        QCOMPARE(
            refusalOf([&] { saveReading(db, tr, purchase, r); }),
            QString("Yağ oranı 0 ile 15 arasında olmalıdır.\nProtein oranı 0 ile 10 arasında olmalıdır."));
        for (const char *sql : {"insert into KALITE_OLCUM (ALIS_ID, YAG) values (:ID, 15.5)",
                                "insert into KALITE_OLCUM (ALIS_ID, PROTEIN) values (:ID, -1)",
                                "insert into KALITE_OLCUM (ALIS_ID, SU) values (:ID, 101)"}) {
            try {
                // All the statements share the transaction: Firebird undoes only the failed one,
                // and the later ones still run.
                test::Sql(db, tr).exec(sql, {{"ID", purchase}});
                QFAIL(sql);
            } catch (const fb::DbError &e) {
                // The kind shows that a rule of the database refused it, not a syntax or
                // connection error.
                QCOMPARE(e.kind(), fb::DbErrorKind::RuleRefused);
                QVERIFY(e.message().contains("arasında olmalıdır"));
            }
        }
        r = {};
        r.fat = Decimal(412, 2);
        saveReading(db, tr, purchase, r);
        QCOMPARE(text(readingOf(db, tr, purchase).fat), QString("4.12"));
        // Saving a reading without any value clears what was stored before.
        r.fat.reset();
        saveReading(db, tr, purchase, r);
        QVERIFY(readingOf(db, tr, purchase).isEmpty());
        // A reading goes with its purchase.
        saveReading(db, tr, purchase, Reading{Decimal(380, 2), {}, {}, {}, {}});
        test::Sql(db, tr).exec("delete from ALIS where ID = :ID", {{"ID", purchase}});
        QCOMPARE(test::Sql(db, tr)
                     .scalar("select count(*) from KALITE_OLCUM where ALIS_ID = :ID", {{"ID", purchase}})
                     .toInt(),
                 0);
        // Also brings back the deleted purchase; apart from the producer and the delivery, nothing
        // of this function stays.
        tr.rollback();
    }

    // While a month is posted, its movements, readings, laboratory results and rule stay as
    // they were; taken back, they can be changed again.
    void postedMonthIsProtected() {
        const Month october{2026, 10};
        const int account = addProducer(30, QStringLiteral("KORUNAN ÜRETİCİ"));
        addDeliveries(account, october.first(), {"100;3,90;3,40", "50;;"});
        addLab(account, october.first(), "40000;100000;0");
        // The delivery without a reading. Inserting one for it can be refused only because the
        // month is posted, not because a row already exists.
        const int unread = nextPurchase - 1;
        post(db, 30, october);
        const QVariant movement =
            scalar("select ID from ALIS where CARI_KART_ID = :C and ISLEM = 2", {{"C", account}});
        // The difference is positive, 0.51 TL on 150 litres, so its movement is in ALIS; without
        // it the statements below would be checked on nothing.
        QVERIFY(!movement.isNull());
        const QVariant rule = scalar("select ID from KALITE_KURAL where BASLANGIC = '2026-10-01'");
        const QStringList refused = {
            "delete from ALIS where ID = " + movement.toString(),
            "update ALIS set TUTAR = 1 where ID = " + movement.toString(),
            "insert into KALITE_OLCUM (ALIS_ID, YAG) values (" + QString::number(unread) + ", 3.5)",
            "update KALITE_LAB set ANTIBIYOTIK = TRUE where CARI_KART_ID = " + QString::number(account),
            "update KALITE_KURAL set YAG_PRIM = 1 where ID = " + rule.toString(),
            "delete from KALITE_SINIF where KURAL_ID = " + rule.toString(),
        };
        for (const QString &sql : refused) {
            // One transaction for each statement, rolled back, so that no attempt affects the
            // next.
            fb::Transaction tr(db);
            try {
                test::Sql(db, tr).exec(sql);
                QFAIL(qPrintable(sql));
            } catch (const fb::DbError &e) {
                QCOMPARE(e.kind(), fb::DbErrorKind::RuleRefused);
                // Movements, readings and laboratory results point the user to the posted
                // difference; the rule and its classes ask for a new rule instead.
                QVERIFY2(e.message().contains("\"Kalite Farkı\"") || e.message().contains("yeni bir kural"),
                         qPrintable(e.message()));
            }
            tr.rollback();
        }
        // Its notes stay free.
        exec("update ALIS set NOTLAR = 'not' where ID = :ID", {{"ID", movement}});
        takeBack(db, 30, october);
        // The very insert that was refused before, to show that only the posting stood in its way.
        exec("insert into KALITE_OLCUM (ALIS_ID, YAG) values (:ID, 3.5)", {{"ID", unread}});
        exec("update KALITE_LAB set ANTIBIYOTIK = TRUE where CARI_KART_ID = :C", {{"C", account}});
        // Posted again, the refused milk now takes back the month's net amount.
        post(db, 30, october);
        // The antibiotic finding now refuses the milk, so the movement changes sides: SATIS
        // carries the net of the two deliveries, 990.00 + 495.00 = 1485.00, as a positive amount.
        QCOMPARE(scalar("select TUTAR from SATIS where CARI_KART_ID = :C and ISLEM = 2", {{"C", account}})
                     .value<Decimal>(),
                 scalar("select sum(GENEL_TOPLAM) from ALIS where CARI_KART_ID = :C and ISLEM = 1",
                        {{"C", account}})
                     .value<Decimal>());
        takeBack(db, 30, october);
    }

    // The e-Müstahsil Makbuzu of a posted month carries the difference as a charge or an
    // allowance and pays what "Toplamlar" shows; a month is neither posted into a valid
    // document's period nor taken back out of it.
    void differenceInTheEmm() {
        const Month september{2026, 9};
        const int plus = addProducer(50, QStringLiteral("HASAN YILDIZ"));
        const int minus = addProducer(50, QStringLiteral("FATMA KARA"));
        // Only nine digits are written here; the last two of a T.C. number are check digits that
        // follow from them.
        for (const auto &[account, tc] : {std::pair{plus, "100000001"}, std::pair{minus, "100000002"}})
            exec("update CARI_KART set TC_NO = :TC where ID = :ID",
                 {{"ID", account}, {"TC", tckimlik::complete(QString::fromLatin1(tc))}});
        // Under the July rule this producer earns 0.687 TL on 300 litres, 206.10; the other loses
        // 0.35 on 150 litres, -52.50. One test thus covers both a charge and an allowance.
        addDeliveries(plus, september.first(), {"200;4,20;3,60", "100;4,00;3,50"});
        addDeliveries(minus, september.first(), {"150;3,00;2,90"});
        addLab(plus, september.first(), "30000;150000;0");
        addLab(minus, september.first(), "350000;350000;0");
        const DatabaseSettings &s = inst->databases().settings();
        fb::Connection registry;
        registry.open(settings::registryDatabaseName(s.directory), s.user, s.password);
        emm::setSeries(db, QStringLiteral("KLT"));
        emm::Issuer issuer(db, emm::readSupplier(registry, QStringLiteral("DEMO")), QStringLiteral("ALİ"));
        const QDate from = september.first(), to = september.last();

        // A document issued before the month is posted would not show the difference.
        const emm::Issued early = issuer.issue(plus, from, to);
        const QString refused = refusalOf([&] { post(db, 50, september); });
        QVERIFY2(refused.contains("HASAN YILDIZ (" + early.number + ")"), qPrintable(refused));
        // Only the producer who has a document is named, but the whole location stays unposted.
        QVERIFY(!refused.contains("FATMA KARA"));
        QVERIFY(!postedMonth(db, 50, september));
        // A cancelled document no longer stands in the way, so the posting below goes through.
        issuer.cancel(early.id);

        const PostedMonth posted = post(db, 50, september);
        QCOMPARE(posted.movements, 2);
        test::XmlFiles files;
        QMap<int, qint64> documents;
        for (const int account : {plus, minus}) {
            const Decimal difference =
                scalar("select TUTAR from KALITE_FARK where CARI_KART_ID = :C", {{"C", account}})
                    .value<Decimal>();
            QCOMPARE(difference.isNegative(), account == minus);
            // Only the deliveries, ISLEM 1. The posted difference is also a movement and would
            // otherwise be counted twice in payable.
            const Decimal net =
                scalar("select sum(GENEL_TOPLAM) from ALIS where CARI_KART_ID = :C and ISLEM = 1",
                       {{"C", account}})
                    .value<Decimal>();
            const emm::Issued d = issuer.issue(account, from, to);
            documents[account] = d.id;
            const QByteArray xml = emm::storedXml(db, d.id);
            // For the producer with the premium, 2970.00 + 206.10 = 3176.10; for the other,
            // 1485.00 - 52.50 = 1432.50.
            const QString payable = (net + difference).rescaled(2)->toString();
            QVERIFY2(xml.contains("<cbc:PayableAmount currencyID=\"TRY\">" + payable.toUtf8() + "<"),
                     xml.constData());
            // In the document true means a charge, which raises the amount to pay, and false an
            // allowance, which lowers it. The amount itself is written without a sign.
            QVERIFY(xml.contains(QStringLiteral("<cbc:ChargeIndicator>%1</cbc:ChargeIndicator>")
                                     .arg(account == plus ? "true" : "false")
                                     .toUtf8()));
            QVERIFY(
                xml.contains(QStringLiteral("<cbc:AllowanceChargeReason>Kalite Farkı Eylül 2026").toUtf8()));
            QVERIFY(xml.contains(QStringLiteral("<cbc:%1 currencyID=\"TRY\">%2<")
                                     .arg(account == plus ? "ChargeTotalAmount" : "AllowanceTotalAmount",
                                          difference.abs().rescaled(2)->toString())
                                     .toUtf8()));
            QCOMPARE(
                scalar("select KALITE_FARKI from EMM_BELGE where ID = :ID", {{"ID", d.id}}).value<Decimal>(),
                difference);
            // What the document pays is the balance "Toplamlar" shows: nothing else moved it.
            QCOMPARE(balance(account), net + difference);
            QVERIFY(files.add(d.number + ".xml", xml));
        }
        // The documents were collected in the loop and are checked against the schema together.
        const QString failures = files.failures(test::creditNoteSchema());
        QVERIFY2(failures.isEmpty(), qPrintable(failures));

        // Taken back only after its documents are cancelled; the database refuses it too.
        const QString kept = refusalOf([&] { takeBack(db, 50, september); });
        QVERIFY2(kept.contains("HASAN YILDIZ") && kept.contains("FATMA KARA") && kept.contains("iptal"),
                 qPrintable(kept));
        try {
            // Goes past takeBack straight to the table. The statement throws before exec commits,
            // so the row is still there for the checks below.
            exec("delete from KALITE_FARK where CARI_KART_ID = :C", {{"C", plus}});
            QFAIL("a difference in a valid document was deleted");
        } catch (const fb::DbError &e) {
            QCOMPARE(e.kind(), fb::DbErrorKind::RuleRefused);
        }
        QVERIFY(postedMonth(db, 50, september));
        // Both documents have to be cancelled, as either of them alone would keep the month
        // posted.
        for (const qint64 id : documents)
            issuer.cancel(id);
        takeBack(db, 50, september);
        QVERIFY(!postedMonth(db, 50, september));
        registry.close();
    }

    // A database made before milk quality gets its tables when opened, and the history
    // records them, also when its history was brought up to date first.
    void olderDatabasesGetQuality() {
        test::TestDatabases dbs;
        for (const char *step : {"history current", "history older"}) {
            // The ninth character of the step, 'c' or 'o', gives each round a database name of its
            // own.
            const QString name =
                settings::companyDatabaseName(dbs.settings().directory, QString("OLD") + step[8]);
            {
                fb::Connection c;
                c.create(name, dbs.settings().user, dbs.settings().password);
                // The company script alone, which brings no quality tables. The history is
                // installed on that state and so does not know them yet.
                runSqlStatements(c, splitSqlScript(schema::companyScript()));
                history::ensureInstalled(c);
                if (QByteArray(step) == "history older") {
                    fb::Transaction t(c);
                    // Sets the mark on CHANGE_LOG back to the first version, so that
                    // ensureInstalled meets an older history.
                    c.executeImmediate("comment on table CHANGE_LOG is 'history 1'", t);
                    t.commit();
                }
                c.close();
            }
            fb::Connection c;
            c.open(name, dbs.settings().user, dbs.settings().password);
            // Quality first and history second, so that the new tables exist when the history is
            // brought up to date.
            quality::ensureInstalled(c);
            history::ensureInstalled(c);
            fb::Transaction t(c);
            test::Sql s(c, t);
            // The location has to come before the account that refers to it.
            s.exec("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'X')");
            s.exec("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (1, 1, 'Y')");
            saveLabResult(c, t, 1, Month{2026, 3}, LabResult{120000, 300000, false});
            QVERIFY2(
                s.scalar("select count(*) from CHANGE_LOG where TABLE_NAME = 'KALITE_LAB' and ACCOUNT_ID = 1")
                        .toInt() == 1,
                step);
            QCOMPARE(labResultOf(c, t, 1, Month{2026, 3})->somatic.value_or(-1), qint64(300000));
            // A later result of the same month replaces it.
            saveLabResult(c, t, 1, Month{2026, 3}, LabResult{120000, std::nullopt, true});
            const auto replaced = labResultOf(c, t, 1, Month{2026, 3});
            // The second result has no somatic count, and the old 300000 must not show through:
            // saving replaces the whole row and does not merge.
            QVERIFY(replaced->antibiotic && !replaced->somatic);
            QCOMPARE(s.scalar("select count(*) from KALITE_LAB").toInt(), 1);
            t.commit();
            // Opened again: nothing to do.
            quality::ensureInstalled(c);
            c.drop();
        }
    }

    // A database of the first quality version (no analyser settings) gets them when opened,
    // and the history records their changes.
    void firstVersionGetsTheAnalyserLayout() {
        test::TestDatabases dbs;
        const QString name = settings::companyDatabaseName(dbs.settings().directory, "KALITE1");
        QFile file(QString(LACTORA_SOURCE_DIR) + "/db/quality.sql");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString first = QString::fromUtf8(file.readAll());
        // Makes the first version out of today's script: the analyser's columns are cut out, from
        // the separator up to the primary key's constraint.
        const qsizetype from = first.indexOf("  ANALIZOR_AYIRAC"),
                        to = first.indexOf("  CONSTRAINT PK_KALITE_AYAR");
        // Stops here if the script's wording has changed; with a position of -1 the cut would
        // spoil the text.
        QVERIFY(from > 0 && to > from);
        first.remove(from, to - from);
        // The check on the decimal mark must go as well, as it names a column that has just been
        // removed.
        first.replace(
            "PRIMARY KEY (ID),\n  CONSTRAINT CK_KALITE_AYAR_ONDALIK CHECK (ANALIZOR_ONDALIK IN (',', '.'))",
            "PRIMARY KEY (ID)");
        {
            fb::Connection c;
            c.create(name, dbs.settings().user, dbs.settings().password);
            runSqlStatements(c, splitSqlScript(schema::companyScript()));
            runSqlStatements(c, splitSqlScript(first));
            // Marks the tables as version 1, the state that ensureInstalled has to recognise and
            // bring up to date.
            runSqlStatements(c, {"COMMENT ON TABLE KALITE_OLCUM IS 'kalite 1'"});
            history::ensureInstalled(c);
            c.close();
        }
        fb::Connection c;
        c.open(name, dbs.settings().user, dbs.settings().password);
        // history::ensureInstalled is not called again after this, so the update has to take care
        // of the change log's part too.
        quality::ensureInstalled(c);
        fb::Transaction t(c);
        AnalyserFormat f;
        f.separator = u'\t';
        f.decimalMark = u'.';
        // The order of the fields matters: it is stored as "YAG;KOD", the text looked for in the
        // log below.
        f.fields = {AnalyserField::Fat, AnalyserField::Producer};
        setAnalyserFormat(c, t, f);
        QCOMPARE(analyserFormat(c, t), f);
        test::Sql s(c, t);
        QVERIFY(s.scalar("select CHANGES from CHANGE_LOG where TABLE_NAME = 'KALITE_AYAR'")
                    .toString()
                    .contains("YAG;KOD"));
        t.commit();
        c.drop();
    }
};

// Makes a QApplication and not just a core application, which balance() needs because it shows a
// window.
QTEST_MAIN(TestQuality)
#include "tst_quality.moc"
