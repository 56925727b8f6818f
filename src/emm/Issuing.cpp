/*
 * Issues, checks and cancels producer receipts in the company database. A document is assembled
 * from the producer's card, the purchases and the posted quality differences of a period, tested
 * against a list of reasons for refusal, then numbered, rendered to XML and stored in one
 * transaction. The same readers serve a dry run without locks and the real issue with locks, so
 * both apply the same rules. Issuing again for a period that already has a valid document returns
 * that document, which makes an interrupted batch repeatable.
 */
#include "Issuing.h"

#include "Clock.h"
#include "CreditNoteXml.h"
#include "Fb.h"
#include "RollbackGuard.h"
#include "TcKimlikNo.h"

#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>
#include <algorithm>

namespace lactora::emm {

namespace {

// The scale applies only to the zero that stands in for a null; a stored value keeps the scale it
// came with.
Decimal dec(const QVariant &v, int scale) {
    return v.isNull() ? Decimal(0, scale) : v.value<Decimal>();
}

QString day(const QDate &d) {
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// For messages only, since it goes through double: 1234.5 is shown as "1.234,50". Stored amounts
// stay Decimal.
QString tl(const Decimal &d) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(d.toDouble(), 'f', 2);
}

Producer readProducer(fb::Connection &db, fb::Transaction &tr, const QVariant &account) {
    auto st = db.statement(QStringLiteral("select UNVANI, TC_NO, ADRES_1, ADRES_2, ILCE, IL, CARI_GRUP_ID "
                                          "from CARI_KART where ID = :ID"),
                           tr);
    st->setParam(QStringLiteral("ID"), account);
    st->execute(tr);
    Producer p;
    p.id = account;
    p.name = st->value(0).toString().simplified();
    p.tcNo = st->value(1).toString().trimmed();
    // The filter drops address parts without a visible character, so a card with just one of the
    // two lines gets no stray space.
    p.street = QStringList{st->value(2).toString().trimmed(), st->value(3).toString().trimmed()}
                   .filter(QRegularExpression(QStringLiteral("\\S")))
                   .join(QLatin1Char(' '));
    p.district = st->value(4).toString().trimmed();
    p.city = st->value(5).toString().trimmed();
    p.locationId = st->value(6);
    return p;
}

// Reads the purchases (ISLEM = 1) of one account, both end dates included. With lock set, the rows
// stay locked until the caller's transaction ends, so the caller must write the document in that
// same transaction.
QVector<Line> readLines(fb::Connection &db, fb::Transaction &tr, const QVariant &account, const QDate &from,
                        const QDate &to, bool lock) {
    // Product names are read into a map beforehand because Firebird's "with lock" works on a
    // single table, which rules out a join to STOK_KART in the purchase query. A product that is
    // not in the map gives an empty name.
    QHash<qint64, QString> products;
    {
        auto st = db.statement(QStringLiteral("select ID, STOK_ADI from STOK_KART"), tr);
        st->open(tr);
        while (st->fetch())
            products.insert(st->value(0).toLongLong(), st->value(1).toString().trimmed());
    }
    // Locked in the issuing transaction: no other desktop changes them until the document
    // that shows them is committed, after which the database refuses changes itself.
    QString sql = QStringLiteral(
        "select ID, TARIH, STOK_KART_ID, MIKTAR, BIRIM, BIRIM_FIYAT, TUTAR, "
        "STOPAJ, BORSA, FON, BAGKUR, SSDF, DIGER, "
        "STOPAJ_ORAN, BORSA_ORAN, FON_ORAN, BAGKUR_ORAN, SSDF_ORAN, DIGER_ORAN, KESINTI_TOPLAM, GENEL_TOPLAM "
        "from ALIS where CARI_KART_ID = :C and ISLEM = 1 and TARIH between :T1 and :T2");
    if (lock)
        sql += QStringLiteral(" with lock");
    auto st = db.statement(sql, tr);
    st->setParam(QStringLiteral("C"), account);
    st->setParam(QStringLiteral("T1"), from);
    st->setParam(QStringLiteral("T2"), to);
    st->open(tr);
    QVector<Line> lines;
    while (st->fetch()) {
        Line l;
        l.purchaseId = st->value(0).toLongLong();
        l.date = st->value(1).toDate();
        l.product = products.value(st->value(2).toLongLong());
        l.quantity = dec(st->value(3), 4);
        l.unit = st->value(4).toString().trimmed();
        l.price = dec(st->value(5), 6);
        l.amount = dec(st->value(6), 2);
        // The select lists six amounts from column 7 and their six rates from column 13, both in
        // the order of deductionKinds(). For k = 0 these are STOPAJ and STOPAJ_ORAN, for k = 5
        // columns 12 and 18, DIGER and DIGER_ORAN. Adding a column before them shifts every index
        // here.
        for (int k = 0; k < kDeductionCount; ++k) {
            l.deductions[k] = dec(st->value(7 + k), 2);
            l.rates[k] = dec(st->value(13 + k), 4);
        }
        l.deductionTotal = dec(st->value(19), 2);
        l.net = dec(st->value(20), 2);
        lines.append(l);
    }
    // The purchase ID settles ties within a day, so the same purchases come out in the same order
    // each time.
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return a.date != b.date ? a.date < b.date : a.purchaseId < b.purchaseId;
    });
    return lines;
}

