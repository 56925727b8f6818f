// The main window's panels: the location tree over its accounts, the account's header with the date
// range, the two movement lists and the status bar; the lists' columns, searches and footers.
#include "TFRMANAFORM.h"

#include "AppContext.h"
#include "Artwork.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "DropDownButton.h"
#include "MessageBox.h"
#include "NumberFormat.h"
#include "TFrm_DataModule.h"
#include "TreeList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace lactora {

using ui::DataGrid;
using ui::GridAggregate;
using ui::GridBand;
using ui::MessageBox;

// Puts the location tree above a lower part that holds the checkbox, the account buttons and
// GridCari. The widgets get their looks here but no data: setupGrids uses TreeMevki, GridCari and
// ChkAltMevki, so this must have run before it.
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
    // The strip's colour comes from the style's own Dark role, so it follows the theme. It is
    // painted only because autoFillBackground is on.
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    strip->setPalette(pal);
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(2, 2, 2, 2);
    sl->setSpacing(2);
    // The first text of each pair is the object name and also what runAction receives on a click,
    // so renaming a button changes the action it asks for. Captions hold Turkish letters and are
    // read as UTF-8; the names are plain Latin-1.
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
    // Restored before setupGrids connects toggled, so setting the stored value neither writes it
    // back nor queries the accounts early.
    ChkAltMevki->setChecked(settings::readShowSubLocations(context_.programDir));
    auto *ll = new QVBoxLayout(lower);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    ll->addWidget(ChkAltMevki);
    ll->addWidget(strip);
    // The stretch factor gives all spare height to the grid; the checkbox and the strip keep their
    // own.
    ll->addWidget(GridCari, 1);
    // The order of these two calls makes the tree the first pane and the lower part the second,
    // which is the order setSizes counts in.
    left->addWidget(TreeMevki);
    left->addWidget(lower);
    // The sizes act as proportions once the splitter has its real height: 221 of 721 gives the
    // tree about 31 percent.
    left->setSizes({221, 500});
    return left;
}

// Lays out the account's details on the left, the date range and the buttons on the right. The
// name and phone labels start empty; followAccount fills them whenever the current account
// changes.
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
    // setFont has already copied the 12 point font into the title, so reusing f at 10 points
    // changes only LblUnvan.
    f.setPointSize(10);
    LblUnvan->setFont(f);
    LblTel = new QLabel(header);
    LblTel->setObjectName(QStringLiteral("LblTel"));
    LblGsm = new QLabel(header);
    LblGsm->setObjectName(QStringLiteral("LblGsm"));
    auto *info = new QGridLayout;
    info->addWidget(icon, 0, 0);
    // Column 1 holds the captions "Tel :" and "Gsm :" and column 2 their values; the title and the
    // account's name span both so that a long text does not widen the caption column alone.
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
    // The cast is needed because a braced list must have a single element type. The 60 px fit in
    // the header: its fixed 78 px less the margins of 2 above and below leave 74.
    for (QPushButton *b : {sorgula, toplamlar, static_cast<QPushButton *>(BtnYazdir), grafikler})
        b->setMinimumHeight(60);
    // This button calls its method directly rather than by name through runAction, so it needs its
    // own guard: an exception must not leave a slot and enter Qt's event loop.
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

