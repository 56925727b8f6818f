/*
 * Keeps column mappings in an INI file, one section for each set of headers, as a comma-separated
 * list of field keys in column order. Reading falls back to the mapping the layout already
 * carries.
 */
#include "MappingMemory.h"

#include "IniFile.h"
#include "Settings.h"

#include <QDir>

namespace lactora::producers {

namespace {
const QString kSection = QStringLiteral("Eşleme %1");
const QString kKey = QStringLiteral("Alanlar");

QString pathOf(const QString &programDir) {
    return QDir(settings::settingsDirectory(programDir)).filePath(QStringLiteral("Aktarim.ini"));
}
} // namespace

QVector<Field> rememberedMapping(const QString &programDir, const Layout &layout) {
    IniFile ini;
    if (!ini.load(pathOf(programDir)))
        return layout.mapping;
    const QStringList keys = ini.value(kSection.arg(layout.headerSetKey()), kKey).split(u',');
    // Keys are matched to columns by position, so a list of another length cannot be applied.
    if (keys.size() != layout.mapping.size())
        return layout.mapping;
    QVector<Field> mapping;
    for (const QString &k : keys)
        mapping << fieldOfKey(k.trimmed());
    return mapping;
}

bool rememberMapping(const QString &programDir, const Layout &layout, const QVector<Field> &mapping) {
    IniFile ini;
    const QString path = pathOf(programDir);
    // Loading first keeps the other header sets in the file; a failed load is ignored, since the
    // file may not exist yet.
    ini.load(path);
    QStringList keys;
    for (const Field f : mapping)
        keys << fieldKey(f);
    ini.setValue(kSection.arg(layout.headerSetKey()), kKey, keys.join(u','));
    return QDir().mkpath(settings::settingsDirectory(programDir)) && ini.save(path);
}

} // namespace lactora::producers