// The producer's posted quality differences whose movement falls in the period. Locked in
// the issuing transaction like the purchases: taking the month back waits for the document,
// and is then refused by the database.
QVector<QualityDifference> readDifferences(fb::Connection &db, fb::Transaction &tr, const QVariant &account,
                                           const QDate &from, const QDate &to, bool lock) {
    // Year and month are folded into one running number so that a period can cross a year's end.
    // From 15.12.2024 to 20.01.2025 the bounds are 24300 and 24301. Months whose difference is
    // zero are left out, as they change nothing in the payment.
    QString sql =
        QStringLiteral("select YIL, AY, MIKTAR, LITRE_FARK, TUTAR, ALIS_ID, SATIS_ID from KALITE_FARK "
                       "where CARI_KART_ID = :C and YIL * 12 + AY between :M1 and :M2 and TUTAR <> 0");
    if (lock)
        sql += QStringLiteral(" with lock");
    auto st = db.statement(sql, tr);
    st->setParam(QStringLiteral("C"), account);
    st->setParam(QStringLiteral("M1"), from.year() * 12 + from.month());
    st->setParam(QStringLiteral("M2"), to.year() * 12 + to.month());
    st->open(tr);
    QVector<QualityDifference> out;
    QVector<std::pair<QVariant, QVariant>> movements;
    while (st->fetch()) {
        const QDate first(st->value(0).toInt(), st->value(1).toInt(), 1);
        QualityDifference d;
        // The first of the next month minus one day gives the month's end in any month: February
        // 2024 goes to 01.03 and back to 29.02.
        d.date = first.addMonths(1).addDays(-1);
        // The query compares whole months, so the exact dates are tested here. In a period ending
        // 20.01.2025 January passes the query but is dropped, because its last day, 31.01, lies
        // outside.
        if (d.date < from || d.date > to)
            continue;
        d.quantity = dec(st->value(2), 4);
        d.perLitre = dec(st->value(3), 6);
        d.amount = dec(st->value(4), 2);
        out.append(d);
        // Kept in step with out: entry i holds the purchase and sale IDs of difference i, so both
        // are appended only after the date test.
        movements.append({st->value(5), st->value(6)});
    }
    // The purchase's description is preferred and the sale's is used when that one is null or has
    // no row. Selecting from rdb$database, which has one row, yields a result even when neither
    // movement is found; the text is then empty and the default below applies.
    auto text = db.statement(QStringLiteral("select coalesce((select ACIKLAMA from ALIS where ID = :A), "
                                            "(select ACIKLAMA from SATIS where ID = :S)) from rdb$database"),
                             tr);
    for (int i = 0; i < out.size(); ++i) {
        text->setParam(QStringLiteral("A"), movements[i].first);
        text->setParam(QStringLiteral("S"), movements[i].second);
        text->execute(tr);
        out[i].description = text->value(0).toString().trimmed();
        if (out[i].description.isEmpty())
            out[i].description = QStringLiteral("Kalite Farkı");
    }
    // Sorted only now, because the loop above pairs out[i] with movements[i] and sorting earlier
    // would attach descriptions to the wrong months.
    std::sort(out.begin(), out.end(),
              [](const QualityDifference &a, const QualityDifference &b) { return a.date < b.date; });
    return out;
}

