/*
 * Turns XML into a tree of TemplateNode and back. For reading, readTemplateXml finds and checks
 * the root element, then readElement calls itself for each child, moving one shared
 * QXmlStreamReader forward. Writing walks the tree the same way through writeElement. Names and
 * attributes pass through as plain strings, so unknown ones are kept.
 */
#include "TemplateXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace rpt {

namespace {
// Deeper nesting than this is no report anyone designed; refusing it keeps recursion bounded.
constexpr int kMaxDepth = 64;

// Expects the reader on the start tag of node and leaves it on the matching end tag. error must
// not be null, as it is written unchecked; syntax errors stay in the reader for the caller to
// query.
bool readElement(QXmlStreamReader &xml, TemplateNode &node, int depth, QString *error) {
    node.type = xml.qualifiedName().toString();
    for (const QXmlStreamAttribute &a : xml.attributes())
        node.attributes.emplace_back(a.qualifiedName().toString(), a.value().toString());
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The root has depth 0, so an element at depth 64 is still read and its child is
            // refused.
            if (depth + 1 > kMaxDepth) {
                *error = QStringLiteral("Şablon çok derin iç içe öğeler içeriyor");
                return false;
            }
            node.children.emplace_back();
            if (!readElement(xml, node.children.back(), depth + 1, error))
                return false;
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
            // Text can arrive in pieces, for example around child elements, so it is appended;
            // blank pieces such as indentation are dropped.
            node.text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            return true;
        }
    }
    return !xml.hasError();
}
} // namespace

bool readTemplateXml(const QByteArray &data, TemplateNode &root, QString *error) {
    if (data.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("Şablon boş ya da rapor içermiyor");
        return false;
    }
    QString err;
    QXmlStreamReader xml(data);
    bool haveRoot = false;
    while (!xml.atEnd() && err.isEmpty()) {
        const auto token = xml.readNext();
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (haveRoot) {
            err = QStringLiteral("Birden fazla kök öğe");
            break;
        }
        // "inherited" is a template that only holds what differs from its parent file.
        if (xml.name() != QLatin1String("TfrxReport") && xml.name() != QLatin1String("inherited")) {
            err = QStringLiteral("Rapor şablonu değil: kök öğe \"%1\"").arg(xml.name());
            break;
        }
        haveRoot = true;
        // The caller's tree is replaced from here on, so a later failure leaves it partly filled.
        root = TemplateNode();
        // The result can be ignored: a depth error is in err, a syntax error in the reader, and
        // both are checked below.
        readElement(xml, root, 0, &err);
    }
    if (err.isEmpty() && xml.hasError())
        err = QStringLiteral("Şablon okunamadı: %1 (satır %2, sütun %3)")
                  .arg(xml.errorString())
                  .arg(xml.lineNumber())
                  .arg(xml.columnNumber());
    if (err.isEmpty() && !haveRoot)
        err = QStringLiteral("Şablon boş ya da rapor içermiyor");
    if (!err.isEmpty()) {
        if (error)
            *error = err;
        return false;
    }
    return true;
}

namespace {
// Text goes out ahead of the children, wherever it stood among them when read.
void writeElement(QXmlStreamWriter &xml, const TemplateNode &node) {
    xml.writeStartElement(node.type);
    for (const auto &a : node.attributes)
        xml.writeAttribute(a.first, a.second);
    if (!node.text.isEmpty())
        xml.writeCharacters(node.text);
    for (const TemplateNode &c : node.children)
        writeElement(xml, c);
    xml.writeEndElement();
}
} // namespace

QByteArray writeTemplateXml(const TemplateNode &root) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    writeElement(xml, root);
    xml.writeEndDocument();
    return out;
}

} // namespace rpt
