// The companies window driven as a user would: a new company gets its own database made
// from the template, locally by a file copy and on a Firebird server by its own backup
// and restore.
#include "AppContext.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "Fb.h"
#include "MessageBox.h"
#include "PropertyGrid.h"
#include "Settings.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_Firma_Tanimlari.h"
#include "TestInstallation.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "WindowTest.h"

using namespace lactora;
using ui::MessageBox;

using test::typeText;

// The tests share one installation, while each gets a new window from init. cleanup drops
// uncommitted changes and removes the companies other than DEMO, but database files stay on disk,
// so a test compares the file list with one it took at its own start.
class TestCompanies : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    // Declared after the installation, so it is destroyed before the context it was given.
    std::unique_ptr<TFrm_Firma_Tanimlari> window;
    // With a fixed clock the names of new databases are known beforehand. This moment gives
    // 2008_10_29_22: the year, hour, minute and second, without month and day.
    QDateTime now{QDate(2008, 3, 4), QTime(10, 29, 22)};

    const DatabaseSettings &db() { return inst->databases().settings(); }
    // A connection is really tried, so a file that does not open as a database counts as absent,
    // and so does any other failed open.
    bool databaseExists(const QString &dataYol) {
        fb::Connection c;
        try {
            c.open(settings::companyDatabaseName(db().directory, dataYol), db().user, db().password);
        } catch (const Error &) {
            return false;
        }
        return true;
    }
    // For a server path such as host:/data the part after the first colon is listed, so the
    // server's directory must be reachable from this machine under that same path.
    QStringList files() {
        QString dir = db().directory;
        if (settings::isServerPath(dir))
            dir = dir.mid(dir.indexOf(u':') + 1);
        return QDir(dir).entryList(QDir::Files, QDir::Name);
    }
    void open() {
        // The old window goes first; otherwise it would still be alive while the new one is being
        // built.
        window.reset();
        window = std::make_unique<TFrm_Firma_Tanimlari>(inst->context());
        window->setClock([this] { return now; });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void click(const char *name) { QTest::mouseClick(window->button(name), Qt::LeftButton); }
    // Moving to the row commits what was typed in the row before. The new text stays pending in
    // its editor until another row or a button commits it. A failed QVERIFY leaves only this
    // helper: the test is marked as failed but runs on.
    void type(const QString &field, const QString &text) {
        ui::PropertyGrid *g = window->details();
        QVERIFY(g->focusRow(g->rowOf(field)));
        auto *e = qobject_cast<QLineEdit *>(g->editor(g->rowOf(field)));
        QVERIFY(e);
        e->selectAll();
        typeText(e, text);
    }
    QVariant registry(const QString &sql) { return inst->registryScalar(sql); }

private slots:
    void initTestCase() {
        inst = std::make_unique<test::TestInstallation>();
        QString dir = db().directory;
        if (settings::isServerPath(dir))
            dir = dir.mid(dir.indexOf(u':') + 1);
        QDir().mkpath(QDir(dir).filePath("Bos_Data"));
        // Every permission bit is set, so a database server that runs as another user can also
        // create files in this folder.
        QFile::setPermissions(QDir(dir).filePath("Bos_Data"), QFileDevice::Permissions(0x7777));
        inst->databases().createCompany("Bos_Data/DATA");
        // Rows the registry refuses, as it does a value it cannot hold: one as typed, one
        // only once it names its database.
        inst->registry("create exception E_REFUSED 'refused'");
        inst->registry(
            "create trigger FIRMA_TANIM_REFUSE for FIRMA_TANIM before insert or update as begin "
            "if (new.FIRMA_KODU = 'RET' or (new.FIRMA_KODU = 'RET_YOL' and new.DATA_YOL is not null)) "
            "then exception E_REFUSED; end");
        inst->openAll();
    }
    void cleanupTestCase() { inst.reset(); }
    void init() {
        MessageBox::clearShown();
        // Questions are answered with Yes at once, so no box waits for a user. A test that needs
        // another answer can set its own handler, as this one is set again before each test.
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return QMessageBox::Yes; });
        open();
    }
    void cleanup() {
        window.reset();
        // The transaction belongs to the shared installation and outlives the window. Changes left
        // in it could block the delete below or be committed by a later test.
        inst->firma().IBTransaction.rollbackRetaining();
        // In SQL a null code is neither equal nor unequal to 'DEMO', so rows without a code need a
        // condition of their own. closeAsksAboutTypedValues leaves such a row.
        inst->registry("delete from FIRMA_TANIM where FIRMA_KODU <> 'DEMO' or FIRMA_KODU is null");
    }

    void addedCompanyGetsItsOwnDatabase() {
        const QStringList before = files();
        click("btnFirmaEkle");
        QCOMPARE(window->pages()->currentIndex(), 1);
        QVERIFY(window->details()->isEnabled());
        QCOMPARE(window->details()->focusedRow(), window->details()->rowOf("FIRMA_KODU"));
        type("FIRMA_KODU", "YENI");
        type("UNVANI", "Yeni Süt A.Ş.");
        click("btnTamam");
        QCOMPARE(window->pages()->currentIndex(), 0);
        QVERIFY(!window->details()->isEnabled());
        QCOMPARE(registry("select DATA_YOL from FIRMA_TANIM where FIRMA_KODU = 'YENI'").toString(),
                 QString("2008_10_29_22"));
        QVERIFY(databaseExists("2008_10_29_22"));
        QCOMPARE(files().size(), before.size() + 1);
        // The new database is the template's: it opens as a company.
        TFrm_DataModule_Firma firma;
        fb::Connection c;
        c.open(settings::companyDatabaseName(db().directory, "2008_10_29_22"), db().user, db().password);
        fb::Transaction t(c);
        // This row marks the first database, so that it can be recognised after the second company
        // is added. It must be committed to be seen by the later connection.
        c.executeImmediate("insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (1, -1, 'İLK')", t);
        t.commit();
        c.close();

        // The same second of another day: the first database is kept, the new one gets
        // another name.
        click("btnFirmaEkle");
        type("FIRMA_KODU", "IKINCI");
        click("btnTamam");
        // The clock has not moved, so the name made from it is already taken and gets the suffix
        // _2.
        QCOMPARE(registry("select DATA_YOL from FIRMA_TANIM where FIRMA_KODU = 'IKINCI'").toString(),
                 QString("2008_10_29_22_2"));
        c.open(settings::companyDatabaseName(db().directory, "2008_10_29_22"), db().user, db().password);
        fb::Transaction t2(c);
        auto st = c.statement("select count(*) from MEVKI", t2);
        st->execute(t2);
        // The marker is still there and is the only row, so the first database was not replaced by
        // a new copy.
        QCOMPARE(st->value(0).toInt(), 1);
    }

    void cancelledAddLeavesNoRowAndNoFile() {
        const QStringList before = files();
        const int rows = registry("select count(*) from FIRMA_TANIM").toInt();
        click("btnFirmaEkle");
        type("FIRMA_KODU", "VAZGEC");
        click("btnIptal");
        QCOMPARE(window->pages()->currentIndex(), 0);
        // A row left waiting in the transaction would not show in the count yet. Committing first
        // makes such a leftover visible.
        inst->firma().IBTransaction.commitRetaining();
        QCOMPARE(registry("select count(*) from FIRMA_TANIM").toInt(), rows);
        QCOMPARE(files(), before);
    }

    // A company the registry refuses gets no database, or loses the one made for it: no
    // file is left that no company names. Corrected, it is saved with a database.
    void refusedCompanyLeavesNoDatabase_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("refused as typed") << "RET";
        QTest::newRow("refused with its database") << "RET_YOL";
    }
    void refusedCompanyLeavesNoDatabase() {
        QFETCH(QString, code);
        const QStringList before = files();
        click("btnFirmaEkle");
        type("FIRMA_KODU", code);
        click("btnTamam");
        QCOMPARE(test::shownTexts(), QStringList{fb::dbErrorText(fb::DbErrorKind::RuleRefused)});
        // RET is refused when its row is first written. RET_YOL passes while DATA_YOL is null and
        // is refused when the name is set, so a database made for it must be gone again by now.
        QCOMPARE(files(), before);
        QVERIFY(window->details()->isEnabled());
        QCOMPARE(window->pages()->currentIndex(), 1);

        // The refused row is still open on the second page, so typing a new code corrects it
        // without adding another row.
        type("FIRMA_KODU", "DUZELDI");
        click("btnTamam");
        QCOMPARE(window->pages()->currentIndex(), 0);
        // The name is read from the registry and not spelled out, because files from earlier tests
        // can change its suffix.
        const QString dataYol =
            registry("select DATA_YOL from FIRMA_TANIM where FIRMA_KODU = 'DUZELDI'").toString();
        QVERIFY(databaseExists(dataYol));
        // Two attempts leave a single new file, the one that belongs to the corrected company.
        QCOMPARE(files().size(), before.size() + 1);
    }

    void emptyCodeRefusedUntilTyped() {
        click("btnFirmaEkle");
        click("btnTamam");
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].text, QString("Firma kodu boş bırakılamaz"));
        QCOMPARE(MessageBox::shown()[0].title, MessageBox::programTitle());
        QCOMPARE(MessageBox::shown()[0].icon, QMessageBox::NoIcon);
        QVERIFY(window->details()->isEnabled());
        type("FIRMA_KODU", "SONRA");
        click("btnTamam");
        // The first refusal must not spoil the row: once it has a code, it is saved with a
        // database name.
        QVERIFY(
            !registry("select DATA_YOL from FIRMA_TANIM where FIRMA_KODU = 'SONRA'").toString().isEmpty());
    }

    void changeKeepsTheDatabase() {
        const QStringList before = files();
        // cleanup leaves DEMO as the only company, so the first row is the one to change.
        QVERIFY(window->list()->focusCell(0, "FIRMA_KODU"));
        click("btnFirmaDegistir");
        type("UNVANI", "Yeni Ünvan");
        click("btnTamam");
        // Joining both columns checks them with one query. If either were null, the joined value
        // would be null and the comparison would fail.
        QCOMPARE(registry("select UNVANI || '|' || DATA_YOL from FIRMA_TANIM where FIRMA_KODU = 'DEMO'")
                     .toString(),
                 QString("Yeni Ünvan|DEMO"));
        QCOMPARE(files(), before);
    }

    void closeAsksAboutTypedValues() {
        // A typed code saved with "Kapat" makes the company's database as "Tamam" would.
        click("btnFirmaEkle");
        type("FIRMA_KODU", "KAPAT");
        // The handler answers the question with Yes, so the typed company is saved before the
        // window closes.
        click("btnKapat");
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].title, QString("Onay"));
        QVERIFY(!window->isVisible());
        const QString dataYol =
            registry("select DATA_YOL from FIRMA_TANIM where FIRMA_KODU = 'KAPAT'").toString();
        QVERIFY(!dataYol.isEmpty());
        QVERIFY(databaseExists(dataYol));

        // Nothing typed: no question, the empty row waits for the next commit.
        window.reset();
        open();
        // open does not empty the list of shown boxes, so the question from the first half would
        // still be counted.
        MessageBox::clearShown();
        const int rows = registry("select count(*) from FIRMA_TANIM").toInt();
        click("btnFirmaEkle");
        click("btnKapat");
        QVERIFY(MessageBox::shown().isEmpty());
        // The new row exists only in the open transaction, so the registry still counts the old
        // number. After the commit below it is one more.
        QCOMPARE(registry("select count(*) from FIRMA_TANIM").toInt(), rows);
        inst->firma().IBTransaction.commitRetaining();
        QCOMPARE(registry("select count(*) from FIRMA_TANIM").toInt(), rows + 1);
    }

    void changeOnAnEmptyList() {
        window.reset();
        // The list is emptied while no window is open, so the new window starts without a row.
        inst->registry("delete from FIRMA_TANIM");
        open();
        click("btnFirmaDegistir");
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].text, QString("Değiştirilecek firma kaydı bulunamadı !"));
        QCOMPARE(window->pages()->currentIndex(), 0);
        // cleanup deletes rows but makes none, so the company that the tests start from is put
        // back here.
        inst->registry("insert into FIRMA_TANIM (ID, FIRMA_KODU, DATA_YOL) values (900, 'DEMO', 'DEMO')");
    }
};

// Makes the application object and runs the private slots in the order they are declared, with
// init and cleanup around each test. The moc file is included below because a class with Q_OBJECT
// is defined in this source file.
QTEST_MAIN(TestCompanies)
#include "tst_companies.moc"
