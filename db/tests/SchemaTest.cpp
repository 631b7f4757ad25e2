/*
 * Tests the storage rules of created databases on SQLite and on PostgreSQL, with each test
 * parameterised by TestDatabase::Engine and skipped where that engine is unavailable. The
 * StorageRules fixture creates the database in SetUp from its virtual options(), so the
 * SampleDatabase and WithoutFormFiscalYear subclasses run with other schema options. Most tests
 * insert rows and count what SQL conditions select: fiscal years as number or text, trimmed codes,
 * byte order, exact decimals, amount and element-number bounds, and key uniqueness. The PostgreSQL
 * tests send template statements through the guard via guardedRead and guardedWrite, change its
 * roles and functions, and check that DatabaseCreator::AddGuardRoles restores them. The last tests
 * call DatabaseCreator directly.
 */
#include "TestDatabase.h"
#include "db/AmountCheck.h"
#include "db/DatabaseCreator.h"
#include "db/DatabaseSchema.h"
#include "platform/base/ElementNumber.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/CreateDbCommand.h"
#include "platform/db/ElementNumberBound.h"
#include "platform/db/GuardRoles.h"
#include "platform/db/Recordset.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

using namespace wexo;
using namespace wexo::schema;
using Engine = TestDatabase::Engine;

namespace {

class StorageRules : public ::testing::TestWithParam<Engine>
{
protected:
    // Skips when the engine is unavailable, which the message ties to WEXO_TEST_PG_DSN; db then
    // stays null. options() is called here, so a subclass override takes effect before the
    // database is made.
    void SetUp() override
    {
        if (!TestDatabase::available(GetParam()))
            GTEST_SKIP() << "WEXO_TEST_PG_DSN is not set";
        db = std::make_unique<TestDatabase>(GetParam(), options());
    }
    // Without sample rows every table starts empty, so each count below sees only the rows its
    // test inserted.
    virtual SchemaOptions options() const
    {
        SchemaOptions o;
        o.sampleRows = false;
        return o;
    }

    // The values are spliced into the SQL text, with fiscalyear unquoted and the others inside
    // quotes. A caller can therefore pass fy as a quoted literal such as '2003' to store text in
    // the numeric column. The account is a fixed 15-character prefix plus the object code, so a
    // four-character object gives a 19-character account and a distinct key per object.
    void insertLedger(const QString& fy, const QString& period, const QString& colCode,
                      const QString& object, const QString& value) const
    {
        const QString account = QStringLiteral("010000000000000");
        db->execute(QStringLiteral("insert into WEXO.UserGL (leaid, fiscalyear, period, ColCode, "
                                   "account, objectCODE, valueDATA, importflag) values ('12345', "
                                   "%1, '%2', '%3', '%4', '%5', '%6', 'I')")
                        .arg(fy, period, colCode, account + object, object, value));
    }
    // The argument is a table name followed by any where clause, for example "WEXO.USERGL where
    // period = 'A'".
    qlonglong count(const QString& tableAndCondition) const
    {
        return db->value(QStringLiteral("select count(*) from ") + tableAndCondition).toLongLong();
    }

    // A template statement through the guard: the first value a read gives,
    // the rows a write changed, or "refused".
    QString guardedRead(const std::shared_ptr<db::Connection>& connection, const char* sql) const
    {
        QString value;
        // ReadGuarded gets the translated statement, no parameters and a callback. The callback
        // opens a static, read-only recordset on the text and values the guard hands it and keeps
        // the first field. A false result, whether from the guard or from the callback, becomes
        // "refused".
        const bool ran =
            connection->ReadGuarded(db->sql(QString::fromLatin1(sql)), {},
                                    [&](const QString& text, const QVariantList& params) {
                                        db::Recordset rs;
                                        if (!rs.Open(text, connection, db::CursorType::Static,
                                                     db::LockType::ReadOnly, params))
                                            return false;
                                        value = rs.Value(0).toString();
                                        return true;
                                    });
        return ran ? value : QStringLiteral("refused");
    }
    QString guardedWrite(const std::shared_ptr<db::Connection>& connection,
                         const QString& sql) const
    {
        // Only the tables in GuardRoles::writableTables may change. An empty optional is shown as
        // "refused", and anything else as the count of changed rows in text, so the tests compare
        // strings such as "1".
        const std::optional<int> changed =
            connection->ExecuteGuarded(db::GuardRoles::writableTables(), db->sql(sql));
        return changed ? QString::number(*changed) : QStringLiteral("refused");
    }

    std::unique_ptr<TestDatabase> db;
};

// The first year goes in as the text '2003' and the second as the number 2002. Each condition must
// find only the 2003 row, whether it compares against a number, text, padded text, a like pattern
// or a mixed range.
TEST_P(StorageRules, FiscalYearSelectsAlikeAsNumberAndAsText)
{
    insertLedger(QStringLiteral("'2003'"), QStringLiteral("A"), QStringLiteral("BA"),
                 QStringLiteral("8011"), QStringLiteral("1"));
    insertLedger(QStringLiteral("2002"), QStringLiteral("A"), QStringLiteral("BA"),
                 QStringLiteral("8011"), QStringLiteral("1"));
    for (const char* condition :
         {"fiscalyear = 2003", "fiscalyear = '2003'", "fiscalyear = ' 2003'",
          "fiscalyear = '2003' and fiscalyear > 2002", "fiscalyear like '2003'",
          "fiscalyear like '%3'", "fiscalyear between '2003' and 2003"}) {
        EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where ") + QLatin1String(condition)), 1)
            << condition;
    }
    // Arithmetic treats the stored years as numbers: the larger year, 2003, plus 1 gives 2004.
    EXPECT_EQ(db->value(QStringLiteral("select max(fiscalyear) + 1 from WEXO.USERGL")).toInt(),
              2004);
}

TEST_P(StorageRules, PaddedPeriodAndColumnCodeAreFoundTrimmed)
{
    // Period " A  " and column code "BA " keep their blanks when stored.
    insertLedger(QStringLiteral("2003"), QStringLiteral(" A  "), QStringLiteral("BA "),
                 QStringLiteral("8011"), QStringLiteral("5"));
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where ltrim(rtrim(period)) = 'A' and "
                                   "ltrim(rtrim(ColCode)) = 'BA'")),
              1);
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where ltrim(rtrim(period)) like 'A%'")), 1);
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where period = 'A'")), 0)
        << "blanks are kept as stored";
}

