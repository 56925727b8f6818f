-- Milk quality: the analyser's readings of each delivery, the laboratory's monthly results
-- of each producer, the dated pricing rules with their hygiene classes, and the months whose
-- quality difference was posted. Installed into every company database by the program (also
-- into databases made before it existed).
--
-- The purchases themselves are not touched: a reading lives beside its purchase and goes
-- with it. A posted difference is an ordinary collection or payment, linked here so that the
-- month can be taken back as a whole and the movement is not changed on its own meanwhile.

CREATE EXCEPTION KALITE_REDDI 'Süt kalitesi kuralı';

-- The company's quality settings: one row, ID 1. TAKIP switches the entry of readings on.
-- The analyser's lines: the character between fields, the decimal mark, and the fields in
-- their order ("KOD;YAG;PROTEIN;YKM;YOGUNLUK;SU", "-" for one left out); empty for the usual.
CREATE TABLE KALITE_AYAR (
  ID               INTEGER NOT NULL,
  TAKIP            D_FLAG,
  ANALIZOR_AYIRAC  VARCHAR(1) CHARACTER SET UTF8,
  ANALIZOR_ONDALIK VARCHAR(1) CHARACTER SET UTF8,
  ANALIZOR_ALANLAR VARCHAR(200) CHARACTER SET UTF8,
  CONSTRAINT PK_KALITE_AYAR PRIMARY KEY (ID),
  CONSTRAINT CK_KALITE_AYAR_ONDALIK CHECK (ANALIZOR_ONDALIK IN (',', '.'))
);

-- One reading per delivery (a purchase). Percentages by mass; density in g/ml.
CREATE TABLE KALITE_OLCUM (
  ALIS_ID  D_KEY NOT NULL,
  YAG      NUMERIC(5,2),
  PROTEIN  NUMERIC(5,2),
  YKM      NUMERIC(5,2),
  YOGUNLUK NUMERIC(5,4),
  SU       NUMERIC(5,2),
  CONSTRAINT PK_KALITE_OLCUM PRIMARY KEY (ALIS_ID),
  CONSTRAINT FK_KALITE_OLCUM_ALIS FOREIGN KEY (ALIS_ID) REFERENCES ALIS (ID) ON DELETE CASCADE,
  CONSTRAINT CK_KALITE_OLCUM_YAG CHECK (YAG BETWEEN 0 AND 15),
  CONSTRAINT CK_KALITE_OLCUM_PROTEIN CHECK (PROTEIN BETWEEN 0 AND 10),
  CONSTRAINT CK_KALITE_OLCUM_YKM CHECK (YKM BETWEEN 0 AND 20),
  CONSTRAINT CK_KALITE_OLCUM_YOGUNLUK CHECK (YOGUNLUK BETWEEN 0.9 AND 1.1),
  CONSTRAINT CK_KALITE_OLCUM_SU CHECK (SU BETWEEN 0 AND 100)
);

CREATE GENERATOR GEN_KALITE_LAB_ID;

-- A producer's laboratory result for a month: total bacteria (cfu/ml), somatic cells (/ml)
-- and whether antibiotic residue was found.
CREATE TABLE KALITE_LAB (
  ID           D_KEY NOT NULL,
  CARI_KART_ID D_KEY NOT NULL,
  YIL          SMALLINT NOT NULL,
  AY           SMALLINT NOT NULL,
  BAKTERI      INTEGER,
  SOMATIK      INTEGER,
  ANTIBIYOTIK  D_FLAG,
  CONSTRAINT PK_KALITE_LAB PRIMARY KEY (ID),
  CONSTRAINT UQ_KALITE_LAB_AY UNIQUE (CARI_KART_ID, YIL, AY),
  CONSTRAINT FK_KALITE_LAB_CARI FOREIGN KEY (CARI_KART_ID) REFERENCES CARI_KART (ID) ON DELETE CASCADE,
  CONSTRAINT CK_KALITE_LAB_AY CHECK (AY BETWEEN 1 AND 12 AND YIL BETWEEN 2000 AND 2999),
  CONSTRAINT CK_KALITE_LAB_SAYI CHECK (BAKTERI >= 0 AND SOMATIK >= 0)
);

CREATE GENERATOR GEN_KALITE_KURAL_ID;

