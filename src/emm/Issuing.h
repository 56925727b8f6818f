#pragma once

#include "Document.h"
#include "Error.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace lactora::fb {
class Connection;
} // namespace lactora::fb

namespace lactora::emm {

// Why documents cannot be issued: one Turkish sentence per reason. Nothing was written.
class Refusal : public Error {
public:
    explicit Refusal(const QStringList &reasons)
        : Error(reasons.join(QLatin1Char('\n'))), reasons_(reasons) {}
    const QStringList &reasons() const { return reasons_; }

private:
    QStringList reasons_;
};

// The company's row of the registry (FIRMA_TANIM) by its code, as the buyer of documents.
Supplier readSupplier(fb::Connection &registry, const QString &companyCode);

// The series of the company's documents (EMM_AYAR); empty when not set.
QString series(fb::Connection &company);
// Sets the series: three capital letters or digits. Refused once a document has a number
// of the current series.
void setSeries(fb::Connection &company, const QString &series);

struct Issued {
    qint64 id = 0;
    QString number;
    QVariant account;
    bool existing = false; // the producer and period had this document already
};

// Issues e-Müstahsil Makbuzları of one company: one per producer and period, over his
// purchases (ALIS, ISLEM = 1) in it and the quality differences posted for its months. Each document is
// written in a transaction of its own, which also takes its number, on its own connection's transactions
// (never the program's list or edit transaction).
class Issuer {
public:
    Issuer(fb::Connection &company, Supplier supplier, QString user);

    // The producers with purchases in the period: of a location and the locations below it,
    // or of every location when the location is empty. By name.
    QVector<QVariant> producersWithPurchases(const QVariant &location, const QDate &from, const QDate &to);
    // Reasons this producer's document cannot be issued; empty when it can (or when the
    // producer and period have their document already).
    QStringList check(const QVariant &account, const QDate &from, const QDate &to);
    // The reasons of the company itself (tax number, series).
    QStringList checkCompany();
    // The document of the producer and period: issued now, or the valid one issued before.
    // Throws Refusal before anything is written.
    Issued issue(const QVariant &account, const QDate &from, const QDate &to);
    // Checks every producer first and refuses them all at once; then issues one by one.
    // `progress` is told after each document (done, total) and may return false to stop.
    QVector<Issued> issueAll(const QVector<QVariant> &accounts, const QDate &from, const QDate &to,
                             const std::function<bool(int, int)> &progress = {});

    // Cancels a valid document ("İptal"): it stays, listed as cancelled; its purchases may be
    // changed and issued again under a new number.
    void cancel(qint64 documentId);

    // The document as it would be issued now (number and ETTN left empty), for the checks
    // and the tests. Reads without locking.
    Document draft(const QVariant &account, const QDate &from, const QDate &to);

private:
    QStringList reasonsFor(const Document &doc, const QDate &from, const QDate &to);

    fb::Connection &db_;
    Supplier supplier_;
    QString user_;
};

// The stored XML of a document.
QByteArray storedXml(fb::Connection &company, qint64 documentId);

} // namespace lactora::emm
