#pragma once

#include "Readings.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The lines a milk analyser writes, one sample each, in the layout its maker chose: which
// fields in which order, what separates them and what marks the decimals. The layout is a
// company setting so that no single maker is assumed.
namespace lactora::quality {

enum class AnalyserField { Producer, Fat, Protein, SolidsNotFat, Density, AddedWater, Ignored };

struct AnalyserFormat {
    // The producer's code, then every measure.
    static QVector<AnalyserField> usualFields();

    QChar separator = u';';
    QChar decimalMark = u',';
    QVector<AnalyserField> fields = usualFields();

    bool operator==(const AnalyserFormat &) const = default;
    bool hasProducer() const { return fields.contains(AnalyserField::Producer); }

    // The field order as stored: "KOD;YAG;PROTEIN;YKM;YOGUNLUK;SU", "-" for a field left out.
    QString fieldsText() const;
    // The field order from its stored text; the sentence of what is wrong when it is not one.
    static QString parseFields(const QString &text, QVector<AnalyserField> &fields);
    // What is wrong with the format as a whole (no measure, a field twice, the separator
    // being the decimal mark), one sentence each.
    QStringList problems() const;
};

// The caption of a field in the settings ("Üretici Kodu", "Yağ %", "(Atla)").
QString fieldCaption(AnalyserField f);
// The stored name of a field ("KOD", "YAG" ... "-").
QString fieldKey(AnalyserField f);

struct AnalyserReading {
    QString producer; // empty when the format has no producer field
    Reading reading;
};

// One line parsed: a reading, or the Turkish sentence of what is wrong with it.
struct AnalyserLineResult {
    std::optional<AnalyserReading> reading;
    QString error;
    bool isEmpty = false; // a blank line, neither a reading nor a fault
};

// Parses one line (its line end, if any, is dropped). The values are rounded to the decimals
// they are stored with (analysers often give one more) and checked against their ranges.
AnalyserLineResult parseAnalyserLine(const AnalyserFormat &format, const QString &line);
// The same for a line already split into fields (a CSV file's cells).
AnalyserLineResult parseAnalyserFields(const AnalyserFormat &format, const QStringList &fields);

} // namespace lactora::quality
