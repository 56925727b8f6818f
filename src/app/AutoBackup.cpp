/*
 * Makes a backup at the end of a run if one is due, and keeps the text of a failure for the next
 * start. That stored text is all the two functions share: backupAtEnd writes or clears it,
 * reportFailedBackup shows and clears it.
 */
#include "AutoBackup.h"

#include "AppContext.h"
#include "Backup.h"
#include "Clock.h"
#include "Error.h"
#include "MessageBox.h"
#include "ProgressTask.h"

#include <QDateTime>

namespace lactora {

void backupAtEnd(AppContext &context, const QString &dataYol, const QString &code, QWidget *parent) {
    if (dataYol.isEmpty())
        return;
    const backup::Policy policy = backup::readPolicy(context.programDir);
    const QString folder = backup::folderOf(context.programDir, policy);
    const QDateTime now = clock::now();
    if (!backup::isDue(folder, code, policy, now))
        return;
    try {
        // Each rotation follows the backup it belongs to. If making one throws, its rotation is
        // skipped and the older backups stay.
        ui::runWithProgress(parent, QStringLiteral("Otomatik Yedek"), [&](const ui::ReportLine &report) {
            backup::make(context.database, dataYol, code, folder, report);
            backup::rotate(folder, code, policy);
            backup::makeInstallation(context.database, folder, report);
            backup::rotateInstallation(folder, policy);
        });
        backup::writeFailure(context.programDir, {});
    } catch (const std::exception &e) {
        // The program is ending: the next start tells of it.
        backup::writeFailure(
            context.programDir,
            QStringLiteral("%1, %2: %3")
                .arg(code, now.toString(QStringLiteral("dd.MM.yyyy HH:mm")), QString::fromUtf8(e.what())));
    }
}

void reportFailedBackup(const QString &programDir, QWidget *parent) {
    const QString text = backup::readFailure(programDir);
    if (text.isEmpty())
        return;
    // Cleared before the box is shown, so the failure is not told again even if the program ends
    // while the box is open.
    backup::writeFailure(programDir, {});
    ui::MessageBox::warning(
        parent, QStringLiteral("Programın son kapanışında otomatik yedek alınamadı.\n%1").arg(text));
}

} // namespace lactora
