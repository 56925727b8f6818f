/*
 * Lists the stored quality pricing rules in one grid and offers a form below it for a new rule,
 * whose hygiene classes are edited in a second grid. readRules loads the rules and hands a copy of
 * the latest to fillForm, so the form opens as its continuation. save goes the other way: formRule
 * reads the widgets back and gathers complaints, quality::checkRule adds its own, and a rule is
 * stored if there are none. Class edits stay in local rows until then, whereas removeRule deletes
 * a stored rule once confirmed.
 */
#include "TFrm_Kalite_Kurallari.h"

#include "AppContext.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DatasetModel.h"
#include "DateEdit.h"
#include "EditorSpec.h"
#include "Fb.h"
#include "MessageBox.h"
#include "NumberFormat.h"
#include "RollbackGuard.h"
#include "Rules.h"
#include "TFrm_DataModule.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lactora {

using quality::AntibioticPolicy;
using quality::HygieneClass;
using quality::PricingRule;
using ui::MessageBox;

namespace {

// readRules fills its rows in exactly this order, so a field moved here must move there too. ID
// has no grid column; it is kept so that removeRule knows which record to delete.
const QStringList kRuleFields = {
    QStringLiteral("ID"),           QStringLiteral("BASLANGIC"),       QStringLiteral("YAG_BAZ"),
    QStringLiteral("PROTEIN_BAZ"),  QStringLiteral("YAG_PRIM"),        QStringLiteral("YAG_KESINTI"),
    QStringLiteral("PROTEIN_PRIM"), QStringLiteral("PROTEIN_KESINTI"), QStringLiteral("ANTIBIYOTIK"),
    QStringLiteral("SINIFLAR"),     QStringLiteral("ACIKLAMA")};
// formRule reads these by position: 0 is the name, 1 and 2 the limits, 3 the difference per litre.
// fillForm writes its rows in the same order.
const QStringList kClassFields = {QStringLiteral("ADI"), QStringLiteral("BAKTERI_UST"),
                                  QStringLiteral("SOMATIK_UST"), QStringLiteral("FARK")};

// The amount fields of the form: object name, caption, decimals.
struct AmountField {
    const char *name;
    const char *caption;
    int decimals;
};
// The order matters: formRule pairs entry n with its nth target in the rule and insists on a value
// for the first two. The names are also the keys of amounts_, which fillForm repeats as literals.
const AmountField kAmounts[] = {
    {"edYagBaz", "Baz Yağ % :", 2},
    {"edProteinBaz", "Baz Protein % :", 2},
    {"edYagPrim", "Yağ Primi :", 4},
    {"edYagKesinti", "Yağ Kesintisi :", 4},
    {"edProteinPrim", "Protein Primi :", 4},
    {"edProteinKesinti", "Protein Kesintisi :", 4},
    {"edAntibiyotikCeza", "Antibiyotik Cezası :", 4},
};

// The position of a text is the numeric value of its AntibioticPolicy, because the combo box index
// is cast to the enum and back. Reordering the texts alone would change what a choice means.
const QStringList kPolicies = {QStringLiteral("Prim verilmez"), QStringLiteral("Litre başına ceza kesilir"),
                               QStringLiteral("Ayın sütü ödenmez")};

QString captionOf(const AmountField &f) {
    return QString::fromUtf8(f.caption).remove(QStringLiteral(" :"));
}

QVariant dec(const Decimal &d) {
    return QVariant::fromValue(d);
}

// A missing limit becomes a null value, which leaves the cell blank, and not 0, which would be a
// real limit.
QVariant count(const std::optional<qint64> &v) {
    return v ? QVariant::fromValue(Decimal::fromInt(*v)) : QVariant();
}

QString numberText(const Decimal &d) {
    return NumberFormat::formatWithPattern(d, NumberFormat::displayPatternFor(d.scale()), d.scale(),
                                           NumberFormat::turkish())
        .trimmed();
}

// "1. Sınıf ≤ 100.000 / 400.000: +0,1000" for the list.
QString classesText(const PricingRule &rule) {
    QStringList parts;
    for (const HygieneClass &c : rule.classes) {
        const auto limit = [](const std::optional<qint64> &v) {
            return v ? numberText(Decimal::fromInt(*v)) : QStringLiteral("-");
        };
        // All five arguments go into one arg() call, so a "%2" inside a class name is not taken
        // for a placeholder. The plus is added by hand for zero and above; a negative amount
        // brings its own minus.
        parts << QStringLiteral("%1 (%2 / %3): %4%5")
                     .arg(c.name, limit(c.maxBacteria), limit(c.maxSomatic),
                          c.perLitre.isNegative() ? QString() : QStringLiteral("+"), numberText(c.perLitre));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

TFrm_Kalite_Kurallari::TFrm_Kalite_Kurallari(AppContext &context, QWidget *parent)
    : ModalWindow(parent), context_(context),
      number_(std::make_unique<ui::EditorSpec>(ui::EditorSpec::number())) {
    setObjectName(QStringLiteral("TFrm_Kalite_Kurallari"));
    setWindowTitle(QStringLiteral("Kalite Fiyat Kuralları"));
    auto *twoDecimals = new NumberFormat(2, 6, this);
    twoDecimals->apply(2);
    auto *fourDecimals = new NumberFormat(4, 6, this);
    fourDecimals->apply(4);
    auto *whole = new NumberFormat(0, 6, this);
    whole->apply(0);

    ruleRows_ = new Dataset(QStringLiteral("KaliteKurallari"), context_.dm->Transaction, this);
    ruleRows_->openLocal(kRuleFields, {});
    ruleModel_ = new DatasetModel(ruleRows_, this);
    rules_ = new ui::DataGrid(this);
    rules_->setObjectName(QStringLiteral("GridKural"));
    rules_->addColumn(QStringLiteral("BASLANGIC"), QStringLiteral("Başlangıç"), 100);
    rules_->addColumn(QStringLiteral("YAG_BAZ"), QStringLiteral("Baz Yağ %"), 70, ui::GridBand::Middle,
                      ui::EditorSpec::number(twoDecimals));
    rules_->addColumn(QStringLiteral("PROTEIN_BAZ"), QStringLiteral("Baz Protein %"), 80,
                      ui::GridBand::Middle, ui::EditorSpec::number(twoDecimals));
    for (const auto &[field, caption] :
         {std::pair{"YAG_PRIM", "Yağ Primi"}, std::pair{"YAG_KESINTI", "Yağ Kesintisi"},
          std::pair{"PROTEIN_PRIM", "Protein Primi"}, std::pair{"PROTEIN_KESINTI", "Protein Kesintisi"}})
        rules_->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 90, ui::GridBand::Middle,
                          ui::EditorSpec::number(fourDecimals));
    rules_->addColumn(QStringLiteral("ANTIBIYOTIK"), QStringLiteral("Antibiyotik"), 150);
    rules_->addColumn(QStringLiteral("SINIFLAR"), QStringLiteral("Hijyen Sınıfları"), 220);
    rules_->addColumn(QStringLiteral("ACIKLAMA"), QStringLiteral("Açıklama"), 120);
    rules_->setModel(ruleModel_);

    start_ = new ui::DateEdit(this);
    start_->setObjectName(QStringLiteral("edBaslangic"));
    start_->setToolTip(QStringLiteral("Kural bu tarihin ayının ilk gününden başlar."));
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Başlangıç Ayı :"), this), 0, 0);
    form->addWidget(start_, 0, 1);
    int i = 0;
    for (const AmountField &f : kAmounts) {
        // The cast is unchecked, so it relies on the number spec creating a QLineEdit.
        auto *edit = static_cast<QLineEdit *>(number_->createEditor(this));
        edit->setObjectName(QString::fromLatin1(f.name));
        amounts_.insert(edit->objectName(), edit);
        // Two amounts share a row, each with a label column and an edit column, below the date in
        // row 0. Entry 3 lands in row 2, column 2; entry 6, the penalty, in row 4, column 0.
        const int row = 1 + i / 2, column = (i % 2) * 2;
        form->addWidget(new QLabel(QString::fromUtf8(f.caption), this), row, column);
        form->addWidget(edit, row, column + 1);
        ++i;
    }
    antibiotic_ = new QComboBox(this);
    antibiotic_->setObjectName(QStringLiteral("cbAntibiyotik"));
    antibiotic_->addItems(kPolicies);
    note_ = new QLineEdit(this);
    note_->setObjectName(QStringLiteral("edAciklama"));
    note_->setMaxLength(100);
    // The last amount (the penalty) sits beside what a positive test does.
    const int policyRow = 1 + (i + 1) / 2;
    // With seven amounts i is 7 and policyRow is 5, so the choice goes into row 4, columns 2 and
    // 3. This needs an odd number of amounts; with eight, the last one would already occupy those
    // cells.
    form->addWidget(new QLabel(QStringLiteral("Antibiyotik Çıkarsa :"), this), policyRow - 1, 2);
    form->addWidget(antibiotic_, policyRow - 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Açıklama :"), this), policyRow, 0);
    form->addWidget(note_, policyRow, 1, 1, 3);
    auto *hint = new QLabel(QStringLiteral("Prim ve kesintiler litre başına, baz değerden her 0,1 puan için "
                                           "yazılır; ceza ve sınıf farkları da litre başınadır."),
                            this);
    hint->setWordWrap(true);

    classRows_ = new Dataset(QStringLiteral("HijyenSiniflari"), context_.dm->Transaction, this);
    classRows_->openLocal(kClassFields, {});
    classModel_ = new DatasetModel(classRows_, this);
    classes_ = new ui::DataGrid(this);
    classes_->setObjectName(QStringLiteral("GridSinif"));
    classes_->addColumn(QStringLiteral("ADI"), QStringLiteral("Sınıf"), 120);
    classes_->addColumn(QStringLiteral("BAKTERI_UST"), QStringLiteral("En Çok Bakteri (kob/ml)"), 150,
                        ui::GridBand::Middle, ui::EditorSpec::number(whole));
    classes_->addColumn(QStringLiteral("SOMATIK_UST"), QStringLiteral("En Çok Somatik Hücre (/ml)"), 170,
                        ui::GridBand::Middle, ui::EditorSpec::number(whole));
    classes_->addColumn(QStringLiteral("FARK"), QStringLiteral("Litre Farkı (+ prim, - ceza)"), 170,
                        ui::GridBand::Middle, ui::EditorSpec::number(fourDecimals));
    classes_->setModel(classModel_);
    classes_->setEditable(true);
    connect(classes_, &ui::DataGrid::appendRequested, this, [this] { addClass(); });

    // Makes the buttons whose actions run inside MessageBox::guard. A new action belongs here too,
    // since save and removeRule handle no exception themselves beyond rolling back.
    const auto button = [this](const QString &text, const char *name,
                               void (TFrm_Kalite_Kurallari::*action)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                [this, action] { MessageBox::guard([&] { (this->*action)(); }); });
        return b;
    };
    auto *classButtons = new QHBoxLayout;
    classButtons->addWidget(new QLabel(QStringLiteral("Hijyen sınıfları, en iyisi önce (sınırı boş olan her "
                                                      "sonucu kabul eder; hiçbirine girmeyen sonuncudadır):"),
                                       this),
                            1);
    classButtons->addWidget(
        button(QStringLiteral("Sınıf &Ekle"), "btnSinifEkle", &TFrm_Kalite_Kurallari::addClass));
    classButtons->addWidget(
        button(QStringLiteral("Sınıf S&il"), "btnSinifSil", &TFrm_Kalite_Kurallari::removeClass));
    auto *bar = new QHBoxLayout;
    bar->addWidget(button(QStringLiteral("Kuralı &Sil"), "btnSil", &TFrm_Kalite_Kurallari::removeRule));
    bar->addStretch();
    bar->addWidget(button(QStringLiteral("&Kaydet"), "btnKaydet", &TFrm_Kalite_Kurallari::save));
    auto *kapat = new QPushButton(QStringLiteral("Ka&pat"), this);
    kapat->setObjectName(QStringLiteral("btnKapat"));
    kapat->setAutoDefault(false);
    connect(kapat, &QPushButton::clicked, this, [this] { leave(Rejected); });
    bar->addWidget(kapat);

    auto *heading = new QLabel(QStringLiteral("Yeni Kural"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rules_, 1);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(classButtons);
    layout->addWidget(classes_, 1);
    layout->addLayout(bar);
    resize(1180, 640);

    // Must come after all widgets exist, because it fills the rule grid and, through fillForm, the
    // form and the class grid.
    readRules();
    start_->lineEdit()->setFocus();
}

// Defaulted here and not in the header because number_ is a unique_ptr to EditorSpec, which the
// header only declares; deleting it needs the full type.
TFrm_Kalite_Kurallari::~TFrm_Kalite_Kurallari() = default;

// Reloads the list and then overwrites the form, so anything typed there is replaced. It runs on
// opening and after a successful save or delete.
void TFrm_Kalite_Kurallari::readRules() {
    TFrm_DataModule &dm = *context_.dm;
    // This transaction is separate from the data module's Transaction and starts anew on each
    // call, so it sees what save or removeRule has just committed.
    fb::Transaction tr(dm.Database, fb::Transaction::Kind::ReadOnlySnapshot);
    fb::RollbackUnlessCommitted guard{tr};
    const QVector<PricingRule> all = quality::allRules(dm.Database, tr);
    tr.commit();
    QVector<QVector<QVariant>> rows;
    // The values follow kRuleFields. Only the penalty policy shows its amount, as in "Litre başına
    // ceza kesilir (0,5000)".
    for (const PricingRule &r : all)
        rows.push_back({r.id, quality::Month::of(r.from).title(), dec(r.baseFat), dec(r.baseProtein),
                        dec(r.fatAbove), dec(r.fatBelow), dec(r.proteinAbove), dec(r.proteinBelow),
                        r.antibiotic == AntibioticPolicy::Penalty
                            ? QStringLiteral("%1 (%2)").arg(kPolicies[1], numberText(r.antibioticPenalty))
                            : kPolicies[static_cast<int>(r.antibiotic)],
                        classesText(r), r.note});
    ruleRows_->openLocal(kRuleFields, rows);
    // The last rule is taken to be the latest, so allRules must return them oldest first; the copy
    // and the start date below rest on that as well.
    if (!all.isEmpty())
        ruleRows_->setCurrentRow(ruleRows_->rowCount() - 1);
    PricingRule next = all.isEmpty() ? PricingRule{} : all.last();
    // A new rule starts next month at the earliest sensible point: the latest rule's next month
    // or this month's first day, whichever is later.
    const QDate thisMonth = quality::Month::of(clock::today()).first();
    // Suppose today is 15 March. A latest rule from 1 January gives 1 February, so 1 March wins;
    // one from 1 June gives 1 July, which wins. With no rule stored, a default PricingRule starts
    // on 1 March.
    next.from = all.isEmpty() ? thisMonth : std::max(thisMonth, all.last().from.addMonths(1));
    fillForm(next);
}

void TFrm_Kalite_Kurallari::fillForm(const PricingRule &rule) {
    start_->setDate(rule.from);
    const QList<QPair<QString, Decimal>> values = {
        {QStringLiteral("edYagBaz"), rule.baseFat},
        {QStringLiteral("edProteinBaz"), rule.baseProtein},
        {QStringLiteral("edYagPrim"), rule.fatAbove},
        {QStringLiteral("edYagKesinti"), rule.fatBelow},
        {QStringLiteral("edProteinPrim"), rule.proteinAbove},
        {QStringLiteral("edProteinKesinti"), rule.proteinBelow},
        {QStringLiteral("edAntibiyotikCeza"), rule.antibioticPenalty}};
    for (const auto &[name, value] : values)
        number_->setEditorValue(amounts_.value(name), dec(value));
    antibiotic_->setCurrentIndex(static_cast<int>(rule.antibiotic));
    // The note is not taken over from the rule passed in; a new rule starts without one.
    note_->clear();
    QVector<QVector<QVariant>> rows;
    for (const HygieneClass &c : rule.classes)
        rows.push_back({c.name, count(c.maxBacteria), count(c.maxSomatic), dec(c.perLitre)});
    classRows_->openLocal(kClassFields, rows);
}

// Reads on after a mistake so that the user gets the complaints together. The returned rule is
// usable only if nothing was added to `wrong`, because a faulty field is left at its default or at
// zero.
PricingRule TFrm_Kalite_Kurallari::formRule(QStringList &wrong) const {
    PricingRule rule;
    // Unreadable text is reported before emptiness is asked about, so one mistake gives one
    // sentence. A good date is cut back to its month: 17 March becomes 1 March.
    if (const QString e = start_->inputError(); !e.isEmpty())
        wrong << QStringLiteral("Başlangıç Ayı: %1").arg(e);
    else if (start_->isEmpty())
        wrong << QStringLiteral("Başlangıç Ayı: kuralın başlayacağı ayı yazınız.");
    else
        rule.from = quality::Month::of(start_->date()).first();
    const auto amount = [&](const AmountField &f) -> Decimal {
        QLineEdit *edit = amounts_.value(QString::fromLatin1(f.name));
        if (const QString e = number_->inputError(edit, f.decimals); !e.isEmpty()) {
            wrong << QStringLiteral("%1: %2").arg(captionOf(f), e);
            return Decimal(0, f.decimals);
        }
        const QVariant v = number_->editorValue(edit).value_or(QVariant());
        return v.isNull() ? Decimal(0, f.decimals)
                          : v.value<Decimal>().rescaled(f.decimals).value_or(Decimal());
    };
    // Same order and length as kAmounts; the 7 in the loop stands for both. A new amount needs an
    // entry in each.
    Decimal *targets[] = {&rule.baseFat,      &rule.baseProtein,  &rule.fatAbove,         &rule.fatBelow,
                          &rule.proteinAbove, &rule.proteinBelow, &rule.antibioticPenalty};
    for (int i = 0; i < 7; ++i)
        *targets[i] = amount(kAmounts[i]);
    // amount() has already turned a blank base into 0, so the raw text is needed to tell the two
    // apart. The other five may stay blank and mean zero.
    for (int i = 0; i < 2; ++i)
        if (amounts_.value(QString::fromLatin1(kAmounts[i].name))->text().trimmed().isEmpty())
            wrong << QStringLiteral("%1: bir değer yazınız.").arg(captionOf(kAmounts[i]));
    rule.antibiotic = static_cast<AntibioticPolicy>(antibiotic_->currentIndex());
    rule.note = note_->text().trimmed();
    for (int r = 0; r < classRows_->rowCount(); ++r) {
        HygieneClass c;
        c.name = classRows_->value(r, 0).toString().trimmed();
        for (int f : {1, 2}) {
            const auto v = toDecimal(classRows_->value(r, f));
            if (!v)
                continue;
            // 1000,5 is refused whether rescaling to no decimals fails or rounds it to a different
            // value. Two wrong limits in a row add the same sentence twice; save removes the
            // duplicate.
            if (!v->rescaled(0) || *v->rescaled(0) != *v)
                wrong << QStringLiteral("%1. hijyen sınıfının sınırları tam sayı olmalıdır.").arg(r + 1);
            else
                (f == 1 ? c.maxBacteria : c.maxSomatic) = v->integerPart();
        }
        const auto diff = toDecimal(classRows_->value(r, 3));
        const auto fitted = diff ? diff->rescaled(4) : std::optional<Decimal>(Decimal(0, 4));
        if (!fitted || *fitted != *diff)
            wrong << QStringLiteral("%1. hijyen sınıfının litre farkı en çok 4 ondalık haneyle yazılır.")
                         .arg(r + 1);
        else
            c.perLitre = *fitted;
        rule.classes.push_back(c);
    }
    return rule;
}

void TFrm_Kalite_Kurallari::addClass() {
    if (!classes_->commitEditor())
        return;
    classRows_->append();
    // The count is taken after the append, so with two classes present the new one is called "3.
    // Sınıf". Its limits are left blank, which means no limit until they are typed.
    classRows_->setValue(0, QStringLiteral("%1. Sınıf").arg(classRows_->rowCount()));
    classRows_->setValue(3, QVariant::fromValue(Decimal(0, 4)));
    classRows_->post();
    classes_->setFocus();
    classes_->focusCell(classRows_->rowCount() - 1, QStringLiteral("ADI"));
}

// Does not ask the user first, since only the local row goes; the database is not touched before
// save.
void TFrm_Kalite_Kurallari::removeClass() {
    if (classRows_->currentRow() < 0)
        return;
    classRows_->remove();
}

void TFrm_Kalite_Kurallari::save() {
    // formRule reads classRows_, not the open cell editor, so a value still being typed has to be
    // committed first.
    if (!classes_->commitEditor())
        return;
    QStringList wrong;
    const PricingRule rule = formRule(wrong);
    // checkRule also runs on a rule that formRule filled only in part, so the two may repeat each
    // other; removeDuplicates leaves each sentence once.
    wrong << quality::checkRule(rule);
    wrong.removeDuplicates();
    if (!wrong.isEmpty()) {
        MessageBox::warning(this, QStringLiteral("Kural kaydedilmedi:\n") + wrong.join(QLatin1Char('\n')));
        return;
    }
    TFrm_DataModule &dm = *context_.dm;
    fb::Transaction tr(dm.Database);
    // If addRule throws, the guard rolls back and the form keeps what was typed, because readRules
    // is not reached.
    fb::RollbackUnlessCommitted guard{tr};
    quality::addRule(dm.Database, tr, rule);
    tr.commit();
    // Moves the form on: when a rule for June, saved in May, is the latest, the form now proposes
    // July. The message below therefore takes its month from `rule`, the copy read before.
    readRules();
    MessageBox::information(this, QStringLiteral("%1 ayından başlayan kalite fiyat kuralı kaydedildi.")
                                      .arg(quality::Month::of(rule.from).title()));
}

void TFrm_Kalite_Kurallari::removeRule() {
    if (ruleRows_->currentRow() < 0)
        return;
    const QString title = ruleRows_->value(QStringLiteral("BASLANGIC")).toString();
    if (!MessageBox::confirmDelete(this,
                                   QStringLiteral("%1 ayından başlayan kural silinsin mi ?").arg(title)))
        return;
    TFrm_DataModule &dm = *context_.dm;
    fb::Transaction tr(dm.Database);
    fb::RollbackUnlessCommitted guard{tr};
    auto st = dm.Database.statement(QStringLiteral("delete from KALITE_KURAL where ID = :ID"), tr);
    st->setParam(QStringLiteral("ID"), ruleRows_->value(QStringLiteral("ID")));
    // If this throws, the guard rolls back, and list and form stay as they were because readRules
    // is skipped.
    st->execute(tr);
    tr.commit();
    readRules();
}

} // namespace lactora
