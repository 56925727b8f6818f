#pragma once

#include "AnalyserLine.h"
#include "AnalyserPortSettings.h"

#include <QGroupBox>
#include <QVector>

class QComboBox;

namespace lactora {

// The analyser as the settings window shows it: the serial port it is plugged into on this
// computer and its speed, and the company's layout of its lines: what separates the fields,
// the decimal mark, and which field stands in each place of the line ("(Yok)" ends the line).
class AnalyserFormatBox : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int kPlaces = 8;

    explicit AnalyserFormatBox(QWidget *parent = nullptr);

    void setFormat(const quality::AnalyserFormat &format);
    quality::AnalyserFormat format() const;
    // What is wrong with the layout chosen, one sentence each; empty when it is one.
    QStringList problems() const;

    // Where this computer's analyser is plugged in.
    void setPortSettings(const quality::AnalyserPortSettings &port);
    quality::AnalyserPortSettings portSettings() const;

    QComboBox *portChoice() const { return port_; }
    QComboBox *baudChoice() const { return baud_; }
    QComboBox *separatorChoice() const { return separator_; }
    QComboBox *decimalChoice() const { return decimal_; }
    QComboBox *placeChoice(int place) const { return places_.value(place); }
    // The boxes in their tab order.
    QList<QWidget *> tabOrder() const;

private:
    QComboBox *port_;
    QComboBox *baud_;
    QComboBox *separator_;
    QComboBox *decimal_;
    QVector<QComboBox *> places_;
};

} // namespace lactora
