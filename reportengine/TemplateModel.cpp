#include "TemplateModel.h"
#include "TemplateXml.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>

namespace rpt {

namespace {
struct BandName {
    BandType type;
    const char *element;
    const char *display;
};
const BandName kBands[] = {
    {BandType::ReportTitle, "TfrxReportTitle", "Rapor Başlığı"},
    {BandType::PageHeader, "TfrxPageHeader", "Sayfa Başlığı"},
    {BandType::Header, "TfrxHeader", "Başlık"},
    {BandType::MasterData, "TfrxMasterData", "Ana Veri"},
    {BandType::DetailData, "TfrxDetailData", "Detay Veri"},
    {BandType::GroupHeader, "TfrxGroupHeader", "Grup Başlığı"},
    {BandType::GroupFooter, "TfrxGroupFooter", "Grup Altlığı"},
    {BandType::Footer, "TfrxFooter", "Altlık"},
    {BandType::ReportSummary, "TfrxReportSummary", "Rapor Özeti"},
    {BandType::PageFooter, "TfrxPageFooter", "Sayfa Altlığı"},
};
} // namespace

bool TemplateNode::hasAttr(const QString &name) const {
    for (const auto &a : attributes)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TemplateNode::attr(const QString &name, const QString &def) const {
    for (const auto &a : attributes)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return a.second;
    return def;
}

void TemplateNode::setAttr(const QString &name, const QString &value) {
    for (auto &a : attributes)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0) {
            a.second = value;
            return;
        }
    attributes.emplace_back(name, value);
}

void TemplateNode::removeAttr(const QString &name) {
    std::erase_if(attributes, [&](const auto &a) { return a.first.compare(name, Qt::CaseInsensitive) == 0; });
}

double TemplateNode::number(const QString &name, double def) const {
    bool ok = false;
    const double v = parseNumber(attr(name), &ok);
    return ok ? v : def;
}

void TemplateNode::setNumber(const QString &name, double value) {
    setAttr(name, formatNumberAttr(value));
}

bool TemplateNode::boolean(const QString &name, bool def) const {
    return parseBool(attr(name), def);
}

QRectF TemplateNode::geometry() const {
    return QRectF(number(QStringLiteral("Left"), 0), number(QStringLiteral("Top"), 0),
                  number(QStringLiteral("Width"), 0), number(QStringLiteral("Height"), 0));
}

void TemplateNode::setGeometry(const QRectF &r) {
    setNumber(QStringLiteral("Left"), r.left());
    setNumber(QStringLiteral("Top"), r.top());
    setNumber(QStringLiteral("Width"), r.width());
    setNumber(QStringLiteral("Height"), r.height());
}

BandType TemplateNode::bandType() const {
    return bandTypeFromName(type);
}
ObjectType TemplateNode::objectType() const {
    return objectTypeFromName(type);
}

double parseNumber(const QString &text, bool *ok) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    double v = t.toDouble(&good);
    if (good && !std::isfinite(v))
        good = false;
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

QString formatNumberAttr(double v) {
    // Pixel positions are kept to two decimals; more only adds noise to the files.
    const double r = std::round(v * 100.0) / 100.0;
    return QString::number(r, 'g', 12);
}

bool parseBool(const QString &text, bool def) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    return def;
}

BandType bandTypeFromName(const QString &elementName) {
    for (const BandName &b : kBands)
        if (elementName == QLatin1String(b.element))
            return b.type;
    return BandType::None;
}

QString bandElementName(BandType t) {
    for (const BandName &b : kBands)
        if (b.type == t)
            return QLatin1String(b.element);
    return {};
}

QString bandDisplayName(BandType t) {
    for (const BandName &b : kBands)
        if (b.type == t)
            return QString::fromUtf8(b.display);
    return {};
}

ObjectType objectTypeFromName(const QString &elementName) {
    if (elementName == QLatin1String("TfrxMemoView"))
        return ObjectType::Memo;
    if (elementName == QLatin1String("TfrxLineView"))
        return ObjectType::Line;
    if (elementName == QLatin1String("TfrxShapeView"))
        return ObjectType::Shape;
    if (elementName == QLatin1String("TfrxPictureView"))
        return ObjectType::Picture;
    return ObjectType::None;
}

bool isDataBand(BandType t) {
    return t == BandType::MasterData || t == BandType::DetailData;
}

ReportTemplate::ReportTemplate() {
    clear();
}

void ReportTemplate::clear() {
    m_root = TemplateNode(QStringLiteral("TfrxReport"));
    m_root.children.push_back(newPage(1));
    m_fileName.clear();
}

TemplateNode ReportTemplate::newPage(int number) {
    // A4 portrait, 10 mm margins and Arial 10 pt are the reader's defaults, so a new page needs no
    // attributes beyond its name.
    TemplateNode page(QStringLiteral("TfrxReportPage"));
    page.setAttr(QStringLiteral("Name"), QStringLiteral("Page%1").arg(number));
    return page;
}

bool ReportTemplate::loadFromFile(const QString &path, QString *error) {
    clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Şablon dosyası açılamadı: %1 (%2)").arg(path, f.errorString());
        return false;
    }
    if (!loadFromData(f.readAll(), error))
        return false;
    m_fileName = path;
    return true;
}

bool ReportTemplate::loadFromData(const QByteArray &xml, QString *error) {
    TemplateNode root;
    QString err;
    if (!readTemplateXml(xml, root, &err)) {
        clear();
        if (error)
            *error = err;
        return false;
    }
    m_root = std::move(root);
    m_fileName.clear();
    return true;
}

QByteArray ReportTemplate::toXml() const {
    return writeTemplateXml(m_root);
}

bool ReportTemplate::saveToFile(const QString &path, QString *error) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(toXml()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("Şablon kaydedilemedi: %1 (%2)").arg(path, f.errorString());
        return false;
    }
    return true;
}

std::vector<TemplateNode *> ReportTemplate::pages() {
    std::vector<TemplateNode *> out;
    for (TemplateNode &c : m_root.children)
        if (c.type == QLatin1String("TfrxReportPage"))
            out.push_back(&c);
    return out;
}

std::vector<const TemplateNode *> ReportTemplate::pages() const {
    std::vector<const TemplateNode *> out;
    for (const TemplateNode &c : m_root.children)
        if (c.type == QLatin1String("TfrxReportPage"))
            out.push_back(&c);
    return out;
}

} // namespace rpt
