/*
 * Checks the report engine's expression parser and evaluator, its splitting of memo text into
 * literal and expression parts, and its number and date formatting. QTest runs a test slot once
 * for each row of the matching "_data" slot. Evaluation rows are parsed, run against a small
 * in-memory context and compared as display text, so they also depend on default text rules such
 * as the decimal comma and "Evet"/"Hayır" for booleans. The formatting rows skip the parser and
 * call the formatter directly with a kind and a format string.
 */
#include "TestSupport.h"
#include "reportengine/Expression.h"
#include "reportengine/Format.h"

using namespace rpt;

namespace {
// Stands in for report data. Lookups upper-case the requested name but not the stored keys, so a
// key added in mixed case would never be found.
class FakeContext : public EvalContext {
public:
    QVariantMap fields;    // "DS.FIELD" in upper case
    QVariantMap variables; // upper case
    // Joins both parts before upper-casing: Fr_RU and tutar become "FR_RU.TUTAR". An unknown key
    // yields an invalid QVariant, which the "missing field" row expects to display as empty text.
    QVariant fieldValue(const QString &ds, const QString &f) override {
        return fields.value((ds + "." + f).toUpper());
    }
    QVariant variable(const QString &name) override { return variables.value(name.toUpper()); }
    // Always invalid, so the evaluation rows can't cover aggregate results; SUM appears only among
    // the parse errors.
    QVariant aggregateValue(int) override { return {}; }
};

// Comparing text keeps the table to plain strings, but an empty value and an empty string both
// come out as "" and can't be told apart.
QString show(const QVariant &v) {
    return defaultText(v);
}
} // namespace

class ExpressionTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this once before the other slots and their data functions, so the decimal type
    // is registered before a row or a context creates a money value.
    void initTestCase() { registerTestDecimal(); }
    void evaluate_data();
    void evaluate();
    void parseErrors_data();
    void parseErrors();
    void memoSegments_data();
    void memoSegments();
    void numberFormats_data();
    void numberFormats();
    void dateFormats_data();
    void dateFormats();
    void customDecimalIsANumber();
};

