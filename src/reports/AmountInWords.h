#pragma once

#include <QString>

// The amount written out in Turkish capitals for receipts.
// mode 0: lira and kuruş ("BİN.TL / ELLİ.Kr "), 1: lira only ("BİN.TL "), 2: kuruş only ("ELLİ.Kr "),
// any other mode: empty text. Kuruş digits beyond the second are dropped, not rounded.
QString Tutar_Yaziyla(int mode, double amount);
