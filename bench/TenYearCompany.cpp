/*
 * Makes a company with years of movements computed from formulas, so that the same shape and
 * deduction rates give the same rows. tenYearCompany writes the accounts first, turns off the
 * triggers and indexes of the movement tables, lets two threads send one SQL block per month, and
 * then turns everything on again and rebuilds the kept totals. The blocks write the columns that
 * the triggers would otherwise compute, which is why checkComputedColumns can enter a sample again
 * and compare. The formulas for keys, villages and deductions are shared between steps, so a
 * change in one place must be followed in the others.
 */
#include "TenYearCompany.h"

#include "AccountBalances.h"
#include "BenchCompany.h"
#include "Decimal.h"
#include "Fb.h"
#include "MonthlyTotals.h"
#include "RawClient.h"
#include "TcKimlikNo.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace lactora::bench {

namespace {

// Names are picked by remainder, so a list may change its length; a longer or shorter one gives
// other names to companies made later.
const char *const kVillageNames[] = {
    "Akçaköy", "Alacalar", "Bahçecik",  "Balıklı",  "Başköy",    "Beşevler",  "Çağlayan",  "Çamlıca",
    "Çayırlı", "Dereköy",  "Doğancı",   "Dutluca",  "Elmalı",    "Esentepe",  "Gökçeören", "Güneyköy",
    "Hamzalı", "Işıklar",  "Kabaağaç",  "Karaağaç", "Karacalı",  "Kavaklı",   "Kayapınar", "Kızılcık",
    "Kocaköy", "Kuşçular", "Mahmudiye", "Ortaköy",  "Ovacık",    "Pınarbaşı", "Sarıca",    "Sazlı",
    "Söğütlü", "Tepecik",  "Türkmen",   "Uğurlu",   "Yassıören", "Yenice",    "Yeniköy",   "Yolçatı"};
const char *const kFirstNames[] = {"AHMET",  "MEHMET", "MUSTAFA", "ALİ",    "HASAN",  "HÜSEYİN", "İBRAHİM",
                                   "İSMAİL", "OSMAN",  "YUSUF",   "FATMA",  "AYŞE",   "EMİNE",   "HATİCE",
                                   "ZEYNEP", "ELİF",   "MERYEM",  "ŞERİFE", "SULTAN", "ÇETİN",   "ÖMER"};
const char *const kLastNames[] = {"YILMAZ", "KAYA",  "DEMİR",   "ŞAHİN",  "ÇELİK", "YILDIZ", "YILDIRIM",
                                  "ÖZTÜRK", "AYDIN", "ÖZDEMİR", "ARSLAN", "DOĞAN", "KILIÇ",  "ASLAN",
                                  "ÇETİN",  "KARA",  "KOÇ",     "KURT",   "ÖZKAN", "ŞİMŞEK", "POLAT"};

constexpr int kMilk = 1; // İNEK SÜTÜ, litres
constexpr int kFeed = 2; // the feeds sold are 2 to 4
// Each village takes three location keys from here: village 0 has 1000 for itself and 1001 and
// 1002 for its collection points, and village 1 starts at 1003.
constexpr int kVillageBase = 1000;

// Percentages as text, since they are pasted into the SQL of monthBlock and must arrive there with
// their exact decimals.
struct Rates {
    QString stopaj, borsa, bagkur;
};

bool smokeShape() {
    return smoke();
}

// Producers of village v: unequal, so that one village is clearly the largest.
QVector<int> villageOfProducer(const TenYearShape &s) {
    QVector<int> weights(s.villages);
    // The weights run 2, 4, 6, 3, 5 and then repeat. With 60 producers in 4 villages the total is
    // 15, which gives 8, 16 and 24 producers, and 12 for the last village.
    int total = 0;
    for (int v = 0; v < s.villages; ++v)
        total += weights[v] = 2 + (v * 7) % 5; // 2 to 6
    // Indexed by the producer's key, which starts at 1; element 0 is not used.
    QVector<int> out(s.producers + 1);
    int p = 1;
    for (int v = 0; v < s.villages; ++v) {
        // The division rounds down, so the last village takes whoever is left and every producer
        // gets a village.
        const int n = v == s.villages - 1 ? s.producers - p + 1 : s.producers * weights[v] / total;
        for (int i = 0; i < n && p <= s.producers; ++i)
            out[p++] = v;
    }
    return out;
}

int collectionPoint(int village, int half) {
    // `half` is 0 or 1: village 2 has the points 1007 and 1008.
    return kVillageBase + village * 3 + 1 + half;
}

double monthFactor(int monthIndex) {
    // Compound growth of 2.45 % a month, about 1.34 times after a year.
    return std::pow(1.0245, monthIndex); // prices over ten years of inflation
}

QString price(double value) {
    // Gives a point and two decimals whatever the locale, 1.2 as "1.20", so the result can stand
    // in SQL text as a number.
    return QString::number(std::round(value * 100) / 100, 'f', 2);
}

void exec(fb::Connection &db, const QString &sql) {
    // Each statement has a transaction of its own, so a change to a table, trigger or index is
    // committed before the next one and before the writers attach.
    fb::Transaction tr(db);
    db.executeImmediate(sql, tr);
    tr.commit();
}

QStringList names(fb::Connection &db, const QString &sql) {
    fb::Transaction tr(db);
    auto st = db.statement(sql, tr);
    st->open(tr);
    QStringList out;
    // Firebird pads the names in its system tables with spaces, which must go before a name is put
    // into another statement.
    while (st->fetch())
        out << st->value(0).toString().trimmed();
    tr.commit();
    return out;
}

void masterData(fb::Connection &db, const TenYearShape &s) {
    fb::Transaction tr(db);
    // The history records what users change, not a generated past.
    db.statement(QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'LACTORA_HISTORY', 'OFF') "
                                "from rdb$database"),
                 tr)
        ->execute(tr);
    db.executeImmediate(QStringLiteral("delete from OZEL_FIYAT"), tr);
    // The four products below take the fixed keys 1 to 4 that the generated movements refer to, so
    // the products already there are cleared first.
    db.executeImmediate(QStringLiteral("delete from STOK_KART"), tr);
    auto product =
        db.statement(QStringLiteral("insert into STOK_KART (ID, STOK_KODU, STOK_ADI, BIRIM, BIRIM_FIYAT) "
                                    "values (?, '', ?, ?, ?)"),
                     tr);
    const QVector<std::tuple<int, const char *, const char *, const char *>> products = {
        {kMilk, "İNEK SÜTÜ", "LT", "19.00"},
        {kFeed, "SÜT YEMİ", "ÇUVAL", "480.00"},
        {kFeed + 1, "BESİ YEMİ", "ÇUVAL", "450.00"},
        {kFeed + 2, "SAMAN", "BALYA", "160.00"}};
    for (const auto &[id, name, unit, value] : products) {
        product->setParam(0, id);
        product->setParam(1, QString::fromUtf8(name));
        product->setParam(2, QString::fromUtf8(unit));
        product->setParam(3, QString::fromLatin1(value));
        product->execute(tr);
    }
    auto location =
        db.statement(QStringLiteral("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (?, ?, ?)"), tr);
    // A village is entered under the parent -1, and before its two points, which name it as their
    // parent.
    for (int v = 0; v < s.villages; ++v) {
        const QString village = QString::fromUtf8(kVillageNames[v % std::size(kVillageNames)]);
        const int id = kVillageBase + v * 3;
        location->setParam(0, id);
        location->setParam(1, -1);
        location->setParam(2, village);
        location->execute(tr);
        for (int half = 0; half < 2; ++half) {
            location->setParam(0, collectionPoint(v, half));
            location->setParam(1, id);
            location->setParam(2, QStringLiteral("%1 Toplama Noktası %2").arg(village).arg(half + 1));
            location->execute(tr);
        }
    }
    const QVector<int> villageOf = villageOfProducer(s);
    auto producer =
        db.statement(QStringLiteral("insert into CARI_KART (ID, CARI_GRUP_ID, CARI_KODU, UNVANI, GSM_NO, IL, "
                                    "ILCE, BAGKUR, TC_NO, STOK_ID) values (?, ?, ?, ?, ?, 'Bursa', 'İnegöl', "
                                    "?, ?, ?)"),
                     tr);
    for (int p = 1; p <= s.producers; ++p) {
        producer->setParam(0, p);
        // Odd keys go to the village's second collection point, even keys to its first.
        producer->setParam(1, collectionPoint(villageOf[p], p % 2));
        producer->setParam(2, QStringLiteral("%1").arg(p, 5, 10, QLatin1Char('0')));
        // The first name changes with every producer and the last name with every seventh:
        // producer 8 is OSMAN KAYA. The pairs repeat after 147 producers.
        producer->setParam(
            3, QStringLiteral("%1 %2").arg(QString::fromUtf8(kFirstNames[p % std::size(kFirstNames)]),
                                           QString::fromUtf8(kLastNames[(p / 7) % std::size(kLastNames)])));
        producer->setParam(4, QStringLiteral("(5%1)%2-%3")
                                  .arg(30 + p % 70, 2, 10, QLatin1Char('0'))
                                  .arg(100 + p % 900)
                                  .arg(p % 10000, 4, 10, QLatin1Char('0')));
        // The same rule, every third producer, stands in monthBlock as `bag`. Changing one alone
        // would give purchases whose BAGKUR deduction does not fit the account.
        producer->setParam(5, p % 3 == 0);
        // The nine digits differ from producer to producer, starting with 100000037.
        producer->setParam(6, tckimlik::complete(QStringLiteral("%1").arg(100000000 + p * 37)));
        producer->setParam(7, kMilk);
        producer->execute(tr);
    }
    // The rows above were given their keys directly, so the generators have to be moved past them,
    // or the next new record would get a key in use. With 4 villages the highest location key is
    // 1011 and the generator stands at 1012.
    db.executeImmediate(QStringLiteral("set generator GEN_MEVKI_ID to %1").arg(kVillageBase + s.villages * 3),
                        tr);
    db.executeImmediate(QStringLiteral("set generator GEN_CARI_KART_ID to %1").arg(s.producers), tr);
    db.executeImmediate(QStringLiteral("set generator GEN_STOK_KART_ID to %1").arg(kFeed + 2), tr);
    tr.commit();
}

