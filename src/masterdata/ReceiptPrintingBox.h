#pragma once

#include "ReceiptSettings.h"

#include <QGroupBox>
#include <QHash>

class QCheckBox;
class QComboBox;

namespace lactora {

// "Fiş Yazdırma" in the definitions window: per kind of receipt the paper (A4 or an 80 mm
// roll), the printer and "Doğrudan Yazdır" (to that printer without the preview). These
// belong to the computer, so they are kept beside the program, not in the company.
class ReceiptPrintingBox : public QGroupBox {
    Q_OBJECT
public:
    ReceiptPrintingBox(const QString &programDir, QWidget *parent = nullptr);

    QComboBox *paperBox(const QString &receipt) const { return paper_.value(receipt); }
    QComboBox *printerBox(const QString &receipt) const { return printer_.value(receipt); }
    QCheckBox *directBox(const QString &receipt) const { return direct_.value(receipt); }
    settings::ReceiptSettings chosen(const QString &receipt) const;

    // What is wrong with the choices, in Turkish; empty when they can be kept.
    QString problem() const;
    // Keeps the choices; false when the file could not be written.
    bool save() const;

private:
    QString programDir_;
    QHash<QString, QComboBox *> paper_;
    QHash<QString, QComboBox *> printer_;
    QHash<QString, QCheckBox *> direct_;
};

} // namespace lactora
