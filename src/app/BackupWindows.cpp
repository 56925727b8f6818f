/*
 * Two dialogs around backups: one picks a backup and how to restore it, the other edits the backup
 * policy. RestoreWindow changes no data; it checks the choice in accept, and the caller reads it
 * afterwards through chosenFile, replaceOpenCompany and newCompanyCode. BackupSettingsWindow loads
 * the policy when it is built and writes it back in its own accept. Both stay open when accept
 * finds something wrong.
 */
#include "BackupWindows.h"

#include "FileDialog.h"
#include "MessageBox.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lactora {

using ui::MessageBox;

namespace {
// Limits both the typed code and the suggested one, so neither outgrows the column.
constexpr int kCodeLength = 30; // FIRMA_TANIM.FIRMA_KODU

// Uses Turkish number format with one decimal and units of 1024, so 1536 bytes is shown as 1,5 of
// the first unit.
QString sizeText(qint64 bytes) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).formattedDataSize(bytes, 1);
}

// Auto-default is switched off so that Enter goes to the one button the caller makes the default.
QPushButton *addButton(QDialogButtonBox *box, const QString &text, QDialogButtonBox::ButtonRole role) {
    auto *b = box->addButton(text, role);
    b->setAutoDefault(false);
    return b;
}
} // namespace

// ---------------------------------------------------------------- RestoreWindow

RestoreWindow::RestoreWindow(const QString &folder, const QString &openCompany, QWidget *parent)
    : QDialog(parent), folder_(folder), openCompany_(openCompany) {
    setObjectName(QStringLiteral("RestoreWindow"));
    setWindowTitle(QStringLiteral("Geri Yükle"));
    folderLabel_ = new QLabel(this);
    folderLabel_->setObjectName(QStringLiteral("LblKlasor"));
    folderLabel_->setWordWrap(true);
    auto *chooseFolder = new QPushButton(QStringLiteral("&Klasör Seç..."), this);
    chooseFolder->setAutoDefault(false);
    connect(chooseFolder, &QPushButton::clicked, this, &RestoreWindow::chooseFolder);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(folderLabel_, 1);
    folderRow->addWidget(chooseFolder);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("ListYedekler"));
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("Şirket"), QStringLiteral("Tarih"), QStringLiteral("Boyut"),
                            QStringLiteral("Açıklama")});
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    asNew_ = new QRadioButton(QStringLiteral("&Yeni şirket olarak geri yükle"), this);
    asNew_->setChecked(true);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("EdtFirmaKodu"));
    code_->setMaxLength(kCodeLength);
    auto *codeRow = new QHBoxLayout;
    codeRow->addSpacing(24);
    codeRow->addWidget(new QLabel(QStringLiteral("Yeni şirket kodu :"), this));
    codeRow->addWidget(code_, 1);
    // Both radio buttons have the same parent, which makes them exclusive. Checking one clears the
    // other, so replace_ alone tells which way was chosen.
    replace_ = new QRadioButton(
        QStringLiteral("&Açık şirketin (%1) yerine geri yükle; şirketin şimdiki hali önce yedeklenir")
            .arg(openCompany_),
        this);
    // Only changes are passed on, so the starting states must agree: asNew_ is checked and code_
    // is enabled.
    connect(asNew_, &QRadioButton::toggled, code_, &QWidget::setEnabled);
    // Suggests a code from the selected backup's company: "ABC" gives "ABC_GY". A company code of
    // 28 characters would make 31, so the last is cut off and it ends in "_G". Selecting another
    // row replaces what the user typed. The item is null when the list has no current row, and the
    // code then stays.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            code_->setText((item->text(0) + QStringLiteral("_GY")).left(kCodeLength));
    });

    auto *buttons = new QDialogButtonBox(this);
    addButton(buttons, QStringLiteral("&Geri Yükle"), QDialogButtonBox::AcceptRole)->setDefault(true);
    addButton(buttons, QStringLiteral("&Vazgeç"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &RestoreWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RestoreWindow::reject);

    auto *l = new QVBoxLayout(this);
    l->addLayout(folderRow);
    l->addWidget(list_, 1);
    l->addWidget(asNew_);
    l->addLayout(codeRow);
    l->addWidget(replace_);
    l->addWidget(buttons);
    resize(640, 400);
    // Runs after the connections are made, because selecting the first row in fill is what puts
    // the first suggestion into the code field.
    fill();
}

void RestoreWindow::chooseFolder() {
    const QString chosen =
        ui::FileDialog::folder(this, QStringLiteral("Yedeklerin Bulunduğu Klasör"), folder_);
    // A cancelled choice keeps the folder and the list as they are.
    if (chosen.isEmpty())
        return;
    folder_ = chosen;
    fill();
}

