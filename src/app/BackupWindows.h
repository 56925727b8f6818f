#pragma once

#include "Backup.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace lactora {

// "Geri Yükle": the complete backups of a folder, newest first, and where to restore the
// chosen one: into a new company or over the open one.
class RestoreWindow : public QDialog {
    Q_OBJECT
public:
    RestoreWindow(const QString &folder, const QString &openCompany, QWidget *parent = nullptr);

    QString folder() const { return folder_; }
    // The chosen backup; empty when none is.
    QString chosenFile() const;
    bool replaceOpenCompany() const;
    QString newCompanyCode() const;

    QTreeWidget *list() const { return list_; }
    QRadioButton *newCompanyOption() const { return asNew_; }
    QRadioButton *replaceOption() const { return replace_; }
    QLineEdit *codeField() const { return code_; }

private:
    void chooseFolder();
    void fill();
    void accept() override;

    QString folder_;
    QString openCompany_;
    QLabel *folderLabel_;
    QTreeWidget *list_;
    QRadioButton *asNew_;
    QRadioButton *replace_;
    QLineEdit *code_;
};

// "Yedekleme Ayarları": the folder of automatic backups, how often they are made and how
// many are kept (Ayarlar/Yedek.ini).
class BackupSettingsWindow : public QDialog {
    Q_OBJECT
public:
    BackupSettingsWindow(const QString &programDir, QWidget *parent = nullptr);

private:
    void accept() override;

    QString programDir_;
    QLineEdit *folder_;
    QSpinBox *period_;
    QSpinBox *daily_;
    QSpinBox *weekly_;
    QSpinBox *monthly_;
};

} // namespace lactora
