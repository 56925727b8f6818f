/*
 * Matches the rows of an analyser file to one day's purchases and stores the accepted readings.
 * planReadingImport only reads: it loads the location's producers with their purchases, then sorts
 * each non-empty row into accepted or refused, apart from a skipped header. writeReadingImport
 * later takes accepted rows and merges them into the stored readings in a transaction of its own.
 * The plan can thus be shown before anything is written.
 */
#include "ReadingImport.h"

#include "Fb.h"
#include "LocationTree.h"
#include "RollbackGuard.h"

#include <QHash>
#include <QRegularExpression>
#include <utility>

namespace lactora::quality {

namespace {

struct Producer {
    QString name;
    bool posted = false;
    QVector<QVariant> purchases; // of the day, in the order entered
};

// Producers are keyed by account ID; the second map leads from a code in upper case to that ID, so
// lookups must convert to upper case too.
struct DayPurchases {
    QHash<int, Producer> byAccount;
    QHash<QString, int> accountOfCode;
};

DayPurchases dayPurchases(fb::Connection &db, const QDate &day, const QVariant &location) {
    fb::Transaction tr(db, fb::Transaction::Kind::ReadOnlySnapshot);
    fb::RollbackUnlessCommitted guard{tr};
    // The left join keeps producers without a purchase on the day, with a null a.ID. That lets the
    // plan tell a producer who is not in the location from one who delivered nothing.
    auto st = locationTreeStatement(
        db, tr, location,
        QStringLiteral("select c.ID, c.UNVANI, c.CARI_KODU, a.ID, "
                       "(select count(*) from KALITE_FARK f where f.CARI_KART_ID = c.ID "
                       "and f.YIL = :Y and f.AY = :A) "
                       "from m join CARI_KART c on c.CARI_GRUP_ID = m.PR_ID "
                       "left join ALIS a on a.CARI_KART_ID = c.ID and a.ISLEM = 1 and a.TARIH = :T "
                       "order by c.ID, a.ID"));
    st->setParam(QStringLiteral("T"), day);
    st->setParam(QStringLiteral("Y"), day.year());
    st->setParam(QStringLiteral("A"), day.month());
    st->open(tr);
    DayPurchases d;
    // A producer with several purchases comes back once for each: the name and posted state are
    // set again to the same values, and only the purchase list grows, in the order of a.ID.
    while (st->fetch()) {
        const int account = st->value(0).toInt();
        Producer &p = d.byAccount[account];
        p.name = st->value(1).toString();
        p.posted = st->value(4).toInt() > 0;
        if (!st->value(3).isNull())
            p.purchases << st->value(3);
        const QString code = st->value(2).toString().trimmed();
        if (!code.isEmpty())
            d.accountOfCode.insert(code.toUpper(), account);
    }
    tr.commit();
    return d;
}

bool holdsNumber(const QStringList &cells) {
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    for (const QString &c : cells)
        if (c.contains(digit))
            return true;
    return false;
}

// An absent value means the analyser did not report it, so the stored one is kept.
void merge(std::optional<Decimal> &stored, const std::optional<Decimal> &read) {
    if (read)
        stored = read;
}

} // namespace

ReadingImportPlan planReadingImport(fb::Connection &db, const QVector<QStringList> &rows,
                                    const AnalyserFormat &format, const QDate &day,
                                    const QVariant &location) {
    ReadingImportPlan plan;
    const DayPurchases purchases = dayPurchases(db, day, location);
    QHash<int, int> used; // readings given to each account so far
    bool first = true;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int rowNumber = static_cast<int>(i) + 1;
        const AnalyserLineResult parsed = parseAnalyserFields(format, rows[i]);
        if (parsed.isEmpty)
            continue;
        // Cleared by the first row that is not empty, so blank lines above a header do not stop it
        // from being recognised. A first row that fails to parse but holds a digit is refused as
        // data instead.
        const bool wasFirst = std::exchange(first, false);
        if (!parsed.reading) {
            if (wasFirst && !holdsNumber(rows[i])) {
                plan.headerSkipped = true;
                continue;
            }
            // The row could not be parsed, so the producer is taken straight from his column for
            // the message; value() gives an empty text when the row is too short.
            const QString producer =
                format.hasProducer() && !rows[i].isEmpty()
                    ? rows[i]
                          .value(static_cast<int>(format.fields.indexOf(AnalyserField::Producer)))
                          .trimmed()
                    : QString();
            plan.refused.push_back({rowNumber, producer, parsed.error});
            continue;
        }
        const AnalyserReading &r = *parsed.reading;
        const auto refuse = [&](const QString &reason) {
            plan.refused.push_back({rowNumber, r.producer, reason});
        };
        if (!format.hasProducer()) {
            refuse(QStringLiteral("Analizör satırında üretici kodu yok; ayarlarda bir alanı \"Üretici Kodu\" "
                                  "seçiniz."));
            continue;
        }
        // Zero stands for not found. The code is tried first, so a text such as "120" that is one
        // producer's code and another's account number goes to the owner of the code.
        int account = purchases.accountOfCode.value(r.producer.toUpper(), 0);
        bool isNumber = false;
        const int asNumber = r.producer.toInt(&isNumber);
        if (!account && isNumber && purchases.byAccount.contains(asNumber))
            account = asNumber;
        if (!account) {
            refuse(QStringLiteral("\"%1\" kodlu üretici bu mevkide yok.").arg(r.producer));
            continue;
        }
        const Producer &p = purchases.byAccount[account];
        if (p.posted) {
            refuse(QStringLiteral("%1: %2 kalite farkı kaydedilmiş; ölçümleri değiştirilemez.")
                       .arg(p.name, Month::of(day).title()));
            continue;
        }
        // The count so far is also the index of the next purchase. With two purchases, the first
        // two rows take indexes 0 and 1, and a third finds n = 2 and is refused.
        const int n = used.value(account, 0);
        if (n >= p.purchases.size()) {
            refuse(p.purchases.isEmpty() ? QStringLiteral("%1 için %2 günü alış yok.")
                                               .arg(p.name, day.toString(QStringLiteral("dd.MM.yyyy")))
                                         : QStringLiteral("%1 için %2 günü %3 alış var; bu satır fazla.")
                                               .arg(p.name, day.toString(QStringLiteral("dd.MM.yyyy")))
                                               .arg(p.purchases.size()));
            continue;
        }
        // Counted only once a row is accepted, so a refused row uses up no purchase.
        used[account] = n + 1;
        plan.rows.push_back({rowNumber, r.producer, p.name, p.purchases[n], r.reading});
    }
    return plan;
}

void writeReadingImport(fb::Connection &db, const QVector<ImportedReading> &rows) {
    fb::Transaction tr(db);
    fb::RollbackUnlessCommitted guard{tr};
    for (const ImportedReading &r : rows) {
        // Read in the same transaction and merged before saving, because saveReading replaces all
        // five values. A row with only fat 3.80 over a stored 3.65 and protein 3.20 leaves 3.80
        // and 3.20. If saveReading throws for one row, the guard rolls back the earlier ones too.
        Reading stored = readingOf(db, tr, r.purchase);
        merge(stored.fat, r.reading.fat);
        merge(stored.protein, r.reading.protein);
        merge(stored.solidsNotFat, r.reading.solidsNotFat);
        merge(stored.density, r.reading.density);
        merge(stored.addedWater, r.reading.addedWater);
        saveReading(db, tr, r.purchase, stored);
    }
    tr.commit();
}

} // namespace lactora::quality
