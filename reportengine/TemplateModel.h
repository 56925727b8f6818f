#pragma once

#include <QRectF>
#include <QString>
#include <utility>
#include <vector>

namespace rpt {

enum class BandType {
    None,
    ReportTitle,
    PageHeader,
    Header,
    MasterData,
    DetailData,
    SubDetailData,
    GroupHeader,
    GroupFooter,
    Footer,
    ReportSummary,
    PageFooter,
    Child, // printed right after the band that names it in its Child attribute
};

enum class ObjectType { None, Memo, Line, Shape, Picture, Barcode, RichText };

// One element of a template file. Attributes are kept as written, in file order, so that a template
// survives load and save unchanged, including elements and attributes this engine does not know.
struct TemplateNode {
    QString type;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<TemplateNode> children;
    QString text;

    TemplateNode() = default;
    explicit TemplateNode(QString t) : type(std::move(t)) {}

    bool hasAttr(const QString &name) const;
    QString attr(const QString &name, const QString &def = {}) const;
    void setAttr(const QString &name, const QString &value);
    void removeAttr(const QString &name);

    double number(const QString &name, double def) const;
    void setNumber(const QString &name, double value);
    bool boolean(const QString &name, bool def) const;

    QString name() const { return attr(QStringLiteral("Name")); }
    QRectF geometry() const;
    void setGeometry(const QRectF &r);

    BandType bandType() const;
    ObjectType objectType() const;
    bool operator==(const TemplateNode &o) const = default;
};

// Numbers in templates may use a comma or a dot as decimal separator.
double parseNumber(const QString &text, bool *ok = nullptr);
QString formatNumberAttr(double v);
bool parseBool(const QString &text, bool def);

BandType bandTypeFromName(const QString &elementName);
QString bandElementName(BandType t);
QString bandDisplayName(BandType t);
ObjectType objectTypeFromName(const QString &elementName);
bool isDataBand(BandType t);

// The whole template: the root element and the file it came from.
class ReportTemplate {
public:
    ReportTemplate();

    // An empty report: one A4 portrait page with 10 mm margins, not tied to any file.
    void clear();
    bool loadFromFile(const QString &path, QString *error = nullptr);
    // A template that inherits from another file (root element "inherited") is read over its parent, looked
    // for in baseDir; without baseDir, or when the parent is not there, it fails naming the parent file.
    bool loadFromData(const QByteArray &xml, QString *error = nullptr, const QString &baseDir = {});
    bool saveToFile(const QString &path, QString *error = nullptr) const;
    QByteArray toXml() const;

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &f) { m_fileName = f; }

    TemplateNode &root() { return m_root; }
    const TemplateNode &root() const { return m_root; }
    std::vector<TemplateNode *> pages();
    std::vector<const TemplateNode *> pages() const;

    static TemplateNode newPage(int number);

private:
    TemplateNode m_root;
    QString m_fileName;
};

} // namespace rpt