Rates readRates(fb::Connection &db) {
    fb::Transaction tr(db);
    // A rate left empty counts as 0; a null would otherwise make every amount computed from it
    // null.
    auto st = db.statement(QStringLiteral("select first 1 coalesce(STOPAJ, 0), coalesce(BORSA, 0), "
                                          "coalesce(BAGKUR, 0) from TANIMLAR order by ID"),
                           tr);
    st->execute(tr);
    const auto text = [&](int i) { return st->value(i).value<Decimal>().toString(); };
    Rates r{text(0), text(1), text(2)};
    tr.commit();
    return r;
}

// One month of one range of producers: his two deliveries a day, then his six sales and two
// payments (each 45 % of the month's net), all in one block. Only numbers and dates of our
// own go into the text.
QString monthBlock(const TenYearShape &s, const Rates &r, const QDate &month, int firstProducer,
                   int lastProducer) {
    // Months since the start of the shape, 0 for the first. `month` must be the first day of its
    // month, because the block counts its days from there.
    const int monthIndex = (month.year() - s.first.year()) * 12 + month.month() - s.first.month();
    // Purchase keys come from the day: 10,000 a day, two per producer. The evening delivery of
    // producer 2 on day 3 is 3 * 10000 + 2 + 1 + 1 = 30004. Sales keys come from the month: 50,000
    // a month and eight per producer, 1 to 6 for sales and 7 and 8 for payments. Keys stay unique
    // only while there are at most 5,000 producers.
    const qint64 dayBase = s.first.daysTo(month);
    const double factor = monthFactor(monthIndex);
    // Cows give more in spring, less in late summer.
    const double season = 1.0 + 0.18 * std::cos((month.month() - 4) * 3.14159265 / 6);
    // A herd base of 60 to 299 is fixed per producer, and a remainder shifts it by -20 to 20 for
    // each delivery, so quantities vary but can be made again. Producer 1 has 97; on day 0 the
    // morning shift is 6 - 20, leaving 83. In a September start, with season 0.844, that is 83 *
    // 0.844 * 1.1 / 10, rounded to 7.7 litres. Each deduction is rounded by itself before it is
    // subtracted, and the rounded net amounts are summed for the payments. Sales fall on days 3 to
    // 28, so they fit into February.
    QString sql = QStringLiteral(R"(execute block as
declare p integer; declare di integer; declare k integer; declare j integer; declare d date;
declare q numeric(18,1); declare t numeric(18,2); declare st numeric(18,2); declare bo numeric(18,2);
declare bk numeric(18,2); declare g numeric(18,2); declare net numeric(18,2); declare herd integer;
declare bag smallint; declare fq integer;
begin
  p = %1;
  while (p <= %2) do
  begin
    herd = 60 + mod(p * 37, 240);
    bag = iif(mod(p, 3) = 0, 1, 0);
    net = 0;
    di = 0;
    while (di < %3) do
    begin
      d = dateadd(di day to date '%4');
      k = 0;
      while (k < 2) do
      begin
        q = round((herd + mod(p * 7919 + (%5 + di) * 104729 + k * 31, 41) - 20) * %6 * iif(k = 0, 1.1, 0.9) / 10, 1);
        t = round(q * %7, 2);
        st = round(t * %8 / 100, 2);
        bo = round(t * %9 / 100, 2);
        bk = iif(bag = 1, round(t * %10 / 100, 2), 0);
        g = t - st - bo - bk;
        insert into ALIS (ID, ISLEM, TARIH, SAAT, CARI_KART_ID, STOK_KART_ID, MIKTAR, BIRIM, BIRIM_FIYAT, TUTAR,
          GUN, AY, YIL, ACIKLAMA, STOPAJ, BORSA, FON, BAGKUR, SSDF, DIGER, STOPAJ_ORAN, BORSA_ORAN, FON_ORAN,
          BAGKUR_ORAN, SSDF_ORAN, DIGER_ORAN, KESINTI_TOPLAM, GENEL_TOPLAM)
        values ((%5 + :di) * 10000 + (:p - 1) * 2 + :k + 1, 1, :d, iif(:k = 0, time '07:00', time '18:00'), :p, %11, :q,
          'LT', %7, :t, extract(day from :d), %12, %13, iif(:k = 0, 'Sabah sütü', 'Akşam sütü'), :st, :bo, 0, :bk, 0,
          0, %8, %9, 0, iif(:bag = 1, %10, 0), 0, 0, :st + :bo + :bk, :g);
        net = net + g;
        k = k + 1;
      end
      di = di + 1;
    end
    j = 0;
    while (j < 6) do
    begin
      fq = 1 + mod(p + j, 4);
      d = dateadd(2 + j * 5 day to date '%4');
      insert into SATIS (ID, ISLEM, TARIH, SAAT, CARI_KART_ID, STOK_KART_ID, MIKTAR, BIRIM, BIRIM_FIYAT, TUTAR,
        GUN, AY, YIL, ACIKLAMA)
      values (%14 * 50000 + (:p - 1) * 8 + :j + 1, 1, :d, time '10:00', :p, %15 + mod(:j, 3), :fq,
        iif(mod(:j, 3) = 2, 'BALYA', 'ÇUVAL'), iif(mod(:j, 3) = 2, %16, %17), :fq * iif(mod(:j, 3) = 2, %16, %17),
        extract(day from :d), %12, %13, 'Yem satışı');
      j = j + 1;
    end
    j = 0;
    while (j < 2) do
    begin
      d = iif(j = 0, dateadd(14 day to date '%4'), dateadd(%3 - 1 day to date '%4'));
      insert into SATIS (ID, ISLEM, TARIH, SAAT, CARI_KART_ID, TUTAR, GUN, AY, YIL, ACIKLAMA)
      values (%14 * 50000 + (:p - 1) * 8 + 7 + :j, 2, :d, time '16:00', :p, round(:net * 0.45, 2),
        extract(day from :d), %12, %13, 'Süt parası ödemesi');
      j = j + 1;
    end
    p = p + 1;
  end
end)");
    // arg() fills the lowest marker left, so the calls must follow the numbers %1 to %17; the
    // three rates fill %8 to %10 in one call. In the first month the prices are 1.20 for a litre,
    // 14.00 for a bale and 40.00 for a sack.
    return sql.arg(firstProducer)
        .arg(lastProducer)
        .arg(month.daysInMonth())
        .arg(month.toString(Qt::ISODate))
        .arg(dayBase)
        .arg(QString::number(season, 'f', 3))
        .arg(price(1.2 * factor))
        .arg(r.stopaj, r.borsa, r.bagkur)
        .arg(kMilk)
        .arg(month.month())
        .arg(month.year())
        .arg(monthIndex)
        .arg(kFeed)
        .arg(price(40 * factor * 0.35))
        .arg(price(40 * factor));
}

