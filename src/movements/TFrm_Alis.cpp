/*
 * Builds the rows of the purchase window and marks fat or protein readings far from the producer's
 * usual ones. The entry dataset must already be open on the purchase, since its fields decide
 * whether reading rows appear and its account and date select the usual values. Those values are
 * fetched once during construction; each committed reading is saved and both reading rows are then
 * judged against them again.
 */
#include "TFrm_Alis.h"

#include "AppContext.h"
#include "Dataset.h"
#include "EditorSpec.h"
#include "EntryReadings.h"
#include "PropertyGrid.h"
#include "ReadingEditor.h"
#include "TFrm_DataModule.h"

#include <QPalette>

namespace lactora {

TFrm_Alis::TFrm_Alis(AppContext &context, QWidget *parent)
    : EntryWindow(context,
                  {"TFrm_Alis", context.dm->Tbl_Alis, context.dm->DS_Alis, QStringLiteral("Alış Fişi Yazdır"),
                   QStringLiteral("Alis_Fisi.fr3"), true, context.dm->Tbl_Alis_Liste, true},
                  parent) {
    addHeadRows(QStringLiteral("ALIŞ İŞLEMİ"));
    // The entry statement carries the reading only when the company tracks milk quality.
    if (context.dm->Tbl_Alis->hasField(quality::fatField()))
        addGoodsRows([this] { addReadingRows(); });
    else
        addGoodsRows();
    addNotesRow();
    grid()->addCategory(QStringLiteral("TOPLAMLAR"));
    const QList<QPair<const char *, const char *>> computed = {
        {"BAGKUR", "Bağkur"},
        {"FON", "Fon"},
        {"BORSA", "Borsa"},
        {"STOPAJ", "Stopaj"},
        {"SSDF", "SSDF"},
        {"DIGER", "Diğer"},
        {"KESINTI_TOPLAM", "Kesinti Toplamı"},
        {"GENEL_TOPLAM", "Genel Toplam"},
    };
    // Field names are plain ASCII, while captions such as "Diğer" hold letters outside Latin-1 and
    // must be read as UTF-8.
    for (const auto &[field, caption] : computed)
        addShownRow(QString::fromLatin1(field), QString::fromUtf8(caption), ui::EditorSpec::number());
}

void TFrm_Alis::addReadingRows() {
    TFrm_DataModule &dm = *context().dm;
    addRow(quality::fatField(), quality::caption(quality::Measure::Fat),
           readingEditor(quality::Measure::Fat, amountFormat()));
    addRow(quality::proteinField(), quality::caption(quality::Measure::Protein),
           readingEditor(quality::Measure::Protein, amountFormat()));
    // The producer's usual reading from what is committed: this purchase's own typing is not
    // among it.
    Dataset *entry = dm.Tbl_Alis;
    const quality::UsualReading usual =
        quality::usualReadingOf(dm.Database, dm.Transaction, entry->value(QStringLiteral("CARI_KART_ID")),
                                entry->value(QStringLiteral("TARIH")).toDate());
    usualFat_ = usual.fat;
    fatCount_ = usual.fatCount;
    usualProtein_ = usual.protein;
    proteinCount_ = usual.proteinCount;
    // The grid reports commits of other fields too; the filter keeps those from triggering a save
    // of the readings.
    connect(grid(), &ui::PropertyGrid::valueCommitted, this, [this](const QString &field) {
        if (quality::isReadingField(field))
            readingCommitted(field);
    });
    // A reopened purchase may already hold an unusual reading, so the marks are set before
    // anything is typed.
    markUnusualReadings();
}

// The field name is not needed: the save takes its values from the dataset's row, and both
// readings are marked again whichever was typed.
void TFrm_Alis::readingCommitted(const QString &) {
    TFrm_DataModule &dm = *context().dm;
    // Written at once in the purchase's transaction: "Tamam" keeps it with the purchase,
    // "İptal" takes both back.
    quality::saveTypedReading(dm.Database, *dm.Tbl_Alis);
    markUnusualReadings();
}

void TFrm_Alis::markUnusualReadings() {
    Dataset *entry = context().dm->Tbl_Alis;
    const QColor normal = palette().color(QPalette::Text);
    for (const auto &[field, usual, count] :
         {std::tuple{quality::fatField(), usualFat_, fatCount_},
          std::tuple{quality::proteinField(), usualProtein_, proteinCount_}}) {
        const bool far = quality::isFarFromUsual(entry->value(field), usual, count);
        // The normal colour is set explicitly as well, so a reading corrected to a usual value
        // loses its mark.
        grid()->setValueStyle(grid()->rowOf(field), far ? QColor(192, 0, 0) : normal, far);
    }
}

} // namespace lactora