TEST_P(StorageRules, CodesCompareAsTextByteByByte)
{
    // The codes mix digits, upper case and lower case, so the ranges and the order reveal byte
    // comparison rather than numeric or case-blind comparison.
    const QStringList objects = {QStringLiteral("979Z"), QStringLiteral("9790"),
                                 QStringLiteral("8000"), QStringLiteral("PCRA"),
                                 QStringLiteral("731A"), QStringLiteral("adlt")};
    for (const QString& object : objects) {
        insertLedger(QStringLiteral("2003"), QStringLiteral("A"), QStringLiteral("BA"), object,
                     QStringLiteral("1"));
    }
    struct Case
    {
        const char* condition;
        qlonglong rows;
    };
    const Case cases[] = {
        {"OBJECTCODE BETWEEN '9700' AND '9799'", 1}, // 9790 only: 979Z sorts after 9799
        {"OBJECTCODE BETWEEN '9790' AND '979Z'", 2}, // 9790 and 979Z
        {"OBJECTCODE BETWEEN '8000' AND '9999'", 3}, // no letters beyond the digits
        {"objectCODE = '979Z'", 1},
        {"objectCODE = '979z'", 0},
        {"objectCODE > 'Z'", 1}, // lower case after upper case
        {"OBJECTCODE IN ('731A','PCRA')", 2},
        {"objectCODE like '979_'", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where ") + QLatin1String(c.condition)), c.rows)
            << c.condition;
    }
    // Ordered by byte value, digits sort before upper-case letters and upper case before lower
    // case.
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(db->sql(QStringLiteral("select objectCODE from WEXO.USERGL order by "
                                               "objectCODE")),
                        db->connection()));
    QStringList order;
    for (; !rs.Eof(); rs.MoveNext())
        order.append(rs.Value(0).toString());
    EXPECT_EQ(order, (QStringList{"731A", "8000", "9790", "979Z", "PCRA", "adlt"}));
}

TEST_P(StorageRules, AmountsSumExactlyToFourDecimals)
{
    // The sum 0.1 + 0.2 - 0.3 is exactly 0 only with exact decimals; binary floating point leaves
    // a small nonzero remainder. The whole sum is 0.1 + 0.2 - 0.3 + 10 - 10 + 10.0001 = 10.0001.
    const std::pair<const char*, const char*> rows[] = {
        {"8011", "0.1"},   {"8012", "0.2"},      {"8013", "-0.3"},
        {"8014", "10.00"}, {"8015", "-10.0000"}, {"8016", "10.0001"},
    };
    for (const auto& [object, value] : rows) {
        insertLedger(QStringLiteral("2003"), QStringLiteral("A"), QStringLiteral("BA"),
                     QString::fromLatin1(object), QString::fromLatin1(value));
    }
    // BETWEEN includes its bounds, so 10.00 and -10.0000 count as inside and only 10.0001 lies
    // outside.
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where valueDATA NOT BETWEEN -10 and 10")), 1);
    EXPECT_EQ(count(QStringLiteral("WEXO.USERGL where valueDATA <> 0")), 6);
    const QVariant sum = db->value(
        QStringLiteral("select sum(valueDATA) from WEXO.USERGL where valueDATA between -1 and 1"));
    EXPECT_EQ(sum.toDouble(), 0.0) << sum.toString().toStdString();
    EXPECT_EQ(db->value(QStringLiteral("select sum(valueDATA) from WEXO.USERGL")).toDouble(),
              10.0001);
}

// An amount column takes numbers within the amount range only; rows that
// came in before the check are found by the amount check.
TEST_P(StorageRules, AmountsAreNumbersWithinTheRange)
{
    const std::shared_ptr<db::Connection>& connection = db->connection();
    const QString insert =
        db->sql(QStringLiteral("insert into WEXO.UserGL (leaid, fiscalyear, period, ColCode, "
                               "account, valueDATA) values ('12345', 2003, 'A', 'BA', ?, ?)"));
    // Each value gets a new account through ++account, so any refusal comes from the value and not
    // from a repeated key.
    const char* refused[] = {"12abc", "abc", "NaN", "1e308", "-922337203685478"};
    int account = 0;
    for (const char* value : refused) {
        EXPECT_FALSE(
            connection->Execute(insert, {QString::number(++account), QString::fromLatin1(value)}))
            << value;
    }
    // A valid amount is stored, and AmountCheck::Run then reports nothing.
    EXPECT_TRUE(connection->Execute(insert, {QStringLiteral("ok"), QStringLiteral("-12.5")}));
    EXPECT_EQ(AmountCheck::Run(connection), QStringList());

    if (GetParam() != Engine::SQLite)
        return;
    // An older database without the check.
    ASSERT_TRUE(connection->Execute(QStringLiteral("PRAGMA ignore_check_constraints = ON")));
    for (const char* value : {"12abc", "1e308"})
        ASSERT_TRUE(
            connection->Execute(insert, {QString::fromLatin1(value), QString::fromLatin1(value)}));
    // AmountCheck finds both rows and reports them in one line naming the table and the column.
    EXPECT_EQ(
        AmountCheck::Run(connection),
        QStringList{QStringLiteral("USERGL.valueDATA: 2 rows hold a value that is not an amount")});
}

