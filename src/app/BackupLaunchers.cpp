/*
 * Carries out the backup menu: launch::backup maps a key to making a backup, restoring one or
 * editing the settings. A restore either builds a new company beside the others and then registers
 * it, or replaces the open company's data after backing up its present state. Long steps run under
 * a progress window, and their errors pass through to the caller, so a success message appears
 * only when all steps before it worked.
 */
#include "AppContext.h"
#include "Backup.h"
#include "BackupWindows.h"
#include "Clock.h"
#include "CompanyDatabase.h"
#include "Dataset.h"
#include "Error.h"
#include "FileDialog.h"
#include "Launchers.h"
#include "MessageBox.h"
#include "ProgressTask.h"
#include "TFRMANAFORM.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <exception>

namespace lactora {

using ui::MessageBox;

namespace {

QString native(const QString &path) {
    return QDir::toNativeSeparators(path);
}

void backupNow(TFRMANAFORM &main) {
    AppContext &context = main.context();
    const backup::Policy policy = backup::readPolicy(context.programDir);
    // The usual folder is offered ready to choose, even before the first backup made it.
    const QString usual = backup::folderOf(context.programDir, policy);
    QDir().mkpath(usual);
    const QString folder = ui::FileDialog::folder(&main, QStringLiteral("Yedeğin Yazılacağı Klasör"), usual);
    // An empty path means the choice was cancelled.
    if (folder.isEmpty())
        return;
    QString path;
    ui::runWithProgress(&main, QStringLiteral("Yedekle"), [&](const ui::ReportLine &report) {
        path = backup::make(context.database, main.companyDataYol(), main.companyCode(), folder, report);
        // The users and the list of companies too: the folder alone builds the installation again.
        backup::makeInstallation(context.database, folder, report);
    });
    MessageBox::information(&main, QStringLiteral("Yedek alındı ve doğrulandı:\n%1").arg(native(path)));
}

// Upper case on both sides makes the comparison ignore case: "abc" is found when "ABC" is
// registered. The transaction only reads, so it is not committed.
bool codeInRegistry(TFrm_DataModule_Firma &firma, const QString &code) {
    fb::Transaction tr(firma.IBDatabase);
    auto st = firma.IBDatabase.statement(
        QStringLiteral("select count(*) from FIRMA_TANIM where upper(FIRMA_KODU) = upper(:KOD)"), tr);
    st->setParam(QStringLiteral("KOD"), code);
    st->execute(tr);
    return st->value(0).toLongLong() > 0;
}

// The row counts only once the commit at the end is reached; an error before it leaves the company
// unregistered.
void registerCompany(TFrm_DataModule_Firma &firma, const QString &code, const QString &title,
                     const QString &dataYol) {
    fb::Transaction tr(firma.IBDatabase);
    // Companies and users share the registry's one generator.
    auto st = firma.IBDatabase.statement(
        QStringLiteral("insert into FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) "
                       "values (gen_id(GEN_FIRMA_TANIM_ID, 1), :KOD, :UNVAN, :YOL)"),
        tr);
    st->setParam(QStringLiteral("KOD"), code);
    st->setParam(QStringLiteral("UNVAN"), title);
    st->setParam(QStringLiteral("YOL"), dataYol);
    st->execute(tr);
    tr.commit();
}

// The company is registered last, after its database has been restored, so a failed restore leaves
// no row pointing to a database that is not there.
void restoreAsNew(TFRMANAFORM &main, const QString &file, const QString &code) {
    AppContext &context = main.context();
    TFrm_DataModule_Firma &firma = *context.firma;
    if (codeInRegistry(firma, code)) {
        MessageBox::information(&main, QStringLiteral("Bu kodla bir şirket zaten var: %1").arg(code));
        return;
    }
    // Named as a company made from the template is: by the time of day.
    const QString base = companydb::baseName(clock::now());
    QString dataYol;
    // Tries the base name, then adds a number from 2 up: if B and B_2 are taken, the result is
    // B_3. A name must be free in the registry and, unless the database is on a server, must have
    // no file on disk either, since a local file check says nothing about a server's disk.
    for (int i = 1; dataYol.isEmpty(); ++i) {
        const QString name = i == 1 ? base : base + u'_' + QString::number(i);
        const QString database = settings::companyDatabaseName(context.database.directory, name);
        if (!companydb::isNameInRegistry(firma, name) &&
            (context.database.isServer() || !QFileInfo::exists(database)))
            dataYol = name;
    }
    ui::runWithProgress(&main, QStringLiteral("Geri Yükle"), [&](const ui::ReportLine &report) {
        backup::restoreNew(context.database, file, dataYol, report);
    });
    // A file whose name cannot be parsed still gets a title, from its base name and an empty date:
    // "eski" becomes "eski yedeği ()".
    const auto entry = backup::parse(file);
    const QString title =
        QStringLiteral("%1 yedeği (%2)")
            .arg(entry ? entry->company : QFileInfo(file).completeBaseName(),
                 entry ? entry->when.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString());
    registerCompany(firma, code, title, dataYol);
    MessageBox::information(&main, QStringLiteral("Yedek, yeni şirket olarak geri yüklendi: %1.\nBu şirketle "
                                                  "çalışmak için programa girişte şirket olarak %1 seçiniz.")
                                       .arg(code));
}

// The present state is backed up before anything is closed. If that fails, the error leaves this
// function with the company still open and untouched.
void replaceOpen(TFRMANAFORM &main, const QString &file, const QString &folder) {
    AppContext &context = main.context();
    if (MessageBox::ask(
            &main, QStringLiteral("Dikkat"),
            QStringLiteral("Açık şirketin (%1) bütün verileri seçilen yedektekilerle değiştirilecek. "
                           "Şirketin şimdiki hali önce yedeklenecek.\nDevam edilsin mi?")
                .arg(main.companyCode()),
            QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    const QString dataYol = main.companyDataYol();
    QString kept;
    ui::runWithProgress(&main, QStringLiteral("Geri Yükle"), [&](const ui::ReportLine &report) {
        report(QStringLiteral("Şirketin şimdiki hali yedekleniyor..."));
        kept = backup::make(context.database, dataYol, main.companyCode(), folder, report,
                            backup::kBeforeRestoreLabel);
    });
    // The company's file is replaced: no connection of this program may hold it meanwhile.
    TFrm_DataModule &dm = *context.dm;
    // Datasets go first, then the connection they read through.
    for (Dataset *d : dm.findChildren<Dataset *>())
        d->close();
    dm.Database.close();
    // The error is held back so that the company is opened and the main window reloaded whether or
    // not the replacement worked. Only then is it thrown on; thrown at once, it would leave the
    // program without an open company.
    std::exception_ptr failed;
    try {
        ui::runWithProgress(&main, QStringLiteral("Geri Yükle"), [&](const ui::ReportLine &report) {
            backup::replace(context.database, file, dataYol, report);
        });
    } catch (...) {
        failed = std::current_exception();
    }
    dm.openCompany(context.database, dataYol);
    main.reloadCompany();
    if (failed)
        std::rethrow_exception(failed);
    MessageBox::information(&main, QStringLiteral("Geri yükleme tamamlandı. Şirketin önceki hali şu yedekte "
                                                  "saklanıyor:\n%1")
                                       .arg(native(kept)));
}

// The backup taken before a replacement goes to the folder from the settings, even if the user
// picked the file from another folder in the window.
void restore(TFRMANAFORM &main) {
    const QString programDir = main.context().programDir;
    const QString folder = backup::folderOf(programDir, backup::readPolicy(programDir));
    RestoreWindow window(folder, main.companyCode(), &main);
    if (window.exec() != QDialog::Accepted)
        return;
    if (window.replaceOpenCompany())
        replaceOpen(main, window.chosenFile(), folder);
    else
        restoreAsNew(main, window.chosenFile(), window.newCompanyCode());
}

} // namespace

namespace launch {

// True means the key belongs to this menu, even when the user cancelled or nothing was done. False
// tells the caller that the key is not handled here.
bool backup(TFRMANAFORM &main, const QString &key) {
    if (key == QStringLiteral("Yedekle"))
        backupNow(main);
    else if (key == QStringLiteral("Geri Yükle"))
        restore(main);
    else if (key == QStringLiteral("Yedekleme Ayarları"))
        BackupSettingsWindow(main.context().programDir, &main).exec();
    else
        return false;
    return true;
}

} // namespace launch
} // namespace lactora