-- A pricing rule, in force from the first day of its month until the next rule's month.
-- The amounts are per litre and per 0.1 point above (PRIM) or below (KESINTI) the base,
-- both written as positive numbers. ANTIBIYOTIK says what a positive antibiotic test does:
-- 'P' no premium, 'C' a penalty of ANTIBIYOTIK_CEZA per litre, 'R' the month's milk refused.
CREATE TABLE KALITE_KURAL (
  ID               D_KEY NOT NULL,
  BASLANGIC        DATE NOT NULL,
  YAG_BAZ          NUMERIC(5,2) NOT NULL,
  PROTEIN_BAZ      NUMERIC(5,2) NOT NULL,
  YAG_PRIM         NUMERIC(18,4) DEFAULT 0 NOT NULL,
  YAG_KESINTI      NUMERIC(18,4) DEFAULT 0 NOT NULL,
  PROTEIN_PRIM     NUMERIC(18,4) DEFAULT 0 NOT NULL,
  PROTEIN_KESINTI  NUMERIC(18,4) DEFAULT 0 NOT NULL,
  ANTIBIYOTIK      CHAR(1) DEFAULT 'P' NOT NULL,
  ANTIBIYOTIK_CEZA NUMERIC(18,4) DEFAULT 0 NOT NULL,
  ACIKLAMA         D_TEXT,
  CONSTRAINT PK_KALITE_KURAL PRIMARY KEY (ID),
  CONSTRAINT UQ_KALITE_KURAL_BASLANGIC UNIQUE (BASLANGIC),
  CONSTRAINT CK_KALITE_KURAL_AY CHECK (EXTRACT(DAY FROM BASLANGIC) = 1),
  CONSTRAINT CK_KALITE_KURAL_BAZ CHECK (YAG_BAZ BETWEEN 0 AND 15 AND PROTEIN_BAZ BETWEEN 0 AND 10),
  CONSTRAINT CK_KALITE_KURAL_TUTAR CHECK (YAG_PRIM >= 0 AND YAG_KESINTI >= 0 AND PROTEIN_PRIM >= 0
                                          AND PROTEIN_KESINTI >= 0 AND ANTIBIYOTIK_CEZA >= 0),
  CONSTRAINT CK_KALITE_KURAL_ANTIBIYOTIK CHECK (ANTIBIYOTIK IN ('P', 'C', 'R'))
);

CREATE GENERATOR GEN_KALITE_SINIF_ID;

-- The hygiene classes of a rule, best first (SIRA). A producer's month falls into the first
-- class whose limits both admit his laboratory result (an empty limit admits all), and into
-- the last class when none does. FARK is per litre: a premium positive, a penalty negative.
CREATE TABLE KALITE_SINIF (
  ID          D_KEY NOT NULL,
  KURAL_ID    D_KEY NOT NULL,
  SIRA        SMALLINT NOT NULL,
  ADI         D_SHORT NOT NULL,
  BAKTERI_UST INTEGER,
  SOMATIK_UST INTEGER,
  FARK        NUMERIC(18,4) DEFAULT 0 NOT NULL,
  CONSTRAINT PK_KALITE_SINIF PRIMARY KEY (ID),
  CONSTRAINT UQ_KALITE_SINIF_SIRA UNIQUE (KURAL_ID, SIRA),
  CONSTRAINT FK_KALITE_SINIF_KURAL FOREIGN KEY (KURAL_ID) REFERENCES KALITE_KURAL (ID) ON DELETE CASCADE,
  CONSTRAINT CK_KALITE_SINIF_UST CHECK (BAKTERI_UST >= 0 AND SOMATIK_UST >= 0)
);

CREATE GENERATOR GEN_KALITE_DONEM_ID;

-- A posted month of one location's producers.
CREATE TABLE KALITE_DONEM (
  ID           D_KEY NOT NULL,
  YIL          SMALLINT NOT NULL,
  AY           SMALLINT NOT NULL,
  MEVKI_ID     D_KEY NOT NULL,
  KURAL_ID     D_KEY NOT NULL,
  TUTAR        D_MONEY NOT NULL,
  KAYIT_ZAMANI TIMESTAMP NOT NULL,
  KAYDEDEN     VARCHAR(63) CHARACTER SET UTF8,
  CONSTRAINT PK_KALITE_DONEM PRIMARY KEY (ID),
  CONSTRAINT UQ_KALITE_DONEM UNIQUE (YIL, AY, MEVKI_ID),
  CONSTRAINT CK_KALITE_DONEM_AY CHECK (AY BETWEEN 1 AND 12 AND YIL BETWEEN 2000 AND 2999)
);