// A write of one row by its key, with period and column code compared
// trimmed, is served by an index instead of a scan of the data set.
TEST_P(StorageRules, KeyWithTrimmedCodesIsServedByAnIndex)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the plan is read from SQLite";
    db::Recordset plan;
    // The update compares period and ColCode through ltrim(rtrim()). Only the first plan row's
    // detail is read, and it must show a search on the two trimmed expressions and on account.
    ASSERT_TRUE(plan.Open(
        db->sql(QStringLiteral("EXPLAIN QUERY PLAN update WEXO.USERGL set valueDATA = 1 where "
                               "leaid = '1' and fiscalyear = 2003 and ltrim(rtrim(period)) = 'A' "
                               "and ltrim(rtrim(ColCode)) = 'BA' and account = 'x'")),
        db->connection()));
    EXPECT_TRUE(plan.Value(QStringLiteral("detail"))
                    .toString()
                    .contains(QStringLiteral("<expr>=? AND <expr>=? AND account=?")))
        << plan.Value(QStringLiteral("detail")).toString().toStdString();
}

// The ledger reads by object code seek it in a new database, before any
// data came in: one account line (which a plan in key order would find by
// walking the whole data set) and the sum over an object-code range.
TEST_P(StorageRules, ObjectCodeReadsSeekTheObjectIndex)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the plan is read from SQLite";
    // Both reads share the five key conditions, whose ? placeholders are bound in the order of
    // key.
    const QString keyConditions = QStringLiteral(
        " from WEXO.USERGL where leaid = ? and fiscalyear = ? and ltrim(rtrim(period)) = ? and "
        "ltrim(rtrim(ColCode)) = ? and fundCODE = ? ");
    const QVariantList key{QStringLiteral("12345"), 2003, QStringLiteral("A"), QStringLiteral("BA"),
                           QStringLiteral("01")};
    // The second read bounds the like pattern '8%' with the range '8' to '9' as well, and the test
    // expects the plan to seek the object index for it.
    const std::pair<QString, QVariantList> reads[] = {
        {QStringLiteral("select *") + keyConditions +
             QStringLiteral("and objectCODE = ? order by leaid, fiscalyear, period, ColCode, "
                            "account"),
         key + QVariantList{QStringLiteral("8011")}},
        {QStringLiteral("select sum(valueDATA), count(*)") + keyConditions +
             QStringLiteral("and objectCODE like ? and objectCODE >= ? and objectCODE < ?"),
         key + QVariantList{QStringLiteral("8%"), QStringLiteral("8"), QStringLiteral("9")}},
    };
    for (const auto& [read, params] : reads) {
        db::Recordset plan;
        ASSERT_TRUE(plan.Open(db->sql(QStringLiteral("EXPLAIN QUERY PLAN ") + read),
                              db->connection(), db::CursorType::ForwardOnly, db::LockType::ReadOnly,
                              params));
        QStringList details;
        for (; !plan.Eof(); plan.MoveNext())
            details.append(plan.Value(QStringLiteral("detail")).toString());
        // details.first() is the outermost step of the plan. It must use the index
        // USERGL_trimmed_object through objectCODE.
        EXPECT_TRUE(details.first().contains(QStringLiteral("USERGL_trimmed_object")) &&
                    details.first().contains(QStringLiteral("objectCODE")))
            << details.join(QStringLiteral("; ")).toStdString();
    }
}

TEST_P(StorageRules, NullValidityBoundsHoldForEveryYear)
{
    // Four catalogue rows are inserted: one with no bounds, one ending 2001, one beginning '2002'
    // stored as text, and one running from 1998 to 2004.
    db->execute(QStringLiteral(
        "insert into WEXO.Validation values ('D', 'OB', '8011', '0000', 'Open', '', null, null)"));
    db->execute(QStringLiteral(
        "insert into WEXO.Validation values ('D', 'OB', '8590', '0000', 'Ended', '', null, 2001)"));
    db->execute(QStringLiteral("insert into WEXO.Validation values ('D', 'OB', '979Z', '0000', "
                               "'Begun', '', '2002', null)"));
    db->execute(QStringLiteral(
        "insert into WEXO.Validation values ('D', 'OB', '9010', '0000', 'Both', '', 1998, 2004)"));
    struct Case
    {
        const char* year;
        QStringList valid;
    };
    // Traced for 1990: 8011 has no bounds and 8590 ends in 2001, which is not before 1990. 979Z
    // begins later, and 9010 begins in 1998, after 1990. For 2003, 8590 has ended and the other
    // three hold. For 2050, only the two rows without an end hold.
    const Case cases[] = {
        {"1990", {"8011", "8590"}},
        {"2001", {"8011", "8590", "9010"}},
        {"2003", {"8011", "9010", "979Z"}},
        {"2050", {"8011", "979Z"}},
    };
    for (const Case& c : cases) {
        db::Recordset rs;
        // The year is compared as quoted text against bounds stored both as numbers and as text.
        ASSERT_TRUE(rs.Open(db->sql(QStringLiteral("select element1 from WEXO.VALIDATION where "
                                                   "(BEGINUSE <= '%1' OR BEGINUSE is null) AND "
                                                   "(ENDUSE >= '%1' OR ENDUSE is null) order by "
                                                   "element1")
                                        .arg(QLatin1String(c.year))),
                            db->connection()));
        QStringList valid;
        for (; !rs.Eof(); rs.MoveNext())
            valid.append(rs.Value(0).toString());
        EXPECT_EQ(valid, c.valid) << c.year;
    }
}

