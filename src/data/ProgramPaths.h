#pragma once

#include <QString>

namespace lactora::settings {

// The folder of one installation's own files (Ayarlar/, Rapor/, Yedek/). A program that
// has its Ayarlar/Db_Ayar.ini or its Rapor/ beside it (a build tree, a copied folder) keeps
// them there; a program installed into a system folder, which its users cannot write to,
// keeps them in the user's folder `userDir`.
QString locateProgramDir(const QString &executableDir, const QString &userDir);
// The user's folder of a packaged program: keta-lactora in the user's configuration folder.
QString userProgramDir();
// The read-only files of a packaged program (report templates): share/keta-lactora beside
// the folder of the executable, as a package installs them (/usr/bin → /usr/share).
QString sharedDataDirectory(const QString &executableDir);
// Copies the templates of `sharedReportDir` that `programDir`/Rapor does not have yet, so
// that a package's new templates arrive and the ones the user designed are kept. Returns
// false when a template could not be copied.
bool provideReportTemplates(const QString &programDir, const QString &sharedReportDir);

} // namespace lactora::settings
