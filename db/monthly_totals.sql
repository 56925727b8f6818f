-- Purchase totals per month, account and product, so that the chart of the largest
-- producers of a month reads one row per producer instead of every delivery. Installed into
-- every company database by the program (also into databases made before it existed),
-- which then fills ALIS_AYLIK from ALIS and switches the trigger on in one transaction.
--
-- AY is the first day of the month. Purchases (ISLEM = 1) without an account or without a
-- date are not counted. The account's location is not kept: readers join CARI_KART, so
-- moving an account to another location needs nothing here.
--
-- Writes only append rows to ALIS_AYLIK_FARK, as the daily totals do: two desktops saving
-- purchases of one producer never update one row. Readers sum ALIS_AYLIK and
-- ALIS_AYLIK_FARK together; ALIS_AYLIK_BIRLESTIR folds the differences into ALIS_AYLIK.

CREATE TABLE ALIS_AYLIK (
  AY           DATE NOT NULL,
  CARI_KART_ID D_KEY NOT NULL,
  STOK_KART_ID D_KEY,
  MIKTAR       D_QTY NOT NULL,
  ADET         INTEGER NOT NULL
);

CREATE TABLE ALIS_AYLIK_FARK (
  AY           DATE NOT NULL,
  CARI_KART_ID D_KEY NOT NULL,
  STOK_KART_ID D_KEY,
  MIKTAR       D_QTY NOT NULL,
  ADET         INTEGER NOT NULL
);

-- A period's months, and the one row of a month, account and product the folding updates.
CREATE INDEX IX_ALIS_AYLIK ON ALIS_AYLIK (AY, CARI_KART_ID, STOK_KART_ID);

SET TERM ^ ;

-- Inactive until the installation has filled ALIS_AYLIK in the same transaction.
CREATE TRIGGER ALIS_AYLIK_IZLE FOR ALIS INACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 12
AS
BEGIN
  IF (UPDATING
      AND NEW.ISLEM IS NOT DISTINCT FROM OLD.ISLEM
      AND NEW.TARIH IS NOT DISTINCT FROM OLD.TARIH
      AND NEW.CARI_KART_ID IS NOT DISTINCT FROM OLD.CARI_KART_ID
      AND NEW.STOK_KART_ID IS NOT DISTINCT FROM OLD.STOK_KART_ID
      AND NEW.MIKTAR IS NOT DISTINCT FROM OLD.MIKTAR) THEN
    EXIT;
  IF (NOT INSERTING AND OLD.ISLEM = 1 AND OLD.TARIH IS NOT NULL AND OLD.CARI_KART_ID IS NOT NULL) THEN
    INSERT INTO ALIS_AYLIK_FARK (AY, CARI_KART_ID, STOK_KART_ID, MIKTAR, ADET)
    VALUES (DATEADD(1 - EXTRACT(DAY FROM OLD.TARIH) DAY TO OLD.TARIH), OLD.CARI_KART_ID,
            OLD.STOK_KART_ID, -COALESCE(OLD.MIKTAR, 0), -1);
  IF (NOT DELETING AND NEW.ISLEM = 1 AND NEW.TARIH IS NOT NULL AND NEW.CARI_KART_ID IS NOT NULL) THEN
    INSERT INTO ALIS_AYLIK_FARK (AY, CARI_KART_ID, STOK_KART_ID, MIKTAR, ADET)
    VALUES (DATEADD(1 - EXTRACT(DAY FROM NEW.TARIH) DAY TO NEW.TARIH), NEW.CARI_KART_ID,
            NEW.STOK_KART_ID, COALESCE(NEW.MIKTAR, 0), 1);
END^

-- Adds a sum of differences to the row of its month, account and product; a row left with
-- no purchase and no quantity goes away.
CREATE PROCEDURE ALIS_AYLIK_EKLE (M DATE, C INTEGER, S INTEGER, Q D_QTY, N INTEGER)
AS
BEGIN
  UPDATE ALIS_AYLIK SET MIKTAR = MIKTAR + :Q, ADET = ADET + :N
   WHERE AY = :M AND CARI_KART_ID = :C AND STOK_KART_ID IS NOT DISTINCT FROM :S;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO ALIS_AYLIK (AY, CARI_KART_ID, STOK_KART_ID, MIKTAR, ADET) VALUES (:M, :C, :S, :Q, :N);
  DELETE FROM ALIS_AYLIK
   WHERE AY = :M AND CARI_KART_ID = :C AND STOK_KART_ID IS NOT DISTINCT FROM :S
     AND ADET = 0 AND MIKTAR = 0;
END^

-- Moves the differences into ALIS_AYLIK. A difference is counted only after this
-- transaction deleted it: one that another transaction folded meanwhile is skipped, and one
-- another transaction is folding now makes this one fail (no wait) and roll back, which
-- leaves both tables as they were.
CREATE PROCEDURE ALIS_AYLIK_BIRLESTIR
RETURNS (FOLDED INTEGER)
AS
DECLARE K CHAR(8) CHARACTER SET OCTETS;
DECLARE M DATE;
DECLARE C INTEGER;
DECLARE S INTEGER;
DECLARE Q D_QTY;
DECLARE N INTEGER;
DECLARE PM DATE;
DECLARE PC INTEGER;
DECLARE PS INTEGER;
DECLARE SQ D_QTY = 0;
DECLARE SN INTEGER = 0;
DECLARE HAVE BOOLEAN = FALSE;
BEGIN
  FOLDED = 0;
  FOR SELECT RDB$DB_KEY, AY, CARI_KART_ID, STOK_KART_ID, MIKTAR, ADET
        FROM ALIS_AYLIK_FARK
       ORDER BY AY, CARI_KART_ID, STOK_KART_ID
        INTO K, M, C, S, Q, N DO
  BEGIN
    IF (HAVE AND (M <> PM OR C <> PC OR S IS DISTINCT FROM PS)) THEN
    BEGIN
      EXECUTE PROCEDURE ALIS_AYLIK_EKLE (PM, PC, PS, SQ, SN);
      HAVE = FALSE;
    END
    DELETE FROM ALIS_AYLIK_FARK WHERE RDB$DB_KEY = :K;
    IF (ROW_COUNT = 1) THEN
    BEGIN
      IF (NOT HAVE) THEN
      BEGIN
        PM = M; PC = C; PS = S;
        SQ = 0; SN = 0;
        HAVE = TRUE;
      END
      SQ = SQ + Q; SN = SN + N;
      FOLDED = FOLDED + 1;
    END
  END
  IF (HAVE) THEN
    EXECUTE PROCEDURE ALIS_AYLIK_EKLE (PM, PC, PS, SQ, SN);
  SUSPEND;
END^

SET TERM ; ^
