/*
 * Describes the fields of an analyser line and parses lines in a given layout. One table links
 * each field to its stored key and caption, and serves both the settings texts and the parser. A
 * raw line is stripped of its end, split by the separator and handed to parseAnalyserFields(),
 * which also takes cells split elsewhere. There each text is matched to its field by position,
 * read as a number, rescaled and put in its slot, and the reading as a whole is checked last. The
 * outcome is a reading, an error or the blank mark.
 */
#include "AnalyserLine.h"

#include <QRegularExpression>
#include <algorithm>

namespace lactora::quality {

namespace {

struct FieldInfo {
    AnalyserField field;
    const char *key;
    const char *caption;
};
// The rows have to stand in the order of AnalyserField, since infoOf() uses the enum value as the
// index. Keys have to be upper case, because parseFields() compares them with upper-cased text.
const FieldInfo kFields[] = {
    {AnalyserField::Producer, "KOD", "Üretici Kodu"}, {AnalyserField::Fat, "YAG", "Yağ %"},
    {AnalyserField::Protein, "PROTEIN", "Protein %"}, {AnalyserField::SolidsNotFat, "YKM", "YKM %"},
    {AnalyserField::Density, "YOGUNLUK", "Yoğunluk"}, {AnalyserField::AddedWater, "SU", "Su %"},
    {AnalyserField::Ignored, "-", "(Atla)"},
};

const FieldInfo &infoOf(AnalyserField f) {
    return kFields[static_cast<int>(f)];
}

// Producer and Ignored have no measure and give nullopt, which the callers use to tell them from
// numeric fields.
std::optional<Measure> measureOf(AnalyserField f) {
    switch (f) {
    case AnalyserField::Fat:
        return Measure::Fat;
    case AnalyserField::Protein:
        return Measure::Protein;
    case AnalyserField::SolidsNotFat:
        return Measure::SolidsNotFat;
    case AnalyserField::Density:
        return Measure::Density;
    case AnalyserField::AddedWater:
        return Measure::AddedWater;
    default:
        return std::nullopt;
    }
}

// Returns a reference into r, so assigning to the result fills the reading. AddedWater leaves the
// switch for the last return, which gives every path a value.
std::optional<Decimal> &slotOf(Reading &r, Measure m) {
    switch (m) {
    case Measure::Fat:
        return r.fat;
    case Measure::Protein:
        return r.protein;
    case Measure::SolidsNotFat:
        return r.solidsNotFat;
    case Measure::Density:
        return r.density;
    case Measure::AddedWater:
        break;
    }
    return r.addedWater;
}

QString markName(QChar mark) {
    return mark == u',' ? QStringLiteral("virgül") : QStringLiteral("nokta");
}

// A number written with the format's decimal mark and nothing else: no grouping, no unit.
QString readNumber(const QString &text, QChar mark, std::optional<Decimal> &value) {
    // Accepts either mark on purpose, so that a number with the wrong one gets its own message
    // below. "3,65" and "-0.5" pass; "3,", ",5" and "1.234,5" do not.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return QStringLiteral("\"%1\" bir sayı değil").arg(text);
    // With the comma set, "3.65" is refused instead of converted: a wrong mark points to a wrong
    // setting.
    const QChar other = mark == u',' ? u'.' : u',';
    if (text.contains(other))
        return QStringLiteral("\"%1\" ondalık işareti olarak %2 kullanıyor, ayarlarda %3 seçili")
            .arg(text, markName(other), markName(mark));
    // Only the format's own mark can be left at this point. It becomes a comma, so parseInput()
    // gets one notation whatever the layout uses.
    QString plain = text;
    plain.replace(mark, u',');
    value = Decimal::parseInput(plain);
    if (!value)
        return QStringLiteral("\"%1\" bir sayı değil").arg(text);
    return {};
}

} // namespace

QString fieldCaption(AnalyserField f) {
    return QString::fromUtf8(infoOf(f).caption);
}

QString fieldKey(AnalyserField f) {
    return QString::fromLatin1(infoOf(f).key);
}

// Stops before Ignored, so it gives the producer and the five measures in enum order. The list is
// built once and is the default of every new format.
QVector<AnalyserField> AnalyserFormat::usualFields() {
    static const QVector<AnalyserField> usual = [] {
        QVector<AnalyserField> f;
        for (int i = 0; i < static_cast<int>(AnalyserField::Ignored); ++i)
            f << static_cast<AnalyserField>(i);
        return f;
    }();
    return usual;
}

QString AnalyserFormat::fieldsText() const {
    QStringList keys;
    for (AnalyserField f : fields)
        keys << fieldKey(f);
    return keys.join(u';');
}

// Spaces and case do not matter: " yag " is read as YAG. An empty name is unknown, so an empty
// text or a trailing ";" is refused. The output is assigned only after every name is recognised,
// so a failure leaves the caller's fields as they were. Repeated fields pass here and are left to
// problems().
QString AnalyserFormat::parseFields(const QString &text, QVector<AnalyserField> &out) {
    QVector<AnalyserField> parsed;
    for (const QString &name : text.split(u';')) {
        const QString key = name.trimmed().toUpper();
        const auto at = std::find_if(std::begin(kFields), std::end(kFields),
                                     [&](const FieldInfo &i) { return key == QLatin1String(i.key); });
        if (at == std::end(kFields))
            return QStringLiteral("Bilinmeyen analizör alanı: \"%1\".").arg(name.trimmed());
        parsed << at->field;
    }
    out = parsed;
    return {};
}

QStringList AnalyserFormat::problems() const {
    QStringList wrong;
    bool anyMeasure = false;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        anyMeasure = anyMeasure || measureOf(fields[i]).has_value();
        // indexOf() finds the first occurrence, so each later one is reported: a field chosen
        // three times gives two sentences. Ignored may repeat freely.
        if (fields[i] != AnalyserField::Ignored && fields.indexOf(fields[i]) < i)
            wrong << QStringLiteral("\"%1\" alanı birden çok kez seçilmiş.").arg(fieldCaption(fields[i]));
    }
    if (!anyMeasure)
        wrong << QStringLiteral("Analizör satırında en az bir ölçüm alanı (yağ, protein ...) olmalıdır.");
    if (separator == decimalMark)
        wrong << QStringLiteral("Alan ayırıcı ondalık işaretiyle aynı olamaz.");
    return wrong;
}

