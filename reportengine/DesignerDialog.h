#pragma once

#include "DesignCanvas.h"
#include "LayoutEngine.h"
#include "TemplateModel.h"

#include <QDialog>
#include <QUndoStack>

class QComboBox;
class QTreeWidget;

namespace rpt {

class PropertyPanel;

// Modal report designer. Works on a copy of the template; saving writes the file the template came from
// (or asks for one) and hands the saved layout back to the caller's template.
class DesignerDialog : public QDialog {
    Q_OBJECT
public:
    DesignerDialog(ReportTemplate &target, const DataSourceMap &sources, const QStringList &sourceNames,
                   QWidget *parent = nullptr);

    ReportTemplate &document() { return m_doc; }
    QUndoStack *undoStack() { return &m_undo; }
    DesignCanvas *canvas() const { return m_canvas; }
    PropertyPanel *properties() const { return m_props; }
    QTreeWidget *fieldTree() const { return m_fields; }

    // Every change of the document goes through here so that it can be undone.
    void applyEdit(const QString &text, const std::function<void(TemplateNode &page)> &change);
    void addBand(BandType type);
    void addObject(ObjectType type);
    void addField(const QString &text, int band, QPointF pos);
    void deleteSelection();
    void setProperty(const QString &name, const QString &value);
    bool save();

protected:
    void reject() override;

private:
    void refresh();
    void fillFieldTree(const DataSourceMap &sources, const QStringList &names);
    QString uniqueName(const QString &prefix) const;

    ReportTemplate &m_target;
    ReportTemplate m_doc;
    QUndoStack m_undo;
    DesignCanvas *m_canvas = nullptr;
    PropertyPanel *m_props = nullptr;
    QTreeWidget *m_fields = nullptr;
    QComboBox *m_pageBox = nullptr;
};

} // namespace rpt