TEST_P(StorageRules, NamesMatchWithoutRegardToCase)
{
    // The table and column names are spelled with one mix of cases on insert and with other mixes
    // on the reads below.
    db->execute(QStringLiteral("insert into wexo.userelement (LEAID, FISCALYEAR, PERIOD, colcode, "
                               "ElementCodes, VALUEdata) values ('12345', 2003, 'A', 'BA', "
                               "'SE.TOTAL', 'x')"));
    EXPECT_EQ(db->value(QStringLiteral("select valueDATA from WEXO.UserElement where "
                                       "elementCODES = 'SE.TOTAL'"))
                  .toString(),
              QStringLiteral("x"));
    db::Recordset rs;
    // Recordset::Value also finds fields by name regardless of case.
    ASSERT_TRUE(
        rs.Open(db->sql(QStringLiteral("select * from Wexo.USERELEMENT")), db->connection()));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Value(QStringLiteral("ValueData")).toString(), QStringLiteral("x"));
    EXPECT_EQ(rs.Value(QStringLiteral("ELEMENTCODES")).toString(), QStringLiteral("SE.TOTAL"));
}

TEST_P(StorageRules, RowIdentityIsEnforced)
{
    insertLedger(QStringLiteral("2003"), QStringLiteral("A"), QStringLiteral("BA"),
                 QStringLiteral("8011"), QStringLiteral("1"));
    // This row has the same leaid, year, period, column code and account as the row above, since
    // the account is the 15-character prefix plus 8011.
    const QString again = db->sql(
        QStringLiteral("insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account) "
                       "values ('12345', 2003, 'A', 'BA', '0100000000000008011')"));
    // Execute gives an empty optional when the statement fails, here because of the duplicate key.
    EXPECT_FALSE(db->connection()->Execute(again).has_value());
}

// On PostgreSQL template statements run through the functions of the roles
// the creation made for this database and schema: reading may not write,
// writing may change the ledger and element rows only. A database without
// the roles or the functions runs none of them, and says how to add them;
// adding them makes it run them again.
TEST_P(StorageRules, TemplateStatementsRunUnderTheRolesOfTheirDatabase)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "roles are the PostgreSQL server's";
    const QString refused = QStringLiteral("refused");
    const auto read = [&](const std::shared_ptr<db::Connection>& connection, const char* sql) {
        return guardedRead(connection, sql);
    };
    const auto write = [&](const std::shared_ptr<db::Connection>& connection, const QString& sql) {
        return guardedWrite(connection, sql);
    };
    // The guard's role names (reader, writer, program, schema) are read from the connection's
    // database.
    const std::optional<db::GuardRoles> roles = db::GuardRoles::of(*db->connection());
    ASSERT_TRUE(roles);
    // This is the login the tests connect as. Guarded statements must leave it as the session's
    // role.
    const QString login = db->value(QStringLiteral("select session_user")).toString();
    // Each call opens a new connection and checks four things: the role a guarded read runs as,
    // the rows a guarded write of USERGL changes, a guarded write of LEA, and the session's own
    // role afterwards.
    const auto runsAs = [&](const QString& reader, const QString& writer) {
        const std::shared_ptr<db::Connection> connection = db->connect();
        EXPECT_EQ(read(connection, "select current_user"), reader);
        // The where clause holds only when the update runs as the writer role. A result of "1"
        // (the ledger row inserted below) shows the write ran under that role and not under the
        // login.
        EXPECT_EQ(write(connection, QStringLiteral("update WEXO.USERGL set importflag = 'X' where "
                                                   "current_user = '%1'")
                                        .arg(roles->writer)),
                  writer);
        // LEA is not among the writable tables, so this write is refused in every state.
        EXPECT_EQ(write(connection, QStringLiteral("update WEXO.LEA set Name = 'Taken'")), refused);
        EXPECT_EQ(db::test::TextRows(connection, QStringLiteral("select current_user")),
                  QList<QStringList>{{login}});
        // When the guard refuses, its first error must contain the command line that adds the
        // roles, built by CreateDbCommand::line with --roles.
        if (reader == refused) {
            ASSERT_FALSE(connection->Errors().isEmpty());
            EXPECT_TRUE(connection->Errors().first().description.contains(
                db::CreateDbCommand::line(qEnvironmentVariable("WEXO_TEST_PG_DSN"), login,
                                          db->owner(), {QStringLiteral("--roles")})))
                << connection->Errors().first().description.toStdString();
        }
    };
    // The one ledger row gives the guarded write its count of 1. The LEA row's name shows at the
    // end that no refused write of LEA ran.
    insertLedger(QStringLiteral("2003"), QStringLiteral("A"), QStringLiteral("BA"),
                 QStringLiteral("8011"), QStringLiteral("1"));
    db->execute(QStringLiteral("insert into WEXO.LEA (leaid, Name) values ('12345', 'Kept')"));
    {
        SCOPED_TRACE("made with the roles");
        runsAs(roles->reader, QStringLiteral("1"));
    }
    // With the write function gone, neither reads nor writes run, not even reads whose function
    // still exists.
    db->execute(QStringLiteral("drop function WEXO.wexo_guarded_write(text, text)"));
    {
        SCOPED_TRACE("without a function");
        runsAs(refused, refused);
    }
    // The functions of the last layout, which walked the statement's plan
    // in the server: the fix is named as that of an earlier version's.
    db->execute(QStringLiteral("create function WEXO.wexo_guarded_write(statement text) returns "
                               "bigint language sql security definer as 'select 1::bigint'"));
    db->execute(
        QStringLiteral("drop function WEXO.wexo_guarded_read(text, boolean, bigint, text)"));
    db->execute(QStringLiteral("create function WEXO.wexo_guarded_read(statement text, shape "
                               "boolean, row_limit bigint) returns setof record language plpgsql "
                               "security definer as 'begin return query execute statement; end'"));
    {
        SCOPED_TRACE("the last layout");
        runsAs(refused, refused);
        const std::shared_ptr<db::Connection> connection = db->connect();
        EXPECT_EQ(read(connection, "select 1"), refused);
        EXPECT_TRUE(connection->Errors().value(0).description.contains(
            QStringLiteral("made by an earlier version of the program")))
            << connection->Errors().value(0).description.toStdString();
    }
    // A function of the older layout, which took the values apart.
    db->execute(QStringLiteral("create function WEXO.wexo_guarded_write(statement text, params "
                               "text[]) returns bigint language sql security definer as "
                               "'select 1::bigint'"));
    // A read of the layout before, which took no bound of the rows to read.
    db->execute(QStringLiteral("create function WEXO.wexo_guarded_read(statement text, shape "
                               "boolean) returns setof record language plpgsql security definer "
                               "as 'begin return query execute statement; end'"));
    {
        SCOPED_TRACE("an older layout");
        runsAs(refused, refused);
    }
    // No login holds the two roles; this one may create roles, and so take
    // them to drop what they own.
    db->execute(QStringLiteral("grant %1, %2 to current_user").arg(roles->reader, roles->writer));
    // drop owned removes what the two roles own and the grants they hold, so that drop role can
    // succeed.
    db->execute(QStringLiteral("drop owned by %1, %2").arg(roles->reader, roles->writer));
    db->execute(QStringLiteral("drop role %1, %2").arg(roles->reader, roles->writer));
    {
        SCOPED_TRACE("made before them");
        runsAs(refused, refused);
    }
    SchemaOptions created = options();
    created.ownerPrefix = db->owner();
    // AddGuardRoles gets the test database's owner prefix, so it adds the roles and functions in
    // that schema. Afterwards reads and writes run under the roles again.
    ASSERT_TRUE(DatabaseCreator::AddGuardRoles(*db->connection(), created))
        << db->connection()->Errors().value(0).description.toStdString();
    {
        SCOPED_TRACE("the roles added");
        runsAs(roles->reader, QStringLiteral("1"));
    }
    // The older functions are gone; the guard's roles may create no
    // temporary object, the program's role may.
    EXPECT_EQ(db->value(QStringLiteral("select coalesce(to_regprocedure('WEXO.wexo_guarded_write("
                                       "text, text[])')::text, '') || coalesce(to_regprocedure("
                                       "'WEXO.wexo_guarded_read(text, boolean)')::text, '') || "
                                       "coalesce(to_regprocedure('WEXO.wexo_guarded_write(text)')"
                                       "::text, '') || coalesce(to_regprocedure('WEXO."
                                       "wexo_guarded_read(text, boolean, bigint)')::text, '')"))
                  .toString(),
              QString());
    // The TEMP privilege of each role is concatenated in the order reader, writer, program.
    EXPECT_EQ(db->value(QStringLiteral(
                            "select has_database_privilege('%1', current_database(), 'TEMP')::text "
                            "|| has_database_privilege('%2', current_database(), 'TEMP')::text || "
                            "has_database_privilege('%3', current_database(), 'TEMP')::text")
                            .arg(roles->reader, roles->writer, roles->program))
                  .toString(),
              QStringLiteral("falsefalsetrue"));
    // The name still reads Kept, so no refused write of LEA ran in any of the states.
    EXPECT_EQ(db->value(QStringLiteral("select Name from WEXO.LEA")).toString(),
              QStringLiteral("Kept"));
}

