#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>

namespace rpt {

// A named table the report reads. Rows may arrive lazily: the engine asks canFetchMore()/fetchMore()
// whenever it runs past rowCount(), so a host can page through a large result.
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // The row that bands without their own iteration over this source show.
    virtual int currentRow() const { return rowCount() > 0 ? 0 : -1; }
    virtual bool canFetchMore() const { return false; }
    virtual void fetchMore() {}

    // Index of a field, matched without letter case; -1 when absent.
    int fieldIndex(const QString &name) const;
    // True when row exists, fetching more rows as needed.
    bool hasRow(int row);
};

// Rows held in memory; used by tests and by hosts that already have their rows at hand.
class MemoryDataSource : public ReportDataSource {
public:
    MemoryDataSource() = default;
    explicit MemoryDataSource(QStringList fields, QVector<QVariantList> rows = {}, int current = 0);

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override;
    int currentRow() const override;

    void addRow(const QVariantList &row) { m_rows.append(row); }
    void setCurrentRow(int row) { m_current = row; }

private:
    QStringList m_fields;
    QVector<QVariantList> m_rows;
    int m_current = 0;
};

} // namespace rpt
