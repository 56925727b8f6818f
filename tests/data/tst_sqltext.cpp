/*
 * Checks SQL text handling without a database. Named parameters are turned into question marks
 * plus a list of names, scripts are cut into single statements, and write statements are built
 * from a table's column list. Results are compared as exact strings, so a change of spacing or
 * column order in the generated SQL fails here.
 */
#include "NamedParams.h"
#include "SqlScript.h"
#include "TableSpecs.h"

#include <QtTest>

using namespace lactora;

class TestSqlText : public QObject {
    Q_OBJECT
private slots:
    void namedParams_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("positional");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("simple") << "where cari_kart_id =:id"
                                << "where cari_kart_id =?" << QStringList{"ID"};
        // Names are upper-cased and listed once per question mark, not once per distinct name: :T1
        // and :t1 give two T1 entries, so the list can be walked in step with the positions.
        QTest::newRow("repeated") << "a=:T1 or b=:t1 and c=:T2"
                                  << "a=? or b=? and c=?" << QStringList{"T1", "T1", "T2"};
        QTest::newRow("literal") << "x = ':no' and y=:yes"
                                 << "x = ':no' and y=?" << QStringList{"YES"};
        QTest::newRow("quoted id") << "select \"A:B\" from t where k=:k"
                                   << "select \"A:B\" from t where k=?" << QStringList{"K"};
        // The markers in both comment styles stay as written and add no name; replacing them would
        // put the name list out of step with the real parameters.
        QTest::newRow("comments") << "a=:p -- :q\n/* :r */ b=:s"
                                  << "a=? -- :q\n/* :r */ b=?" << QStringList{"P", "S"};
        // The doubled quote does not end the literal, so :x still counts as text.
        QTest::newRow("doubled quote") << "x = 'it''s :x' and y=:y"
                                       << "x = 'it''s :x' and y=?" << QStringList{"Y"};
    }
    void namedParams() {
        QFETCH(QString, sql);
        QFETCH(QString, positional);
        QFETCH(QStringList, names);
        const auto p = fb::toPositional(sql);
        QCOMPARE(p.sql, positional);
        QCOMPARE(p.names, names);
    }

    // Semicolons in comments, in literals and inside the trigger body must not split. SET TERM
    // makes ^ the terminator and later restores the semicolon; both lines steer the splitter and
    // are not returned, which leaves four statements. Terminators and the comments between
    // statements are dropped as well.
    void scriptSplitting() {
        const QString script = "CREATE TABLE A (X INTEGER); -- one; comment\n"
                               "INSERT INTO A VALUES (';');\n"
                               "SET TERM ^ ;\n"
                               "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END^\n"
                               "SET TERM ; ^\n"
                               "/* ; */ COMMIT;";
        const QStringList s = splitSqlScript(script);
        QCOMPARE(s.size(), 4);
        QCOMPARE(s[0], QString("CREATE TABLE A (X INTEGER)"));
        QCOMPARE(s[1], QString("INSERT INTO A VALUES (';')"));
        QCOMPARE(s[2], QString("CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END"));
        QCOMPARE(s[3], QString("COMMIT"));
    }

    void writeStatementsFollowTheColumnList() {
        const TableSpec &m = tables::mevki();
        QCOMPARE(m.insertSql(),
                 QString("insert into MEVKI (PR_ID,PR_PARENT,PR_NAME) values (:PR_ID,:PR_PARENT,:PR_NAME)"));
        // The key column is left out of the SET list, and the row is found by the key's earlier
        // value, OLD_PR_ID.
        QCOMPARE(
            m.updateSql(),
            QString("update MEVKI set PR_PARENT = :PR_PARENT,PR_NAME = :PR_NAME where PR_ID = :OLD_PR_ID"));
        QCOMPARE(m.deleteSql(), QString("delete from MEVKI where PR_ID = :OLD_PR_ID returning PR_ID"));
        // The generator call takes the place of :PR_ID, so only the other two columns are bound
        // and the new key comes back through RETURNING.
        QCOMPARE(m.insertDrawingKeySql(),
                 QString("insert into MEVKI (PR_ID,PR_PARENT,PR_NAME) values "
                         "(gen_id(GEN_MEVKI_ID, 1),:PR_PARENT,:PR_NAME) returning PR_ID"));
        // Count, first and last column pin the list, from which the write statements take their
        // columns.
        QCOMPARE(tables::alis().columns.size(), 31);
        QCOMPARE(tables::alis().columns.first(), QString("ID"));
        QCOMPARE(tables::alis().columns.last(), QString("GENEL_TOPLAM"));
        QCOMPARE(tables::kullanici().generator, QString("GEN_FIRMA_TANIM_ID"));
    }
};

QTEST_APPLESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