void ExpressionTest::evaluate_data() {
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer arithmetic") << "1 + 2 * 3"
                                        << "7";
    QTest::newRow("parentheses") << "(1 + 2) * 3"
                                 << "9";
    QTest::newRow("division gives decimals") << "7 / 2"
                                             << "3,5";
    // Division by zero must give an empty result, not an error or an infinity; the expression
    // still has to parse.
    QTest::newRow("division by zero is empty") << "7 / 0"
                                               << "";
    // 17 div 5 is 3 and 17 mod 5 is 2, so the sum is 5. Both operators must bind tighter than the
    // plus.
    QTest::newRow("div and mod") << "17 div 5 + 17 mod 5"
                                 << "5";
    QTest::newRow("unary minus") << "-(2 - 5)"
                                 << "3";
    QTest::newRow("decimal literal") << "0.1 + 0.2"
                                     << "0,3";
    QTest::newRow("field, any letter case") << "Fr_RU.\"tutar\" * 2"
                                            << "2469";
    QTest::newRow("angle field") << "<Fr_RU.\"TUTAR\"> - 0.5"
                                 << "1234";
    QTest::newRow("unquoted field") << "Fr_RU.MIKTAR"
                                    << "12,25";
    QTest::newRow("field text") << "Fr_RU.\"UNVANI\""
                                << "Ayşe Çiftçi";
    QTest::newRow("missing field is empty") << "Fr_RU.\"YOK\""
                                            << "";
    QTest::newRow("string concatenation") << "'Sayın ' + Fr_RU.\"UNVANI\""
                                          << "Sayın Ayşe Çiftçi";
    QTest::newRow("number joined to text") << "'Tutar: ' + <Fr_RU.\"TUTAR\">"
                                           << "Tutar: 1234,5";
    QTest::newRow("quote in string") << "'O''nun'"
                                     << "O'nun";
    QTest::newRow("double-quoted string") << "\"abc\""
                                          << "abc";
    // Beside a number a null counts as zero, giving 5. The next row shows the limit of that rule:
    // with nulls on both sides the sum stays empty instead of becoming 0.
    QTest::newRow("null plus number") << "<Fr_RU.\"BOS\"> + 5"
                                      << "5";
    QTest::newRow("null plus null") << "<Fr_RU.\"BOS\"> + <Fr_RU.\"BOS\">"
                                    << "";
    QTest::newRow("variable without case") << "tahsilat_yaziyla"
                                           << "BİN.TL / .Kr ";
    QTest::newRow("compare numbers") << "<Fr_RU.\"TUTAR\"> > 1000"
                                     << "Evet";
    QTest::newRow("compare texts") << "'abc' < 'abd'"
                                   << "Evet";
    QTest::newRow("not equal") << "2 <> 2"
                               << "Hayır";
    QTest::newRow("less or equal") << "2 <= 2"
                                   << "Evet";
    QTest::newRow("and/or/not") << "(1 < 2) and not (3 < 2) or false"
                                << "Evet";
    QTest::newRow("iif true") << "IIF(<Fr_RU.\"TUTAR\"> > 0, 'alacak', 'borç')"
                              << "alacak";
    QTest::newRow("iif false, lower case") << "iif(1 = 2, 'a', 'b')"
                                           << "b";
    QTest::newRow("nested iif") << "IIF(1=1, IIF(2=3,'x','y'), 'z')"
                                << "y";
    QTest::newRow("dates compare") << "<Fr_RU.\"TARIH\"> = <Fr_RU.\"TARIH\">"
                                   << "Evet";
    // The field holds 29 February 2024, so adding one day must cross the month end of a leap year.
    QTest::newRow("date plus days") << "<Fr_RU.\"TARIH\"> + 1"
                                    << "01.03.2024";
    // A tie goes up to 2,35; rounding half to even would give 2,34.
    QTest::newRow("round") << "Round(2.345, 2)"
                           << "2,35";
    // Needs Turkish case rules: i becomes dotted İ, where ordinary upper-casing would give I.
    QTest::newRow("uppercase turkish") << "UpperCase('iğde')"
                                       << "İĞDE";
    // Positions count from 1: "Keta" and the space take 1 to 5, so 6 is the L and seven characters
    // complete the word.
    QTest::newRow("copy") << "Copy('Keta Lactora', 6, 7)"
                          << "Lactora";
    QTest::newRow("formatfloat") << "FormatFloat('#,##0.00', 1234.5)"
                                 << "1.234,50";
    QTest::newRow("formatdatetime") << "FormatDateTime('dd.mm.yyyy', <Fr_RU.\"TARIH\">)"
                                    << "29.02.2024";
    QTest::newRow("true keyword") << "True"
                                  << "Evet";
    // The # belongs to the name, so the lookup key is "PAGE#".
    QTest::newRow("hash name") << "Page#"
                               << "3";
}

void ExpressionTest::evaluate() {
    QFETCH(QString, expr);
    QFETCH(QString, expected);
    // Built anew for each row. TUTAR goes through money() while MIKTAR is a plain double, so both
    // kinds of number are exercised.
    FakeContext ctx;
    ctx.fields["FR_RU.TUTAR"] = money(1234.5);
    ctx.fields["FR_RU.MIKTAR"] = 12.25;
    ctx.fields["FR_RU.UNVANI"] = QString("Ayşe Çiftçi");
    ctx.fields["FR_RU.TARIH"] = QDate(2024, 2, 29);
    // Key present but value null, unlike YOK, which has no entry at all.
    ctx.fields["FR_RU.BOS"] = QVariant();
    ctx.variables["TAHSILAT_YAZIYLA"] = QString("BİN.TL / .Kr ");
    ctx.variables["PAGE#"] = 3;
    QString error;
    const Expression e = Expression::parse(expr, &error);
    // Checked before evaluating, so a row that fails to parse reports the parser's own message.
    QVERIFY2(e.isValid(), qPrintable(error));
    QCOMPARE(show(e.evaluate(ctx)), expected);
}