// The little that is needed of a stored document to return it as already issued or to name it in a
// refusal.
struct Existing {
    qint64 id = 0;
    QString number;
    QDate from, to;
};

// Valid documents of the producer whose period meets this one.
QVector<Existing> validDocuments(fb::Connection &db, fb::Transaction &tr, const QVariant &account,
                                 const QDate &from, const QDate &to) {
    // Two periods meet when each begins no later than the other ends, both ends included. A
    // document for 01.03 to 15.03 meets a period starting on 15.03 but not one starting on 16.03.
    // Cancelled documents have AKTIF null and do not match.
    auto st = db.statement(QStringLiteral("select ID, BELGE_NO, TARIH1, TARIH2 from EMM_BELGE "
                                          "where CARI_KART_ID = :C and TARIH2 >= :T1 and TARIH1 <= :T2 "
                                          "and AKTIF = 1"),
                           tr);
    st->setParam(QStringLiteral("C"), account);
    st->setParam(QStringLiteral("T1"), from);
    st->setParam(QStringLiteral("T2"), to);
    st->open(tr);
    QVector<Existing> out;
    while (st->fetch())
        out.append({st->value(0).toLongLong(), st->value(1).toString(), st->value(2).toDate(),
                    st->value(3).toDate()});
    return out;
}

// Only an exact match of both dates counts as the same document; a period that merely overlaps
// goes to overlapping() and blocks the issue.
std::optional<Existing> sameDocument(const QVector<Existing> &valid, const QDate &from, const QDate &to) {
    for (const Existing &e : valid)
        if (e.from == from && e.to == to)
            return e;
    return std::nullopt;
}

// The producer's other valid documents, whose periods meet this one: one reason each.
QStringList overlapping(const QString &producer, const QVector<Existing> &valid) {
    // Callers ask sameDocument() first and stop if it finds one. Without that, the period's own
    // document would be reported as a clash with itself.
    QStringList reasons;
    for (const Existing &e : valid)
        reasons << QStringLiteral("%1: dönemi bu dönemle çakışan %2 numaralı makbuz var (%3 - %4); önce onu "
                                  "iptal ediniz.")
                       .arg(producer, e.number, day(e.from), day(e.to));
    return reasons;
}

QString readSeries(fb::Connection &db, fb::Transaction &tr) {
    auto st = db.statement(QStringLiteral("select SERI from EMM_AYAR where ID = 1"), tr);
    st->open(tr);
    // No row in EMM_AYAR gives an empty string, which checkCompany() reports as a series not yet
    // chosen.
    const QString s = st->fetch() ? st->value(0).toString().trimmed() : QString();
    st->closeCursor();
    return s;
}

} // namespace

// Reads the buyer from the registry, a separate connection from the company's. The code is matched
// without regard to case, and the lowest ID wins if several rows match. An unknown code gives a
// Supplier with empty fields, which checkCompany() later refuses for its missing tax number.
Supplier readSupplier(fb::Connection &registry, const QString &companyCode) {
    fb::Transaction tr(registry);
    auto st = registry.statement(
        QStringLiteral("select VERGI_NO, UNVANI, ADRES_1, ADRES_2, ILCE, IL, POSTA_KODU, VERGI_DAIRESI, "
                       "TELEFON_1, FAKS, EMAIL_ADRESI, WEB_ADRESI from FIRMA_TANIM "
                       "where upper(FIRMA_KODU) = upper(:K) order by ID"),
        tr);
    st->setParam(QStringLiteral("K"), companyCode);
    st->open(tr);
    Supplier s;
    if (st->fetch()) {
        const auto text = [&](int i) { return st->value(i).toString().trimmed(); };
        // Inner spaces go as well, so a number typed as "123 456 7890" reaches the ten-digit check
        // as "1234567890".
        s.vkn = text(0).remove(QLatin1Char(' '));
        s.title = text(1);
        s.street = QStringList{text(2), text(3)}
                       .filter(QRegularExpression(QStringLiteral("\\S")))
                       .join(QLatin1Char(' '));
        s.district = text(4);
        s.city = text(5);
        s.postalCode = text(6);
        s.taxOffice = text(7);
        s.phone = text(8);
        s.fax = text(9);
        s.email = text(10);
        s.web = text(11);
        st->closeCursor();
    }
    tr.commit();
    return s;
}

