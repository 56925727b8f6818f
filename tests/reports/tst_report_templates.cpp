// Fills every shipped template with sample rows and checks what a reader of the printout would see.
#include "TestSupport.h"
#include "reports/AmountInWords.h"

using namespace rpt;

namespace {

// Points into the source tree through a path fixed at compile time, so the tests read the
// templates kept there and not an installed copy.
QString templatePath(const QString &name) {
    return QStringLiteral(LACTORA_SOURCE_DIR "/templates/") + name;
}

// The three field lists are matched to their rows by position alone: value n of a row belongs to
// name n. A column added or moved here needs the same change in the row builders or in the
// fixture's company row.
const QStringList kFirmaFields = {
    "ID", "FIRMA_KODU", "UNVANI",    "ADRES_1", "ADRES_2", "POSTA_KODU",    "ILCE",
    "IL", "TELEFON_1",  "TELEFON_2", "FAKS",    "GSM",     "VERGI_DAIRESI", "VERGI_NO"};
const QStringList kAlisFields = {
    "ID",          "ISLEM",       "TARIH",      "EVRAK_NO",       "CARI_KART_ID", "STOK_KART_ID", "MIKTAR",
    "BIRIM",       "BIRIM_FIYAT", "TUTAR",      "NOTLAR",         "ACIKLAMA",     "STOPAJ",       "BORSA",
    "FON",         "BAGKUR",      "SSDF",       "DIGER",          "STOPAJ_ORAN",  "BORSA_ORAN",   "FON_ORAN",
    "BAGKUR_ORAN", "SSDF_ORAN",   "DIGER_ORAN", "KESINTI_TOPLAM", "GENEL_TOPLAM", "STOK_ADI",     "UNVANI",
    "ADRES_1",     "ADRES_2",     "PR_NAME"};
// Not a subset of the purchase order: ISLEM comes twelfth here and second there, and ACIKLAMA
// stands before NOTLAR, so a row built for one list cannot be used with the other.
const QStringList kSatisFields = {"ID",      "TARIH",   "EVRAK_NO",    "CARI_KART_ID", "STOK_KART_ID",
                                  "MIKTAR",  "BIRIM",   "BIRIM_FIYAT", "TUTAR",        "ACIKLAMA",
                                  "NOTLAR",  "ISLEM",   "UNVANI",      "ADRES_1",      "ADRES_2",
                                  "PR_NAME", "STOK_ADI"};

QVariantList purchase(int id, const QString &name, double qty, double price, double net, int islem = 1) {
    const double amount = std::round(qty * price * 100) / 100;
    // Multiplying by the percentage gives the deduction in hundredths, so one rounding and a
    // division by 100 yield whole kuruş: 3193.88 * 2 = 6387.76, rounded to 6388, is 63.88. The
    // rates must agree with the 2.0 and 0.2 stored further down the row.
    const double stopaj = std::round(amount * 2) / 100, borsa = std::round(amount * 0.2) / 100;
    return {id,
            islem,
            QDate(2024, 3, 5),
            QStringLiteral("A-%1").arg(id),
            7,
            1,
            qty,
            "LT",
            price,
            money(amount),
            QString(),
            "Sabah sütü",
            money(stopaj),
            money(borsa),
            money(0),
            money(0),
            money(0),
            money(0),
            2.0,
            0.2,
            0.0,
            0.0,
            0.0,
            0.0,
            money(stopaj + borsa),
            money(net),
            "İnek Sütü",
            name,
            "Çarşı Mah. 5",
            "Kat 2",
            "Aköy"};
}

// Builds one row in the order of kSatisFields. The quantity is fixed at 3 and the unit price
// derived from the amount, so the line adds up: 450 gives 3 KG at 150.
QVariantList sale(int id, const QString &name, double amount, int islem) {
    return {id,
            QDate(2024, 4, 1),
            QStringLiteral("S-%1").arg(id),
            7,
            2,
            3.0,
            "KG",
            amount / 3,
            money(amount),
            "Yem satışı",
            QString(),
            islem,
            name,
            "Pazar Sok. 1",
            QString(),
            "Beyköy",
            "Süt Yemi"};
}

// One report with the company already filled in. A test binds its own sources and callback first,
// then calls run(), and reads text() or the prepared pages after that. Each test, and each
// template in the loading test, takes a new one, so no binding carries over.
class Fixture {
public:
    // The report is handed a pointer to this source. Members are destroyed in reverse order, so
    // declaring it before the report keeps it alive as long as the report.
    MemoryDataSource firma{
        kFirmaFields,
        {{1, "F1", "Keta Süt Ürünleri Ltd. Şti.", "Sanayi Cad. 12", "Organize Bölge", "34000", "Merkez",
          "Kars", "0474 123 45 67", "", "", "", "Kars V.D.", "1234567890"}}};
    Report report;
    QString error;

