/*
 * Builds a tinted panel with one row per first step and shows it while a company lacks locations
 * or accounts. The constructor makes all rows once and leaves the panel hidden; showFor then
 * decides on each call what is seen. A click opens nothing here but emits stepChosen with the
 * step's key, and the receiver acts on it.
 */
#include "StartHint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lactora {

StartHint::StartHint(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("StartHint"));
    setFrameShape(QFrame::StyledPanel);
    // A child widget does not paint its own background by default; without this the colour set
    // below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 248, 214));
    setPalette(pal);
    title_ = new QLabel(this);
    QFont bold = font();
    bold.setBold(true);
    title_->setFont(bold);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(8, 6, 8, 6);
    l->setSpacing(2);
    l->addWidget(title_);
    const struct {
        QString key, text, button;
    } steps[] = {
        {kLocations, QStringLiteral("Köyleri ve toplama noktalarını tanımlayın:"),
         QStringLiteral("Tanımlar → Mevki Tanımla")},
        {kAccount, QStringLiteral("Üreticileri ekleyin:"), QStringLiteral("Hesap Ekle")},
        {kSettings, QStringLiteral("Kesinti oranlarını ve ondalıkları girin:"), QStringLiteral("Ayarlar")},
    };
    for (const auto &step : steps) {
        auto *row = new QWidget(this);
        // The count is read before the insert below, so the names run from StartHintStep1 to
        // StartHintStep3.
        auto *button = new QPushButton(step.button, row);
        // Not the key: the main window finds its own buttons by those names.
        button->setObjectName(QStringLiteral("StartHintStep%1").arg(buttons_.size() + 1));
        buttons_.insert(step.key, button);
        // The key is copied into the lambda because the steps array is gone once the constructor
        // returns.
        connect(button, &QPushButton::clicked, this, [this, key = step.key] { emit stepChosen(key); });
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->addWidget(new QLabel(step.text, row));
        rl->addWidget(button);
        rl->addStretch();
        l->addWidget(row);
        // This row alone is remembered, as it is the one that showFor hides by itself.
        if (step.key == kLocations)
            locationStep_ = row;
    }
    hide();
}

void StartHint::showFor(bool hasLocations, bool hasAccounts) {
    if (hasLocations && hasAccounts) {
        hide();
        return;
    }
    title_->setText(hasLocations ? QStringLiteral("Bu şirkette henüz hesap yok. Başlamak için:")
                                 : QStringLiteral("Bu şirkette henüz mevki ve hesap yok. Başlamak için:"));
    // With locations but no accounts, two rows remain: adding an account and the settings.
    locationStep_->setVisible(!hasLocations);
    show();
}

QString StartHint::title() const {
    return title_->text();
}

QPushButton *StartHint::stepButton(const QString &key) const {
    // An unknown key gives a null pointer.
    return buttons_.value(key);
}

} // namespace lactora
