/*
 * Tests the program's database object. KeyStringB's condition text is checked for a table of
 * fiscal year, column code, LEA, period and alias cases, with no database. GetForm and
 * GetRecordset are checked against a test database on SQLite and on PostgreSQL, each engine
 * skipped when unavailable. Two more tests check that destroying the object closes a connection
 * another holder shares, and that a new object starts with an unopened connection and a recordset.
 * Every engine test calls open first, which builds the database and points the shared state and
 * the object at it.
 */
#include "main/shell/Wexodb.h"

#include "TestWindows.h"
#include "db/tests/TestDatabase.h"
#include "main/shell/AppState.h"
#include "util/WexodBU.h"

#include <gtest/gtest.h>

using namespace wexo;
using namespace wexo::shell;
using schema::TestDatabase;

namespace {

// One KeyStringB case: its test name, the arguments passed and the exact text expected, trailing
// and doubled spaces included.
struct KeyCase
{
    const char* name;
    QString FY, ColCode, LEA, Period, alias;
    QString expected;
};

class KeyStringBTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KeyStringBTest, BuildsTheAliasedConditions)
{
    AppState state;
    // These fill in for a case that leaves LEA or Period empty: the first case passes LEA "" and
    // expects leaid = '12345' and period 'A'.
    state.CurrentLEA = QStringLiteral("12345");
    state.CurrentPeriod = QStringLiteral("A");
    Wexodb db(state);
    const KeyCase& c = GetParam();
    // The first argument is passed empty in every case.
    EXPECT_EQ(db.KeyStringB(QString(), c.FY, c.ColCode, c.LEA, c.Period, c.alias), c.expected);
}

// The expected texts show the rules: a column code holding a comparison is added raw in
// parentheses after two spaces, a % or _ turns = into like, and a quote inside a value is doubled.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyStringBTest,
    ::testing::Values(
        KeyCase{"CurrentLEAAndPeriod", "2003", "BB", "", "", "U1.",
                "U1.leaid = '12345' and U1.fiscalyear = '2003' and ltrim(rtrim(U1.period)) = "
                "'A' and ltrim(rtrim(U1.ColCode)) = 'BB' "},
        KeyCase{"GivenLEAAndPeriodWithoutAlias", "2004", "IP", "31410", "I2", "",
                "leaid = '31410' and fiscalyear = '2004' and ltrim(rtrim(period)) = 'I2' and "
                "ltrim(rtrim(ColCode)) = 'IP' "},
        KeyCase{"ColumnNamingValueIsRawWithoutAlias", "2003", "U1.COLCODE = U2.COLCODE", "", "",
                "U2.",
                "U2.leaid = '12345' and U2.fiscalyear = '2003' and ltrim(rtrim(U2.period)) = "
                "'A'  and (U1.COLCODE = U2.COLCODE)"},
        KeyCase{"PatternsGiveLike", "20%", "B_", "123%", "", "U1.",
                "U1.leaid like '123%' and U1.fiscalyear like '20%' and ltrim(rtrim(U1.period)) = "
                "'A' and ltrim(rtrim(U1.ColCode)) like 'B_' "},
        KeyCase{"QuotesStayInsideTheLiteral", "2003", "BB", "12'34", "", "U1.",
                "U1.leaid = '12''34' and U1.fiscalyear = '2003' and ltrim(rtrim(U1.period)) = "
                "'A' and ltrim(rtrim(U1.ColCode)) = 'BB' "}),
    [](const auto& info) { return std::string(info.param.name); });

class WexodbTest : public ::testing::TestWithParam<TestDatabase::Engine>
{
protected:
    void SetUp() override
    {
        // Skips whenever the parameter's engine has no test database available; the message names
        // the PostgreSQL data source variable whatever the engine.
        if (!TestDatabase::available(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
    }

    // A database, and the program's object on its connection.
    void open(schema::SchemaOptions options = {})
    {
        // The owner goes into the state before the Wexodb is built on it, and the object's own
        // connection is then replaced by the test database's.
        database = std::make_unique<TestDatabase>(GetParam(), options);
        state.DBOwner = database->owner();
        db = std::make_unique<Wexodb>(state);
        db->setDBConnection(database->connection());
    }

    void addForm(const QString& form, const QString& description, const QString& year)
    {
        // Builds the insert by substituting text: form and description are quoted, while the year
        // goes in as a bare number.
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.FORM (Form, Description, FiscalYear) values ('%1', "
                           "'%2', %3)")
                .arg(form, description, year)));
    }