// The triggers and secondary indexes of the movement tables that were on.
struct Switched {
    // Holds only what was active, so that switchOn does not wake a trigger or index that was off
    // before.
    QStringList triggers, indexes;
};

Switched switchOff(fb::Connection &db) {
    Switched s;
    s.triggers =
        names(db, QStringLiteral("select rdb$trigger_name from rdb$triggers where rdb$relation_name in "
                                 "('ALIS', 'SATIS') and coalesce(rdb$system_flag, 0) = 0 and "
                                 "coalesce(rdb$trigger_inactive, 0) = 0"));
    // Indexes behind a constraint are left out, because Firebird does not let them be turned off.
    // That is also why the foreign keys to the accounts are dropped as constraints and not handled
    // in this list.
    s.indexes =
        names(db, QStringLiteral("select i.rdb$index_name from rdb$indices i where i.rdb$relation_name in "
                                 "('ALIS', 'SATIS') and coalesce(i.rdb$index_inactive, 0) = 0 and not "
                                 "exists (select 1 from rdb$relation_constraints c where c.rdb$index_name "
                                 "= i.rdb$index_name)"));
    // The keys to the accounts are checked and indexed once at the end, not row by row.
    for (const char *table : {"ALIS", "SATIS"})
        exec(db, QStringLiteral("alter table %1 drop constraint FK_%1_CARI").arg(QLatin1String(table)));
    // The month blocks fill the computed columns themselves; active triggers would do that work
    // again for each row.
    for (const QString &t : s.triggers)
        exec(db, QStringLiteral("alter trigger %1 inactive").arg(t));
    for (const QString &i : s.indexes)
        exec(db, QStringLiteral("alter index %1 inactive").arg(i));
    return s;
}

