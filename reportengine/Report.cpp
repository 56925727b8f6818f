#include "Report.h"
#include "DesignerDialog.h"
#include "PreviewDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

namespace rpt {

Report::Report() = default;
Report::~Report() = default;

void Report::clear() {
    m_template.clear();
    m_prepared.clear();
}

bool Report::loadFromFile(const QString &path, QString *error) {
    m_prepared.clear();
    return m_template.loadFromFile(path, error);
}

bool Report::saveToFile(const QString &path, QString *error) {
    if (!m_template.saveToFile(path, error))
        return false;
    m_template.setFileName(path);
    return true;
}

void Report::setDataSource(const QString &name, ReportDataSource *source) {
    const QString key = name.toLower();
    if (source) {
        m_sources.insert(key, source);
        if (!m_sourceNames.contains(name, Qt::CaseInsensitive))
            m_sourceNames << name;
    } else {
        m_sources.remove(key);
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
    return engine.run(m_prepared, error);
}

bool Report::exportTo(ExportFormat format, const QString &path, QString *error,
                      const ExportProgress &progress) const {
    return exportReport(m_prepared, format, path, error, progress);
}

void Report::showPreview(QWidget *parent) {
    QProgressDialog dlg(QStringLiteral("Rapor hazırlanıyor..."), QStringLiteral("İptal"), 0, 0, parent);
    dlg.setWindowTitle(QStringLiteral("Önizleme"));
    dlg.setWindowModality(Qt::WindowModal);
    dlg.setMinimumDuration(500);
    const ProgressCallback saved = m_progress;
    m_progress = [&](int done, int expected, int pages) {
        if (saved && !saved(done, expected, pages))
            return false;
        dlg.setMaximum(std::max(expected, done));
        dlg.setValue(done);
        dlg.setLabelText(QStringLiteral("Rapor hazırlanıyor... %1 kayıt, %2 sayfa").arg(done).arg(pages));
        return !dlg.wasCanceled();
    };
    QString error;
    const bool ok = prepare(&error);
    m_progress = saved;
    dlg.reset();
    if (!ok) {
        if (!dlg.wasCanceled())
            QMessageBox::warning(parent, QStringLiteral("Önizleme"), error);
        return;
    }
    PreviewDialog preview(m_prepared, parent);
    preview.exec();
}

void Report::showDesigner(QWidget *parent) {
    DesignerDialog designer(m_template, m_sources, m_sourceNames, parent);
    designer.exec();
}

} // namespace rpt
