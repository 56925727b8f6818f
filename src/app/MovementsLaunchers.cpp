/*
 * Turns the keys for purchases, collections, sales and payments into calls of the movement
 * commands or into a bulk entry window. Single entries go through a table from menu text to kind,
 * while the change and delete buttons pass only the side they belong to. A known key returns true
 * whatever the user does in the window.
 */
#include "Launchers.h"

#include "MovementCommands.h"
#include "TFRMANAFORM.h"
#include "TFrm_Toplu_Alis.h"
#include "TFrm_Toplu_Odeme.h"

#include <memory>

namespace lactora::launch {

// The function shares its name with a namespace. Before "::" the language looks only for
// namespaces and types, so movements::newMovement still reaches the namespace.
bool movements(TFRMANAFORM &main, const QString &key) {
    using movements::Kind;
    using movements::Side;
    AppContext &context = main.context();
    static const QList<QPair<QString, Kind>> kinds = {
        {QStringLiteral("Tekli Alış"), Kind::Purchase},
        {QStringLiteral("Tahsilat"), Kind::Collection},
        {QStringLiteral("Satış"), Kind::Sale},
        {QStringLiteral("Ödeme"), Kind::Payment},
    };
    for (const auto &[text, kind] : kinds) {
        if (key == text) {
            movements::newMovement(context, kind, &main);
            return true;
        }
    }
    if (key == QStringLiteral("Toplu Alış")) {
        std::make_unique<TFrm_Toplu_Alis>(context, &main)->exec();
        return true;
    }
    if (key == QStringLiteral("Toplu Ödeme")) {
        std::make_unique<TFrm_Toplu_Odeme>(context, &main)->exec();
        return true;
    }
    if (key == QLatin1String("BtnAlisDegistir") || key == QLatin1String("BtnSatisDegistir")) {
        // Only two keys get here, so the prefix settles the side: "BtnAlisDegistir" gives Purchase
        // and "BtnSatisDegistir" gives Sale.
        movements::changeCurrent(
            context, key.startsWith(QLatin1String("BtnAlis")) ? Side::Purchase : Side::Sale, &main);
        return true;
    }
    if (key == QLatin1String("BtnAlisSil") || key == QLatin1String("BtnSatisSil")) {
        movements::deleteCurrent(
            context, key.startsWith(QLatin1String("BtnAlis")) ? Side::Purchase : Side::Sale, &main);
        return true;
    }
    return false;
}

} // namespace lactora::launch
