#pragma once

#include <QVariant>
#include <optional>

class QWidget;

namespace lactora {

struct AppContext;

// The main window's account buttons. The account list is Tbl_Cari_Liste, the selected
// location the current row of Tbl_Mevki_Liste.
namespace accounts {

// "Hesap Ekle": starts a new account, written at once, and opens the card on it. Returns
// the account shown when the card was confirmed.
std::optional<QVariant> addAccount(AppContext &context, QWidget *parent);
// "Hesap Değiştir": opens the card on the selected account.
std::optional<QVariant> changeAccount(AppContext &context, QWidget *parent);
// "Hesap Sil": deletes the selected account after the question, unless it has movements.
void deleteAccount(AppContext &context, QWidget *parent);

} // namespace accounts
} // namespace lactora
