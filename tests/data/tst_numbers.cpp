/*
 * Checks Decimal, an exact number made of integer units and a scale, and NumberFormat, which shows
 * such numbers the Turkish way. Most tests are table driven: a _data slot fills rows, and the slot
 * of the same name runs once for each of them. Texts go through Decimal::parse or parseInput, then
 * perhaps through a calculation, and come back by toString, so the number of decimals is compared
 * along with the value. Operations that can fail return an optional, and the tables write an empty
 * text for a refusal. No test depends on another or on their order.
 */
#include "Decimal.h"
#include "NumberFormat.h"

#include <QtTest>

using lactora::Decimal;
using lactora::NumberFormat;

class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("plain") << "1234.5" << true << "1234.5";
        // The decimals written are kept, trailing zero included: \"1234,50\" has scale 2 and gives
        // \"1234.50\", while \"1234.5\" above stays at one decimal.
        QTest::newRow("turkish comma") << "1234,50" << true << "1234.50";
        // With both marks present, the last one is the decimal mark and the other only groups, so
        // this row and the next give the same number.
        QTest::newRow("turkish grouping") << "1.234,50" << true << "1234.50";
        QTest::newRow("english grouping") << "1,234.50" << true << "1234.50";
        QTest::newRow("negative") << "-0,5" << true << "-0.5";
        QTest::newRow("blanks") << " 12 " << true << "12";
        QTest::newRow("letters") << "12a" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("two decimal marks") << "1,2,3.4.5" << false << "";
        // Twenty nines exceed the 64-bit units, whose limit is about 9.22e18. The text must be
        // refused and not wrapped round.
        QTest::newRow("too large") << "99999999999999999999" << false << "";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, canonical);
        const auto d = Decimal::parse(text);
        QCOMPARE(d.has_value(), ok);
        // A refused text has no value, and an empty optional must not be dereferenced.
        if (ok)
            QCOMPARE(d->toString(), canonical);
    }

    // What a user types: "," for decimals, "." only for thousands in groups of three.
    void parseInput_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical"); // empty: refused
        QTest::newRow("plain") << "1250"
                               << "1250";
        // A point followed by exactly three digits is grouping, so this is one thousand two
        // hundred and fifty, not one and a quarter.
        QTest::newRow("grouped thousands") << "1.250"
                                           << "1250";
        QTest::newRow("grouped millions with decimals") << "1.234.567,89"
                                                        << "1234567.89";
        QTest::newRow("decimal comma") << "125,5"
                                       << "125.5";
        // A comma with nothing after it is accepted and leaves no decimals: the result is \"12\"
        // at scale 0.
        QTest::newRow("trailing comma") << "12,"
                                        << "12";
        QTest::newRow("leading comma") << ",5"
                                       << "0.5";
        QTest::newRow("negative") << "-1.250,5"
                                  << "-1250.5";
        QTest::newRow("blanks around") << " 7,25 "
                                       << "7.25";
        // parse accepts a point as decimal mark, as in \"1234.5\"; parseInput refuses it, so that
        // a point never has two meanings in typed text.
        QTest::newRow("point as decimal separator") << "125.5"
                                                    << "";
        QTest::newRow("short group") << "1.25"
                                     << "";
        QTest::newRow("long group") << "1.2500"
                                    << "";
        // The first group may have one to three digits. Four digits before a point are refused
        // even though the group after it is complete.
        QTest::newRow("first group too long") << "1250.000"
                                              << "";
        QTest::newRow("grouping after the comma") << "1,250.5"
                                                  << "";
        QTest::newRow("two commas") << "1,2,3"
                                    << "";
        QTest::newRow("repeated points") << "1.2.3,4,5"
                                         << "";
        QTest::newRow("letters") << "12a"
                                 << "";
        QTest::newRow("exponent") << "1e20"
                                  << "";
        QTest::newRow("only a sign") << "-"
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("too large") << "99999999999999999999"
                                   << "";
    }
    void parseInput() {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        const auto d = Decimal::parseInput(text);
        // A refusal becomes a null QString, which compares equal to the empty text of the table.
        QCOMPARE(d ? d->toString() : QString(), canonical);
    }

    void roundingIsHalfAwayFromZero_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("expected");
        // The units are 1005 at scale 3; dropping the 5 is exactly half, so they become 101 at
        // scale 2. A double nearest to 1.005 lies slightly below it and would round to 1.00.
        QTest::newRow("up") << "1.005" << 2 << "1.01";
        QTest::newRow("negative") << "-1.005" << 2 << "-1.01";
        // The dropped digits 4999 are below half of 10000. Rounding digit by digit would carry the
        // nines upwards and wrongly give 1.01.
        QTest::newRow("down") << "1.004999" << 2 << "1.00";
        // A larger scale only appends zeros: 7 units at scale 0 become 7000 at scale 3.
        QTest::newRow("widen") << "7" << 3 << "7.000";
    }
    void roundingIsHalfAwayFromZero() {
        QFETCH(QString, value);
        QFETCH(int, scale);
        QFETCH(QString, expected);
        QCOMPARE(Decimal::parse(value)->rescaled(scale)->toString(), expected);
    }

    void arithmeticIsExact() {
        // 0.1 + 0.2 is 0.3 exactly, unlike binary floats.
        QCOMPARE((*Decimal::parse("0.1") + *Decimal::parse("0.2")), *Decimal::parse("0.3"));
        // 1005 at scale 1 times 12345678 at scale 6 is 12407406390 at scale 7. The scales add up
        // and nothing is rounded, which is why the last zero stays.
        QCOMPARE(Decimal::parse("100.5")->times(*Decimal::parse("12.345678"))->toString(),
                 QString("1240.7406390"));
        // The sum is one more than 64 bits hold, so plus has to report it by an empty result
        // instead of overflowing.
        QVERIFY(!Decimal(INT64_MAX, 0).plus(Decimal(1, 0)).has_value());
    }

    void divisionRoundsHalfAwayFromZero_data() {
        QTest::addColumn<QString>("dividend");
        QTest::addColumn<QString>("divisor");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("expected"); // empty: refused
        // 1869.5 / 500 is 3.739, which rounds to 3.74; the scale of the result is the one asked
        // for, whatever the operands have.
        QTest::newRow("weighted average") << "1869.500000"
                                          << "500.0000" << 2 << "3.74";
        // 1 / 8 is 0.125, exactly half at two decimals, so it goes away from zero, as does its
        // negative in the next row.
        QTest::newRow("half up") << "1"
                                 << "8" << 2 << "0.13";
        QTest::newRow("half negative") << "-1"
                                       << "8" << 2 << "-0.13";
        QTest::newRow("negative divisor") << "10"
                                          << "-4" << 1 << "-2.5";
        QTest::newRow("below half") << "2"
                                    << "3" << 4 << "0.6667";
        // The dividend has three decimals and the result two, so a digit has to be dropped here
        // and not added.
        QTest::newRow("finer dividend than result") << "0.129"
                                                    << "1" << 2 << "0.13";
        QTest::newRow("by zero") << "1"
                                 << "0" << 2 << "";
        // The quotient is 18000000000000000000, about twice the 64-bit limit, although both
        // operands fit.
        QTest::newRow("does not fit") << "9000000000000000000"
                                      << "0.5" << 0 << "";
    }
    void divisionRoundsHalfAwayFromZero() {
        QFETCH(QString, dividend);
        QFETCH(QString, divisor);
        QFETCH(int, scale);
        QFETCH(QString, expected);
        const auto q = Decimal::parse(dividend)->dividedBy(*Decimal::parse(divisor), scale);
        QCOMPARE(q ? q->toString() : QString(), expected);
    }

    void variantConvertsToDoubleAndText() {
        lactora::registerDecimalType();
        const QVariant v = QVariant::fromValue(Decimal(123450, 2));
        QCOMPARE(v.toDouble(), 1234.5);
        QCOMPARE(v.toString(), QString("1234.50"));
    }

    // The nearest double to the exact value, however it is computed: the same as reading
    // the decimal text, at the edges of exact units and powers of ten too.
    void toDoubleIsTheNearestDouble_data() {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("scale");
        QTest::newRow("money") << qint64(145725) << 2;
        QTest::newRow("tenth") << qint64(1) << 1;
        QTest::newRow("negative quantity") << qint64(-999999) << 4;
        QTest::newRow("price") << qint64(14500001) << 6;
        QTest::newRow("zero") << qint64(0) << 2;
        // Up to 2^53 a double holds all integers exactly. The next row goes one beyond, where
        // converting the units already rounds, before any division by the power of ten.
        QTest::newRow("largest exact units") << (qint64(1) << 53) << 2;
        QTest::newRow("beyond exact units") << (qint64(1) << 53) + 1 << 2;
        QTest::newRow("largest units") << qint64(INT64_MAX) << 4;
        // INT64_MIN + 1 is the negative of INT64_MAX, so its magnitude still fits into 64 bits;
        // that of INT64_MIN would not.
        QTest::newRow("smallest units") << qint64(INT64_MIN + 1) << 18;
        QTest::newRow("largest scale") << qint64(123456789012345678) << 18;
        QTest::newRow("whole") << qint64(-7) << 0;
    }
    void toDoubleIsTheNearestDouble() {
        QFETCH(qint64, units);
        QFETCH(int, scale);
        const Decimal d(units, scale);
        // The reference is the decimal text of the same number, read by Qt.
        QCOMPARE(d.toDouble(), d.toString().toDouble());
    }

    void patterns_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("edit");
        // The part after the semicolon is for negative numbers. With 0 decimals the edit pattern
        // drops the trailing blank that the display pattern keeps; with 1, 2 and 6 the two are the
        // same.
        QTest::newRow("0") << 0 << ",0 ;-,0 "
                           << ",0;-,0";
        QTest::newRow("1") << 1 << ",0.0 ;-,0.0 "
                           << ",0.0 ;-,0.0 ";
        QTest::newRow("2") << 2 << ",0.00 ;-,0.00 "
                           << ",0.00 ;-,0.00 ";
        QTest::newRow("6") << 6 << ",0.000000 ;-,0.000000 "
                           << ",0.000000 ;-,0.000000 ";
    }
    void patterns() {
        QFETCH(int, n);
        QFETCH(QString, display);
        QFETCH(QString, edit);
        NumberFormat f(3, 6);
        QVERIFY(f.apply(n));
        QCOMPARE(f.displayPattern(), display);
        QCOMPARE(f.editPattern(), edit);
    }

    void formatsInTurkishLocale_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // The blank at the end comes from the display pattern and is part of the expected text.
        QTest::newRow("grouping") << 2 << "1234.5"
                                  << "1.234,50 ";
        QTest::newRow("negative") << 2 << "-0.5"
                                  << "-0,50 ";
        QTest::newRow("rounded") << 2 << "2.345"
                                 << "2,35 ";
        // The half is rounded before the grouping: 1234567.5 becomes 1234568 and then \"1.234.568
        // \".
        QTest::newRow("no decimals") << 0 << "1234567.5"
                                     << "1.234.568 ";
        QTest::newRow("millions") << 3 << "-1234567.891"
                                  << "-1.234.567,891 ";
        // The sign is taken from the rounded number: -0.001 becomes zero at two decimals and must
        // not show a minus.
        QTest::newRow("negative rounds to zero") << 2 << "-0.001"
                                                 << "0,00 ";
    }
    void formatsInTurkishLocale() {
        QFETCH(int, n);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        NumberFormat f(3, 6);
        f.apply(n);
        QCOMPARE(f.format(*Decimal::parse(value)), shown);
    }

    void outOfRangeKeepsThePreviousFormat() {
        // The first number is the decimals it starts with, the second the most that apply accepts:
        // 7 is over the limit of 6, -1 is below zero, and 3 stays.
        NumberFormat money(3, 6);
        QVERIFY(!money.apply(7));
        QVERIFY(!money.apply(-1));
        QCOMPARE(money.decimals(), 3);
        // Before any pattern: the decimals, grouping, no trailing blank.
        QCOMPARE(money.format(*Decimal::parse("1234.5")), QString("1.234,500"));
        // Here a pattern has already been applied. Refusing 5, over the limit of 4, must leave
        // both the 2 decimals and their pattern in place.
        NumberFormat qty(0, 4);
        QVERIFY(qty.apply(2));
        QVERIFY(!qty.apply(5));
        QCOMPARE(qty.decimals(), 2);
        QCOMPARE(qty.displayPattern(), QString(",0.00 ;-,0.00 "));
    }

    void editPatternForZeroHasNoBlank() {
        NumberFormat f(3, 6);
        f.apply(0);
        // The units -12345 at scale 1 are -1234.5, which rounds away from zero to -1235 and is
        // then grouped.
        QCOMPARE(f.formatEdit(QVariant::fromValue(Decimal(-12345, 1))), QString("-1.235"));
    }
};

QTEST_APPLESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
