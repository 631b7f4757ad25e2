/*
 * Builds a test database for one engine with the program's tables and wires the program's services
 * to it. create makes the database, opens a setup connection and creates the tables under the
 * fixture's owner prefix without sample rows. connect gives each test its own connection,
 * variables, WexodBU and WexoUtilities, all linked together. ServiceTest::SetUp chains the two and
 * skips the test when no database can be had.
 */
#include "ServiceDatabase.h"

#include "db/DatabaseCreator.h"

namespace wexo::test {

std::unique_ptr<ServiceDatabase> ServiceDatabase::create(TestEngine engine, QString& skipReason)
{
    std::unique_ptr<ServiceDatabase> result(new ServiceDatabase);
    bool failed = false;
    result->m_database = db::test::TestDatabase::create(engine, skipReason, failed);
    // A missing engine only skips, but when TestDatabase::create reports a failure the test is
    // marked failed as well.
    if (failed)
        ADD_FAILURE() << skipReason.toStdString();
    if (!result->m_database)
        return nullptr;
    result->m_connection = result->m_database->connect();
    schema::SchemaOptions options;
    options.ownerPrefix = result->prefix();
    options.sampleRows = false;
    // If the tables cannot be created the test fails, with the first connection error as its
    // reason.
    if (!schema::DatabaseCreator::Create(*result->m_connection, options)) {
        skipReason = QStringLiteral("cannot create the tables: ") +
                     result->m_connection->Errors().value(0).description;
        ADD_FAILURE() << skipReason.toStdString();
        return nullptr;
    }
    return result;
}

LinkedServices ServiceDatabase::connect(const QString& user) const
{
    LinkedServices program;
    program.connection = m_database->connect();
    program.vars = std::make_shared<WexoVars>();
    program.vars->setDBOwner(prefix());
    // LEA 12345, period A and the years 2003, 2002 and 2003 match the rows the recalculation
    // fixtures write.
    program.vars->setCurrentLEA(QStringLiteral("12345"));
    program.vars->setCurrentPeriod(QStringLiteral("A"));
    program.vars->setBudgetFY(QStringLiteral("2003"));
    program.vars->setActualsFY(QStringLiteral("2002"));
    program.vars->setInterimFY(QStringLiteral("2003"));
    program.vars->setCurrentUser(user);
    program.dbu = std::make_shared<WexodBU>();
    program.utils = std::make_shared<WexoUtilities>();
    // The links run both ways: the utilities reach the database layer and it reaches them, both
    // sharing one vars object.
    program.utils->LinkVars(program.vars);
    program.dbu->LinkVars(program.vars);
    program.dbu->LinkUtils(program.utils);
    program.utils->LinkDB(program.dbu);
    program.dbu->setDBConnection(program.connection);
    return program;
}

void ServiceDatabase::run(const QStringList& statements) const
{
    m_database->run(*m_connection, statements);
}

QList<QStringList> ServiceDatabase::rows(const QString& query) const
{
    // Reads through the setup connection rather than the program's, after passing the query
    // through sql().
    return db::test::TextRows(m_connection, sql(query));
}

void ServiceTest::SetUp()
{
    QString skipReason;
    database = ServiceDatabase::create(GetParam(), skipReason);
    // GTEST_SKIP leaves SetUp here, so program stays unset for a skipped engine.
    if (!database)
        GTEST_SKIP() << skipReason.toStdString();
    program = database->connect();
}

std::string engineTestName(const ::testing::TestParamInfo<TestEngine>& info)
{
    return db::test::engineName(info.param);
}

} // namespace wexo::test
