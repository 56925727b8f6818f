#pragma once

#include "TemplateModel.h"

#include <QTableWidget>

namespace rpt {

// Attributes of one template element, editable. An emptied value removes the attribute, which brings
// back the default.
class PropertyPanel : public QTableWidget {
    Q_OBJECT
public:
    explicit PropertyPanel(QWidget *parent = nullptr);
    void showNode(const TemplateNode *node);
    // The row of a property, -1 when not listed.
    int rowOf(const QString &name) const;

signals:
    void propertyEdited(const QString &name, const QString &value);

private:
    bool m_filling = false;
};

} // namespace rpt
