// The property grid over an account row of a real company database, driven by keys.
#include "Conventions.h"
#include "Dataset.h"
#include "Decimal.h"
#include "LookupComboBox.h"
#include "MemoEdit.h"
#include "NumberFormat.h"
#include "PropertyGrid.h"
#include "UiFixture.h"
#include "WindowTest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

using namespace lactora;
using namespace lactora::ui;

namespace {
// Gives a field value one fixed text form, so the data-driven tests can hold every expected stored
// value as a plain string, whatever the grid displays.
QString shown(const QVariant &v) {
    // Null is tested before the types and gets its own word, so an emptied field ("null") can't be
    // mistaken for one that stores an empty string.
    if (v.isNull())
        return QStringLiteral("null");
    // Decimal is not a built-in Qt type, so it is recognised by its meta type. Its text has a
    // point and the column's decimals: 1234,5 typed reads back here as 1234.500000.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    // ISO order keeps the stored date apart from the displayed one: 1990-06-05 here, 05.06.1990 in
    // the grid.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}
} // namespace

// Drives the grid with real key and mouse events, then checks both the dataset and the displayed
// text. The company rows are inserted once, while the grid is rebuilt and the dataset reopened
// around each test. Tests that write a price are followed by one that expects 14.567891 again, so
// no edit may outlive cleanup().
class TestPropertyGrid : public QObject {
    Q_OBJECT
    test::UiFixture db{"PG"};
    // Lives for one test: init() builds it and cleanup() destroys it, along with the connections
    // made from it.
    std::unique_ptr<PropertyGrid> grid;
    // Borrowed from the data module that db opens, so it is not deleted here. Set once in
    // initTestCase(), opened and closed around each test.
    Dataset *card = nullptr;

