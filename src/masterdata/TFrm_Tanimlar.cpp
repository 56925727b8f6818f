/*
 * Edits the single row of definitions together with settings kept elsewhere. Rates, decimals and
 * default products go through store() into Tbl_Tanimlar, the quality check box writes straight to
 * the database in Transaction1, and the analyser and receipt boxes keep their values until
 * btnTamamClick saves them. load() fills the controls under loading_, which stops their change
 * signals from writing the same values back. Rates are checked on leaving the field and again on
 * "Tamam", with refused_ remembering those that failed. btnTamamClick finishes all its checks
 * before it saves the boxes and confirms the transaction.
 */
#include "TFrm_Tanimlar.h"

#include "AnalyserFormatBox.h"
#include "AnalyserSettings.h"
#include "AppContext.h"
#include "Conventions.h"
#include "Dataset.h"
#include "Decimal.h"
#include "DecimalText.h"
#include "LookupComboBox.h"
#include "MessageBox.h"
#include "NumberFormat.h"
#include "ReceiptPrintingBox.h"
#include "TFrm_DataModule.h"
#include "Tracking.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lactora {

using ui::MessageBox;

namespace {
// The first text is the column in Tbl_Tanimlar, the key in rates_ and, after "ed", the object name
// of the field. The second is the label, whose " :" is cut off for use in messages.
const QList<QPair<const char *, const char *>> kRates = {
    {"BAGKUR", "Bağkur Oranı :"}, {"STOPAJ", "Stopaj Oranı :"}, {"FON", "Fon Oranı :"},
    {"BORSA", "Borsa Oranı :"},   {"SSDF", "SSDF Oranı :"},     {"DIGER", "Diğer Oranı :"},
};

QFrame *rule(QWidget *parent) {
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Rates as the user reads them: "0,2" rather than "0.2000".
QString rateText(const QVariant &v) {
    // A value that does not convert, such as an empty column, gives an empty field and not a zero.
    const auto d = toDecimal(v);
    if (!d)
        return {};
    return shortText(*d).replace(u'.', u',');
}
} // namespace

TFrm_Tanimlar::TFrm_Tanimlar(AppContext &context, QWidget *parent) : ModalWindow(parent), context_(context) {
    setObjectName(QStringLiteral("TFrm_Tanimlar"));
    setWindowTitle(QStringLiteral("Tanımlar"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto *grid = new QGridLayout;
    int row = 0;
    QList<QWidget *> order;
    for (const auto &[column, caption] : kRates) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("ed") + QString::fromLatin1(column));
        edit->setFixedWidth(121);
        const QString name = QString::fromLatin1(column);
        rates_.insert(name, edit);
        const QString label = QString::fromUtf8(caption).remove(QStringLiteral(" :"));
        // editingFinished also comes when the user merely passes through a field. isModified() is
        // true only after typing, so rates that were only loaded are neither checked nor written.
        connect(edit, &QLineEdit::editingFinished, this, [this, name, edit, label] {
            if (!edit->isModified())
                return;
            // Told once on leaving the field; "Tamam" checks it again.
            edit->setModified(false);
            // takeRate takes the name out of refused_ when it starts, so a failure has to put it
            // back. The modified flag is already cleared at this point: the message box takes the
            // focus away, and a second editingFinished would otherwise repeat the warning.
            if (!takeRate(name, label, edit))
                refused_.insert(name);
        });
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(edit, row++, 1);
        order << edit;
    }
    cbMiktar = new QComboBox(this);
    cbMiktar->setObjectName(QStringLiteral("cbMiktarOndalik"));
    cbPara = new QComboBox(this);
    cbPara->setObjectName(QStringLiteral("cbParaOndalik"));
    for (int i = 0; i <= 4; ++i)
        cbMiktar->addItem(QString::number(i));
    for (int i = 0; i <= 6; ++i)
        cbPara->addItem(QString::number(i));
    for (auto [combo, column] : {std::pair{cbMiktar, "MIKTAR_ONDALIK"}, std::pair{cbPara, "PARA_ONDALIK"}}) {
        // A value outside the offered range may be typed; it is stored as it is.
        combo->setEditable(true);
        // Typed text stays in the edit line and does not become a new entry of the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        const QString name = QString::fromLatin1(column);
        auto *box = combo;
        // The signal comes for a choice from the list as well as for each key typed: entering "12"
        // stores "1" and then "12". The last text is therefore in the dataset before "Tamam" is
        // pressed.
        connect(combo, &QComboBox::currentTextChanged, this, [this, name, box] {
            if (!loading_)
                MessageBox::guard([&] { store(name, box->currentText().trimmed()); });
        });
    }
    lkAlis = new ui::LookupComboBox(this);
    lkAlis->setObjectName(QStringLiteral("lkAlis"));
    lkSatis = new ui::LookupComboBox(this);
    lkSatis->setObjectName(QStringLiteral("lkSatis"));
    Dataset *products = context_.dm->Tbl_Stok_lkp;
    for (auto [lookup, column] :
         {std::pair{lkAlis, "ALIS_STOK_KART_ID"}, std::pair{lkSatis, "SATIS_STOK_KART_ID"}}) {
        lookup->setFixedWidth(192);
        // Lets the user take a default product away again.
        lookup->setDeleteClears(true);
        lookup->setLookup(products, QStringLiteral("ID"), QStringLiteral("STOK_ADI"));
        const QString name = QString::fromLatin1(column);
        auto *l = lookup;
        connect(lookup, &ui::LookupComboBox::keyChosen, this, [this, name, l] {
            if (!loading_)
                MessageBox::guard([&] { store(name, l->key()); });
        });
    }

    auto *right = new QGridLayout;
    right->addWidget(new QLabel(QStringLiteral("Miktar Ondalık Hane :"), this), 0, 0);
    right->addWidget(cbMiktar, 0, 1);
    right->addWidget(new QLabel(QStringLiteral("Fiyat Ondalık Hane :"), this), 1, 0);
    right->addWidget(cbPara, 1, 1);
    auto *heading = new QLabel(QStringLiteral("Varsayılan Ürün"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    right->addWidget(heading, 2, 0, 1, 2);
    right->addWidget(rule(this), 3, 0, 1, 2);
    right->addWidget(new QLabel(QStringLiteral("Alış :"), this), 4, 0);
    right->addWidget(lkAlis, 4, 1);
    right->addWidget(new QLabel(QStringLiteral("Satış :"), this), 5, 0);
    right->addWidget(lkSatis, 5, 1);
    // Written at once in the window's transaction: "Tamam" keeps it with the rest, "İptal"
    // takes it back.
    chkKalite = new QCheckBox(QStringLiteral("Yağ ve protein alışta girilsin"), this);
    chkKalite->setObjectName(QStringLiteral("chkKaliteTakibi"));
    // This does not pass through store(): the setting is written by setTracking with the database
    // and transaction themselves.
    connect(chkKalite, &QCheckBox::toggled, this, [this](bool on) {
        if (!loading_)
            MessageBox::guard([&] {
                TFrm_DataModule &dm = *context_.dm;
                quality::setTracking(dm.Database, dm.Transaction1, on);
            });
    });
    auto *qualityHeading = new QLabel(QStringLiteral("Süt Kalitesi"), this);
    qualityHeading->setFont(bold);
    right->addWidget(qualityHeading, 6, 0, 1, 2);
    right->addWidget(rule(this), 7, 0, 1, 2);
    right->addWidget(chkKalite, 8, 0, 1, 2);
    analyser_ = new AnalyserFormatBox(this);
    right->addWidget(analyser_, 9, 0, 1, 2);
    right->setRowStretch(10, 1);

    auto *tamam = new QPushButton(QStringLiteral("Tamam"), this);
    tamam->setObjectName(QStringLiteral("btnTamam"));
    auto *iptal = new QPushButton(QStringLiteral("İptal"), this);
    iptal->setObjectName(QStringLiteral("btnIptal"));
    tamam->setAutoDefault(false);
    iptal->setAutoDefault(false);
    connect(tamam, &QPushButton::clicked, this, [this] { MessageBox::guard([this] { btnTamamClick(); }); });
    connect(iptal, &QPushButton::clicked, this, [this] { MessageBox::guard([this] { btnIptalClick(); }); });

    auto *columns = new QHBoxLayout;
    columns->addLayout(grid);
    columns->addSpacing(16);
    columns->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(tamam);
    buttons->addWidget(iptal);
    // Works from the program directory; its settings are written by save() in btnTamamClick and
    // are not part of Transaction1.
    receipts_ = new ReceiptPrintingBox(context_.programDir, this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(receipts_);
    layout->addWidget(rule(this));
    layout->addLayout(buttons);

    // Collects the controls in reading order: rates, decimals, products, quality, analyser,
    // receipts, buttons. A new control has to be put in here to take its place in the chain.
    order << cbMiktar << cbPara << lkAlis << lkSatis << chkKalite << analyser_->tabOrder();
    for (const settings::ReceiptKind &kind : settings::receiptKinds())
        order << receipts_->paperBox(kind.name) << receipts_->printerBox(kind.name)
              << receipts_->directBox(kind.name);
    order << tamam << iptal;
    // Links neighbours in pairs, so a, b, c gives a-b and b-c. setTabOrder needs both widgets in
    // the same window, which holds here because everything has its parent by now.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    if (!products->isOpen())
        products->open();
    // All products are fetched before load() sets the two keys, so that each key has its row to be
    // matched with.
    products->fetchAll();
    load();
    resize(560, 400);
    order.first()->setFocus();
}

void TFrm_Tanimlar::load() {
    // Setting texts, keys and the check box below emits the same signals as user input. While this
    // flag is up their handlers do nothing, so opening the window writes no values.
    loading_ = true;
    Dataset *t = context_.dm->Tbl_Tanimlar;
    if (!t->isOpen())
        t->open();
    // setText clears the modified flag of a line edit, so the rates need no loading_ test in their
    // handler.
    for (auto it = rates_.cbegin(); it != rates_.cend(); ++it)
        it.value()->setText(rateText(t->value(it.key())));
    // An empty column stays empty text, because toInt() would turn it into 0, which is a valid
    // number of decimals.
    auto decimals = [&](const char *column) {
        const QVariant v = t->value(QString::fromLatin1(column));
        return v.isNull() ? QString() : QString::number(v.toInt());
    };
    cbMiktar->setEditText(decimals("MIKTAR_ONDALIK"));
    cbPara->setEditText(decimals("PARA_ONDALIK"));
    lkAlis->setKey(t->value(QStringLiteral("ALIS_STOK_KART_ID")));
    lkSatis->setKey(t->value(QStringLiteral("SATIS_STOK_KART_ID")));
    chkKalite->setChecked(quality::isTracking(context_.dm->Database, context_.dm->Transaction1));
    // Kept so that btnTamamClick writes the format only when it differs.
    storedFormat_ = quality::analyserFormat(context_.dm->Database, context_.dm->Transaction1);
    analyser_->setFormat(storedFormat_);
    analyser_->setPortSettings(quality::readAnalyserPortSettings(context_.programDir));
    loading_ = false;
}

// Sets one column of the current row without posting it. The isEditing() test keeps a second value
// from appending another row while the first new one is still unposted.
void TFrm_Tanimlar::store(const QString &column, const QVariant &value) {
    Dataset *t = context_.dm->Tbl_Tanimlar;
    if (t->isEmpty() && !t->isEditing())
        t->append();
    // Empty text is stored as null, so clearing a field removes its value.
    t->setValue(column,
                value.typeId() == QMetaType::QString && value.toString().isEmpty() ? QVariant() : value);
}

bool TFrm_Tanimlar::takeRate(const QString &column, const QString &label, QLineEdit *edit) {
    // Starts from a clean state; the callers enter the name again when this returns false.
    refused_.remove(column);
    const QString text = edit->text().trimmed();
    const auto rate = Decimal::parseInput(text);
    QString problem;
    // Empty text is not an error: store() turns it into null. The limits themselves are allowed,
    // so "0" and "100" pass while "-1" and "100,01" are refused.
    if (!text.isEmpty() && !rate)
        problem =
            QStringLiteral("\"%1\" geçerli bir oran değil. Ondalık kısmı virgülle ayırınız (örnek: 2,5).")
                .arg(text);
    else if (rate && (rate->isNegative() || *rate > Decimal(100, 0)))
        problem = QStringLiteral("Oran 0 ile 100 arasında olmalıdır.");
    if (!problem.isEmpty()) {
        MessageBox::warning(this, label + QStringLiteral(": ") + problem);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    // The dataset gets the trimmed text as typed; the parsed number served only for the check.
    // Passing on the result of guard makes a failed store count as a refused rate.
    return MessageBox::guard([&] { store(column, text); });
}

void TFrm_Tanimlar::btnTamamClick() {
    // A field still being edited counts as typed.
    for (const auto &[column, caption] : kRates) {
        const QString name = QString::fromLatin1(column);
        QLineEdit *edit = rates_.value(name);
        // Skips fields that were already accepted or never touched. A refused rate has its
        // modified flag cleared, so without refused_ it would slip through here.
        if (!edit->isModified() && !refused_.contains(name))
            continue;
        edit->setModified(false);
        if (!takeRate(name, QString::fromUtf8(caption).remove(QStringLiteral(" :")), edit)) {
            refused_.insert(name);
            // The first wrong rate ends the attempt: its field has the focus and the later ones
            // are looked at next time.
            return;
        }
    }
    if (const QString problem = receipts_->problem(); !problem.isEmpty()) {
        MessageBox::warning(this, problem);
        return;
    }
    if (const QStringList wrong = analyser_->problems(); !wrong.isEmpty()) {
        MessageBox::warning(this, wrong.join(u'\n'));
        analyser_->separatorChoice()->setFocus();
        return;
    }
    TFrm_DataModule &dm = *context_.dm;
    // Written in Transaction1, so it has to come before the confirm below.
    if (analyser_->format() != storedFormat_)
        quality::setAnalyserFormat(dm.Database, dm.Transaction1, analyser_->format());
    // The settings are written only when they differ from those stored. They lie outside the
    // transaction: a failed write is reported but does not keep the definitions from being
    // confirmed.
    if (analyser_->portSettings() != quality::readAnalyserPortSettings(context_.programDir) &&
        !quality::writeAnalyserPortSettings(context_.programDir, analyser_->portSettings()))
        MessageBox::warning(this, QStringLiteral("Analizör bağlantı ayarları kaydedilemedi: %1")
                                      .arg(quality::analyserPortSettingsPath(context_.programDir)));
    if (!receipts_->save())
        MessageBox::warning(this, QStringLiteral("Fiş yazdırma ayarları kaydedilemedi: %1")
                                      .arg(settings::receiptSettingsPath(context_.programDir)));
    conventions::confirm(dm.Tbl_Tanimlar, dm.Transaction1, {dm.Tbl_Tanimlar});
    // Follows the confirm, so that whatever asks for tracking next finds the confirmed setting.
    quality::forgetKeptTracking(dm);
    // These two run once the new decimals are confirmed.
    dm.Para_Ondalik();
    dm.Miktar_Ondalik();
    accept();
}

// Undoes the database values, including the quality setting that the check box wrote at once,
// which is why the kept tracking is dropped here too. Analyser and receipt choices need no
// undoing, since only btnTamamClick saves them.
void TFrm_Tanimlar::btnIptalClick() {
    TFrm_DataModule &dm = *context_.dm;
    conventions::abandon(dm.Tbl_Tanimlar, dm.Transaction1, {dm.Tbl_Tanimlar});
    quality::forgetKeptTracking(dm);
    leave(Rejected);
}

} // namespace lactora
