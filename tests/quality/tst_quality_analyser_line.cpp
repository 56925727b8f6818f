// The analyser's lines read in the layout the company set: whole lines, lines cut short or
// broken on the way, numbers with the other decimal mark, values out of range, and the
// layouts that cannot describe a line.
#include "AnalyserLine.h"

#include <QtTest>

// Checks how one line of text from a milk analyser becomes a reading, and how the layout behind
// that is stored and judged. The first table pairs a layout and a raw line with one expected
// string; parseAnalyserLine does the work and described() flattens its result, so values, blank
// lines and errors compare the same way. The second table turns field names into a layout,
// compares its list of problems, then writes the names out and reads them back. The declaration
// here lets QtTest carry a layout as a table column, and has to stand outside any namespace and
// before that use.
Q_DECLARE_METATYPE(lactora::quality::AnalyserFormat)

using namespace lactora;
using namespace lactora::quality;

namespace {

using F = AnalyserField;

// "producer|fat|protein|snf|density|water" with "-" for no value, or "!" and the error.
QString described(const AnalyserLineResult &r) {
    // Asked first, so that a blank line shows as a result of its own and not as an error.
    if (r.isEmpty)
        return QStringLiteral("(boş)");
    // Has to come before the reading is dereferenced below.
    if (!r.reading)
        return QStringLiteral("! ") + r.error;
    // Values print with a dot whatever mark the layout uses, and keep their trailing zeros, so the
    // expected strings fix the number of decimals too: "1,5" must come out as "1.50".
    const auto text = [](const std::optional<Decimal> &d) { return d ? d->toString() : QStringLiteral("-"); };
    const Reading &m = r.reading->reading;
    // The order here is fixed and does not follow the layout; a layout without a producer gives an
    // empty first part, as in "|3.90|3.35|-|1.0295|-".
    return QStringList{r.reading->producer,  text(m.fat),     text(m.protein),
                       text(m.solidsNotFat), text(m.density), text(m.addedWater)}
        .join(u'|');
}

// The rows built on this depend on the defaults of AnalyserFormat: six fields split by semicolons,
// with a decimal comma. Changing those defaults changes what these rows expect.
AnalyserFormat usual() {
    return AnalyserFormat{};
}
// Protein stands before fat, so a parser that assumed the usual order would swap 3.31 and 4.02.
AnalyserFormat dotsAndTabs() {
    AnalyserFormat f;
    f.separator = u'\t';
    f.decimalMark = u'.';
    f.fields = {F::Ignored, F::Producer, F::Protein, F::Fat};
    return f;
}
AnalyserFormat blanks() {
    AnalyserFormat f;
    f.separator = u' ';
    f.decimalMark = u'.';
    f.fields = {F::Fat, F::Protein, F::Density};
    return f;
}

} // namespace