CREATE GENERATOR GEN_KALITE_FARK_ID;

-- Each producer's figures of a posted month and the movement written for his difference
-- (a collection, ALIS_ID, or a payment, SATIS_ID; neither when the difference is 0).
-- A producer's month is posted once, whatever location he was in.
CREATE TABLE KALITE_FARK (
  ID           D_KEY NOT NULL,
  DONEM_ID     D_KEY NOT NULL,
  CARI_KART_ID D_KEY NOT NULL,
  YIL          SMALLINT NOT NULL,
  AY           SMALLINT NOT NULL,
  MIKTAR       D_QTY NOT NULL,
  YAG          NUMERIC(5,2),
  PROTEIN      NUMERIC(5,2),
  SINIF        D_SHORT,
  ANTIBIYOTIK  D_FLAG,
  LITRE_FARK   NUMERIC(18,6) NOT NULL,
  TUTAR        D_MONEY NOT NULL,
  ALIS_ID      D_KEY,
  SATIS_ID     D_KEY,
  CONSTRAINT PK_KALITE_FARK PRIMARY KEY (ID),
  CONSTRAINT UQ_KALITE_FARK_AY UNIQUE (CARI_KART_ID, YIL, AY),
  CONSTRAINT FK_KALITE_FARK_DONEM FOREIGN KEY (DONEM_ID) REFERENCES KALITE_DONEM (ID),
  CONSTRAINT FK_KALITE_FARK_CARI FOREIGN KEY (CARI_KART_ID) REFERENCES CARI_KART (ID)
);

-- The movements of posted differences are probed on every change of a collection or payment.
CREATE INDEX IX_KALITE_FARK_ALIS ON KALITE_FARK (ALIS_ID);
CREATE INDEX IX_KALITE_FARK_SATIS ON KALITE_FARK (SATIS_ID);
-- The laboratory results of a month, for the month-end of every producer at once.
CREATE INDEX IX_KALITE_LAB_AY ON KALITE_LAB (YIL, AY);

SET TERM ^ ;

-- Readings out of range are refused with a sentence saying which and what is allowed (the
-- checks above stay as the last word, also for writers that bypass this trigger's text).
CREATE TRIGGER KALITE_OLCUM_KONTROL FOR KALITE_OLCUM ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE AY SMALLINT;
DECLARE YIL SMALLINT;
BEGIN
  IF (NEW.YAG < 0 OR NEW.YAG > 15) THEN
    EXCEPTION KALITE_REDDI 'Yağ oranı 0 ile 15 arasında olmalıdır.';
  IF (NEW.PROTEIN < 0 OR NEW.PROTEIN > 10) THEN
    EXCEPTION KALITE_REDDI 'Protein oranı 0 ile 10 arasında olmalıdır.';
  IF (NEW.YKM < 0 OR NEW.YKM > 20) THEN
    EXCEPTION KALITE_REDDI 'Yağsız kuru madde oranı 0 ile 20 arasında olmalıdır.';
  IF (NEW.YOGUNLUK < 0.9 OR NEW.YOGUNLUK > 1.1) THEN
    EXCEPTION KALITE_REDDI 'Yoğunluk 0,9 ile 1,1 g/ml arasında olmalıdır.';
  IF (NEW.SU < 0 OR NEW.SU > 100) THEN
    EXCEPTION KALITE_REDDI 'Katılmış su oranı 0 ile 100 arasında olmalıdır.';
  -- The difference of a posted month was paid from the readings as they were.
  SELECT A.AY, A.YIL FROM ALIS A
   WHERE A.ID = NEW.ALIS_ID
     AND EXISTS (SELECT 1 FROM KALITE_FARK F
                  WHERE F.CARI_KART_ID = A.CARI_KART_ID AND F.YIL = A.YIL AND F.AY = A.AY)
    INTO :AY, :YIL;
  IF (AY IS NOT NULL) THEN
    EXCEPTION KALITE_REDDI 'Bu üreticinin ' || LPAD(AY, 2, '0') || '.' || YIL || ' ayının kalite farkı '
      || 'kaydedilmiş; ölçümleri değiştirilemez. Önce ayı "Kalite Farkı" penceresinde geri alınız.';
END^

-- A laboratory result of a posted month stays as the difference was computed from it.
CREATE TRIGGER KALITE_LAB_KONTROL FOR KALITE_LAB ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF ((NOT DELETING AND EXISTS (SELECT 1 FROM KALITE_FARK F WHERE F.CARI_KART_ID = NEW.CARI_KART_ID
                                   AND F.YIL = NEW.YIL AND F.AY = NEW.AY))
      OR (NOT INSERTING AND EXISTS (SELECT 1 FROM KALITE_FARK F WHERE F.CARI_KART_ID = OLD.CARI_KART_ID
                                       AND F.YIL = OLD.YIL AND F.AY = OLD.AY))) THEN
    EXCEPTION KALITE_REDDI 'Bu üreticinin bu ayının kalite farkı kaydedilmiş; laboratuvar sonucu '
      || 'değiştirilemez. Önce ayı "Kalite Farkı" penceresinde geri alınız.';
END^

-- A rule that a posted month was computed with is kept as it was.
CREATE TRIGGER KALITE_KURAL_KONTROL FOR KALITE_KURAL ACTIVE BEFORE UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM KALITE_DONEM WHERE KURAL_ID = OLD.ID)) THEN
    EXCEPTION KALITE_REDDI 'Bu kuralla hesaplanmış kalite farkı kaydedilmiş; kural değiştirilemez. '
      || 'Yeni fiyatlar için sonraki aydan başlayan yeni bir kural ekleyiniz.';
