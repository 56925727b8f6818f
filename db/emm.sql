-- e-Müstahsil Makbuzu: the producer receipts issued from the recorded purchases (and the
-- posted quality differences), their numbers and the protection of what they cover.
-- Installed into every company database by the program (also into databases made before it
-- existed), after the quality tables.
--
-- A document is never renumbered or rewritten: only its cancellation is recorded. Numbers
-- come from one counter row per series and year, raised in the transaction that writes the
-- document, so a number is used exactly when its document is committed: no gaps, no reuse,
-- also with several desktops issuing at once (the second waits for the first's row).

CREATE EXCEPTION EMM_REDDI 'e-Müstahsil Makbuzu kuralı';

-- The company's e-document settings: one row, ID 1. The series is set once.
CREATE TABLE EMM_AYAR (
  ID   INTEGER NOT NULL,
  SERI VARCHAR(3) CHARACTER SET UTF8,
  CONSTRAINT PK_EMM_AYAR PRIMARY KEY (ID)
);

CREATE TABLE EMM_SAYAC (
  SERI   VARCHAR(3) CHARACTER SET UTF8 NOT NULL,
  YIL    SMALLINT NOT NULL,
  SON_NO INTEGER NOT NULL,
  CONSTRAINT PK_EMM_SAYAC PRIMARY KEY (SERI, YIL)
);

CREATE GENERATOR GEN_EMM_BELGE_ID;

-- DURUM: 'D' issued, 'I' cancelled. AKTIF is 1 while issued and empty once cancelled, so
-- that the unique index allows one valid document per producer and period, and any number
-- of cancelled ones (its key is empty as a whole once cancelled: the engine holds keys with
-- only some parts empty unique too).
CREATE TABLE EMM_BELGE (
  ID             D_KEY NOT NULL,
  BELGE_NO       VARCHAR(16) CHARACTER SET UTF8 NOT NULL,
  ETTN           VARCHAR(36) CHARACTER SET UTF8 NOT NULL,
  CARI_KART_ID   D_KEY NOT NULL,
  MEVKI_ID       D_KEY,
  UNVANI         D_TEXT,
  TC_NO          D_SHORT,
  TARIH1         DATE NOT NULL,
  TARIH2         DATE NOT NULL,
  SATIR_SAYISI   INTEGER NOT NULL,
  MIKTAR         D_QTY,
  TUTAR          D_MONEY,
  STOPAJ         D_MONEY,
  BORSA          D_MONEY,
  FON            D_MONEY,
  BAGKUR         D_MONEY,
  KESINTI_TOPLAM D_MONEY,
  GENEL_TOPLAM   D_MONEY,
  KALITE_FARKI   D_MONEY,
  XML            BLOB SUB_TYPE TEXT CHARACTER SET UTF8 NOT NULL,
  DUZENLEME      TIMESTAMP NOT NULL,
  DUZENLEYEN     VARCHAR(63) CHARACTER SET UTF8,
  DURUM          CHAR(1) NOT NULL,
  AKTIF          SMALLINT,
  IPTAL_ZAMANI   TIMESTAMP,
  IPTAL_EDEN     VARCHAR(63) CHARACTER SET UTF8,
  CONSTRAINT PK_EMM_BELGE PRIMARY KEY (ID),
  CONSTRAINT UQ_EMM_BELGE_NO UNIQUE (BELGE_NO),
  CONSTRAINT UQ_EMM_BELGE_ETTN UNIQUE (ETTN),
  CONSTRAINT FK_EMM_BELGE_CARI FOREIGN KEY (CARI_KART_ID) REFERENCES CARI_KART (ID),
  CONSTRAINT CK_EMM_BELGE_DURUM CHECK ((DURUM = 'D' AND AKTIF = 1) OR (DURUM = 'I' AND AKTIF IS NULL))
);

-- The purchases of a document. A purchase is in at most one valid document.
CREATE TABLE EMM_BELGE_SATIR (
  BELGE_ID D_KEY NOT NULL,
  ALIS_ID  D_KEY NOT NULL,
  AKTIF    SMALLINT,
  CONSTRAINT PK_EMM_BELGE_SATIR PRIMARY KEY (BELGE_ID, ALIS_ID),
  CONSTRAINT FK_EMM_BELGE_SATIR FOREIGN KEY (BELGE_ID) REFERENCES EMM_BELGE (ID)
);

CREATE UNIQUE INDEX UX_EMM_BELGE_DONEM ON EMM_BELGE
  COMPUTED BY (IIF(AKTIF = 1, CARI_KART_ID || '/' || TARIH1 || '/' || TARIH2, NULL));
CREATE INDEX IX_EMM_BELGE_CARI_TARIH ON EMM_BELGE (CARI_KART_ID, TARIH2);
CREATE INDEX IX_EMM_BELGE_TARIH ON EMM_BELGE (TARIH1);
CREATE UNIQUE INDEX UX_EMM_BELGE_SATIR_ALIS ON EMM_BELGE_SATIR COMPUTED BY (IIF(AKTIF = 1, ALIS_ID, NULL));
CREATE INDEX IX_EMM_BELGE_SATIR_ALIS ON EMM_BELGE_SATIR (ALIS_ID);

SET TERM ^ ;

-- The next number of a series in a year, taken inside the issuing transaction.
CREATE PROCEDURE EMM_SIRADAKI_NO (SERI VARCHAR(3) CHARACTER SET UTF8, YIL SMALLINT)
RETURNS (NUMARA INTEGER)
AS
BEGIN
  UPDATE EMM_SAYAC SET SON_NO = SON_NO + 1 WHERE SERI = :SERI AND YIL = :YIL
  RETURNING SON_NO INTO :NUMARA;
  IF (ROW_COUNT = 0) THEN
  BEGIN
    NUMARA = 1;
    INSERT INTO EMM_SAYAC (SERI, YIL, SON_NO) VALUES (:SERI, :YIL, 1);
  END
  SUSPEND;
END^

-- The valid document that holds a purchase, as "number (period)"; empty when none.
CREATE PROCEDURE EMM_ALIS_BELGESI (ALIS_ID INTEGER)
RETURNS (BELGE VARCHAR(60) CHARACTER SET UTF8)
AS
BEGIN
  BELGE = NULL;
  SELECT FIRST 1 B.BELGE_NO || ' (' || LPAD(EXTRACT(DAY FROM B.TARIH1), 2, '0') || '.'
         || LPAD(EXTRACT(MONTH FROM B.TARIH1), 2, '0') || '.' || EXTRACT(YEAR FROM B.TARIH1) || '-'
         || LPAD(EXTRACT(DAY FROM B.TARIH2), 2, '0') || '.' || LPAD(EXTRACT(MONTH FROM B.TARIH2), 2, '0')
         || '.' || EXTRACT(YEAR FROM B.TARIH2) || ')'
    FROM EMM_BELGE_SATIR S JOIN EMM_BELGE B ON B.ID = S.BELGE_ID
   WHERE S.ALIS_ID = :ALIS_ID AND S.AKTIF = 1
    INTO :BELGE;
  SUSPEND;
END^

-- A purchase inside a valid document is neither changed nor deleted, and no purchase of a
-- producer is added to (or moved into) a period his valid document covers: the document
-- would no longer show his purchases. Notes and the explanation stay free; the document
-- does not show them. Runs after ALIS_COMPUTE, so it compares what would be stored.
CREATE TRIGGER ALIS_EMM_KORUMA FOR ALIS ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 5
AS
DECLARE BELGE VARCHAR(60) CHARACTER SET UTF8;
BEGIN
  IF (NOT INSERTING) THEN
  BEGIN
    IF (OLD.ISLEM IS DISTINCT FROM 1) THEN
      BELGE = NULL;
    ELSE IF (DELETING OR NEW.ISLEM IS DISTINCT FROM OLD.ISLEM OR NEW.TARIH IS DISTINCT FROM OLD.TARIH
        OR NEW.CARI_KART_ID IS DISTINCT FROM OLD.CARI_KART_ID OR NEW.STOK_KART_ID IS DISTINCT FROM OLD.STOK_KART_ID
        OR NEW.MIKTAR IS DISTINCT FROM OLD.MIKTAR OR NEW.BIRIM IS DISTINCT FROM OLD.BIRIM
        OR NEW.BIRIM_FIYAT IS DISTINCT FROM OLD.BIRIM_FIYAT OR NEW.TUTAR IS DISTINCT FROM OLD.TUTAR
        OR NEW.STOPAJ IS DISTINCT FROM OLD.STOPAJ OR NEW.BORSA IS DISTINCT FROM OLD.BORSA
        OR NEW.FON IS DISTINCT FROM OLD.FON OR NEW.BAGKUR IS DISTINCT FROM OLD.BAGKUR
        OR NEW.SSDF IS DISTINCT FROM OLD.SSDF OR NEW.DIGER IS DISTINCT FROM OLD.DIGER
        OR NEW.STOPAJ_ORAN IS DISTINCT FROM OLD.STOPAJ_ORAN OR NEW.BORSA_ORAN IS DISTINCT FROM OLD.BORSA_ORAN
        OR NEW.FON_ORAN IS DISTINCT FROM OLD.FON_ORAN OR NEW.BAGKUR_ORAN IS DISTINCT FROM OLD.BAGKUR_ORAN
        OR NEW.SSDF_ORAN IS DISTINCT FROM OLD.SSDF_ORAN OR NEW.DIGER_ORAN IS DISTINCT FROM OLD.DIGER_ORAN
        OR NEW.KESINTI_TOPLAM IS DISTINCT FROM OLD.KESINTI_TOPLAM
        OR NEW.GENEL_TOPLAM IS DISTINCT FROM OLD.GENEL_TOPLAM) THEN
      SELECT BELGE FROM EMM_ALIS_BELGESI(OLD.ID) INTO :BELGE;
    IF (BELGE IS NOT NULL) THEN
      EXCEPTION EMM_REDDI 'Bu alış ' || BELGE || ' numaralı e-Müstahsil Makbuzunda; değiştirilemez ve '
        || 'silinemez. Önce makbuzu "e-Müstahsil Makbuzları" penceresinde iptal ediniz, alışı düzelttikten '
        || 'sonra makbuzu yeniden düzenleyiniz.';
  END
  IF (NOT DELETING AND NEW.ISLEM = 1 AND NEW.CARI_KART_ID IS NOT NULL AND NEW.TARIH IS NOT NULL
      AND (INSERTING OR OLD.ISLEM IS DISTINCT FROM 1 OR NEW.TARIH IS DISTINCT FROM OLD.TARIH
           OR NEW.CARI_KART_ID IS DISTINCT FROM OLD.CARI_KART_ID)) THEN
  BEGIN
    BELGE = NULL;
    SELECT FIRST 1 BELGE_NO FROM EMM_BELGE
     WHERE CARI_KART_ID = NEW.CARI_KART_ID AND TARIH2 >= NEW.TARIH AND TARIH1 <= NEW.TARIH AND AKTIF = 1
      INTO :BELGE;
    IF (BELGE IS NOT NULL) THEN
      EXCEPTION EMM_REDDI 'Bu üreticinin bu tarihi kapsayan ' || BELGE || ' numaralı e-Müstahsil Makbuzu '
        || 'düzenlenmiş; döneme alış eklenemez. Önce makbuzu "e-Müstahsil Makbuzları" penceresinde iptal '
        || 'ediniz, alışı girdikten sonra makbuzu yeniden düzenleyiniz.';
  END
END^

-- An issued document is kept as issued: the only change is its cancellation, once.
CREATE TRIGGER EMM_BELGE_KORUMA FOR EMM_BELGE ACTIVE BEFORE UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (DELETING) THEN
    EXCEPTION EMM_REDDI 'e-Müstahsil Makbuzu ' || OLD.BELGE_NO || ' silinemez; yalnızca iptal edilebilir.';
  IF (OLD.DURUM = 'I' OR NEW.DURUM IS DISTINCT FROM 'I'
      OR NEW.ID IS DISTINCT FROM OLD.ID OR NEW.BELGE_NO IS DISTINCT FROM OLD.BELGE_NO
      OR NEW.ETTN IS DISTINCT FROM OLD.ETTN OR NEW.CARI_KART_ID IS DISTINCT FROM OLD.CARI_KART_ID
      OR NEW.TARIH1 IS DISTINCT FROM OLD.TARIH1 OR NEW.TARIH2 IS DISTINCT FROM OLD.TARIH2
      OR NEW.SATIR_SAYISI IS DISTINCT FROM OLD.SATIR_SAYISI OR NEW.TUTAR IS DISTINCT FROM OLD.TUTAR
      OR NEW.GENEL_TOPLAM IS DISTINCT FROM OLD.GENEL_TOPLAM OR NEW.KESINTI_TOPLAM IS DISTINCT FROM OLD.KESINTI_TOPLAM
      OR NEW.KALITE_FARKI IS DISTINCT FROM OLD.KALITE_FARKI
      OR NEW.DUZENLEME IS DISTINCT FROM OLD.DUZENLEME OR NEW.XML IS DISTINCT FROM OLD.XML) THEN
    EXCEPTION EMM_REDDI 'e-Müstahsil Makbuzu ' || OLD.BELGE_NO || ' değiştirilemez; yalnızca bir kez iptal '
      || 'edilebilir.';
END^

-- The lines of a document are fixed too; cancelling only releases their purchases.
CREATE TRIGGER EMM_BELGE_SATIR_KORUMA FOR EMM_BELGE_SATIR ACTIVE BEFORE UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (DELETING OR NEW.BELGE_ID IS DISTINCT FROM OLD.BELGE_ID OR NEW.ALIS_ID IS DISTINCT FROM OLD.ALIS_ID
      OR NEW.AKTIF IS NOT NULL) THEN
    EXCEPTION EMM_REDDI 'e-Müstahsil Makbuzunun satırları değiştirilemez.';
END^

-- The series is set once: not changed after a document has been issued with it.
CREATE TRIGGER EMM_AYAR_KORUMA FOR EMM_AYAR ACTIVE BEFORE UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF ((DELETING OR NEW.SERI IS DISTINCT FROM OLD.SERI)
      AND EXISTS (SELECT 1 FROM EMM_SAYAC WHERE SERI = OLD.SERI)) THEN
    EXCEPTION EMM_REDDI 'e-Müstahsil Makbuzu serisi ' || OLD.SERI || ' ile makbuz düzenlenmiş; seri '
      || 'değiştirilemez.';
END^

-- A posted quality difference is in the valid document that covers its day (the month's last):
-- its month is neither posted into such a period nor taken back out of it. Zero differences
-- have no movement and are not in any document.
CREATE TRIGGER KALITE_FARK_EMM_KORUMA FOR KALITE_FARK ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 5
AS
DECLARE BELGE VARCHAR(16) CHARACTER SET UTF8;
DECLARE GUN DATE;
BEGIN
  IF (NOT INSERTING AND OLD.TUTAR <> 0) THEN
  BEGIN
    GUN = DATEADD(-1 DAY TO DATEADD(1 MONTH TO CAST(OLD.YIL || '-' || OLD.AY || '-1' AS DATE)));
    SELECT FIRST 1 BELGE_NO FROM EMM_BELGE
     WHERE CARI_KART_ID = OLD.CARI_KART_ID AND TARIH2 >= :GUN AND TARIH1 <= :GUN AND AKTIF = 1
      INTO :BELGE;
    IF (BELGE IS NOT NULL AND (DELETING OR NEW.TUTAR IS DISTINCT FROM OLD.TUTAR
        OR NEW.CARI_KART_ID IS DISTINCT FROM OLD.CARI_KART_ID OR NEW.YIL IS DISTINCT FROM OLD.YIL
        OR NEW.AY IS DISTINCT FROM OLD.AY)) THEN
      EXCEPTION EMM_REDDI 'Bu kalite farkı ' || BELGE || ' numaralı e-Müstahsil Makbuzunda; geri alınamaz ve '
        || 'değiştirilemez. Önce makbuzu "e-Müstahsil Makbuzları" penceresinde iptal ediniz.';
  END
  IF (NOT DELETING AND NEW.TUTAR <> 0 AND (INSERTING OR NEW.TUTAR IS DISTINCT FROM OLD.TUTAR
      OR NEW.CARI_KART_ID IS DISTINCT FROM OLD.CARI_KART_ID OR NEW.YIL IS DISTINCT FROM OLD.YIL
      OR NEW.AY IS DISTINCT FROM OLD.AY)) THEN
  BEGIN
    BELGE = NULL;
    GUN = DATEADD(-1 DAY TO DATEADD(1 MONTH TO CAST(NEW.YIL || '-' || NEW.AY || '-1' AS DATE)));
    SELECT FIRST 1 BELGE_NO FROM EMM_BELGE
     WHERE CARI_KART_ID = NEW.CARI_KART_ID AND TARIH2 >= :GUN AND TARIH1 <= :GUN AND AKTIF = 1
      INTO :BELGE;
    IF (BELGE IS NOT NULL) THEN
      EXCEPTION EMM_REDDI 'Bu üreticinin ayın son gününü kapsayan ' || BELGE || ' numaralı e-Müstahsil '
        || 'Makbuzu düzenlenmiş; kalite farkı eklenemez. Önce makbuzu "e-Müstahsil Makbuzları" penceresinde '
        || 'iptal ediniz, kalite farkını kaydettikten sonra makbuzu yeniden düzenleyiniz.';
  END
END^

SET TERM ; ^
