#pragma once

#include "Settings.h"

#include <QDate>
#include <QWidget>
#include <utility>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;

namespace lactora {

class StartHint;

struct AppContext;
class NumberFormat;

namespace ui {
class DataGrid;
class DateEdit;
class DropDownButton;
class TreeList;
} // namespace ui

// What "Oturum" switches to without ending the program.
enum class SessionSwitch { Company, User };

// The main window: location tree, the accounts of the selected location and the selected
// account's movements in a date range, with every other window reached from here.
class TFRMANAFORM : public QWidget {
    Q_OBJECT
public:
    explicit TFRMANAFORM(AppContext &context, QWidget *parent = nullptr);
    ~TFRMANAFORM() override;

    // "Sorgula": the date-range query of both movement lists.
    void btnSorgulaClick();
    // "Programdan Çıkış": the exit question.
    void btnCikisClick();
    void btnAyarlarClick();
    void btnHakkindaClick();
    // "Firma Değiştir", "Kullanıcı Değiştir": the end of the company's run (as at the end of
    // the program), then the window closes and asks for the login it was asked for.
    void switchSession(SessionSwitch kind);

    AppContext &context() const { return context_; }
    // Runs the operation of a menu item (by its text) or a button (by its object name).
    void runAction(const QString &key);
    // Reads the location tree again (after the locations window was confirmed).
    void refreshLocations();
    // Selects the account's location and the account, then runs the date-range query
    // (after an account was saved).
    void showAccount(const QVariant &accountId);
    // Opens the lists again on the company's connection, opened anew (after a restore
    // replaced the company's database).
    void reloadCompany();
    // The open company: its database name (DATA_YOL) and its code.
    const QString &companyDataYol() const { return company_; }
    const QString &companyCode() const { return companyCode_; }
    // The user name typed at the login.
    const QString &userName() const { return userName_; }

    ui::TreeList *mevkiTree() const { return TreeMevki; }
    ui::DataGrid *cariGrid() const { return GridCari; }
    ui::DataGrid *alisGrid() const { return GridAlis; }
    ui::DataGrid *satisGrid() const { return GridSatis; }
    ui::DateEdit *tarih1() const { return Tarih1; }
    ui::DateEdit *tarih2() const { return Tarih2; }
    QLabel *accountTitle() const { return LblUnvan; }
    // "Alt mevkileri de göster": choosing a location lists the accounts below it too.
    QCheckBox *subLocationsBox() const { return ChkAltMevki; }
    // The status bar: the company, the user and the range the movement lists show.
    QLabel *statusCompany() const { return LblFirma; }
    QLabel *statusUser() const { return LblKullanici; }
    QLabel *statusPeriod() const { return LblDonem; }
    // The steps a company without locations or accounts shows above its empty lists.
    StartHint *startHint() const { return startHint_; }
    QMenu *menu(const QString &name) const;
    QPushButton *button(const QString &objectName) const;

    // The first and the last day of the month of a date: the range the window starts with.
    static std::pair<QDate, QDate> monthRange(const QDate &day);
    static const QStringList &alisRangeSql();
    static const QStringList &satisRangeSql();
    // The account list of every location, and of a location with the ones below it.
    static QStringList allAccountsSql();
    static QStringList accountsOfLocationsSql(const QVariantList &locations);

signals:
    // The company's run has ended for a switch; the window closes right after.
    void switchRequested(lactora::SessionSwitch kind);

protected:
    void showEvent(QShowEvent *event) override;
    // The close box and Alt+F4 ask the exit question too.
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void openCompanyLists();
    // Shows the first steps while the company lacks locations or accounts, and hides them after.
    void updateStartHint();
    QWidget *buildTopBar();
    QWidget *buildLeftColumn();
    QWidget *buildHeader();
    QWidget *buildMovementPanel(const QString &title, const QPixmap &icon, ui::DataGrid *grid,
                                ui::DropDownButton *add, const QString &prefix);
    void setupGrids();
    void buildMenus();
    void followAccount();
    void notReady();
    QWidget *buildStatusBar();
    void setUpKeyboard();
    // Points the account list at the node about to be focused (null key: every location),
    // before the location list moves to it; `reread` reads the accounts again at once.
    void setAccountScope(const QVariant &location, bool all, bool reread);
    // The list that has the keyboard, null when none of the three does.
    ui::DataGrid *focusedGrid() const;
    // F2, Insert and Delete in a list: its change, add and delete actions.
    void changeIn(ui::DataGrid *grid);
    void addIn(ui::DataGrid *grid);
    void deleteIn(ui::DataGrid *grid);
    void restoreState();
    void saveState();
    // The end of the company's run: its state kept, pending edits committed, the
    // connections closed, then the automatic backup.
    void endCompany();

    AppContext &context_;
    bool shown_ = false;
    bool exitConfirmed_ = false;
    bool stateSaved_ = false;
    // The company's database name: what the remembered state is kept under.
    QString company_;
    QString companyCode_;
    QString userName_;
    settings::MainWindowState state_;
    NumberFormat *tutarFormat_;
    ui::TreeList *TreeMevki;
    ui::DataGrid *GridCari;
    ui::DataGrid *GridAlis;
    ui::DataGrid *GridSatis;
    ui::DateEdit *Tarih1;
    ui::DateEdit *Tarih2;
    QLabel *LblUnvan;
    QLabel *LblTel;
    QLabel *LblGsm;
    QCheckBox *ChkAltMevki;
    QLabel *LblFirma;
    QLabel *LblKullanici;
    QLabel *LblDonem;
    ui::DropDownButton *BtnTanimlar;
    ui::DropDownButton *BtnYedek;
    ui::DropDownButton *BtnOturum;
    ui::DropDownButton *BtnYazdir;
    ui::DropDownButton *BtnAlisEkle;
    ui::DropDownButton *BtnSatisEkle;
    StartHint *startHint_;
};

} // namespace lactora
