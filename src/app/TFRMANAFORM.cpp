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
#include "Launchers.h"
#include "MessageBox.h"
#include "NumberFormat.h"
#include "ProgramEnd.h"
#include "StartHint.h"
#include "TFRMHAKKINDA.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_Tanimlar.h"
#include "TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace lactora {

using ui::DataGrid;
using ui::GridAggregate;
using ui::GridBand;
using ui::MessageBox;

const QStringList &TFRMANAFORM::alisRangeSql() {
    static const QStringList lines = {
        QStringLiteral("select stok_kart.stok_adi, cari_kart.unvani, alis.*,"),
        QStringLiteral(" cari_kart.adres_1, cari_kart.adres_2, mevki.pr_name "),
        QStringLiteral("from alis "),
        QStringLiteral("   left outer join stok_kart on (alis.stok_kart_id = stok_kart.id) "),
        QStringLiteral("   left outer join cari_kart on (alis.cari_kart_id = cari_kart.id) "),
        QStringLiteral("   inner join mevki on (cari_kart.cari_grup_id = mevki.pr_id) "),
        QStringLiteral("where cari_kart_id =:id "),
        QStringLiteral("and  alis.TARIH BETWEEN :T1 AND :T2"),
        QStringLiteral("ORDER BY alis.cari_kart_id,alis.tarih"),
    };
    return lines;
}

const QStringList &TFRMANAFORM::satisRangeSql() {
    static const QStringList lines = {
        QStringLiteral("select stok_kart.stok_adi, cari_kart.unvani, satis.*"),
        QStringLiteral("from satis  "),
        QStringLiteral("   left outer join stok_kart on (satis.stok_kart_id = stok_kart.id) "),
        QStringLiteral("   left outer join cari_kart on (satis.cari_kart_id = cari_kart.id) "),
        QStringLiteral("where cari_kart_id =:id "),
        QStringLiteral("and  satis.TARIH BETWEEN :T1 AND :T2"),
        QStringLiteral("ORDER BY satis.cari_kart_id,satis.tarih"),
    };
    return lines;
}

QStringList TFRMANAFORM::allAccountsSql() {
    return {QStringLiteral("select * from CARI_KART"), QStringLiteral("ORDER BY ID ")};
}

QStringList TFRMANAFORM::accountsOfLocationsSql(const QVariantList &locations) {
    // A statement's list of values is limited in length: long lists are split.
    constexpr qsizetype kPerList = 1000;
    QStringList lists;
    for (qsizetype i = 0; i < locations.size(); i += kPerList) {
        QStringList ids;
        for (const QVariant &id : locations.mid(i, kPerList)) {
            if (!id.isNull())
                ids << QString::number(id.toLongLong());
        }
        if (!ids.isEmpty())
            lists << QStringLiteral("CARI_GRUP_ID in (%1)").arg(ids.join(QStringLiteral(", ")));
    }
    if (lists.isEmpty())
        lists << QStringLiteral("CARI_GRUP_ID is null and 1 = 0");
    return {QStringLiteral("select * from CARI_KART"),
            QStringLiteral("WHERE ") + lists.join(QStringLiteral(" or ")), QStringLiteral("ORDER BY ID ")};
}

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
    connect(startHint_, &StartHint::stepChosen, this, [this](const QString &key) {
        if (key == StartHint::kSettings)
            MessageBox::guard([this] { btnAyarlarClick(); });
        else
            runAction(key);
    });
    rightLayout->addWidget(startHint_);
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
    body->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addWidget(body, 1);
    layout->addWidget(buildStatusBar());
    buildMenus();
    setupGrids();
    FormCreate();
    setUpKeyboard();
}

TFRMANAFORM::~TFRMANAFORM() {
    // Also when the run ends without the window being closed (a signal, the test driver).
    saveState();
}

QWidget *TFRMANAFORM::buildTopBar() {
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("TopBar"));
    bar->setFixedHeight(36);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    bar->setPalette(pal);
    auto *icon = new QLabel(bar);
    icon->setPixmap(artwork::programIcon(32));
    auto *title = new QLabel(QStringLiteral("KETA LACTORA SÜRÜM : 1.0.2.2"), bar);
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
    for (QPushButton *b :
         {static_cast<QPushButton *>(BtnYedek), ayarlar, static_cast<QPushButton *>(BtnTanimlar),
          static_cast<QPushButton *>(BtnOturum), hakkinda, cikis})
        l->addWidget(b);
    return bar;
}

