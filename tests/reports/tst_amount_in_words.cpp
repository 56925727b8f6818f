/*
 * Checks how Tutar_Yaziyla spells an amount in Turkish words. Mode 0 gives lira and kuruş
 * together, mode 1 the lira part and mode 2 the kuruş part. The data rows fix the exact text,
 * including the spaces and the unit marks that stay when a part is zero, and one test repeats an
 * amount under several default locales.
 */
#include "reports/AmountInWords.h"

#include <QLocale>
#include <QtTest>

class AmountInWordsTest : public QObject {
    Q_OBJECT
private slots:
    void modeZero_data();
    void modeZero();
    void otherModes_data();
    void otherModes();
    void sameUnderAnyLocale();
};

void AmountInWordsTest::modeZero_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << 0.0 << ".TL / .Kr ";
    QTest::newRow("1") << 1.0 << "BİR.TL / .Kr ";
    QTest::newRow("15") << 15.0 << "ONBEŞ.TL / .Kr ";
    QTest::newRow("100") << 100.0 << "YÜZ.TL / .Kr ";
    QTest::newRow("200") << 200.0 << "İKİYÜZ.TL / .Kr ";
    // A thousands group of exactly one is spelled BİN without BİR, unlike a million, which keeps
    // it.
    QTest::newRow("1000") << 1000.0 << "BİN.TL / .Kr ";
    QTest::newRow("1001") << 1001.0 << "BİNBİR.TL / .Kr ";
    QTest::newRow("1500") << 1500.0 << "BİNBEŞYÜZ.TL / .Kr ";
    QTest::newRow("2000") << 2000.0 << "İKİBİN.TL / .Kr ";
    // BİR is dropped only when the whole group is 1; in 11 or 101 thousand it stays.
    QTest::newRow("11 000") << 11000.0 << "ONBİRBİN.TL / .Kr ";
    QTest::newRow("101 000") << 101000.0 << "YÜZBİRBİN.TL / .Kr ";
    QTest::newRow("1 000 000") << 1000000.0 << "BİRMİLYON.TL / .Kr ";
    QTest::newRow("1 001 000") << 1001000.0 << "BİRMİLYONBİN.TL / .Kr ";
    QTest::newRow("123.45") << 123.45 << "YÜZYİRMİÜÇ.TL / KIRKBEŞ.Kr ";
    // As a double this lies slightly below 1234.56, so cutting off the raw fraction times 100
    // would give 55 kuruş instead of 56.
    QTest::newRow("1234.56") << 1234.56 << "BİNİKİYÜZOTUZDÖRT.TL / ELLİALTI.Kr ";
    QTest::newRow("1 250 000.75") << 1250000.75 << "BİRMİLYONİKİYÜZELLİBİN.TL / YETMİŞBEŞ.Kr ";
    QTest::newRow("30.10") << 30.10 << "OTUZ.TL / ON.Kr ";
    QTest::newRow("7.07") << 7.07 << "YEDİ.TL / YEDİ.Kr ";
    QTest::newRow("0.50") << 0.50 << ".TL / ELLİ.Kr ";
    QTest::newRow("0.5 is tens of kuruş") << 0.5 << ".TL / ELLİ.Kr ";
    QTest::newRow("0.05") << 0.05 << ".TL / BEŞ.Kr ";
    // Digits after the second decimal are cut off, so 34 and not 35 kuruş.
    QTest::newRow("12.345 drops the third decimal") << 12.345 << "ONİKİ.TL / OTUZDÖRT.Kr ";
    QTest::newRow("12.999 is not rounded") << 12.999 << "ONİKİ.TL / DOKSANDOKUZ.Kr ";
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << ".TL / OTUZ.Kr ";
    QTest::newRow("-250") << -250.0 << "EKSİ İKİYÜZELLİ.TL / .Kr ";
    // The sign is spelled even when the lira part is zero and has no word.
    QTest::newRow("-0.40") << -0.40 << "EKSİ .TL / KIRK.Kr ";
    // Five full groups of three digits, still small enough for a double to hold exactly.
    QTest::newRow("largest in range")
        << 999999999999999.0
        << "DOKUZYÜZDOKSANDOKUZTRİLYONDOKUZYÜZDOKSANDOKUZMİLYARDOKUZYÜZDOKSANDOKUZMİLYON"
           "DOKUZYÜZDOKSANDOKUZBİNDOKUZYÜZDOKSANDOKUZ.TL / .Kr ";
}

void AmountInWordsTest::modeZero() {
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(Tutar_Yaziyla(0, amount), expected);
}

void AmountInWordsTest::otherModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1: lira only") << 1 << 1234.56 << "BİNİKİYÜZOTUZDÖRT.TL ";
    QTest::newRow("1: negative keeps minus") << 1 << -250.0 << "EKSİ İKİYÜZELLİ.TL ";
    QTest::newRow("1: zero") << 1 << 0.0 << ".TL ";
    QTest::newRow("2: kuruş only") << 2 << 1234.56 << "ELLİALTI.Kr ";
    // The kuruş part never carries the sign, whether the lira part is zero or not.
    QTest::newRow("2: minus belongs to lira") << 2 << -250.0 << ".Kr ";
    QTest::newRow("2: negative fraction") << 2 << -0.40 << "KIRK.Kr ";
    QTest::newRow("3: empty") << 3 << 1234.56 << "";
    QTest::newRow("-1: empty") << -1 << 1.0 << "";
}

void AmountInWordsTest::otherModes() {
    QFETCH(int, mode);
    QFETCH(double, amount);
    QFETCH(QString, expected);
    QCOMPARE(Tutar_Yaziyla(mode, amount), expected);
}

void AmountInWordsTest::sameUnderAnyLocale() {
    const QLocale saved;
    // Turkish and German use a decimal comma and English a point, so a conversion that goes
    // through the default locale would show up here.
    for (auto lang : {QLocale::Turkish, QLocale::German, QLocale::English}) {
        QLocale::setDefault(QLocale(lang));
        QCOMPARE(Tutar_Yaziyla(0, 1234.56), QString("BİNİKİYÜZOTUZDÖRT.TL / ELLİALTI.Kr "));
    }
    QLocale::setDefault(saved);
}

QTEST_MAIN(AmountInWordsTest)
#include "tst_amount_in_words.moc"
