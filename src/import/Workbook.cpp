#include "Workbook.h"

#include "DecimalText.h"
#include "Error.h"
#include "ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace lactora::sheets {

std::optional<Decimal> Cell::number() const {
    if (kind != Kind::Number)
        return std::nullopt;
    if (auto exact = Decimal::parse(text))
        return exact;
    // "1.25E3" and the like: read as a float and written back without its binary tail.
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    QString plain = QString::number(v, 'g', 15);
    if (plain.contains(u'e'))
        plain = QString::number(v, 'f', 10);
    return Decimal::parse(plain);
}

QString Cell::display() const {
    switch (kind) {
    case Kind::Empty:
        return {};
    case Kind::Number:
        // Whole numbers (phones, T.C. numbers) without ".0", others without trailing zeros.
        if (const auto d = number())
            return shortText(*d);
        return text;
    case Kind::Date:
        return QDate::fromString(text, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
    case Kind::Text:
        break;
    }
    return text;
}

Cell Cell::ofDouble(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return ofNumber(QString::number(static_cast<qint64>(v)));
    return ofNumber(QString::number(v, 'g', 17));
}

QStringList Workbook::sheetNames() const {
    QStringList names;
    for (const Sheet &s : sheets)
        names << s.name;
    return names;
}

QDate dateOfSerial(double serial) {
    // Day 60 is the 29 February 1900 that never was; from day 61 on the count is right
    // when it starts on 30 December 1899.
    if (!std::isfinite(serial) || serial < 1 || serial > 2958465)
        return {};
    const qint64 day = static_cast<qint64>(std::floor(serial));
    if (day == 60)
        return {};
    return QDate(1899, 12, day < 60 ? 31 : 30).addDays(day);
}

Workbook readWorkbook(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Dosya açılamadı: %1").arg(QFileInfo(path).fileName()), f.errorString());
    const QByteArray head = f.read(8);
    f.close();
    // The content decides, not the name: an .xls that is really a workbook of today, or
    // a list saved as text under an Excel name, are read for what they are.
    if (head.startsWith("PK\x03\x04")) {
        // A workbook of today or an OpenDocument spreadsheet: both are zip archives.
        ZipArchive zip;
        if (zip.open(path) && zip.contains(QStringLiteral("content.xml")) &&
            !zip.contains(QStringLiteral("xl/workbook.xml")))
            return readOds(path);
        return readXlsx(path);
    }
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return readXls(path);
    return readCsv(path);
}

} // namespace lactora::sheets
