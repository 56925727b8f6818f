/*
 * Takes the user from the login fields to an open company database and a main window. On first
 * show, FormShow reads the database settings into the shared context, opens the registry and fills
 * the fields with either the preset or the remembered login. The event filter carries Enter and
 * the arrow keys from field to field, and cxButton1Click checks the entries against the registry
 * before it opens the company. FormShow must come first, since the login uses the settings and the
 * registry it prepared. A database held by another process ends the dialog with its own result
 * code; other errors go to the guard around the caller.
 */
#include "TFrm_Giris.h"

#include "AppContext.h"
#include "Artwork.h"
#include "DatabaseInUse.h"
#include "Dataset.h"
#include "Fb.h"
#include "MessageBox.h"
#include "PasswordHash.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lactora {

using ui::MessageBox;

// The context is kept by reference and must outlive the window.
TFrm_Giris::TFrm_Giris(AppContext &context, MainWindowFactory createMainWindow, QWidget *parent)
    : QDialog(parent), context_(context), createMainWindow_(std::move(createMainWindow)) {
    setObjectName(QStringLiteral("TFrm_Giris"));
    // Closed only through its buttons: no buttons in the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Keta Yazılım - Lactora Programı 1.0.2.2"));
    buildUi();
    // Only after buildUi does the layout have a size hint to fix.
    setFixedSize(sizeHint());
}

