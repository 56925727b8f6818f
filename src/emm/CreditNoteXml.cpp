/*
 * Writes a producer receipt as a UBL credit note and returns the bytes. creditNoteXml first
 * derives the totals from the document, then streams the elements from top to bottom through
 * Writer, with helpers for addresses, tax entries and number texts. The UBL schema fixes the order
 * of child elements, so a block cannot be moved without making the result invalid. The stylesheet
 * that displays the document is embedded in it.
 */
#include "CreditNoteXml.h"

#include "AmountInWords.h"
#include "Document.h"

#include <QFile>
#include <QXmlStreamWriter>

// Stands outside the namespace because the macro declares a function that must be found in the
// global one. The call matters when the resources sit in a static library, where they would not
// register themselves.
static void initEmmXsltResources() {
    Q_INIT_RESOURCE(emm_xslt);
}

namespace lactora::emm {

namespace {

const QString kCac =
    QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2");
const QString kCbc = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2");
const QString kCurrency = QStringLiteral("TRY");

// A decimal as xs:decimal: at least `minDecimals` fraction digits, trailing zeros dropped.
QString number(const Decimal &d, int minDecimals) {
    // "1.2500" with two digits becomes "1.25", and "7" becomes "7.00".
    QString s = d.toString();
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return minDecimals > 0 ? s + QLatin1Char('.') + QString(minDecimals, QLatin1Char('0')) : s;
    qsizetype end = s.size();
    while (end > dot + 1 + minDecimals && s[end - 1] == QLatin1Char('0'))
        --end;
    // With minDecimals 0 the loop can strip the whole fraction: "3.000" is then cut to "3.", and
    // this step removes the point.
    if (end == dot + 1)
        --end;
    return s.left(end);
}

// Two decimals for amounts of money. If the value cannot be rescaled, it is written as it is.
QString money(const Decimal &d) {
    return d.rescaled(2).value_or(d).toString();
}

// Separates the two kinds of UBL elements: cbc writes a leaf with its text, open starts a group
// that lasts until the matching close. close takes no name and ends the innermost open element, so
// a missing or extra one shifts everything after it.
class Writer {
public:
    explicit Writer(QByteArray *out) : w_(out) { w_.setAutoFormatting(true); }

    void cbc(const QString &name, const QString &text) { w_.writeTextElement(kCbc, name, text); }
    void cbc(const QString &name, const QString &text, const QString &attr, const QString &value) {
        w_.writeStartElement(kCbc, name);
        w_.writeAttribute(attr, value);
        w_.writeCharacters(text);
        w_.writeEndElement();
    }
    void amount(const QString &name, const Decimal &d) {
        cbc(name, money(d), QStringLiteral("currencyID"), kCurrency);
    }
    void open(const QString &name) { w_.writeStartElement(kCac, name); }
    void close() { w_.writeEndElement(); }

