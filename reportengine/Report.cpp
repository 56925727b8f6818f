/*
 * Ties a template, its data sources and variables to layout, export, preview and the designer.
 * Load the template and set the sources first; prepare() then fills m_prepared, which exportTo()
 * reads as it stands. showPreview() needs no prepare(), as it runs its own layout into the same
 * m_prepared. Sources are kept as given and nothing here deletes them.
 */
#include "Report.h"
#include "BackgroundLayout.h"
#include "DesignerDialog.h"
#include "PreviewDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace rpt {

Report::Report() = default;
Report::~Report() = default;

void Report::clear() {
    m_template.clear();
    m_prepared.clear();
    m_loadError.clear();
}

bool Report::loadFromFile(const QString &path, QString *error) {
    m_prepared.clear();
    m_loadError.clear();
    m_loadFile = path;
    QString err;
    if (m_template.loadFromFile(path, &err))
        return true;
    // A missing template is an empty report; one that is there but cannot be read says why.
    if (QFileInfo::exists(path))
        m_loadError = err;
    if (error)
        *error = err;
    return false;
}

bool Report::saveToFile(const QString &path, QString *error) {
    if (!m_template.saveToFile(path, error))
        return false;
    // The template takes the new file name only once the file has been written.
    m_template.setFileName(path);
    return true;
}

void Report::setDataSource(const QString &name, ReportDataSource *source) {
    // Lookups use the lower-case key, while the name list keeps the first spelling: setting
    // "Orders" and then "ORDERS" replaces the source but still lists "Orders".
    const QString key = name.toLower();
    if (source) {
        m_sources.insert(key, source);
        if (!m_sourceNames.contains(name, Qt::CaseInsensitive))
            m_sourceNames << name;
    } else {
        m_sources.remove(key);
        // Runs backwards so that a removal does not shift entries still to be checked.
        for (qsizetype i = m_sourceNames.size() - 1; i >= 0; --i)
            if (m_sourceNames[i].compare(name, Qt::CaseInsensitive) == 0)
                m_sourceNames.removeAt(i);
    }
}

ReportDataSource *Report::dataSource(const QString &name) const {
    return m_sources.value(name.toLower());
}

QStringList Report::dataSourceNames() const {
    return m_sourceNames;
}

bool Report::prepare(QString *error) {
    LayoutEngine engine(m_template, m_sources, m_variables, m_progress);
    const bool ok = engine.run(m_prepared, error);
    addLoadWarning();
    return ok;
}

void Report::addLoadWarning() {
    // Makes an unreadable template show up among the report's warnings instead of as an
    // unexplained empty report.
    if (!m_loadError.isEmpty())
        m_prepared.addWarning({QFileInfo(m_loadFile).fileName(), QStringLiteral("şablon"), m_loadError});
}

bool Report::exportTo(ExportFormat format, const QString &path, QString *error,
                      const ExportProgress &progress) const {
    return exportReport(m_prepared, format, path, error, progress);
}

void Report::showPreview(QWidget *parent) {
    // The host's progress callback still sees every step and may cancel; the preview shows the rest.
    BackgroundLayout layout(m_template, m_sources, m_variables, m_progress, m_prepared);
    QString error;
    if (!layout.start(&error)) {
        QMessageBox::warning(parent, QStringLiteral("Önizleme"), error);
        return;
    }
    // Added before the dialog is built, since its constructor already fills the warnings panel.
    addLoadWarning();
    // Declared after the layout, so it is destroyed first and never outlives the layout it refers
    // to; exec() keeps both alive until the preview closes.
    PreviewDialog preview(layout, parent);
    preview.setExportName(m_exportName);
    preview.exec();
}

void Report::showDesigner(QWidget *parent) {
    DesignerDialog designer(m_template, m_sources, m_sourceNames, parent);
    designer.exec();
}

} // namespace rpt