void TFrm_Giris::buildUi() {
    setFont(artwork::formFont());
    auto *panel = new QWidget(this);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);

    auto *group = new QGroupBox(QStringLiteral(" Kullanıcı Girişi "), panel);
    auto *picture = new QLabel(group);
    picture->setPixmap(artwork::loginPicture(QSize(96, 110)));

    cbFirma = new QComboBox(group);
    cbFirma->setObjectName(QStringLiteral("cbFirma"));
    cbFirma->setEditable(true);
    // Without this, Enter in the editable box would add the typed text to the list of companies.
    cbFirma->setInsertPolicy(QComboBox::NoInsert);
    // Company codes match exactly: completion must not turn "demo" into "DEMO".
    cbFirma->completer()->setCaseSensitivity(Qt::CaseSensitive);
    cbFirma->setMinimumWidth(170);
    edKullanici = new QLineEdit(group);
    edKullanici->setObjectName(QStringLiteral("edKullanici"));
    edSifre = new QLineEdit(group);
    edSifre->setObjectName(QStringLiteral("edSifre"));
    edSifre->setEchoMode(QLineEdit::Password);
    chkAnimsa = new QCheckBox(QStringLiteral("Kullanıcı Bilgilerini Anımsa "), group);
    chkAnimsa->setObjectName(QStringLiteral("chkAnimsa"));

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Firma Kodu :"), group), 0, 0);
    fields->addWidget(cbFirma, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Kullanıcı Adı:"), group), 1, 0);
    fields->addWidget(edKullanici, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Şifre           :"), group), 2, 0);
    fields->addWidget(edSifre, 2, 1);
    fields->addWidget(chkAnimsa, 3, 1);
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(picture);
    groupLayout->addLayout(fields);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(group);

    btnTamam = new QPushButton(QStringLiteral("&Tamam"), this);
    btnTamam->setObjectName(QStringLiteral("btnTamam"));
    btnIptal = new QPushButton(QStringLiteral("İ&ptal"), this);
    btnIptal->setObjectName(QStringLiteral("btnIptal"));
    // Enter on a field is handled by the field; the buttons are no dialog defaults.
    btnTamam->setAutoDefault(false);
    btnIptal->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnTamam);
    buttons->addWidget(btnIptal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    buttons->setContentsMargins(8, 0, 8, 0);

    // Tab reaches the cancel button before the OK button; Enter in the password field is the short
    // way to OK.
    setTabOrder(cbFirma, edKullanici);
    setTabOrder(edKullanici, edSifre);
    setTabOrder(edSifre, chkAnimsa);
    setTabOrder(chkAnimsa, btnIptal);
    setTabOrder(btnIptal, btnTamam);

    connect(btnTamam, &QPushButton::clicked, this,
            [this] { MessageBox::guard([this] { cxButton1Click(); }); });
    connect(btnIptal, &QPushButton::clicked, this, &QDialog::reject);
    // The checkbox and the cancel button are left out, so keys there keep their usual effect. The
    // filter sits on the combo box itself because an editable combo box receives the keys before
    // its inner line edit.
    for (QWidget *w : {static_cast<QWidget *>(cbFirma), static_cast<QWidget *>(edKullanici),
                       static_cast<QWidget *>(edSifre), static_cast<QWidget *>(btnTamam)})
        w->installEventFilter(this);
    cbFirma->setFocus();
}

// Only stores the values, so it has to be called before the window is first shown. The separate
// flag lets even two empty texts count as a preset and keep the remembered login out.
void TFrm_Giris::presetLogin(const QString &company, const QString &user) {
    preset_ = true;
    presetCompany_ = company;
    presetUser_ = user;
}

// The flag keeps a later hide and show from running FormShow again, which would add every company
// to the list a second time.
void TFrm_Giris::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrm_Giris::FormShow() {
    cbFirma->setFocus();
    // A registry that cannot be opened leaves the company list empty; the error is shown.
    MessageBox::guard([this] {
        // Stored in the context rather than locally, because cxButton1Click opens the company
        // database with the same settings.
        context_.database = settings::readDatabaseSettings(context_.programDir);
        try {
            context_.firma->openRegistry(context_.database);
        } catch (const fb::Error &e) {
            if (endIfHeldByAnotherProcess(e, settings::registryDatabaseName(context_.database.directory)))
                return;
            throw;
        }
        Dataset *firmalar = context_.firma->Tbl_Firmalar;
        firmalar->open();
        // Read to the end first, so that rowCount covers every company and not just the rows
        // fetched so far.
        firmalar->fetchAll();
        for (int r = 0; r < firmalar->rowCount(); ++r)
            cbFirma->addItem(
                firmalar->value(r, firmalar->fieldIndex(QStringLiteral("FIRMA_KODU"))).toString());
        firmalar->first();
    });
    // Outside the guard: the fields are filled even when the registry failed, and also when the
    // lambda above returned early, since that return leaves only the lambda.
    const settings::RememberedLogin remembered = settings::readRememberedLogin(context_.programDir);
    // Any other stored text leaves the box as buildUi made it, unticked.
    if (remembered.remember == QStringLiteral("True"))
        chkAnimsa->setChecked(true);
    else if (remembered.remember == QStringLiteral("False"))
        chkAnimsa->setChecked(false);
    // A preset replaces the remembered company, user and password, but the checkbox keeps its
    // remembered state. With a company given and no user, for example, the focus goes to the user
    // field.
    if (preset_) {
        cbFirma->setEditText(presetCompany_);
        edKullanici->setText(presetUser_);
        edSifre->clear();
        (presetCompany_.isEmpty() ? static_cast<QWidget *>(cbFirma)
         : presetUser_.isEmpty()  ? static_cast<QWidget *>(edKullanici)
                                  : static_cast<QWidget *>(edSifre))
            ->setFocus();
        return;
    }
    cbFirma->setEditText(remembered.company);
    edKullanici->setText(remembered.user);
    edSifre->setText(remembered.password);
    // With a remembered login a single Enter is enough: the event filter turns it into a click on
    // this button.
    if (chkAnimsa->isChecked() && btnTamam->isEnabled())
        btnTamam->setFocus();
}

// Returning true swallows the key, so that neither the field nor the dialog acts on it as well.
// Keys without a rule here, such as Down in the company box, go on to their normal handling.
bool TFrm_Giris::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == cbFirma && enter) {
        // With the user field disabled there is nothing more to type, so Enter logs in at once.
        if (edKullanici->isEnabled())
            edKullanici->setFocus();
        else
            btnTamam->click();
        return true;
    }
    if (watched == edKullanici && (enter || key == Qt::Key_Down)) {
        edSifre->setFocus();
        return true;
    }
    if (watched == edKullanici && key == Qt::Key_Up) {
        cbFirma->setFocus();
        return true;
    }
    if (watched == edSifre && key == Qt::Key_Up) {
        edKullanici->setFocus();
        return true;
    }
    // Enter is swallowed even while the button is disabled, so it cannot reach the dialog's own
    // handling.
    if ((watched == edSifre || watched == btnTamam) && enter) {
        if (btnTamam->isEnabled())
            btnTamam->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Compares the typed password with the SIFRE value of the given row, which must belong to the open
// Tbl_Kullanicilar. A hash is verified; an older plain value is compared and, on a match, replaced
// by its hash. If that update throws, the login stops there and the error goes to the caller.
bool TFrm_Giris::checkPassword(int userRow) {
    Dataset *users = context_.firma->Tbl_Kullanicilar;
    const QString stored = users->value(userRow, users->fieldIndex(QStringLiteral("SIFRE"))).toString();
    const QString typed = edSifre->text();
    if (isPasswordHash(stored)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = verifyPassword(stored, typed);
        QApplication::restoreOverrideCursor();
        return ok;
    }
    // A row from before passwords were hashed: the typed text once, then the hash.
    if (stored != typed)
        return false;
    fb::Connection &registry = context_.firma->IBDatabase;
    fb::Transaction &tr = context_.firma->IBTransaction;
    auto st = registry.statement(QStringLiteral("update KULLANICI set SIFRE = :SIFRE where ID = :ID"), tr);
    st->setParam(QStringLiteral("SIFRE"), hashPassword(typed));
    st->setParam(QStringLiteral("ID"), users->value(userRow, users->fieldIndex(QStringLiteral("ID"))));
    st->execute(tr);
    // Makes the new hash permanent but keeps the transaction active for whatever else runs on it.
    tr.commitRetaining();
    return true;
}

// True means the error has been dealt with, so the caller must return and not rethrow. When called
// from the button, the event loop is already running, and the queue just delays closing until the
// click handler has returned.
bool TFrm_Giris::endIfHeldByAnotherProcess(const fb::Error &error, const QString &databaseName) {
    if (!isHeldByAnotherProcess(error))
        return false;
    MessageBox::showError(heldByAnotherProcessMessage(databaseName, context_.programDir));
    // Queued: called while the window is being shown, before exec() runs its loop.
    QMetaObject::invokeMethod(
        this, [this] { done(HeldByAnotherProcess); }, Qt::QueuedConnection);
    return true;
}

// Both tables are reopened on each attempt, so the check uses the registry as it is now and not as
// it was when the window appeared. The checks run from company to user to password, and the first
// that fails ends the attempt with the window still open.
void TFrm_Giris::cxButton1Click() {
    TFrm_DataModule_Firma &firma = *context_.firma;
    firma.Tbl_Kullanicilar->close();
    firma.Tbl_Kullanicilar->open();
    firma.Tbl_Firmalar->close();
    firma.Tbl_Firmalar->open();

    // An unknown company code, like an empty user name or password below, ends the attempt without
    // a message.
    if (!firma.Tbl_Firmalar->locate(QStringLiteral("FIRMA_KODU"), cbFirma->currentText()))
        return;
    // The first company of that code, in the order of the statement: locate stops there.
    if (edKullanici->text().isEmpty() || edSifre->text().isEmpty())
        return;
    if (!firma.Tbl_Kullanicilar->locate(QStringLiteral("KULLANICI_ADI"), edKullanici->text())) {
        MessageBox::warning(this, QStringLiteral("Yanlış Kullanıcı Adı"), QMessageBox::Critical);
        edKullanici->setFocus();
        return;
    }
    // locate has left the user's row current, and that row is the one checked.
    if (!checkPassword(firma.Tbl_Kullanicilar->currentRow())) {
        MessageBox::warning(this, QStringLiteral("Yanlış Şifre"), QMessageBox::Critical);
        edSifre->setFocus();
        return;
    }

    // Tbl_Firmalar still stands on the company located above, so this is that company's path.
    const QString dataYol = firma.Tbl_Firmalar->value(QStringLiteral("DATA_YOL")).toString();
    // Each way out of the try block must undo this override exactly once. Both handlers do so
    // first, before a message box can appear under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        context_.dm->openCompany(context_.database, dataYol, edKullanici->text());
        // Created inside the try block, so an error while building the window also restores the
        // cursor and leaves the login unaccepted. Without a factory mainWindow() stays null.
        mainWindow_ = createMainWindow_ ? createMainWindow_() : nullptr;
    } catch (const fb::Error &e) {
        QApplication::restoreOverrideCursor();
        if (endIfHeldByAnotherProcess(e, settings::companyDatabaseName(context_.database.directory, dataYol)))
            return;
        throw;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // The login is complete even if the remembered values cannot be written.
    MessageBox::guard([this] {
        settings::writeRememberedLogin(context_.programDir, chkAnimsa->isChecked(), cbFirma->currentText(),
                                       edKullanici->text(), edSifre->text());
    });
    accept();
}

} // namespace lactora