QString series(fb::Connection &company) {
    fb::Transaction tr(company);
    const QString s = readSeries(company, tr);
    tr.commit();
    return s;
}

void setSeries(fb::Connection &company, const QString &value) {
    // The series is the head of the document number: three characters, then four for the year and
    // nine for the sequence make the 16 of Document::number.
    static const QRegularExpression valid(QStringLiteral("^[A-Z0-9]{3}$"));
    if (!valid.match(value).hasMatch())
        throw Refusal({QStringLiteral("e-Müstahsil Makbuzu serisi üç karakter olmalı: büyük harf (A-Z) ya da "
                                      "rakam, örneğin \"EMM\".")});
    fb::Transaction tr(company);
    fb::RollbackUnlessCommitted guard{tr};
    // Matching on the constant ID 1 keeps a single settings row: the first call inserts it and
    // later ones overwrite it.
    auto st = company.statement(
        QStringLiteral("update or insert into EMM_AYAR (ID, SERI) values (1, :S) matching (ID)"), tr);
    st->setParam(QStringLiteral("S"), value);
    st->execute(tr);
    tr.commit();
}

Issuer::Issuer(fb::Connection &company, Supplier supplier, QString user)
    : db_(company), supplier_(std::move(supplier)), user_(std::move(user)) {}

QVector<QVariant> Issuer::producersWithPurchases(const QVariant &location, const QDate &from,
                                                 const QDate &to) {
    const QString has =
        QStringLiteral("exists (select 1 from ALIS a where a.CARI_KART_ID = c.ID and a.ISLEM = 1 "
                       "and a.TARIH between :T1 and :T2)");
    // Without a location all producers with a purchase in the period qualify. With one, m starts
    // at that MEVKI row and keeps adding rows whose PR_PARENT is already in it, so producers of
    // places nested at any depth below are included.
    const QString sql =
        location.isNull()
            ? QStringLiteral("select c.ID from CARI_KART c where %1 order by c.UNVANI, c.ID").arg(has)
            : QStringLiteral("with recursive m as (select PR_ID from MEVKI where PR_ID = :L union all "
                             "select k.PR_ID from MEVKI k join m on k.PR_PARENT = m.PR_ID) "
                             "select c.ID from CARI_KART c where c.CARI_GRUP_ID in (select PR_ID from m) "
                             "and %1 order by c.UNVANI, c.ID")
                  .arg(has);
    fb::Transaction tr(db_, fb::Transaction::Kind::ReadOnlySnapshot);
    auto st = db_.statement(sql, tr);
    // The parameter L exists only in the form of the statement that filters by location, so it is
    // set under the same condition.
    if (!location.isNull())
        st->setParam(QStringLiteral("L"), location);
    st->setParam(QStringLiteral("T1"), from);
    st->setParam(QStringLiteral("T2"), to);
    st->open(tr);
    QVector<QVariant> out;
    while (st->fetch())
        out.append(st->value(0));
    tr.commit();
    return out;
}

// Returns what is wrong on the company's side, before any producer is looked at; an empty list
// means issuing may go on. series() opens its own transaction, also when issue() already has one
// running on the connection.
QStringList Issuer::checkCompany() {
    QStringList reasons;
    if (supplier_.vkn.isEmpty())
        reasons << QStringLiteral(
            "Şirketin vergi numarası (VKN) girilmemiş; e-Müstahsil Makbuzu düzenlenemez. "
            "\"Şirketim\" penceresinde vergi numarasını giriniz.");
    else if (!isValidTaxNumber(supplier_.vkn))
        reasons << QStringLiteral("Şirketin vergi numarası (%1) geçerli bir VKN ya da T.C. Kimlik No değil; "
                                  "\"Şirketim\" penceresinde düzeltiniz.")
                       .arg(supplier_.vkn);
    if (series(db_).isEmpty())
        reasons << QStringLiteral("e-Müstahsil Makbuzu serisi belirlenmemiş. \"e-Müstahsil Makbuzları\" "
                                  "penceresinde \"Seri\" ile bir kez belirleyiniz.");
    return reasons;
}

