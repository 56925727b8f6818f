#pragma once

#include <QDialog>
#include <QVariant>

class QWidget;

namespace lactora {

struct AppContext;

// The operations of the two movement panels of the main window, on the selected account
// and the lists' current rows.
namespace movements {

// The four kinds, by the table they live in and ISLEM.
enum class Kind { Purchase, Collection, Sale, Payment };
// The two lists: purchases and collections (ALIS), sales and payments (SATIS).
enum class Side { Purchase, Sale };

// "Tekli Alış", "Tahsilat", "Satış", "Ödeme": writes the new row, uncommitted, and opens its
// window. Refused with a message when no account is selected.
void newMovement(AppContext &context, Kind kind, QWidget *parent);
// "Değiştir": opens the window of the current row's kind; nothing for another kind.
void changeCurrent(AppContext &context, Side side, QWidget *parent);
// "Sil": deletes the current row after the question, committing at once.
void deleteCurrent(AppContext &context, Side side, QWidget *parent);

// The window of a kind over its entry dataset, which is open on the movement.
QDialog *createWindow(AppContext &context, Kind kind, QWidget *parent);
// Starts the new row of a kind in its entry dataset, as "Tekli Alış" and the like do,
// without opening the window. Nothing is done and false returned without an account.
bool startMovement(AppContext &context, Kind kind, const QVariant &account);

} // namespace movements
} // namespace lactora
