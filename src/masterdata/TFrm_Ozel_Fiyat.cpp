/*
 * Configures an in-place list editor over Tbl_Ozel_Fiyat with three columns: location, product and
 * price. The first two hold IDs and show names through lookup datasets. The base class does the
 * editing, and finishSetup is called once columns, footer and model are in place.
 */
#include "TFrm_Ozel_Fiyat.h"

#include "AppContext.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "TFrm_DataModule.h"

namespace lactora {

using ui::EditorSpec;
using ui::GridAggregate;
using ui::GridBand;

TFrm_Ozel_Fiyat::TFrm_Ozel_Fiyat(AppContext &context, QWidget *parent)
    : ListEditorWindow(context, context.dm->Tbl_Ozel_Fiyat, QStringLiteral("Fiyat"), parent) {
    setObjectName(QStringLiteral("TFrm_Ozel_Fiyat"));
    setWindowTitle(QStringLiteral("Özel Fiyat"));
    TFrm_DataModule &dm = *context_.dm;
    // The drop-downs offer every location (as a flat list) and every product.
    dm.Tbl_Stok_Kart->open();
    // Both lookup datasets are opened before the columns that refer to them are added.
    dm.Tbl_Mevki->open();
    Grid->addColumn(QStringLiteral("MEVKI_ID"), QStringLiteral("Mevki"), 162, GridBand::Middle,
                    EditorSpec::lookupOf(dm.Tbl_Mevki, QStringLiteral("PR_ID"), QStringLiteral("PR_NAME")));
    // Products come from Tbl_Stok_Kart, the dataset TFrm_Stok_Karti edits, and not from
    // Tbl_Stok_lkp as on the account card.
    Grid->addColumn(QStringLiteral("STOK_ID"), QStringLiteral("Ürün Adı"), 213, GridBand::Middle,
                    EditorSpec::lookupOf(dm.Tbl_Stok_Kart, QStringLiteral("ID"), QStringLiteral("STOK_ADI")));
    Grid->addColumn(QStringLiteral("FIYAT"), QStringLiteral("Fiyat"), 128, GridBand::Middle,
                    EditorSpec::number(dm.para_ondalik_format));
    Grid->setFooter(QStringLiteral("MEVKI_ID"), GridAggregate::Count);
    Grid->setModel(dm.Ds_Ozel_Fiyat);
    finishSetup(QStringLiteral("MEVKI_ID"));
}

} // namespace lactora