// Frames a movement list with a coloured title strip and its buttons. The caller creates grid and
// add, and both are adopted here: add by the strip, grid by the panel when the layout takes it.
// The prefix goes into the object names that runAction receives, so a prefix X yields BtnXDegistir
// and BtnXSil.
QWidget *TFRMANAFORM::buildMovementPanel(const QString &title, const QPixmap &icon, DataGrid *grid,
                                         ui::DropDownButton *add, const QString &prefix) {
    auto *panel = new QWidget(this);
    auto *strip = new QWidget(panel);
    strip->setFixedHeight(35);
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    // A fixed yellow, unlike the strip in the left column, which takes its colour from the
    // palette.
    pal.setColor(QPalette::Window, QColor(254, 213, 71));
    strip->setPalette(pal);
    auto *iconLabel = new QLabel(strip);
    iconLabel->setPixmap(icon);
    auto *titleLabel = new QLabel(title, strip);
    // The visible title is a separate label with no link to the grid, so the grid is given the
    // same text for screen readers.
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

// Binds the widgets to the datasets and wires the chain from location to account: a tree node sets
// the scope of the account list, and that list's current row drives followAccount. It needs
// context_.dm and all the grids to exist, and tutarFormat_ to be set.
void TFRMANAFORM::setupGrids() {
    TFrm_DataModule &dm = *context_.dm;
    TreeMevki->setDataset(dm.Tbl_Mevki_Liste, QStringLiteral("PR_ID"), QStringLiteral("PR_PARENT"),
                          QStringLiteral("PR_NAME"));
    TreeMevki->setAllNode(QStringLiteral("Tüm Mevkiler"));
    // state_ is filled before setAccountScope, so that whatever the new query triggers already
    // sees the new location. The account is cleared first as well: clearing it afterwards could
    // wipe the one followAccount has just stored from the new list.
    connect(TreeMevki, &ui::TreeList::nodeAboutToBeFollowed, this, [this](const QVariant &key, bool all) {
        state_.allLocations = all;
        state_.location = key;
        state_.account = QVariant();
        setAccountScope(key, all, false);
    });
    // The location has not changed, only how far it reaches, so state_ is left alone and the
    // tree's current node is applied again with the new setting.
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

    // One format from the data module serves the quantity column of both lists, so quantities read
    // the same in each.
    const NumberFormat *qty = dm.miktar_ondalik_format;
    GridAlis->setModel(dm.Ds_Alis_Liste);
    // The date is shown as three narrow columns in the left band, 28 + 28 + 35 = 91 px. With 183
    // for the description and twice 70 for the numbers the columns take 414 px, the same as in
    // GridSatis.
    GridAlis->addColumn(QStringLiteral("GUN"), QStringLiteral("Gün"), 28, GridBand::Left);
    GridAlis->addColumn(QStringLiteral("AY"), QStringLiteral("Ay"), 28, GridBand::Left);
    GridAlis->addColumn(QStringLiteral("YIL"), QStringLiteral("Yıl"), 35, GridBand::Left);
    GridAlis->addColumn(QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama"), 183, GridBand::Middle);
    // The amounts are wider than the 50 px of narrower fonts, so that thousands fit.
    GridAlis->addColumn(QStringLiteral("MIKTAR"), QStringLiteral("Miktar"), 70, GridBand::Right,
                        ui::EditorSpec::number(qty));
    GridAlis->addColumn(QStringLiteral("GENEL_TOPLAM"), QStringLiteral("Toplam"), 70, GridBand::Right,
                        ui::EditorSpec::number());
    // The day column merely carries the row count; the sums stand under the columns they add up.
    GridAlis->setFooter(QStringLiteral("GUN"), GridAggregate::Count);
    GridAlis->setFooter(QStringLiteral("MIKTAR"), GridAggregate::Sum);
    GridAlis->setFooter(QStringLiteral("GENEL_TOPLAM"), GridAggregate::Sum);

    // Not a copy of GridAlis: here MIKTAR sits in the middle band and has no sum, and the amount
    // is the field TUTAR with its own format. A change to one list has to be fitted to the other.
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

    // Both signals are needed. A move within the list changes the current row, while a reloaded
    // list may stand on the same row number as before, such as row 0, and yet show another
    // account.
    connect(dm.Tbl_Cari_Liste, &Dataset::currentRowChanged, this, &TFRMANAFORM::followAccount);
    connect(dm.Tbl_Cari_Liste, &Dataset::resetDone, this, &TFRMANAFORM::followAccount);
}

// Copies the current account into state_ and the header labels. With the list closed or no current
// row, state_.account keeps its value, while the labels are still set from whatever the dataset
// returns.
void TFRMANAFORM::followAccount() {
    Dataset *cari = context_.dm->Tbl_Cari_Liste;
    if (cari->isOpen() && cari->currentRow() >= 0)
        state_.account = cari->value(QStringLiteral("ID"));
    LblUnvan->setText(cari->value(QStringLiteral("UNVANI")).toString());
    LblTel->setText(cari->value(QStringLiteral("TEL_NO_1")).toString());
    LblGsm->setText(cari->value(QStringLiteral("GSM_NO")).toString());
}

// Builds the bar with three empty labels, kept as members so that their texts can be set later.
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
    // The stretch lets LblFirma take the spare width and pushes LblKullanici to the right. Both
    // give way while the bar shows a temporary message; LblDonem, added as a permanent widget,
    // stays visible.
    bar->addWidget(LblFirma, 1);
    bar->addWidget(LblKullanici);
    bar->addPermanentWidget(LblDonem);
    return bar;
}

} // namespace lactora
