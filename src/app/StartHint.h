#pragma once

#include <QFrame>
#include <QHash>

class QLabel;
class QPushButton;

namespace lactora {

// What a company without locations or accounts shows above its empty lists: what to do
// first, each step with a button to the window that does it. It hides itself once there is
// data.
class StartHint : public QFrame {
    Q_OBJECT
public:
    // The steps' keys: the main window's action names.
    static inline const QString kLocations = QStringLiteral("Mevki Tanımla");
    static inline const QString kAccount = QStringLiteral("BtnHesapEkle");
    static inline const QString kSettings = QStringLiteral("BtnAyarlar");

    explicit StartHint(QWidget *parent = nullptr);

    // Shows the steps still to take, or nothing when the company has both.
    void showFor(bool hasLocations, bool hasAccounts);
    QString title() const;
    // The button of a step, by its key.
    QPushButton *stepButton(const QString &key) const;

signals:
    void stepChosen(const QString &key);

private:
    QLabel *title_;
    QWidget *locationStep_ = nullptr;
    QHash<QString, QPushButton *> buttons_;
};

} // namespace lactora
