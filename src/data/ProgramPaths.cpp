/*
 * Decides which folder holds the program's own files and fills its report folder from the
 * package's shared templates, with nothing remembered between calls: each answer comes from the
 * file system or from the paths passed in.
 */
#include "ProgramPaths.h"

#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace lactora::settings {

// Either sign is enough, and only existence is tested, not whether the folder can be written to.
// With neither beside the executable, userDir is returned even if it does not exist yet.
QString locateProgramDir(const QString &executableDir, const QString &userDir) {
    if (QFileInfo::exists(dbSettingsPath(executableDir)) || QFileInfo(reportDirectory(executableDir)).isDir())
        return executableDir;
    return userDir;
}

QString userProgramDir() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("keta-lactora"));
}

QString sharedDataDirectory(const QString &executableDir) {
    // cleanPath resolves the ".." in the text alone, so the result may name a folder that does not
    // exist.
    return QDir::cleanPath(QDir(executableDir).filePath(QStringLiteral("../share/keta-lactora")));
}

bool provideReportTemplates(const QString &programDir, const QString &sharedReportDir) {
    const QDir from(sharedReportDir);
    const QString to = reportDirectory(programDir);
    bool ok = true;
    const QStringList names = from.entryList({QStringLiteral("*.fr3")}, QDir::Files);
    // A missing shared folder lists no names either, so a program without packaged templates
    // succeeds here and gets no empty report folder.
    if (names.isEmpty())
        return true;
    if (!QDir().mkpath(to))
        return false;
    // One failed template does not stop the others; it only turns the result false. With a.fr3 and
    // b.fr3 shared and a.fr3 already present, only b.fr3 is copied.
    for (const QString &name : names) {
        const QString target = QDir(to).filePath(name);
        if (QFileInfo::exists(target))
            continue;
        // A copy of a read-only file is read-only too: the designer must be able to save it.
        if (!QFile::copy(from.filePath(name), target) ||
            !QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner))
            ok = false;
    }
    return ok;
}

} // namespace lactora::settings
