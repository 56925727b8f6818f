#include "TFrm_DataModule_Rapor.h"

#include "AmountInWords.h"
#include "Clock.h"
#include "Dataset.h"
#include "NumberFormat.h"
#include "Settings.h"
#include "TFrm_DataModule.h"
#include "reportengine/Clock.h"
#include "reportengine/PagePainter.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace lactora {

TFrm_DataModule_Rapor::TFrm_DataModule_Rapor(TFrm_DataModule &dm, const QString &programDir, QObject *parent)
    : QObject(parent), dm_(dm), programDir_(programDir) {
    setObjectName(QStringLiteral("TFrm_DataModule_Rapor"));
    // [Date] and [Time] print the program's day, not one of their own.
    rpt::setClock(&clock::now);
    frxReport1.setVariableCallback(
        [this](const QString &name, QVariant &value) { return frxReport1GetValue(name, value); });
}

QString TFrm_DataModule_Rapor::templatePath(const QString &templateName) const {
    return QDir(settings::reportDirectory(programDir_)).filePath(templateName);
}

DatasetSource *TFrm_DataModule_Rapor::reportDataset(const QString &name) {
    const QList<QPair<const char *, DatasetSource *>> all = {
        {"Fr_Firma", &Fr_Firma}, {"Fr_R1", &Fr_R1}, {"Fr_R11", &Fr_R11}, {"Fr_R2", &Fr_R2},
        {"Fr_R22", &Fr_R22},     {"Fr_R", &Fr_R},   {"FR_GT", &FR_GT},   {"Fr_RU", &Fr_RU},
    };
    for (const auto &[n, source] : all)
        if (name == QLatin1String(n))
            return source;
    return nullptr;
}

void TFrm_DataModule_Rapor::bind(const QList<Binding> &bindings) {
    for (const Binding &b : bindings) {
        DatasetSource *source = reportDataset(b.first);
        Q_ASSERT(source);
        if (!source)
            continue;
        source->bind(b.second);
        frxReport1.setDataSource(b.first, source);
    }
}

void TFrm_DataModule_Rapor::load(const QString &templateName) {
    // The outcome is not looked at: a missing template is an empty report.
    frxReport1.loadFromFile(templatePath(templateName));
}

void TFrm_DataModule_Rapor::runReport(const QString &templateName, Mode mode, const QList<Binding> &bindings,
                                      QWidget *parent) {
    bind(bindings);
    load(templateName);
    // A report without a name of its own is offered under its template's name.
    frxReport1.setExportName(exportName_.isEmpty() ? QFileInfo(templateName).completeBaseName()
                                                   : exportName_);
    exportName_.clear();
    if (mode == Mode::Print) {
        // Only the printed copy: a layout saved from the designer keeps its own formats.
        followQuantityDecimals();
        frxReport1.showPreview(parent);
    } else
        frxReport1.showDesigner(parent);
}

namespace {
std::function<void(QPrinter &, const QString &)> &printerSetup() {
    static std::function<void(QPrinter &, const QString &)> setup;
    return setup;
}
} // namespace

void TFrm_DataModule_Rapor::setPrinterSetupForTests(std::function<void(QPrinter &, const QString &)> setup) {
    printerSetup() = std::move(setup);
}

bool TFrm_DataModule_Rapor::printDirect(const QString &templateName, const QList<Binding> &bindings,
                                        const QString &printer, QString *error) {
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!printerSetup() && QPrinterInfo::printerInfo(printer).isNull())
        return fail(QStringLiteral("\"%1\" yazıcısı bulunamadı. Fiş yazdırılmadı.").arg(printer));
    bind(bindings);
    load(templateName);
    exportName_.clear();
    followQuantityDecimals();
    QString prepareError;
    if (!frxReport1.prepare(&prepareError))
        return fail(prepareError);
    QPrinter out(QPrinter::HighResolution);
    out.setPrinterName(printer);
    out.setDocName(QFileInfo(templateName).completeBaseName());
    if (printerSetup())
        printerSetup()(out, printer);
    if (!rpt::printPages(frxReport1.prepared(), out))
        return fail(QStringLiteral("\"%1\" yazıcısına yazdırılamadı.").arg(printer));
    return true;
}

namespace {
// The quantity format the templates come with: as many decimals as the value has.
const QString kPlainQuantityFormat = QStringLiteral("#,##0.###");

void setQuantityFormat(rpt::TemplateNode &node, const QString &format) {
    if (node.attr(QStringLiteral("Text")).contains(QLatin1String(".\"MIKTAR\"")) &&
        node.attr(QStringLiteral("DisplayFormat.FormatStr")) == kPlainQuantityFormat)
        node.setAttr(QStringLiteral("DisplayFormat.FormatStr"), format);
    for (rpt::TemplateNode &child : node.children)
        setQuantityFormat(child, format);
}
} // namespace

void TFrm_DataModule_Rapor::followQuantityDecimals() {
    // Quantities print with the decimals the definitions set, as the program shows them
    // ("125,50", not "125,5"), where a template kept the plain quantity format.
    const int decimals = dm_.miktar_ondalik_format ? dm_.miktar_ondalik_format->decimals() : 0;
    const QString format =
        decimals > 0 ? QStringLiteral("#,##0.") + QString(decimals, QChar(u'0')) : QStringLiteral("#,##0");
    setQuantityFormat(frxReport1.reportTemplate().root(), format);
}

bool TFrm_DataModule_Rapor::frxReport1GetValue(const QString &name, QVariant &value) const {
    // Each name is tested on its own, without letter case.
    bool answered = false;
    if (name.compare(QLatin1String("Tahsilat_Yaziyla"), Qt::CaseInsensitive) == 0) {
        value = Tutar_Yaziyla(0, dm_.Tbl_Alis->value(QStringLiteral("Tutar")).toDouble());
        answered = true;
    }
    if (name.compare(QLatin1String("Tediye_Yaziyla"), Qt::CaseInsensitive) == 0) {
        value = Tutar_Yaziyla(0, dm_.Tbl_Satis->value(QStringLiteral("Tutar")).toDouble());
        answered = true;
    }
    return answered;
}

} // namespace lactora