void switchOn(fb::Connection &db, const Switched &s) {
    // Adding the key checks all the rows written meanwhile, so a movement without an account makes
    // this step fail.
    for (const char *table : {"ALIS", "SATIS"})
        exec(db,
             QStringLiteral("alter table %1 add constraint FK_%1_CARI foreign key (CARI_KART_ID) references "
                            "CARI_KART (ID)")
                 .arg(QLatin1String(table)));
    // Activating an index builds it anew from the whole table, which costs less than keeping it up
    // to date through every insert.
    for (const QString &i : s.indexes)
        exec(db, QStringLiteral("alter index %1 active").arg(i));
    for (const QString &t : s.triggers)
        exec(db, QStringLiteral("alter trigger %1 active").arg(t));
}

void sumDailyTotals(fb::Connection &db) {
    fb::Transaction tr(db);
    // The differences are emptied together with the sums, since the new sums already cover every
    // purchase. There is one row per day, collection point and product; the point comes from the
    // account's group. It all happens in one transaction, so no other reader finds the table half
    // filled.
    for (const char *sql :
         {"delete from ALIS_GUNLUK_FARK", "delete from ALIS_GUNLUK",
          "insert into ALIS_GUNLUK (TARIH, MEVKI_ID, STOK_KART_ID, MIKTAR, TUTAR, GENEL_TOPLAM, ADET) "
          "select a.TARIH, c.CARI_GRUP_ID, a.STOK_KART_ID, coalesce(sum(a.MIKTAR), 0), "
          "coalesce(sum(a.TUTAR), 0), "
          "coalesce(sum(a.GENEL_TOPLAM), 0), count(*) from ALIS a join CARI_KART c on (c.ID = "
          "a.CARI_KART_ID) "
          "where a.ISLEM = 1 and a.TARIH is not null group by 1, 2, 3"})
        db.executeImmediate(QString::fromLatin1(sql), tr);
    tr.commit();
}