AnalyserLineResult parseAnalyserLine(const AnalyserFormat &format, const QString &line) {
    QString text = line;
    // Only line ends are removed, not other blanks: in a tab-separated line a trailing tab stands
    // for an empty last field and has to count.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    if (text.trimmed().isEmpty())
        return {std::nullopt, {}, true};
    // Blank-separated fields may be padded to line up in columns.
    const QStringList fields =
        format.separator == u' ' ? text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                                 : text.split(format.separator);
    // With a blank as separator, runs of white space count as one and empty parts are skipped, so
    // a missing value shows up as a wrong field count. Other separators keep empty parts: "12;;3"
    // has three fields.
    return parseAnalyserFields(format, fields);
}

AnalyserLineResult parseAnalyserFields(const AnalyserFormat &format, const QStringList &fields) {
    AnalyserLineResult result;
    bool blank = true;
    for (const QString &f : fields)
        blank = blank && f.trimmed().isEmpty();
    if (blank) {
        result.isEmpty = true;
        return result;
    }
    // Fields are matched by position alone, so a missing or extra one would put values under the
    // wrong measure; the whole line is refused.
    if (fields.size() != format.fields.size()) {
        result.error = QStringLiteral("Satırda %1 alan var, %2 alan bekleniyor.")
                           .arg(fields.size())
                           .arg(format.fields.size());
        return result;
    }
    AnalyserReading reading;
    QStringList wrong;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString text = fields[i].trimmed();
        const AnalyserField field = format.fields[i];
        if (field == AnalyserField::Producer) {
            reading.producer = text;
            if (text.isEmpty())
                wrong << QStringLiteral("Üretici kodu boş.");
            continue;
        }
        const std::optional<Measure> m = measureOf(field);
        // An empty measure is no fault; its slot simply stays unset.
        if (!m || text.isEmpty())
            continue;
        std::optional<Decimal> value;
        if (const QString e = readNumber(text, format.decimalMark, value); !e.isEmpty()) {
            wrong << QStringLiteral("%1: %2.").arg(caption(*m), e);
            continue;
        }
        // Rescaled before checkReading(), so the ranges are tested on the value that is kept.
        // Where two decimals are kept, 3,654 becomes 3,65.
        slotOf(reading.reading, *m) = value->rescaled(decimals(*m));
    }
    // The reading is checked only when every field could be read; otherwise a number that failed
    // to parse might also be reported as a missing measurement.
    if (wrong.isEmpty()) {
        wrong = checkReading(reading.reading);
        if (wrong.isEmpty() && reading.reading.isEmpty())
            wrong << QStringLiteral("Satırda ölçüm yok.");
    }
    // One fault is enough to withhold the reading, so the caller never gets a half-filled one. All
    // sentences found are joined into the error.
    if (!wrong.isEmpty())
        result.error = wrong.join(u' ');
    else
        result.reading = reading;
    return result;
}

} // namespace lactora::quality
