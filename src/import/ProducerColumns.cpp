/*
 * Recognises which producer field each column of a sheet holds by its header text. One table lists
 * every field with its stored key, its caption and the header spellings it answers to, and all
 * lookups are derived from it. Header text is reduced to bare lower-case letters and digits before
 * it is compared. The layout search scores the top rows by the number of fields recognised and
 * returns the best row with its headers and mapping.
 */
#include "ProducerColumns.h"

#include "TurkishCase.h"

#include <QCryptographicHash>
#include <QHash>

namespace lactora::producers {

namespace {

// The key is what gets saved in remembered mappings, so it should stay fixed; the caption is
// display text and may change.
struct FieldInfo {
    Field field;
    const char *key;
    const char *caption;
    // Headers it is written under, already normalised.
    QStringList headers;
};

const QVector<FieldInfo> &infos() {
    // The None entry must stay first, because infoOf falls back to the front of the list. The
    // order here is also the order of allFields.
    static const QVector<FieldInfo> list = {
        {Field::None, "", "(aktarılmaz)", {}},
        {Field::Name, "name", "Ünvanı/Adı", {"adisoyadi",   "adsoyad",
                                             "adsoyadi",    "unvani",
                                             "unvan",       "unvaniadi",
                                             "adiunvani",   "adi",
                                             "ad",          "isim",
                                             "adisoyad",    "uretici",
                                             "ureticiadi",  "ureticiadisoyadi",
                                             "cariadi",     "cariunvani",
                                             "musteriadi",  "adisoyadiunvani",
                                             "isimsoyisim", "adsoyadunvan"}},
        {Field::TcNo,
         "tcNo",
         "T.C. No",
         {"tckimlikno", "tcno", "tckn", "tc", "tckimlik", "kimlikno", "tckimliknumarasi", "tcnumarasi",
          "kimliknumarasi"}},
        {Field::Village,
         "village",
         "Köy/Mevki",
         {"koy", "mevki", "koymahalle", "mahalle", "koyu", "koyadi", "mevkii", "mahallekoy", "koymevki",
          "yer"}},
        {Field::Point,
         "point",
         "Toplama Noktası",
         {"toplamanoktasi", "toplamayeri", "toplamanokta", "nokta"}},
        {Field::Gsm,
         "gsm",
         "Gsm No",
         {"ceptelefonu", "gsm", "gsmno", "cep", "ceptel", "cepno", "ceptelefon", "ceptelefonno",
          "cepnumarasi", "mobil", "gsmnumarasi"}},
        {Field::Phone,
         "phone",
         "Telefon No",
         {"telefon", "telefonno", "tel", "telno", "evtelefonu", "telefonu"}},
        {Field::FatherName, "fatherName", "Baba Adı", {"babaadi", "baba"}},
        {Field::BirthPlace, "birthPlace", "Doğum Yeri", {"dogumyeri"}},
        {Field::BirthDate, "birthDate", "Doğum Tarihi", {"dogumtarihi", "dogumtar"}},
        {Field::Bagkur, "bagkur", "Bağkur Kesintisi", {"bagkur", "bagkurkesintisi", "bagkurlu", "bagkurvar"}},
        {Field::BagkurNo, "bagkurNo", "BağKur No", {"bagkurno", "bagkurnumarasi", "bagkursicilno"}},
        {Field::TaxOffice, "taxOffice", "Vergi Dairesi", {"vergidairesi", "vd"}},
        {Field::TaxNo, "taxNo", "Vergi No", {"vergino", "verginumarasi", "vkn"}},
        {Field::Address, "address", "Adres", {"adres", "adresi", "acikadres"}},
        {Field::Notes, "notes", "Notlar", {"notlar", "not", "notu", "aciklama"}},
        {Field::Balance,
         "balance",
         "Devir Bakiyesi",
         {"bakiye", "devir", "devirbakiyesi", "devirbakiye", "acilisbakiyesi", "bakiyetl", "devirtutari",
          "bakiyesi"}},
    };
    return list;
}

const FieldInfo &infoOf(Field f) {
    for (const FieldInfo &i : infos())
        if (i.field == f)
            return i;
    return infos().front();
}

} // namespace

// Includes Field::None, so a caller that lists the fields also gets the "not imported" choice.
const QVector<Field> &allFields() {
    static const QVector<Field> fields = [] {
        QVector<Field> f;
        for (const FieldInfo &i : infos())
            f << i.field;
        return f;
    }();
    return fields;
}

QString fieldCaption(Field f) {
    // Captions hold Turkish letters and need UTF-8, whereas the keys are plain ASCII.
    return QString::fromUtf8(infoOf(f).caption);
}

QString fieldKey(Field f) {
    return QString::fromLatin1(infoOf(f).key);
}

// An unknown key gives None, so a saved mapping naming a field that no longer exists just leaves
// that column out.
Field fieldOfKey(const QString &key) {
    for (const FieldInfo &i : infos())
        if (!key.isEmpty() && key == QLatin1String(i.key))
            return i.field;
    return Field::None;
}

// Folds case first, so only lower-case letters need replacing afterwards: "Köy / Mevki" becomes
// "koymevki". Spaces and punctuation fall out in the default case.
QString normalizeHeader(const QString &header) {
    QString out;
    for (const QChar c : ui::turkishFold(header)) {
        switch (c.unicode()) {
        case 0x00E7:
            out += u'c';
            break; // ç
        case 0x011F:
            out += u'g';
            break; // ğ
        case 0x0131:
            out += u'i';
            break; // ı
        case 0x00F6:
            out += u'o';
            break; // ö
        case 0x015F:
            out += u's';
            break; // ş
        case 0x00FC:
            out += u'u';
            break; // ü
        case 0x00E2:
            out += u'a';
            break; // â
        case 0x00EE:
            out += u'i';
            break; // î
        case 0x00FB:
            out += u'u';
            break; // û
        default:
            // "i̇" from a locale-free lower-casing of "İ" leaves a combining dot: dropped
            // with every other sign.
            if (c.isLetterOrNumber() && c.category() != QChar::Mark_NonSpacing)
                out += c;
        }
    }
    return out;
}

Field fieldOfHeader(const QString &header) {
    // Built once, on first use. A spelling listed under two fields would end up with the later
    // one, because insert replaces.
    static const QHash<QString, Field> byHeader = [] {
        QHash<QString, Field> h;
        for (const FieldInfo &i : infos())
            for (const QString &name : i.headers)
                h.insert(name, i.field);
        return h;
    }();
    return byHeader.value(normalizeHeader(header), Field::None);
}

// Identifies a list by its headers in column order, ignoring case and punctuation, so moving or
// adding a column gives a new key. The "|" cannot occur in a normalised name, which keeps "ab",
// "c" apart from "a", "bc". Changing normalizeHeader or the hash cuts off mappings saved earlier.
QString Layout::headerSetKey() const {
    QStringList names;
    for (const QString &h : headers)
        names << normalizeHeader(h);
    return QString::fromLatin1(
        QCryptographicHash::hash(names.join(u'|').toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// Only a row with a recognised name column qualifies, and of those the one with the most
// recognised fields wins, the upper one on a tie. If none qualifies, the default Layout is
// returned.
Layout findLayout(const sheets::Sheet &sheet, int rowsToSearch) {
    Layout best;
    int bestCount = 0;
    for (int r = 0; r < std::min<int>(rowsToSearch, sheet.rows.size()); ++r) {
        const QVector<sheets::Cell> &row = sheet.rows[r];
        QStringList headers;
        QVector<Field> mapping;
        bool named = false;
        int count = 0;
        for (const sheets::Cell &c : row) {
            // Only text cells can be headers; a number or date counts as no field.
            const QString text = c.kind == sheets::Cell::Kind::Text ? c.text.trimmed() : QString();
            Field f = fieldOfHeader(text);
            // Each field is given to one column at most: with both "Adı" and "Ünvanı" present, the
            // left one becomes the name and the other stays unmapped.
            if (f != Field::None && mapping.contains(f))
                f = Field::None;
            // One entry is added to both lists for every cell, recognised or not, so an index
            // means the same column in headers, mapping and row.
            headers << (c.kind == sheets::Cell::Kind::Text ? text : c.display());
            mapping << f;
            named = named || f == Field::Name;
            count += f != Field::None;
        }
        // A title cell reading "Üretici" scores 1, and a later row with "Adı Soyadı", "Köy" and
        // "Telefon" scores 3 and replaces it.
        if (named && count > bestCount) {
            best.headerRow = r;
            best.headers = headers;
            best.mapping = mapping;
            bestCount = count;
        }
    }
    return best;
}

} // namespace lactora::producers