    // Loads and prepares one template, and counts a warning raised during preparation as a failure
    // even when prepare() itself succeeds. The reason is left in error for the caller's message.
    // Warnings given while loading are not collected, since the handler is installed after that
    // step.
    bool run(const QString &name) {
        report.setDataSource("Fr_Firma", &firma);
        if (!report.loadFromFile(templatePath(name), &error))
            return false;
        QList<QByteArray> warnings;
        // qInstallMessageHandler takes a plain function pointer, so the lambda may not capture
        // anything; a static pointer is how it reaches the local list.
        static QList<QByteArray> *sink = nullptr;
        sink = &warnings;
        const auto previous =
            qInstallMessageHandler([](QtMsgType t, const QMessageLogContext &, const QString &m) {
                // Messages of other types are dropped while this handler is in place, because
                // nothing is passed on to the previous one.
                if (t == QtWarningMsg && sink)
                    sink->append(m.toUtf8());
            });
        const bool ok = report.prepare(&error);
        // The old handler comes back before any return below, so messages from the rest of the
        // test take their usual way again.
        qInstallMessageHandler(previous);
        // The list ends with this call, and the static pointer must not go on pointing at it.
        sink = nullptr;
        if (!warnings.isEmpty()) {
            // Replaces an error that prepare() may have set; the warnings are what the test then
            // reports.
            error = "warnings: " + QString::fromUtf8(warnings.join("\n"));
            return false;
        }
        return ok;
    }
    QString text() const { return report.prepared().allText(); }
};

// Stops at the first missing text and prints the whole report with it. QVERIFY2 returns from this
// helper only, so the checks after the call still run in a test that has already failed.
void verifyAll(const QString &text, const QStringList &expected) {
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable("missing \"" + e + "\" in:\n" + text));
}

} // namespace

// Each test sets up its own sources and fixture, so these can run alone or in another order. Slots
// ending in _data supply the rows for the test of the same name, which runs once per row.
class TemplatesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerTestDecimal(); }
    void allThirteenLoad();
    void purchaseReceipt();
    void saleReceipt();
    void collectionAndPaymentReceipts_data();
    void collectionAndPaymentReceipts();
    void bulkPurchaseReceipt();
    void rollReceipts_data();
    void rollReceipts();
    void accountStatement();
    void generalStatusReport();
    void accountAndBalanceLists_data();
    void accountAndBalanceLists();
    void monthlyTotals_data();
    void monthlyTotals();
};

// Binds the company and nothing else, so each template must also prepare without its other sources
// and without a warning. The 80 mm receipts and the account statement are not in this list; their
// own tests load them.
void TemplatesTest::allThirteenLoad() {
    const QStringList names = {"Alis_Fisi.fr3",
                               "Satis_Fisi.fr3",
                               "Tahsilat_Makbuzu.fr3",
                               "Tediye_Makbuzu.fr3",
                               "Toplu_Alis_Fisi.fr3",
                               "1.fr3",
                               "2.fr3",
                               "3.fr3",
                               "4.fr3",
                               "5.fr3",
                               "6.fr3",
                               "7.fr3",
                               "8.fr3"};
    for (const QString &n : names) {
        Fixture f;
        // Answers every variable with an empty text, so a template that asks for an amount in
        // words does not meet an unknown name.
        f.report.setVariableCallback([](const QString &, QVariant &value) {
            value = QString();
            return true;
        });
        QVERIFY2(f.run(n), qPrintable(n + ": " + f.error));
        // The report has to remember the full path it was loaded from, not the bare name.
        QCOMPARE(f.report.fileName(), templatePath(n));
    }
}