QWidget *TFRMANAFORM::buildLeftColumn() {
    auto *left = new QSplitter(Qt::Vertical, this);
    left->setObjectName(QStringLiteral("SplitterMevki"));
    left->setMinimumWidth(160);
    TreeMevki = new ui::TreeList(left);
    TreeMevki->setObjectName(QStringLiteral("TreeMevki"));
    TreeMevki->setHeaderHidden(true);

    auto *lower = new QWidget(left);
    auto *strip = new QWidget(lower);
    strip->setFixedHeight(35);
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    strip->setPalette(pal);
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(2, 2, 2, 2);
    sl->setSpacing(2);
    for (const auto &[name, text] :
         {std::pair{"BtnHesapEkle", "Hesap E&kle"}, std::pair{"BtnHesapDegistir", "Hesap Değişti&r"},
          std::pair{"BtnHesapSil", "Hesap S&il"}}) {
        auto *b = new QPushButton(QString::fromUtf8(text), strip);
        b->setObjectName(QString::fromLatin1(name));
        // The style's own minimum button width would not let three fit in the column: each
        // needs its caption and a small margin.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 12);
        connect(b, &QPushButton::clicked, this, [this, b] { runAction(b->objectName()); });
        sl->addWidget(b);
    }
    // A wider font widens the column rather than cutting the captions.
    left->setMinimumWidth(std::max(left->minimumWidth(), sl->minimumSize().width()));
    GridCari = new DataGrid(lower);
    GridCari->setObjectName(QStringLiteral("GridCari"));
    ChkAltMevki = new QCheckBox(QStringLiteral("Alt &mevkileri de göster"), lower);
    ChkAltMevki->setObjectName(QStringLiteral("ChkAltMevki"));
    ChkAltMevki->setToolTip(
        QStringLiteral("Bir mevki seçildiğinde altındaki mevkilerin hesapları da listelenir."));
    ChkAltMevki->setChecked(settings::readShowSubLocations(context_.programDir));
    auto *ll = new QVBoxLayout(lower);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    ll->addWidget(ChkAltMevki);
    ll->addWidget(strip);
    ll->addWidget(GridCari, 1);
    left->addWidget(TreeMevki);
    left->addWidget(lower);
    left->setSizes({221, 500});
    return left;
}

