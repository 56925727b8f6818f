/*
 * Gives the exporters a common way to store finished bytes and to report progress. QSaveFile
 * writes to a temporary file and replaces path only on commit(), so a failed write keeps the old
 * file.
 */
#include "ExportUtil.h"

#include <QSaveFile>

namespace rpt {

bool writeWholeFile(const QString &path, const QByteArray &data, QString *error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool stepProgress(const ExportProgress &p, int done, int total, QString *error) {
    // Without a callback the export simply goes on; a callback returning false cancels it.
    if (p && !p(done, total)) {
        if (error)
            *error = QStringLiteral("Dışa aktarma iptal edildi");
        return false;
    }
    return true;
}

} // namespace rpt
