#pragma once

#include <QDate>
#include <QWidget>
#include <utility>

class QLabel;
class QMenu;
class QPushButton;
class QSplitter;

namespace lactora {

struct AppContext;
class NumberFormat;

namespace ui {
class DataGrid;
class DateEdit;
class DropDownButton;
class TreeList;
} // namespace ui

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

    AppContext &context() const { return context_; }
    // Runs the operation of a menu item (by its text) or a button (by its object name).
    void runAction(const QString &key);
    // Reads the location tree again (after the locations window was confirmed).
    void refreshLocations();
    // Selects the account's location and the account, then runs the date-range query
    // (after an account was saved).
    void showAccount(const QVariant &accountId);

    ui::TreeList *mevkiTree() const { return TreeMevki; }
    ui::DataGrid *cariGrid() const { return GridCari; }
    ui::DataGrid *alisGrid() const { return GridAlis; }
    ui::DataGrid *satisGrid() const { return GridSatis; }
    ui::DateEdit *tarih1() const { return Tarih1; }
    ui::DateEdit *tarih2() const { return Tarih2; }
    QLabel *accountTitle() const { return LblUnvan; }
    QMenu *menu(const QString &name) const;
    QPushButton *button(const QString &objectName) const;

    // The first and the last day of the month of a date: the range the window starts with.
    static std::pair<QDate, QDate> monthRange(const QDate &day);
    static const QStringList &alisRangeSql();
    static const QStringList &satisRangeSql();

protected:
    void showEvent(QShowEvent *event) override;
    // The close box and Alt+F4 ask the exit question too.
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    QWidget *buildTopBar();
    QWidget *buildLeftColumn();
    QWidget *buildHeader();
    QWidget *buildMovementPanel(const QString &title, const QPixmap &icon, ui::DataGrid *grid,
                                ui::DropDownButton *add, const QString &prefix);
    void setupGrids();
    void buildMenus();
    void followAccount();
    void notReady();

    AppContext &context_;
    bool shown_ = false;
    bool exitConfirmed_ = false;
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
    ui::DropDownButton *BtnTanimlar;
    ui::DropDownButton *BtnYazdir;
    ui::DropDownButton *BtnAlisEkle;
    ui::DropDownButton *BtnSatisEkle;
};

} // namespace lactora
