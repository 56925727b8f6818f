// The program's own run (runProgram) on a given directory, driven from inside for the tests
// that need a second process: it logs in, leaves writes pending and reports on standard
// output when it has reached the requested point. Message boxes are answered with OK and
// written out as "KUTU<tab>text" (line breaks as "\n").
//
//   program_driver PROGRAM_DIR login|main|modal COMPANY USER PASSWORD
//
// login: stops at the login window. main: logs in, then writes a place in the edit
// transaction (PR_ID 9001), one in the lists' write transaction (PR_ID 9002) and a company title in
// the registry transaction, none of them committed. modal: as main, then opens the about
// box. "HAZIR" is written once there.
//
//   program_driver PROGRAM_DIR switch COMPANY USER PASSWORD OTHER_COMPANY
//
// switch: logs in, asks for "Firma Değiştir" and logs in to the other company.
//
//   program_driver PROGRAM_DIR eintr
//
// Only opens and closes the registry, with errno at EINTR before each call, and writes
// "HAZIR".
#include "AppContext.h"
#include "Fb.h"
#include "MessageBox.h"
#include "Program.h"
#include "RememberedPassword.h"
#include "Settings.h"
#include "SqlHelper.h"
#include "TFRMANAFORM.h"
#include "TFRMHAKKINDA.h"
#include "TFrm_DataModule.h"
#include "TFrm_DataModule_Firma.h"
#include "TFrm_Giris.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <cstdio>

using namespace lactora;

namespace {

void say(const QString &line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Runs after everything that is already queued, the window's own reactions to being shown
// included.
void later(QObject *context, std::function<void()> action) {
    QTimer::singleShot(0, context, [context, action] { QTimer::singleShot(0, context, action); });
}

class Driver : public QObject {
public:
    Driver(QString stage, QStringList login) : stage_(std::move(stage)), login_(std::move(login)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Show)
            return false;
        if (auto *w = qobject_cast<TFrm_Giris *>(watched))
            later(w, [this, w] { atLogin(w); });
        else if (auto *w = qobject_cast<TFRMANAFORM *>(watched))
            later(w, [this, w] { atMainWindow(w); });
        else if (qobject_cast<TFRMHAKKINDA *>(watched))
            later(this, [] { say(QStringLiteral("HAZIR")); });
        return false;
    }

private:
    void atLogin(TFrm_Giris *w) {
        if (!w->isVisible())
            return;
        if (stage_ == QLatin1String("login")) {
            say(QStringLiteral("HAZIR"));
            return;
        }
        // After "Firma Değiştir", the other company.
        w->companyField()->setEditText(login_.value(switched_ ? 3 : 0));
        w->userField()->setText(login_.value(1));
        w->passwordField()->setText(login_.value(2));
        w->okButton()->click();
    }
    void atMainWindow(TFRMANAFORM *w) {
        if (done_)
            return;
        done_ = true;
        if (stage_ == QLatin1String("switch")) {
            switched_ = true;
            QTimer::singleShot(0, w, [w] { w->switchSession(SessionSwitch::Company); });
            return;
        }
        AppContext &c = w->context();
        test::Sql(c.dm->Database, c.dm->Transaction1)
            .exec(QStringLiteral(
                "insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (9001, -1, 'DÜZENLENEN')"));
        test::Sql(c.dm->Database, c.dm->ListWrites)
            .exec(QStringLiteral(
                "insert into MEVKI (PR_ID, PR_PARENT, PR_NAME) values (9002, -1, 'LİSTEDEN')"));
        test::Sql(c.firma->IBDatabase, c.firma->IBTransaction)
            .exec(QStringLiteral("update FIRMA_TANIM set UNVANI = 'Kayıt Defterinden'"));
        if (stage_ == QLatin1String("modal"))
            QTimer::singleShot(0, w, [w] { w->btnHakkindaClick(); });
        else
            say(QStringLiteral("HAZIR"));
    }

    QString stage_;
    QStringList login_;
    bool done_ = false;
    bool switched_ = false;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    setUpApplication();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "program_driver PROGRAM_DIR login|main|modal COMPANY USER PASSWORD\n");
        return 2;
    }
    const QString programDir = args[1];
    if (args[2] == QLatin1String("eintr")) {
        // Attach and detach with errno left at EINTR, as a signal during the event loop's
        // poll leaves it.
        const DatabaseSettings s = settings::readDatabaseSettings(programDir);
        fb::Connection c;
        errno = EINTR;
        c.open(settings::registryDatabaseName(s.directory), s.user, s.password);
        errno = EINTR;
        c.close();
        say(QStringLiteral("HAZIR"));
        return 0;
    }
    setRememberKeyPathForTesting(QDir(programDir).filePath(QStringLiteral("remember.key")));
    ui::MessageBox::setTestHandler([](const ui::MessageBox::Shown &box) {
        QString text = box.text;
        say(QStringLiteral("KUTU\t") + text.replace(u'\n', QStringLiteral("\\n")));
        return QMessageBox::Ok;
    });
    Driver driver(args[2], args.mid(3));
    app.installEventFilter(&driver);
    return runProgram(app, programDir);
}
