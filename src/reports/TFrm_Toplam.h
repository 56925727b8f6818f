#pragma once

#include "Decimal.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QVariant>

class QGridLayout;
class QLineEdit;

namespace lactora {

struct AppContext;
class Dataset;
class NumberFormat;
class TFrm_DataModule;

// The account's purchases, collections, sales and payments summed over all time and over
// the period, with the two balances. Only reads: a snapshot of when it was opened.
class TFrm_Toplam : public QDialog {
    Q_OBJECT
public:
    // The eight sums of one account; the period's ends both count.
    static void runQueries(TFrm_DataModule &dm, const QVariant &account, const QDate &t1, const QDate &t2);
    // Runs the sums and shows the window modally.
    static void open(AppContext &context, const QVariant &account, const QDate &t1, const QDate &t2,
                     QWidget *parent);

    explicit TFrm_Toplam(AppContext &context, QWidget *parent = nullptr);

    // The field that shows a column of one of the sums ("Tbl_Toplam1", "ATOPLAM").
    QLineEdit *figure(const QString &dataset, const QString &column) const;
    QLineEdit *overallBalanceField() const { return edBakiye; }
    QLineEdit *periodBalanceField() const { return edDonemBakiye; }
    Decimal overallBalance() const { return overall_; }
    Decimal periodBalance() const { return period_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    QLineEdit *addFigure(QGridLayout *grid, const QString &caption, Dataset *dataset, const QString &column,
                         const NumberFormat *format);
    QLineEdit *addField(QGridLayout *grid, const QString &caption, bool bold);
    void addHeading(QGridLayout *grid, const QString &caption);
    Decimal sumOf(Dataset *dataset, const QString &column) const;

    AppContext &context_;
    QHash<QString, QLineEdit *> figures_;
    QLineEdit *edBakiye;
    QLineEdit *edDonemBakiye;
    Decimal overall_;
    Decimal period_;
};

} // namespace lactora