QWidget *TFRMANAFORM::buildHeader() {
    auto *header = new QWidget(this);
    header->setFixedHeight(78);
    auto *icon = new QLabel(header);
    icon->setPixmap(artwork::listIcon(24));
    auto *title = new QLabel(QStringLiteral("İŞLEM LİSTESİ "), header);
    QFont f = font();
    f.setBold(true);
    f.setPointSize(12);
    title->setFont(f);
    LblUnvan = new QLabel(header);
    LblUnvan->setObjectName(QStringLiteral("LblUnvan"));
    f.setPointSize(10);
    LblUnvan->setFont(f);
    LblTel = new QLabel(header);
    LblTel->setObjectName(QStringLiteral("LblTel"));
    LblGsm = new QLabel(header);
    LblGsm->setObjectName(QStringLiteral("LblGsm"));
    auto *info = new QGridLayout;
    info->addWidget(icon, 0, 0);
    info->addWidget(title, 0, 1, 1, 2);
    info->addWidget(LblUnvan, 1, 1, 1, 2);
    info->addWidget(new QLabel(QStringLiteral("Tel :"), header), 2, 1);
    info->addWidget(LblTel, 2, 2);
    info->addWidget(new QLabel(QStringLiteral("Gsm :"), header), 3, 1);
    info->addWidget(LblGsm, 3, 2);
    info->setVerticalSpacing(0);

    Tarih1 = new ui::DateEdit(header);
    Tarih1->setObjectName(QStringLiteral("Tarih1"));
    Tarih2 = new ui::DateEdit(header);
    Tarih2->setObjectName(QStringLiteral("Tarih2"));
    auto *dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("Başlangıç Tarihi :"), header), 0, 0);
    dates->addWidget(Tarih1, 1, 0);
    dates->addWidget(new QLabel(QStringLiteral("Bitiş Tarihi :"), header), 2, 0);
    dates->addWidget(Tarih2, 3, 0);
    dates->setVerticalSpacing(0);

    auto *sorgula = new QPushButton(QStringLiteral("S&orgula"), header);
    sorgula->setObjectName(QStringLiteral("BtnSorgula"));
    auto *toplamlar = new QPushButton(QStringLiteral("Top&lamlar"), header);
    toplamlar->setObjectName(QStringLiteral("BtnToplamlar"));
    auto *grafikler = new QPushButton(QStringLiteral("&Grafikler"), header);
    grafikler->setObjectName(QStringLiteral("BtnGrafikler"));
    BtnYazdir = new ui::DropDownButton(QStringLiteral("&Yazdır"), header);
    BtnYazdir->setObjectName(QStringLiteral("BtnYazdir"));
    QFont bold = font();
    bold.setBold(true);
    toplamlar->setFont(bold);
    BtnYazdir->setFont(bold);
    for (QPushButton *b : {sorgula, toplamlar, static_cast<QPushButton *>(BtnYazdir), grafikler})
        b->setMinimumHeight(60);
    connect(sorgula, &QPushButton::clicked, this,
            [this] { MessageBox::guard([this] { btnSorgulaClick(); }); });
    connect(toplamlar, &QPushButton::clicked, this, [this] { runAction(QStringLiteral("BtnToplamlar")); });
    connect(grafikler, &QPushButton::clicked, this, [this] { runAction(QStringLiteral("BtnGrafikler")); });

    auto *l = new QHBoxLayout(header);
    l->setContentsMargins(4, 2, 4, 2);
    l->addLayout(info);
    l->addStretch();
    l->addLayout(dates);
    l->addWidget(sorgula);
    l->addWidget(toplamlar);
    l->addWidget(BtnYazdir);
    l->addWidget(grafikler);
    return header;
}

QWidget *TFRMANAFORM::buildMovementPanel(const QString &title, const QPixmap &icon, DataGrid *grid,
                                         ui::DropDownButton *add, const QString &prefix) {
    auto *panel = new QWidget(this);
    auto *strip = new QWidget(panel);
    strip->setFixedHeight(35);
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, QColor(254, 213, 71));
    strip->setPalette(pal);
    auto *iconLabel = new QLabel(strip);
    iconLabel->setPixmap(icon);
    auto *titleLabel = new QLabel(title, strip);
    grid->setAccessibleName(title);
    QFont f = font();
    f.setBold(true);
    f.setPointSize(12);
    titleLabel->setFont(f);
    auto *change = new QPushButton(QStringLiteral("&Değiştir"), strip);
    change->setObjectName(QStringLiteral("Btn%1Degistir").arg(prefix));
    auto *remove = new QPushButton(QStringLiteral("&Sil"), strip);
    remove->setObjectName(QStringLiteral("Btn%1Sil").arg(prefix));
    connect(change, &QPushButton::clicked, this, [this, change] { runAction(change->objectName()); });
    connect(remove, &QPushButton::clicked, this, [this, remove] { runAction(remove->objectName()); });
    add->setParent(strip);
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(4, 2, 4, 2);
    sl->addWidget(iconLabel);
    sl->addWidget(titleLabel);
    sl->addStretch();
    sl->addWidget(add);
    sl->addWidget(change);
    sl->addWidget(remove);
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(strip);
    l->addWidget(grid, 1);
    return panel;
}

