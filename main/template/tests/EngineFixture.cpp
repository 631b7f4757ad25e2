/*
 * Sets up the fixtures the template engine's tests run on, plus the helpers they share. setContext
 * fills the application state with one fixed LEA, county, period, title and version, so
 * placeholders resolve to known text in both fixtures. BookFixture wires the engine to an
 * in-memory book only. DatabaseFixture::SetUp builds a test database for each engine, then creates
 * the database object and the engine in that order, since each is built from the one before. The
 * add helpers insert rows into the data set, and the counting helpers read session state back for
 * assertions.
 */
#include "EngineFixture.h"

namespace wexo::tmpl::test {

namespace {

void setContext(shell::AppState& state)
{
    state.CurrentLEA = QStringLiteral("12345");
    state.CurrentLEAName = QStringLiteral("Brightwater Unified School District");
    state.CurrentLEAType = QStringLiteral("D");
    state.CurrentCounty = QStringLiteral("12");
    state.CurrentCountyName = QStringLiteral("Marrow");
    state.CurrentPeriod = QStringLiteral("BS1");
    state.CurrentActualsColCode = QStringLiteral("BE");
    state.CurrentAdoptionType = QStringLiteral("S");
    state.InterimFY = QStringLiteral("2003");
    state.BudgetPeriodUsed = QStringLiteral("BS1");
    state.AppVersion = QStringLiteral("1.2.3");
    state.AppTitle = QStringLiteral("Wexo");
}

} // namespace

BookFixture::BookFixture()
{
    setContext(state);
    engine.setF1Book(&book);
    engine.setFormAbbr(QStringLiteral("01CS"));
    engine.setFund(QStringLiteral("01"));
    engine.setFundName(QStringLiteral("General Fund"));
}

void DatabaseFixture::SetUp()
{
    // The skip comes before anything is built, so a skipped test leaves database, db and engine
    // null.
    if (!schema::TestDatabase::available(GetParam()))
        GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
    database = std::make_unique<schema::TestDatabase>(GetParam(), options);
    setContext(state);
    // The owner comes from the database just made, so the owner prefix that templates receive is
    // that database's own.
    state.DBOwner = database->owner();
    db = std::make_unique<shell::Wexodb>(state);
    db->setDBConnection(database->connection());
    engine = std::make_unique<F1BookHandler>(state, *db);
    engine->setF1Book(&book);
    engine->setFormAbbr(QStringLiteral("01CS"));
    engine->setFund(QStringLiteral("01"));
}

void DatabaseFixture::addGL(const QString& fund, const QString& resource, const QString& object,
                            const QString& amount, const QString& colCode)
{
    // Fixed zero segments pad the account: fund "01", resource "0000" and object "8011" give
    // "0100000000000008011", 19 characters.
    const QString account = fund + resource + QStringLiteral("0") + QStringLiteral("0000") +
                            QStringLiteral("0000") + object;
    // The amount is pasted unquoted, so it must be a numeric literal; every other value is pasted
    // inside quotes.
    database->execute(database->sql(
        QStringLiteral("insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account, "
                       "fundCODE, resourceCODE, projectyear, goalCODE, functionCODE, objectCODE, "
                       "valueDATA, importflag) values ('12345', 2003, 'BS1', '%1', '%2', '%3', "
                       "'%4', '0', '0000', '0000', '%5', %6, 'I')")
            .arg(colCode, account, fund, resource, object, amount)));
}

void DatabaseFixture::addElement(const QString& code, const QString& value)
{
    database->execute(database->sql(
        QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                       "elementCODES, valueDATA) values ('12345', 2003, 'BS1', 'BB', '%1', '%2')")
            .arg(code, value)));
}

void DatabaseFixture::addReachingFunctions()
{
    // SQLite gets no functions or table here, so tests that call them must be limited to
    // PostgreSQL.
    if (GetParam() != schema::TestDatabase::Engine::PostgreSQL)
        return;
    for (const char* function : {
             "create function WEXO.hf_lock() returns integer language sql as "
             "'select pg_advisory_lock(4242); select 1'",
             "create function WEXO.hf_write() returns integer language sql as "
             "'update WEXO.LEA set Name = ''Taken''; select 1'",
             "create function WEXO.hf_end(integer) returns boolean language sql as "
             "'select pg_terminate_backend($1)'",
             "create table WEXO.hf_secret (word varchar(10))",
         })
        database->execute(QString::fromLatin1(function));
}

int DatabaseFixture::sessionLocks()
{
    // The count covers advisory locks held by the session that runs this query, matched through
    // pg_backend_pid.
    return database
        ->value(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and "
                               "pid = pg_backend_pid()"))
        .toInt();
}

int DatabaseFixture::preparedStatements()
{
    // On SQLite the count is 0 without any query.
    if (GetParam() != schema::TestDatabase::Engine::PostgreSQL)
        return 0;
    // from_sql keeps only statements made by an SQL PREPARE, not those the client library prepares
    // through the protocol.
    return database
        ->value(
            QStringLiteral("select count(*) from pg_catalog.pg_prepared_statements where from_sql"))
        .toInt();
}

std::string engineTestName(const ::testing::TestParamInfo<schema::TestDatabase::Engine>& info)
{
    return db::test::engineName(info.param);
}

QString numberedTerms(const QString& term, int count, const QString& joint)
{
    QStringList items;
    // The term is copied first because replace changes its string: numberedTerms("a%i", 3, " + ")
    // gives "a1 + a2 + a3", and a count of 0 gives an empty string.
    for (int i = 1; i <= count; ++i)
        items.append(QString(term).replace(QStringLiteral("%i"), QString::number(i)));
    return items.join(joint);
}

} // namespace wexo::tmpl::test