// Builds the document as it would be issued, but leaves number, uuid and issuedAt unset. One
// snapshot covers the producer, lines and differences, so they belong to the same moment. Nothing
// is locked, so the figures can still change before issue() reads them again.
Document Issuer::draft(const QVariant &account, const QDate &from, const QDate &to) {
    fb::Transaction tr(db_, fb::Transaction::Kind::ReadOnlySnapshot);
    Document doc;
    doc.from = from;
    doc.to = to;
    doc.supplier = supplier_;
    doc.producer = readProducer(db_, tr, account);
    doc.lines = readLines(db_, tr, account, from, to, false);
    doc.differences = readDifferences(db_, tr, account, from, to, false);
    tr.commit();
    return doc;
}

// Gathers the reasons instead of stopping at the first, so that the user can correct a producer in
// one go. It reads only the document passed in, which lets check() use it on a draft and issue()
// on the locked rows.
QStringList Issuer::reasonsFor(const Document &doc, const QDate &from, const QDate &to) {
    const QString who = doc.producer.name.isEmpty()
                            ? QStringLiteral("(adsız hesap %1)").arg(doc.producer.id.toString())
                            : doc.producer.name;
    QStringList reasons;
    if (doc.producer.tcNo.isEmpty())
        reasons << QStringLiteral("%1: T.C. Kimlik No girilmemiş.").arg(who);
    else if (!tckimlik::isValid(doc.producer.tcNo))
        reasons << QStringLiteral("%1: T.C. Kimlik No (%2) geçerli değil.").arg(who, doc.producer.tcNo);
    if (splitName(doc.producer.name).second.isEmpty())
        reasons
            << QStringLiteral("%1: adı ve soyadı ayrılamıyor; hesap adı en az iki kelime olmalı.").arg(who);
    // The remaining tests work on the lines' totals and units, so with no lines the list ends
    // here.
    if (doc.lines.isEmpty()) {
        reasons << QStringLiteral("%1: %2 - %3 döneminde alış yok.").arg(who, day(from), day(to));
        return reasons;
    }
    const Totals totals = totalsOf(doc.lines);
    for (int k = 0; k < kDeductionCount; ++k) {
        const DeductionKind &kind = deductionKinds()[k];
        // A deduction without a tax code matters only when it has an amount: an SSDF total of 0.00
        // passes, 12.50 is refused, since the XML would have no code to carry it under.
        if (!kind.taxCode && !totals.deductions[k].isZero())
            reasons << QStringLiteral(
                           "%1: %2 kesintisi var (%3 TL); e-Müstahsil Makbuzunda bu kesintinin GİB "
                           "vergi kodu yok.")
                           .arg(who, QString::fromUtf8(kind.caption), tl(totals.deductions[k]));
    }
    // A net of 500.00 with a difference of -620.00 would pay -120.00 and is refused; a difference
    // of -500.00 leaves 0.00 and passes.
    if (payableOf(doc).isNegative())
        reasons << QStringLiteral(
                       "%1: kalite farkı (%2 TL) dönemin alışlarının net tutarından (%3 TL) büyük; "
                       "ödenecek tutar eksi olamaz.")
                       .arg(who, tl(differenceTotal(doc.differences)), tl(totals.net));
    // Each unknown unit is named once, however many lines use it.
    QStringList units;
    for (const Line &l : doc.lines)
        if (unitCode(l.unit).isEmpty() && !units.contains(l.unit))
            units << l.unit;
    for (const QString &u : units)
        reasons << QStringLiteral(
                       "%1: \"%2\" birimi için e-belge birim kodu yok (LT, KG, TON, ADET bilinir).")
                       .arg(who, u);
    return reasons;
}

