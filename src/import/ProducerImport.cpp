/*
 * Turns producer rows into inserts of locations, accounts and opening movements, and gathers the
 * inserted keys so the import can be recorded as one. LocationTree is loaded from MEVKI and maps a
 * row's village and point to a location key, calling back to its owner when one has to be made.
 * The planning pass and the real write use the same tree but differ in that callback: one hands
 * out made-up keys, the other inserts. A row's location comes first, then its account, then its
 * movement, because each needs the key returned before it.
 */
#include "ProducerImport.h"

#include "Clock.h"
#include "Error.h"
#include "Fb.h"
#include "ImportHistory.h"
#include "TurkishCase.h"

#include <QHash>

namespace lactora::producers {

namespace {

// Fields left blank are stored as NULL, not as an empty string.
QVariant orNull(const QString &text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The company's locations by parent and name, growing as new ones are made.
class LocationTree {
public:
    // `create` makes a location and returns its key.
    using Create = std::function<int(int parent, const QString &name)>;

    // Reads the whole table once, so later lookups need no query. A NULL parent is held as -1, the
    // same mark a new top-level location is created with.
    LocationTree(fb::Connection &db, fb::Transaction &tr, Create create) : create_(std::move(create)) {
        auto st =
            db.statement(QStringLiteral("select PR_ID, PR_PARENT, PR_NAME from MEVKI order by PR_ID"), tr);
        st->open(tr);
        while (st->fetch())
            add(st->value(0).toInt(), st->value(1).isNull() ? -1 : st->value(1).toInt(),
                st->value(2).toString());
    }

    int created() const { return created_; }

    // The location of a row: its collection point below its village, its village, or the
    // default location.
    int resolve(const QString &village, const QString &point, const QString &fallback) {
        if (village.isEmpty() && point.isEmpty()) {
            // A row may lack a location only when the caller has a default, so a blank default
            // stops the whole run here.
            if (fallback.trimmed().isEmpty())
                throw Error(QStringLiteral("Mevkisi olmayan satırlar için bir mevki seçiniz."));
            return findOrMakeTop(fallback);
        }
        if (village.isEmpty())
            return findOrMakeTop(point);
        // The village is settled first because its key is the parent the point is looked up under.
        const int v = findOrMakeTop(village);
        return point.isEmpty() ? v : findOrMake(v, point);
    }

private:
    // Both maps use this key, so names differing only in letter case or extra blanks meet in one
    // entry.
    static QString keyOf(const QString &name) { return ui::turkishFold(name.simplified()); }

    // Runs for loaded and newly made locations alike. Once a name is marked -1 in anywhere_ it
    // stays so, since its key remains present.
    void add(int id, int parent, const QString &name) {
        const QString key = keyOf(name);
        byParent_.insert(qMakePair(parent, key), id);
        // A name that stands at more than one place below the top is ambiguous: -1.
        if (parent != -1)
            anywhere_.insert(key, anywhere_.contains(key) ? -1 : id);
    }

    int findOrMake(int parent, const QString &name) {
        const auto found = byParent_.constFind(qMakePair(parent, keyOf(name)));
        if (found != byParent_.constEnd())
            return *found;
        // The new location joins the maps at once; otherwise the next row naming it would create
        // it again.
        const int id = create_(parent, name.simplified());
        ++created_;
        add(id, parent, name);
        return id;
    }

    // A village at the top of the tree, or one kept deeper down under its unique name,
    // else a new one at the top.
    int findOrMakeTop(const QString &name) {
        const QString key = keyOf(name);
        if (byParent_.contains(qMakePair(-1, key)))
            return byParent_.value(qMakePair(-1, key));
        // A missing name and an ambiguous one both give -1 and fall through. If "Merkez" stands
        // only below location 5, with key 9, the result is 9; with a second "Merkez" below another
        // parent, a new top-level one is made.
        if (anywhere_.value(key, -1) > 0)
            return anywhere_.value(key);
        return findOrMake(-1, name);
    }

    Create create_;
    // Top-level locations stand under parent -1.
    QHash<QPair<int, QString>, int> byParent_;
    QHash<QString, int> anywhere_;
    int created_ = 0;
};

} // namespace

QSet<QString> existingTcNos(fb::Connection &db, fb::Transaction &tr) {
    QSet<QString> numbers;
    auto st = db.statement(QStringLiteral("select TC_NO from CARI_KART where TC_NO is not null"), tr);
    st->open(tr);
    while (st->fetch()) {
        // checkRows strips spaces from the file's numbers before looking them up in this set, so
        // the stored ones must lose theirs too.
        const QString tc = st->value(0).toString().remove(u' ');
        if (!tc.isEmpty())
            numbers.insert(tc);
    }
    return numbers;
}

QDate defaultBalanceDate(fb::Connection &db, fb::Transaction &tr) {
    auto st = db.statement(
        QStringLiteral(
            "select min(T) from (select min(TARIH) as T from ALIS union all select min(TARIH) from SATIS)"),
        tr);
    // An aggregate without grouping gives one row even over empty tables. The value is then NULL,
    // so the date is invalid and today is used.
    st->execute(tr);
    const QDate first = st->value(0).toDate();
    // With first movements on 5 March and 10 February this gives 9 February, so the opening
    // balances precede both.
    return first.isValid() ? first.addDays(-1) : clock::today();
}

int plannedLocations(fb::Connection &db, fb::Transaction &tr, const QVector<Producer> &rows,
                     const QString &defaultLocation) {
    // -1 already marks the top level and an ambiguous name, so the made-up keys count down from
    // -2.
    int next = -2;
    LocationTree tree(db, tr, [&](int, const QString &) { return next--; });
    for (const Producer &p : rows)
        tree.resolve(p.village, p.point, defaultLocation);
    return tree.created();
}

WriteSummary writeProducers(fb::Connection &db, fb::Transaction &tr, const QVector<Producer> &rows,
                            const WriteOptions &options, const Progress &progress) {
    auto location = db.statement(QStringLiteral("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values "
                                                "(gen_id(GEN_MEVKI_ID, 1), ?, ?) returning PR_ID"),
                                 tr);
    auto account = db.statement(
        QStringLiteral(
            "insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI, TC_NO, GSM_NO, TEL_NO_1, BABA_ADI, "
            "DOGUM_YERI, DOGUM_TARIHI, BAGKUR, BAGKUR_NO, VERGI_DAIRESI, VERGI_NO, ADRES_1, ADRES_2, "
            "NOTLAR) values (gen_id(GEN_CARI_KART_ID, 1), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "returning ID"),
        tr);
    auto credit =
        db.statement(QStringLiteral("insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR, ACIKLAMA) "
                                    "values (gen_id(GEN_ALIS_ID, 1), 2, ?, ?, ?, ?) returning ID"),
                     tr);
    auto debit =
        db.statement(QStringLiteral("insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID, TUTAR, ACIKLAMA) "
                                    "values (gen_id(GEN_SATIS_ID, 1), 2, ?, ?, ?, ?) returning ID"),
                     tr);
    ImportedKeys keys;
    keys.source = options.source;
    // The callback appends to keys by reference, so keys must be declared before the tree and
    // outlive its use.
    LocationTree tree(db, tr, [&](int parent, const QString &name) {
        location->setParam(0, parent);
        location->setParam(1, name);
        location->execute(tr);
        keys.locations << location->value(0).toInt();
        return keys.locations.last();
    });

    WriteSummary summary;
    const QDate day = options.balanceDate.isValid() ? options.balanceDate : clock::today();
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        const Producer &p = rows[i];
        const int where = tree.resolve(p.village, p.point, options.defaultLocation);
        // The order must match the placeholders of the account insert, one value for each. The
        // address is split at 100 characters: one of 130 puts 100 in ADRES_1 and 30 in ADRES_2,
        // while a short one leaves ADRES_2 NULL.
        const QVariant values[] = {
            where,
            p.name,
            orNull(p.tcNo),
            orNull(p.gsm),
            orNull(p.phone),
            orNull(p.fatherName),
            orNull(p.birthPlace),
            p.birthDate.isValid() ? QVariant(p.birthDate) : QVariant(),
            p.bagkur ? QVariant(*p.bagkur) : QVariant(),
            orNull(p.bagkurNo),
            orNull(p.taxOffice),
            orNull(p.taxNo),
            orNull(p.address.left(100).trimmed()),
            orNull(p.address.mid(100).trimmed()),
            orNull(p.notes),
        };
        for (int k = 0; k < int(std::size(values)); ++k)
            account->setParam(k, values[k]);
        account->execute(tr);
        const int id = account->value(0).toInt();
        keys.accounts << id;
        if (summary.accounts++ == 0)
            summary.firstAccount = id;
        // A missing or zero balance gets no movement.
        if (p.balance && !p.balance->isZero()) {
            const bool owed = !p.balance->isNegative();
            auto &st = owed ? credit : debit;
            st->setParam(0, day);
            st->setParam(1, id);
            // The sign is carried by the choice of table, so the amount itself is stored positive:
            // -300 becomes 300 in SATIS and counts towards debitTotal.
            st->setParam(2, QVariant::fromValue(p.balance->abs()));
            st->setParam(3, kOpeningBalanceText);
            st->execute(tr);
            (owed ? keys.collections : keys.payments) << st->value(0).toInt();
            if (owed) {
                ++summary.credits;
                summary.creditTotal += p.balance->abs();
            } else {
                ++summary.debits;
                summary.debitTotal += p.balance->abs();
            }
        }
        // Reports every 500 rows and after the last: 1200 rows give calls at 500, 1000 and 1200.
        if (progress && ((i + 1) % 500 == 0 || i + 1 == total))
            progress(i + 1, total);
    }
    summary.locationsCreated = tree.created();
    // Comes after the loop, when the keys are complete, and uses the same transaction as the
    // inserts. With no rows there is nothing to record.
    if (!keys.accounts.isEmpty())
        recordImport(db, tr, keys);
    return summary;
}

} // namespace lactora::producers
