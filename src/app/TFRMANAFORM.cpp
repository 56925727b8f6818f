// The main window's run with a company: put together, the company's lists opened, shown with the
// state it was left in, and the company's run ended at the exit or a switch of session.
#include "TFRMANAFORM.h"

#include "AppContext.h"
#include "Artwork.h"
#include "AutoBackup.h"
#include "CapsLock.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "DropDownButton.h"
#include "Fb.h"
#include "MessageBox.h"
#include "NumberFormat.h"
#include "ProgramEnd.h"
#include "StartHint.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TreeList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace lactora {

using ui::DataGrid;
using ui::MessageBox;

// Builds the main window's widgets in the constructor, fills them from the company's datasets in
// FormCreate(), and leaves the first query to FormShow(), which runs once at the first show. While
// the window lives, state_ collects what is to be remembered, and company_ names the company it is
// stored under. Closing and switching session both pass through endCompany(), and exitConfirmed_
// makes sure that happens once. The flags shown_ and stateSaved_ keep saveState() from writing a
// state that was never filled or writing it twice.
TFRMANAFORM::TFRMANAFORM(AppContext &context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("TFRMANAFORM"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Keta Yazılım - Lactora Programı Sürüm : 1.0.2.2"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowIcon(artwork::programIcon(32));
    setFont(artwork::formFont());
    tutarFormat_ = new NumberFormat(2, 6, this);
    tutarFormat_->apply(2);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(buildHeader());
    startHint_ = new StartHint(right);
    // The settings window is opened directly rather than through runAction(), so this branch needs
    // its own guard; runAction() brings one with it.
    connect(startHint_, &StartHint::stepChosen, this, [this](const QString &key) {
        if (key == StartHint::kSettings)
            MessageBox::guard([this] { btnAyarlarClick(); });
        else
            runAction(key);
    });
    rightLayout->addWidget(startHint_);
    // The grids and their add buttons are created before buildMovementPanel(), because it receives
    // them as pointers and the members have no initial value.
    GridAlis = new DataGrid(right);
    GridAlis->setObjectName(QStringLiteral("GridAlis"));
    GridSatis = new DataGrid(right);
    GridSatis->setObjectName(QStringLiteral("GridSatis"));
    BtnAlisEkle = new ui::DropDownButton(QStringLiteral("&Ekle"), right);
    BtnAlisEkle->setObjectName(QStringLiteral("BtnAlisEkle"));
    BtnSatisEkle = new ui::DropDownButton(QStringLiteral("&Ekle"), right);
    BtnSatisEkle->setObjectName(QStringLiteral("BtnSatisEkle"));
    auto *panels = new QSplitter(Qt::Horizontal, right);
    panels->setObjectName(QStringLiteral("SplitterHareket"));
    panels->setHandleWidth(3);
    panels->setStyleSheet(QStringLiteral("QSplitter::handle { background: red; }"));
    panels->addWidget(buildMovementPanel(QStringLiteral("ALIŞLAR-TAHSİLAT"), artwork::purchaseIcon(24),
                                         GridAlis, BtnAlisEkle, QStringLiteral("Alis")));
    panels->addWidget(buildMovementPanel(QStringLiteral("SATIŞ-ÖDEME"), artwork::saleIcon(24), GridSatis,
                                         BtnSatisEkle, QStringLiteral("Satis")));
    panels->setSizes({413, 600});
    rightLayout->addWidget(panels, 1);

    auto *body = new QSplitter(Qt::Horizontal, this);
    body->setObjectName(QStringLiteral("SplitterSol"));
    body->addWidget(buildLeftColumn());
    body->addWidget(right);
    body->setSizes({226, 1000});
    // Only the right side has a stretch factor, so widening the window gives the extra width to
    // the movement lists and leaves the left column as it is.
    body->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addWidget(body, 1);
    layout->addWidget(buildStatusBar());
    // From here on the order matters: the menus need their buttons, FormCreate() writes to the
    // tree, the start hint and the status labels, and setUpKeyboard() looks buttons up by object
    // name.
    buildMenus();
    setupGrids();
    FormCreate();
    setUpKeyboard();
}

// After endCompany() the call below does nothing, since stateSaved_ is already set.
TFRMANAFORM::~TFRMANAFORM() {
    // Also when the run ends without the window being closed (a signal, the test driver).
    saveState();
}

void TFRMANAFORM::FormCreate() {
    platform::ensureCapsLockOn();
    // Without a primary screen the geometry is left alone. A work area of 1920 x 1040 gives a
    // window of 1921 x 1041.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // One pixel more than the work area in each direction, as the window always had.
        setGeometry(area.left(), area.top(), area.width() + 1, area.height() + 1);
    }
    openCompanyLists();
    TFrm_DataModule_Firma &firma = *context_.firma;
    // Gives an empty string when the dataset is null, closed or without a current row, so the
    // labels can be filled in any case. An empty company_ then also turns off restoring and saving
    // the state.
    const auto registryValue = [](Dataset *d, const char *field) {
        return d && d->isOpen() && d->currentRow() >= 0 ? d->value(QString::fromLatin1(field)).toString()
                                                        : QString();
    };
    company_ = registryValue(firma.Tbl_Firmalar, "DATA_YOL");
    const QString code = registryValue(firma.Tbl_Firmalar, "FIRMA_KODU");
    companyCode_ = code;
    const QString name = registryValue(firma.Tbl_Firmalar, "UNVANI");
    // Code "01" with the name "Firma" shows "01 - Firma"; an empty name, or one equal to the code,
    // shows the code alone.
    LblFirma->setText(
        QStringLiteral("Şirket : %1").arg(name.isEmpty() || name == code ? code : code + " - " + name));
    const QString user = registryValue(firma.Tbl_Kullanicilar, "KULLANICI_ADI");
    userName_ = user;
    const QString fullName = registryValue(firma.Tbl_Kullanicilar, "ADI_SOYADI");
    LblKullanici->setText(
        QStringLiteral("Kullanıcı : %1")
            .arg(fullName.isEmpty() ? user : QStringLiteral("%1 (%2)").arg(user, fullName)));
}

