// Takes a business's producers from its own spreadsheet into a company: names, T.C.
// numbers, villages and collection points, phones, Bağkur and opening balances, with the
// same recognition and checks as the program's import window. Nothing is written when a
// row is refused, unless --skip-invalid takes the good rows.
#include "ChangeHistory.h"
#include "Error.h"
#include "Fb.h"
#include "ProducerImport.h"
#include "Settings.h"
#include "Workbook.h"

#include "ToolSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>
#include <cstdio>

using namespace lactora;
using tools::printError;

namespace {

// The exit statuses of the import. Usage covers what goes wrong before the sheet's contents are
// examined: the command line, an unreadable workbook or settings file, an unknown company or
// sheet. Refused covers a sheet without a heading row, rejected rows without --skip-invalid, and
// any Error raised while working on the company's database.
enum Exit { Done = 0, Refused = 1, Usage = 2 };

// Formats an amount for the summary in the Turkish manner, so 1234.5 becomes "1.234,50". The
// conversion to double is for display only; the totals themselves are kept as Decimal.
QString money(const Decimal &d) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(d.toDouble(), 'f', 2);
}

// Turns the --sheet value into a zero-based index, or -1 when nothing fits. Names are tried before
// numbers, so a sheet actually named "2" wins over the second sheet. With three sheets of other
// names, "2" gives 1, while "0" and "4" give -1. An empty value gives 0 even for a workbook
// without sheets, so the caller must still check the upper bound.
int sheetIndex(const sheets::Workbook &book, const QString &wanted) {
    if (wanted.isEmpty())
        return 0;
    const QStringList names = book.sheetNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    bool number = false;
    const int n = wanted.toInt(&number);
    return number && n >= 1 && n <= names.size() ? n - 1 : -1;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lactora-import"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Keta Lactora hesap aktarımı: üreticileri, köyleri ve toplama noktalarını, devir bakiyeleriyle bir "
        "Excel (.xlsx, .xls), OpenDocument (.ods) ya da CSV dosyasından şirkete tek işlemde aktarır. Hatalı "
        "bir satır varsa "
        "hiçbir "
        "şey yazılmaz. Çıkış kodu: 0 aktarıldı, 1 hatalı satırlar var (hiçbir şey yazılmadı), 2 kullanım."));
    p.addHelpOption();
    QCommandLineOption programDir(QStringLiteral("program-dir"),
                                  QStringLiteral("Programın dizini (verilmezse bu programın dizini)."),
                                  QStringLiteral("DIR"));
    QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Aktarılacak şirketin kodu."),
                               QStringLiteral("CODE"));
    QCommandLineOption skipInvalid(QStringLiteral("skip-invalid"),
                                   QStringLiteral("Hatalı satırları atlar, doğru satırları aktarır."));
    QCommandLineOption dryRun(QStringLiteral("dry-run"),
                              QStringLiteral("Yalnız denetler ve özetler, hiçbir şey yazmaz."));
    QCommandLineOption balanceDate(
        QStringLiteral("balance-date"),
        QStringLiteral(
            "Devir hareketlerinin tarihi (verilmezse şirketin ilk hareketinden önceki gün ya da bugün)."),
        QStringLiteral("YYYY-MM-DD"));
    QCommandLineOption sheet(QStringLiteral("sheet"),
                             QStringLiteral("Okunacak sayfanın adı ya da sırası (verilmezse ilk sayfa)."),
                             QStringLiteral("SHEET"));
    QCommandLineOption location(QStringLiteral("location"),
                                QStringLiteral("Köyü ya da toplama noktası olmayan satırların mevkisi."),
                                QStringLiteral("NAME"));
    QCommandLineOption user(QStringLiteral("user"),
                            QStringLiteral("Değişiklik geçmişine yazılacak kullanıcı (verilmezse "
                                           "işletim sistemindeki kullanıcı adı)."),
                            QStringLiteral("NAME"));
    p.addOptions({programDir, company, skipInvalid, dryRun, balanceDate, sheet, location, user});
    p.addPositionalArgument(QStringLiteral("FILE"),
                            QStringLiteral("Aktarılacak .xlsx, .xls, .ods ya da .csv dosyası."));
    // With process() a wrong option would end the program with status 1, which a script would read
    // as rejected rows. parse() leaves the choice of status to this code.
    if (!p.parse(QCoreApplication::arguments())) {
        printError(p.errorText());
        return Usage;
    }
    if (p.isSet(QStringLiteral("help"))) {
        std::printf("%s\n", qPrintable(p.helpText()));
        return Done;
    }
    if (!p.isSet(company) || p.positionalArguments().size() != 1) {
        std::fprintf(stderr, "%s\n", qPrintable(p.helpText()));
        return Usage;
    }
    // Left invalid when --balance-date is absent. That marks the date as still to be chosen, which
    // is done further down because the default depends on the company's own data.
    QDate day;
    if (p.isSet(balanceDate)) {
        day = QDate::fromString(p.value(balanceDate), Qt::ISODate);
        if (!day.isValid()) {
            printError(
                QStringLiteral("Devir tarihi YYYY-AA-GG biçiminde olmalı: %1").arg(p.value(balanceDate)));
            return Usage;
        }
    }
    QTextStream out(stdout);
    const QString dir =
        QDir(p.isSet(programDir) ? p.value(programDir) : QCoreApplication::applicationDirPath())
            .absolutePath();
    const QString file = p.positionalArguments().first();

    // These outlive the try block because the rest of main uses them. The workbook and the
    // settings are read before the company's database is opened, so a failure here has touched
    // nothing there and ends as Usage.
    sheets::Workbook book;
    DatabaseSettings s;
    QString dataYol;
    try {
        book = sheets::readWorkbook(file);
        s = settings::readDatabaseSettings(dir);
        // A company that is not found leaves dataYol empty, so the test below handles it together
        // with a registered company whose path is blank.
        if (const auto found = tools::findCompany(tools::registeredCompanies(s), p.value(company)))
            dataYol = found->dataYol.trimmed();
    } catch (const Error &e) {
        printError(e.message(), e.details());
        return Usage;
    }
    if (dataYol.isEmpty()) {
        printError(QStringLiteral("Kayıtlı böyle bir şirket yok: %1").arg(p.value(company)));
        return Usage;
    }
    const int index = sheetIndex(book, p.value(sheet));
    // Catches both the -1 for an unmatched sheet and the index 0 that sheetIndex() gives for an
    // empty workbook. It must come before the sheet is taken by index.
    if (index < 0 || index >= book.sheets.size()) {
        printError(QStringLiteral("Dosyada böyle bir sayfa yok: %1 (sayfalar: %2)")
                       .arg(p.value(sheet), book.sheetNames().join(QStringLiteral(", "))));
        return Usage;
    }
    const sheets::Sheet &data = book.sheets[index];
    // The layout found from the heading row is what checkRows() uses to read the data, so nothing
    // can be checked without a valid one.
    const producers::Layout layout = producers::findLayout(data);
    if (!layout.isValid()) {
        printError(QStringLiteral("\"%1\" sayfasında başlık satırı bulunamadı: ilk satırlardan birinde "
                                  "\"Adı Soyadı\" ya da \"Ünvanı\" gibi bir sütun başlığı olmalı.")
                       .arg(data.name));
        return Refused;
    }

    try {
        fb::Connection db;
        db.open(settings::companyDatabaseName(s.directory, dataYol), s.user, s.password);
        // Has to come before setProgramUser(), and it runs before the import's own transaction is
        // started.
        history::ensureInstalled(db);
        // One transaction spans the check against existing T.C. numbers, the choice of the default
        // date and the writing. Each path below ends it explicitly: rollback for refused rows, a
        // dry run or a failed write, commit for a finished import.
        fb::Transaction tr(db);
        // The name for the change history is taken from --user, then from USER, then from
        // USERNAME, and finally from the tool's own name, so it is never empty.
        QString who = p.value(user);
        if (who.isEmpty())
            who = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
        history::setProgramUser(db, tr, who.isEmpty() ? QStringLiteral("lactora-import") : who);

        // The last argument tells the check whether a fallback location was given for rows that
        // have none of their own. A name made only of blanks counts as not given.
        const producers::CheckedRows rows = producers::checkRows(
            data, layout, producers::existingTcNos(db, tr), !p.value(location).trimmed().isEmpty());
        for (const producers::Refusal &r : rows.refused)
            out << QStringLiteral("Satır %1: %2").arg(r.row).arg(r.reason) << Qt::endl;
        // The number of rows read is the sum of both lists: 48 accepted and 2 refused are reported
        // as 50 read.
        out << QStringLiteral("%1 satır okundu: %2 doğru, %3 hatalı.")
                   .arg(rows.producers.size() + rows.refused.size())
                   .arg(rows.producers.size())
                   .arg(rows.refused.size())
            << Qt::endl;
        // Without --skip-invalid a single refused row stops the import. With it the run goes on
        // with rows.producers, which does not contain the refused rows already listed above.
        if (!rows.refused.isEmpty() && !p.isSet(skipInvalid)) {
            out << "Hatalı satırlar var; hiçbir şey yazılmadı (doğru satırları aktarmak için --skip-invalid)."
                << Qt::endl;
            tr.rollback();
            return Refused;
        }
        if (!day.isValid())
            day = producers::defaultBalanceDate(db, tr);
        // Placed after the refusal test, so a dry run on a file with bad rows ends with the same
        // status as the real import would. The new locations are only counted, and the rollback
        // drops whatever the transaction holds.
        if (p.isSet(dryRun)) {
            out << QStringLiteral("Deneme: %1 hesap ve %2 yeni mevki yazılacaktı; hiçbir şey yazılmadı.")
                       .arg(rows.producers.size())
                       .arg(producers::plannedLocations(db, tr, rows.producers, p.value(location)))
                << Qt::endl;
            tr.rollback();
            return Done;
        }
        producers::WriteSummary summary;
        // catch (...) rolls back on every kind of exception, not only on Error, and then passes it
        // on unchanged. The commit is inside the block too, so a commit that fails is also
        // followed by a rollback.
        try {
            summary = producers::writeProducers(db, tr, rows.producers,
                                                {p.value(location), day, QFileInfo(file).fileName()});
            tr.commit();
        } catch (...) {
            tr.rollback();
            throw;
        }
        // Reached only after the commit, so the figures describe accounts and locations that are
        // really stored.
        out << QStringLiteral("%1 hesap aktarıldı, %2 yeni mevki açıldı.")
                   .arg(summary.accounts)
                   .arg(summary.locationsCreated)
            << Qt::endl;
        // Each arg() fills the lowest-numbered marker still left, so the order of these calls must
        // follow %1 to %5: the date, then number and total of the credit accounts, then number and
        // total of the debit accounts.
        out << QStringLiteral("Devir (%1): %2 alacaklı hesap, toplam %3; %4 borçlu hesap, toplam %5.")
                   .arg(day.toString(QStringLiteral("dd.MM.yyyy")))
                   .arg(summary.credits)
                   .arg(money(summary.creditTotal))
                   .arg(summary.debits)
                   .arg(money(summary.debitTotal))
            << Qt::endl;
    } catch (const Error &e) {
        out.flush();
        printError(e.message(), e.details());
        return Refused;
    }
    return Done;
}