void RestoreWindow::fill() {
    folderLabel_->setText(QStringLiteral("Klasör : %1").arg(QDir::toNativeSeparators(folder_)));
    list_->clear();
    // Only complete backups: one still being written or left by a stopped run ends in ".part".
    for (const backup::Entry &e : backup::list(folder_)) {
        auto *item = new QTreeWidgetItem(list_);
        item->setText(0, e.company);
        item->setText(1, e.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        item->setText(2, sizeText(e.size));
        item->setText(3, e.label == backup::kBeforeRestoreLabel ? QStringLiteral("Geri yükleme öncesi")
                                                                : QString());
        // The full path travels with the row, hidden, since the visible columns do not hold it;
        // chosenFile reads it back from here.
        item->setData(0, Qt::UserRole, e.path);
    }
    // With a first row selected the dialog can be accepted at once. An empty folder leaves no
    // selection, and accept then asks for a backup.
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
}

// Empty when no row is current, which accept takes as nothing chosen.
QString RestoreWindow::chosenFile() const {
    QTreeWidgetItem *item = list_->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

bool RestoreWindow::replaceOpenCompany() const {
    return replace_->isChecked();
}

QString RestoreWindow::newCompanyCode() const {
    return code_->text().trimmed();
}

// A code is needed only for a new company. Whether it is already in use is not checked here but by
// the caller, once the dialog has closed.
void RestoreWindow::accept() {
    if (chosenFile().isEmpty()) {
        MessageBox::information(this, QStringLiteral("Geri yüklenecek bir yedek seçiniz."));
        return;
    }
    if (!replaceOpenCompany() && newCompanyCode().isEmpty()) {
        MessageBox::information(this, QStringLiteral("Yeni şirketin kodunu yazınız."));
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------- BackupSettingsWindow

BackupSettingsWindow::BackupSettingsWindow(const QString &programDir, QWidget *parent)
    : QDialog(parent), programDir_(programDir) {
    setObjectName(QStringLiteral("BackupSettingsWindow"));
    setWindowTitle(QStringLiteral("Yedekleme Ayarları"));
    const backup::Policy p = backup::readPolicy(programDir_);
    // Shows the folder in effect, so the default one appears here when none has been chosen.
    folder_ = new QLineEdit(backup::folderOf(programDir_, p), this);
    folder_->setObjectName(QStringLiteral("EdtKlasor"));
    auto *choose = new QPushButton(QStringLiteral("&Seç..."), this);
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString chosen =
            ui::FileDialog::folder(this, QStringLiteral("Otomatik Yedek Klasörü"), folder_->text());
        if (!chosen.isEmpty())
            folder_->setText(QDir::toNativeSeparators(chosen));
    });
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(choose);
    // A spin box pulls a value outside its range to the nearest end: a stored 5000 is shown as
    // 999, and "Tamam" then writes 999.
    const auto spin = [this](const char *name, int minimum, int value) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(minimum, 999);
        s->setValue(value);
        return s;
    };
    period_ = spin("SpnSiklik", 0, p.periodDays);
    // The special text stands in for the lowest value, so 0 reads "Kapalı" with no suffix, while 7
    // reads "7 gün".
    period_->setSpecialValueText(QStringLiteral("Kapalı"));
    period_->setSuffix(QStringLiteral(" gün"));
    // The minimum of 1 means the daily count cannot be set to zero here; the weekly and monthly
    // ones can.
    daily_ = spin("SpnGunluk", 1, p.daily);
    weekly_ = spin("SpnHaftalik", 0, p.weekly);
    monthly_ = spin("SpnAylik", 0, p.monthly);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Yedek klasörü :"), folderRow);
    form->addRow(QStringLiteral("Programdan çıkarken yedekle, son yedek şundan eskiyse :"), period_);
    form->addRow(QStringLiteral("Saklanacak günlük yedek :"), daily_);
    form->addRow(QStringLiteral("Saklanacak haftalık yedek :"), weekly_);
    form->addRow(QStringLiteral("Saklanacak aylık yedek :"), monthly_);
    auto *buttons = new QDialogButtonBox(this);
    addButton(buttons, QStringLiteral("&Tamam"), QDialogButtonBox::AcceptRole)->setDefault(true);
    addButton(buttons, QStringLiteral("İ&ptal"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &BackupSettingsWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &BackupSettingsWindow::reject);
    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(buttons);
}

void BackupSettingsWindow::accept() {
    backup::Policy p;
    // Separators are turned back to "/" before the comparison below, because the folder button
    // writes native ones into the field. A blank field gives an empty folder, which is stored just
    // like the default one.
    const QString folder = QDir::fromNativeSeparators(folder_->text().trimmed());
    // The default folder is kept as "none chosen", so that it follows the program.
    p.folder = folder == backup::defaultFolder(programDir_) ? QString() : folder;
    p.periodDays = period_->value();
    p.daily = daily_->value();
    p.weekly = weekly_->value();
    p.monthly = monthly_->value();
    // If the settings cannot be written, the dialog stays open with the values as entered, so the
    // user can try again.
    if (!backup::writePolicy(programDir_, p)) {
        MessageBox::warning(this, QStringLiteral("Yedekleme ayarları yazılamadı: %1")
                                      .arg(QDir::toNativeSeparators(backup::settingsPath(programDir_))));
        return;
    }
    QDialog::accept();
}

} // namespace lactora
