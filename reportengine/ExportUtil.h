#pragma once

#include "Exporters.h"

#include <QByteArray>
#include <QString>

namespace rpt {

// Writes data to path in one go, replacing an existing file.
bool writeWholeFile(const QString &path, const QByteArray &data, QString *error);
bool stepProgress(const ExportProgress &p, int done, int total, QString *error);

} // namespace rpt