void ExpressionTest::parseErrors_data() {
    QTest::addColumn<QString>("expr");
    QTest::newRow("empty") << "";
    QTest::newRow("dangling operator") << "1 +";
    QTest::newRow("unclosed paren") << "(1 + 2";
    QTest::newRow("unclosed string") << "'abc";
    QTest::newRow("unclosed angle") << "<Fr_RU.\"TUTAR\"";
    QTest::newRow("unknown function") << "Foo(1)";
    // A valid prefix is not enough: "1" parses, but the leftover 2 must make the whole expression
    // invalid.
    QTest::newRow("trailing junk") << "1 2";
    QTest::newRow("aggregate without band") << "SUM(1,)";
    // The 500 opening and closing parentheses balance, so the nesting depth is the only ground for
    // rejection.
    QTest::newRow("deep nesting") << QString(500, QChar('(')) + "1" + QString(500, QChar(')'));
    // Builds 1+1+1... with 5000 terms and 4999 operators. It has no syntax error, yet the parser
    // must refuse it for its size.
    QStringList terms;
    for (int i = 0; i < 5000; ++i)
        terms << "1";
    QTest::newRow("very long chain") << terms.join('+');
}

void ExpressionTest::parseErrors() {
    QFETCH(QString, expr);
    QString error;
    QVERIFY(!Expression::parse(expr, &error).isValid());
    // Rejection alone doesn't pass; the caller must also receive a message.
    QVERIFY(!error.isEmpty());
}

void ExpressionTest::memoSegments_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts"); // expressions in braces
    QTest::newRow("plain") << "Toplam" << QStringList{"Toplam"};
    QTest::newRow("one field") << "[Fr_RU.\"TUTAR\"]" << QStringList{"{Fr_RU.\"TUTAR\"}"};
    QTest::newRow("text around") << "Sayfa [Page#] / [TotalPages#]"
                                 << QStringList{"Sayfa ", "{Page#}", " / ", "{TotalPages#}"};
    // The brackets inside '[x]' belong to a string literal, so only the one after the final
    // parenthesis ends the expression.
    QTest::newRow("bracket in string") << "[IIF(1=1,'[x]','')]!" << QStringList{"{IIF(1=1,'[x]','')}", "!"};
    // The text before the bracket isn't split off either: the result is one literal segment.
    QTest::newRow("unclosed bracket stays text") << "a [b" << QStringList{"a [b"};
}

void ExpressionTest::memoSegments() {
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QStringList got;
    // Braces mark expression segments, so a single list comparison checks order, kind and text
    // together. Literal braces in a row's text would blur that distinction.
    for (const TextSegment &s : splitMemoText(text))
        got << (s.isExpression ? "{" + s.text + "}" : s.text);
    QCOMPARE(got, parts);
}

void ExpressionTest::numberFormats_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("format");
    // The column type is QVariant, and QTest requires streamed values to match it, hence the
    // explicit wrapping of plain numbers and strings.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pattern, thousands") << "fkNumeric"
                                        << "#,##0.00" << QVariant(1234.5) << "1.234,50";
    QTest::newRow("pattern, millions") << "fkNumeric"
                                       << "#,##0.00" << QVariant(1234567.891) << "1.234.567,89";
    QTest::newRow("pattern, negative") << "fkNumeric"
                                       << "#,##0.00" << QVariant(-0.5) << "-0,50";
    QTest::newRow("pattern, optional decimals") << "fkNumeric"
                                                << "#,##0.###" << QVariant(12.5) << "12,5";
    // The dot here is the thousands separator. With no decimals to show, the decimal comma
    // disappears too.
    QTest::newRow("pattern, whole") << "fkNumeric"
                                    << "#,##0.###" << QVariant(1000.0) << "1.000";
    // Sections are separated by semicolons: positive, negative, zero. The third is a single space,
    // so zero prints as that space and not as "0".
    QTest::newRow("pattern, zero section") << "fkNumeric"
                                           << "#,##0.#;-#,##0.#; " << QVariant(0.0) << " ";
    // The negative section supplies its own marking, so -2 prints in parentheses without a minus
    // sign.
    QTest::newRow("pattern, negative section") << "fkNumeric"
                                               << "0.00;(0.00)" << QVariant(-2.0) << "(2,00)";
    QTest::newRow("printf n") << "fkNumeric"
                              << "%2.2n" << QVariant(1234.5) << "1.234,50";
    QTest::newRow("printf f") << "fkNumeric"
                              << "%2.2f" << QVariant(1234.5) << "1234,50";
    // Rounds to the nearest whole number; truncation would give 41.
    QTest::newRow("printf d") << "fkNumeric"
                              << "%d" << QVariant(41.6) << "42";
    QTest::newRow("printf with text") << "fkNumeric"
                                      << "%2.2n TL" << QVariant(5.0) << "5,00 TL";
    // Lies just above the tie because 2.675 itself is stored as a double slightly below it, which
    // could round to 2,67.
    QTest::newRow("rounding half up") << "fkNumeric"
                                      << "#,##0.00" << QVariant(2.675000001) << "2,68";
    QTest::newRow("custom decimal") << "fkNumeric"
                                    << "#,##0.00" << money(98765.4) << "98.765,40";
    QTest::newRow("text stays") << "fkNumeric"
                                << "#,##0.00" << QVariant(QString("yok")) << "yok";
    QTest::newRow("no format") << "fkText"
                               << "" << QVariant(1234.5) << "1234,5";
    QTest::newRow("empty value") << "fkNumeric"
                                 << "#,##0.00" << QVariant() << "";
    // The false text comes before the comma and the true text after it.
    QTest::newRow("boolean") << "fkBoolean"
                             << "Hayır,Evet" << QVariant(true) << "Evet";
}