void TFRMANAFORM::buildMenus() {
    auto addItems = [this](ui::DropDownButton *button, const QString &name, const QStringList &items) {
        button->dropDownMenu()->setObjectName(name);
        for (const QString &item : items) {
            if (item.isEmpty()) {
                button->addSeparator();
                continue;
            }
            QAction *a = button->addItem(item);
            connect(a, &QAction::triggered, this, [this, item] { runAction(item); });
        }
    };
    addItems(BtnTanimlar, QStringLiteral("Pm_Tanimlar"),
             {QStringLiteral("Mevki Tanımla"), QStringLiteral("Ürün Tanımla"), QStringLiteral("Özel Fiyat"),
              QStringLiteral("Excel'den Hesap Aktar"), QString(), QStringLiteral("Kullanıcı Tanımları"), QStringLiteral("Şirketim"), QString(),
              QStringLiteral("Değişiklik Geçmişi")});
    addItems(BtnYedek, QStringLiteral("Pm_Yedek"),
             {QStringLiteral("Yedekle"), QStringLiteral("Geri Yükle"), QString(),
              QStringLiteral("Yedekleme Ayarları")});
    BtnOturum->dropDownMenu()->setObjectName(QStringLiteral("Pm_Oturum"));
    for (const auto &[text, kind] : {std::pair{"Firma Değiştir", SessionSwitch::Company},
                                     std::pair{"Kullanıcı Değiştir", SessionSwitch::User}}) {
        QAction *a = BtnOturum->addItem(QString::fromUtf8(text));
        // Queued: the window closes once its menu has been left.
        connect(
            a, &QAction::triggered, this, [this, kind] { switchSession(kind); }, Qt::QueuedConnection);
    }
    addItems(
        BtnAlisEkle, QStringLiteral("Pm_Alis"),
        {QStringLiteral("Tekli Alış"), QStringLiteral("Toplu Alış"), QString(), QStringLiteral("Tahsilat")});
    addItems(BtnSatisEkle, QStringLiteral("Pm_Satis"),
             {QStringLiteral("Satış"), QString(), QStringLiteral("Ödeme"), QStringLiteral("Toplu Ödeme")});
    addItems(BtnYazdir, QStringLiteral("Pm_Yazdir"),
             {QStringLiteral("Genel Durum Raporu"), QStringLiteral("Hesap Ekstresi"), QString(),
              QStringLiteral("Hesap Listesi"), QString(), QStringLiteral("Bakiye Listesi"),
              QStringLiteral("Alış Toplam"), QStringLiteral("Satış Toplam"), QString(),
              QStringLiteral("Aylık Alış Toplam : Hesaba Göre"),
              QStringLiteral("Aylık Alış Toplam : Ürünlere Göre"), QString(),
              QStringLiteral("Aylık Satış Toplam : Ürünlere Göre"), QString(),
              QStringLiteral("Çıktı Tasarla : Genel Durum Raporu"), QString(),
              QStringLiteral("e-Müstahsil Makbuzları")});
}