void TemplatesTest::purchaseReceipt() {
    Fixture f;
    // The entry dataset holds other purchases too; the receipt shows the current one only.
    MemoryDataSource alis(
        kAlisFields,
        {purchase(16, "Başka Üretici", 10, 12.75, 120), purchase(17, "Ayşe Çiftçi", 250.5, 12.75, 3123.61)},
        1);
    f.report.setDataSource("Fr_RU", &alis);
    QVERIFY2(f.run("Alis_Fisi.fr3"), qPrintable(f.error));
    QCOMPARE(f.report.prepared().pageCount(), 1);
    const QString t = f.text();
    // Besides the labels, this fixes the number formats: amounts with a dot for thousands and two
    // decimals after a comma, the quantity without padding zeros (250,5), and rates with the
    // percent sign in front.
    verifyAll(t, {"Keta Süt Ürünleri Ltd. Şti.",
                  "Sanayi Cad. 12 Organize Bölge",
                  "Merkez / Kars",
                  "Vergi Dairesi: Kars V.D.   Vergi No: 1234567890",
                  "ALIŞ FİŞİ",
                  "Ayşe Çiftçi",
                  "A-17",
                  "05.03.2024",
                  "İnek Sütü",
                  "250,5",
                  "12,75",
                  "3.193,88",
                  "%2",
                  "63,88",
                  "%0,2",
                  "6,39",
                  "70,27",
                  "NET ÖDENECEK TUTAR",
                  "3.123,61",
                  "Sabah sütü",
                  "Teslim Eden (Üretici)",
                  "Teslim Alan"});
    QVERIFY(!t.contains("Başka Üretici"));
}

void TemplatesTest::saleReceipt() {
    Fixture f;
    MemoryDataSource satis(kSatisFields, {sale(5, "Bekir Yılmaz", 450, 1)});
    f.report.setDataSource("Fr_RU", &satis);
    QVERIFY2(f.run("Satis_Fisi.fr3"), qPrintable(f.error));
    verifyAll(f.text(),
              {"SATIŞ FİŞİ", "Bekir Yılmaz", "Süt Yemi", "01.04.2024", "TOPLAM TUTAR", "450,00", "S-5"});
}

void TemplatesTest::collectionAndPaymentReceipts_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("title");
    QTest::newRow("collection") << "Tahsilat_Makbuzu.fr3"
                                << "Tahsilat_Yaziyla"
                                << "TAHSİLAT MAKBUZU";
    QTest::newRow("payment") << "Tediye_Makbuzu.fr3"
                             << "Tediye_Yaziyla"
                             << "TEDİYE MAKBUZU";
}

// The two receipts differ in template, title and the variable they ask for; the row and the rest
// of the expected text are the same.
void TemplatesTest::collectionAndPaymentReceipts() {
    QFETCH(QString, file);
    QFETCH(QString, variable);
    QFETCH(QString, title);
    Fixture f;
    MemoryDataSource rows(kSatisFields, {sale(9, "Cemile Kaya", 1234.56, 2)});
    f.report.setDataSource("Fr_RU", &rows);
    // As the host answers: the amount in words of the entry dataset's current "Tutar".
    f.report.setVariableCallback([&](const QString &name, QVariant &value) {
        // Returning false tells the report that the name was not answered. Accepting every name
        // would hide a template that asks for the wrong variable.
        if (name.compare(variable, Qt::CaseInsensitive) != 0)
            return false;
        // The row is looked up when the report asks, not when the callback is set. The column is
        // named TUTAR in the field list, so this also relies on fieldIndex ignoring letter case.
        value = Tutar_Yaziyla(0, rows.value(rows.currentRow(), rows.fieldIndex("Tutar")).toDouble());
        return true;
    });
    QVERIFY2(f.run(file), qPrintable(f.error));
    verifyAll(f.text(), {title, "Cemile Kaya", "1.234,56 TL", "Yalnız:", "BİNİKİYÜZOTUZDÖRT.TL / ELLİALTI.Kr",
                         "Ödeyen"});
}

