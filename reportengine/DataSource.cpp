/*
 * Finds fields by name and pulls lazy rows in on demand for any source, and serves rows held in
 * memory. Cells outside the stored rows read as an invalid QVariant.
 */
#include "DataSource.h"

namespace rpt {

int ReportDataSource::fieldIndex(const QString &name) const {
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ReportDataSource::hasRow(int row) {
    while (row >= rowCount() && canFetchMore()) {
        const int before = rowCount();
        fetchMore();
        if (rowCount() == before)
            break; // a source that claims more but delivers nothing must not hang the report
    }
    return row >= 0 && row < rowCount();
}

MemoryDataSource::MemoryDataSource(QStringList fields, QVector<QVariantList> rows, int current)
    : m_fields(std::move(fields)), m_rows(std::move(rows)), m_current(current) {}

QVariant MemoryDataSource::value(int row, int field) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    const QVariantList &r = m_rows[row];
    // A row may be shorter than the field list; its missing cells read as invalid.
    return field >= 0 && field < r.size() ? r[field] : QVariant();
}

int MemoryDataSource::currentRow() const {
    // Checked on each call, because addRow can bring m_current into range later.
    return m_current >= 0 && m_current < m_rows.size() ? m_current : -1;
}

} // namespace rpt
