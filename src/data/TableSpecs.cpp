/*
 * Describes each table once, by name, key, generator and columns, and builds the insert, update,
 * delete and existence statements from that. Parameters are named after the columns, and the key a
 * row had when read is passed as OLD_ plus the key name, so callers bind by these names. Column
 * names go into the text as they are, so they must come from the descriptions below and not from
 * input.
 */
#include "TableSpecs.h"

namespace lactora {

// The key is an ordinary parameter here, so it must be known beforehand. For OZEL_FIYAT the text
// ends in "values (:ID,:MEVKI_ID,:STOK_ID,:FIYAT)".
QString TableSpec::insertSql() const {
    QStringList params;
    for (const QString &c : columns)
        params << u':' + c;
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, columns.join(u','), params.join(u','));
}

// Puts gen_id(GEN_OZEL_FIYAT_ID, 1) where insertSql has :ID, so there is no key parameter to bind;
// the returned column is how the caller learns the new key.
QString TableSpec::insertDrawingKeySql() const {
    QStringList values;
    for (const QString &c : columns)
        values << (c == key ? QStringLiteral("gen_id(%1, 1)").arg(generator) : u':' + c);
    return QStringLiteral("insert into %1 (%2) values (%3) returning %4")
        .arg(table, columns.join(u','), values.join(u','), key);
}

QString TableSpec::updateSql() const {
    QStringList sets;
    for (const QString &c : columns)
        if (c != key)
            sets << QStringLiteral("%1 = :%1").arg(c);
    return QStringLiteral("update %1 set %2 where %3 = :%4").arg(table, sets.join(u','), key, oldKeyParam());
}

// "is not distinct from" treats two nulls as equal, whereas "=" would never match a column that
// was null when read. For PR_NAME of MEVKI it gives "set PR_NAME = :PR_NAME where PR_ID =
// :OLD_PR_ID and PR_NAME is not distinct from :OLD_PR_NAME". At least one column must be given, or
// the set clause is empty and the statement invalid.
QString TableSpec::updateSql(const QStringList &changed) const {
    QStringList sets, checks;
    for (const QString &c : changed) {
        sets << QStringLiteral("%1 = :%1").arg(c);
        checks << QStringLiteral(" and %1 is not distinct from :OLD_%1").arg(c);
    }
    // The key comes back when the row was written and is empty when it was not: no second
    // question for the count of rows, which on a slow line is a round trip of its own.
    return QStringLiteral("update %1 set %2 where %3 = :%4%5 returning %3")
        .arg(table, sets.join(u','), key, oldKeyParam(), checks.join(QString()));
}

// The checked update returns nothing both when the row is gone and when a column was changed
// meanwhile; this question tells the two apart.
QString TableSpec::existsSql() const {
    return QStringLiteral("select 1 from %1 where %2 = :%3").arg(table, key, oldKeyParam());
}

// Looks at the key alone, so a row that another user changed since it was read is deleted all the
// same.
QString TableSpec::deleteSql() const {
    return QStringLiteral("delete from %1 where %2 = :%3 returning %2").arg(table, key, oldKeyParam());
}

