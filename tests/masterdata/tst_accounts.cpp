// The account buttons of the main window and the account card, driven as a user would.
#include "AppContext.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "DateEdit.h"
#include "LookupComboBox.h"
#include "PropertyGrid.h"
#include "TFRMANAFORM.h"
#include "TFrm_Cari_Grup.h"
#include "TFrm_Cari_Kart.h"
#include "TFrm_DataModule.h"
#include "TestInstallation.h"
#include "TreeList.h"
#include "WindowTest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

using namespace lactora;
using ui::MessageBox;

// Works the main window's account buttons and the modal account card with real mouse and key
// events, then checks the datasets, the message boxes and the stored rows. The card blocks its
// caller, so a test first hands its card steps to whenModal and only then presses the button; the
// lines after the press see the card closed. One installation serves the whole run, while init
// refills the tables and builds another main window before each test and cleanup discards both
// window and open edits. Boxes are answered in advance through answerBoxes, with Yes as the
// starting answer.
class TestAccounts : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    // Built from inst's context, so it must go before inst does. Its place after inst keeps that
    // order on destruction, and cleanup resets it after each test.
    std::unique_ptr<TFRMANAFORM> main;

    // The data module belongs to the installation and outlives each main window. Window, card and
    // tests read the same datasets, which is why cleanup has to close them between tests.
    TFrm_DataModule &dm() { return inst->dm(); }
    // Returns only after a modal window opened by the click has closed. The whenModal steps must
    // therefore be registered before this call.
    void press(const char *button) { QTest::mouseClick(main->button(button), Qt::LeftButton); }
    // Finds the button by object name, not by caption. It is static so that lambdas without a
    // capture, as in the location test, can call it.
    static void click(QWidget *w, const char *name) {
        QTest::mouseClick(w->findChild<QPushButton *>(name), Qt::LeftButton);
    }
    // Focuses the row before handing out its editor, so that the keys sent next reach a field in
    // use. Some callers ignore the result and want only the move of the focus to that row.
    static QWidget *editorOf(TFrm_Cari_Kart *card, const QString &field) {
        ui::PropertyGrid *g = card->grid();
        g->focusRow(g->rowOf(field));
        return g->editor(g->rowOf(field));
    }
    // Replaces the whole value: the old text is selected, so the first typed character overwrites
    // it, and Return hands the value to the dataset row. Only for fields with a line edit; a
    // failed QVERIFY leaves this helper, not the calling test.
    static void typeInto(TFrm_Cari_Kart *card, const QString &field, const QString &text) {
        auto *e = qobject_cast<QLineEdit *>(editorOf(card, field));
        QVERIFY(e);
        e->selectAll();
        test::typeText(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // Reads one integer, not just counts; changeMovesTheAccountToItsNewLocation fetches a location
    // key with it. It sees committed rows only, so an account still open in the card is not
    // counted. NULL comes back as 0.
    int count(const QString &sql) { return inst->companyScalar(sql).toInt(); }
    // The key is MEVKI.PR_ID. The account list follows the selected node, so this also decides
    // which accounts locate can find and where a new account goes.
    void selectLocation(int key) { QVERIFY(main->mevkiTree()->selectKey(key)); }

private slots:
    // Runs once. The TANIMLAR row goes in before openAll, so it is already there when the
    // databases are opened; init leaves that table alone.
    void initTestCase() {
        inst = std::make_unique<test::TestInstallation>();
        inst->company("insert into TANIMLAR (ID, PARA_ONDALIK, MIKTAR_ONDALIK) values (901, 2, 0)");
        inst->openAll();
    }
    void cleanupTestCase() { inst.reset(); }
    // Gives each test the same start: two locations, one product and two accounts, with location
    // 901 selected.
    void init() {
        // Rows that refer to others go first: movements name an account, and accounts name a
        // location and a product.
        for (const char *t : {"ALIS", "SATIS", "CARI_KART", "MEVKI", "STOK_KART"})
            inst->company(QString("delete from %1").arg(t));
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (901, -1, 'KÖY A')");
        inst->company("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (902, -1, 'KÖY B')");
        inst->company("insert into STOK_KART (ID, STOK_ADI, BIRIM) values (901, 'İNEK SÜTÜ', 'LT')");
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (901, 901, 'ALİ')");
        // Both accounts sit in location 901 and none in 902. The refusal test needs that empty
        // location, and the tests that move an account need a second one to move it to.
        inst->company("insert into CARI_KART (ID, CARI_GRUP_ID, UNVANI) values (902, 901, 'VELİ')");
        test::answerBoxes(QMessageBox::Yes);
        // Built after the inserts so that the tree and the list load these rows.
        main = std::make_unique<TFRMANAFORM>(inst->context());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        selectLocation(901);
    }
    // The window goes first, while the datasets it shows still exist. Then the datasets are closed
    // and the shared edit transaction is rolled back, so that a row left uncommitted by a failed
    // test does not reach the next one. The retaining form keeps the transaction usable.
    void cleanup() {
        main.reset();
        for (Dataset *d : dm().findChildren<Dataset *>())
            d->close();
        dm().Transaction1.rollbackRetaining();
    }

    void newAccountEditedAndFollowedByTheMainWindow() {
        // Taken inside the card because its dataset is closed by the time the press returns.
        QVariant id;
        test::whenModal<TFrm_Cari_Kart>([&](TFrm_Cari_Kart *card) {
            Dataset *row = dm().Tbl_Cari_Kart;
            id = row->value("ID");
            // Written at once with the selected location, focus on the title.
            QCOMPARE(row->value("CARI_GRUP_ID").toInt(), 901);
            QCOMPARE(card->grid()->focusedRow(), card->grid()->rowOf("UNVANI"));
            typeInto(card, "UNVANI", "HASAN ÇİFTÇİ");
            typeInto(card, "GSM_NO", "5321234567");
            typeInto(card, "STOK_FIYAT", "12,5");
            // The field shows two decimals and a trailing blank, while the stored value keeps its
            // own scale: 12,5 typed is "12,50 " here and 12.500000 in the query below.
            QCOMPARE(card->grid()->displayText(card->grid()->rowOf("STOK_FIYAT")), QString("12,50 "));
            auto *product = qobject_cast<ui::LookupComboBox *>(editorOf(card, "STOK_ID"));
            QVERIFY(product);
            product->setCurrentIndex(product->findText("İNEK SÜTÜ"));
            QTest::keyClick(product, Qt::Key_Return);
            auto *location = qobject_cast<ui::LookupComboBox *>(editorOf(card, "CARI_GRUP_ID"));
            location->setCurrentIndex(location->findText("KÖY B"));
            QTest::keyClick(location, Qt::Key_Return);
            auto *bagkur = qobject_cast<QCheckBox *>(editorOf(card, "BAGKUR"));
            // Space toggles the box from off to on, which the final query reads as 'E'.
            QTest::keyClick(bagkur, Qt::Key_Space);
            // Each value is already in the row, uncommitted.
            QCOMPARE(row->value("GSM_NO").toString(), QString("(532)123-4567"));
            QVERIFY(!row->isEditing());
            // Still the two accounts from init: the third exists only inside the card's open
            // transaction until "Tamam" commits it.
            QCOMPARE(count("select count(*) from CARI_KART"), 2);
            // Rows the user must not see stay hidden.
            for (const char *hidden : {"CARI_KODU", "WEB", "OZEL_ALAN_1", "TOPLAM_BORC"})
                QVERIFY(!card->grid()->editor(card->grid()->rowOf(hidden))->parentWidget()->isVisible());
            click(card, "btnTamam");
        });
        press("BtnHesapEkle");
        QVERIFY(id.isValid());
        // In SQL, joining with NULL gives NULL, so one field that was not saved empties the whole
        // text and fails the comparison.
        const auto r = inst->companyScalar(
            QString("select UNVANI || '|' || CARI_GRUP_ID || '|' || GSM_NO || '|' || STOK_ID || '|' || "
                    "STOK_FIYAT || '|' || iif(BAGKUR, 'E', 'H') from CARI_KART where ID = %1")
                .arg(id.toInt()));
        QCOMPARE(r.toString(), QString("HASAN ÇİFTÇİ|902|(532)123-4567|901|12.500000|E"));
        // The main window moved to the account's location and the account.
        QCOMPARE(main->mevkiTree()->currentKey().toInt(), 902);
        QCOMPARE(dm().Tbl_Cari_Liste->value("ID"), id);
        QVERIFY(!dm().Tbl_Cari_Kart->isOpen());
    }

    void addTwiceThenCancelRemovesAllThree() {
        // A step of 0 reads the generator without advancing it.
        const int before = count("select gen_id(GEN_CARI_KART_ID, 0) from RDB$DATABASE");
        test::whenModal<TFrm_Cari_Kart>([&](TFrm_Cari_Kart *card) {
            typeInto(card, "UNVANI", "BİR");
            click(card, "btnCariEkle");
            // The next card takes over the location of the one before it, so several accounts can
            // be typed in a row.
            QCOMPARE(dm().Tbl_Cari_Kart->value("CARI_GRUP_ID").toInt(), 901);
            QCOMPARE(card->grid()->focusedRow(), card->grid()->rowOf("UNVANI"));
            typeInto(card, "UNVANI", "İKİ");
            click(card, "btnCariEkle");
            typeInto(card, "UNVANI", "ÜÇ");
            // "Doğum Tarihi": typed, then emptied with Delete.
            auto *date = qobject_cast<ui::DateEdit *>(editorOf(card, "DOGUM_TARIHI"));
            QVERIFY(date);
            date->setDate(QDate(1970, 5, 6));
            QTest::keyClick(date, Qt::Key_Return);
            QCOMPARE(dm().Tbl_Cari_Kart->value("DOGUM_TARIHI").toDate(), QDate(1970, 5, 6));
            // Called for the focus alone: Return had left the date row, and Delete must arrive
            // while the field is in use. The key goes to the line edit inside the date field.
            editorOf(card, "DOGUM_TARIHI");
            QTest::keyClick(date->findChild<QLineEdit *>(), Qt::Key_Delete);
            QVERIFY(dm().Tbl_Cari_Kart->value("DOGUM_TARIHI").isNull());
            MessageBox::clearShown();
            click(card, "btnIptal");
            // The two accounts typed before the one in front would go too: asked first.
            QCOMPARE(test::shownTexts(), QStringList{"Kaydedilmemiş 3 hesap silinecek. Emin misiniz?"});
        });
        press("BtnHesapEkle");
        QCOMPARE(count("select count(*) from CARI_KART"), 2);
        // Generators stand outside transactions: the three numbers stay used although the three
        // rows are gone.
        QCOMPARE(count("select gen_id(GEN_CARI_KART_ID, 0) from RDB$DATABASE"), before + 3);
        // Nothing is left for a later commit of the edit transaction either.
        dm().Transaction1.commitRetaining();
        QCOMPARE(count("select count(*) from CARI_KART"), 2);
    }

    // The counterpart of the cancel test: one "Tamam" commits the cards written before it too. The
    // 2 accounts from init and 3 typed ones give 5, and the list stands on the last.
    void addTwiceThenConfirmKeepsAllThree() {
        test::whenModal<TFrm_Cari_Kart>([&](TFrm_Cari_Kart *card) {
            typeInto(card, "UNVANI", "BİR");
            click(card, "btnCariEkle");
            typeInto(card, "UNVANI", "İKİ");
            click(card, "btnCariEkle");
            typeInto(card, "UNVANI", "ÜÇ");
            click(card, "btnTamam");
        });
        press("BtnHesapEkle");
        QCOMPARE(count("select count(*) from CARI_KART where CARI_GRUP_ID = 901"), 5);
        QCOMPARE(dm().Tbl_Cari_Liste->value("UNVANI").toString(), QString("ÜÇ"));
    }

    // An account needs a name: neither "Tamam" nor "Cari Ekle" leaves a card without one.
    void accountNeedsAName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::newRow("nothing typed, Tamam") << ""
                                              << "btnTamam";
        // A name of blanks alone counts as no name.
        QTest::newRow("only blanks, Tamam") << "   "
                                            << "btnTamam";
        QTest::newRow("nothing typed, Cari Ekle") << ""
                                                  << "btnCariEkle";
    }
    void accountNeedsAName() {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        const int before = count("select count(*) from CARI_KART");
        test::whenModal<TFrm_Cari_Kart>([&](TFrm_Cari_Kart *card) {
            // Another field is filled first, to prove below that the refusal leaves typed values
            // in place.
            typeInto(card, "YETKILI", "Biri");
            if (!typed.isEmpty())
                typeInto(card, "UNVANI", typed);
            // Moves the focus off the name row; otherwise the later check that the refusal returns
            // it there would prove nothing.
            editorOf(card, "ADRES_1");
            MessageBox::clearShown();
            click(card, button.toLatin1());
            QCOMPARE(test::shownTexts(), QStringList{"Ünvanı/Adı: hesabın adını yazınız."});
            QVERIFY(card->isVisible());
            QCOMPARE(card->grid()->focusedRow(), card->grid()->rowOf("UNVANI"));
            QCOMPARE(dm().Tbl_Cari_Kart->value("YETKILI").toString(), QString("Biri"));
            click(card, "btnIptal");
        });
        press("BtnHesapEkle");
        QCOMPARE(count("select count(*) from CARI_KART"), before);
    }

    // Cancelling the second card after "Cari Ekle" asks; "Hayır" keeps both.
    void cancelAfterCariEkleCanBeTakenBack() {
        test::whenModal<TFrm_Cari_Kart>([&](TFrm_Cari_Kart *card) {
            typeInto(card, "UNVANI", "BİR");
            click(card, "btnCariEkle");
            test::answerBoxes(QMessageBox::No);
            click(card, "btnIptal");
            // Only "BİR" is counted, since the card in front has no name yet. In
            // addTwiceThenCancelRemovesAllThree the front card was named, so there the question
            // says 3.
            QCOMPARE(test::shownTexts(), QStringList{"Kaydedilmemiş 1 hesap silinecek. Emin misiniz?"});
            QVERIFY(card->isVisible());
            // After "Hayır" the card goes on as before: the second account can still be named and
            // both are kept.
            typeInto(card, "UNVANI", "İKİ");
            test::answerBoxes(QMessageBox::Yes);
            click(card, "btnTamam");
        });
        press("BtnHesapEkle");
        QCOMPARE(count("select count(*) from CARI_KART where UNVANI in ('BİR', 'İKİ')"), 2);
    }

    // A T.C. Kimlik No typed now is checked; a wrong one may still be kept after a question.
    void tcKimlikNoTypedIsChecked_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asked");
        // The tenth digit is 7 times the sum of digits 1, 3, 5, 7 and 9, less digits 2, 4, 6 and
        // 8, modulo 10: 7 × 2 - 0 = 14 gives 4. The eleventh is the sum of the first ten modulo
        // 10: 1 + 1 + 4 = 6. So ...146 passes and ...147 does not.
        QTest::newRow("valid") << "10000000146" << false;
        QTest::newRow("letters") << "12345ABC" << true;
        QTest::newRow("wrong check digits") << "10000000147" << true;
        QTest::newRow("ten digits") << "1000000014" << true;
    }
    void tcKimlikNoTypedIsChecked() {
        QFETCH(QString, typed);
        QFETCH(bool, asked);
        test::whenModal<TFrm_Cari_Kart>([&](TFrm_Cari_Kart *card) {
            // A name is needed first, or "Tamam" would stop at the missing name before it came to
            // the number.
            typeInto(card, "UNVANI", "KİMLİKLİ");
            typeInto(card, "TC_NO", typed);
            // "Hayır" must keep the card open on the number. A valid number raises no box, so the
            // card closes at the first "Tamam" and this answer goes unused.
            test::answerBoxes(QMessageBox::No);
            click(card, "btnTamam");
            QCOMPARE(test::shownTexts().size(), asked ? 1 : 0);
            if (asked) {
                QVERIFY(test::shownTexts().first().startsWith("T.C. No: \"" + typed +
                                                              "\" geçerli bir T.C. Kimlik"));
                QVERIFY(card->isVisible());
                QCOMPARE(card->grid()->focusedRow(), card->grid()->rowOf("TC_NO"));
                // Old cards may hold such text: "Evet" keeps it.
                test::answerBoxes(QMessageBox::Yes);
                click(card, "btnTamam");
            }
            QVERIFY(!card->isVisible());
        });
        press("BtnHesapEkle");
        // The number is stored just as typed, including the wrong ones kept by "Evet".
        QCOMPARE(inst->companyScalar("select TC_NO from CARI_KART where UNVANI = 'KİMLİKLİ'").toString(),
                 typed);
    }

    // Text longer than its column stops at the column's length, counted in characters.
    void longTextStopsAtTheColumnsLength() {
        // Ş takes two bytes in UTF-8, so a limit counted in bytes would cut this text elsewhere
        // than at 100 characters.
        const QString typed = QString(120, QChar(u'Ş'));
        test::whenModal<TFrm_Cari_Kart>([&](TFrm_Cari_Kart *card) {
            typeInto(card, "UNVANI", typed);
            click(card, "btnTamam");
        });
        press("BtnHesapEkle");
        // The surplus 20 characters are dropped without any message.
        QVERIFY2(test::shownTexts().isEmpty(), qPrintable(test::shownTexts().join("\n")));
        // The names from init start with A and V, so only the new account matches.
        QCOMPARE(
            inst->companyScalar("select UNVANI from CARI_KART where UNVANI starting with 'Ş'").toString(),
            QString(100, QChar(u'Ş')));
    }

    void locationRequiredAtTamam() {
        inst->company("delete from CARI_KART");
        inst->company("delete from MEVKI");
        // The window from init had loaded two locations. One built after the deletes has none to
        // select, so the card opens with its location empty.
        main = std::make_unique<TFRMANAFORM>(inst->context());
        main->show();
        test::whenModal<TFrm_Cari_Kart>([&](TFrm_Cari_Kart *card) {
            QVERIFY(dm().Tbl_Cari_Kart->value("CARI_GRUP_ID").isNull());
            typeInto(card, "UNVANI", "YERSİZ");
            MessageBox::clearShown();
            click(card, "btnTamam");
            QCOMPARE(test::shownTexts(), QStringList{"Bir mevki seçiniz."});
            QCOMPARE(MessageBox::shown()[0].title, QString("Uyarı"));
            QVERIFY(card->isVisible());
            // The refusal puts the focus on the field that is missing, as the one for a missing
            // name does.
            QCOMPARE(card->grid()->focusedRow(), card->grid()->rowOf("CARI_GRUP_ID"));
            click(card, "btnIptal");
        });
        press("BtnHesapEkle");
        QCOMPARE(count("select count(*) from CARI_KART"), 0);
    }

    void changeMovesTheAccountToItsNewLocation() {
        // The change button opens the account on which the list stands, so the list is placed
        // first.
        QVERIFY(dm().Tbl_Cari_Liste->locate("ID", 902));
        test::whenModal<TFrm_Cari_Kart>([&](TFrm_Cari_Kart *card) {
            QCOMPARE(dm().Tbl_Cari_Kart->value("UNVANI").toString(), QString("VELİ"));
            auto *location = qobject_cast<ui::LookupComboBox *>(editorOf(card, "CARI_GRUP_ID"));
            location->setCurrentIndex(location->findText("KÖY B"));
            QTest::keyClick(location, Qt::Key_Return);
            click(card, "btnTamam");
        });
        press("BtnHesapDegistir");
        QCOMPARE(count("select CARI_GRUP_ID from CARI_KART where ID = 902"), 902);
        // The tree follows the account to its new location, and the list there stands on it.
        QCOMPARE(main->mevkiTree()->currentKey().toInt(), 902);
        QCOMPARE(dm().Tbl_Cari_Liste->value("ID").toInt(), 902);
    }

    // "Gsm No" reached as a user reaches it takes the digits typed at once: ten digits, or
    // eleven with the trunk prefix 0, replacing a number stored before.
    // The card of an account that another desktop changes or deletes while it is open here:
    // a phone changed there survives the address saved here; a deleted account is said to
    // be gone, the card closes by itself and the list no longer shows it.
    void cardOfAnAccountChangedElsewhere_data() {
        QTest::addColumn<QString>("otherWrite");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("stored");
        QTest::newRow("phone changed") << "update CARI_KART set TEL_NO_1 = '(312)555-0101' where ID = 901"
                                       << QStringList() << "(312)555-0101|Çarşı Cd. 7";
        // An empty "stored" stands for the deleted account. The test derives from it that the card
        // closed by itself, that no row is left and that the list no longer finds the account.
        QTest::newRow("deleted") << "delete from CARI_KART where ID = 901"
                                 << QStringList{"Bu kayıt başka bir kullanıcı tarafından silinmiş."} << "";
    }
    void cardOfAnAccountChangedElsewhere() {
        QFETCH(QString, otherWrite);
        QFETCH(QStringList, boxes);
        QFETCH(QString, stored);
        QVERIFY(dm().Tbl_Cari_Liste->locate("ID", 901));
        bool closedItself = false;
        test::whenModal<TFrm_Cari_Kart>([&](TFrm_Cari_Kart *card) {
            MessageBox::clearShown();
            // Written while the card is already open, so the card still holds the older values.
            inst->companyFromAnotherDesktop(otherWrite);
            typeInto(card, "ADRES_1", "Çarşı Cd. 7");
            // Lets queued events run before visibility is read, so that a close still waiting in
            // the queue is counted.
            QCoreApplication::processEvents();
            closedItself = !card->isVisible();
            // Only a card that is still open has a button to press.
            if (!closedItself)
                click(card, "btnTamam");
        });
        press("BtnHesapDegistir");
        QCOMPARE(test::shownTexts(), boxes);
        QCOMPARE(closedItself, stored.isEmpty());
        // A deleted account yields no row and so a null value, which the next line turns into the
        // empty text the data row expects.
        const QVariant row =
            inst->companyScalar("select TEL_NO_1 || '|' || ADRES_1 from CARI_KART where ID = 901");
        QCOMPARE(row.isNull() ? QString() : row.toString(), stored);
        QCOMPARE(dm().Tbl_Cari_Liste->locate("ID", 901), !stored.isEmpty());
        // Whether or not the dataset was closed, no half-finished edit may stay behind. The order
        // matters: isEditing is asked only of an open dataset.
        QVERIFY(!dm().Tbl_Cari_Kart->isOpen() || !dm().Tbl_Cari_Kart->isEditing());
    }

    // Crosses stored value, way of reaching the field and typed digits. An empty field has 5 ways
    // and a filled one 4, each with 2 spellings: 10 + 8 = 18 rows.
    void gsmTypedWhereverTheFieldIsReached_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reach");
        QTest::addColumn<QString>("typed");
        for (const char *stored : {"", "(216)555-0000"}) {
            for (const char *reach : {"enter", "tab", "click on the row", "click into the field", "home"}) {
                // A click into a filled field puts the cursor where it was clicked.
                if (*stored && QByteArray(reach) == "click into the field")
                    continue;
                for (const char *typed : {"5321234567", "05321234567"})
                    QTest::addRow("%s, %s, %s", *stored ? "stored" : "empty", reach, typed)
                        << stored << reach << typed;
            }
        }
    }
    void gsmTypedWhereverTheFieldIsReached() {
        QFETCH(QString, stored);
        QFETCH(QString, reach);
        QFETCH(QString, typed);
        // An empty "stored" is bound as NULL, not as an empty text.
        inst->company("update CARI_KART set GSM_NO = :G where ID = 901",
                      {{"G", stored.isEmpty() ? QVariant() : stored}});
        QVERIFY(dm().Tbl_Cari_Liste->locate("ID", 901));
        QString gsm;
        test::whenModal<TFrm_Cari_Kart>([&](TFrm_Cari_Kart *card) {
            // The keys go where the focus is, in the window in use.
            QApplication::setActiveWindow(card);
            // The walk by keys below starts from the name row, so this has to hold first.
            QCOMPARE(QApplication::focusWidget(), card->grid()->editor(card->grid()->rowOf("UNVANI")));
            ui::PropertyGrid *g = card->grid();
            const int row = g->rowOf("GSM_NO");
            // "enter" and "home" both walk with Return; "home" differs only after the field is
            // reached.
            const Qt::Key step = reach == "tab" ? Qt::Key_Tab : Qt::Key_Return;
            if (reach.startsWith("click")) {
                // The shown value under the editor, clicked near its right end.
                QWidget *cell = g->editor(row)->parentWidget();
                // Each cell is a stack whose page 0 shows the value and which also holds the
                // editor. A user clicks on the shown page, since the editor comes up only with the
                // focus.
                QWidget *display = static_cast<QStackedWidget *>(cell)->widget(0);
                QTest::mouseClick(display, Qt::LeftButton, {},
                                  QPoint(display->width() - 4, display->height() / 2));
            } else {
                // The limit of 20 steps ends a walk that never arrives; the row check after it
                // then fails instead of the test hanging.
                for (int i = 0; i < 20 && g->focusedRow() != row; ++i)
                    QTest::keyClick(QApplication::focusWidget(), step);
            }
            QCOMPARE(g->focusedRow(), row);
            QCOMPARE(QApplication::focusWidget(), g->editor(row));
            // A second click, now into the editor that the first one brought up, sets the cursor
            // near the right end of the empty field.
            if (reach == "click into the field")
                QTest::mouseClick(g->editor(row), Qt::LeftButton, {},
                                  QPoint(g->editor(row)->width() - 4, g->editor(row)->height() / 2));
            // Puts the cursor at the very start, where the typed digits must still land properly.
            if (reach == "home")
                QTest::keyClick(g->editor(row), Qt::Key_Home);
            // Sent to whatever has the focus, not to the editor by name, so that a focus left in
            // the wrong place shows up as a wrong number.
            test::typeText(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Read before "İptal", which gives up the edit.
            gsm = dm().Tbl_Cari_Kart->value("GSM_NO").toString();
            click(card, "btnIptal");
        });
        press("BtnHesapDegistir");
        // Both spellings end alike: 05321234567 loses its leading 0, and the ten digits 5321234567
        // become (532)123-4567.
        QCOMPARE(gsm, QString("(532)123-4567"));
    }

    void emptyListRefusals_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("change") << "BtnHesapDegistir"
                                << "Değiştirilecek kayıt bulunumadı !";
        QTest::newRow("delete") << "BtnHesapSil"
                                << "Silinecek kayıt bulunumadı !";
    }
    void emptyListRefusals() {
        QFETCH(QString, button);
        QFETCH(QString, message);
        // Location 902 has no accounts, so the list is empty. No card opens here, which is why no
        // whenModal steps are set.
        selectLocation(902);
        MessageBox::clearShown();
        press(qPrintable(button));
        QCOMPARE(test::shownTexts(), QStringList{message});
        QCOMPARE(MessageBox::shown()[0].title, QString("Bilgi"));
    }

    void deletion_data() {
        QTest::addColumn<QString>("movement");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("deleted");
        const QString ask = "Bu kaydı silmek istiyor musunuz ?";
        QTest::newRow("no movements") << "" << QMessageBox::Yes << QStringList{ask} << true;
        QTest::newRow("answered No") << "" << QMessageBox::No << QStringList{ask} << false;
        // One movement lies far back and the other, below, far ahead: a movement of either table
        // and whatever its date blocks the deletion. The question comes first and the refusal only
        // after "Evet", so two messages are expected in that order.
        QTest::newRow("old purchase")
            << "insert into ALIS (ID, ISLEM, TARIH, CARI_KART_ID) values (901, 1, '2001-01-01', 902)"
            << QMessageBox::Yes << QStringList{ask, "İşlem gören kayıt silinemez !"} << false;
        QTest::newRow("payment only")
            << "insert into SATIS (ID, ISLEM, TARIH, CARI_KART_ID) values (901, 2, '2030-01-01', 902)"
            << QMessageBox::Yes << QStringList{ask, "İşlem gören kayıt silinemez !"} << false;
    }
    void deletion() {
        QFETCH(QString, movement);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, deleted);
        // Written straight to the database with the main window already open, so the refusal has
        // to rest on the stored movements.
        if (!movement.isEmpty())
            inst->company(movement);
        QVERIFY(dm().Tbl_Cari_Liste->locate("ID", 902));
        test::answerBoxes(answer);
        press("BtnHesapSil");
        QCOMPARE(test::shownTexts(), messages);
        QCOMPARE(count("select count(*) from CARI_KART where ID = 902"), deleted ? 0 : 1);
        // The list moves on to the account that is left.
        if (deleted)
            QCOMPARE(dm().Tbl_Cari_Liste->value("ID").toInt(), 901);
    }

    // Adds a location twice, first cancelled and then confirmed. The count stays at init's 2 after
    // "İptal" and becomes 3 after "Tamam", so only a confirmed location reaches the main window.
    void locationsConfirmedShowInTheMainTree() {
        test::whenModal<TFrm_Cari_Grup>([](TFrm_Cari_Grup *w) {
            w->GrupEkleClick();
            click(w, "btnIptal");
        });
        main->runAction("Mevki Tanımla");
        QCOMPARE(dm().Tbl_Mevki_Liste->rowCount(), 2);
        test::whenModal<TFrm_Cari_Grup>([](TFrm_Cari_Grup *w) {
            w->GrupEkleClick();
            click(w, "btnTamam");
        });
        main->runAction("Mevki Tanımla");
        QCOMPARE(dm().Tbl_Mevki_Liste->rowCount(), 3);
        // The node for every location comes first, then the three locations.
        QCOMPARE(main->mevkiTree()->model()->rowCount(), 4);
        QCOMPARE(main->mevkiTree()->model()->index(0, 0).data().toString(), QString("Tüm Mevkiler"));
    }
};

// Supplies main with a QApplication, which the windows need, and runs the private slots. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
