#pragma once

#include <QString>

class QWidget;

namespace lactora {

struct AppContext;

// The automatic backup at the end of a run: when the newest backup of the company in the
// folder of Ayarlar/Yedek.ini is older than its period, a backup is made there (with its
// progress shown) and the company's backups are rotated. A failure is kept in the file
// and reported by reportFailedBackup at the next start.
void backupAtEnd(AppContext &context, const QString &dataYol, const QString &code, QWidget *parent);
// Tells of an automatic backup that failed at the end of an earlier run, once.
void reportFailedBackup(const QString &programDir, QWidget *parent);

} // namespace lactora
