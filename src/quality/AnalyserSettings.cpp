/*
 * Reads and writes the analyser's line layout as the one row of KALITE_AYAR with ID 1, inside a
 * transaction that the caller commits. Writing throws on a layout with problems(); reading falls
 * back to the default layout instead.
 */
#include "AnalyserSettings.h"

#include "Error.h"
#include "Fb.h"

namespace lactora::quality {

AnalyserFormat analyserFormat(fb::Connection &db, fb::Transaction &tr) {
    auto st = db.statement(QStringLiteral("select ANALIZOR_AYIRAC, ANALIZOR_ONDALIK, ANALIZOR_ALANLAR "
                                          "from KALITE_AYAR where ID = 1"),
                           tr);
    st->open(tr);
    AnalyserFormat format;
    if (!st->fetch())
        return format;
    const QString separator = st->value(0).toString();
    const QString mark = st->value(1).toString();
    const QString fields = st->value(2).toString();
    st->closeCursor();
    AnalyserFormat stored = format;
    // A stored value that is not exactly one character, null included, leaves the default for that
    // setting alone; the other settings are still taken.
    if (separator.size() == 1)
        stored.separator = separator[0];
    if (mark.size() == 1)
        stored.decimalMark = mark[0];
    // An unreadable field list, unlike a bad separator or mark, discards everything stored.
    if (!fields.isEmpty() && !AnalyserFormat::parseFields(fields, stored.fields).isEmpty())
        return format;
    return stored.problems().isEmpty() ? stored : format;
}

void setAnalyserFormat(fb::Connection &db, fb::Transaction &tr, const AnalyserFormat &format) {
    if (const QStringList wrong = format.problems(); !wrong.isEmpty())
        throw Error(wrong.join(u'\n'));
    // Creates the row on the first save; later saves change these three columns and leave the
    // row's others alone.
    auto st = db.statement(QStringLiteral("update or insert into KALITE_AYAR (ID, ANALIZOR_AYIRAC, "
                                          "ANALIZOR_ONDALIK, ANALIZOR_ALANLAR) values (1, :S, :D, :F) "
                                          "matching (ID)"),
                           tr);
    st->setParam(QStringLiteral("S"), QString(format.separator));
    st->setParam(QStringLiteral("D"), QString(format.decimalMark));
    st->setParam(QStringLiteral("F"), format.fieldsText());
    st->execute(tr);
}

} // namespace lactora::quality