void TFRMANAFORM::setupGrids() {
    TFrm_DataModule &dm = *context_.dm;
    TreeMevki->setDataset(dm.Tbl_Mevki_Liste, QStringLiteral("PR_ID"), QStringLiteral("PR_PARENT"),
                          QStringLiteral("PR_NAME"));
    TreeMevki->setAllNode(QStringLiteral("Tüm Mevkiler"));
    connect(TreeMevki, &ui::TreeList::nodeAboutToBeFollowed, this, [this](const QVariant &key, bool all) {
        state_.allLocations = all;
        state_.location = key;
        state_.account = QVariant();
        setAccountScope(key, all, false);
    });
    connect(ChkAltMevki, &QCheckBox::toggled, this, [this](bool on) {
        settings::writeShowSubLocations(context_.programDir, on);
        MessageBox::guard(
            [this] { setAccountScope(TreeMevki->currentKey(), TreeMevki->isAllNodeCurrent(), true); });
    });

    GridCari->setModel(dm.Ds_Cari_Liste);
    GridCari->addColumn(QStringLiteral("UNVANI"), QStringLiteral("Ünvanı/Adı"), 200);
    GridCari->setSearchHint(QStringLiteral("Cari kayıt arama için tıklayınız.."));
    // Names are found whatever their letter case, the Turkish way ("kurt" finds "KURT").
    GridCari->setCaseSensitivity(Qt::CaseInsensitive);
    GridCari->setFooter(QStringLiteral("UNVANI"), GridAggregate::Count, QStringLiteral(" ,0"));
    GridCari->setHorizontalLines(false);

    const NumberFormat *qty = dm.miktar_ondalik_format;
    GridAlis->setModel(dm.Ds_Alis_Liste);
    GridAlis->addColumn(QStringLiteral("GUN"), QStringLiteral("Gün"), 28, GridBand::Left);
    GridAlis->addColumn(QStringLiteral("AY"), QStringLiteral("Ay"), 28, GridBand::Left);
    GridAlis->addColumn(QStringLiteral("YIL"), QStringLiteral("Yıl"), 35, GridBand::Left);
    GridAlis->addColumn(QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama"), 183, GridBand::Middle);
    // The amounts are wider than the 50 px of narrower fonts, so that thousands fit.
    GridAlis->addColumn(QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), 70, GridBand::Right,
                        ui::EditorSpec::number(qty));
    GridAlis->addColumn(QStringLiteral("GENEL_TOPLAM"), QStringLiteral("Toplam"), 70, GridBand::Right,
                        ui::EditorSpec::number());
    GridAlis->setFooter(QStringLiteral("GUN"), GridAggregate::Count);
    GridAlis->setFooter(QStringLiteral("MIKTAR"), GridAggregate::Sum);
    GridAlis->setFooter(QStringLiteral("GENEL_TOPLAM"), GridAggregate::Sum);

    GridSatis->setModel(dm.Ds_Satis_Liste);
    GridSatis->addColumn(QStringLiteral("GUN"), QStringLiteral("Gün"), 28, GridBand::Left);
    GridSatis->addColumn(QStringLiteral("AY"), QStringLiteral("Ay"), 28, GridBand::Left);
    GridSatis->addColumn(QStringLiteral("YIL"), QStringLiteral("Yıl"), 35, GridBand::Left);
    GridSatis->addColumn(QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama"), 183, GridBand::Middle);
    GridSatis->addColumn(QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), 70, GridBand::Middle,
                         ui::EditorSpec::number(qty));
    GridSatis->addColumn(QStringLiteral("TUTAR"), QStringLiteral("Tutar"), 70, GridBand::Right,
                         ui::EditorSpec::number(tutarFormat_));
    GridSatis->setFooter(QStringLiteral("GUN"), GridAggregate::Count);
    GridSatis->setFooter(QStringLiteral("TUTAR"), GridAggregate::Sum);
    // The names their Excel files are offered under.
    GridCari->setExportName(QStringLiteral("Hesaplar"));
    GridAlis->setExportName(QStringLiteral("Alışlar-Tahsilatlar"));
    GridSatis->setExportName(QStringLiteral("Satışlar-Ödemeler"));
    for (DataGrid *g : {GridAlis, GridSatis}) {
        g->setSearchHint(QStringLiteral("Arama için tıklayınız.."));
        g->setCaseSensitivity(Qt::CaseInsensitive);
        g->setHorizontalLines(true);
    }

    connect(dm.Tbl_Cari_Liste, &Dataset::currentRowChanged, this, &TFRMANAFORM::followAccount);
    connect(dm.Tbl_Cari_Liste, &Dataset::resetDone, this, &TFRMANAFORM::followAccount);
}

void TFRMANAFORM::followAccount() {
    Dataset *cari = context_.dm->Tbl_Cari_Liste;
    if (cari->isOpen() && cari->currentRow() >= 0)
        state_.account = cari->value(QStringLiteral("ID"));
    LblUnvan->setText(cari->value(QStringLiteral("UNVANI")).toString());
    LblTel->setText(cari->value(QStringLiteral("TEL_NO_1")).toString());
    LblGsm->setText(cari->value(QStringLiteral("GSM_NO")).toString());
}

