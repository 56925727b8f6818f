#include "TFRMANAFORM.h"

#include "AppContext.h"
#include "Artwork.h"
#include "CapsLock.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "DropDownButton.h"
#include "Fb.h"
#include "Launchers.h"
#include "MessageBox.h"
#include "NumberFormat.h"
#include "ProgramEnd.h"
#include "TFRMHAKKINDA.h"
#include "TFrm_DataModule.h"
#include "TFrm_Tanimlar.h"
#include "TreeList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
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
    GridAlis = new DataGrid(right);
    GridAlis->setObjectName(QStringLiteral("GridAlis"));
    GridSatis = new DataGrid(right);
    GridSatis->setObjectName(QStringLiteral("GridSatis"));
    BtnAlisEkle = new ui::DropDownButton(QStringLiteral("Ekle"), right);
    BtnAlisEkle->setObjectName(QStringLiteral("BtnAlisEkle"));
    BtnSatisEkle = new ui::DropDownButton(QStringLiteral("Ekle"), right);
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
    buildMenus();
    setupGrids();
    FormCreate();
}

TFRMANAFORM::~TFRMANAFORM() = default;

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

    auto *ayarlar = new QPushButton(QStringLiteral("Ayarlar"), bar);
    ayarlar->setObjectName(QStringLiteral("BtnAyarlar"));
    BtnTanimlar = new ui::DropDownButton(QStringLiteral("Tanımlar"), bar);
    BtnTanimlar->setObjectName(QStringLiteral("BtnTanimlar"));
    auto *hakkinda = new QPushButton(QStringLiteral("Hakkında"), bar);
    hakkinda->setObjectName(QStringLiteral("BtnHakkinda"));
    auto *cikis = new QPushButton(QStringLiteral("Programdan Çıkış"), bar);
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
    for (QPushButton *b : {ayarlar, static_cast<QPushButton *>(BtnTanimlar), hakkinda, cikis})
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
         {std::pair{"BtnHesapEkle", "Hesap Ekle"}, std::pair{"BtnHesapDegistir", "Hesap Değiştir"},
          std::pair{"BtnHesapSil", "Hesap Sil"}}) {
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
    auto *ll = new QVBoxLayout(lower);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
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

    auto *sorgula = new QPushButton(QStringLiteral("Sorgula"), header);
    sorgula->setObjectName(QStringLiteral("BtnSorgula"));
    auto *toplamlar = new QPushButton(QStringLiteral("Toplamlar"), header);
    toplamlar->setObjectName(QStringLiteral("BtnToplamlar"));
    BtnYazdir = new ui::DropDownButton(QStringLiteral("Yazdır"), header);
    BtnYazdir->setObjectName(QStringLiteral("BtnYazdir"));
    QFont bold = font();
    bold.setBold(true);
    toplamlar->setFont(bold);
    BtnYazdir->setFont(bold);
    for (QPushButton *b : {sorgula, toplamlar, static_cast<QPushButton *>(BtnYazdir)})
        b->setMinimumHeight(60);
    connect(sorgula, &QPushButton::clicked, this,
            [this] { MessageBox::guard([this] { btnSorgulaClick(); }); });
    connect(toplamlar, &QPushButton::clicked, this, [this] { runAction(QStringLiteral("BtnToplamlar")); });

    auto *l = new QHBoxLayout(header);
    l->setContentsMargins(4, 2, 4, 2);
    l->addLayout(info);
    l->addStretch();
    l->addLayout(dates);
    l->addWidget(sorgula);
    l->addWidget(toplamlar);
    l->addWidget(BtnYazdir);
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
    QFont f = font();
    f.setBold(true);
    f.setPointSize(12);
    titleLabel->setFont(f);
    auto *change = new QPushButton(QStringLiteral("Değiştir"), strip);
    change->setObjectName(QStringLiteral("Btn%1Degistir").arg(prefix));
    auto *remove = new QPushButton(QStringLiteral("Sil"), strip);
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
              QString(), QStringLiteral("Kullanıcı Tanımları"), QStringLiteral("Şirketim")});
    addItems(
        BtnAlisEkle, QStringLiteral("Pm_Alis"),
        {QStringLiteral("Tekli Alış"), QStringLiteral("Toplu Alış"), QString(), QStringLiteral("Tahsilat")});
    addItems(BtnSatisEkle, QStringLiteral("Pm_Satis"),
             {QStringLiteral("Satış"), QString(), QStringLiteral("Ödeme"), QStringLiteral("Toplu Ödeme")});
    addItems(BtnYazdir, QStringLiteral("Pm_Yazdir"),
             {QStringLiteral("Genel Durum Raporu"), QString(), QStringLiteral("Hesap Listesi"), QString(),
              QStringLiteral("Bakiye Listesi"), QStringLiteral("Alış Toplam"), QStringLiteral("Satış Toplam"),
              QString(), QStringLiteral("Aylık Alış Toplam : Hesaba Göre"),
              QStringLiteral("Aylık Alış Toplam : Ürünlere Göre"), QString(),
              QStringLiteral("Aylık Satış Toplam : Ürünlere Göre"), QString(),
              QStringLiteral("Çıktı Tasarla : Genel Durum Raporu")});
}

void TFRMANAFORM::setupGrids() {
    TFrm_DataModule &dm = *context_.dm;
    TreeMevki->setDataset(dm.Tbl_Mevki_Liste, QStringLiteral("PR_ID"), QStringLiteral("PR_PARENT"),
                          QStringLiteral("PR_NAME"));

    GridCari->setModel(dm.Ds_Cari_Liste);
    GridCari->addColumn(QStringLiteral("UNVANI"), QStringLiteral("Ünvanı/Adı"), 200);
    GridCari->setSearchHint(QStringLiteral("Cari kayıt arama için tıklayınız.."));
    GridCari->setCaseSensitivity(Qt::CaseSensitive);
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
    TFrm_DataModule &dm = *context_.dm;
    dm.Tbl_Tanimlar->open();
    dm.Para_Ondalik();
    dm.Miktar_Ondalik();
    dm.Tbl_Mevki_Liste->open();
    dm.Tbl_Mevki_Liste->fetchAll();
    dm.Tbl_Cari_Liste->open();
    TreeMevki->rebuild();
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
    const auto [first, last] = monthRange(QDate::currentDate());
    Tarih1->setDate(first);
    Tarih2->setDate(last);
    btnSorgulaClick();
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
        MessageBox::guard([this] { endRun(context_, PendingEdits::Commit); });
    }
    QWidget::closeEvent(event);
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
    bool handled = false;
    MessageBox::guard([&] {
        handled =
            launch::masterData(*this, key) || launch::movements(*this, key) || launch::reports(*this, key);
    });
    if (!handled)
        notReady();
}

void TFRMANAFORM::refreshLocations() {
    Dataset *mevki = context_.dm->Tbl_Mevki_Liste;
    mevki->fullRefresh();
    mevki->fetchAll();
    TreeMevki->rebuild();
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
    Dataset *mevki = dm.Tbl_Mevki_Liste;
    if (!location.isNull() && !mevki->locate(QStringLiteral("PR_ID"), location)) {
        refreshLocations();
        mevki->locate(QStringLiteral("PR_ID"), location);
    }
    TreeMevki->selectKey(location);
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
