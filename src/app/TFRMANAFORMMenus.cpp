// The main window's top bar and drop-down menus, and the operation each item or button runs through
// the launchers.
#include "TFRMANAFORM.h"

#include "Artwork.h"
#include "DropDownButton.h"
#include "Launchers.h"
#include "MessageBox.h"
#include "TFRMHAKKINDA.h"
#include "TFrm_Tanimlar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace lactora {

using ui::MessageBox;

// Builds the top bar and the drop-down menus, and carries out what their items ask for. A menu
// item's visible text is also its action key: buildMenus() connects it to runAction(), which
// offers it to the launchers one after another until one accepts it. Settings, about, exit and the
// session switch bypass that path and call their own methods. buildMenus() fills buttons that are
// created elsewhere, so it has to run after the whole window is laid out.
QWidget *TFRMANAFORM::buildTopBar() {
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("TopBar"));
    bar->setFixedHeight(36);
    // A child widget does not paint its own background by default; without this the palette colour
    // set below would not show.
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    // The colours come from other roles of the same palette, dark behind and light for the title,
    // so they follow the desktop's colour scheme.
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    bar->setPalette(pal);
    auto *icon = new QLabel(bar);
    icon->setPixmap(artwork::programIcon(32));
    auto *title = new QLabel(QStringLiteral("KETA LACTORA SÜRÜM : 1.0.2.2"), bar);
    // Starts from the form's font, which the constructor sets before it calls this method.
    QFont f = font();
    f.setPointSize(16);
    title->setFont(f);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, tp.color(QPalette::Light));
    title->setPalette(tp);

    auto *ayarlar = new QPushButton(QStringLiteral("&Ayarlar"), bar);
    ayarlar->setObjectName(QStringLiteral("BtnAyarlar"));
    BtnTanimlar = new ui::DropDownButton(QStringLiteral("&Tanımlar"), bar);
    BtnTanimlar->setObjectName(QStringLiteral("BtnTanimlar"));
    BtnYedek = new ui::DropDownButton(QStringLiteral("&Veri Yedeği"), bar);
    BtnYedek->setObjectName(QStringLiteral("BtnYedek"));
    BtnOturum = new ui::DropDownButton(QStringLiteral("Ot&urum"), bar);
    BtnOturum->setObjectName(QStringLiteral("BtnOturum"));
    auto *hakkinda = new QPushButton(QStringLiteral("&Hakkında"), bar);
    hakkinda->setObjectName(QStringLiteral("BtnHakkinda"));
    auto *cikis = new QPushButton(QStringLiteral("&Programdan Çıkış"), bar);
    cikis->setObjectName(QStringLiteral("BtnCikis"));
    QFont bold = font();
    bold.setBold(true);
    cikis->setFont(bold);
    connect(ayarlar, &QPushButton::clicked, this,
            [this] { MessageBox::guard([this] { btnAyarlarClick(); }); });
    connect(hakkinda, &QPushButton::clicked, this, &TFRMANAFORM::btnHakkindaClick);
    connect(cikis, &QPushButton::clicked, this, &TFRMANAFORM::btnCikisClick);

    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(2, 2, 4, 2);
    l->addWidget(icon);
    l->addWidget(title);
    l->addStretch();
    // The casts give the braced list a single pointer type. The order here is the order on the
    // bar, and it differs from the order of creation above.
    for (QPushButton *b :
         {static_cast<QPushButton *>(BtnYedek), ayarlar, static_cast<QPushButton *>(BtnTanimlar),
          static_cast<QPushButton *>(BtnOturum), hakkinda, cikis})
        l->addWidget(b);
    return bar;
}