void TFRMANAFORM::FormCreate() {
    platform::ensureCapsLockOn();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // One pixel more than the work area in each direction, as the window always had.
        setGeometry(area.left(), area.top(), area.width() + 1, area.height() + 1);
    }
    openCompanyLists();
    TFrm_DataModule_Firma &firma = *context_.firma;
    const auto registryValue = [](Dataset *d, const char *field) {
        return d && d->isOpen() && d->currentRow() >= 0 ? d->value(QString::fromLatin1(field)).toString()
                                                        : QString();
    };
    company_ = registryValue(firma.Tbl_Firmalar, "DATA_YOL");
    const QString code = registryValue(firma.Tbl_Firmalar, "FIRMA_KODU");
    companyCode_ = code;
    const QString name = registryValue(firma.Tbl_Firmalar, "UNVANI");
    LblFirma->setText(
        QStringLiteral("Şirket : %1").arg(name.isEmpty() || name == code ? code : code + " - " + name));
    const QString user = registryValue(firma.Tbl_Kullanicilar, "KULLANICI_ADI");
    userName_ = user;
    const QString fullName = registryValue(firma.Tbl_Kullanicilar, "ADI_SOYADI");
    LblKullanici->setText(
        QStringLiteral("Kullanıcı : %1")
            .arg(fullName.isEmpty() ? user : QStringLiteral("%1 (%2)").arg(user, fullName)));
}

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
    auto st = dm.Database.statement(
        QStringLiteral(
            "select iif(exists(select 1 from MEVKI), 1, 0), iif(exists(select 1 from CARI_KART), 1, 0) "
            "from RDB$DATABASE"),
        dm.Transaction);
    st->execute(dm.Transaction);
    startHint_->showFor(st->value(0).toInt() == 1, st->value(1).toInt() == 1);
}

void TFRMANAFORM::reloadCompany() {
    openCompanyLists();
    btnSorgulaClick();
}

void TFRMANAFORM::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        MessageBox::guard([this] { FormShow(); });
    }
}

std::pair<QDate, QDate> TFRMANAFORM::monthRange(const QDate &day) {
    return {QDate(day.year(), day.month(), 1), QDate(day.year(), day.month(), day.daysInMonth())};
}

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
    if (saved.allLocations)
        TreeMevki->selectAllNode();
    else if (!saved.location.isNull())
        TreeMevki->selectKey(saved.location);
    if (!saved.account.isNull())
        context_.dm->Tbl_Cari_Liste->locate(QStringLiteral("ID"), saved.account);
    if (saved.from.isValid() && saved.to.isValid()) {
        Tarih1->setDate(saved.from);
        Tarih2->setDate(saved.to);
    }
}

void TFRMANAFORM::saveState() {
    if (stateSaved_ || company_.isEmpty() || !shown_)
        return;
    stateSaved_ = true;
    settings::writeMainWindowState(context_.programDir, company_, state_);
}

QWidget *TFRMANAFORM::buildStatusBar() {
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    LblFirma = new QLabel(bar);
    LblFirma->setObjectName(QStringLiteral("LblFirma"));
    LblKullanici = new QLabel(bar);
    LblKullanici->setObjectName(QStringLiteral("LblKullanici"));
    LblDonem = new QLabel(bar);
    LblDonem->setObjectName(QStringLiteral("LblDonem"));
    bar->addWidget(LblFirma, 1);
    bar->addWidget(LblKullanici);
    bar->addPermanentWidget(LblDonem);
    return bar;
}

void TFRMANAFORM::setAccountScope(const QVariant &location, bool all, bool reread) {
    TFrm_DataModule &dm = *context_.dm;
    Dataset *cari = dm.Tbl_Cari_Liste;
    QStringList sql = TFrm_DataModule::cariListeSql();
    QStringList refresh = TFrm_DataModule::cariListeRefreshSql();
    Dataset *master = dm.Tbl_Mevki_Liste;
    const QStringList byId = {QStringLiteral("select * from CARI_KART"),
                              QStringLiteral("where CARI_KART.ID = :OLD_ID")};
    if (all) {
        // No location is selected, so no location is preset for a new account either.
        sql = allAccountsSql();
        refresh = byId;
        master = nullptr;
    } else if (ChkAltMevki->isChecked()) {
        const QVariantList locations = TreeMevki->keysUnder(location);
        if (locations.size() > 1) {
            sql = accountsOfLocationsSql(locations);
            refresh = byId;
        }
    }
    if (sql == cari->sql() && master == cari->master())
        return;
    cari->setSql(sql);
    cari->setRefreshSql(refresh);
    cari->setMaster(master);
    // A list without a master is not read again by the location moving: it is read now.
    if ((reread || !master) && cari->isOpen())
        cari->open();
}

