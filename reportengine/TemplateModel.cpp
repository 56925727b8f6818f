/*
 * Keeps a report template as a tree of nodes whose attributes stay text, and moves that tree
 * between files and memory. Typed accessors parse on each read and format on each write, so there
 * is no second copy to keep in step. Loading reads the XML, follows a chain of parent templates if
 * the root is an inheriting one, and merges each child over its parent before the result replaces
 * the current tree. Saving writes this merged tree, which no longer depends on a parent file.
 */
#include "TemplateModel.h"
#include "TemplateXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace rpt {

namespace {
// Ties a band type to its element name in the file and its label for people. The label is UTF-8,
// so it has to be read with fromUtf8.
struct BandName {
    BandType type;
    const char *element;
    const char *display;
};
// The lookups in both directions use this table, so a new band type needs a row here. Element
// names are compared with letter case.
const BandName kBands[] = {
    {BandType::ReportTitle, "TfrxReportTitle", "Rapor Başlığı"},
    {BandType::PageHeader, "TfrxPageHeader", "Sayfa Başlığı"},
    {BandType::Header, "TfrxHeader", "Başlık"},
    {BandType::MasterData, "TfrxMasterData", "Ana Veri"},
    {BandType::DetailData, "TfrxDetailData", "Detay Veri"},
    {BandType::SubDetailData, "TfrxSubdetailData", "Alt Detay Veri"},
    {BandType::GroupHeader, "TfrxGroupHeader", "Grup Başlığı"},
    {BandType::GroupFooter, "TfrxGroupFooter", "Grup Altlığı"},
    {BandType::Footer, "TfrxFooter", "Altlık"},
    {BandType::ReportSummary, "TfrxReportSummary", "Rapor Özeti"},
    {BandType::PageFooter, "TfrxPageFooter", "Sayfa Altlığı"},
    {BandType::Child, "TfrxChild", "Ek Bant"},
};
} // namespace

// True for an attribute that is present but empty, which attr() alone cannot tell from a missing
// one.
bool TemplateNode::hasAttr(const QString &name) const {
    for (const auto &a : attributes)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// def stands in for a missing attribute only; one that is present but empty returns the empty
// text.
QString TemplateNode::attr(const QString &name, const QString &def) const {
    for (const auto &a : attributes)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return a.second;
    return def;
}

// Replaces the value in place, keeping the attribute's position and the spelling of its name; a
// new name goes to the end.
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

// A missing attribute reads as empty text, which is no number, so it gives def just as unreadable
// text does.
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

// Accepts a decimal comma: "12,5" gives 12.5. Digit grouping is not understood, so "1.234,5"
// becomes "1.234.5" and fails. Failure returns 0, so pass ok to tell it from a real zero.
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

// Text that is neither true/1 nor false/0, including empty text, gives def.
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
    // System text is a memo whose text names page numbers, dates and aggregates.
    if (elementName == QLatin1String("TfrxMemoView") || elementName == QLatin1String("TfrxSysMemoView"))
        return ObjectType::Memo;
    if (elementName == QLatin1String("TfrxBarCodeView") || elementName == QLatin1String("TfrxBarcode2DView"))
        return ObjectType::Barcode;
    if (elementName == QLatin1String("TfrxRichView"))
        return ObjectType::RichText;
    if (elementName == QLatin1String("TfrxLineView"))
        return ObjectType::Line;
    if (elementName == QLatin1String("TfrxShapeView"))
        return ObjectType::Shape;
    if (elementName == QLatin1String("TfrxPictureView"))
        return ObjectType::Picture;
    return ObjectType::None;
}

bool isDataBand(BandType t) {
    return t == BandType::MasterData || t == BandType::DetailData || t == BandType::SubDetailData;
}

ReportTemplate::ReportTemplate() {
    clear();
}

// Leaves one blank page, so a template that was cleared or failed to load can still be laid out or
// edited.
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