void TFRMANAFORM::buildMenus() {
    // An empty entry becomes a separator. The other texts serve as both caption and action key, so
    // rewording one means changing it in the launchers too, and in addIn() where that uses it.
    auto addItems = [this](ui::DropDownButton *button, const QString &name, const QStringList &items) {
        button->dropDownMenu()->setObjectName(name);
        for (const QString &item : items) {
            if (item.isEmpty()) {
                button->addSeparator();
                continue;
            }
            QAction *a = button->addItem(item);
            // The text is captured by copy, since the list it comes from is gone when the item is
            // clicked.
            connect(a, &QAction::triggered, this, [this, item] { runAction(item); });
        }
    };
    addItems(BtnTanimlar, QStringLiteral("Pm_Tanimlar"),
             {QStringLiteral("Mevki Tanımla"), QStringLiteral("Ürün Tanımla"), QStringLiteral("Özel Fiyat"),
              QStringLiteral("Kalite Fiyat Kuralları"), QStringLiteral("Excel'den Hesap Aktar"), QString(),
              QStringLiteral("Kullanıcı Tanımları"), QStringLiteral("Şirketim"), QString(),
              QStringLiteral("Değişiklik Geçmişi")});
    addItems(BtnYedek, QStringLiteral("Pm_Yedek"),
             {QStringLiteral("Yedekle"), QStringLiteral("Geri Yükle"), QString(),
              QStringLiteral("Yedekleme Ayarları")});
    BtnOturum->dropDownMenu()->setObjectName(QStringLiteral("Pm_Oturum"));
    // These two carry a SessionSwitch value instead of a text key, which is why they do not go
    // through addItems(). fromUtf8() is needed for the Turkish letters in the plain literals.
    for (const auto &[text, kind] : {std::pair{"Firma Değiştir", SessionSwitch::Company},
                                     std::pair{"Kullanıcı Değiştir", SessionSwitch::User}}) {
        QAction *a = BtnOturum->addItem(QString::fromUtf8(text));
        // Queued: the window closes once its menu has been left.
        connect(
            a, &QAction::triggered, this, [this, kind] { switchSession(kind); }, Qt::QueuedConnection);
    }
    addItems(BtnAlisEkle, QStringLiteral("Pm_Alis"),
             {QStringLiteral("Tekli Alış"), QStringLiteral("Toplu Alış"), QString(),
              QStringLiteral("Tahsilat"), QString(), QStringLiteral("Laboratuvar Sonuçları"),
              QStringLiteral("Analizörden Ölçüm Aktar"), QStringLiteral("Kalite Farkı")});
    addItems(BtnSatisEkle, QStringLiteral("Pm_Satis"),
             {QStringLiteral("Satış"), QString(), QStringLiteral("Ödeme"), QStringLiteral("Toplu Ödeme")});
    addItems(BtnYazdir, QStringLiteral("Pm_Yazdir"),
             {QStringLiteral("Genel Durum Raporu"), QStringLiteral("Hesap Ekstresi"), QString(),
              QStringLiteral("Hesap Listesi"), QString(), QStringLiteral("Bakiye Listesi"),
              QStringLiteral("Alış Toplam"), QStringLiteral("Satış Toplam"), QString(),
              QStringLiteral("Aylık Alış Toplam : Hesaba Göre"),
              QStringLiteral("Aylık Alış Toplam : Ürünlere Göre"), QString(),
              QStringLiteral("Aylık Satış Toplam : Ürünlere Göre"), QString(),
              QStringLiteral("Aylık Kalite Raporu"), QString(),
              QStringLiteral("Çıktı Tasarla : Genel Durum Raporu"), QString(),
              QStringLiteral("e-Müstahsil Makbuzları")});
}

// The window is modal and lives on the stack: exec() returns when it is closed, and it is
// destroyed on leaving the method.
void TFRMANAFORM::btnAyarlarClick() {
    TFrm_Tanimlar window(context_, this);
    window.exec();
}

void TFRMANAFORM::btnHakkindaClick() {
    TFRMHAKKINDA about(this);
    about.exec();
}

// Takes menu texts, button object names and start hint steps alike. An unknown key is refused by
// all six launchers, which leaves handled false and brings up the notice.
void TFRMANAFORM::runAction(const QString &key) {
    // An action that ended with an error was known: only an unknown key is "not ready".
    bool handled = true;
    MessageBox::guard([&] {
        // The chain stops at the first launcher that returns true, so a key known to two of them
        // would reach only the earlier one. If a launcher throws, the assignment never happens and
        // handled keeps its initial true.
        handled = launch::masterData(*this, key) || launch::movements(*this, key) ||
                  launch::reports(*this, key) || launch::backup(*this, key) || launch::emm(*this, key) ||
                  launch::quality(*this, key);
        // Locations and accounts may have come or gone; a restored backup brings others.
        updateStartHint();
    });
    // Checked outside the guard, after any error has been dealt with, so one action never brings
    // both an error and the notice.
    if (!handled)
        notReady();
}

void TFRMANAFORM::notReady() {
    MessageBox::notice(this, QStringLiteral("Bu bölüm henüz hazır değil."));
}

// Searches the whole widget tree by object name, such as "Pm_Alis" from buildMenus(), and returns
// null when there is no match.
QMenu *TFRMANAFORM::menu(const QString &name) const {
    return findChild<QMenu *>(name);
}

// Finds drop-down buttons as well, because they derive from QPushButton. setUpKeyboard() relies on
// these names for its tab order, so renaming a button has to be repeated there.
QPushButton *TFRMANAFORM::button(const QString &objectName) const {
    return findChild<QPushButton *>(objectName);
}

} // namespace lactora
