// The users window driven as a user would: passwords typed masked and stored as hashes,
// deletions that wait for the next commit of the registry, and the empty-list rule.
#include "AppContext.h"
#include "DataGrid.h"
#include "Dataset.h"
#include "MessageBox.h"
#include "PasswordHash.h"
#include "PropertyGrid.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_Kullanici.h"
#include "TestInstallation.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "WindowTest.h"

using namespace lactora;
using ui::MessageBox;

using test::typeText;

// The tests share one installation and begin with the user ALI, while init gives each a new
// window. cleanup undoes uncommitted changes and removes the other users, but does not restore
// ALI's own values, so a test that commits a change to them must put them back.
class TestUsers : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestInstallation> inst;
    std::unique_ptr<TFrm_Kullanici> window;

    void open() {
        window = std::make_unique<TFrm_Kullanici>(inst->context());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void click(const char *name) { QTest::mouseClick(window->button(name), Qt::LeftButton); }
    // Focusing the row opens its editor and commits the edit of the row left. The result is null
    // when the editor is not a line edit, which type checks before it uses the pointer.
    QLineEdit *field(const QString &name) {
        ui::PropertyGrid *g = window->details();
        g->focusRow(g->rowOf(name));
        return qobject_cast<QLineEdit *>(g->editor(g->rowOf(name)));
    }
    void type(const QString &name, const QString &text) {
        QLineEdit *e = field(name);
        QVERIFY(e);
        e->selectAll();
        typeText(e, text);
    }
    // The texts keep the order in which the boxes were shown, so one comparison checks their
    // number, wording and order.
    QStringList texts() {
        QStringList t;
        for (const auto &s : MessageBox::shown())
            t << s.text;
        return t;
    }
    QVariant registry(const QString &sql) { return inst->registryScalar(sql); }

private slots:
    void initTestCase() {
        inst = std::make_unique<test::TestInstallation>();
        inst->openAll();
    }
    void cleanupTestCase() { inst.reset(); }
    void init() {
        MessageBox::clearShown();
        MessageBox::setTestHandler([](const MessageBox::Shown &) { return QMessageBox::Yes; });
        open();
    }
    void cleanup() {
        window.reset();
        inst->firma().IBTransaction.rollbackRetaining();
        // "is distinct from" treats a null name as different from 'ALI', so users without a name
        // are removed too; a plain <> would leave them.
        inst->registry("delete from KULLANICI where KULLANICI_ADI is distinct from 'ALI'");
    }

    void passwordRequiredAndStoredAsHash() {
        click("btnKullaniciEkle");
        QCOMPARE(window->pages()->currentIndex(), 1);
        type("KULLANICI_ADI", "AYŞE");
        type("ADI_SOYADI", "Ayşe Demir");
        // The name is filled in but the password is not, so this first attempt must be refused
        // with the row still open.
        click("btnTamam");
        QCOMPARE(texts(), QStringList{"Kullanıcı Adı ve Şifre  Boş Bırakılamaz"});
        QVERIFY(window->details()->isEnabled());
        QLineEdit *password = field("SIFRE");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        type("SIFRE", "GizLi9");
        click("btnTamam");
        QVERIFY(!window->details()->isEnabled());
        const QString stored =
            registry("select SIFRE from KULLANICI where KULLANICI_ADI = 'AYŞE'").toString();
        QVERIFY(isPasswordHash(stored));
        QVERIFY(verifyPassword(stored, "GizLi9"));
        // The same letters in lower case are refused, so the case typed into the masked editor
        // reached the hash unchanged.
        QVERIFY(!verifyPassword(stored, "gizli9"));
        // The list and the grid show a fixed mask, never the hash.
        for (int r = 0; r < window->list()->visibleRowCount(); ++r)
            QCOMPARE(window->list()->cellText(r, "SIFRE"), QString("******"));
        // The change button works on the dataset's current row, so the new user is made current
        // first.
        QVERIFY(inst->firma().Tbl_Kullanici->locate("KULLANICI_ADI", "AYŞE"));
        click("btnKullaniciDegistir");
        // The editor starts empty although a hash is stored, while the row's display text is the
        // mask. An empty editor therefore stands for "unchanged" here.
        QVERIFY(field("SIFRE")->text().isEmpty());
        QCOMPARE(window->details()->displayText(window->details()->rowOf("SIFRE")), QString("******"));
        // Leaving the password empty while changing keeps it.
        type("ADI_SOYADI", "Ayşe Kaya");
        click("btnTamam");
        // The stored text is compared as a whole. Hashing an empty password, or the mask, would
        // have replaced it.
        QCOMPARE(registry("select SIFRE from KULLANICI where KULLANICI_ADI = 'AYŞE'").toString(), stored);
        // The row is counted only if all five columns are null, so the 1 shows that neither adding
        // nor changing the user filled them in.
        QCOMPARE(registry("select count(*) from KULLANICI where KULLANICI_ADI = 'AYŞE' and EKLE is null and "
                          "SIL is null and "
                          "DEGISTIR is null and INCELE is null and YONETICI is null")
                     .toInt(),
                 1);
    }

    void deletingTheOnlyUserKeepsTheWindowOpen() {
        click("btnKullaniciSil");
        QCOMPARE(texts(), QStringList{"Kullanıcı kaydını silmek istiyor musunuz ?"});
        QCOMPARE(MessageBox::shown()[0].title, QString("Bilgi"));
        QCOMPARE(MessageBox::shown()[0].icon, QMessageBox::Warning);
        MessageBox::clearShown();
        // The deletion has emptied the list, so closing is refused with a request to add a user.
        click("btnKapat");
        QCOMPARE(texts(), QStringList{"Kullanıcı ekleyiniz"});
        QVERIFY(window->isVisible());
        MessageBox::clearShown();
        // With no current user both buttons must answer with a message of their own, in the order
        // clicked.
        for (const char *b : {"btnKullaniciDegistir", "btnKullaniciSil"})
            click(b);
        QCOMPARE(texts(), (QStringList{"Değiştirilecek kullanici kaydı bulunamadı !",
                                       "Silinecek kullanıcı kaydı bulunamadı !"}));
        // "İptal" brings the user back.
        window->btnIptalClick();
        // The deletion was not committed, so undoing it brings ALI back to the list, and the
        // registry still counts one user.
        QCOMPARE(window->list()->visibleRowCount(), 1);
        QCOMPARE(registry("select count(*) from KULLANICI").toInt(), 1);
    }

    void deletionCommittedByTheNextCommit() {
        inst->registry("insert into KULLANICI (ID, KULLANICI_ADI, SIFRE) values (900, 'VELI', 'x')");
        // The user was added behind the window's back, so a new window is opened to read the list
        // again.
        window.reset();
        open();
        QVERIFY(inst->firma().Tbl_Kullanici->locate("KULLANICI_ADI", "VELI"));
        click("btnKullaniciSil");
        click("btnKapat");
        QVERIFY(!window->isVisible());
        // ALI and VELI are both counted: the deletion outlives the window but is still waiting in
        // the shared transaction. The commit that follows makes it final.
        QCOMPARE(registry("select count(*) from KULLANICI").toInt(), 2);
        inst->firma().IBTransaction.commitRetaining();
        QCOMPARE(registry("select count(*) from KULLANICI where KULLANICI_ADI = 'VELI'").toInt(), 0);
    }

    void closeWithTypedValueAsks_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("stored");
        // The second column is the name expected afterwards. An empty text stands for "not
        // changed", which the test compares with ALI's usual name.
        QTest::newRow("Yes") << QMessageBox::Yes << "Ali Veli";
        QTest::newRow("No") << QMessageBox::No << "";
    }
    void closeWithTypedValueAsks() {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, stored);
        // This replaces the handler from init, which would answer Yes in both cases.
        MessageBox::setTestHandler([answer](const MessageBox::Shown &) { return answer; });
        click("btnKullaniciDegistir");
        type("ADI_SOYADI", "Ali Veli");
        click("btnKapat");
        QCOMPARE(texts(), QStringList{"Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"});
        QCOMPARE(MessageBox::shown()[0].title, QString("Onay"));
        // The window closes with either answer; the answer decides only whether the typed name is
        // saved.
        QVERIFY(!window->isVisible());
        QCOMPARE(
            registry("select coalesce(ADI_SOYADI, '') from KULLANICI where KULLANICI_ADI = 'ALI'").toString(),
            stored.isEmpty() ? QString("Ali Kaya") : stored);
        // ALI survives cleanup, so the name is put back here. Otherwise the No case, which runs
        // after Yes, would find "Ali Veli" and fail.
        inst->registry("update KULLANICI set ADI_SOYADI = 'Ali Kaya'");
    }
};

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