// On a shared server an officer's login holds the program's role and so
// only what the program does: it may not act as the roles that own the
// guard's functions (which could make them other functions and stop every
// officer's template statements), nor change the tables the program only
// reads (the check catalogue, the forms, the counties, the version, the
// state's data), nor delete an LEA; its template statements run through the
// guard. A database set up by the last version, whose program's role held
// the guard's roles and every right on every table, gets the same rights
// from --roles, and the officer's statements run through the guard again.
TEST_P(StorageRules, AnOfficerHoldsOnlyWhatTheProgramDoes)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "roles are the PostgreSQL server's";
    const std::optional<db::GuardRoles> roles = db::GuardRoles::of(*db->connection());
    ASSERT_TRUE(roles);
    // One TRC row and one LEA row are inserted; every rolled-back statement below must leave them
    // in place.
    db->execute(QStringLiteral("insert into WEXO.TRC (TRCID, LEATYPE, PERIOD, COLCODE, "
                               "fiscalyear) values ('GL-1', 'D', 'A', 'BA', 2003)"));
    db->execute(QStringLiteral("insert into WEXO.LEA (leaid, Name) values ('12345', 'Kept')"));
    // OfficerLogin provides a second login, named fo_officer, whose connections are opened through
    // officer.connect().
    const db::test::OfficerLogin officer(db->connection(), QStringLiteral("fo_officer"));
    // The function signatures go through db->sql, so the ALTER and REVOKE statements name them as
    // this database knows them.
    const QString read = db->sql(QStringLiteral("wexo.wexo_guarded_read(text, boolean, bigint, "
                                                "text)"));
    const QString write = db->sql(QStringLiteral("wexo.wexo_guarded_write(text, text)"));
    // Each statement in a transaction of its own, rolled back: what ran.
    const auto ran = [&](const std::shared_ptr<db::Connection>& connection,
                         const QStringList& statements) {
        // Each statement is rolled back after it runs, so every statement in a list meets the same
        // data, and a delete in one cannot change whether a later one succeeds.
        QStringList done;
        for (const QString& statement : statements) {
            EXPECT_TRUE(connection->BeginTrans());
            if (connection->Execute(db->sql(statement)))
                done.append(statement);
            connection->RollbackTrans();
        }
        return done;
    };
    // None of these may run for the officer: taking the guard's roles, making the guard's
    // functions run as the caller, writing the read-only tables, deleting an LEA, or truncating
    // the ledger.
    const QStringList taken{
        QStringLiteral("SET ROLE ") + roles->reader,
        QStringLiteral("SET ROLE ") + roles->writer,
        QStringLiteral("ALTER FUNCTION %1 SECURITY INVOKER").arg(read),
        QStringLiteral("ALTER FUNCTION %1 SECURITY INVOKER").arg(write),
        QStringLiteral("delete from WEXO.TRC"),
        QStringLiteral("update WEXO.TRC set PHASE = 'x'"),
        QStringLiteral("insert into WEXO.TRC (TRCID, LEATYPE, PERIOD, COLCODE, fiscalyear) "
                       "values ('X', 'D', 'A', 'BA', 2003)"),
        QStringLiteral("update WEXO.VERSION set VersionNumber = 'x'"),
        QStringLiteral("delete from WEXO.FORM"),
        QStringLiteral("delete from WEXO.FORMDEPENDENCY"),
        QStringLiteral("insert into WEXO.COUNTY (CCode) values ('99')"),
        QStringLiteral("delete from WEXO.STATEGL"),
        QStringLiteral("update WEXO.STATEELEMENT set valueDATA = 'x'"),
        QStringLiteral("delete from WEXO.LEA"),
        QStringLiteral("truncate WEXO.USERGL"),
    };
    // What the program runs on the tables it writes.
    const QStringList kept{
        QStringLiteral("delete from WEXO.USERGL where leaid = '12345'"),
        QStringLiteral("update WEXO.USERELEMENT set valueDATA = 'x' where leaid = '12345'"),
        QStringLiteral("delete from WEXO.EXPLANATION where leaid = '12345'"),
        QStringLiteral("delete from WEXO.TRCLOG where leaid = '12345'"),
        QStringLiteral("delete from WEXO.IMPORTLOG where leaid = '12345'"),
        QStringLiteral("delete from WEXO.VALIDATION"),
        QStringLiteral("update WEXO.LEA set Name = 'Changed' where leaid = '12345'"),
        QStringLiteral("insert into WEXO.LEA (leaid, Name) values ('12346', 'New')"),
    };
    const auto holdsOnlyWhatTheProgramDoes = [&] {
        const std::shared_ptr<db::Connection> connection = officer.connect();
        // ran gives back the statements that succeeded. An empty list means every statement was
        // refused, and a list equal to the input means every statement ran.
        EXPECT_EQ(ran(connection, taken), QStringList());
        EXPECT_EQ(ran(connection, kept), kept);
        EXPECT_EQ(guardedRead(connection, "select current_user"), roles->reader);
        // A guarded write that matches no row gives "0", which shows the guard ran the statement
        // rather than refusing it.
        EXPECT_EQ(guardedWrite(connection, QStringLiteral("update WEXO.USERELEMENT set valueDATA "
                                                          "= 'y' where leaid = 'none'")),
                  QStringLiteral("0"));
    };
    {
        SCOPED_TRACE("made by this version");
        holdsOnlyWhatTheProgramDoes();
    }
    // The last version's rights: the program's role held both roles of the
    // guard, which the functions' grants stood for, and every right on
    // every table.
    db->execute(QStringLiteral("revoke execute on function %1, %2 from %3")
                    .arg(read, write, roles->program));
    db->execute(
        QStringLiteral("grant %1, %2 to %3").arg(roles->reader, roles->writer, roles->program));
    db->execute(QStringLiteral("grant select, insert, update, delete on all tables in schema %1 to "
                               "%2")
                    .arg(roles->schema, roles->program));
    {
        SCOPED_TRACE("as the last version set it up");
        const std::shared_ptr<db::Connection> connection = officer.connect();
        // In that state the officer can take the reader role and delete from TRC (entries 0 and 4
        // of taken), and the guard runs no read at all.
        EXPECT_EQ(ran(connection, {taken.at(0), taken.at(4)}),
                  (QStringList{taken.at(0), taken.at(4)}));
        // No function runs while a login may act as its owner.
        EXPECT_EQ(guardedRead(connection, "select 1"), QStringLiteral("refused"));
    }
    SchemaOptions created = options();
    created.ownerPrefix = db->owner();
    // Here AddGuardRoles returns GuardStep::Done and must take the extra rights away, leaving the
    // officer with only the program's rights again.
    const std::optional<DatabaseCreator::GuardStep> step =
        DatabaseCreator::AddGuardRoles(*db->connection(), created);
    ASSERT_TRUE(step) << db->connection()->Errors().value(0).description.toStdString();
    EXPECT_EQ(*step, DatabaseCreator::GuardStep::Done);
    {
        SCOPED_TRACE("after --roles");
        holdsOnlyWhatTheProgramDoes();
    }
    // The single TRC row and the kept name show that every statement ran inside a transaction that
    // was rolled back.
    EXPECT_EQ(db->value(QStringLiteral("select count(*) from WEXO.TRC")).toInt(), 1);
    EXPECT_EQ(db->value(QStringLiteral("select Name from WEXO.LEA")).toString(),
              QStringLiteral("Kept"));
}