    // Finds the line edit of a row, whether the editor is one itself or only contains one. The
    // result is null for an editor without a line, and the callers use it unchecked, so pass only
    // rows that are edited as text.
    QLineEdit *lineOf(int row) const {
        QWidget *e = grid->editor(row);
        if (auto *line = qobject_cast<QLineEdit *>(e))
            return line;
        return e->findChild<QLineEdit *>();
    }
    // Replaces a field's text the way a user would and ends with Return, which makes the grid
    // commit or refuse it. An empty text only clears the field.
    void type(const QString &field, const QString &text) {
        const int row = grid->rowOf(field);
        // A failure here returns from this helper only. The calling test is marked as failed but
        // runs on.
        QVERIFY(grid->focusRow(row));
        QLineEdit *line = lineOf(row);
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        // A masked line keeps its fixed characters when cleared, so the cursor is put at the start
        // to let the typed digits fill the mask from its first place.
        line->home(false);
        test::typeText(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    }

private slots:
    // Runs once, before the first test. The rows are committed before the data module is opened.
    void initTestCase() {
        // The displayed prices are expected with two decimals, in step with the PARA_ONDALIK value
        // of 2 here.
        db.committed("insert into TANIMLAR (ID, PARA_ONDALIK, MIKTAR_ONDALIK) values (1, 2, 0)");
        db.committed("insert into STOK_KART (ID, STOK_ADI) values (1, 'İNEK SÜTÜ')");
        db.committed("insert into STOK_KART (ID, STOK_ADI) values (2, 'KEÇİ SÜTÜ')");
        // The price has more decimals than the grid shows, so a grid that wrote back its displayed
        // 14,57 when a row is merely passed would be noticed. GSM_NO and NOTLAR stay null for the
        // tests of empty values.
        db.committed("insert into CARI_KART (ID, UNVANI, STOK_ID, STOK_FIYAT, DOGUM_TARIHI, BAGKUR) "
                     "values (10, 'ALİ KAYA', 1, 14.567891, '1980-03-04', false)");
        // A second account, so that a change of the current row can be seen.
        db.committed("insert into CARI_KART (ID, UNVANI) values (11, 'AYŞE DEMİR')");
        TFrm_DataModule &dm = db.open();
        dm.Tbl_Tanimlar->open();
        dm.Para_Ondalik();
        dm.Tbl_Stok_lkp->open();
        card = dm.Tbl_Cari_Kart;
        // The order makes account 10 row 0 and account 11 row 1, which the tests rely on when they
        // move by index.
        card->setSql({"select * from CARI_KART", "order by ID"});
    }

    // Runs before every test and before every data row of a data-driven test, so each starts on
    // account 10 with a fresh grid.
    void init() {
        // Refusals open message boxes. They are answered automatically, as a modal box would
        // otherwise wait for a user.
        test::UiFixture::answerBoxes(QMessageBox::Ok);
        card->open();
        grid = std::make_unique<PropertyGrid>();
        grid->setDefaultValueStyle(Qt::darkBlue);
        grid->addCategory("HESAP KARTI :");
        // The order of these calls is the order in which the keys walk the rows, and
        // keysWalkTheRowsPastHeadings() spells it out.
        grid->addRow("UNVANI", "Ünvanı/Adı");
        // The mask's brackets and dash become part of the stored value: 5551234567 is stored as
        // (555)123-4567.
        grid->addRow("GSM_NO", "Gsm No", EditorSpec::masked("(000)999-9999;_"));
        grid->addRow("NOTLAR", "Notlar", EditorSpec::memo());
        grid->addCategory("ÜRETİCİ BİLGİLERİ");
        grid->addRow("DOGUM_TARIHI", "Doğum Tarihi", EditorSpec::date(true));
        grid->addRow("BAGKUR", "Bağkur Kesintisi", EditorSpec::check());
        grid->addRow("STOK_ID", "Özel Fiyat Stok",
                     EditorSpec::lookupOf(db.dm->Tbl_Stok_lkp, "ID", "STOK_ADI", true));
        // The row holds on to the data module's format object, so a later change of its decimals
        // reaches the grid without rebuilding it.
        grid->addRow("STOK_FIYAT", "Özel Fiyat", EditorSpec::number(db.dm->para_ondalik_format));
        const int id = grid->addRow("ID", "Kayıt No", EditorSpec::number());
        grid->setReadOnly(id, true);
        // Overrides the dark blue default for this one row.
        grid->setValueStyle(id, Qt::blue, true);
        grid->setDataset(card);
        // Stands in for the form that owns the grid: after a commit the record is posted and read
        // again, which is why the tests expect the dataset to have left edit mode. The connection
        // ends with the grid, so it doesn't pile up from test to test.
        connect(grid.get(), &PropertyGrid::valueCommitted, this,
                [this] { conventions::refreshAfterChange(*card); });
        grid->resize(360, 400);
        grid->show();
        // The tests send keys to the focused widget and check visibility, and both need a window
        // that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    }

    // Runs after a failed test as well. The grid goes first, so it can't react while the edits are
    // dropped and the dataset is closed under it.
    void cleanup() {
        grid.reset();
        conventions::abandon(card, db.dm->Transaction1);
        card->close();
        MessageBox::clearTestHandler();
    }

    // One check for each kind of display: 14.567891 is rounded to two decimals, the stock key 1
    // appears as its name, and a null phone number appears as empty text rather than as an empty
    // mask. The space after the price belongs to the number format.
    void showsTheCurrentRowInTheRowsFormats() {
        QCOMPARE(grid->displayText(grid->rowOf("UNVANI")), QString("ALİ KAYA"));
        QCOMPARE(grid->displayText(grid->rowOf("STOK_FIYAT")), QString("14,57 "));
        QCOMPARE(grid->displayText(grid->rowOf("DOGUM_TARIHI")), QString("04.03.1980"));
        QCOMPARE(grid->displayText(grid->rowOf("STOK_ID")), QString("İNEK SÜTÜ"));
        QCOMPARE(grid->displayText(grid->rowOf("GSM_NO")), QString());
        QCOMPARE(grid->displayText(grid->rowOf("ID")), QString("10"));
        QWidget *idEditor = grid->editor(grid->rowOf("ID"));
        QVERIFY(idEditor->font().bold());
        QCOMPARE(idEditor->palette().color(QPalette::Text), QColor(Qt::blue));
        QCOMPARE(grid->editor(grid->rowOf("UNVANI"))->palette().color(QPalette::Text), QColor(Qt::darkBlue));
    }

    // There are eight value rows under two headings, so eight presses of Return must visit each
    // value once and no heading.
    void keysWalkTheRowsPastHeadings() {
        QSignalSpy committed(grid.get(), &PropertyGrid::valueCommitted);
        QVERIFY(grid->focusRow(grid->rowOf("UNVANI")));
        QStringList visited;
        for (int i = 0; i < 8; ++i) {
            visited << grid->caption(grid->focusedRow());
            // The focused widget is asked for again on each pass, because every row has its own
            // editor.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(visited, QStringList({"Ünvanı/Adı", "Gsm No", "Notlar", "Doğum Tarihi", "Bağkur Kesintisi",
                                       "Özel Fiyat Stok", "Özel Fiyat", "Kayıt No"}));
        // The eighth Return was pressed on the last row, where there is nothing further to go to,
        // so the focus stays. The read-only row can be reached too.
        QCOMPARE(grid->caption(grid->focusedRow()), QString("Kayıt No"));
        QVERIFY(lineOf(grid->focusedRow())->isReadOnly());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(grid->caption(grid->focusedRow()), QString("Özel Fiyat Stok"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(grid->caption(grid->focusedRow()), QString("Özel Fiyat"));
        // Passing over values, even one with more decimals than shown, writes nothing.
        QCOMPARE(committed.size(), 0);
        QVERIFY(!card->isEditing());
    }

    // "stored" is written in the form shown() gives and "display" in the form of the grid, so each
    // row checks parsing and formatting separately.
    void typedValuesAreWrittenAndReadBack_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("display");
        QTest::newRow("text") << "UNVANI"
                              << "VELİ ÖZ"
                              << "VELİ ÖZ"
                              << "VELİ ÖZ";
        QTest::newRow("masked gsm") << "GSM_NO"
                                    << "5551234567"
                                    << "(555)123-4567"
                                    << "(555)123-4567";
        // The comma is the decimal separator on input and the point groups thousands on output,
        // while the column itself keeps six decimals.
        QTest::newRow("money") << "STOK_FIYAT"
                               << "1234,5"
                               << "1234.500000"
                               << "1.234,50 ";
        QTest::newRow("money with a decimal comma") << "STOK_FIYAT"
                                                    << "0,25"
                                                    << "0.250000"
                                                    << "0,25 ";
        // The point groups thousands, as the program shows them.
        QTest::newRow("money with grouping") << "STOK_FIYAT"
                                             << "1.250"
                                             << "1250.000000"
                                             << "1.250,00 ";
        QTest::newRow("money grouped with decimals") << "STOK_FIYAT"
                                                     << "12.345,5"
                                                     << "12345.500000"
                                                     << "12.345,50 ";
        // Only digits are typed, in the order day, month, year. The mask supplies the points.
        QTest::newRow("date") << "DOGUM_TARIHI"
                              << "05061990"
                              << "1990-06-05"
                              << "05.06.1990";
        // Emptying a text stores null, not an empty string.
        QTest::newRow("emptied text") << "UNVANI"
                                      << ""
                                      << "null"
                                      << "";
    }
    void typedValuesAreWrittenAndReadBack() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, display);
        QSignalSpy committed(grid.get(), &PropertyGrid::valueCommitted);
        type(field, typed);
        // Exactly one signal: leaving the row after Return must not commit the same value a second
        // time.
        QCOMPARE(committed.size(), 1);
        QCOMPARE(committed.first().first().toString(), field);
        QVERIFY(!card->isEditing()); // posted and re-read
        QCOMPARE(shown(card->value(field)), stored);
        QCOMPARE(grid->displayText(grid->rowOf(field)), display);
    }

