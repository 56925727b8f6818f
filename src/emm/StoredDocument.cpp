/*
 * Turns the stored XML of a document into table rows in a single forward pass. printedLines()
 * keeps its own count of the nesting depth, because the same element name means different things
 * at different levels, and fills one row by column number while it is inside a line. Those numbers
 * are positions in printedLineFields(), so the two must change together.
 */
#include "StoredDocument.h"

#include "Decimal.h"
#include "Document.h"

#include <QDate>
#include <QXmlStreamReader>

namespace lactora::emm {

namespace {

// Text that does not parse gives a null QVariant, so a bad number leaves its cell empty instead of
// printing as zero.
QVariant decimal(const QString &text) {
    const auto d = Decimal::parse(text);
    return d ? QVariant::fromValue(*d) : QVariant();
}

// Printed as the products name them.
QString unitName(const QString &code) {
    if (code == QLatin1String("LTR"))
        return QStringLiteral("LT");
    if (code == QLatin1String("KGM"))
        return QStringLiteral("KG");
    if (code == QLatin1String("TNE"))
        return QStringLiteral("TON");
    if (code == QLatin1String("GRM"))
        return QStringLiteral("GR");
    if (code == QLatin1String("C62"))
        return QStringLiteral("ADET");
    // A code not listed above is printed as it stands in the XML.
    return code;
}

} // namespace

const QStringList &printedLineFields() {
    static const QStringList fields = {
        QStringLiteral("SIRA"),        QStringLiteral("TARIH"),  QStringLiteral("STOK_ADI"),
        QStringLiteral("MIKTAR"),      QStringLiteral("BIRIM"),  QStringLiteral("BIRIM_FIYAT"),
        QStringLiteral("TUTAR"),       QStringLiteral("STOPAJ"), QStringLiteral("BORSA"),
        QStringLiteral("FON"),         QStringLiteral("BAGKUR"), QStringLiteral("KESINTI_TOPLAM"),
        QStringLiteral("GENEL_TOPLAM")};
    return fields;
}

QVector<QVector<QVariant>> printedLines(const QByteArray &xml) {
    QVector<QVector<QVariant>> rows;
    QXmlStreamReader r(xml);
    QVector<QVariant> row;
    Decimal subtotal;
    // The root element is depth 1, a CreditNoteLine 2 and its direct children 3. Each start
    // element adds one and each end element takes one away, so a line's own end tag is met at
    // depth 1.
    int depth = 0;
    bool inLine = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement()) {
            --depth;
            if (inLine && depth == 1 && r.name() == QLatin1String("CreditNoteLine")) {
                inLine = false;
                // GENEL_TOPLAM is not read but worked out here: an amount of 1000.00 with
                // deductions of 31.00 gives 969.00. A missing or unreadable value counts as zero.
                const Decimal amount = row[6].isNull() ? Decimal(0, 2) : row[6].value<Decimal>();
                const Decimal cut = row[11].isNull() ? Decimal(0, 2) : row[11].value<Decimal>();
                row[11] = QVariant::fromValue(cut);
                row[12] = QVariant::fromValue(amount - cut);
                rows.append(row);
            }
            continue;
        }
        if (!r.isStartElement())
            continue;
        ++depth;
        const auto name = r.name();
        if (depth == 2 && name == QLatin1String("CreditNoteLine")) {
            inLine = true;
            row = QVector<QVariant>(printedLineFields().size());
            // The deductions start at zero, so a kind that the line does not mention prints as
            // zero and not as an empty cell.
            for (int i = 7; i <= 11; ++i)
                row[i] = QVariant::fromValue(Decimal(0, 2));
            continue;
        }
        if (!inLine)
            continue;
        const auto text = [&] {
            --depth; // readElementText consumes the end element
            return r.readElementText();
        };
        if (depth == 3 && name == QLatin1String("ID")) {
            row[0] = text().toInt();
        } else if (name == QLatin1String("ActualDeliveryDate")) {
            row[1] = QDate::fromString(text(), Qt::ISODate);
        } else if (depth == 4 && name == QLatin1String("Name")) {
            row[2] = text(); // Item/Name
        } else if (name == QLatin1String("CreditedQuantity")) {
            // The attribute is read before the text: text() moves the reader on to the end
            // element, which has no attributes.
            row[4] = unitName(r.attributes().value(QLatin1String("unitCode")).toString());
            row[3] = decimal(text());
        } else if (name == QLatin1String("PriceAmount")) {
            row[5] = decimal(text());
        } else if (depth == 3 && name == QLatin1String("LineExtensionAmount")) {
            row[6] = decimal(text());
        } else if (depth == 4 && name == QLatin1String("TaxAmount")) {
            row[11] = decimal(text());
        } else if (depth == 5 && name == QLatin1String("TaxAmount")) {
            // Held until the TaxTypeCode that follows tells which deduction it is. The amount must
            // therefore come before the code within its subtotal.
            subtotal = decimal(text()).value<Decimal>();
        } else if (name == QLatin1String("TaxTypeCode")) {
            const QString code = text();
            // The first four deductionKinds() must stand in the order of columns 7 to 10; a code
            // that matches none of them is left out of those columns.
            for (int k = 0; k < 4; ++k)
                if (code == QLatin1String(deductionKinds()[k].taxCode))
                    row[7 + k] = QVariant::fromValue(subtotal);
        }
    }
    return rows;
}

} // namespace lactora::emm