    AppState state;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<Wexodb> db;
};

TEST_P(WexodbTest, GetFormTakesTheReleaseBudgetYearWhateverTheCurrentYears)
{
    open();
    addForm(QStringLiteral("CEFB"), QStringLiteral("Ending balance 2003"), QStringLiteral("2003"));
    addForm(QStringLiteral("CEFB"), QStringLiteral("Ending balance 2004"), QStringLiteral("2004"));
    // Both current years are 2004, yet the expectations below ask for the 2003 row, so GetForm's
    // year condition must not follow BudgetFY or InterimFY.
    state.BudgetFY = QStringLiteral("2004");
    state.InterimFY = QStringLiteral("2004");

    state.blnFiscalYearExists = true;
    EXPECT_EQ(db->GetForm(QStringLiteral("CEFB")), QStringLiteral("Ending balance 2003"));
    // A LIKE pattern for the form and a column name as the second argument return that column of
    // the matching 2003 row.
    EXPECT_EQ(db->GetForm(QStringLiteral("CE%"), QStringLiteral("FiscalYear")),
              QStringLiteral("2003"));
}

TEST_P(WexodbTest, GetFormWithoutTheFiscalYearColumnHasNoYearCondition)
{
    schema::SchemaOptions options;
    options.formFiscalYear = false;
    open(options);
    database->execute(database->sql(
        QStringLiteral("insert into WEXO.FORM (Form, Description) values ('CEFB', 'Balance')")));
    // The flag is set to match a schema built without Form's FiscalYear column.
    state.blnFiscalYearExists = false;
    EXPECT_EQ(db->GetForm(QStringLiteral("CEFB")), QStringLiteral("Balance"));
}

TEST_P(WexodbTest, GetRecordsetKnowsItsCountAndStandsOnTheFirstRow)
{
    open();
    const auto rows = db->GetRecordset(
        database->sql(QStringLiteral("select * from WEXO.LEA where CCode = '12' order by LEAID")));
    ASSERT_TRUE(rows->IsOpen());
    // The test data is expected to hold four LEAs in county 12, the lowest being 12100, on which
    // the recordset must stand.
    EXPECT_EQ(rows->RecordCount(), 4);
    EXPECT_FALSE(rows->Eof());
    EXPECT_EQ(rows->Value(QStringLiteral("LEAID")).toString(), QStringLiteral("12100"));

    const auto none = db->GetRecordsetA(
        database->sql(QStringLiteral("select * from WEXO.LEA where CCode = '99'")), 0, 3, 1);
    ASSERT_TRUE(none->IsOpen());
    // An empty result still opens, reports Eof at once and counts 0 records.
    EXPECT_TRUE(none->Eof());
    EXPECT_EQ(none->RecordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, WexodbTest,
                         ::testing::Values(TestDatabase::Engine::SQLite,
                                           TestDatabase::Engine::PostgreSQL),
                         [](const auto& info) { return db::test::engineName(info.param); });

// Closing does not depend on the engine: SQLite is enough.
TEST(WexodbRelease, ClosesTheConnectionOfEveryHolder)
{
    // The library holds the same connection object db handed out; resetting db must close it even
    // though the library still holds it.
    const TestDatabase database(TestDatabase::Engine::SQLite);
    AppState state;
    auto db = std::make_unique<Wexodb>(state);
    db->setDBConnection(database.connection());
    WexodBU library;
    library.setDBConnection(db->DBConnection());
    db.reset();
    EXPECT_FALSE(library.DBConnection()->IsOpen());
}

TEST(WexodbConstruction, MakesAnUnopenedConnectionOfItsOwn)
{
    AppState state;
    const Wexodb db(state);
    // Before any setDBConnection the object already has a connection object, unopened, and a
    // recordset.
    ASSERT_TRUE(db.DBConnection());
    EXPECT_FALSE(db.DBConnection()->IsOpen());
    EXPECT_TRUE(db.DBRecordset());
}

} // namespace