// On PostgreSQL the database lets an element value hold a number of at
// most 1,000 digits and points in a row, with an exponent of at most three
// digits after it, whoever writes it (the program's login, a template's
// EXECUTE), as the program's own rule has it: the count of a template
// statement's numeric work relies on it. A database of the last version
// runs no template statement until --roles makes the check, which first
// names a stored value past it.
TEST_P(StorageRules, AnElementValueHoldsANumberOfAtMostAThousandDigits)
{
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "the count that relies on it is PostgreSQL's";
    // For each text, fits must agree with both checks: ElementNumber::pastBound gives empty text,
    // and inserts into USERELEMENT and STATEELEMENT succeed. For example, 999 nines, x, 999 nines
    // fits because the x breaks the run of digits. 500 ones, a point and 500 twos make 1001 digits
    // and points in a row. 1e1000 and 1E-0999 have four exponent digits, while "1 e1000" fits
    // because a blank separates the number from the letter.
    const struct
    {
        QString text;
        bool fits;
    } texts[] = {
        {QString(), true},
        {QStringLiteral(" -0.0325675 "), true},
        {QString(1000, u'9'), true},
        {QString(999, u'9') + u'x' + QString(999, u'9'), true},
        {QStringLiteral("Budget 2003-04: 1,234,567.89 ").repeated(1000), true},
        {QStringLiteral("1.5e999"), true},
        {QStringLiteral("1E+999"), true},
        {QStringLiteral("E12345"), true},
        {QStringLiteral("1 e1000"), true},
        {QString(1001, u'9'), false},
        {QString(500, u'1') + u'.' + QString(500, u'2'), false},
        {QStringLiteral("1e1000"), false},
        {QStringLiteral("1E-0999"), false},
        {QStringLiteral("rate 7e1234 or so"), false},
        {QStringLiteral(".e1000"), false},
    };
    // row numbers each text's element code (E.0, E.1, …), so no two inserts share a key. E.0 holds
    // the empty text that the updates below change.
    int row = 0;
    for (const auto& [text, fits] : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        EXPECT_EQ(ElementNumber::pastBound(text).isEmpty(), fits);
        for (const char* table : {"USERELEMENT", "STATEELEMENT"}) {
            const std::optional<int> stored = db->connection()->Execute(
                db->sql(QStringLiteral("insert into WEXO.%1 (leaid, fiscalyear, period, ColCode, "
                                       "elementCODES, valueDATA) values ('12345', 2003, 'A', "
                                       "'BA', 'E.%2', ?)")
                            .arg(QString::fromLatin1(table))
                            .arg(row)),
                {text});
            EXPECT_EQ(stored.has_value(), fits) << table;
        }
        ++row;
    }
    // The check reads no text longer than 32 times the longest the program
    // stores, and refuses it.
    for (const qsizetype length :
         {db::ElementNumberBound::Length, db::ElementNumberBound::Length + 1})
        EXPECT_EQ(db->connection()
                      ->Execute(db->sql(QStringLiteral("update WEXO.USERELEMENT set valueDATA = "
                                                       "? where elementCODES = 'E.0'")),
                                {QString(length, u'x')})
                      .value_or(-1),
                  length == db::ElementNumberBound::Length ? 1 : -1);
    // A fresh connection sends both updates through the guard: 1.5e999 fits and changes E.0, while
    // 1e1000 is refused there too.
    const std::shared_ptr<db::Connection> connection = db->connect();
    EXPECT_EQ(guardedWrite(connection, QStringLiteral("update WEXO.USERELEMENT set valueDATA = "
                                                      "'1.5e999' where elementCODES = 'E.0'")),
              QStringLiteral("1"));
    EXPECT_EQ(guardedWrite(connection, QStringLiteral("update WEXO.USERELEMENT set valueDATA = "
                                                      "'1e1000' where elementCODES = 'E.0'")),
              QStringLiteral("refused"));
    // As the last version made it.
    db->execute(QStringLiteral("alter table WEXO.USERELEMENT drop constraint %1")
                    .arg(db::ElementNumberBound::ConstraintName()));
    // With the bound's constraint dropped, this row stores a value whose exponent has six digits,
    // past the bound.
    db->execute(QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, "
                               "ColCode, elementCODES, valueDATA) values ('12346', 2003, 'A', "
                               "'BA', 'E.PAST', '1e131071')"));
    // The --roles command line for this DSN, login and owner, which the guard must name when it
    // refuses a read.
    const QString fix =
        db::CreateDbCommand::line(qEnvironmentVariable("WEXO_TEST_PG_DSN"),
                                  db->value(QStringLiteral("select session_user")).toString(),
                                  db->owner(), {QStringLiteral("--roles")});
    {
        const std::shared_ptr<db::Connection> last = db->connect();
        EXPECT_EQ(guardedRead(last, "select 1"), QStringLiteral("refused"));
        EXPECT_TRUE(last->Errors().value(0).description.contains(fix))
            << last->Errors().value(0).description.toStdString();
    }
    SchemaOptions created = options();
    created.ownerPrefix = db->owner();
    // AddGuardRoles refuses while the row is stored. Its error must name the table, count the
    // rows, and give the first row's key.
    EXPECT_FALSE(DatabaseCreator::AddGuardRoles(*db->connection(), created));
    const QString refusal = db->connection()->Errors().value(0).description;
    EXPECT_TRUE(refusal.contains(QStringLiteral("Stored values of USERELEMENT that hold a "
                                                "number longer than an element value may hold")) &&
                refusal.contains(QStringLiteral("1,048,576 characters: 1, the first")) &&
                refusal.contains(QStringLiteral("LEA 12346, fiscal year 2003, period A, column "
                                                "code BA, element E.PAST")))
        << refusal.toStdString();
    // Once the row is deleted, AddGuardRoles succeeds. Guarded reads then run again, and 1e1000 is
    // refused once more.
    db->execute(QStringLiteral("delete from WEXO.USERELEMENT where elementCODES = 'E.PAST'"));
    ASSERT_TRUE(DatabaseCreator::AddGuardRoles(*db->connection(), created))
        << db->connection()->Errors().value(0).description.toStdString();
    EXPECT_EQ(guardedRead(db->connect(), "select 1"), QStringLiteral("1"));
    EXPECT_EQ(guardedWrite(db->connect(), QStringLiteral("update WEXO.USERELEMENT set valueDATA "
                                                         "= '1e1000' where elementCODES = 'E.0'")),
              QStringLiteral("refused"));
}