class TestAnalyserLine : public QObject {
    Q_OBJECT
private slots:
    void lines_data() {
        QTest::addColumn<AnalyserFormat>("format");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << usual() << "12;3,75;3,21;8,60;1,0310;0,00\r\n"
                               << "12|3.75|3.21|8.60|1.0310|0.00";
        // Five separators make six fields, so the empty ones at the end still count and the line
        // is not cut short.
        QTest::newRow("a measure left empty") << usual() << "12;3,75;;8,60;;"
                                              << "12|3.75|-|8.60|-|-";
        // Halves round up, to two decimals for the percentages and four for density: 3,755 gives
        // 3.76 and 1,03105 gives 1.0311.
        QTest::newRow("one more decimal, rounded") << usual() << "7;3,755;3,204;8,6;1,03105;1,5"
                                                   << "7|3.76|3.20|8.60|1.0311|1.50";
        QTest::newRow("blank") << usual() << "  \r\n"
                               << "(boş)";
        QTest::newRow("cut short") << usual() << "12;3,75;3,2"
                                   << "! Satırda 3 alan var, 6 alan bekleniyor.";
        QTest::newRow("too many fields") << usual() << "12;3,75;3,21;8,60;1,0310;0,00;25"
                                         << "! Satırda 7 alan var, 6 alan bekleniyor.";
        // Without a separator the whole text is one field, so the field count refuses it before
        // any number is read.
        QTest::newRow("garbage") << usual() << "\x01\x7f#@!"
                                 << "! Satırda 1 alan var, 6 alan bekleniyor.";
        QTest::newRow("garbage in a field") << usual() << "12;3,7x;3,21;8,60;1,0310;0"
                                            << "! Yağ %: \"3,7x\" bir sayı değil.";
        QTest::newRow("the other decimal mark")
            << usual() << "12;3.75;3,21;8,60;1,0310;0"
            << "! Yağ %: \"3.75\" ondalık işareti olarak nokta kullanıyor, ayarlarda virgül seçili.";
        // With both marks present the text is refused as no number, not reported as using the
        // other decimal mark.
        QTest::newRow("thousands grouping is no number") << usual() << "12;3,75;3,21;8,60;1.031,0;0"
                                                         << "! Yoğunluk: \"1.031,0\" bir sayı değil.";
        QTest::newRow("out of range") << usual() << "12;16,2;3,21;8,60;1,0310;0"
                                      << "! Yağ oranı 0 ile 15 arasında olmalıdır.";
        QTest::newRow("negative") << usual() << "12;3,75;-1;8,60;1,0310;0"
                                  << "! Protein oranı 0 ile 10 arasında olmalıdır.";
        QTest::newRow("no producer") << usual() << " ;3,75;3,21;8,60;1,0310;0"
                                     << "! Üretici kodu boş.";
        QTest::newRow("no measure") << usual() << "12;;;;;"
                                    << "! Satırda ölçüm yok.";
        QTest::newRow("tabs, dots, own order") << dotsAndTabs() << "0042\tA-17\t3.31\t4.02"
                                               << "A-17|4.02|3.31|-|-|-";
        QTest::newRow("tabs with a comma")
            << dotsAndTabs() << "0042\tA-17\t3,31\t4.02"
            << "! Protein %: \"3,31\" ondalık işareti olarak virgül kullanıyor, "
               "ayarlarda nokta seçili.";
        // A run of blanks separates only once, and those at either end add no field, so this line
        // has three.
        QTest::newRow("blanks lined up") << blanks() << "  3.90   3.35  1.0295 "
                                         << "|3.90|3.35|-|1.0295|-";
        QTest::newRow("blanks cut short") << blanks() << "3.90 3.3"
                                          << "! Satırda 2 alan var, 3 alan bekleniyor.";
    }
    void lines() {
        QFETCH(AnalyserFormat, format);
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(described(parseAnalyserLine(format, line)), expected);
    }

    void layouts_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QStringList>("problems");
        QTest::newRow("usual") << ";"
                               << ","
                               << "KOD;YAG;PROTEIN;YKM;YOGUNLUK;SU" << QStringList{};
        // The "-" for a skipped field may repeat; a measure may not.
        QTest::newRow("skipped fields twice") << ";"
                                              << ","
                                              << "-;YAG;-" << QStringList{};
        QTest::newRow("no measure") << ";"
                                    << ","
                                    << "KOD;-"
                                    << QStringList{
                                           "Analizör satırında en az bir ölçüm alanı (yağ, protein ...) "
                                           "olmalıdır."};
        QTest::newRow("fat twice") << ";"
                                   << ","
                                   << "YAG;PROTEIN;YAG"
                                   << QStringList{"\"Yağ %\" alanı birden çok kez seçilmiş."};
        QTest::newRow("comma both ways")
            << ","
            << ","
            << "YAG" << QStringList{"Alan ayırıcı ondalık işaretiyle aynı olamaz."};
    }
    void layouts() {
        QFETCH(QString, separator);
        QFETCH(QString, decimal);
        QFETCH(QString, fields);
        QFETCH(QStringList, problems);
        AnalyserFormat f;
        f.separator = separator[0];
        f.decimalMark = decimal[0];
        // An empty string means success. Repeated or missing measures pass here and are reported
        // by problems().
        QCOMPARE(AnalyserFormat::parseFields(fields, f.fields), QString());
        QCOMPARE(f.problems(), problems);
        // Stored and read again as it was.
        QVector<AnalyserField> again;
        QCOMPARE(AnalyserFormat::parseFields(f.fieldsText(), again), QString());
        QCOMPARE(again, f.fields);
    }

    void unknownFieldName() {
        QVector<AnalyserField> fields{F::Fat};
        // A name that is not known fails the parse itself, with the name in the message.
        QCOMPARE(AnalyserFormat::parseFields("YAG;SICAKLIK", fields),
                 QString("Bilinmeyen analizör alanı: \"SICAKLIK\"."));
        QCOMPARE(fields, QVector<AnalyserField>{F::Fat});
    }
};

QTEST_MAIN(TestAnalyserLine)
#include "tst_quality_analyser_line.moc"
