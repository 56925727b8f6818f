/*
 * Loads and saves the analyser's port name and speed in an ini file in the settings directory, and
 * lists the speeds that are accepted.
 */
#include "AnalyserPortSettings.h"

#include "IniFile.h"
#include "Settings.h"

#include <QDir>
#include <QList>

namespace lactora::quality {

namespace {
const QString kSection = QStringLiteral("ANALIZOR");
}

const QList<int> &analyserBauds() {
    static const QList<int> bauds{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return bauds;
}

QString analyserPortSettingsPath(const QString &programDir) {
    return QDir(settings::settingsDirectory(programDir)).filePath(QStringLiteral("Analizor.ini"));
}

AnalyserPortSettings readAnalyserPortSettings(const QString &programDir) {
    IniFile ini;
    ini.load(analyserPortSettingsPath(programDir));
    AnalyserPortSettings s;
    s.port = ini.value(kSection, QStringLiteral("PORT")).trimmed();
    const int baud = ini.value(kSection, QStringLiteral("HIZ")).toInt();
    // A missing or non-numeric speed converts to 0, which is not in the list, so the default of
    // 9600 stays.
    if (analyserBauds().contains(baud))
        s.baud = baud;
    return s;
}

bool writeAnalyserPortSettings(const QString &programDir, const AnalyserPortSettings &s) {
    // The directory is created first because it may not exist yet. The file is loaded before the
    // two values are set, so saving starts from its present content.
    QDir().mkpath(settings::settingsDirectory(programDir));
    IniFile ini;
    ini.load(analyserPortSettingsPath(programDir));
    ini.setValue(kSection, QStringLiteral("PORT"), s.port);
    ini.setValue(kSection, QStringLiteral("HIZ"), QString::number(s.baud));
    return ini.save(analyserPortSettingsPath(programDir));
}

} // namespace lactora::quality
