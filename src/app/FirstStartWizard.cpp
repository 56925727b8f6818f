/*
 * Sets up the program when no installation is found, in a dialog of stacked pages: a choice page
 * and one page for each way to start. next() turns the chosen option into a page, and install()
 * runs the handler of the page on show. A handler reads its fields, refuses bad input with the
 * focus put back on a field, runs the work under a progress window and accepts the dialog last.
 * Where the handler knows them, company_ and user_ are filled in just before that.
 */
#include "FirstStartWizard.h"

#include "Backup.h"
#include "Error.h"
#include "FileDialog.h"
#include "Help.h"
#include "Installation.h"
#include "MessageBox.h"
#include "ProgressTask.h"
#include "RestoreFromBackups.h"
#include "Settings.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace lactora {

using ui::MessageBox;

namespace {
QString userDataPath(const QString &name) {
    // On Linux the name "Veri" usually gives ~/.local/share/keta-lactora/Veri; the folder is only
    // proposed here, not created.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("keta-lactora/") + name);
}

QLabel *heading(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QLineEdit *passwordEdit(QWidget *parent) {
    auto *edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// A local folder as the user typed it, absolute; a server's "host:/path" as it is.
QString databaseDirectory(const QString &typed) {
    // Empty text stays empty, because QDir would take it for the current folder. Other text is
    // made absolute against the working directory and tidied: "/srv/a/../b/" becomes "/srv/b".
    // Only the handlers for local data folders call this; connectServer puts its directory
    // together itself.
    const QString text = typed.trimmed();
    return text.isEmpty() ? text : QDir::cleanPath(QDir(text).absolutePath());
}
} // namespace

FirstStartWizard::FirstStartWizard(const QString &programDir, QWidget *parent)
    : QDialog(parent), programDir_(programDir) {
    setObjectName(QStringLiteral("FirstStartWizard"));
    setWindowTitle(QStringLiteral("Keta Lactora Kurulumu"));
    pages_ = new QStackedWidget(this);
    // showPage uses the page constants as indexes into this stack, so the pages have to be added
    // in the order of those constants.
    pages_->addWidget(buildChoice());
    pages_->addWidget(buildNewInstallation());
    pages_->addWidget(buildServer());
    pages_->addWidget(buildDemo());
    pages_->addWidget(buildFromBackups());

    back_ = new QPushButton(QStringLiteral("< &Geri"), this);
    next_ = new QPushButton(QStringLiteral("İ&leri >"), this);
    install_ = new QPushButton(QStringLiteral("&Kur"), this);
    auto *cancel = new QPushButton(QStringLiteral("İ&ptal"), this);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field would
    // then press one of them, perhaps in the middle of filling in a page.
    for (QPushButton *b : {back_, next_, install_, cancel})
        b->setAutoDefault(false);
    // Each page is one step away from the choice, so no history is needed. The pages live as long
    // as the dialog, and what was typed is still there on return.
    connect(back_, &QPushButton::clicked, this, [this] { showPage(Choice); });
    connect(next_, &QPushButton::clicked, this, &FirstStartWizard::next);
    connect(install_, &QPushButton::clicked, this, &FirstStartWizard::install);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {back_, next_, install_, cancel})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    resize(560, 380);
    // This comes last because showPage touches the stack, the three buttons and fields made by the
    // build functions.
    showPage(Choice);
}

QWidget *FirstStartWizard::buildChoice() {
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    l->addWidget(heading(QStringLiteral("Bu bilgisayarda Keta Lactora kurulumu bulunamadı."), page));
    l->addWidget(new QLabel(QStringLiteral("Ne yapmak istiyorsunuz?"), page));
    chooseNew_ = new QRadioButton(
        QStringLiteral("Yeni kurulum oluştur (veri klasörü, ilk kullanıcı ve ilk şirket)"), page);
    chooseServer_ = new QRadioButton(QStringLiteral("Firebird sunucusundaki bir kuruluma bağlan"), page);
    chooseDemo_ = new QRadioButton(QStringLiteral("Örnek verili deneme kurulumu aç"), page);
    chooseBackups_ = new QRadioButton(
        QStringLiteral("Yedekten kurulum: kullanıcıları ve şirketleri bir yedek klasöründen geri getir"),
        page);
    // Radio buttons with the same parent exclude one another, so with one checked from the start
    // there is always a choice for next() to read.
    chooseNew_->setChecked(true);
    for (QRadioButton *r : {chooseNew_, chooseServer_, chooseDemo_, chooseBackups_})
        l->addWidget(r);
    l->addStretch();
    return page;
}

// Builds a row of a path field and a button that picks a folder. The row is returned for the form,
// while the field itself comes back through edit, so the caller's member is set by this call.
// Paths are shown with native separators; the handlers turn them back when they read the field.
QWidget *FirstStartWizard::folderField(QLineEdit *&edit, const QString &defaultPath,
                                       const QString &dialogTitle) {
    auto *row = new QWidget(this);
    edit = new QLineEdit(QDir::toNativeSeparators(defaultPath), row);
    auto *choose = new QPushButton(QStringLiteral("Seç..."), row);
    choose->setAutoDefault(false);
    // The click comes long after this function has returned, so the lambda holds a copy of the
    // pointer and not the reference parameter.
    QLineEdit *target = edit;
    connect(choose, &QPushButton::clicked, this, [this, target, dialogTitle] {
        const QString folder =
            ui::FileDialog::folder(this, dialogTitle, QDir::fromNativeSeparators(target->text()));
        // An empty result leaves the path that was there before.
        if (!folder.isEmpty())
            target->setText(QDir::toNativeSeparators(folder));
    });
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(edit, 1);
    l->addWidget(choose);
    return row;
}

QWidget *FirstStartWizard::buildNewInstallation() {
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    l->addWidget(heading(QStringLiteral("Yeni kurulum"), page));
    auto *note =
        new QLabel(QStringLiteral("Veri tabanları veri klasörüne yazılır; programa ilk kullanıcı ile "
                                  "girilir. Başka kullanıcılar ve şirketler sonra programdan eklenir."),
                   page);
    note->setWordWrap(true);
    l->addWidget(note);
    auto *form = new QFormLayout;
    QWidget *folder = folderField(newFolder_, userDataPath(QStringLiteral("Veri")));
    newUser_ = new QLineEdit(page);
    newPassword_ = passwordEdit(page);
    newPassword2_ = passwordEdit(page);
    newCompany_ = new QLineEdit(page);
    newTitle_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Veri klasörü:"), folder);
    form->addRow(QStringLiteral("Kullanıcı adı:"), newUser_);
    form->addRow(QStringLiteral("Şifre:"), newPassword_);
    form->addRow(QStringLiteral("Şifre (tekrar):"), newPassword2_);
    form->addRow(QStringLiteral("Firma kodu:"), newCompany_);
    form->addRow(QStringLiteral("Firma adı:"), newTitle_);
    // addRow makes the whole row the label's buddy; the text field inside it is the part that
    // takes input, so the buddy is moved there. The label exists only once addRow has run, and the
    // cast holds because addRow makes a QLabel from a string.
    qobject_cast<QLabel *>(form->labelForField(folder))->setBuddy(newFolder_);
    l->addLayout(form);
    l->addStretch();
    return page;
}

QWidget *FirstStartWizard::buildServer() {
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    l->addWidget(heading(QStringLiteral("Firebird sunucusuna bağlan"), page));
    auto *note = new QLabel(QStringLiteral("Sunucudaki kurulumun klasörü (FIRMA.FDB'nin bulunduğu yer) ve "
                                           "sunucunun bir hesabı. Bağlantı kaydedilmeden önce denenir."),
                            page);
    note->setWordWrap(true);
    l->addWidget(note);
    auto *form = new QFormLayout;
    // Host and account start with common values, SYSDBA being Firebird's administrator account.
    // Nothing is contacted while the page is filled in; that happens in connectServer.
    serverHost_ = new QLineEdit(QStringLiteral("localhost"), page);
    serverPath_ = new QLineEdit(page);
    serverUser_ = new QLineEdit(QStringLiteral("SYSDBA"), page);
    serverPassword_ = passwordEdit(page);
    form->addRow(QStringLiteral("Sunucu:"), serverHost_);
    form->addRow(QStringLiteral("Sunucudaki klasör:"), serverPath_);
    form->addRow(QStringLiteral("Hesap:"), serverUser_);
    form->addRow(QStringLiteral("Hesabın şifresi:"), serverPassword_);
    l->addLayout(form);
    l->addStretch();
    return page;
}

QWidget *FirstStartWizard::buildDemo() {
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    l->addWidget(heading(QStringLiteral("Örnek verili deneme kurulumu"), page));
    // The login in this text repeats what installDemo sets, so the two have to be changed
    // together.
    auto *note =
        new QLabel(QStringLiteral("Köyler, üreticiler ve birkaç aylık hareketlerle dolu bir DEMO şirketi "
                                  "oluşturulur. Giriş: firma kodu DEMO, kullanıcı DEMO, şifre demo."),
                   page);
    note->setWordWrap(true);
    l->addWidget(note);
    auto *form = new QFormLayout;
    QWidget *folder = folderField(demoFolder_, userDataPath(QStringLiteral("Ornek")));
    form->addRow(QStringLiteral("Veri klasörü:"), folder);
    qobject_cast<QLabel *>(form->labelForField(folder))->setBuddy(demoFolder_);
    l->addLayout(form);
    l->addStretch();
    return page;
}

QWidget *FirstStartWizard::buildFromBackups() {
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    l->addWidget(heading(QStringLiteral("Yedekten kurulum"), page));
    auto *note = new QLabel(
        QStringLiteral(
            "Programın yedek klasörü (bir USB bellek, bir ağ klasörü) seçilir: oradaki en yeni kurulum "
            "yedeğinden kullanıcılar ve şirket listesi, her şirketin en yeni yedeğinden de verileri yeni "
            "veri klasörüne geri yüklenir. Programa eski kullanıcılar ve şifreleriyle girilir."),
        page);
    note->setWordWrap(true);
    l->addWidget(note);
    auto *form = new QFormLayout;
    // This field starts empty, as there is no sensible default for a backup folder, and the label
    // below stays blank until a folder is entered.
    QWidget *backups = folderField(backupFolder_, QString(), QStringLiteral("Yedek Klasörü"));
    QWidget *data = folderField(restoreFolder_, userDataPath(QStringLiteral("Veri")));
    form->addRow(QStringLiteral("Yedek klasörü:"), backups);
    form->addRow(QStringLiteral("Veri klasörü:"), data);
    qobject_cast<QLabel *>(form->labelForField(backups))->setBuddy(backupFolder_);
    qobject_cast<QLabel *>(form->labelForField(data))->setBuddy(restoreFolder_);
    l->addLayout(form);
    backupsFound_ = new QLabel(page);
    backupsFound_->setObjectName(QStringLiteral("LblYedekler"));
    backupsFound_->setWordWrap(true);
    l->addWidget(backupsFound_);
    // textChanged is emitted for typing and for setText alike, so a folder picked with the button
    // is described too. The label has to exist before this connection is made, since the slot
    // writes to it.
    connect(backupFolder_, &QLineEdit::textChanged, this, &FirstStartWizard::describeBackups);
    l->addStretch();
    return page;
}

// Previews what installFromBackups would work from. An empty field clears the label, a folder with
// no installation backup says so, and otherwise the newest backup is shown with its companies. It
// runs at each change of the text, so half-typed paths are looked up as well.
void FirstStartWizard::describeBackups() {
    const QString folder = QDir::fromNativeSeparators(backupFolder_->text().trimmed());
    const QList<backup::Entry> found =
        folder.isEmpty() ? QList<backup::Entry>() : backup::listInstallation(folder);
    if (found.isEmpty()) {
        backupsFound_->setText(folder.isEmpty() ? QString()
                                                : QStringLiteral("Bu klasörde kurulum yedeği yok."));
        return;
    }
    // The first entry is presented as the newest, which relies on listInstallation putting the
    // newest first.
    const QString at = found.first().when.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    backup::Description d;
    // Without a readable description the backup is still announced by its time; only the list of
    // companies is missing.
    if (!backup::readDescription(backup::descriptionPath(found.first().path), d)) {
        backupsFound_->setText(QStringLiteral("En yeni kurulum yedeği: %1").arg(at));
        return;
    }
    QStringList companies;
    // A company that was registered but has no backup stays in the list, for example as "ABC
    // (yedeği yok)", so that the user learns of it before starting.
    for (const backup::CompanyRecord &c : d.companies)
        companies << (c.backup.isEmpty()
                          ? QStringLiteral("%1 (yedeği yok)").arg(c.code)
                          : QStringLiteral("%1 (%2)").arg(
                                c.code, c.backupTime.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
    // Both values go into one arg call, which fills them in a single pass; a "%2" inside a company
    // code is then not mistaken for a placeholder.
    backupsFound_->setText(QStringLiteral("En yeni kurulum yedeği: %1\nŞirketler: %2")
                               .arg(at, companies.join(QStringLiteral(", "))));
}

// Brings the buttons, the help section and the focus in line with the page. The choice page has
// the next button and a disabled back button; the other pages have the install button in place of
// next.
void FirstStartWizard::showPage(int page) {
    pages_->setCurrentIndex(page);
    // The property names the help section that belongs to the page: the server page has its own,
    // the others share one.
    setProperty(help::kSectionProperty,
                page == Server ? QStringLiteral("sunucu") : QStringLiteral("kurulum"));
    back_->setEnabled(page != Choice);
    next_->setVisible(page == Choice);
    install_->setVisible(page != Choice);
    // The branches mix line edits and a radio button, so one of them is cast to QWidget to give
    // the expression a common type.
    QWidget *first = page == NewInstallation ? newFolder_
                     : page == Server        ? serverHost_
                     : page == Demo          ? demoFolder_
                     : page == FromBackups   ? backupFolder_
                                             : static_cast<QWidget *>(chooseNew_);
    first->setFocus();
}

void FirstStartWizard::next() {
    // A new installation is the fallback, so chooseNew_ need not be asked.
    showPage(chooseServer_->isChecked()    ? Server
             : chooseDemo_->isChecked()    ? Demo
             : chooseBackups_->isChecked() ? FromBackups
                                           : NewInstallation);
}

void FirstStartWizard::install() {
    MessageBox::guard([this] {
        // The page on show decides what is installed, not the radio buttons. The choice page falls
        // to the default branch and does nothing; its install button is hidden anyway.
        switch (pages_->currentIndex()) {
        case NewInstallation:
            installNew();
            break;
        case Server:
            connectServer();
            break;
        case Demo:
            installDemo();
            break;
        case FromBackups:
            installFromBackups();
            break;
        default:
            break;
        }
    });
}

// Tells the user why a folder cannot take a new installation and returns false; the caller then
// only has to set the focus. The check for writing comes first, and its reason is shown as it is.
bool FirstStartWizard::folderUsable(const QString &folder) {
    QString reason;
    if (!installation::canWriteDirectory(folder, &reason)) {
        MessageBox::warning(this, reason);
        return false;
    }
    // A default InstallOptions supplies the database account for the look into the folder;
    // installNew and installDemo leave those two fields at the same defaults.
    const InstallOptions defaults;
    if (installation::hasInstallation(folder, defaults.dbUser, defaults.dbPassword)) {
        MessageBox::warning(this,
                            QStringLiteral("Bu klasörde zaten bir kurulum var: %1\nÜzerine yazılmaz; başka "
                                           "bir klasör seçiniz.")
                                .arg(QDir::toNativeSeparators(settings::registryDatabaseName(folder))));
        return false;
    }
    return true;
}

void FirstStartWizard::installNew() {
    InstallOptions o;
    o.programDir = programDir_;
    o.dbDir = databaseDirectory(QDir::fromNativeSeparators(newFolder_->text()));
    o.user = newUser_->text().trimmed();
    // The password is taken exactly as typed, spaces included, while the user name, company code
    // and title are trimmed.
    o.password = newPassword_->text();
    o.companyCode = newCompany_->text().trimmed();
    o.companyTitle = newTitle_->text().trimmed();
    const auto refuse = [this](QLineEdit *field, const QString &text) {
        MessageBox::warning(this, text);
        field->setFocus();
    };
    // The fields are checked from the top of the form down and the first problem ends the attempt.
    // The folder is left to the end, because that check goes to the disk.
    if (o.user.isEmpty())
        return refuse(newUser_, QStringLiteral("Kullanıcı adını yazınız."));
    if (o.password.isEmpty())
        return refuse(newPassword_, QStringLiteral("Şifreyi yazınız."));
    if (o.password != newPassword2_->text())
        return refuse(newPassword2_,
                      QStringLiteral("İki şifre birbirini tutmuyor; şifreyi yeniden yazınız."));
    if (o.companyCode.isEmpty())
        return refuse(newCompany_, QStringLiteral("Firma kodunu yazınız."));
    if (!folderUsable(o.dbDir)) {
        newFolder_->setFocus();
        return;
    }
    // The qualified name is needed: a plain install here would find the member function of this
    // class. The lambda captures o by reference, so the work has to be finished when
    // runWithProgress returns.
    ui::runWithProgress(this, QStringLiteral("Kurulum"),
                        [&](const ui::ReportLine &report) { lactora::install(o, report); });
    // These are set after the work, so an exception thrown out of it leaves them as they were and
    // the dialog unaccepted.
    company_ = o.companyCode;
    user_ = o.user;
    accept();
}

void FirstStartWizard::connectServer() {
    const auto refuse = [this](QLineEdit *field, const QString &text) {
        MessageBox::warning(this, text);
        field->setFocus();
    };
    const QString host = serverHost_->text().trimmed();
    QString path = serverPath_->text().trimmed();
    DatabaseSettings s;
    s.user = serverUser_->text().trimmed();
    s.password = serverPassword_->text();
    if (host.isEmpty())
        return refuse(serverHost_, QStringLiteral("Sunucunun adını yazınız."));
    if (path.isEmpty())
        return refuse(serverPath_, QStringLiteral("Sunucudaki klasörü yazınız."));
    if (s.user.isEmpty() || s.password.isEmpty())
        return refuse(serverUser_, QStringLiteral("Sunucu hesabının adını ve şifresini yazınız."));
    // A trailing separator would be doubled in the database names.
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    // With host "db1" and path "/srv/lactora//" this gives "db1:/srv/lactora"; a lone "/" is kept,
    // as the loop stops at one character.
    s.directory = host + u':' + path;
    // Declared outside the lambda because the work hands its result back through the capture.
    bool found = false;
    ui::runWithProgress(this, QStringLiteral("Sunucu"), [&](const ui::ReportLine &report) {
        report(QStringLiteral("Sunucuya bağlanılıyor: %1").arg(host));
        found = installation::serverHasInstallation(s.directory, s.user, s.password);
    });
    // The text says that the server was reached, so it counts on a failed connection leaving as an
    // exception and not as false.
    if (!found)
        return refuse(
            serverPath_,
            QStringLiteral("Sunucuya bağlanıldı, ama bu klasörde bir kurulum yok: %1\nKlasörü denetleyiniz; "
                           "sunucuda yeni bir kurulumu lactora-setup oluşturur.")
                .arg(settings::registryDatabaseName(s.directory)));
    // The settings are written only once the installation has been found, so a refused attempt
    // leaves the stored ones alone. company_ and user_ are not set, as this page asks for a
    // database account and not for a program login.
    settings::writeDatabaseSettings(programDir_, s);
    accept();
}

void FirstStartWizard::installDemo() {
    InstallOptions o;
    o.programDir = programDir_;
    o.dbDir = databaseDirectory(QDir::fromNativeSeparators(demoFolder_->text()));
    o.user = QStringLiteral("DEMO");
    o.password = QStringLiteral("demo");
    // The flag asks for the sample data; companyCode is left at its default, unlike in installNew.
    o.demo = true;
    if (!folderUsable(o.dbDir)) {
        demoFolder_->setFocus();
        return;
    }
    ui::runWithProgress(this, QStringLiteral("Kurulum"),
                        [&](const ui::ReportLine &report) { lactora::install(o, report); });
    // The demo remembers its login: the login window starts from that.
    accept();
}

void FirstStartWizard::installFromBackups() {
    RestoreFromBackupsOptions o;
    o.programDir = programDir_;
    // Read the same way as in describeBackups, so the preview and the restore look at the same
    // folder.
    o.backupFolder = QDir::fromNativeSeparators(backupFolder_->text().trimmed());
    o.dbDir = databaseDirectory(QDir::fromNativeSeparators(restoreFolder_->text()));
    if (o.backupFolder.isEmpty()) {
        MessageBox::warning(this, QStringLiteral("Yedek klasörünü seçiniz."));
        backupFolder_->setFocus();
        return;
    }
    if (o.dbDir.isEmpty()) {
        MessageBox::warning(this, QStringLiteral("Veri klasörünü seçiniz."));
        restoreFolder_->setFocus();
        return;
    }
    // The report lives outside the lambda because it is read for the message after the progress
    // window is done.
    RestoreFromBackupsReport report;
    ui::runWithProgress(this, QStringLiteral("Yedekten Kurulum"),
                        [&](const ui::ReportLine &line) { report = restoreFromBackups(o, line); });
    QString text = QStringLiteral("Kurulum yedekten geri getirildi.\nŞirketler: %1\nKullanıcılar: %2")
                       .arg(report.restored.isEmpty() ? QStringLiteral("yok")
                                                      : report.restored.join(QStringLiteral(", ")),
                            report.users.join(QStringLiteral(", ")));
    // Companies that could not be restored do not undo the rest: they are listed in a warning, and
    // the dialog is accepted in either case.
    if (report.leftOut.isEmpty()) {
        MessageBox::information(this, text);
    } else {
        text += QStringLiteral("\n\nGeri yüklenemeyen şirketler kuruluma alınmadı:\n") +
                report.leftOut.join(u'\n');
        MessageBox::warning(this, text);
    }
    // value(0) gives an empty string when no company was restored, where first() would need a list
    // with entries. user_ stays unset, since the backup may bring back several users.
    company_ = report.restored.value(0);
    accept();
}

} // namespace lactora
