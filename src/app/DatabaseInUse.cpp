/*
 * Recognises the Firebird error for a database file that another process has open, and builds the
 * Turkish message shown for it. The message names the holding process when the system can tell,
 * then explains how to work through a server.
 */
#include "DatabaseInUse.h"

#include "Fb.h"
#include "FileLockHolder.h"
#include "Settings.h"

#include <QDir>
#include <ibase.h>

namespace lactora {

bool isHeldByAnotherProcess(const fb::Error &error) {
    const auto *db = dynamic_cast<const fb::DbError *>(&error);
    // The cast gives null for an error that is no DbError, and the answer is then false.
    return db && db->hasCode(isc_already_opened);
}

QString heldByAnotherProcessMessage(const QString &databaseName, const QString &programDir) {
    const QString file = QDir::toNativeSeparators(databaseName);
    std::optional<platform::LockHolder> holder;
    // A lock on a server's file cannot be looked up on this machine, so the search is skipped and
    // the general text below is used.
    if (!settings::isServerPath(databaseName))
        holder = platform::fileLockHolder(databaseName);
    QString text;
    if (holder && !holder->name.isEmpty())
        text = QStringLiteral("Veri tabanı %1 şu program tarafından kullanılıyor: %2 (süreç %3).")
                   .arg(file, holder->name)
                   .arg(holder->pid);
    else if (holder)
        text = QStringLiteral("Veri tabanı %1 başka bir program tarafından kullanılıyor (süreç %2).")
                   .arg(file)
                   .arg(holder->pid);
    else
        text = QStringLiteral("Veri tabanı %1 başka bir program tarafından kullanılıyor.").arg(file);
    // The last sentence announces that the program closes; this function only builds the text, so
    // ending the program is left to the caller.
    text +=
        QStringLiteral("\n\nBu kurulumda bir veri tabanı dosyasını aynı anda yalnız bir program açabilir; "
                       "önce o programı kapatın. Aynı veri tabanıyla birkaç programdan çalışmak için "
                       "bir Firebird sunucusu kullanın ve %1 dosyasında veri tabanı dizinini "
                       "sunucu:/yol biçiminde yazın (örneğin localhost:/srv/lactora).\n\n"
                       "Program kapanacak.")
            .arg(QDir::toNativeSeparators(settings::dbSettingsPath(programDir)));
    return text;
}

} // namespace lactora
