#pragma once

#include <QList>
#include <QString>

// Where this computer's analyser is plugged in (Ayarlar/Analizor.ini): the serial port and
// its speed belong to the computer, not to the company, as the printers do.
namespace lactora::quality {

struct AnalyserPortSettings {
    QString port; // empty: no analyser on this computer
    int baud = 9600;
    bool operator==(const AnalyserPortSettings &) const = default;
};

// The speeds offered.
const QList<int> &analyserBauds();

QString analyserPortSettingsPath(const QString &programDir);
AnalyserPortSettings readAnalyserPortSettings(const QString &programDir);
bool writeAnalyserPortSettings(const QString &programDir, const AnalyserPortSettings &s);

} // namespace lactora::quality