// The receipts for an 80 mm thermal roll: the same data as on A4, within 72 mm of print
// width, on one page cut where the receipt ends.
void TemplatesTest::rollReceipts_data() {
    QTest::addColumn<QString>("file");
    // Chooses both the field list and the row builder, which have to go together. The islem column
    // reaches sale rows only; the purchase row keeps its default of 1.
    QTest::addColumn<bool>("purchaseSide");
    QTest::addColumn<int>("islem");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("purchase") << "Alis_Fisi_80mm.fr3" << true << 1
                              << QStringList{"Keta Süt Ürünleri Ltd. Şti.",
                                             "ALIŞ FİŞİ",
                                             "Ayşe Çiftçi",
                                             "A-17",
                                             "05.03.2024",
                                             "İnek Sütü",
                                             "250,5 LT",
                                             "12,75",
                                             "3.193,88",
                                             "Stopaj %2:",
                                             "63,88",
                                             "Borsa %0,2:",
                                             "6,39",
                                             "70,27",
                                             "NET TUTAR:",
                                             "3.123,61",
                                             "Sabah sütü",
                                             "Aköy"};
    QTest::newRow("sale") << "Satis_Fisi_80mm.fr3" << false << 1
                          << QStringList{"SATIŞ FİŞİ",    "Cemile Kaya", "Süt Yemi", "01.04.2024", "3 KG",
                                         "TOPLAM TUTAR:", "1.234,56",    "S-9",      "Beyköy"};
    // The amount in words is checked in two pieces, so a line break between them on the narrow
    // paper does not matter.
    QTest::newRow("collection") << "Tahsilat_Makbuzu_80mm.fr3" << false << 2
                                << QStringList{"TAHSİLAT MAKBUZU", "Cemile Kaya",          "1.234,56 TL",
                                               "Yalnız:",          "BİNİKİYÜZOTUZDÖRT.TL", "ELLİALTI.Kr",
                                               "Tahsil Eden"};
    QTest::newRow("payment") << "Tediye_Makbuzu_80mm.fr3" << false
                             << 2 << QStringList{"TEDİYE MAKBUZU", "Cemile Kaya",          "1.234,56 TL",
                                                 "Yalnız:",        "BİNİKİYÜZOTUZDÖRT.TL", "ELLİALTI.Kr",
                                                 "Ödeyen"};
}

void TemplatesTest::rollReceipts() {
    QFETCH(QString, file);
    QFETCH(bool, purchaseSide);
    QFETCH(int, islem);
    QFETCH(QStringList, expected);
    Fixture f;
    // The purchase is the one from the A4 test and the sale has the same amount as the A4 payment
    // receipts, so both paper sizes are held to the same figures.
    MemoryDataSource rows(purchaseSide ? kAlisFields : kSatisFields,
                          {purchaseSide ? purchase(17, "Ayşe Çiftçi", 250.5, 12.75, 3123.61)
                                        : sale(9, "Cemile Kaya", 1234.56, islem)});
    f.report.setDataSource("Fr_RU", &rows);
    f.report.setVariableCallback([&](const QString &name, QVariant &value) {
        // Matching the ending serves both the collection and the payment variable with one
        // callback.
        if (!name.endsWith("_Yaziyla", Qt::CaseInsensitive))
            return false;
        value = Tutar_Yaziyla(0, rows.value(0, rows.fieldIndex("TUTAR")).toDouble());
        return true;
    });
    QVERIFY2(f.run(file), qPrintable(f.error));
    const PreparedReport &r = f.report.prepared();
    QCOMPARE(r.pageCount(), 1);
    QCOMPARE(r.page(0).paperMm().width(), 80.0);
    // Cut after the content: far shorter than the page height the template names.
    QVERIFY2(r.page(0).paperMm().height() < 160 && r.page(0).paperMm().height() > 60,
             qPrintable(QString::number(r.page(0).paperMm().height())));
    double bottom = 0;
    for (const PreparedItem &item : r.page(0).items()) {
        // With 4 mm left free on each side, 72 of the 80 mm remain for printing. Half a pixel is
        // allowed for rounding in the conversion from millimetres.
        QVERIFY2(item.rect.left() >= mmToPx(4) - 0.5 && item.rect.right() <= mmToPx(76) + 0.5,
                 qPrintable(item.text));
        // Keeps the lowest edge of all items, because the items need not come in order from top to
        // bottom.
        bottom = std::max(bottom, item.rect.bottom());
    }
    // The cut may not go through the last item, so the paper must reach at least as far down as
    // the content.
    QVERIFY(mmToPx(r.page(0).paperMm().height()) >= bottom);
    verifyAll(f.text(), expected);
}