DataGrid *TFRMANAFORM::focusedGrid() const {
    QWidget *focus = QApplication::focusWidget();
    for (DataGrid *g : {GridCari, GridAlis, GridSatis}) {
        if (focus && g->isAncestorOf(focus))
            return g;
    }
    return nullptr;
}

void TFRMANAFORM::changeIn(DataGrid *grid) {
    runAction(grid == GridCari   ? QStringLiteral("BtnHesapDegistir")
              : grid == GridAlis ? QStringLiteral("BtnAlisDegistir")
                                 : QStringLiteral("BtnSatisDegistir"));
}

void TFRMANAFORM::addIn(DataGrid *grid) {
    // The first item of the list's "Ekle" menu.
    runAction(grid == GridCari   ? QStringLiteral("BtnHesapEkle")
              : grid == GridAlis ? QStringLiteral("Tekli Alış")
                                 : QStringLiteral("Satış"));
}

void TFRMANAFORM::deleteIn(DataGrid *grid) {
    runAction(grid == GridCari   ? QStringLiteral("BtnHesapSil")
              : grid == GridAlis ? QStringLiteral("BtnAlisSil")
                                 : QStringLiteral("BtnSatisSil"));
}

void TFRMANAFORM::setUpKeyboard() {
    using Action = void (TFRMANAFORM::*)(DataGrid *);
    for (DataGrid *grid : {GridCari, GridAlis, GridSatis}) {
        for (const auto &[key, action] :
             {std::pair<QKeySequence, Action>{Qt::Key_F2, &TFRMANAFORM::changeIn},
              std::pair<QKeySequence, Action>{Qt::Key_Insert, &TFRMANAFORM::addIn},
              std::pair<QKeySequence, Action>{Qt::Key_Delete, &TFRMANAFORM::deleteIn}}) {
            auto *shortcut = new QShortcut(key, grid);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            // Queued: the window opens once the key has been handled, not inside its handling,
            // so that the window's own shortcuts (its access keys) work.
            connect(shortcut, &QShortcut::activated, this, [this, grid, action] {
                QMetaObject::invokeMethod(
                    this, [this, grid, action] { (this->*action)(grid); }, Qt::QueuedConnection);
            });
        }
        connect(
            grid, &DataGrid::rowActivated, this, [this, grid] { changeIn(grid); }, Qt::QueuedConnection);
    }
    connect(new QShortcut(Qt::Key_F5, this), &QShortcut::activated, this,
            [this] { MessageBox::guard([this] { btnSorgulaClick(); }); });
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        DataGrid *grid = focusedGrid();
        (grid ? grid : GridCari)->focusSearch();
    });

    // Tab goes the way a day's work goes: location, its accounts, their movements, the
    // date range, then the buttons.
    const QList<QWidget *> order = {TreeMevki,
                                    ChkAltMevki,
                                    GridCari,
                                    GridAlis,
                                    GridSatis,
                                    Tarih1,
                                    Tarih2,
                                    button(QStringLiteral("BtnSorgula")),
                                    button(QStringLiteral("BtnToplamlar")),
                                    BtnYazdir,
                                    button(QStringLiteral("BtnGrafikler")),
                                    BtnAlisEkle,
                                    button(QStringLiteral("BtnAlisDegistir")),
                                    button(QStringLiteral("BtnAlisSil")),
                                    BtnSatisEkle,
                                    button(QStringLiteral("BtnSatisDegistir")),
                                    button(QStringLiteral("BtnSatisSil")),
                                    button(QStringLiteral("BtnHesapEkle")),
                                    button(QStringLiteral("BtnHesapDegistir")),
                                    button(QStringLiteral("BtnHesapSil")),
                                    BtnYedek,
                                    button(QStringLiteral("BtnAyarlar")),
                                    BtnTanimlar,
                                    BtnOturum,
                                    button(QStringLiteral("BtnHakkinda")),
                                    button(QStringLiteral("BtnCikis"))};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void TFRMANAFORM::btnSorgulaClick() {
    TFrm_DataModule &dm = *context_.dm;
    const QVariant t1 =
        Tarih1->date().isValid() ? QVariant(QDateTime(Tarih1->date(), QTime(0, 0))) : QVariant();
    const QVariant t2 =
        Tarih2->date().isValid() ? QVariant(QDateTime(Tarih2->date(), QTime(0, 0))) : QVariant();
    for (auto [list, lines] :
         {std::pair{dm.Tbl_Alis_Liste, &alisRangeSql()}, std::pair{dm.Tbl_Satis_Liste, &satisRangeSql()}}) {
        list->close();
        list->clearSql();
        for (const QString &line : *lines)
            list->addSqlLine(line);
        list->setParam(QStringLiteral("T1"), t1);
        list->setParam(QStringLiteral("T2"), t2);
        list->prepare();
        list->open();
    }
    state_.from = Tarih1->date();
    state_.to = Tarih2->date();
    const auto text = [](const QDate &d) {
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    };
    LblDonem->setText(QStringLiteral("Dönem : %1 - %2").arg(text(Tarih1->date()), text(Tarih2->date())));
}