// Runs every StorageRules test on both engines and names each instance through engineName.
INSTANTIATE_TEST_SUITE_P(Engines, StorageRules,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });

class SampleDatabase : public StorageRules
{
protected:
    // Returns default SchemaOptions without switching sampleRows off, and the tests below expect
    // the shipped rows in the database.
    SchemaOptions options() const override { return {}; }
};

TEST_P(SampleDatabase, HoldsTheReferenceRows)
{
    EXPECT_EQ(db->value(QStringLiteral("select VersionNumber from WEXO.VERSION")).toString(),
              QStringLiteral("2002_1"));
    // Queries every table the schema defines; the counts themselves are not checked.
    for (const TableDefinition& table : DatabaseSchema::tables())
        db->value(QStringLiteral("select count(*) from WEXO.") + table.name);
    EXPECT_EQ(db->value(QStringLiteral("select CntyName from WEXO.County c, WEXO.LEA l where "
                                       "c.CCode = l.CCode and l.LEAID = '12345'"))
                  .toString(),
              QStringLiteral("Marrow"));
    // The shipped rows hold three LEAs of type D in county 12.
    EXPECT_EQ(count(QStringLiteral("WEXO.LEA where CCode = '12' and LEAType = 'D'")), 3);
    EXPECT_GT(count(QStringLiteral("WEXO.VALIDATION where BEGINUSE is null and ENDUSE is null")),
              0);
    EXPECT_EQ(db->value(QStringLiteral("select sum(valueDATA) from WEXO.STATEGL where leaid = "
                                       "'12345' and fiscalyear = 2001 and objectCODE = '9791'"))
                  .toDouble(),
              1538250.5);
    EXPECT_EQ(db->value(QStringLiteral("select FiscalYear from WEXO.FORM")), QVariant());
}

