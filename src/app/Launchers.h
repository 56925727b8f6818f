#pragma once

#include <QString>

namespace lactora {

class TFRMANAFORM;

// The windows each subsystem opens from the main window. Each returns false for a key it
// does not know: a menu item's text, or a button's object name ("BtnHesapEkle",
// "BtnAlisDegistir", "BtnAlisSil", "BtnSatisDegistir", "BtnSatisSil", "BtnToplamlar", "BtnGrafikler").
namespace launch {
bool masterData(TFRMANAFORM &main, const QString &key);
bool movements(TFRMANAFORM &main, const QString &key);
bool reports(TFRMANAFORM &main, const QString &key);
// "Yedekle", "Geri Yükle", "Yedekleme Ayarları".
bool backup(TFRMANAFORM &main, const QString &key);
// "e-Müstahsil Makbuzları".
bool emm(TFRMANAFORM &main, const QString &key);
// "Kalite Fiyat Kuralları", "Kalite Farkı", "Aylık Kalite Raporu".
bool quality(TFRMANAFORM &main, const QString &key);
} // namespace launch

} // namespace lactora
