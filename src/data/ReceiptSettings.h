#pragma once

#include <QList>
#include <QString>

namespace lactora::settings {

// How each kind of receipt is printed on this computer (Ayarlar/Fis.ini): on A4 or on an
// 80 mm thermal roll, on which printer, and whether it goes to that printer at once,
// without the preview. The printers belong to the computer, not to the company.
struct ReceiptSettings {
    bool roll80 = false;
    QString printer; // empty: chosen in the preview
    bool direct = false;
    bool operator==(const ReceiptSettings &) const = default;
};

// The receipts, by the base name of their A4 template ("Alis_Fisi"), with their captions.
struct ReceiptKind {
    QString name;
    QString caption;
};
const QList<ReceiptKind> &receiptKinds();

QString receiptSettingsPath(const QString &programDir);
ReceiptSettings readReceiptSettings(const QString &programDir, const QString &receipt);
bool writeReceiptSettings(const QString &programDir, const QString &receipt, const ReceiptSettings &s);
// The template a receipt prints with: "Alis_Fisi.fr3", or "Alis_Fisi_80mm.fr3" on the roll.
QString receiptTemplate(const QString &receipt, const ReceiptSettings &s);

} // namespace lactora::settings