void TFRMANAFORM::btnCikisClick() {
    close();
}

void TFRMANAFORM::closeEvent(QCloseEvent *event) {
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

void TFRMANAFORM::endCompany() {
    saveState();
    MessageBox::guard([this] { endRun(context_, PendingEdits::Commit); });
    backupAtEnd(context_, company_, companyCode_, this);
}

void TFRMANAFORM::switchSession(SessionSwitch kind) {
    if (exitConfirmed_)
        return;
    exitConfirmed_ = true;
    endCompany();
    emit switchRequested(kind);
    close();
}

void TFRMANAFORM::btnAyarlarClick() {
    TFrm_Tanimlar window(context_, this);
    window.exec();
}

void TFRMANAFORM::btnHakkindaClick() {
    TFRMHAKKINDA about(this);
    about.exec();
}

void TFRMANAFORM::runAction(const QString &key) {
    // An action that ended with an error was known: only an unknown key is "not ready".
    bool handled = true;
    MessageBox::guard([&] {
        handled = launch::masterData(*this, key) || launch::movements(*this, key) ||
                  launch::reports(*this, key) || launch::backup(*this, key) || launch::emm(*this, key);
        // Locations and accounts may have come or gone; a restored backup brings others.
        updateStartHint();
    });
    if (!handled)
        notReady();
}

void TFRMANAFORM::refreshLocations() {
    Dataset *mevki = context_.dm->Tbl_Mevki_Liste;
    const bool all = TreeMevki->isAllNodeCurrent();
    mevki->fullRefresh();
    mevki->fetchAll();
    TreeMevki->rebuild();
    // The re-read made a location current again; the choice of every location stands.
    if (all)
        TreeMevki->selectAllNode();
    // Locations below the chosen one may have come or gone.
    setAccountScope(TreeMevki->currentKey(), TreeMevki->isAllNodeCurrent(), true);
}

void TFRMANAFORM::showAccount(const QVariant &accountId) {
    TFrm_DataModule &dm = *context_.dm;
    const QVariant location = [&] {
        auto st = dm.Database.statement(QStringLiteral("select CARI_GRUP_ID from CARI_KART where ID = :ID"),
                                        dm.Transaction);
        st->setParam(QStringLiteral("ID"), accountId);
        st->execute(dm.Transaction);
        return st->value(0);
    }();
    // Through the tree, so that the account list is pointed at the location first.
    if (!location.isNull() && !TreeMevki->selectKey(location)) {
        refreshLocations();
        TreeMevki->selectKey(location);
    }
    dm.Tbl_Cari_Liste->fullRefresh();
    dm.Tbl_Cari_Liste->locate(QStringLiteral("ID"), accountId);
    btnSorgulaClick();
}

void TFRMANAFORM::notReady() {
    MessageBox::notice(this, QStringLiteral("Bu bölüm henüz hazır değil."));
}

QMenu *TFRMANAFORM::menu(const QString &name) const {
    return findChild<QMenu *>(name);
}

QPushButton *TFRMANAFORM::button(const QString &objectName) const {
    return findChild<QPushButton *>(objectName);
}

} // namespace lactora
