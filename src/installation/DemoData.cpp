/*
 * Generates a dairy company and writes it into an open company database. Locations, products and
 * producers go in first, because the keys they receive are collected in lists from which the
 * special price, purchases, sales and payments pick their references. A single seeded random
 * generator feeds the choices, so the order of the draws is part of the result: one more draw
 * changes what follows it. Writer carries the whole run, handing out keys, keeping statements
 * alive and committing as rows add up.
 */
#include "DemoData.h"

#include "ChangeHistory.h"
#include "Fb.h"
#include "TcKimlikNo.h"

#include <QLocale>
#include <QStringList>
#include <QTime>
#include <random>

namespace lactora {

namespace {

const QStringList kFirstNames = {
    QStringLiteral("Ahmet"),   QStringLiteral("Mehmet"), QStringLiteral("Ayşe"),    QStringLiteral("Fatma"),
    QStringLiteral("Hüseyin"), QStringLiteral("Hasan"),  QStringLiteral("İbrahim"), QStringLiteral("Emine"),
    QStringLiteral("Mustafa"), QStringLiteral("Zeynep"), QStringLiteral("Ömer"),    QStringLiteral("Şükrü"),
    QStringLiteral("Gülsüm"),  QStringLiteral("Çetin"),  QStringLiteral("İsmail"),  QStringLiteral("Hatice"),
    QStringLiteral("Osman"),   QStringLiteral("Yusuf"),  QStringLiteral("Dursun"),  QStringLiteral("Kübra"),
};
const QStringList kLastNames = {
    QStringLiteral("Yılmaz"),  QStringLiteral("Kaya"),   QStringLiteral("Demir"),  QStringLiteral("Şahin"),
    QStringLiteral("Çelik"),   QStringLiteral("Yıldız"), QStringLiteral("Öztürk"), QStringLiteral("Aydın"),
    QStringLiteral("Özdemir"), QStringLiteral("Arslan"), QStringLiteral("Doğan"),  QStringLiteral("Kılıç"),
    QStringLiteral("Aslan"),   QStringLiteral("Çetin"),  QStringLiteral("Kara"),   QStringLiteral("Koç"),
    QStringLiteral("Kurt"),    QStringLiteral("Özkan"),  QStringLiteral("Şimşek"), QStringLiteral("Güneş"),
};
const QStringList kVillages = {
    QStringLiteral("Yeniköy"),  QStringLiteral("Karaağaç"), QStringLiteral("Çamlıca"),
    QStringLiteral("Kuşçular"), QStringLiteral("Işıklar"),
};

// The price is text, so a decimal such as 14.50 reaches its parameter without passing through a
// floating-point number.
struct Product {
    const char *name;
    const char *unit;
    const char *price;
};
// The order matters: fillDemoCompany takes the first two as the milk that producers deliver and
// the last three as the goods sold to them. A product put in between shifts those positions.
const Product kProducts[] = {
    {"İNEK SÜTÜ", "LT", "14.50"}, {"KEÇİ SÜTÜ", "LT", "18.75"},     {"KOYUN SÜTÜ", "LT", "21.40"},
    {"YEM", "KG", "9.80"},        {"BUZAĞI MAMASI", "KG", "32.00"}, {"MELAS", "KG", "6.25"},
};

// One transaction and its statements for the whole run. Rows have to go through run(), which does
// the counting that the stepwise commits depend on.
class Writer {
public:
    // Generated data is nobody's change: it is written without a history.
    explicit Writer(fb::Connection &c) : c_(c), tr_(c) { history::setRecording(c_, tr_, false); }
    // Commits the rows written since the last full step, at most 4999 of them.
    ~Writer() { tr_.commit(); }
    // Raises the generator by one and returns the new value. The name goes into the SQL text
    // because gen_id takes an identifier there, not a parameter; rdb$database has a single row, so
    // each call advances the generator once.
    int next(const char *generator) {
        auto g = c_.statement(
            QStringLiteral("select gen_id(%1, 1) from rdb$database").arg(QLatin1String(generator)), tr_);
        g->execute(tr_);
        return g->value(0).toInt();
    }
    // The cache owns the statement, so the reference stays good while the Writer lives. Asking
    // again with the same text prepares a new statement in the old one's place: take the reference
    // once, before a loop, and reuse it.
    fb::Statement &st(const QString &sql) { return *(cache_[sql] = c_.statement(sql, tr_)); }
    void run(fb::Statement &s) {
        s.execute(tr_);
        // Commits every 5000 rows, so that a large company does not hang on one huge transaction.
        // commitRetaining keeps the transaction's context, and the statements taken from st() go
        // on working in it. Recording is switched off again before the next row is written.
        if (++pending_ >= 5000) {
            tr_.commitRetaining();
            history::setRecording(c_, tr_, false);
            pending_ = 0;
        }
    }

private:
    // Members are destroyed from last to first, so the statements go before the transaction they
    // were prepared in.
    fb::Connection &c_;
    fb::Transaction tr_;
    QHash<QString, std::shared_ptr<fb::Statement>> cache_;
    int pending_ = 0;
};

} // namespace

void fillDemoCompany(fb::Connection &company, const DemoOptions &o,
                     const std::function<void(const QString &)> &progress) {
    auto say = [&](const QString &s) {
        if (progress)
            progress(s);
    };
    std::mt19937 rng(o.randomSeed);
    // Gives 0 to n - 1, and n must be above zero. The numbers of mt19937 are fixed by the C++
    // standard while those of its distributions are not, so the plain remainder does not depend on
    // the library in use.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Writer w(company);

    // Locations: villages at the top, collection points below them.
    QVector<int> points;
    int firstVillage = 0;
    auto &mevki = w.st(QStringLiteral("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (:ID, :P, :N)"));
    // One village for every ten producers begun, from one up to the five names there are: 12
    // producers give 12 / 10 + 1 = 2 villages, the default 50 would give 6 and get 5.
    const int villages = std::max(1, std::min<int>(kVillages.size(), o.producers / 10 + 1));
    for (int v = 0; v < villages; ++v) {
        const int vid = w.next("GEN_MEVKI_ID");
        mevki.setParam(QStringLiteral("ID"), vid);
        // A parent of -1 marks a location at the top; the collection points below carry their
        // village's key instead.
        mevki.setParam(QStringLiteral("P"), -1);
        mevki.setParam(QStringLiteral("N"), kVillages[v % kVillages.size()]);
        w.run(mevki);
        if (v == 0)
            firstVillage = vid;
        for (int p = 1; p <= 2; ++p) {
            const int pid = w.next("GEN_MEVKI_ID");
            mevki.setParam(QStringLiteral("ID"), pid);
            mevki.setParam(QStringLiteral("P"), vid);
            mevki.setParam(
                QStringLiteral("N"),
                QStringLiteral("%1 Toplama Noktası %2").arg(kVillages[v % kVillages.size()]).arg(p));
            w.run(mevki);
            points << pid;
        }
    }

    QVector<int> productIds;
    auto &stok = w.st(QStringLiteral(
        "insert into STOK_KART (ID, STOK_KODU, STOK_ADI, BIRIM, BIRIM_FIYAT) values (:ID, '', :N, :B, :F)"));
    for (const Product &p : kProducts) {
        const int id = w.next("GEN_STOK_KART_ID");
        stok.setParam(QStringLiteral("ID"), id);
        stok.setParam(QStringLiteral("N"), QString::fromUtf8(p.name));
        stok.setParam(QStringLiteral("B"), QString::fromUtf8(p.unit));
        stok.setParam(QStringLiteral("F"), QString::fromUtf8(p.price));
        w.run(stok);
        productIds << id;
    }
    // Has no condition and adds nothing, so it relies on the definitions row that the template
    // already holds. Cow's milk becomes the product for purchases and feed the one for sales.
    auto &defs = w.st(QStringLiteral("update TANIMLAR set ALIS_STOK_KART_ID = :A, SATIS_STOK_KART_ID = :S"));
    defs.setParam(QStringLiteral("A"), productIds[0]);
    defs.setParam(QStringLiteral("S"), productIds[3]);
    w.run(defs);

    // The first collection point pays a little more for cow's milk.
    auto &ozel = w.st(
        QStringLiteral("insert into OZEL_FIYAT (ID, MEVKI_ID, STOK_ID, FIYAT) values (:ID, :M, :S, :F)"));
    ozel.setParam(QStringLiteral("ID"), w.next("GEN_OZEL_FIYAT_ID"));
    // There is at least one village and each has two points, so the first point exists even for a
    // tiny company.
    ozel.setParam(QStringLiteral("M"), points[0]);
    ozel.setParam(QStringLiteral("S"), productIds[0]);
    ozel.setParam(QStringLiteral("F"), QStringLiteral("15.10"));
    w.run(ozel);

    say(QStringLiteral("Üreticiler yazılıyor..."));
    QVector<int> accounts;
    auto &cari = w.st(QStringLiteral("insert into CARI_KART (ID, CARI_GRUP_ID, CARI_KODU, UNVANI, YETKILI, "
                                     "GSM_NO, ADRES_1, IL, ILCE, BAGKUR, "
                                     "BABA_ADI, TC_NO, STOK_ID, STOK_FIYAT) values (:ID, :G, :K, :U, :Y, "
                                     ":GSM, :A, 'Bursa', 'İnegöl', :BK, :BA, "
                                     ":TC, :SI, :SF)"));
    // Producers after the first are dealt to the collection points in turn. With the default ten
    // points, i = 1 goes to the second point, i = 10 to the first and i = 11 to the second again.
    for (int i = 0; i < o.producers; ++i) {
        const int id = w.next("GEN_CARI_KART_ID");
        const QString name =
            kFirstNames[pick(kFirstNames.size())] + u' ' + kLastNames[pick(kLastNames.size())];
        // The first producer brings the milk to the first village itself: the main window
        // opens on the first location and its first account, which so shows work.
        const int location = i == 0 ? firstVillage : points[i % points.size()];
        cari.setParam(QStringLiteral("ID"), id);
        cari.setParam(QStringLiteral("G"), location);
        // Padded with zeros to five digits: the first producer is C00001. Above 99999 the code
        // just grows longer.
        cari.setParam(QStringLiteral("K"), QStringLiteral("C%1").arg(i + 1, 5, 10, QChar(u'0')));
        cari.setParam(QStringLiteral("U"), QLocale(QLocale::Turkish).toUpper(name));
        cari.setParam(QStringLiteral("Y"), name);
        // The parts keep their width because each draw starts at a full number: 530 to 599, 100 to
        // 999 and 1000 to 9999.
        cari.setParam(
            QStringLiteral("GSM"),
            QStringLiteral("(5%1)%2-%3").arg(30 + pick(70)).arg(100 + pick(900)).arg(1000 + pick(9000)));
        cari.setParam(QStringLiteral("A"),
                      QStringLiteral("%1 Mah. No: %2").arg(kVillages[0]).arg(1 + pick(80)));
        cari.setParam(QStringLiteral("BK"), pick(3) == 0);
        cari.setParam(QStringLiteral("BA"), kFirstNames[pick(kFirstNames.size())]);
        // Nine digits from 100000000 to 999999998, so the first is never zero, are handed to
        // complete().
        cari.setParam(QStringLiteral("TC"), tckimlik::complete(QString::number(
                                                100000000LL + static_cast<qint64>(rng() % 899999999LL))));
        // About one producer in ten has a price of its own for cow's milk. Product and price are
        // set together or both left null.
        const bool ownPrice = pick(10) == 0;
        cari.setParam(QStringLiteral("SI"), ownPrice ? QVariant(productIds[0]) : QVariant());
        cari.setParam(QStringLiteral("SF"), ownPrice ? QVariant(QStringLiteral("15.40")) : QVariant());
        w.run(cari);
        accounts << id;
    }

    // The period includes both ends. With 30 June as the last day and four months, it starts on 1
    // March and has 122 days.
    const QDate first = o.lastDay.addMonths(-o.months).addDays(1);
    const int days = static_cast<int>(first.daysTo(o.lastDay)) + 1;
    say(QStringLiteral("Hareketler yazılıyor..."));
    auto &alis = w.st(QStringLiteral(
        "insert into ALIS (ID, ISLEM, TARIH, EVRAK_NO, CARI_KART_ID, STOK_KART_ID, MIKTAR, TUTAR, ACIKLAMA) "
        "values (gen_id(GEN_ALIS_ID, 1), :I, :T, :E, :C, :S, :M, :TU, :A)"));
    auto &satis =
        w.st(QStringLiteral("insert into SATIS (ID, ISLEM, TARIH, SAAT, EVRAK_NO, CARI_KART_ID, "
                            "STOK_KART_ID, MIKTAR, TUTAR, ACIKLAMA) "
                            "values (gen_id(GEN_SATIS_ID, 1), :I, :T, :SA, :E, :C, :S, :M, :TU, :A)"));
    // One running document number for purchases, sales, payments and repayments alike, carried on
    // from producer to producer, so no two rows written here share one.
    int evrak = 1;
    for (int a = 0; a < accounts.size(); ++a) {
        const int acc = accounts[a];
        // Drawn once per producer: about one in five delivers goat's milk throughout, the others
        // cow's milk.
        const int product = pick(5) == 0 ? productIds[1] : productIds[0];
        const int purchases = o.purchasesPerProducer > 0 ? o.purchasesPerProducer : days / 2;
        // With the default 61 purchases over 122 days, k = 0 lies 60 * 122 / 61 = 120 days back
        // and k = 60 on the last day, one purchase every other day. The division comes last, so
        // whole-number rounding does not add up over the steps.
        for (int k = 0; k < purchases; ++k) {
            // Counted back from the last day, so that the demo has purchases of the day it is made.
            const QDate d =
                o.lastDay.addDays(-static_cast<qint64>(purchases - 1 - k) * days / std::max(1, purchases));
            // Kind 1 has a product and a quantity but no amount; the repayment further down is
            // kind 2 and has only an amount. The statement is shared, so each row must set all its
            // parameters or it would repeat the previous row's values.
            alis.setParam(QStringLiteral("I"), 1);
            alis.setParam(QStringLiteral("T"), d);
            alis.setParam(QStringLiteral("E"), QString::number(evrak++));
            alis.setParam(QStringLiteral("C"), acc);
            alis.setParam(QStringLiteral("S"), product);
            // Quantities from 20.0 to 199.9, built as text with a point whatever the system's
            // locale.
            alis.setParam(QStringLiteral("M"), QStringLiteral("%1.%2").arg(20 + pick(180)).arg(pick(10)));
            alis.setParam(QStringLiteral("TU"), QVariant());
            alis.setParam(QStringLiteral("A"), QStringLiteral("Sabah sütü"));
            w.run(alis);
        }
        const int sales = o.salesPerProducer > 0 ? o.salesPerProducer : o.months * 2;
        for (int k = 0; k < sales; ++k) {
            // Spreads the rows evenly and shifts each by up to four days: with 8 rows over 122
            // days, k = 2 falls 30 to 34 days after the first. The remainder keeps the shift below
            // the length of a very short period.
            const QDate spread =
                first.addDays(static_cast<qint64>(k) * days / std::max(1, sales) + pick(5) % days);
            // Each producer's last sale or payment is on the last day, as are its purchases.
            const QDate d = k == sales - 1 ? o.lastDay : spread;
            // Sales and payments alternate, beginning with a sale; with the default eight rows the
            // last one is a payment.
            const bool payment = k % 2 == 1;
            satis.setParam(QStringLiteral("I"), payment ? 2 : 1);
            // The shift can carry a row past the end of the period, so the date is cut back to the
            // last day.
            satis.setParam(QStringLiteral("T"), d > o.lastDay ? o.lastDay : d);
            satis.setParam(QStringLiteral("SA"), QTime(9 + pick(8), pick(60)));
            satis.setParam(QStringLiteral("E"), QString::number(evrak++));
            satis.setParam(QStringLiteral("C"), acc);
            // A payment has no product or quantity, only an amount from 1000 to 10750 in steps of
            // 250. A sale has one of the last three products and 25 to 200 units in steps of 25.
            satis.setParam(QStringLiteral("S"), payment ? QVariant() : QVariant(productIds[3 + pick(3)]));
            satis.setParam(QStringLiteral("M"),
                           payment ? QVariant() : QVariant(QString::number(25 * (1 + pick(8)))));
            satis.setParam(QStringLiteral("TU"),
                           payment ? QVariant(QString::number(1000 + pick(40) * 250)) : QVariant());
            satis.setParam(QStringLiteral("A"),
                           payment ? QStringLiteral("Süt parası ödemesi") : QStringLiteral("Yem satışı"));
            w.run(satis);
        }
        // Now and then a producer pays back an advance.
        if (o.purchasesPerProducer == 0 && pick(4) == 0) {
            // Only when the number of purchases is left at its default, and then for about one
            // producer in four: 500 to 1400 in steps of 100, on any day of the period.
            alis.setParam(QStringLiteral("I"), 2);
            alis.setParam(QStringLiteral("T"), first.addDays(pick(days)));
            alis.setParam(QStringLiteral("E"), QString::number(evrak++));
            alis.setParam(QStringLiteral("C"), acc);
            alis.setParam(QStringLiteral("S"), QVariant());
            alis.setParam(QStringLiteral("M"), QVariant());
            alis.setParam(QStringLiteral("TU"), QString::number(500 + pick(10) * 100));
            alis.setParam(QStringLiteral("A"), QStringLiteral("Avans iadesi"));
            w.run(alis);
        }
        // Reports after each full thousand producers, so the default company of 50 gives no such
        // message.
        if (progress && a % 1000 == 999)
            say(QStringLiteral("%1 / %2 üretici").arg(a + 1).arg(accounts.size()));
    }
}

} // namespace lactora
