/*
 * Writes what a grid shows to an .xlsx sheet and runs the grid's own export command. The export
 * first lists the shown columns, then gives each a kind, a header, a width and a footer, and only
 * then walks the rows. Those lists and the values of a row run in parallel, all indexed by a
 * column's position in `shown`. The order of the rows comes from the proxy model, while most
 * values are read from the dataset by source row. The command asks for a path, runs the export and
 * reports the row count or the error.
 */
#include "GridExport.h"

#include "DataGrid.h"
#include "Dataset.h"
#include "FileDialog.h"
#include "GridFilterModel.h"
#include "MessageBox.h"
#include "NumberFormat.h"
#include "reportengine/XlsxSheet.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QFileInfo>

namespace lactora::ui {

QString excelNumberFormat(int decimals) {
    // With 3 decimals this gives "#,##0.000". At 0 or below the point is left out as well, because
    // Excel would show a bare one after whole numbers.
    return decimals > 0 ? QStringLiteral("#,##0.") + QString(decimals, u'0') : QStringLiteral("#,##0");
}

namespace {

// How a column goes into the sheet.
enum class Kind { Number, Value, Plain, Shown };

Kind kindOf(const GridColumn &c) {
    switch (c.editing.kind) {
    case EditorKind::Number:
        return Kind::Number;
    case EditorKind::Date:
    case EditorKind::Time:
        return Kind::Value;
    case EditorKind::Text:
        // Plain text columns may hold numbers (day, month, year, keys): those stay numbers.
        return Kind::Plain;
    default:
        // Names of looked-up keys, masked numbers, check marks: as the grid shows them.
        return Kind::Shown;
    }
}

// Tells integers from everything else by the variant's stored type, so a double or a string of
// digits does not count.
bool isPlainNumber(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

int exportGridToXlsx(DataGrid &grid, const QString &path, QString *error) {
    Dataset *dataset = grid.dataset();
    auto *rows = qobject_cast<QAbstractProxyModel *>(grid.rowsModel());
    if (!dataset || !rows || !dataset->isOpen()) {
        if (error)
            *error = QStringLiteral("Aktarılacak liste açık değil.");
        return -1;
    }
    // The whole list, not only the rows read so far.
    dataset->fetchAll();
    QAbstractItemModel *source = rows->sourceModel();
    const int fieldCount = int(dataset->fieldNames().size());

    std::vector<const GridColumn *> shown;
    // The band is the outer loop, so the sheet runs left, middle, right whatever order the columns
    // are kept in. Within a band they keep the grid's order.
    for (GridBand band : {GridBand::Left, GridBand::Middle, GridBand::Right})
        for (const GridColumn &c : grid.columns())
            if (c.band == band && c.visible && c.source >= 0)
                shown.push_back(&c);

    QVector<rpt::XlsxSheet::Column> columns;
    QVector<rpt::XlsxSheet::Footer> footers;
    std::vector<Kind> kinds;
    bool anyFooter = false;
    for (const GridColumn *c : shown) {
        rpt::XlsxSheet::Column col;
        col.header = c->caption;
        // A width of 140 becomes 20.0; one of 35 would give 5.0 and is raised to 6.0.
        col.width = std::max(6.0, c->width / 7.0);
        kinds.push_back(kindOf(*c));
        if (kinds.back() == Kind::Number) {
            // The column's own format decides before the field's scale; a negative scale counts as
            // 0 decimals.
            const int decimals = c->editing.format ? c->editing.format->decimals()
                                                   : std::max(0, dataset->fieldScale(c->source));
            col.numberFormat = excelNumberFormat(decimals);
        }
        columns << col;
        // Columns without a total add a None, which keeps the footers in step with the columns.
        footers << (c->aggregate == GridAggregate::Sum     ? rpt::XlsxSheet::Footer::Sum
                    : c->aggregate == GridAggregate::Count ? rpt::XlsxSheet::Footer::Count
                                                           : rpt::XlsxSheet::Footer::None);
        anyFooter = anyFooter || c->aggregate != GridAggregate::None;
    }

    rpt::XlsxSheet sheet(path, QStringLiteral("Liste"));
    sheet.setColumns(columns);
    // Counted after fetchAll, since rows read there can add to the proxy's rows.
    const int count = rows->rowCount();
    QVector<QVariant> values(int(shown.size()));
    for (int r = 0; r < count; ++r) {
        // Sorting and filtering exist only in the proxy: its row 0 may be row 7 of the dataset,
        // and the dataset knows only its own numbering.
        const int sourceRow = rows->mapToSource(rows->index(r, 0)).row();
        for (size_t i = 0; i < shown.size(); ++i) {
            const GridColumn &c = *shown[i];
            // Source columns past the dataset's fields have no field to read, so their values come
            // from the source model.
            const QVariant v = c.source < fieldCount ? dataset->value(sourceRow, c.source)
                                                     : source->index(sourceRow, c.source).data(Qt::EditRole);
            switch (kinds[i]) {
            case Kind::Number:
            case Kind::Value:
                values[int(i)] = v;
                break;
            case Kind::Plain:
                // An integer 2024 goes in as a number; a value of another type goes in as the text
                // the column displays for it.
                values[int(i)] = isPlainNumber(v) ? v : QVariant(c.editing.displayText(v));
                break;
            case Kind::Shown:
                values[int(i)] = c.editing.displayText(v);
                break;
            }
        }
        sheet.addRow(values);
    }
    if (anyFooter)
        sheet.addFooter(footers, QStringLiteral("Toplam"));
    // The result hangs on close: if it fails, the answer is -1 even though every row was added.
    return sheet.close(error) ? count : -1;
}

// The grid's "Excel'e Aktar": here rather than beside the grid, so that the export depends
// on the grid and not the other way round.
void DataGrid::exportToExcel() {
    if (!dataset() || !dataset()->isOpen())
        return;
    // Static, so the folder last used is shared by all grids until the program ends. A cancelled
    // dialog leaves it as it was.
    static QString lastFolder = QDir::homePath();
    const QString path =
        FileDialog::saveFile(this, QStringLiteral("Excel'e Aktar"),
                             QDir(lastFolder).filePath(exportName() + QStringLiteral(".xlsx")),
                             QStringLiteral("Excel tablosu (*.xlsx)"));
    if (path.isEmpty())
        return;
    lastFolder = QFileInfo(path).absolutePath();
    QString error;
    // Starts as a failure, so a run that ends before the assignment is not reported as a success.
    // A failure that left no text ends without a message from here.
    int rows = -1;
    MessageBox::guard([&] { rows = exportGridToXlsx(*this, path, &error); });
    if (rows < 0) {
        if (!error.isEmpty())
            MessageBox::warning(this, error);
        return;
    }
    MessageBox::information(this, QStringLiteral("%1 satır Excel dosyasına aktarıldı:\n%2")
                                      .arg(rows)
                                      .arg(QDir::toNativeSeparators(path)));
}

} // namespace lactora::ui
