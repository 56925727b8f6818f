/*
 * Lists the attributes of one template node as rows of name and value and signals each edit of a
 * value. It neither keeps the node nor writes to it; the receiver of propertyEdited has to apply
 * the change.
 */
#include "PropertyPanel.h"
#include "Styles.h"

#include <QHeaderView>

namespace rpt {

PropertyPanel::PropertyPanel(QWidget *parent) : QTableWidget(0, 2, parent) {
    setHorizontalHeaderLabels({QStringLiteral("Özellik"), QStringLiteral("Değer")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Filling the table emits itemChanged as well; the flag keeps showNode() from announcing
        // its own cells as edits.
        if (m_filling || item->column() != 1)
            return;
        emit propertyEdited(this->item(item->row(), 0)->text(), item->text());
    });
}

void PropertyPanel::showNode(const TemplateNode *node) {
    m_filling = true;
    setRowCount(0);
    if (node) {
        QStringList names = knownAttributes(node->type);
        // Attributes the node has beyond those known for its type get rows after them, unless a
        // name differs only in case.
        for (const auto &a : node->attributes)
            if (!names.contains(a.first, Qt::CaseInsensitive))
                names << a.first;
        setRowCount(int(names.size()));
        for (int i = 0; i < names.size(); ++i) {
            auto *key = new QTableWidgetItem(names[i]);
            key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(i, 0, key);
            setItem(i, 1, new QTableWidgetItem(node->attr(names[i])));
        }
    }
    m_filling = false;
}

int PropertyPanel::rowOf(const QString &name) const {
    for (int i = 0; i < rowCount(); ++i)
        if (item(i, 0) && item(i, 0)->text().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace rpt