// Shared by the first start and by reloadCompany(). The movement lists are not opened here;
// btnSorgulaClick() does that once the dates are known.
void TFRMANAFORM::openCompanyLists() {
    TFrm_DataModule &dm = *context_.dm;
    dm.Tbl_Tanimlar->open();
    dm.Para_Ondalik();
    dm.Miktar_Ondalik();
    dm.Tbl_Mevki_Liste->open();
    dm.Tbl_Mevki_Liste->fetchAll();
    dm.Tbl_Cari_Liste->open();
    TreeMevki->rebuild();
    updateStartHint();
}

void TFRMANAFORM::updateStartHint() {
    TFrm_DataModule &dm = *context_.dm;
    if (!dm.Database.isOpen())
        return;
    // RDB$DATABASE holds exactly one row, so the query yields one row of two flags even when both
    // tables are empty. Locations without accounts give 1 and 0. It runs in the data module's
    // transaction and therefore sees that transaction's own uncommitted rows.
    auto st = dm.Database.statement(
        QStringLiteral(
            "select iif(exists(select 1 from MEVKI), 1, 0), iif(exists(select 1 from CARI_KART), 1, 0) "
            "from RDB$DATABASE"),
        dm.Transaction);
    st->execute(dm.Transaction);
    startHint_->showFor(st->value(0).toInt() == 1, st->value(1).toInt() == 1);
}

void TFRMANAFORM::reloadCompany() {
    // The lists come first, then the movement query for the dates already in the two fields.
    openCompanyLists();
    btnSorgulaClick();
}

void TFRMANAFORM::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!shown_) {
        // Set before FormShow() runs, so that another show event, even one arriving during it,
        // does not start it again.
        shown_ = true;
        MessageBox::guard([this] { FormShow(); });
    }
}

// The current month and the current location serve as defaults, restoreState() overrides what was
// remembered, and only then does the query run, so it reads the final dates once.
void TFRMANAFORM::FormShow() {
    const auto [first, last] = monthRange(clock::today());
    Tarih1->setDate(first);
    Tarih2->setDate(last);
    state_.allLocations = TreeMevki->isAllNodeCurrent();
    state_.location = TreeMevki->currentKey();
    followAccount();
    restoreState();
    btnSorgulaClick();
    GridCari->setFocus(Qt::OtherFocusReason);
    reportFailedBackup(context_.programDir, this);
}

void TFRMANAFORM::restoreState() {
    if (company_.isEmpty())
        return;
    const settings::MainWindowState saved = settings::readMainWindowState(context_.programDir, company_);
    // The location is selected before the account, because the tree decides which accounts the
    // list holds and locate() searches that list. A remembered choice of all locations wins over a
    // single one.
    if (saved.allLocations)
        TreeMevki->selectAllNode();
    else if (!saved.location.isNull())
        TreeMevki->selectKey(saved.location);
    if (!saved.account.isNull())
        context_.dm->Tbl_Cari_Liste->locate(QStringLiteral("ID"), saved.account);
    // The dates are taken only as a pair; if either is invalid, the month set by FormShow() stays.
    if (saved.from.isValid() && saved.to.isValid()) {
        Tarih1->setDate(saved.from);
        Tarih2->setDate(saved.to);
    }
}

void TFRMANAFORM::saveState() {
    // Before the first show state_ holds nothing worth keeping, and without a company name there
    // is nothing to store it under.
    if (stateSaved_ || company_.isEmpty() || !shown_)
        return;
    stateSaved_ = true;
    settings::writeMainWindowState(context_.programDir, company_, state_);
}

void TFRMANAFORM::btnCikisClick() {
    close();
}

void TFRMANAFORM::closeEvent(QCloseEvent *event) {
    // Already true when switchSession() calls close(), so neither the question nor endCompany()
    // comes a second time. Answering anything but Yes ignores the event and the window stays open.
    if (!exitConfirmed_) {
        if (MessageBox::ask(this, QStringLiteral("Uyarı"),
                            QStringLiteral("Programdan çıkmak istiyor musunuz?"), QMessageBox::Information,
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        exitConfirmed_ = true;
        endCompany();
    }
    QWidget::closeEvent(event);
}

// The backup comes last, after endRun() has committed and closed. It is given company_ and
// companyCode_, which are the window's own strings, so no dataset has to be open by then.
void TFRMANAFORM::endCompany() {
    saveState();
    MessageBox::guard([this] { endRun(context_, PendingEdits::Commit); });
    backupAtEnd(context_, company_, companyCode_, this);
}

void TFRMANAFORM::switchSession(SessionSwitch kind) {
    // A second request, or one after the exit was confirmed, is dropped, because the company's run
    // has already been ended.
    if (exitConfirmed_)
        return;
    exitConfirmed_ = true;
    endCompany();
    // Emitted before close(), since WA_DeleteOnClose has the window deleted once it is closed.
    emit switchRequested(kind);
    close();
}

} // namespace lactora