QStringList Issuer::check(const QVariant &account, const QDate &from, const QDate &to) {
    fb::Transaction tr(db_, fb::Transaction::Kind::ReadOnlySnapshot);
    const QVector<Existing> valid = validDocuments(db_, tr, account, from, to);
    tr.commit();
    // No reasons are given when the period already has its document, because issue() then returns
    // that one without building anything.
    if (sameDocument(valid, from, to))
        return {};
    const Document doc = draft(account, from, to);
    return reasonsFor(doc, from, to) + overlapping(doc.producer.name, valid);
}

// Makes one document, or returns the valid one for exactly this period. The order matters:
// existing documents first, then the locks, the checks on the locked rows, the number, the XML and
// the inserts, all in one transaction. Refusal carries the reasons to the user; a database error
// other than contention passes through to the caller.
Issued Issuer::issue(const QVariant &account, const QDate &from, const QDate &to) {
    if (!from.isValid() || !to.isValid() || from > to)
        throw Refusal({QStringLiteral("Dönem geçersiz: başlangıç tarihi bitişten sonra olamaz.")});
    // Another desktop issuing at the same moment holds the counter (or the same producer's
    // period) until it commits: this one waits a little and tries again.
    for (int attempt = 0;; ++attempt) {
        // Each attempt needs a transaction of its own, so that it sees what the other desktop has
        // committed in the meantime.
        fb::Transaction tr(db_);
        fb::RollbackUnlessCommitted guard{tr};
        try {
            const QVector<Existing> valid = validDocuments(db_, tr, account, from, to);
            // The last field, true, tells the caller that the document existed before this call; a
            // newly made one returns false.
            if (const auto same = sameDocument(valid, from, to)) {
                tr.commit();
                return Issued{same->id, same->number, account, true};
            }
            if (const QStringList company = checkCompany(); !company.isEmpty())
                throw Refusal(company);
            Document doc;
            doc.from = from;
            doc.to = to;
            doc.supplier = supplier_;
            doc.producer = readProducer(db_, tr, account);
            doc.lines = readLines(db_, tr, account, from, to, true);
            doc.differences = readDifferences(db_, tr, account, from, to, true);
            // Tested again although issueAll() has already called check(): that ran without locks,
            // and purchases or documents may have changed since.
            const QStringList reasons = reasonsFor(doc, from, to) + overlapping(doc.producer.name, valid);
            if (!reasons.isEmpty())
                throw Refusal(reasons);

            const QString seri = readSeries(db_, tr);
            doc.issuedAt = clock::now();
            // Cuts the time to whole seconds, so that the row and the document built from it hold
            // the same value without milliseconds.
            doc.issuedAt.setTime(QTime(doc.issuedAt.time().hour(), doc.issuedAt.time().minute(),
                                       doc.issuedAt.time().second()));
            // The year is that of the issue, not of the period: December's purchases issued in
            // January are numbered in the new year.
            const int year = doc.issuedAt.date().year();
            // The number is asked for only after the checks have passed, so a refused document
            // never reaches the counter.
            auto next = db_.statement(QStringLiteral("select NUMARA from EMM_SIRADAKI_NO(:S, :Y)"), tr);
            next->setParam(QStringLiteral("S"), seri);
            next->setParam(QStringLiteral("Y"), year);
            next->execute(tr);
            const qint64 sequence = next->value(0).toLongLong();
            // Series EMM, year 2025 and sequence 42 give "EMM2025000000042".
            doc.number = QStringLiteral("%1%2%3")
                             .arg(seri)
                             .arg(year, 4, 10, QLatin1Char('0'))
                             .arg(sequence, 9, 10, QLatin1Char('0'));
            doc.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // The XML is built from the finished document, so number, uuid and issuedAt have to be
            // set above this line.
            const QByteArray xml = creditNoteXml(doc);
            const Totals totals = totalsOf(doc.lines);

            // A Firebird generator works outside transactions, so a rolled back attempt uses up
            // its ID and leaves a gap. That is harmless for this internal key; the printed number
            // comes from the counter instead.
            auto key =
                db_.statement(QStringLiteral("select gen_id(GEN_EMM_BELGE_ID, 1) from rdb$database"), tr);
            key->execute(tr);
            const qint64 id = key->value(0).toLongLong();
            auto ins = db_.statement(
                QStringLiteral(
                    "insert into EMM_BELGE (ID, BELGE_NO, ETTN, CARI_KART_ID, MEVKI_ID, UNVANI, TC_NO, "
                    "TARIH1, "
                    "TARIH2, SATIR_SAYISI, MIKTAR, TUTAR, STOPAJ, BORSA, FON, BAGKUR, KESINTI_TOPLAM, "
                    "GENEL_TOPLAM, KALITE_FARKI, XML, DUZENLEME, DUZENLEYEN, DURUM, AKTIF) values (:ID, :NO, "
                    ":ETTN, :C, :M, :U, :TC, :T1, :T2, :N, :MIKTAR, :TUTAR, :STOPAJ, :BORSA, :FON, :BAGKUR, "
                    ":KESINTI, :NET, :FARK, :XML, :ZAMAN, :KIM, 'D', 1)"),
                tr);
            ins->setParam(QStringLiteral("ID"), id);
            ins->setParam(QStringLiteral("NO"), doc.number);
            ins->setParam(QStringLiteral("ETTN"), doc.uuid);
            ins->setParam(QStringLiteral("C"), account);
            ins->setParam(QStringLiteral("M"), doc.producer.locationId);
            ins->setParam(QStringLiteral("U"), doc.producer.name);
            ins->setParam(QStringLiteral("TC"), doc.producer.tcNo);
            ins->setParam(QStringLiteral("T1"), from);
            ins->setParam(QStringLiteral("T2"), to);
            ins->setParam(QStringLiteral("N"), static_cast<int>(doc.lines.size()));
            ins->setParam(QStringLiteral("MIKTAR"), QVariant::fromValue(totals.quantity));
            ins->setParam(QStringLiteral("TUTAR"), QVariant::fromValue(totals.amount));
            // These four are the deductions that have a tax code. The other two have no column
            // here, and reasonsFor() has already refused a document in which they are not zero.
            // Looking up the index by column name keeps the pairing right if the table's order
            // changes.
            for (const char *column : {"STOPAJ", "BORSA", "FON", "BAGKUR"}) {
                const auto &kinds = deductionKinds();
                const auto k =
                    std::find_if(kinds.begin(), kinds.end(),
                                 [&](const DeductionKind &d) { return qstrcmp(d.column, column) == 0; }) -
                    kinds.begin();
                ins->setParam(QString::fromLatin1(column), QVariant::fromValue(totals.deductions[k]));
            }
            ins->setParam(QStringLiteral("KESINTI"), QVariant::fromValue(totals.deductionTotal));
            // The net is stored without the quality differences, which go to KALITE_FARKI with
            // their sign. What the producer is paid is the sum of the two columns, as in
            // payableOf().
            ins->setParam(QStringLiteral("NET"), QVariant::fromValue(totals.net));
            ins->setParam(QStringLiteral("FARK"), QVariant::fromValue(differenceTotal(doc.differences)));
            ins->setParam(QStringLiteral("XML"), QString::fromUtf8(xml));
            ins->setParam(QStringLiteral("ZAMAN"), doc.issuedAt);
            ins->setParam(QStringLiteral("KIM"), user_.left(63));
            ins->execute(tr);
            // One row per purchase ties it to this document. The rows are written before the
            // commit, so a document is never visible without them.
            auto line = db_.statement(
                QStringLiteral("insert into EMM_BELGE_SATIR (BELGE_ID, ALIS_ID, AKTIF) values (:B, :A, 1)"),
                tr);
            for (const Line &l : doc.lines) {
                line->setParam(QStringLiteral("B"), id);
                line->setParam(QStringLiteral("A"), l.purchaseId);
                line->execute(tr);
            }
            tr.commit();
            return Issued{id, doc.number, account, false};
        } catch (const fb::DbError &e) {
            // Both kinds mean that another transaction got there first, by holding a row or by
            // storing the same key. The next attempt then finds its result, and if it was this
            // very document, returns it as existing.
            const bool busy =
                e.kind() == fb::DbErrorKind::Conflict || e.kind() == fb::DbErrorKind::DuplicateKey;
            // Attempts count from 0, so the 201st failure is passed on. With 200 waits of 10 to 49
            // ms, the waiting itself adds up to between 2 and about 10 seconds.
            if (!busy || attempt >= 200)
                throw;
        }
        // Rolled back before the wait, not after it, so that the locks taken here do not hold up
        // the other desktop. The random part of the wait keeps two desktops from colliding in
        // step.
        tr.rollback();
        QThread::msleep(10 + QRandomGenerator::global()->bounded(40));
    }
}