namespace {
// Parents of parents are followed this far; a longer chain is a loop.
constexpr int kMaxInheritance = 8;

// Searches depth first and returns the first match below n; n itself is not tested.
TemplateNode *findByName(TemplateNode &n, const QString &name) {
    for (TemplateNode &c : n.children) {
        if (c.name().compare(name, Qt::CaseInsensitive) == 0)
            return &c;
        if (TemplateNode *f = findByName(c, name))
            return f;
    }
    return nullptr;
}

// Applies an inheriting element over its parent's: attributes it writes replace the parent's, elements
// with a name the parent has are applied the same way, and new elements are added.
void applyOver(TemplateNode &base, const TemplateNode &delta, TemplateNode &root) {
    // ParentReport is left out, so the merged tree does not point to a parent any more.
    for (const auto &a : delta.attributes)
        if (a.first.compare(QLatin1String("ParentReport"), Qt::CaseInsensitive) != 0)
            base.setAttr(a.first, a.second);
    if (!delta.text.isEmpty())
        base.text = delta.text;
    for (const TemplateNode &c : delta.children) {
        // The search starts at the root and not at base, so an element the child file lists under
        // another band still changes the parent's element, which stays where it is. Nameless
        // elements cannot be matched and are added.
        TemplateNode *match = c.name().isEmpty() ? nullptr : findByName(root, c.name());
        if (match)
            applyOver(*match, c, root);
        else
            base.children.push_back(c);
    }
}

// The parent's file in dir, matched without letter case as the files often come from Windows.
QString findParentFile(const QString &dir, const QString &name) {
    // Keeps only the file name, so "forms\Base.xml" becomes "Base.xml" and the parent is looked
    // for in dir alone.
    const QString base = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (dir.isEmpty() || base.isEmpty())
        return {};
    const QDir d(dir);
    // The exact name goes first, so it wins where two files differ only in letter case.
    if (d.exists(base))
        return d.filePath(base);
    for (const QString &f : d.entryList(QDir::Files))
        if (f.compare(base, Qt::CaseInsensitive) == 0)
            return d.filePath(f);
    return {};
}

// Reads one file and, through recursion, its chain of parents into out. error must not be null, as
// it is written without a check. After a failure out may hold a partial tree, so the caller has to
// discard it.
bool readWithParents(const QByteArray &xml, const QString &baseDir, int depth, TemplateNode &out,
                     QString *error) {
    QString err;
    if (!readTemplateXml(xml, out, &err)) {
        *error = err;
        return false;
    }
    if (out.type != QLatin1String("inherited"))
        return true;
    const QString parentName = out.attr(QStringLiteral("ParentReport")).trimmed();
    if (parentName.isEmpty()) {
        *error = QStringLiteral("Şablon başka bir şablondan türetilmiş, ama ana şablonun adı yazılmamış");
        return false;
    }
    // An empty baseDir finds nothing, so inheriting data loaded without a directory fails here.
    const QString parentPath = findParentFile(baseDir, parentName);
    if (parentPath.isEmpty()) {
        *error =
            QStringLiteral("Bu şablon \"%1\" ana şablonundan türetilmiş; ana şablon bulunamadı. "
                           "\"%1\" dosyasını bu şablonla aynı klasöre koyun.")
                .arg(QFileInfo(QString(parentName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
        return false;
    }
    // The loaded file has depth 0, so up to eight parents can follow. A file that names itself is
    // read nine times, at depths 0 to 8, and then stops here.
    if (depth >= kMaxInheritance) {
        *error = QStringLiteral("Şablonun ana şablonları birbirini gösteriyor: %1").arg(parentName);
        return false;
    }
    QFile f(parentPath);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Ana şablon açılamadı: %1 (%2)").arg(parentPath, f.errorString());
        return false;
    }
    TemplateNode parent;
    if (!readWithParents(f.readAll(), QFileInfo(parentPath).absolutePath(), depth + 1, parent, error)) {
        return false;
    }
    // The parent is already merged with its own parents, so the file nearest to the loaded one has
    // the last word.
    applyOver(parent, out, parent);
    // applyOver does not touch the element type, so the root's is set here to that of an ordinary
    // report.
    parent.type = QStringLiteral("TfrxReport");
    out = std::move(parent);
    return true;
}
} // namespace

bool ReportTemplate::loadFromFile(const QString &path, QString *error) {
    clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Şablon dosyası açılamadı: %1 (%2)").arg(path, f.errorString());
        return false;
    }
    if (!loadFromData(f.readAll(), error, QFileInfo(path).absolutePath()))
        return false;
    // Has to follow loadFromData, which clears the file name.
    m_fileName = path;
    return true;
}

bool ReportTemplate::loadFromData(const QByteArray &xml, QString *error, const QString &baseDir) {
    // Reads into a local tree, so m_root never holds a half-read one. On failure the old template
    // is not kept but replaced by a blank page.
    TemplateNode root;
    QString err;
    if (!readWithParents(xml, baseDir, 0, root, &err)) {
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
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failure before
    // that leaves the existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(toXml()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("Şablon kaydedilemedi: %1 (%2)").arg(path, f.errorString());
        return false;
    }
    return true;
}

// The pointers lead into the root's child list: adding or removing pages, clearing or loading
// makes them invalid. Children of the root that are not pages are left out.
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
