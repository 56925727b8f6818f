#pragma once

#include "reportengine/DataSource.h"
#include "reportengine/Exporters.h"
#include "reportengine/Report.h"

#include <QMetaType>
#include <QString>
#include <QtTest>

// Stands in for the host's exact decimal type: reaches the engine as a custom QVariant type that only
// converts to double and to text.
struct TestDecimal {
    qint64 units = 0; // hundredths
    double toDouble() const { return double(units) / 100.0; }
    QString toString() const { return QString::number(toDouble(), 'f', 2); }
};
Q_DECLARE_METATYPE(TestDecimal)

inline void registerTestDecimal() {
    static bool done = false;
    if (done)
        return;
    done = true;
    QMetaType::registerConverter<TestDecimal, double>(&TestDecimal::toDouble);
    QMetaType::registerConverter<TestDecimal, QString>(&TestDecimal::toString);
}

inline QVariant money(double v) {
    registerTestDecimal();
    return QVariant::fromValue(TestDecimal{qint64(std::llround(v * 100))});
}

// A template built around a page body given as XML.
inline QByteArray reportXml(const QString &pageBody, const QString &pageAttrs = {}) {
    return QStringLiteral("<?xml version=\"1.0\"?><TfrxReport><TfrxReportPage Name=\"Page1\" %1>%2"
                          "</TfrxReportPage></TfrxReport>")
        .arg(pageAttrs, pageBody)
        .toUtf8();
}

// A band of a template ("MasterData", "GroupHeader" ...) around its objects' XML.
inline QString band(const QString &type, const QString &name, double top, double height, const QString &body,
                    const QString &extra = {}) {
    return QStringLiteral("<Tfrx%1 Name=\"%2\" Top=\"%3\" Height=\"%4\" %5>%6</Tfrx%1>")
        .arg(type, name)
        .arg(top)
        .arg(height)
        .arg(extra, body);
}

inline QString memoXml(const QString &name, double top, const QString &text, const QString &extra = {},
                       double left = 0, double width = 300) {
    QString t = text.toHtmlEscaped();
    t.replace(QLatin1String("\n"), QLatin1String("&#10;"));
    return QStringLiteral(
               "<TfrxMemoView Name=\"%1\" Left=\"%2\" Top=\"%3\" Width=\"%4\" Height=\"18\" %5 Text=\"%6\"/>")
        .arg(name)
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(extra, t);
}

// Lines of the text export, without trailing blanks, for comparing content.
inline QStringList textLines(const rpt::PreparedReport &r) {
    QStringList out;
    for (QString l : rpt::reportToText(r).split(QLatin1Char('\n'))) {
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
        out << l;
    }
    return out;
}
