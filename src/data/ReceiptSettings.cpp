/*
 * Keeps the print choices of each receipt in one ini file, where the receipt's name serves both as
 * the section and as the stem of the template's file name, so a renamed receipt loses its stored
 * choices and needs renamed templates.
 */
#include "ReceiptSettings.h"

#include "IniFile.h"
#include "Settings.h"

#include <QDir>

namespace lactora::settings {

const QList<ReceiptKind> &receiptKinds() {
    // Built once and shared by reference. The names are keys in the ini file and must stay as they
    // are; the captions can change freely.
    static const QList<ReceiptKind> kinds = {
        {QStringLiteral("Alis_Fisi"), QStringLiteral("Alış Fişi")},
        {QStringLiteral("Satis_Fisi"), QStringLiteral("Satış Fişi")},
        {QStringLiteral("Tahsilat_Makbuzu"), QStringLiteral("Tahsilat Makbuzu")},
        {QStringLiteral("Tediye_Makbuzu"), QStringLiteral("Tediye Makbuzu")},
    };
    return kinds;
}

QString receiptSettingsPath(const QString &programDir) {
    return QDir(settingsDirectory(programDir)).filePath(QStringLiteral("Fis.ini"));
}

ReceiptSettings readReceiptSettings(const QString &programDir, const QString &receipt) {
    IniFile ini;
    ini.load(receiptSettingsPath(programDir));
    ReceiptSettings s;
    // Only the exact texts "80MM" and "1" switch an option on; an absent or different value means
    // A4 and the preview, the same as the struct's defaults.
    s.roll80 = ini.value(receipt, QStringLiteral("KAGIT")) == QStringLiteral("80MM");
    s.printer = ini.value(receipt, QStringLiteral("YAZICI"));
    s.direct = ini.value(receipt, QStringLiteral("DOGRUDAN")) == QStringLiteral("1");
    return s;
}

bool writeReceiptSettings(const QString &programDir, const QString &receipt, const ReceiptSettings &s) {
    QDir().mkpath(settingsDirectory(programDir));
    IniFile ini;
    // All receipts share this file, so it is loaded before the three keys of one section are set;
    // otherwise saving would drop the other receipts' sections.
    ini.load(receiptSettingsPath(programDir));
    ini.setValue(receipt, QStringLiteral("KAGIT"), s.roll80 ? QStringLiteral("80MM") : QStringLiteral("A4"));
    ini.setValue(receipt, QStringLiteral("YAZICI"), s.printer);
    ini.setValue(receipt, QStringLiteral("DOGRUDAN"), s.direct ? QStringLiteral("1") : QStringLiteral("0"));
    return ini.save(receiptSettingsPath(programDir));
}

QString receiptTemplate(const QString &receipt, const ReceiptSettings &s) {
    return receipt + (s.roll80 ? QStringLiteral("_80mm.fr3") : QStringLiteral(".fr3"));
}

} // namespace lactora::settings