// "Hesap Ekstresi": the balance brought forward, the movements with their running balance,
// the period's sums and the closing balance.
void TemplatesTest::accountStatement() {
    // The figures form a chain: 1500 brought forward plus 980 for the purchase (1000 less 20)
    // makes 2480, less the payment of 1130 makes 1350. The period's sum is 980 - 1130 = -150, and
    // 1500 - 150 gives the same closing balance.
    Fixture f;
    MemoryDataSource account({"ID", "UNVANI", "TEL_NO_1", "GSM_NO"},
                             {{7, "Ayşe Çiftçi", "0474 1", "(532) 111"}});
    const QStringList fields = {"ISLEM",    "ISLEM_ADI", "ID",     "TARIH",       "SAAT",     "EVRAK_NO",
                                "ACIKLAMA", "STOK_ADI",  "MIKTAR", "BIRIM_FIYAT", "TUTAR",    "KESINTI",
                                "ALACAK",   "BORC",      "NET",    "BAKIYE",      "DEVREDEN", "DONEM_TOPLAM",
                                "KAPANIS",  "BASLANGIC", "BITIS"};
    // One movement lies on the first day and one on the last, so both ends of the period appear in
    // the list.
    const QDate t1(2024, 3, 1), t2(2024, 3, 31);
    // These five values fill the last five fields, DEVREDEN to BITIS.
    const QVariantList tail = {money(1500), money(-150), money(1350), t1, t2};
    // Appends the period's values to each row, so they can be read whichever row is current. The
    // list is taken by value, and << with another list adds its elements one by one, which brings
    // 16 values up to the 21 fields.
    auto row = [&](QVariantList r) { return r << tail; };
    MemoryDataSource rows(
        fields,
        {row({0, "Devreden Bakiye", QVariant(), t1, QVariant(), QVariant(), QVariant(), QVariant(),
              QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
              money(1500)}),
         row({1, "Alış", 5, QDate(2024, 3, 1), QTime(7, 30), "A-5", "Sabah sütü", "İnek Sütü", 100.0, 10.0,
              money(1000), money(20), money(980), QVariant(), money(980), money(2480)}),
         row({4, "Ödeme", 6, QDate(2024, 3, 31), QTime(18, 5), "T-1", "Süt parası", QVariant(), QVariant(),
              QVariant(), money(1130), QVariant(), QVariant(), money(1130), money(-1130), money(1350)})});
    f.report.setDataSource("Fr_R", &account);
    f.report.setDataSource("Fr_RU", &rows);
    QVERIFY2(f.run("Hesap_Ekstresi.fr3"), qPrintable(f.error));
    verifyAll(f.text(), {"HESAP EKSTRESİ", "Ayşe Çiftçi", "Dönem: 01.03.2024 - 31.03.2024", "Devreden Bakiye",
                         "1.500,00", "01.03.2024", "07:30", "Alış", "980,00", "2.480,00", "31.03.2024",
                         "18:05", "Ödeme", "1.130,00", "Dönem Toplamı", "-150,00", "Kapanış Bakiyesi",
                         "1.350,00", "Sayfa 1 / 1"});
}

// Purchases of 100 to 103 at 10 give amounts from 1000 to 1030, and nets from 980 to 983 are
// passed along. The different figures let the checks tell the first receipt from the last.
void TemplatesTest::bulkPurchaseReceipt() {
    Fixture f;
    MemoryDataSource batch(kAlisFields);
    const QStringList names = {"Ali Demir", "Ayşe Çiftçi", "Bekir Yılmaz", "Cemal Öztürk"};
    for (int i = 0; i < names.size(); ++i)
        batch.addRow(purchase(30 + i, names[i], 100 + i, 10, 980 + i));
    f.report.setDataSource("Fr_RU", &batch);
    QVERIFY2(f.run("Toplu_Alis_Fisi.fr3"), qPrintable(f.error));
    // One receipt per producer, several on a page.
    QCOMPARE(f.report.prepared().pageCount(), 2);
    const QString t = f.text();
    for (const QString &n : names)
        QCOMPARE(t.count(n), 1);
    QCOMPARE(t.count("ALIŞ FİŞİ"), 4);
    verifyAll(t, {"980,00", "983,00", "NET TUTAR", "1.030,00"});
}