namespace tables {

namespace {
// The column texts below are joined from several literals, so each piece but the last must end in
// a comma, or two names would merge into one. A doubled or trailing comma does no harm.
QStringList split(const char *text) {
    return QString::fromLatin1(text).split(u',', Qt::SkipEmptyParts);
}
TableSpec make(const char *table, const char *key, const char *generator, const char *columns) {
    return TableSpec{QString::fromLatin1(table), QString::fromLatin1(key), QString::fromLatin1(generator),
                     split(columns)};
}
} // namespace

// Built at the first call and kept until the program ends, as are the other tables, so datasets
// can hold its address.
const TableSpec &mevki() {
    static const TableSpec s = make("MEVKI", "PR_ID", "GEN_MEVKI_ID", "PR_ID,PR_PARENT,PR_NAME");
    return s;
}

const TableSpec &cariKart() {
    static const TableSpec s = make(
        "CARI_KART", "ID", "GEN_CARI_KART_ID",
        "ID,CARI_GRUP_ID,CARI_KODU,UNVANI,OZEL_KOD,TEL_NO_1,TEL_NO_2,FAKS_NO,GSM_NO,ADRES_1,ADRES_2,IL,ILCE,"
        "VERGI_DAIRESI,VERGI_NO,YETKILI,EMAIL,WEB,NOTLAR,OZEL_ALAN_1,OZEL_ALAN_2,OZEL_ALAN_3,BAGKUR,BABA_ADI,"
        "TC_NO,BAGKUR_NO,DOGUM_TARIHI,DOGUM_YERI,STOK_ID,STOK_FIYAT");
    return s;
}

const TableSpec &stokKart() {
    static const TableSpec s =
        make("STOK_KART", "ID", "GEN_STOK_KART_ID", "ID,STOK_KODU,STOK_ADI,BIRIM,BIRIM_FIYAT");
    return s;
}

const TableSpec &alis() {
    static const TableSpec s = make(
        "ALIS", "ID", "GEN_ALIS_ID",
        "ID,ISLEM,TARIH,SAAT,EVRAK_NO,EVRAK_TIPI,CARI_KART_ID,STOK_KART_ID,MIKTAR,BIRIM,BIRIM_FIYAT,TUTAR,"
        "GUN,AY,"
        "YIL,NOTLAR,ACIKLAMA,STOPAJ,BORSA,FON,BAGKUR,SSDF,DIGER,STOPAJ_ORAN,BORSA_ORAN,FON_ORAN,BAGKUR_ORAN,"
        "SSDF_ORAN,DIGER_ORAN,KESINTI_TOPLAM,GENEL_TOPLAM");
    return s;
}

const TableSpec &satis() {
    static const TableSpec s =
        make("SATIS", "ID", "GEN_SATIS_ID",
             "ID,TARIH,SAAT,EVRAK_NO,CARI_KART_ID,STOK_KART_ID,MIKTAR,BIRIM,BIRIM_FIYAT,"
             "TUTAR,GUN,AY,YIL,ACIKLAMA,NOTLAR,ISLEM,EVRAK_TIPI");
    return s;
}

const TableSpec &tanimlar() {
    static const TableSpec s = make("TANIMLAR", "ID", "GEN_TANIMLAR_ID",
                                    "ID,BAGKUR,FON,STOPAJ,BORSA,SSDF,DIGER,MIKTAR_ONDALIK,PARA_ONDALIK,"
                                    "ALIS_STOK_KART_ID,SATIS_STOK_KART_ID");
    return s;
}

const TableSpec &ozelFiyat() {
    static const TableSpec s = make("OZEL_FIYAT", "ID", "GEN_OZEL_FIYAT_ID", "ID,MEVKI_ID,STOK_ID,FIYAT");
    return s;
}

const TableSpec &firmaTanim() {
    static const TableSpec s = make(
        "FIRMA_TANIM", "ID", "GEN_FIRMA_TANIM_ID",
        "ID,FIRMA_KODU,UNVANI,ADRES_1,ADRES_2,POSTA_KODU,ILCE,IL,TELEFON_1,TELEFON_2,FAKS,GSM,VERGI_DAIRESI,"
        "VERGI_NO,WEB_ADRESI,EMAIL_ADRESI,OZEL_ALAN_1,OZEL_ALAN_2,OZEL_ALAN_3,OZEL_ALAN_4,DATA_YOL,NOTLAR");
    return s;
}

// Uses the same generator as firmaTanim, so one sequence numbers both tables and either may show
// gaps.
const TableSpec &kullanici() {
    static const TableSpec s = make("KULLANICI", "ID", "GEN_FIRMA_TANIM_ID",
                                    "ID,KULLANICI_ADI,SIFRE,EKLE,SIL,DEGISTIR,INCELE,YONETICI,ADI_SOYADI");
    return s;
}

} // namespace tables
} // namespace lactora