qint64 count(fb::Connection &db, const QString &table) {
    fb::Transaction tr(db);
    // The table name goes into the SQL as it is, so it must be a plain identifier.
    auto st = db.statement(QStringLiteral("select count(*) from %1").arg(table), tr);
    st->execute(tr);
    const qint64 n = st->value(0).toLongLong();
    tr.commit();
    return n;
}

} // namespace

TenYearShape tenYearShape() {
    // The making, the producer count and largestVillage all take the shape from here, which keeps
    // them in agreement. The first day has to be the first of a month, because the months are
    // stepped from it.
    TenYearShape s;
    if (smokeShape()) {
        s.producers = 60;
        s.villages = 4;
        s.first = QDate(2026, 9, 1);
    }
    return s;
}

int largestVillage() {
    const TenYearShape s = tenYearShape();
    // Computed from the same distribution as the accounts, without opening the database. In a
    // smoke run the sizes are 8, 16, 24 and 12, so the answer is village 2, key 1006. Among equals
    // the first wins. The key is that of the village itself, not of a collection point.
    const QVector<int> villageOf = villageOfProducer(s);
    QVector<int> sizes(s.villages);
    for (int p = 1; p <= s.producers; ++p)
        ++sizes[villageOf[p]];
    return kVillageBase + 3 * static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
}

