#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace lactora {

struct AppContext;
namespace fb {
class Error;
}

// The login window: company code, user name and password checked against the registry,
// then the company database opened and the main window created.
class TFrm_Giris : public QDialog {
    Q_OBJECT
public:
    // Makes and shows the main window once the company database is open.
    using MainWindowFactory = std::function<QWidget *()>;
    // The result of exec() when a database is held by another process: the user was told,
    // and the program ends.
    static constexpr int HeldByAnotherProcess = 2;

    TFrm_Giris(AppContext &context, MainWindowFactory createMainWindow, QWidget *parent = nullptr);

    QComboBox *companyField() const { return cbFirma; }
    QLineEdit *userField() const { return edKullanici; }
    QLineEdit *passwordField() const { return edSifre; }
    QCheckBox *rememberBox() const { return chkAnimsa; }
    QPushButton *okButton() const { return btnTamam; }
    QPushButton *cancelButton() const { return btnIptal; }
    QWidget *mainWindow() const { return mainWindow_; }

    // For a switch within a run: the fields start with these values instead of the
    // remembered login, the password empty, and the focus on the first empty field.
    void presetLogin(const QString &company, const QString &user);

    // Reads the settings, opens the registry, fills the company list and the remembered
    // login. Called when the window is first shown.
    void FormShow();
    // "&Tamam": the login.
    void cxButton1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool checkPassword(int userRow);
    // Tells the user and closes the window with HeldByAnotherProcess when the error says
    // that another process holds the database; false for any other error.
    bool endIfHeldByAnotherProcess(const fb::Error &error, const QString &databaseName);
    void buildUi();

    AppContext &context_;
    MainWindowFactory createMainWindow_;
    QWidget *mainWindow_ = nullptr;
    bool shown_ = false;
    bool preset_ = false;
    QString presetCompany_;
    QString presetUser_;
    QComboBox *cbFirma;
    QLineEdit *edKullanici;
    QLineEdit *edSifre;
    QCheckBox *chkAnimsa;
    QPushButton *btnTamam;
    QPushButton *btnIptal;
};

} // namespace lactora
