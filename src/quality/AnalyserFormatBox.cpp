/*
 * Shows an analyser's line layout and port settings as combo boxes and turns the choices back into
 * the two structures. Apart from the port name, which is plain text, the boxes carry their value
 * as item data, and reading back uses that data, not the caption. The place boxes are read in
 * order up to the first "(Yok)", so problems() has to look for gaps itself before it asks the
 * format for its own faults.
 */
#include "AnalyserFormatBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSerialPortInfo>

namespace lactora {

using quality::AnalyserField;

namespace {

// The first entry doubles as the fallback: setFormat() shows the semicolon when a format's
// separator is not in this table.
const std::pair<QChar, const char *> kSeparators[] = {{u';', "Noktalı virgül ( ; )"},
                                                      {u',', "Virgül ( , )"},
                                                      {u'\t', "Sekme"},
                                                      {u' ', "Boşluk"},
                                                      {u'|', "Dikey çizgi ( | )"}};

} // namespace

AnalyserFormatBox::AnalyserFormatBox(QWidget *parent) : QGroupBox(QStringLiteral("Analizör Satırı"), parent) {
    setObjectName(QStringLiteral("gbAnalizor"));
    port_ = new QComboBox(this);
    port_->setObjectName(QStringLiteral("cbAnalizorPort"));
    // Editable so that a port the system does not list at the moment can still be typed or kept.
    port_->setEditable(true);
    port_->setToolTip(QStringLiteral("Boş bırakılırsa bu bilgisayarda analizör kullanılmaz."));
    port_->addItem(QString());
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        port_->addItem(info.systemLocation());
    baud_ = new QComboBox(this);
    baud_->setObjectName(QStringLiteral("cbAnalizorHiz"));
    for (int b : quality::analyserBauds())
        baud_->addItem(QString::number(b), b);
    separator_ = new QComboBox(this);
    separator_->setObjectName(QStringLiteral("cbAnalizorAyirac"));
    // The character is stored as a QString because setFormat() searches with a QString; both sides
    // have to use the same type for findData() to match.
    for (const auto &[c, text] : kSeparators)
        separator_->addItem(QString::fromUtf8(text), QString(c));
    decimal_ = new QComboBox(this);
    decimal_->setObjectName(QStringLiteral("cbAnalizorOndalik"));
    decimal_->addItem(QStringLiteral("Virgül ( 3,65 )"), QStringLiteral(","));
    decimal_->addItem(QStringLiteral("Nokta ( 3.65 )"), QStringLiteral("."));
    auto *layout = new QGridLayout(this);
    int row = 0;
    for (const auto &[caption, box] :
         {std::pair{"Bağlantı Noktası :", port_}, std::pair{"Hız (baud) :", baud_},
          std::pair{"Alan Ayırıcı :", separator_}, std::pair{"Ondalık İşareti :", decimal_}}) {
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(box);
        layout->addWidget(label, row, 0);
        layout->addWidget(box, row++, 1, 1, 3);
    }
    layout->addWidget(new QLabel(QStringLiteral("Satırdaki alanlar, sırasıyla:"), this), row++, 0, 1, 4);
    // Two places share a grid row, each with a label and a box. For i = 5 the row offset is 5 / 2
    // = 2 and the label goes to column 1 * 2 = 2, its box to column 3.
    for (int i = 0; i < kPlaces; ++i) {
        auto *c = new QComboBox(this);
        c->setObjectName(QStringLiteral("cbAnalizorAlan%1").arg(i + 1));
        // -1 lies outside the enum and marks the end of the line; format() and problems() test for
        // a negative value. It has to stay the first item, since setFormat() selects index 0 for
        // unused places.
        c->addItem(QStringLiteral("(Yok)"), -1);
        // Relies on Ignored being the last enum value, so that every field gets an item.
        for (int f = 0; f <= static_cast<int>(AnalyserField::Ignored); ++f)
            c->addItem(quality::fieldCaption(static_cast<AnalyserField>(f)), f);
        c->setToolTip(QStringLiteral("Satırın %1. alanı").arg(i + 1));
        places_ << c;
        auto *label = new QLabel(QStringLiteral("%1.").arg(i + 1), this);
        label->setBuddy(c);
        layout->addWidget(label, row + i / 2, (i % 2) * 2);
        layout->addWidget(c, row + i / 2, (i % 2) * 2 + 1);
    }
    // Runs last because it touches the separator, decimal and place boxes. The default format has
    // six fields, which leaves places 7 and 8 at "(Yok)".
    setFormat(quality::AnalyserFormat{});
}

// An unknown separator or decimal mark gives -1 from findData() and is raised to the first item.
// Fields beyond the eighth have no box and are not shown.
void AnalyserFormatBox::setFormat(const quality::AnalyserFormat &format) {
    separator_->setCurrentIndex(std::max(0, separator_->findData(QString(format.separator))));
    decimal_->setCurrentIndex(std::max(0, decimal_->findData(QString(format.decimalMark))));
    for (int i = 0; i < kPlaces; ++i)
        places_[i]->setCurrentIndex(
            i < format.fields.size() ? places_[i]->findData(static_cast<int>(format.fields[i])) : 0);
}

void AnalyserFormatBox::setPortSettings(const quality::AnalyserPortSettings &port) {
    // On an editable box this sets the text even when no item matches, so a saved port stays
    // visible while its device is unplugged.
    port_->setCurrentText(port.port);
    baud_->setCurrentIndex(std::max(0, baud_->findData(port.baud)));
}

quality::AnalyserPortSettings AnalyserFormatBox::portSettings() const {
    return {port_->currentText().trimmed(), baud_->currentData().toInt()};
}

quality::AnalyserFormat AnalyserFormatBox::format() const {
    quality::AnalyserFormat f;
    f.separator = separator_->currentData().toString().at(0);
    f.decimalMark = decimal_->currentData().toString().at(0);
    // A new format starts with the usual six fields; without clearing, the chosen ones would be
    // added after them.
    f.fields.clear();
    for (QComboBox *c : places_) {
        const int field = c->currentData().toInt();
        // Fat, "(Yok)", Protein yields Fat alone; what follows the gap is dropped here and
        // reported by problems().
        if (field < 0)
            break;
        f.fields << static_cast<AnalyserField>(field);
    }
    return f;
}

QStringList AnalyserFormatBox::problems() const {
    QStringList wrong;
    bool ended = false;
    for (QComboBox *c : places_) {
        const bool none = c->currentData().toInt() < 0;
        // A field after a "(Yok)" is a gap. One sentence covers it however many fields follow,
        // hence the break.
        if (ended && !none) {
            wrong << QStringLiteral("Analizör satırının alanları arasında \"(Yok)\" olamaz; satır ilk "
                                    "\"(Yok)\" ile biter.");
            break;
        }
        ended = ended || none;
    }
    for (const QString &p : format().problems())
        wrong << QStringLiteral("Analizör satırı: %1").arg(p);
    return wrong;
}

QList<QWidget *> AnalyserFormatBox::tabOrder() const {
    QList<QWidget *> order{port_, baud_, separator_, decimal_};
    for (QComboBox *c : places_)
        order << c;
    return order;
}

} // namespace lactora