    // Reachable from outside because creditNoteXml writes the document start, the root and the
    // embedded file directly. It writes into the array given to the constructor, which must
    // outlive the Writer.
    QXmlStreamWriter w_;
};

// Empty street, district and city still produce their elements; only the postal code is left out
// when empty.
void address(Writer &w, const QString &street, const QString &district, const QString &city,
             const QString &postalCode) {
    w.open(QStringLiteral("PostalAddress"));
    w.cbc(QStringLiteral("StreetName"), street);
    w.cbc(QStringLiteral("CitySubdivisionName"), district);
    w.cbc(QStringLiteral("CityName"), city);
    if (!postalCode.isEmpty())
        w.cbc(QStringLiteral("PostalZone"), postalCode);
    w.open(QStringLiteral("Country"));
    w.cbc(QStringLiteral("Name"), QStringLiteral("Türkiye"));
    w.close();
    w.close();
}

// Goes by length alone: 11 characters mean a personal number, anything else counts as a company
// tax number.
QString schemeOf(const QString &taxNumber) {
    return taxNumber.size() == 11 ? QStringLiteral("TCKN") : QStringLiteral("VKN");
}

// kind is an index into deductionKinds(), and the caller must have checked that this kind has a
// tax code, as the code is written without a test.
void taxSubtotal(Writer &w, int sequence, int kind, const Decimal &taxable, const Decimal &amount,
                 const Decimal &rate) {
    const DeductionKind &k = deductionKinds()[kind];
    w.open(QStringLiteral("TaxSubtotal"));
    w.amount(QStringLiteral("TaxableAmount"), taxable);
    w.amount(QStringLiteral("TaxAmount"), amount);
    w.cbc(QStringLiteral("CalculationSequenceNumeric"), QString::number(sequence));
    w.cbc(QStringLiteral("Percent"), number(rate, 2));
    w.open(QStringLiteral("TaxCategory"));
    w.open(QStringLiteral("TaxScheme"));
    w.cbc(QStringLiteral("Name"), QString::fromUtf8(k.taxName));
    w.cbc(QStringLiteral("TaxTypeCode"), QString::fromLatin1(k.taxCode));
    w.close();
    w.close();
    w.close();
}

QString day(const QDate &d) {
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// The resource has to be registered before its path can be opened, hence the call first.
QByteArray viewXslt() {
    initEmmXsltResources();
    QFile f(QStringLiteral(":/emm/emm.xslt"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray creditNoteXml(const Document &doc) {
    const Totals totals = totalsOf(doc.lines);
    const Decimal payable = payableOf(doc);
    Decimal charges(0, 2), allowances(0, 2);
    // Splits the differences by sign into two positive sums: 12.50 and -4.00 give charges of 12.50
    // and allowances of 4.00. A zero goes with the charges and leaves the sum unchanged.
    for (const QualityDifference &d : doc.differences)
        (d.amount.isNegative() ? allowances : charges) += d.amount.abs();
    const auto [firstName, familyName] = splitName(doc.producer.name);
    QByteArray out;
    Writer w(&out);
    QXmlStreamWriter &x = w.w_;
    x.writeStartDocument();
    // Declared before the root starts, so that the declarations land on the root and the prefixes
    // hold for the whole document. Otherwise the writer would invent prefixes where the namespaces
    // first occur.
    x.writeNamespace(kCac, QStringLiteral("cac"));
    x.writeNamespace(kCbc, QStringLiteral("cbc"));
    x.writeDefaultNamespace(QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"));
    x.writeStartElement(QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"),
                        QStringLiteral("CreditNote"));
    w.cbc(QStringLiteral("UBLVersionID"), QStringLiteral("2.1"));
    w.cbc(QStringLiteral("CustomizationID"), QStringLiteral("TR1.2.1"));
    w.cbc(QStringLiteral("ProfileID"), QStringLiteral("EARSIVBELGE"));
    w.cbc(QStringLiteral("ID"), doc.number);
    w.cbc(QStringLiteral("CopyIndicator"), QStringLiteral("false"));
    w.cbc(QStringLiteral("UUID"), doc.uuid);
    w.cbc(QStringLiteral("IssueDate"), doc.issuedAt.date().toString(Qt::ISODate));
    w.cbc(QStringLiteral("IssueTime"), doc.issuedAt.time().toString(QStringLiteral("HH:mm:ss")));
    w.cbc(QStringLiteral("CreditNoteTypeCode"), QStringLiteral("MUSTAHSILMAKBUZ"));
    w.cbc(QStringLiteral("Note"), QStringLiteral("Dönem: %1 - %2").arg(day(doc.from), day(doc.to)));
    // Spells out the same payable that is written as PayableAmount further down, so the words and
    // the figure have one source.
    w.cbc(QStringLiteral("Note"),
          QStringLiteral("Yalnız: %1").arg(Tutar_Yaziyla(0, payable.toDouble()).trimmed()));
    w.cbc(QStringLiteral("DocumentCurrencyCode"), kCurrency);
    w.cbc(QStringLiteral("LineCountNumeric"), QString::number(doc.lines.size()));

    // Carries the stylesheet inside the document, under the document's own uuid and date. Base64
    // keeps its markup from being read as part of this XML.
    w.open(QStringLiteral("AdditionalDocumentReference"));
    w.cbc(QStringLiteral("ID"), doc.uuid);
    w.cbc(QStringLiteral("IssueDate"), doc.issuedAt.date().toString(Qt::ISODate));
    w.cbc(QStringLiteral("DocumentType"), QStringLiteral("XSLT"));
    w.open(QStringLiteral("Attachment"));
    x.writeStartElement(kCbc, QStringLiteral("EmbeddedDocumentBinaryObject"));
    x.writeAttribute(QStringLiteral("characterSetCode"), QStringLiteral("UTF-8"));
    x.writeAttribute(QStringLiteral("encodingCode"), QStringLiteral("Base64"));
    x.writeAttribute(QStringLiteral("filename"), doc.number + QStringLiteral(".xslt"));
    x.writeAttribute(QStringLiteral("mimeCode"), QStringLiteral("application/xml"));
    x.writeCharacters(QString::fromLatin1(viewXslt().toBase64()));
    x.writeEndElement();
    w.close();
    w.close();

    // Who seals it: the company. The signature itself is added by the integrator.
    const QString supplierScheme = schemeOf(doc.supplier.vkn);
    w.open(QStringLiteral("Signature"));
    // This identifier takes the combined scheme name, while the party below it names the one that
    // fits the length of the number.
    w.cbc(QStringLiteral("ID"), doc.supplier.vkn, QStringLiteral("schemeID"), QStringLiteral("VKN_TCKN"));
    w.open(QStringLiteral("SignatoryParty"));
    w.open(QStringLiteral("PartyIdentification"));
    w.cbc(QStringLiteral("ID"), doc.supplier.vkn, QStringLiteral("schemeID"), supplierScheme);
    w.close();
    address(w, doc.supplier.street, doc.supplier.district, doc.supplier.city, doc.supplier.postalCode);
    w.close();
    w.open(QStringLiteral("DigitalSignatureAttachment"));
    w.open(QStringLiteral("ExternalReference"));
    // A reference within the document: the signature added later must carry this same id,
    // "Signature_" plus the number, to be found.
    w.cbc(QStringLiteral("URI"), QStringLiteral("#Signature_") + doc.number);
    w.close();
    w.close();
    w.close();

    w.open(QStringLiteral("AccountingSupplierParty"));
    w.open(QStringLiteral("Party"));
    if (!doc.supplier.web.isEmpty())
        w.cbc(QStringLiteral("WebsiteURI"), doc.supplier.web);
    w.open(QStringLiteral("PartyIdentification"));
    w.cbc(QStringLiteral("ID"), doc.supplier.vkn, QStringLiteral("schemeID"), supplierScheme);
    w.close();
    w.open(QStringLiteral("PartyName"));
    w.cbc(QStringLiteral("Name"), doc.supplier.title);
    w.close();
    address(w, doc.supplier.street, doc.supplier.district, doc.supplier.city, doc.supplier.postalCode);
    w.open(QStringLiteral("PartyTaxScheme"));
    w.open(QStringLiteral("TaxScheme"));
    w.cbc(QStringLiteral("Name"), doc.supplier.taxOffice);
    w.close();
    w.close();
    // The group is opened only if at least one of its three entries will be written, so no empty
    // Contact appears.
    if (!doc.supplier.phone.isEmpty() || !doc.supplier.fax.isEmpty() || !doc.supplier.email.isEmpty()) {
        w.open(QStringLiteral("Contact"));
        if (!doc.supplier.phone.isEmpty())
            w.cbc(QStringLiteral("Telephone"), doc.supplier.phone);
        if (!doc.supplier.fax.isEmpty())
            w.cbc(QStringLiteral("Telefax"), doc.supplier.fax);
        if (!doc.supplier.email.isEmpty())
            w.cbc(QStringLiteral("ElectronicMail"), doc.supplier.email);
        w.close();
    }
    w.close();
    w.close();

    w.open(QStringLiteral("AccountingCustomerParty"));
    w.open(QStringLiteral("Party"));
    w.open(QStringLiteral("PartyIdentification"));
    // The producer is always identified by a personal number, so the scheme is fixed here and not
    // chosen by schemeOf.
    w.cbc(QStringLiteral("ID"), doc.producer.tcNo, QStringLiteral("schemeID"), QStringLiteral("TCKN"));
    w.close();
    address(w, doc.producer.street, doc.producer.district, doc.producer.city, {});
    w.open(QStringLiteral("Person"));
    w.cbc(QStringLiteral("FirstName"), firstName);
    w.cbc(QStringLiteral("FamilyName"), familyName);
    w.close();
    w.close();
    w.close();

    if (!doc.lines.isEmpty()) {
        w.open(QStringLiteral("Delivery"));
        // One date stands for the whole document. It is the latest delivery only when the lines
        // are in date order.
        w.cbc(QStringLiteral("ActualDeliveryDate"), doc.lines.last().date.toString(Qt::ISODate));
        w.close();
    }

    // The quality differences: a charge or an allowance each, not part of the deductions' base.
    for (const QualityDifference &d : doc.differences) {
        w.open(QStringLiteral("AllowanceCharge"));
        // The sign goes into this flag and the amount below is written without it: -4.00 becomes
        // "false" with 4.00.
        w.cbc(QStringLiteral("ChargeIndicator"),
              d.amount.isNegative() ? QStringLiteral("false") : QStringLiteral("true"));
        w.cbc(QStringLiteral("AllowanceChargeReason"),
              QStringLiteral("%1 (%2, %3 TL/lt)")
                  .arg(d.description, number(d.quantity, 0), number(d.perLitre, 2)));
        w.amount(QStringLiteral("Amount"), d.amount.abs());
        w.close();
    }

    w.open(QStringLiteral("TaxTotal"));
    w.amount(QStringLiteral("TaxAmount"), totals.deductionTotal);
    // Counts only the groups that are written, so the numbers run on without a gap when one is
    // skipped.
    int sequence = 0;
    for (const TaxGroup &g : totals.taxes)
        if (deductionKinds()[g.kind].taxCode) // the others are refused unless zero
            taxSubtotal(w, ++sequence, g.kind, g.taxable, g.amount, g.rate);
    w.close();

    w.open(QStringLiteral("LegalMonetaryTotal"));
    // These totals come from the lines alone and so leave out the quality differences, which have
    // their own sums below, written only when not zero.
    w.amount(QStringLiteral("LineExtensionAmount"), totals.amount);
    w.amount(QStringLiteral("TaxExclusiveAmount"), totals.net);
    w.amount(QStringLiteral("TaxInclusiveAmount"), totals.net);
    if (!allowances.isZero())
        w.amount(QStringLiteral("AllowanceTotalAmount"), allowances);
    if (!charges.isZero())
        w.amount(QStringLiteral("ChargeTotalAmount"), charges);
    w.amount(QStringLiteral("PayableAmount"), payable);
    w.close();

    int lineNo = 0;
    for (const Line &l : doc.lines) {
        w.open(QStringLiteral("CreditNoteLine"));
        // Numbering starts at 1, so the last line's ID equals the LineCountNumeric written above.
        w.cbc(QStringLiteral("ID"), QString::number(++lineNo));
        w.cbc(QStringLiteral("CreditedQuantity"), number(l.quantity, 0), QStringLiteral("unitCode"),
              unitCode(l.unit));
        w.amount(QStringLiteral("LineExtensionAmount"), l.amount);
        w.open(QStringLiteral("Delivery"));
        w.cbc(QStringLiteral("ActualDeliveryDate"), l.date.toString(Qt::ISODate));
        w.close();
        // A rate is enough to show the block: a deduction so small that it comes to 0.00 is still
        // listed with its percentage. The loop below applies the same either-or test to each kind.
        if (!l.deductionTotal.isZero() ||
            std::any_of(l.rates.begin(), l.rates.end(), [](const Decimal &r) { return !r.isZero(); })) {
            w.open(QStringLiteral("TaxTotal"));
            w.amount(QStringLiteral("TaxAmount"), l.deductionTotal);
            // Starts again for each line, apart from the numbering of the document's own TaxTotal.
            int lineSequence = 0;
            for (int k = 0; k < kDeductionCount; ++k)
                if (deductionKinds()[k].taxCode && (!l.deductions[k].isZero() || !l.rates[k].isZero()))
                    taxSubtotal(w, ++lineSequence, k, l.amount, l.deductions[k], l.rates[k]);
            w.close();
        }
        w.open(QStringLiteral("Item"));
        w.cbc(QStringLiteral("Name"), l.product);
        w.close();
        w.open(QStringLiteral("Price"));
        // Goes through number and not amount, because a unit price may have more than two
        // decimals: 14.125 stays as it is, where money would cut it to two.
        w.cbc(QStringLiteral("PriceAmount"), number(l.price, 2), QStringLiteral("currencyID"), kCurrency);
        w.close();
        w.close();
    }
    // Ends the root, the only element still open if every open above had its close.
    x.writeEndElement();
    x.writeEndDocument();
    return out;
}

} // namespace lactora::emm
