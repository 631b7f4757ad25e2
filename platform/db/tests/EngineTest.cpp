/*
 * Builds the ledger and LEA sample tables and opens a fresh database on one engine with them
 * loaded. sampleSchema returns CREATE and INSERT statements that carry a "{P}" marker; open
 * creates the database, connects, and runs those statements. rows then reads a query back as text
 * through the same connection. open must run first, because rows uses the db and connection fields
 * that open sets.
 */
#include "EngineTest.h"

#include <iostream>

namespace wexo::db::test {

QStringList sampleSchema()
{
    const QString glColumns = QStringLiteral(
        "leaid, fiscalyear, period, colcode, account, fundcode, resourcecode, projectyear, "
        "goalcode, functioncode, objectcode, valuedata, importflag");
    // Splits the 19-character account into its code columns. For example, "0100000000000008011"
    // gives fund "01", resource "0000", project year "0", goal "0000", function "0000" and object
    // "8011".
    auto gl = [&](const char* lea, int year, const char* period, const char* col,
                  const char* account, const char* value, const char* flag) {
        const QString a = QString::fromLatin1(account);
        // The placeholders run from %1 to %14, but one multi-argument arg call fills nine of them.
        // The first call takes %1 to %9, and the second fills the remaining %10 to %14 in order.
        return QStringLiteral("INSERT INTO {P}USERGL (%1) VALUES ('%2', %3, '%4', '%5', '%6', "
                              "'%7', '%8', '%9', '%10', '%11', '%12', '%13', '%14')")
            .arg(glColumns, QLatin1String(lea), QString::number(year), QLatin1String(period),
                 QLatin1String(col), a, a.mid(0, 2), a.mid(2, 4), a.mid(6, 1))
            .arg(a.mid(7, 4), a.mid(11, 4), a.mid(15, 4), QLatin1String(value),
                 QLatin1String(flag));
    };
    return {
        QStringLiteral("CREATE TABLE {P}USERGL (leaid VARCHAR(5) NOT NULL, fiscalyear INTEGER "
                       "NOT NULL, period VARCHAR(6) NOT NULL, colcode VARCHAR(4) NOT NULL, "
                       "account VARCHAR(19) NOT NULL, fundcode VARCHAR(2), resourcecode "
                       "VARCHAR(4), projectyear VARCHAR(1), goalcode VARCHAR(4), functioncode "
                       "VARCHAR(4), objectcode VARCHAR(4), valuedata NUMERIC(19,4), importflag "
                       "VARCHAR(1), PRIMARY KEY (leaid, fiscalyear, period, colcode, account))"),
        QStringLiteral("CREATE TABLE {P}LEA (leaid VARCHAR(5) NOT NULL PRIMARY KEY, name "
                       "VARCHAR(60), leatype VARCHAR(1))"),
        gl("01234", 2003, "BS1", "BB", "0100000000000008011", "0.1", "I"),
        gl("01234", 2003, " BS1 ", "BB", "0100000000000008012", "0.2", "I"),
        gl("01234", 2003, "BS1", "BB", "0100000000000008013", "-0.3", "E"),
        gl("01234", 2003, "BS1", "BB", "0100000000000001100", "10.00", "I"),
        gl("01234", 2002, "BS1", "BE", "0100000000000009790", "-10.0001", "C"),
        gl("01234", 2003, "BS1", "BB", "130000000000000979Z", "5.55", "I"),
        gl("05678", 2003, "I1", "IO", "0100000000000008011", "100", "I"),
        QStringLiteral("INSERT INTO {P}LEA (leaid, name, leatype) VALUES ('01234', 'Alpha "
                       "Unified', 'D')"),
        QStringLiteral("INSERT INTO {P}LEA (leaid, name, leatype) VALUES ('05678', 'Beta "
                       "County', 'C')"),
        QStringLiteral("INSERT INTO {P}LEA (leaid, name, leatype) VALUES ('09999', 'Gamma "
                       "JPA', 'J')"),
        QStringLiteral("INSERT INTO {P}LEA (leaid, name, leatype) VALUES ('07777', NULL, 'D')"),
    };
}

void EngineTest::open(TestEngine engine)
{
    db = TestDatabase::createForTest(engine);
    // A null db means no database was made on this engine, so the connection stays empty. Each
    // test checks db before anything else.
    if (!db)
        return;
    std::cout << "[ engine   ] " << engineName(engine) << std::endl;
    connection = db->connect();
    // On failure, ASSERT_TRUE returns from open, so the schema is never run on a connection that
    // is not open.
    ASSERT_TRUE(connection->IsOpen());
    db->run(*connection, sampleSchema());
}

QList<QStringList> EngineTest::rows(const QString& sql)
{
    return TextRows(connection, db->sql(sql));
}

} // namespace wexo::db::test