INSTANTIATE_TEST_SUITE_P(Engines, SampleDatabase,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });

class WithoutFormFiscalYear : public StorageRules
{
protected:
    SchemaOptions options() const override
    {
        SchemaOptions o;
        o.formFiscalYear = false;
        return o;
    }
};

TEST_P(WithoutFormFiscalYear, LeavesTheColumnOutOfTheThreeTables)
{
    // A select of FiscalYear must fail to open in each of the three tables, which shows the column
    // was left out.
    for (const char* table : {"FORM", "FORMDEPENDENCY", "TRC"}) {
        db::Recordset rs;
        EXPECT_FALSE(
            rs.Open(db->sql(QStringLiteral("select FiscalYear from WEXO.") + QLatin1String(table)),
                    db->connection()))
            << table;
    }
    // Only formFiscalYear is switched off and sampleRows keeps its default, so LEA holds the 9
    // shipped rows.
    EXPECT_EQ(count(QStringLiteral("WEXO.LEA")), 9);
}

INSTANTIATE_TEST_SUITE_P(Engines, WithoutFormFiscalYear,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });

TEST(DatabaseCreation, RefusesAnExistingFileAndAMalformedPrefix)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.sqlite"));
    // The first creation makes the file, and its connection is closed at once. A second creation
    // on the same path throws and must leave the file in place.
    DatabaseCreator::CreateSqliteFile(path, {})->Close();
    EXPECT_THROW(DatabaseCreator::CreateSqliteFile(path, {}), RuntimeError);
    EXPECT_TRUE(QFileInfo::exists(path)) << "a refused creation must not remove the database";

    SchemaOptions badOwner;
    // An owner prefix that holds more than a plain name makes the creation throw RuntimeError.
    badOwner.ownerPrefix = QStringLiteral("WEXO;DROP TABLE X;--.");
    EXPECT_THROW(
        DatabaseCreator::CreateSqliteFile(dir.filePath(QStringLiteral("b.sqlite")), badOwner),
        RuntimeError);
}

// The data is the user's: a new database file and the folder made for it
// are readable by their user only.
TEST(DatabaseCreation, NewFileAndFolderAreTheUsersOnly)
{
    QTemporaryDir scratch;
    const QString folder = scratch.filePath(QStringLiteral("new"));
    const QString path = folder + QStringLiteral("/db.sqlite");
    SchemaOptions options;
    options.sampleRows = false;
    // The folder "new" does not exist before this call; creating the file also makes the folder.
    DatabaseCreator::CreateSqliteFile(path, options)->Close();
    using std::filesystem::perms;
    // The file must allow only owner read and write, and the folder only owner read, write and
    // execute.
    EXPECT_EQ(std::filesystem::status(path.toStdString()).permissions(),
              perms::owner_read | perms::owner_write);
    EXPECT_EQ(std::filesystem::status(folder.toStdString()).permissions(), perms::owner_all);
}

TEST(DatabaseCreation, EmbeddedDatabaseIsWhereTheConnectionLooks)
{
    const QString name = QStringLiteral("h3createtest");
    // This creates the embedded database under name. The later call with false as its last
    // argument must throw because the database then exists.
    DatabaseCreator::CreateEmbedded(name, {}, true)->Close();
    std::shared_ptr<db::Connection> connection = db::Connection::Create();
    // Opens the embedded database through a connection string whose Data Source is the name given
    // at creation.
    ASSERT_TRUE(connection->Open(QStringLiteral("Provider=MSDASQL.1;Persist Security "
                                                "Info=False;Data Source=") +
                                     name,
                                 QStringLiteral("DOVIZARE"), QStringLiteral("QURT")));
    // The owner prefix lets table names such as WEXO.VERSION resolve on this connection.
    connection->SetOwnerPrefix(QStringLiteral("WEXO."));
    db::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("select VersionNumber from WEXO.VERSION"), connection));
    EXPECT_EQ(rs.Value(0).toString(), QStringLiteral("2002_1"));
    // The recordset and the connection are closed before the second creation attempt and before
    // the file is removed.
    rs.Close();
    connection->Close();
    EXPECT_THROW(DatabaseCreator::CreateEmbedded(name, {}, false), RuntimeError);
    // Deletes the file at EmbeddedDatabasePath, so the name is free when the test runs again.
    QFile::remove(db::Connection::EmbeddedDatabasePath(name));
}

} // namespace