// Works in two passes: the whole list is checked before the first document is issued, so one
// producer with a problem stops the batch while nothing has been written.
QVector<Issued> Issuer::issueAll(const QVector<QVariant> &accounts, const QDate &from, const QDate &to,
                                 const std::function<bool(int, int)> &progress) {
    QStringList reasons = checkCompany();
    if (!reasons.isEmpty())
        throw Refusal(reasons);
    if (accounts.isEmpty())
        throw Refusal({QStringLiteral("%1 - %2 döneminde alışı olan üretici yok.").arg(day(from), day(to))});
    for (const QVariant &a : accounts)
        reasons << check(a, from, to);
    if (!reasons.isEmpty())
        throw Refusal(reasons);
    QVector<Issued> out;
    for (const QVariant &a : accounts) {
        // Each document is committed on its own. If a later one fails, the exception leaves the
        // earlier ones in place, and a second run picks them up as existing.
        out.append(issue(a, from, to));
        // Called after the commit with the number done and the total, for example 3 of 40.
        // Returning false ends the batch there and keeps those already issued.
        if (progress && !progress(static_cast<int>(out.size()), static_cast<int>(accounts.size())))
            break;
    }
    return out;
}

// Marks the document as cancelled but keeps its row, number and XML. With AKTIF null,
// validDocuments() no longer finds it, so the period can be issued again under a new number.
void Issuer::cancel(qint64 documentId) {
    fb::Transaction tr(db_);
    fb::RollbackUnlessCommitted guard{tr};
    // The condition DURUM = 'D' lets a cancellation succeed once; a second call changes no row, is
    // refused below and cannot overwrite the first one's time and user.
    auto st =
        db_.statement(QStringLiteral("update EMM_BELGE set DURUM = 'I', AKTIF = null, IPTAL_ZAMANI = :Z, "
                                     "IPTAL_EDEN = :K where ID = :ID and DURUM = 'D'"),
                      tr);
    st->setParam(QStringLiteral("Z"), clock::now());
    st->setParam(QStringLiteral("K"), user_.left(63));
    st->setParam(QStringLiteral("ID"), documentId);
    st->execute(tr);
    if (st->affectedRows() == 0)
        throw Refusal({QStringLiteral("Bu makbuz zaten iptal edilmiş.")});
    // The purchase rows are released in the same transaction, so the document and its lines never
    // disagree about being active.
    auto lines =
        db_.statement(QStringLiteral("update EMM_BELGE_SATIR set AKTIF = null where BELGE_ID = :ID"), tr);
    lines->setParam(QStringLiteral("ID"), documentId);
    lines->execute(tr);
    tr.commit();
}

// Returns the XML as it was stored at issue, not rebuilt from today's data, so later changes to
// the producer's card or the company do not show in it. The column is written and read as text,
// hence the conversion back to UTF-8. An unknown ID gives an empty array.
QByteArray storedXml(fb::Connection &company, qint64 documentId) {
    fb::Transaction tr(company, fb::Transaction::Kind::ReadOnlySnapshot);
    auto st = company.statement(QStringLiteral("select XML from EMM_BELGE where ID = :ID"), tr);
    st->setParam(QStringLiteral("ID"), documentId);
    st->open(tr);
    QByteArray xml;
    if (st->fetch())
        xml = st->value(0).toString().toUtf8();
    st->closeCursor();
    tr.commit();
    return xml;
}

} // namespace lactora::emm
