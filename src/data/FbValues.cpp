// Values to and from the client's message buffers: parameters encoded, columns decoded, blobs.
#include "Fb.h"

#include "FbCall.h"

#include "Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cstring>
#include <firebird/Interface.h>
#include <limits>

using namespace Firebird;

namespace lactora::fb {

namespace {

// Day zero of the client's date format. Dates are stored as a signed count of days from here, so
// 1858-11-18 is 1 and 1858-11-16 is -1. Encoding and decoding both rest on this value.
const QDate kBaseDate(1858, 11, 17);

QString shown(const QVariant &v) {
    return v.toString();
}

// Brings a value to exactly `scale` decimals, so that its units can go into the column unchanged.
// Integers and doubles have their own paths, a Decimal is taken as it is, and the rest is parsed
// from its text. Throws when the text is no number or the result doesn't fit.
Decimal toDecimal(const QVariant &v, int scale) {
    std::optional<Decimal> d;
    switch (v.typeId()) {
    case QMetaType::Bool:
        d = Decimal::fromInt(v.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        d = Decimal::fromInt(v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // fromDouble reports a value that is too large by exception, rescaled() by an empty
        // result. Both end in the same message for the user.
        try {
            d = Decimal::fromDouble(v.toDouble(), scale);
        } catch (const std::overflow_error &) {
            throw Error(QStringLiteral("Sayı sütun için çok büyük: %1").arg(shown(v)));
        }
        break;
    default:
        if (v.metaType() == QMetaType::fromType<Decimal>()) {
            d = v.value<Decimal>();
        } else {
            d = Decimal::parse(v.toString());
            if (!d)
                throw Error(QStringLiteral("\"%1\" bir sayı değil.").arg(shown(v)));
        }
    }
    // With scale 2, 12.5 becomes 12.50, which is 1250 units.
    auto r = d->rescaled(scale);
    if (!r)
        throw Error(QStringLiteral("Sayı sütun için çok büyük: %1").arg(shown(v)));
    return *r;
}

// A date-time loses its time of day here. Text must match one of the formats as a whole, so
// "5.3.2024" is read by the last one, while a date followed by a time throws.
QDate toDate(const QVariant &v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    for (const char *f : {"yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy"}) {
        QDate d = QDate::fromString(s, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    throw Error(QStringLiteral("\"%1\" bir tarih değil.").arg(s));
}

// Works like toDate: a date-time gives its time part, and text is tried against each format in
// turn. Seconds left out count as zero, and the last format keeps milliseconds.
QTime toTime(const QVariant &v) {
    if (v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    const QString s = v.toString().trimmed();
    for (const char *f : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm", "HH:mm:ss.zzz"}) {
        QTime t = QTime::fromString(s, QString::fromLatin1(f));
        if (t.isValid())
            return t;
    }
    throw Error(QStringLiteral("\"%1\" bir saat değil.").arg(s));
}

// Days since kBaseDate: 2000-01-01 gives 51544.
ISC_DATE encodeDate(const QDate &d) {
    return static_cast<ISC_DATE>(kBaseDate.daysTo(d));
}

// The client counts time in ten-thousandths of a second, hence ten per millisecond: 01:00 is
// 3,600,000 ms and becomes 36,000,000. The last millisecond of a day gives 863,999,990, which
// still fits 32 bits.
ISC_TIME encodeTime(const QTime &t) {
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}

} // namespace

// Encodes each parameter at the offset its column description gives in inBuf_, with a separate
// null flag. Values are converted to the column's type, not the variant's, and copied bytewise
// because the buffer is raw memory. A value that can't be converted throws, with the parameters
// before it already written.
void Statement::fillInput(Transaction &tr) {
    for (size_t i = 0; i < params_meta_.size(); ++i) {
        const Column &c = params_meta_[i];
        const QVariant &v = params_[static_cast<int>(i)];
        unsigned char *p = inBuf_.data() + c.offset;
        auto *nullFlag = reinterpret_cast<short *>(inBuf_.data() + c.nullOffset);
        // An empty string means null for columns other than text, so a cleared date or number
        // field is stored as null instead of failing to parse. Text columns keep it as an empty
        // value.
        if (v.isNull() || !v.isValid() ||
            (v.typeId() == QMetaType::QString && v.toString().isEmpty() && c.type != SQL_VARYING &&
             c.type != SQL_TEXT)) {
            *nullFlag = -1;
            // The value bytes are left as they were; the flag alone marks the null.
            continue;
        }
        *nullFlag = 0;
        switch (c.type) {
        case SQL_VARYING:
        case SQL_TEXT: {
            // The column length is in bytes, so the check is made on the UTF-8 form, where "ş"
            // takes two. The message divides by four, the most bytes one UTF-8 character needs: a
            // 40-byte column is reported as 10 characters.
            const QByteArray b = v.toString().toUtf8();
            if (static_cast<unsigned>(b.size()) > c.length)
                throw Error(QStringLiteral("Metin sütun için çok uzun (en çok %1 karakter): %2")
                                .arg(c.length / 4)
                                .arg(v.toString()));
            if (c.type == SQL_VARYING) {
                // A varying field is a two-byte length followed by the bytes, without padding or
                // terminator.
                const auto len = static_cast<unsigned short>(b.size());
                std::memcpy(p, &len, sizeof len);
                std::memcpy(p + 2, b.constData(), b.size());
            } else {
                // A fixed-length field has no length of its own, so it is filled with blanks
                // first; otherwise bytes from an earlier value would remain behind a shorter one.
                // decode strips them again.
                std::memset(p, ' ', c.length);
                std::memcpy(p, b.constData(), b.size());
            }
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // The client gives decimals as a negative scale, so -2 asks for two decimals and 12.34
            // is stored as the integer 1234.
            const Decimal d = toDecimal(v, -c.scale);
            const std::int64_t u = d.units();
            if (c.type == SQL_SHORT) {
                // The range is checked on the scaled units before narrowing, which would otherwise
                // change the number silently. With two decimals 327.67 still fits, while 327.68
                // gives 32768 and is refused.
                if (u < std::numeric_limits<short>::min() || u > std::numeric_limits<short>::max())
                    throw Error(QStringLiteral("Sayı sütun için çok büyük: %1").arg(shown(v)));
                const auto x = static_cast<short>(u);
                std::memcpy(p, &x, sizeof x);
            } else if (c.type == SQL_LONG) {
                // The same check for 32 bits, up to 2147483647. The 64-bit case needs none, since
                // units are already that wide.
                if (u < std::numeric_limits<int>::min() || u > std::numeric_limits<int>::max())
                    throw Error(QStringLiteral("Sayı sütun için çok büyük: %1").arg(shown(v)));
                const auto x = static_cast<int>(u);
                std::memcpy(p, &x, sizeof x);
            } else {
                std::memcpy(p, &u, sizeof u);
            }
            break;
        }
        case SQL_FLOAT: {
            const float x = v.metaType() == QMetaType::fromType<Decimal>()
                                ? float(v.value<Decimal>().toDouble())
                                : v.toFloat();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_DOUBLE: {
            const double x =
                v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toDouble() : v.toDouble();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_DATE: {
            const ISC_DATE x = encodeDate(toDate(v));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            const ISC_TIME x = encodeTime(toTime(v));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TIMESTAMP: {
            // A value that isn't a date-time gets midnight as its time and follows the rules of
            // toDate.
            QDateTime dt =
                v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime(toDate(v), QTime(0, 0));
            ISC_TIMESTAMP x{encodeDate(dt.date()), encodeTime(dt.time())};
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_BOOLEAN: {
            const FB_BOOLEAN x = v.toBool() ? FB_TRUE : FB_FALSE;
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_BLOB: {
            // Text is stored as UTF-8 and a byte array unchanged.
            const QByteArray b =
                v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            ISC_QUAD id;
            IAttachment *a = connection_.handle();
            ITransaction *t = tr.handle();
            // The row holds just the blob's id; the content is sent here first. The blob is
            // created in the transaction passed in, which must be the one the statement runs in,
            // as a new blob belongs to its transaction until a row refers to it.
            call([&](ThrowStatusWrapper *st) {
                IBlob *blob = a->createBlob(st, t, &id, 0, nullptr);
                // A segment's length is limited to 16 bits, so the data goes out in pieces: 70000
                // bytes become 32768, 32768 and 4464. An empty byte array writes no segment and
                // gives an empty blob, not a null.
                for (qsizetype off = 0; off < b.size(); off += 32768) {
                    const auto n = static_cast<unsigned>(std::min<qsizetype>(32768, b.size() - off));
                    blob->putSegment(st, n, b.constData() + off);
                }
                blob->close(st);
            });
            std::memcpy(p, &id, sizeof id);
            break;
        }
        // The type of a parameter in "? is null": it has no value bytes, and the null flag says it
        // all.
        case SQL_NULL:
            break;
        default:
            throw Error(QStringLiteral("Desteklenmeyen parametre türü: %1").arg(c.type));
        }
    }
}

// The reverse of fillInput for one column of a row. A null gives an invalid QVariant, and so does
// a type not handled here, where fillInput would throw. The transaction matters for blobs alone.
QVariant Statement::decode(const Column &c, const unsigned char *buf, Transaction *tr) const {
    short nullFlag;
    std::memcpy(&nullFlag, buf + c.nullOffset, sizeof nullFlag);
    if (nullFlag)
        return QVariant();
    const unsigned char *p = buf + c.offset;
    switch (c.type) {
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, p, sizeof len);
        return QString::fromUtf8(reinterpret_cast<const char *>(p + 2), len);
    }
    case SQL_TEXT: {
        // Strips the blanks that pad a fixed-length field. Trailing blanks that were part of the
        // text go too, and a field of blanks becomes an empty string.
        int len = static_cast<int>(c.length);
        while (len > 0 && p[len - 1] == ' ')
            --len;
        return QString::fromUtf8(reinterpret_cast<const char *>(p), len);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        std::int64_t u;
        if (c.type == SQL_SHORT) {
            short x;
            std::memcpy(&x, p, sizeof x);
            u = x;
        } else if (c.type == SQL_LONG) {
            int x;
            std::memcpy(&x, p, sizeof x);
            u = x;
        } else {
            std::memcpy(&u, p, sizeof u);
        }
        // A column with decimals stays exact as a Decimal: 1234 with scale -2 is 12.34. Whole
        // numbers become qlonglong or int by column size.
        if (c.scale < 0)
            return QVariant::fromValue(Decimal(u, -c.scale));
        if (c.type == SQL_INT64)
            return QVariant::fromValue<qlonglong>(u);
        return QVariant(static_cast<int>(u));
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, p, sizeof x);
        return static_cast<double>(x);
    }
    case SQL_DOUBLE: {
        double x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, p, sizeof x);
        return kBaseDate.addDays(x);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, p, sizeof x);
        // Drops the tenths of a millisecond that QTime can't hold: 36,000,005 becomes 3,600,000
        // ms.
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(x / 10));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP x;
        std::memcpy(&x, p, sizeof x);
        return QDateTime(kBaseDate.addDays(x.timestamp_date),
                         QTime::fromMSecsSinceStartOfDay(static_cast<int>(x.timestamp_time / 10)));
    }
    case SQL_BOOLEAN:
        return *p != 0;
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        // Without a transaction the content can't be read, so a filled blob looks like a null to
        // the caller.
        if (!tr)
            return QVariant();
        IAttachment *a = connection_.handle();
        ITransaction *t = tr->handle();
        QByteArray data = call([&](ThrowStatusWrapper *st) {
            QByteArray out;
            IBlob *blob = a->openBlob(st, t, &id, 0, nullptr);
            char chunk[16384];
            for (;;) {
                unsigned got = 0;
                // RESULT_SEGMENT means the chunk was filled before the segment ended, and the next
                // call goes on within it. A 32768-byte segment thus arrives in two reads. Any
                // other result ends the loop.
                const int r = blob->getSegment(st, sizeof chunk, chunk, &got);
                if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                    out.append(chunk, got);
                else
                    break;
            }
            blob->close(st);
            return out;
        });
        // Subtype 1 is text; other subtypes are returned as raw bytes.
        if (c.subType == 1)
            return QString::fromUtf8(data);
        return data;
    }
    default:
        return QVariant();
    }
}

} // namespace lactora::fb