// Combines six sources in one report. The current row of the account source is the second one, so
// the name in the first row must not appear.
void TemplatesTest::generalStatusReport() {
    Fixture f;
    MemoryDataSource account(
        {"ID", "CARI_KODU", "UNVANI", "ADRES_1", "ADRES_2", "ILCE", "IL", "TEL_NO_1", "GSM_NO"},
        {{6, "C6", "Başkası", "", "", "", "", "", ""},
         {7, "C7", "Ayşe Çiftçi", "Çarşı Mah. 5", "", "Merkez", "Kars", "0474 1", "(532) 111-22-33"}},
        1);
    MemoryDataSource r1(kAlisFields,
                        {purchase(1, "Ayşe Çiftçi", 100, 10, 980), purchase(2, "Ayşe Çiftçi", 50, 10, 490)});
    // Quantity and price are zero, which makes the computed amount zero as well; the 200 sits in
    // the net column.
    MemoryDataSource r11(kAlisFields, {purchase(3, "Ayşe Çiftçi", 0, 0, 200, 2)});
    MemoryDataSource r2(kSatisFields, {sale(4, "Ayşe Çiftçi", 300, 1)});
    // Bound but without rows, unlike a source that was never set: the report knows it and has to
    // leave out its heading too.
    MemoryDataSource r22(kSatisFields);
    // These totals are supplied as they are and not summed from the rows above, so 1000 here does
    // not clash with purchases of 1500.
    MemoryDataSource gt({"ID", "AGT", "TGT", "SGT", "OGT"},
                        {{7, money(1000), money(200), money(300), money(400)}});
    f.report.setDataSource("Fr_R", &account);
    f.report.setDataSource("Fr_R1", &r1);
    f.report.setDataSource("Fr_R11", &r11);
    f.report.setDataSource("Fr_R2", &r2);
    f.report.setDataSource("Fr_R22", &r22);
    f.report.setDataSource("FR_GT", &gt);
    QVERIFY2(f.run("1.fr3"), qPrintable(f.error));
    const QString t = f.text();
    // 1.500,00 and 1.470,00 are the sums over both purchases: 1000 + 500 and 980 + 490.
    verifyAll(t, {"GENEL DURUM RAPORU", "C7 - Ayşe Çiftçi", "ALIŞLAR", "TAHSİLATLAR", "SATIŞLAR", "1.500,00",
                  "1.470,00", "GENEL TOPLAMLAR", "BAKİYE", "500,00", "Sayfa 1 / 1"});
    QVERIFY(!t.contains("Başkası"));
    QVERIFY(!t.contains("ÖDEMELER")); // no payments in the period: the empty list prints nothing
}

void TemplatesTest::accountAndBalanceLists_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    // Two accounts share Aköy and one has Beyköy, hence the counts 2 and 1 and the total of 3.
    QTest::newRow("account list") << "2.fr3"
                                  << QStringList{"HESAP LİSTESİ",
                                                 "Mevki: Aköy",
                                                 "Ali Demir",
                                                 "Mevki hesap sayısı: 2",
                                                 "Mevki: Beyköy",
                                                 "Mevki hesap sayısı: 1",
                                                 "Listelenen hesap sayısı: 3",
                                                 "Sayfa 1 / 1"};
    // 1.250,00 is the first account's balance, 1500 - 250.
    QTest::newRow("balance list") << "3.fr3"
                                  << QStringList{"BAKİYE LİSTESİ", "Mevki: Aköy",   "1.500,00", "250,00",
                                                 "1.250,00",       "Mevki Toplamı", "TOPLAM",   "0,00"};
    // Quantities carry no decimals here: 1.500 is the first account's figure and 1.750 the sum
    // 1500 + 250.
    QTest::newRow("purchased quantity")
        << "4.fr3" << QStringList{"ALIŞ MİKTARLARI", "Alış Miktarı", "1.500", "1.750"};
    QTest::newRow("sold quantity") << "7.fr3" << QStringList{"SATIŞ MİKTARLARI", "Satış Miktarı", "1.750"};
}

