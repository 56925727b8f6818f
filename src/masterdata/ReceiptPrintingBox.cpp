/*
 * Shows one row of controls for each kind of receipt and moves the settings between them and the
 * store found through programDir_. The constructor fills the controls from the stored settings and
 * files them in three hashes under kind.name. chosen() turns a row of controls back into settings,
 * and problem() and save() both build on it. save() does not call problem(), so checking first is
 * up to the caller.
 */
#include "ReceiptPrintingBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>

namespace lactora {

namespace {
const QString kA4 = QStringLiteral("A4");
// Both the text shown in the paper box and the value chosen() compares with to set roll80.
const QString kRoll = QStringLiteral("80 mm rulo");
} // namespace

ReceiptPrintingBox::ReceiptPrintingBox(const QString &programDir, QWidget *parent)
    : QGroupBox(QStringLiteral(" Fiş Yazdırma "), parent), programDir_(programDir) {
    setObjectName(QStringLiteral("gbFisYazdirma"));
    auto *grid = new QGridLayout(this);
    QFont bold = font();
    bold.setBold(true);
    int column = 0;
    for (const char *caption : {"Fiş", "Kâğıt", "Yazıcı", ""}) {
        auto *head = new QLabel(QString::fromUtf8(caption), this);
        head->setFont(bold);
        grid->addWidget(head, 0, column++);
    }
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    int row = 1;
    for (const settings::ReceiptKind &kind : settings::receiptKinds()) {
        const settings::ReceiptSettings s = settings::readReceiptSettings(programDir_, kind.name);
        auto *paper = new QComboBox(this);
        paper->setObjectName(QStringLiteral("cbKagit_") + kind.name);
        paper->addItems({kA4, kRoll});
        // The index follows the order of addItems() above: 0 is A4, 1 is the roll.
        paper->setCurrentIndex(s.roll80 ? 1 : 0);
        auto *printer = new QComboBox(this);
        printer->setObjectName(QStringLiteral("cbYazici_") + kind.name);
        // A printer not installed here may be typed, for a computer it is meant for.
        printer->setEditable(true);
        // Typed text stays in the edit field, where currentText() finds it, and is not added to
        // the list.
        printer->setInsertPolicy(QComboBox::NoInsert);
        printer->addItem(QString());
        printer->addItems(printers);
        printer->lineEdit()->setPlaceholderText(QStringLiteral("Önizlemede seçilir"));
        // Set after the items, because filling an empty combo box selects its first entry. A
        // stored printer missing from the list still shows.
        printer->setEditText(s.printer);
        printer->setMinimumWidth(180);
        auto *direct = new QCheckBox(QStringLiteral("Doğrudan Yazdır"), this);
        direct->setObjectName(QStringLiteral("chkDogrudan_") + kind.name);
        direct->setChecked(s.direct);
        direct->setToolTip(QStringLiteral("Fiş önizleme gösterilmeden seçilen yazıcıya gönderilir."));
        grid->addWidget(new QLabel(kind.caption + QStringLiteral(" :"), this), row, 0);
        grid->addWidget(paper, row, 1);
        grid->addWidget(printer, row, 2);
        grid->addWidget(direct, row, 3);
        paper_.insert(kind.name, paper);
        printer_.insert(kind.name, printer);
        direct_.insert(kind.name, direct);
        ++row;
    }
    grid->setColumnStretch(2, 1);
}

// The name must come from receiptKinds(), as the hashes hold no controls for others. A printer
// name of spaces alone is trimmed to an empty one.
settings::ReceiptSettings ReceiptPrintingBox::chosen(const QString &receipt) const {
    settings::ReceiptSettings s;
    s.roll80 = paper_.value(receipt)->currentText() == kRoll;
    s.printer = printer_.value(receipt)->currentText().trimmed();
    s.direct = direct_.value(receipt)->isChecked();
    return s;
}

QString ReceiptPrintingBox::problem() const {
    for (const settings::ReceiptKind &kind : settings::receiptKinds()) {
        const settings::ReceiptSettings s = chosen(kind.name);
        // An empty printer is a problem only with direct printing. The first kind that fails ends
        // the search.
        if (s.direct && s.printer.isEmpty())
            return QStringLiteral("%1 doğrudan yazdırılacaksa bir yazıcı seçiniz.").arg(kind.caption);
    }
    return {};
}

bool ReceiptPrintingBox::save() const {
    bool ok = true;
    for (const settings::ReceiptKind &kind : settings::receiptKinds()) {
        const settings::ReceiptSettings s = chosen(kind.name);
        // Unchanged kinds are not written. The write stands left of &&, so a failure does not stop
        // later ones: if the first fails and the second succeeds, both were tried and the result
        // is false.
        if (s != settings::readReceiptSettings(programDir_, kind.name))
            ok = settings::writeReceiptSettings(programDir_, kind.name, s) && ok;
    }
    return ok;
}

} // namespace lactora