DatabaseSettings tenYearCompany(const QString &directory, TenYearMaking *making) {
    // Keeps its initial values when the company is already there, because the function below runs
    // only for a new one; the file size is filled in either way.
    TenYearMaking m;
    const TenYearShape shape = tenYearShape();
    DatabaseSettings s = companyMadeOnce(directory, QStringLiteral("BENCH"), [&](fb::Connection &c) {
        QTextStream out(stdout);
        m.made = true;
        // The accounts come before everything else: the movements refer to them, and the foreign
        // keys added at the end check that.
        masterData(c, shape);
        const Rates rates = readRates(c);
        const Switched off = switchOff(c);
        // Leaves the writing of pages to the operating system, which is much faster. A crash could
        // damage the file, but then its ready marker is missing and the next run makes it again.
        RawClient::setForcedWrites(c.databaseName(), false);
        const QString name = c.databaseName();
        // Default settings, as in companyMadeOnce, so the writers log in with the user and
        // password the database was made with.
        const DatabaseSettings settings;
        QVector<QDate> months;
        for (QDate d = shape.first; d <= shape.last; d = d.addMonths(1))
            months << d;
        QElapsedTimer t;
        t.start();
        // Two attachments, each half of the producers, month by month.
        std::atomic<int> done{0};
        // An exception that leaves a thread's function ends the program, so a writer stores its
        // own here and the main thread throws it again after both joins. If both fail, the later
        // one is reported.
        std::exception_ptr failure;
        std::mutex failureLock;
        auto writer = [&](int from, int to) {
            try {
                fb::Connection w;
                w.open(name, settings.user, settings.password);
                for (const QDate &month : months) {
                    exec(w, monthBlock(shape, rates, month, from, to));
                    // Every month is finished twice, once for each half of the producers, so a
                    // count of 24 is printed as 12 months.
                    const int n = ++done;
                    if (n % 12 == 0)
                        out << "  " << n / 2 << " / " << months.size() << " ay" << Qt::endl;
                }
                w.close();
            } catch (...) {
                std::lock_guard<std::mutex> g(failureLock);
                failure = std::current_exception();
            }
        };
        // The ranges do not overlap, so neither do the keys, and the writers cannot collide on a
        // row. An odd producer goes to the second: 61 gives 1 to 30 and 31 to 61.
        const int half = shape.producers / 2;
        std::thread a(writer, 1, half), b(writer, half + 1, shape.producers);
        a.join();
        b.join();
        // Thrown before anything is switched on again: companyMadeOnce then writes no marker, and
        // the unfinished database is replaced by the next run.
        if (failure)
            std::rethrow_exception(failure);
        m.writeSeconds = t.elapsed() / 1000.0;
        t.restart();
        // Both writers have closed their attachments by now, so the tables can be altered without
        // their transactions in the way.
        switchOn(c, off);
        // From here on the file is worth keeping, so its pages are written synchronously again,
        // before the kept totals are computed.
        RawClient::setForcedWrites(c.databaseName(), true);
        sumDailyTotals(c);
        {
            // Both rebuilds read the finished movements and are committed together.
            fb::Transaction tr(c);
            balances::rebuild(c, tr);
            monthly::rebuild(c, tr);
            tr.commit();
        }
        // Past the last key the blocks can have used: over 91 days the last day's keys start at
        // 900,000 and the generator is set to 910,000. For sales the start of the month after next
        // leaves the same kind of room.
        exec(c, QStringLiteral("set generator GEN_ALIS_ID to %1")
                    .arg((shape.first.daysTo(shape.last) + 1) * 10000));
        exec(c, QStringLiteral("set generator GEN_SATIS_ID to %1").arg((months.size() + 1) * 50000));
        m.indexSeconds = t.elapsed() / 1000.0;
        m.purchases = count(c, QStringLiteral("ALIS"));
        m.sales = count(c, QStringLiteral("SATIS"));
    });
    // Read after the connection is closed, so the size includes the rebuilt indexes and totals.
    m.fileBytes = QFileInfo(settings::companyDatabaseName(s.directory, QStringLiteral("BENCH"))).size();
    if (making)
        *making = m;
    return s;
}

