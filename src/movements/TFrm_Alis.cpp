#include "TFrm_Alis.h"

#include "AppContext.h"
#include "EditorSpec.h"
#include "PropertyGrid.h"
#include "TFrm_DataModule.h"

namespace lactora {

TFrm_Alis::TFrm_Alis(AppContext &context, QWidget *parent)
    : EntryWindow(context,
                  {"TFrm_Alis", context.dm->Tbl_Alis, context.dm->DS_Alis, QStringLiteral("Alış Fişi Yazdır"),
                   QStringLiteral("Alis_Fisi.fr3"), true, context.dm->Tbl_Alis_Liste, true},
                  parent) {
    addHeadRows(QStringLiteral("ALIŞ İŞLEMİ"));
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
    for (const auto &[field, caption] : computed)
        addShownRow(QString::fromLatin1(field), QString::fromUtf8(caption), ui::EditorSpec::number());
}

} // namespace lactora