void ExpressionTest::numberFormats() {
    QFETCH(QString, kind);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    TemplateNode n("TfrxMemoView");
    n.setAttr("DisplayFormat.Kind", kind);
    n.setAttr("DisplayFormat.FormatStr", format);
    DisplayFormat f;
    // Any kind other than these two falls back to Text, so rows for another kind need a branch
    // here.
    f.kind = kind == "fkNumeric"   ? FormatKind::Numeric
             : kind == "fkBoolean" ? FormatKind::Boolean
                                   : FormatKind::Text;
    f.formatStr = format;
    QCOMPARE(formatValue(value, f), expected);
}

void ExpressionTest::dateFormats_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("day month year") << "dd.mm.yyyy"
                                    << "05.03.2024";
    QTest::newRow("slashes become dots") << "dd/mm/yy"
                                         << "05.03.24";
    QTest::newRow("time minutes") << "hh:nn"
                                  << "07:09";
    // The same mm means month in the date rows; after hh it must give minute 09, not month 03.
    QTest::newRow("m after h is minutes") << "hh:mm:ss"
                                          << "07:09:04";
    QTest::newRow("month name") << "d mmmm yyyy"
                                << "5 Mart 2024";
    QTest::newRow("quoted text") << "'Tarih: 'dd.mm.yyyy"
                                 << "Tarih: 05.03.2024";
}

void ExpressionTest::dateFormats() {
    QFETCH(QString, format);
    QFETCH(QString, expected);
    DisplayFormat f;
    f.kind = FormatKind::DateTime;
    f.formatStr = format;
    // Day 5, month 3, hour 7, minute 9 and second 4 all differ, so swapped parts show up, and
    // being single digits they also reveal missing zero padding.
    QCOMPARE(formatValue(QDateTime(QDate(2024, 3, 5), QTime(7, 9, 4)), f), expected);
    QCOMPARE(defaultText(QDate(2024, 3, 5)), QString("05.03.2024"));
}

void ExpressionTest::customDecimalIsANumber() {
    const QVariant v = money(12.34);
    QVERIFY(isNumberValue(v));
    // Text made of digits still isn't a number: the check goes by the value's type, not by whether
    // it could be converted.
    QVERIFY(!isNumberValue(QVariant(QString("12"))));
    QVERIFY(!isNumberValue(QVariant(QDate(2024, 1, 1))));
    QCOMPARE(toNumber(v), 12.34);
}

// Q_OBJECT is used in a .cpp file, so the generated moc file has to be included after the class;
// without it the meta-object code would be missing at link time.
QTEST_MAIN(ExpressionTest)
#include "tst_expression.moc"
