#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace lactora {

// The first start of a program without an installation: asks whether to create a new one
// (data folder, first user, first company), to connect to one on a Firebird server, to
// build one from a folder of backups (a new computer), or to open a demo, and makes it with the installation
// tool's own code. Accepted once Ayarlar/Db_Ayar.ini is written; the login window comes next.
class FirstStartWizard : public QDialog {
    Q_OBJECT
public:
    explicit FirstStartWizard(const QString &programDir, QWidget *parent = nullptr);

    // What the login window starts with once the installation is made.
    QString company() const { return company_; }
    QString user() const { return user_; }

private:
    enum Page { Choice, NewInstallation, Server, Demo, FromBackups };
    QWidget *buildChoice();
    QWidget *buildNewInstallation();
    QWidget *buildServer();
    QWidget *buildDemo();
    QWidget *buildFromBackups();
    // What the chosen backup folder holds, said before anything is restored.
    void describeBackups();
    QWidget *folderField(QLineEdit *&edit, const QString &defaultPath,
                         const QString &dialogTitle = QStringLiteral("Veri Klasörü"));
    void showPage(int page);
    void next();
    void install();
    void installNew();
    void connectServer();
    void installDemo();
    void installFromBackups();
    // Refuses, with a message, a folder that cannot be written or already holds an
    // installation.
    bool folderUsable(const QString &folder);

    QString programDir_;
    QString company_;
    QString user_;
    QStackedWidget *pages_;
    QRadioButton *chooseNew_;
    QRadioButton *chooseServer_;
    QRadioButton *chooseDemo_;
    QRadioButton *chooseBackups_;
    QLineEdit *newFolder_;
    QLineEdit *newUser_;
    QLineEdit *newPassword_;
    QLineEdit *newPassword2_;
    QLineEdit *newCompany_;
    QLineEdit *newTitle_;
    QLineEdit *serverHost_;
    QLineEdit *serverPath_;
    QLineEdit *serverUser_;
    QLineEdit *serverPassword_;
    QLineEdit *demoFolder_;
    QLineEdit *backupFolder_;
    QLineEdit *restoreFolder_;
    QLabel *backupsFound_;
    QPushButton *back_;
    QPushButton *next_;
    QPushButton *install_;
};

} // namespace lactora
