/*
 * Splits a Firebird script into statements and runs them in order. The splitter walks through the
 * text once, gathering characters until it meets the terminator in force; SET TERM changes that
 * terminator and is not passed on, as it is a command for script tools and not for the server.
 * runSqlScript sends a file through the splitter to runSqlStatements.
 */
#include "SqlScript.h"

#include "Error.h"
#include "Fb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace lactora {

QStringList splitSqlScript(const QString &script) {
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*(\\S+)?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Ends the statement gathered so far and drops a blank one. A SET TERM with more text behind
    // it on its line arrives here, as "SET TERM ^" from "SET TERM ^ ; CREATE ...", and changes the
    // terminator.
    auto flush = [&] {
        const QString s = current.trimmed();
        current.clear();
        if (s.isEmpty())
            return;
        const auto m = setTerm.match(s);
        if (m.hasMatch()) {
            term = m.captured(1);
            return;
        }
        out << s;
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            // A doubled quote belongs to the quoted text and is passed in one step of two, so the
            // semicolon in 'a'';b' does not end the statement.
            while (j < n && !(script[j] == c && !(j + 1 < n && script[j + 1] == c)))
                j += (script[j] == c) ? 2 : 1;
            current += script.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            qsizetype j = script.indexOf(u'\n', i);
            // Stops at the line break and not behind it, so the words before and after the comment
            // stay apart.
            i = j < 0 ? n : j;
        } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            qsizetype j = script.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (script.mid(i, term.size()) == term) {
            flush();
            i += term.size();
        } else if (QStringView(script).mid(i, 3).compare(u"SET", Qt::CaseInsensitive) == 0 &&
                   current.trimmed().isEmpty()) {
            // "SET TERM x y" ends at the old terminator, which is also the first token.
            const qsizetype eol = script.indexOf(u'\n', i);
            // With ";" in force, the line "SET TERM ^ ;" makes "^" the terminator, so the
            // semicolons in a trigger's body no longer split it; "SET TERM ; ^" switches back.
            const QString line = script.mid(i, (eol < 0 ? n : eol) - i).trimmed();
            const QRegularExpression re(
                QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s+%1$").arg(QRegularExpression::escape(term)),
                QRegularExpression::CaseInsensitiveOption);
            const auto m = re.match(line);
            if (m.hasMatch()) {
                term = m.captured(1);
                i = eol < 0 ? n : eol;
            } else {
                current += c;
                ++i;
            }
        } else {
            current += c;
            ++i;
        }
    }
    // The last statement may have no terminator behind it.
    flush();
    return out;
}

void runSqlStatements(fb::Connection &connection, const QStringList &statements) {
    fb::Transaction tr(connection);
    for (const QString &s : statements) {
        connection.executeImmediate(s, tr);
        // Committed one by one because a statement may need an object that an earlier one created.
        // If a later statement throws, those before it stay in the database.
        tr.commitRetaining();
    }
    tr.commit();
}

void runSqlScript(fb::Connection &connection, const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Şema dosyası okunamadı: %1").arg(QDir::toNativeSeparators(path)));
    runSqlStatements(connection, splitSqlScript(QString::fromUtf8(f.readAll())));
}

} // namespace lactora