END^

CREATE TRIGGER KALITE_SINIF_KONTROL FOR KALITE_SINIF ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM KALITE_DONEM
               WHERE KURAL_ID = IIF(DELETING, OLD.KURAL_ID, NEW.KURAL_ID)
                  OR (UPDATING AND KURAL_ID = OLD.KURAL_ID))) THEN
    EXCEPTION KALITE_REDDI 'Bu kuralla hesaplanmış kalite farkı kaydedilmiş; hijyen sınıfları '
      || 'değiştirilemez. Yeni fiyatlar için sonraki aydan başlayan yeni bir kural ekleyiniz.';
END^

-- The movement of a posted difference changes only with its month: taking the month back
-- removes the link first, then the movement. Its notes stay free.
CREATE PROCEDURE KALITE_HAREKET_KORU (ALIS_ID INTEGER, SATIS_ID INTEGER)
AS
DECLARE AY SMALLINT;
DECLARE YIL SMALLINT;
BEGIN
  SELECT FIRST 1 AY, YIL FROM KALITE_FARK WHERE ALIS_ID = :ALIS_ID OR SATIS_ID = :SATIS_ID INTO :AY, :YIL;
  IF (AY IS NOT NULL) THEN
    EXCEPTION KALITE_REDDI 'Bu hareket ' || LPAD(AY, 2, '0') || '.' || YIL || ' ayının kalite farkıdır; '
      || 'tek başına değiştirilemez ve silinemez. Ayı "Kalite Farkı" penceresinde geri alınız.';
END^

CREATE TRIGGER ALIS_KALITE_KORUMA FOR ALIS ACTIVE BEFORE UPDATE OR DELETE POSITION 6
AS
BEGIN
  IF (OLD.ISLEM = 2 AND (DELETING OR NEW.ISLEM IS DISTINCT FROM OLD.ISLEM OR NEW.TARIH IS DISTINCT FROM OLD.TARIH
      OR NEW.CARI_KART_ID IS DISTINCT FROM OLD.CARI_KART_ID OR NEW.TUTAR IS DISTINCT FROM OLD.TUTAR)) THEN
    EXECUTE PROCEDURE KALITE_HAREKET_KORU (OLD.ID, NULL);
END^

CREATE TRIGGER SATIS_KALITE_KORUMA FOR SATIS ACTIVE BEFORE UPDATE OR DELETE POSITION 6
AS
BEGIN
  IF (OLD.ISLEM = 2 AND (DELETING OR NEW.ISLEM IS DISTINCT FROM OLD.ISLEM OR NEW.TARIH IS DISTINCT FROM OLD.TARIH
      OR NEW.CARI_KART_ID IS DISTINCT FROM OLD.CARI_KART_ID OR NEW.TUTAR IS DISTINCT FROM OLD.TUTAR)) THEN
    EXECUTE PROCEDURE KALITE_HAREKET_KORU (NULL, OLD.ID);
END^

SET TERM ; ^
