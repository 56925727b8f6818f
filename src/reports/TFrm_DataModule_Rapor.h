#pragma once

#include "DatasetSource.h"
#include "reportengine/Report.h"

#include <QObject>
#include <QPair>
#include <QVariant>
#include <functional>

class QPrinter;
class QWidget;

namespace lactora {

class DatasetModel;
class TFrm_DataModule;

// The report engine of the run and its report datasets. Every receipt and report goes
// through runReport: bind, load the template, then preview or design.
class TFrm_DataModule_Rapor : public QObject {
    Q_OBJECT
public:
    enum class Mode { Print, Design };
    using Binding = QPair<QString, DatasetModel *>;

    TFrm_DataModule_Rapor(TFrm_DataModule &dm, const QString &programDir, QObject *parent = nullptr);

    // The report directory's file of that name (Rapor beside the program).
    QString templatePath(const QString &templateName) const;
    // Binds the named report datasets; the others keep what they were bound to.
    void bind(const QList<Binding> &bindings);
    // Empties the engine and reads the template; a missing file leaves it empty, silently.
    void load(const QString &templateName);
    // The runner: bind, load, then the modal preview or the modal designer.
    void runReport(const QString &templateName, Mode mode, const QList<Binding> &bindings,
                   QWidget *parent = nullptr);

    // Fills the template and sends it to the printer of that name without a preview;
    // false with the reason when the printer is unknown or fails.
    bool printDirect(const QString &templateName, const QList<Binding> &bindings, const QString &printer,
                     QString *error = nullptr);
    // Tests send direct prints to a file: called with the printer and the name of the one
    // chosen before it prints.
    static void setPrinterSetupForTests(std::function<void(QPrinter &, const QString &)> setup);

    // The name an export from the next preview suggests (the report and its period);
    // used by that run only.
    void setExportName(const QString &name) { exportName_ = name; }

    // Answers the variables the engine cannot resolve; false for names it does not know.
    bool frxReport1GetValue(const QString &name, QVariant &value) const;

    rpt::Report frxReport1;
    DatasetSource Fr_Firma, Fr_R1, Fr_R11, Fr_R2, Fr_R22, Fr_R, FR_GT, Fr_RU;

private:
    DatasetSource *reportDataset(const QString &name);
    void followQuantityDecimals();
    TFrm_DataModule &dm_;
    QString programDir_;
    QString exportName_;
};

} // namespace lactora