QString checkComputedColumns(fb::Connection &company) {
    // Every 9973rd movement entered again, as a program would enter it, under a negative key:
    // the triggers compute its columns, which must equal what the generator wrote. A few
    // thousand, so that the rollback undoes them at once: hundreds of thousands would be left
    // behind as dead record versions (in the movements and the kept totals' differences) that
    // every later read walks until they are collected.
    const auto sums = [](const QString &table, const QString &sign) {
        // Builds a subquery that gives the count and the sums as one text. The sign decides which
        // rows: "-" makes the condition -ID < 0, the generated rows, and an empty sign picks the
        // negative keys entered here. The text for %3 closes the bracket of sum( and opens another
        // at its end, so for ALIS one marker grows into several sums. All three markers are filled
        // in one call, so text already put in is not searched for markers again.
        return QStringLiteral("(select count(*) || '/' || sum(TUTAR) || '/' || sum(%3) || '/' || "
                              "sum(GUN + AY + YIL) from %1 where %2ID < 0 and mod(ID, 9973) = 0)")
            .arg(table, sign,
                 table == QLatin1String("ALIS")
                     ? QStringLiteral("STOPAJ) || '/' || sum(BORSA) || '/' || sum(BAGKUR) || '/' || "
                                      "sum(KESINTI_TOPLAM) || '/' || sum(GENEL_TOPLAM) || '/' || "
                                      "sum(STOPAJ_ORAN + BORSA_ORAN + BAGKUR_ORAN")
                     : QStringLiteral("coalesce(MIKTAR, 0)"));
    };
    fb::Transaction tr(company);
    // The amount, the date parts and the deductions are left out on purpose, so that the triggers
    // have to supply them.
    company.executeImmediate(
        QStringLiteral("insert into ALIS (ID, ISLEM, TARIH, SAAT, CARI_KART_ID, STOK_KART_ID, MIKTAR, BIRIM, "
                       "BIRIM_FIYAT, ACIKLAMA) select -ID, ISLEM, TARIH, SAAT, CARI_KART_ID, STOK_KART_ID, "
                       "MIKTAR, BIRIM, BIRIM_FIYAT, ACIKLAMA from ALIS where ID > 0 and mod(ID, 9973) = 0"),
        tr);
    // A payment (ISLEM 2) carries its amount as input, so that is copied; for a sale it is entered
    // as null and left to the trigger.
    company.executeImmediate(
        QStringLiteral(
            "insert into SATIS (ID, ISLEM, TARIH, SAAT, CARI_KART_ID, STOK_KART_ID, MIKTAR, BIRIM, "
            "BIRIM_FIYAT, TUTAR, ACIKLAMA) select -ID, ISLEM, TARIH, SAAT, CARI_KART_ID, "
            "STOK_KART_ID, MIKTAR, BIRIM, BIRIM_FIYAT, iif(ISLEM = 2, TUTAR, null), ACIKLAMA from SATIS "
            "where ID > 0 and mod(ID, 9973) = 0"),
        tr);
    // One statement reads both sides inside the transaction that entered the copies, the only one
    // that can see them.
    auto read = company.statement(QStringLiteral("select %1 || ' ' || %2, %3 || ' ' || %4 from rdb$database")
                                      .arg(sums(QStringLiteral("ALIS"), QStringLiteral("-")),
                                           sums(QStringLiteral("SATIS"), QStringLiteral("-")),
                                           sums(QStringLiteral("ALIS"), QString()),
                                           sums(QStringLiteral("SATIS"), QString())),
                                  tr);
    read->execute(tr);
    const QString written = read->value(0).toString(), computed = read->value(1).toString();
    // Both texts have been read out by now. The rollback takes the negative keys away again,
    // whether or not the sides agree.
    tr.rollback();
    // An empty result means agreement; otherwise the message shows both texts, written first and
    // computed second.
    return written == computed
               ? QString()
               : QStringLiteral("yazılan %1, tetikleyicinin hesapladığı %2").arg(written, computed);
}

} // namespace lactora::bench
