/*
 * Reads spreadsheet rows into Producer records and decides for each whether it may be written.
 * checkRows walks the rows below the header and gives each its own RowReader, which finds a
 * field's cell through the column mapping and collects reasons for refusal. The functions in
 * values turn single cells into text, amounts, yes/no answers and dates, and know nothing of
 * fields or reasons. Checking goes on after a failure, so one refusal can list several problems.
 */
#include "ProducerRows.h"

#include "Clock.h"
#include "PhoneNumber.h"
#include "TcKimlikNo.h"
#include "TurkishCase.h"

#include <QHash>
#include <QRegularExpression>

namespace lactora::producers {

using sheets::Cell;

namespace values {

QString text(const Cell &cell) {
    // Collapsing whitespace here means a cell of blanks reads as empty, and length limits count
    // the collapsed text.
    return cell.display().simplified();
}

// A number cell skips the text clean-up, and a date cell is no amount.
std::optional<Decimal> amount(const Cell &cell) {
    std::optional<Decimal> d;
    if (cell.kind == Cell::Kind::Number) {
        d = cell.number();
    } else if (cell.kind == Cell::Kind::Text) {
        QString t = cell.text.simplified();
        // A currency written after or before the amount.
        static const QRegularExpression currency(QStringLiteral("^(?:TL|TRY|₺)\\s*|\\s*(?:TL|TRY|₺)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // The currency goes before the parentheses are tested, so "(300) TL" is first "(300)" and
        // then "-300".
        t.remove(currency);
        t.remove(u' ');
        // "(1.250,00)" is how accountants write a negative amount.
        if (t.startsWith(u'(') && t.endsWith(u')'))
            t = u'-' + t.mid(1, t.size() - 2);
        // First as a person here types it ("1.250" is one thousand two hundred fifty),
        // then the other usual ways ("1250.5", "1,250.50").
        d = Decimal::parseInput(t);
        // Only tried when the local reading fails, so "1.250" stays 1250 and does not become 1.25.
        if (!d)
            d = Decimal::parse(t);
    }
    if (!d)
        return std::nullopt;
    return d->rescaled(2);
}

// There are three outcomes: true with a value, true without one for an empty cell, and false for
// an unknown word. The reset keeps an earlier value from showing through.
bool bagkur(const Cell &cell, std::optional<bool> &value) {
    value.reset();
    if (cell.isEmpty())
        return true;
    const QString v = ui::turkishFold(text(cell));
    static const QStringList yes = {QStringLiteral("evet"),  QStringLiteral("e"),   QStringLiteral("1"),
                                    QStringLiteral("x"),     QStringLiteral("var"), QStringLiteral("true"),
                                    QStringLiteral("doğru"), QStringLiteral("✓")};
    // Both spellings of "hayır" are listed, so one typed with a dotted i is accepted too.
    static const QStringList no = {QStringLiteral("hayır"),  QStringLiteral("hayir"), QStringLiteral("h"),
                                   QStringLiteral("0"),      QStringLiteral("yok"),   QStringLiteral("false"),
                                   QStringLiteral("yanlış"), QStringLiteral("-")};
    if (yes.contains(v))
        value = true;
    else if (no.contains(v))
        value = false;
    return value.has_value();
}

std::optional<QDate> date(const Cell &cell) {
    if (cell.kind == Cell::Kind::Date)
        return QDate::fromString(cell.text, Qt::ISODate);
    if (cell.kind == Cell::Kind::Number) {
        const auto n = cell.number();
        // Day number 25642, for example, is 15 March 1970. A number outside the range dateOfSerial
        // accepts gives no date.
        const QDate d = n ? sheets::dateOfSerial(n->toDouble()) : QDate();
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    const QString t = text(cell);
    // Formats with a four-digit year are tried first; the two-digit one below sees only what they
    // reject.
    for (const char *format : {"d.M.yyyy", "d/M/yyyy", "d-M-yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    // Two digits of the year: born in this century unless that is still to come.
    const QDate d = QDate::fromString(t, QStringLiteral("d.M.yy"));
    // Qt reads a two-digit year as 19xx. With today in 2024, "15.03.05" is 1905 and moves to 2005,
    // while "15.03.70" stays 1970 because 2070 is still ahead.
    if (d.isValid())
        return d.year() + 100 <= clock::today().year() ? d.addYears(100) : d;
    return std::nullopt;
}

} // namespace values

namespace {

// The columns' room in the company database.
constexpr int kText = 100;
constexpr int kShort = 30;

// Reads one row's fields and gathers what is wrong with them. It holds references, so the cells
// and the layout must outlive it.
class RowReader {
public:
    RowReader(const QVector<Cell> &cells, const Layout &layout) : cells_(cells), layout_(layout) {}

    Cell cell(Field f) const {
        // An unmapped field gives -1 and a short row may end before the column; both read as an
        // empty cell, just like a blank one.
        const int column = int(layout_.mapping.indexOf(f));
        return column >= 0 && column < cells_.size() ? cells_[column] : Cell();
    }
    QString text(Field f, int room) {
        const QString t = values::text(cell(f));
        // An overlong text is not cut: it is returned whole, and the added reason keeps the row
        // from being written.
        if (t.size() > room)
            reasons << QStringLiteral("%1 en çok %2 karakter olabilir").arg(fieldCaption(f)).arg(room);
        return t;
    }
    QString phone(Field f) {
        const Cell c = cell(f);
        // A blank phone is allowed; only one that is filled in but cannot be read is a reason to
        // refuse.
        if (c.isEmpty())
            return {};
        const auto gsm = phone::toGsm(c.display());
        if (!gsm)
            reasons << QStringLiteral("%1 okunamadı: %2").arg(fieldCaption(f), values::text(c));
        return gsm.value_or(QString());
    }

    QStringList reasons;

private:
    const QVector<Cell> &cells_;
    const Layout &layout_;
};

// True needs at least one formula and no typed value beside it, so an empty row gives false and
// isEmptyRow has to catch it.
bool onlyFormulas(const QVector<Cell> &row) {
    bool any = false;
    for (const Cell &c : row) {
        if (c.isEmpty())
            continue;
        if (!c.formula)
            return false;
        any = true;
    }
    return any;
}

bool isEmptyRow(const QVector<Cell> &row) {
    for (const Cell &c : row)
        if (!c.isEmpty())
            return false;
    return true;
}

} // namespace

CheckedRows checkRows(const sheets::Sheet &sheet, const Layout &layout, const QSet<QString> &existingTcNos,
                      bool hasDefaultLocation) {
    CheckedRows out;
    out.hasDefaultLocation = hasDefaultLocation;
    QHash<QString, int> tcRows; // T.C. number -> the first row it stands in
    for (int r = layout.headerRow + 1; r < sheet.rows.size(); ++r) {
        const QVector<Cell> &cells = sheet.rows[r];
        if (isEmptyRow(cells) || onlyFormulas(cells))
            continue;
        RowReader in(cells, layout);
        Producer p;
        // Rows are counted from 0 here and from 1 in the spreadsheet: index 4 is row 5.
        p.row = r + 1;
        p.name = in.text(Field::Name, kText);
        if (p.name.isEmpty())
            in.reasons << QStringLiteral("Ünvanı/Adı boş");
        p.tcNo = in.text(Field::TcNo, kShort).remove(u' ');
        // At most one of these reasons is given per number. A repeated number refuses the later
        // row, not the first: if rows 5 and 9 share one, row 9 is refused with a pointer to row 5.
        // The first row is remembered even when it is itself refused for something else.
        if (!p.tcNo.isEmpty()) {
            if (!tckimlik::isValid(p.tcNo))
                in.reasons << QStringLiteral("T.C. No geçersiz: %1").arg(p.tcNo);
            else if (existingTcNos.contains(p.tcNo))
                in.reasons << QStringLiteral("T.C. No şirkette zaten kayıtlı: %1").arg(p.tcNo);
            else if (tcRows.contains(p.tcNo))
                in.reasons
                    << QStringLiteral("T.C. No %1. satırda da var: %2").arg(tcRows.value(p.tcNo)).arg(p.tcNo);
            else
                tcRows.insert(p.tcNo, p.row);
        }
        p.village = in.text(Field::Village, kText);
        p.point = in.text(Field::Point, kText);
        // Without this check, LocationTree::resolve would throw on such a row during the write and
        // end the whole import.
        if (p.village.isEmpty() && p.point.isEmpty() && !hasDefaultLocation)
            in.reasons << QStringLiteral("Mevki boş");
        p.gsm = in.phone(Field::Gsm);
        p.phone = in.phone(Field::Phone);
        p.fatherName = in.text(Field::FatherName, kText);
        p.birthPlace = in.text(Field::BirthPlace, kText);
        // A blank birth date leaves p.birthDate invalid, which is later written as NULL.
        if (const Cell c = in.cell(Field::BirthDate); !c.isEmpty()) {
            if (const auto d = values::date(c))
                p.birthDate = *d;
            else
                in.reasons << QStringLiteral("Doğum Tarihi okunamadı: %1").arg(values::text(c));
        }
        if (!values::bagkur(in.cell(Field::Bagkur), p.bagkur))
            in.reasons << QStringLiteral("Bağkur değeri okunamadı: %1 (Evet ya da Hayır olmalı)")
                              .arg(values::text(in.cell(Field::Bagkur)));
        p.bagkurNo = in.text(Field::BagkurNo, kShort);
        p.taxOffice = in.text(Field::TaxOffice, kShort);
        p.taxNo = in.text(Field::TaxNo, kShort);
        // An address too long for one line goes on to the second.
        p.address = in.text(Field::Address, 2 * kText);
        // Read past RowReader::text, so notes have no length limit here.
        p.notes = values::text(in.cell(Field::Notes));
        // An empty cell leaves the balance unset, which is no error; a filled one must give an
        // amount.
        if (const Cell c = in.cell(Field::Balance); !c.isEmpty()) {
            p.balance = values::amount(c);
            if (!p.balance)
                in.reasons << QStringLiteral("Bakiye sayı değil: %1").arg(values::text(c));
        }
        // A single reason is enough to keep the row out of producers, so each row read lands in
        // exactly one of the two lists.
        if (in.reasons.isEmpty())
            out.producers << p;
        else
            out.refused << Refusal{p.row, in.reasons.join(QStringLiteral("; "))};
    }
    return out;
}

} // namespace lactora::producers
