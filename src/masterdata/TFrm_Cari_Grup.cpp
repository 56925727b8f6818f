/*
 * Edits the tree of locations over Tbl_Mevki and settles the whole session at the end. The
 * constructor opens the dataset and ties it to the tree, and the destructor undoes this in
 * reverse. Rows are added and removed through the dataset, while names pass through the tree's
 * editor, so adding, deleting and confirming first close that editor with finishRename().
 * btnTamamClick() confirms Transaction1; btnIptalClick() abandons it, asking first if locations
 * added here have names.
 */
#include "TFrm_Cari_Grup.h"

#include "AppContext.h"
#include "Conventions.h"
#include "Dataset.h"
#include "DropDownButton.h"
#include "MessageBox.h"
#include "TFrm_DataModule.h"
#include "TreeList.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace lactora {

using ui::MessageBox;

namespace {
const QString kKey = QStringLiteral("PR_ID");
const QString kParent = QStringLiteral("PR_PARENT");
const QString kName = QStringLiteral("PR_NAME");
} // namespace

TFrm_Cari_Grup::TFrm_Cari_Grup(AppContext &context, QWidget *parent)
    : ModalWindow(parent), context_(context) {
    setObjectName(QStringLiteral("TFrm_Cari_Grup"));
    setWindowTitle(QStringLiteral("Mevki - İşlemler"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TFrm_DataModule &dm = *context_.dm;
    // The checks must see the locations this window wrote and has not confirmed yet, so
    // they read through the edit transaction.
    probe_ = new Dataset(QStringLiteral("Tbl_Tmp"), dm.Transaction1, this);

    TreeMevki = new ui::TreeList(this);
    TreeMevki->setObjectName(QStringLiteral("TreeMevki"));
    TreeMevki->setRenamable(true);
    TreeMevki->setContextMenuPolicy(Qt::CustomContextMenu);

    BtnIslemler = new ui::DropDownButton(QStringLiteral("İşlemler"), this);
    BtnIslemler->setObjectName(QStringLiteral("BtnIslemler"));
    QFont bold = BtnIslemler->font();
    bold.setBold(true);
    BtnIslemler->setFont(bold);
    PmIslemler = BtnIslemler->dropDownMenu();
    PmIslemler->setObjectName(QStringLiteral("PmIslemler"));
    QAction *ekle = BtnIslemler->addItem(QStringLiteral("Grup Ekle"));
    QAction *altEkle = BtnIslemler->addItem(QStringLiteral("Alt Grup Ekle"));
    BtnIslemler->addSeparator();
    QAction *sil = BtnIslemler->addItem(QStringLiteral("Grup Sil"));
    connect(ekle, &QAction::triggered, this, [this] { MessageBox::guard([this] { GrupEkleClick(); }); });
    connect(altEkle, &QAction::triggered, this,
            [this] { MessageBox::guard([this] { AltGrupEkleClick(); }); });
    connect(sil, &QAction::triggered, this, [this] { MessageBox::guard([this] { GrupSilClick(); }); });
    // A scroll area reports this position in viewport coordinates, so the viewport has to map it
    // to the screen.
    connect(TreeMevki, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PmIslemler->popup(TreeMevki->viewport()->mapToGlobal(pos)); });
    // Each new name is written at once and read back.
    connect(TreeMevki, &ui::TreeList::valueCommitted, this, [this] {
        MessageBox::guard([this] { conventions::refreshAfterChange(*context_.dm->Tbl_Mevki); });
    });

    auto *tamam = new QPushButton(QStringLiteral("Tamam"), this);
    tamam->setObjectName(QStringLiteral("btnTamam"));
    auto *iptal = new QPushButton(QStringLiteral("İptal"), this);
    iptal->setObjectName(QStringLiteral("btnIptal"));
    for (QPushButton *b : {static_cast<QPushButton *>(BtnIslemler), tamam, iptal})
        b->setAutoDefault(false);
    connect(tamam, &QPushButton::clicked, this, [this] { MessageBox::guard([this] { btnTamamClick(); }); });
    connect(iptal, &QPushButton::clicked, this, [this] { MessageBox::guard([this] { btnIptalClick(); }); });

    auto *bar = new QHBoxLayout;
    bar->addWidget(BtnIslemler);
    bar->addStretch();
    bar->addWidget(tamam);
    bar->addWidget(iptal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->addWidget(TreeMevki, 1);
    layout->addLayout(bar);
    resize(359, 424);

    Dataset *mevki = dm.Tbl_Mevki;
    mevki->open();
    // All rows are loaded before the tree is linked, so that parents and children are both at hand
    // when it is built.
    mevki->fetchAll();
    TreeMevki->setDataset(mevki, kKey, kParent, kName);
    TreeMevki->setFocus();
}

TFrm_Cari_Grup::~TFrm_Cari_Grup() {
    // The dataset belongs to the data module, so it is closed here, not destroyed with the window.
    // The tree lets go of it first and is never tied to a closed dataset.
    TreeMevki->setDataset(nullptr, kKey, kParent, kName);
    context_.dm->Tbl_Mevki->close();
}

// A name still being typed is kept before the new row starts. After startRow() the dataset stands
// on that row, so its key can be noted in added_ and selected in the tree before the name editor
// opens.
void TFrm_Cari_Grup::addLocation(const QVariant &parent) {
    finishRename(true);
    Dataset *mevki = context_.dm->Tbl_Mevki;
    conventions::startRow(*mevki, {{kParent, parent}});
    added_.insert(mevki->value(kKey).toString());
    TreeMevki->selectKey(mevki->value(kKey));
    TreeMevki->setFocus();
    TreeMevki->edit(TreeMevki->currentIndex());
}

void TFrm_Cari_Grup::GrupEkleClick() {
    const QVariant focused = TreeMevki->currentKey();
    // The new location becomes a sibling of the focused one: if the focused row has PR_ID 7 and
    // PR_PARENT 3, the new row gets parent 3. With nothing focused the parent stays -1.
    QVariant parent = -1;
    if (focused.isValid() && context_.dm->Tbl_Mevki->locate(kKey, focused))
        parent = context_.dm->Tbl_Mevki->value(kParent);
    addLocation(parent);
}

void TFrm_Cari_Grup::AltGrupEkleClick() {
    const QVariant focused = TreeMevki->currentKey();
    if (!focused.isValid())
        return;
    // Here the focused key itself is the parent: with PR_ID 7 focused, the new row gets PR_PARENT
    // 7.
    addLocation(focused);
}

// Two refusals come before the question: a location with locations under it, and one that rows of
// CARI_KART refer to. Deleting therefore works from the leaves upward.
void TFrm_Cari_Grup::GrupSilClick() {
    finishRename(true);
    const QVariant focused = TreeMevki->currentKey();
    if (!focused.isValid())
        return;
    if (conventions::probe(*probe_, QStringLiteral("select * from MEVKI WHERE PR_PARENT=:PARENT"), focused)) {
        MessageBox::warning(this, QStringLiteral("Önce Alt grup silinmeli !"), QMessageBox::Information);
        return;
    }
    if (conventions::probe(*probe_, QStringLiteral("select * from CARI_KART WHERE CARI_GRUP_ID=:PR_ID"),
                           focused)) {
        MessageBox::information(this, QStringLiteral("bu cari grup silinemez !"));
        return;
    }
    if (!MessageBox::confirmDelete(this, QStringLiteral("Bu kaydı silmek istiyor musunuz?")))
        return;
    Dataset *mevki = context_.dm->Tbl_Mevki;
    // remove() acts on the dataset's current row, so it runs only when the focused key has been
    // found.
    if (mevki->locate(kKey, focused))
        mevki->remove();
}

QLineEdit *TFrm_Cari_Grup::openEditor() const {
    // A closed editor is only hidden until it is deleted.
    QLineEdit *editor = nullptr;
    // An item view makes its editors direct children of the viewport, so deeper line edits are not
    // considered.
    for (QLineEdit *e : TreeMevki->viewport()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        if (e->isVisible())
            editor = e;
    return editor;
}

// Goes through the rows of the dataset and not through added_, so a location added and deleted
// again is not counted. Of three added rows, one named, one blank and one with a name being typed,
// the result is 2.
int TFrm_Cari_Grup::typedNewLocations() const {
    if (added_.isEmpty())
        return 0;
    const Dataset *mevki = context_.dm->Tbl_Mevki;
    const int keyField = mevki->fieldIndex(kKey);
    const int nameField = mevki->fieldIndex(kName);
    const QLineEdit *editor = openEditor();
    const QString editedKey = editor ? TreeMevki->currentKey().toString() : QString();
    int typed = 0;
    for (int r = 0; r < mevki->rowCount(); ++r) {
        const QString key = mevki->value(r, keyField).toString();
        if (!added_.contains(key))
            continue;
        // Text in the open editor is not in the dataset yet, so for that row the editor is asked.
        const QString name = key == editedKey ? editor->text() : mevki->value(r, nameField).toString();
        typed += name.trimmed().isEmpty() ? 0 : 1;
    }
    return typed;
}

// The slots are protected in QAbstractItemView, hence the calls by name. commitData must come
// before closeEditor, which ends the editor and would lose the text. Without an open editor
// nothing happens, so callers need not check.
void TFrm_Cari_Grup::finishRename(bool keep) {
    QLineEdit *editor = openEditor();
    if (!editor)
        return;
    // The view's own slots end the editor as leaving it would.
    if (keep)
        QMetaObject::invokeMethod(TreeMevki, "commitData", Q_ARG(QWidget *, editor));
    QMetaObject::invokeMethod(TreeMevki, "closeEditor", Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void TFrm_Cari_Grup::btnTamamClick() {
    // Brings a name still being typed into the dataset, so that it is confirmed with the rest.
    finishRename(true);
    TFrm_DataModule &dm = *context_.dm;
    conventions::confirm(dm.Tbl_Mevki, dm.Transaction1, {dm.Tbl_Mevki});
    accept();
}

void TFrm_Cari_Grup::btnIptalClick() {
    // Locations named here would go with the rest: asked first.
    const int typed = typedNewLocations();
    if (typed > 0 && !MessageBox::confirmDelete(
                         this, QStringLiteral("Kaydedilmemiş %1 mevki silinecek. Emin misiniz?").arg(typed)))
        return;
    // Comes after the count, which reads the open editor. If the user declines the question above,
    // the editor stays open with its text and nothing is undone.
    finishRename(false);
    TFrm_DataModule &dm = *context_.dm;
    conventions::abandon(dm.Tbl_Mevki, dm.Transaction1);
    leave(Rejected);
}

} // namespace lactora