    // Input that gives no value is refused with a message that names the field; nothing
    // is stored, the focus stays on the row and the typed text is kept for correction.
    void badInputIsRefusedAndKept_data() {
        // "message" holds only the start of the expected text, which begins with the row's
        // caption.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // A point must be followed by a group of three digits. 125.5 is therefore refused instead
        // of being read as 1255 or 125,5.
        QTest::newRow("a point as decimal separator") << "STOK_FIYAT"
                                                      << "125.5"
                                                      << "Özel Fiyat: \"125.5\" geçerli bir sayı değil";
        QTest::newRow("several separators") << "STOK_FIYAT"
                                            << "1.2.3,4,5"
                                            << "Özel Fiyat: \"1.2.3,4,5\" geçerli bir sayı değil";
        QTest::newRow("grouping in the wrong place") << "STOK_FIYAT"
                                                     << "12.34"
                                                     << "Özel Fiyat: \"12.34\" geçerli bir sayı değil";
        // This number has 21 digits before any decimals are added.
        QTest::newRow("a number too large") << "STOK_FIYAT"
                                            << "100000000000000000000"
                                            << "Özel Fiyat: \"100000000000000000000\" bu alan için çok büyük";
        // Fourteen digits look harmless, but with the column's six decimals the value takes
        // twenty.
        QTest::newRow("too large for the column's decimals")
            << "STOK_FIYAT"
            << "99999999999999"
            << "Özel Fiyat: \"99999999999999\" bu alan için çok büyük";
        // Seven decimals are refused rather than rounded to six.
        QTest::newRow("more decimals than the column holds")
            << "STOK_FIYAT"
            << "1,1234567"
            << "Özel Fiyat: Bu alana en çok 6 ondalık hane yazılabilir.";
        QTest::newRow("February 31st") << "DOGUM_TARIHI"
                                       << "31021970"
                                       << "Doğum Tarihi: \"31.02.1970\" geçerli bir tarih değil";
        QTest::newRow("no such month") << "DOGUM_TARIHI"
                                       << "32132026"
                                       << "Doğum Tarihi: \"32.13.2026\" geçerli bir tarih değil";
        // The year is left blank, so the message quotes only the part that was filled in.
        QTest::newRow("an incomplete date") << "DOGUM_TARIHI"
                                            << "3102"
                                            << "Doğum Tarihi: \"31.02.\" geçerli bir tarih değil";
    }
    void badInputIsRefusedAndKept() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QSignalSpy committed(grid.get(), &PropertyGrid::valueCommitted);
        // Taken before typing, so the check below works for whatever value the row holds.
        const QVariant before = card->value(field);
        type(field, typed);
        QCOMPARE(committed.size(), 0);
        QCOMPARE(shown(card->value(field)), shown(before));
        // Read before the second attempt to leave the row, which brings up a message of its own.
        const QStringList shownBoxes = test::shownTexts();
        QCOMPARE(shownBoxes.size(), 1);
        QVERIFY2(shownBoxes.first().startsWith(message), qPrintable(shownBoxes.first()));
        QCOMPARE(grid->focusedRow(), grid->rowOf(field));
        // Mask blanks and separators are removed from both sides, because the mask adds characters
        // that were never typed: 31.02. with a blank year compares as 3102.
        QCOMPARE(lineOf(grid->rowOf(field))->text().remove('_').remove('.').remove(','),
                 QString(typed).remove('.').remove(','));
        // Moving on is refused as well, with the same message.
        QVERIFY(!grid->focusRow(grid->rowOf("UNVANI")));
        QCOMPARE(grid->focusedRow(), grid->rowOf(field));
    }

    // Reaching a value with Enter selects it: typing replaces it instead of adding to it.
    void typingOverAReachedValueReplacesIt() {
        // Starts one row above, so that the price is reached by Return. The helper type() would
        // not do here, since it selects the text itself and would hide a missing selection.
        QVERIFY(grid->focusRow(grid->rowOf("STOK_ID")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(grid->focusedRow(), grid->rowOf("STOK_FIYAT"));
        test::typeText(QApplication::focusWidget(), "4321");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(shown(card->value("STOK_FIYAT")), QString("4321.000000"));
    }

    // A click on a check box's value toggles it at once, without a first click to focus.
    void oneClickTogglesACheckBox() {
        QVERIFY(grid->focusRow(grid->rowOf("UNVANI")));
        const int row = grid->rowOf("BAGKUR");
        // Each editor sits in a stack whose first page shows the value while the row isn't
        // focused. The click must land on that page, as a user's would.
        auto *cell = qobject_cast<QStackedWidget *>(grid->editor(row)->parentWidget());
        QVERIFY(cell);
        QWidget *shownValue = cell->widget(0);
        QVERIFY(shownValue->isVisible());
        QTest::mouseClick(shownValue, Qt::LeftButton);
        QCOMPARE(grid->focusedRow(), row);
        // The account starts with false, so true also rules out a double toggle, once for the
        // focus and once for the click.
        QCOMPARE(card->value("BAGKUR").toBool(), true);
    }

    // Text typed into "Notlar" opens the memo and goes on in it; one click opens it too.
    void notesTakeTypingAtOnce() {
        const int row = grid->rowOf("NOTLAR");
        QVERIFY(grid->focusRow(row));
        auto *memo = qobject_cast<MemoEdit *>(grid->editor(row));
        QVERIFY(memo);
        // The focused widget is looked up for each character: the first one opens the memo and
        // moves the focus there, and the rest must follow it.
        for (const QChar c : QString("süt iyi"))
            test::typeText(QApplication::focusWidget(), QString(c));
        QVERIFY(memo->isPopupVisible());
        QCOMPARE(memo->memo()->toPlainText(), QString("süt iyi"));
        // Ctrl+Return closes the memo and stores its text. Return alone would add a line.
        QTest::keyClick(memo->memo(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(card->value("NOTLAR").toString(), QString("süt iyi"));

        // Leaving the row brings back the page that only shows the value, which is then clicked.
        QVERIFY(grid->focusRow(grid->rowOf("UNVANI")));
        auto *cell = qobject_cast<QStackedWidget *>(memo->parentWidget());
        QTest::mouseClick(cell->widget(0), Qt::LeftButton);
        QVERIFY(memo->isPopupVisible());
        memo->rejectPopup();
    }

    // Locations drop down as a tree: each under its parent, indented, parents in bold;
    // a loop in the data neither hangs nor hides rows.
    void lookupListsATreeIndented() {
        // Filled with local rows only. It is declared before the editor that reads it, so it is
        // destroyed after it.
        Dataset places("Yerler", db.dm->Transaction);
        places.openLocal({"PR_ID", "PR_PARENT", "PR_NAME"}, {{1, -1, "Köy A"},
                                                             {2, -1, "Köy B"},
                                                             {3, 1, "Nokta A1"},
                                                             {4, 2, "Nokta B1"},
                                                             {5, 3, "Alt"},
                                                             {6, 6, "Kendi"},
                                                             {7, 8, "Döngü 1"},
                                                             {8, 7, "Döngü 2"}});
        // The parent -1 matches no row, which makes places 1 and 2 top-level. Place 6 is its own
        // parent and must appear once, not in bold. Places 7 and 8 name each other, so the list
        // has to enter the loop at 7 and stop after 8.
        EditorSpec tree = EditorSpec::lookupOf(&places, "PR_ID", "PR_NAME");
        tree.lookupParent = "PR_PARENT";
        std::unique_ptr<QWidget> editor(tree.createEditor(nullptr));
        auto *combo = qobject_cast<LookupComboBox *>(editor.get());
        QVERIFY(combo);
        QStringList shownItems;
        for (int i = 0; i < combo->count(); ++i) {
            // An item's depth is kept in its own role and drawn here as two spaces a level: "Alt"
            // is under 3, which is under 1, so it has depth 2 and four spaces. A star marks bold.
            const bool bold = combo->itemData(i, Qt::FontRole).value<QFont>().bold();
            shownItems << QString("%1%2%3").arg(
                QString(combo->itemData(i, Qt::UserRole + 1).toInt() * 2, ' '), combo->itemText(i),
                bold ? " *" : "");
        }
        QCOMPARE(shownItems, (QStringList{"Köy A *", "  Nokta A1 *", "    Alt", "Köy B *", "  Nokta B1",
                                          "Kendi", "Döngü 1 *", "  Döngü 2 *"}));
        // A nested place can be chosen by key, and its text comes without indentation.
        combo->setKey(5);
        QCOMPARE(combo->currentText(), QString("Alt"));
    }

    // The numeric keypad's decimal key gives the decimal comma.
    void keypadDecimalKeyTypesAComma() {
        QVERIFY(grid->focusRow(grid->rowOf("STOK_FIYAT")));
        // One pointer is enough here, as the focus stays on this row until Return.
        QWidget *editor = QApplication::focusWidget();
        test::typeText(editor, "12");
        // The key arrives as a period. Only the keypad modifier tells it from the ordinary point,
        // which groups thousands.
        QTest::keyClick(editor, Qt::Key_Period, Qt::KeypadModifier);
        test::typeText(editor, "5");
        QCOMPARE(lineOf(grid->rowOf("STOK_FIYAT"))->text(), QString("12,5"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(shown(card->value("STOK_FIYAT")), QString("12.500000"));
    }

    // These two rows are the ones whose editors were created with a last argument of true in
    // init().
    void deleteEmptiesWhereAsked_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("date") << "DOGUM_TARIHI";
        QTest::newRow("lookup") << "STOK_ID";
    }
    void deleteEmptiesWhereAsked() {
        QFETCH(QString, field);
        QVERIFY(grid->focusRow(grid->rowOf(field)));
        // No Return follows: Delete alone has to write the null.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(shown(card->value(field)), QString("null"));
        QCOMPARE(grid->displayText(grid->rowOf(field)), QString());
    }

    // One letter is enough to pick "KEÇİ SÜTÜ", key 2, and the choice is posted without Return.
    // The focus stays, so the user can go on choosing.
    void lookupChoiceStoresTheKeyAtOnce() {
        QVERIFY(grid->focusRow(grid->rowOf("STOK_ID")));
        test::typeText(QApplication::focusWidget(), "K");
        QCOMPARE(card->value("STOK_ID").toInt(), 2);
        QVERIFY(!card->isEditing());
        QCOMPARE(grid->displayText(grid->rowOf("STOK_ID")), QString("KEÇİ SÜTÜ"));
        QCOMPARE(grid->focusedRow(), grid->rowOf("STOK_ID"));
    }

    void checkBoxAndMemo() {
        QVERIFY(grid->focusRow(grid->rowOf("BAGKUR")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(card->value("BAGKUR").toBool(), true);

        QVERIFY(grid->focusRow(grid->rowOf("NOTLAR")));
        auto *memo = static_cast<MemoEdit *>(grid->editor(grid->rowOf("NOTLAR")));
        // F4 opens the memo from the keyboard without typing anything into it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QVERIFY(memo->isPopupVisible());
        test::typeText(memo->memo(), "birinci");
        QTest::keyClick(memo->memo(), Qt::Key_Return); // a new line, not the next row
        test::typeText(memo->memo(), "ikinci");
        QTest::keyClick(memo->memo(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(card->value("NOTLAR").toString(), QString("birinci\nikinci"));
        // Storing the memo returns to its own row and doesn't move on to the next.
        QCOMPARE(grid->focusedRow(), grid->rowOf("NOTLAR"));
    }

    void followsTheDatasetAndTheFormat() {
        QVERIFY(grid->focusRow(grid->rowOf("UNVANI")));
        // All rows are loaded first, so that index 1 surely exists when it is made current.
        card->fetchAll();
        card->setCurrentRow(1);
        QCOMPARE(grid->displayText(grid->rowOf("UNVANI")), QString("AYŞE DEMİR"));
        // The open editor must follow as well as the display text. Otherwise the old name could be
        // committed to the new account.
        QCOMPARE(lineOf(grid->rowOf("UNVANI"))->text(), QString("AYŞE DEMİR"));
        card->setCurrentRow(0);
        // Changing the shared format object is all that happens, yet the same 14.567891 must now
        // appear with three decimals.
        db.dm->para_ondalik_format->apply(3);
        QCOMPARE(grid->displayText(grid->rowOf("STOK_FIYAT")), QString("14,568 "));
        // The format belongs to the data module, which outlives this test, so the two decimals are
        // put back for the tests that follow.
        db.dm->para_ondalik_format->apply(2);
    }

    // Plays a database that rejects the value. Slots run in the order they were connected, so this
    // one throws after the refresh connected in init(), and the grid has to catch the error, show
    // its text once as critical and keep the focus on the row.
    void refusedValueShowsTheErrorAndStays() {
        connect(grid.get(), &PropertyGrid::valueCommitted, this,
                [] { throw fb::Error(QStringLiteral("validation error for column UNVANI")); });
        type("UNVANI", "X");
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown().first().text, QString("validation error for column UNVANI"));
        QCOMPARE(MessageBox::shown().first().icon, QMessageBox::Critical);
        QCOMPARE(grid->focusedRow(), grid->rowOf("UNVANI"));
    }
};

// Supplies main() with an application object that supports widgets. The include below is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestPropertyGrid)
#include "tst_propertygrid.moc"
