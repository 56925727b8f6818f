#pragma once

#include "DataSource.h"
#include "Exporters.h"
#include "LayoutEngine.h"
#include "PreparedReport.h"
#include "TemplateModel.h"

class QWidget;

namespace rpt {

// The engine object a host keeps: one template, the bound data sources, the variable callback and the
// last prepared report.
class Report {
public:
    Report();
    ~Report();

    // Empties the engine: one blank page, no file.
    void clear();
    // Empties the engine, then reads the file; a missing or unreadable file leaves it empty (false).
    bool loadFromFile(const QString &path, QString *error = nullptr);
    bool saveToFile(const QString &path, QString *error = nullptr);
    QString fileName() const { return m_template.fileName(); }
    ReportTemplate &reportTemplate() { return m_template; }
    const ReportTemplate &reportTemplate() const { return m_template; }

    // Names are matched without letter case; a null source unbinds. The engine does not own sources.
    void setDataSource(const QString &name, ReportDataSource *source);
    ReportDataSource *dataSource(const QString &name) const;
    QStringList dataSourceNames() const; // as first bound
    void setVariableCallback(VariableCallback cb) { m_variables = std::move(cb); }
    void setProgressCallback(ProgressCallback cb) { m_progress = std::move(cb); }

    // Fills the template, discarding what was prepared before.
    bool prepare(QString *error = nullptr);
    const PreparedReport &prepared() const { return m_prepared; }

    bool exportTo(ExportFormat format, const QString &path, QString *error = nullptr,
                  const ExportProgress &progress = {}) const;

    // Shows the modal preview as soon as the first page is laid out; the rest is laid out while the
    // preview is open, and closing it stops that. Returns when it is closed; prepared() then holds the
    // whole report, or nothing when it was closed early.
    void showPreview(QWidget *parent = nullptr);
    // The base of the file name the preview offers for exports, such as the report's title; characters
    // a file name cannot hold become '_'. Empty gives "Rapor".
    void setExportName(const QString &baseName) { m_exportName = baseName; }
    QString exportName() const { return m_exportName; }
    // Opens the modal designer on the template; saving writes the loaded file. Returns when closed.
    void showDesigner(QWidget *parent = nullptr);

private:
    ReportTemplate m_template;
    DataSourceMap m_sources;
    QStringList m_sourceNames;
    VariableCallback m_variables;
    ProgressCallback m_progress;
    PreparedReport m_prepared;
    QString m_exportName;
    // Why the file that was loaded could not be read, told in the preview of the empty report.
    QString m_loadError, m_loadFile;
    void addLoadWarning();
};

} // namespace rpt