void TemplatesTest::accountAndBalanceLists() {
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    Fixture f;
    // The union of the columns of the four list statements.
    MemoryDataSource ru(
        {"ID", "CARI_KODU", "UNVANI", "TEL_NO_1", "GSM_NO", "ADRES_1", "ILCE", "IL", "CARI_GRUP_ID",
         "PR_NAME", "MEVKI", "AGT", "SGT"},
        {{1, "C1", "Ali Demir", "0474 1", "", "Köy içi", "Merkez", "Kars", 1, "Aköy", "Aköy", money(1500),
          money(250)},
         {2, "C2", "Ayşe Çiftçi", "", "", "", "", "", 1, "Aköy", "Aköy", money(250), QVariant()},
         {3, "C3", "Bekir Yılmaz", "", "", "", "", "", 2, "Beyköy", "Beyköy", QVariant(), QVariant()}});
    f.report.setDataSource("Fr_RU", &ru);
    QVERIFY2(f.run(file), qPrintable(f.error));
    verifyAll(f.text(), expected);
}

void TemplatesTest::monthlyTotals_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("purchases by account") << "5.fr3"
                                          << "AYLIK ALIŞ TOPLAMLARI (HESABA GÖRE)";
    QTest::newRow("purchases by product") << "6.fr3"
                                          << "AYLIK ALIŞ TOPLAMLARI (ÜRÜNLERE GÖRE)";
    QTest::newRow("sales by product") << "8.fr3"
                                      << "AYLIK SATIŞ TOPLAMLARI (ÜRÜNLERE GÖRE)";
}

// The three templates read the same two rows, so they share all expected figures and differ in the
// title alone.
void TemplatesTest::monthlyTotals() {
    QFETCH(QString, file);
    QFETCH(QString, title);
    Fixture f;
    QStringList fields = {"CARI_KART_ID", "STOK_KART_ID", "UNVANI", "PR_NAME",
                          "STOK_ADI",     "CARI_GRUP_ID", "TGUN"};
    for (int d = 1; d <= 31; ++d)
        fields << QStringLiteral("GUN_%1").arg(d, 2, 10, QChar('0'));
    MemoryDataSource ru(fields);
    for (int r = 0; r < 2; ++r) {
        // Seven values for the seven leading fields; the 0.0 holds the place of TGUN until the
        // days are summed.
        QVariantList row = {r + 1,
                            r + 1,
                            QStringLiteral("Üretici %1").arg(r + 1),
                            "Aköy",
                            QStringLiteral("Ürün %1").arg(r + 1),
                            1,
                            0.0};
        double total = 0;
        for (int d = 1; d <= 31; ++d) {
            // Days 10, 20 and 30 carry 100 for the first row and 200 for the second, day 31
            // carries 12.5 and the others zero. That gives 3 * 100 + 12.5 = 312.5 and 3 * 200 +
            // 12.5 = 612.5.
            const double q = d == 31 ? 12.5 : (d % 10 == 0 ? 100.0 * (r + 1) : 0.0);
            row << q;
            total += q;
        }
        // Index 6 is TGUN. Adding a field before it in the list above means changing this index as
        // well.
        row[6] = total;
        ru.addRow(row);
    }
    f.report.setDataSource("Fr_RU", &ru);
    QVERIFY2(f.run(file), qPrintable(f.error));
    QCOMPARE(f.report.prepared().page(0).paperMm(), QSizeF(297, 210)); // landscape
    const QString t = f.text();
    // Day 10 is 100 and 200, its column total 300; day 31 sums to 25; month totals 312,5 / 612,5 / 925.
    verifyAll(t, {title, "100", "200", "300", "12,5", "25", "312,5", "612,5", "925"});
    // Compares whole lines, since a plain search for "0" would already hit the 100 of day 10.
    QVERIFY2(!t.split('\n').contains("0"), "empty days print blank");
}

QTEST_MAIN(TemplatesTest)
#include "tst_report_templates.moc"
