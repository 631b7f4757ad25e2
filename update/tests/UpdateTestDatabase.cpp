/*
 * Builds the test database an update run reaches by data source name. On SQLite it creates a named
 * embedded database with the default owner prefix; on PostgreSQL it takes a scratch database from
 * the shared test helpers and creates the tables there under the scratch prefix. Tests then use
 * the helpers that rewrite "{P}" to the owner prefix to run statements, read rows as text and seed
 * VALIDATION rows. UpdateTest::SetUp creates one per test and skips the test when that fails.
 */
#include "UpdateTestDatabase.h"

#include "db/DatabaseCreator.h"
#include "update/UpdateDB.h"

namespace wexo::update::test {

namespace {

const QString EmbeddedName = QStringLiteral("UPDATETEST");

} // namespace

std::unique_ptr<UpdateTestDatabase> UpdateTestDatabase::create(TestEngine engine,
                                                               QString& skipReason, bool sampleRows)
{
    std::unique_ptr<UpdateTestDatabase> result(new UpdateTestDatabase);
    schema::SchemaOptions options;
    options.sampleRows = sampleRows;
    // SQLite needs no login, so m_user and m_password stay empty.
    if (engine == TestEngine::SQLite) {
        result->m_dataSource = EmbeddedName;
        result->m_owner = options.ownerPrefix;
        result->m_connection = schema::DatabaseCreator::CreateEmbedded(EmbeddedName, options, true);
        return result;
    }
    bool failed = false;
    result->m_scratch = db::test::TestDatabase::create(engine, skipReason, failed);
    // When the engine is configured but setting it up failed, the test is failed as well as
    // skipped; a plain absence of the engine only skips.
    if (failed)
        ADD_FAILURE() << skipReason.toStdString();
    if (!result->m_scratch)
        return nullptr;
    // The run later connects through these settings, so the data source, user and password must
    // match those of the scratch connection.
    const db::test::PgSettings pg = db::test::PgSettings::fromEnvironment();
    result->m_dataSource = pg.dataSource;
    result->m_user = pg.user;
    result->m_password = pg.password;
    result->m_owner = result->m_scratch->prefix();
    result->m_connection = result->m_scratch->connect();
    options.ownerPrefix = result->m_owner;
    // The tables are created with the scratch prefix as owner, so the prefixed names in the tests'
    // statements find them.
    if (!schema::DatabaseCreator::Create(*result->m_connection, options)) {
        skipReason = QStringLiteral("cannot create the tables: ") +
                     result->m_connection->Errors().value(0).description;
        ADD_FAILURE() << skipReason.toStdString();
        return nullptr;
    }
    return result;
}

UpdateTestDatabase::~UpdateTestDatabase()
{
    // Runs before the members are destroyed, so the connection is closed ahead of the scratch
    // database in m_scratch.
    if (m_connection && m_connection->IsOpen())
        m_connection->Close();
}

void UpdateTestDatabase::login(UpdateDB& update) const
{
    update.setLogin(m_user, m_password);
}

QString UpdateTestDatabase::sql(const QString& text) const
{
    QString result = text;
    // Replaces every "{P}", not just the first.
    return result.replace(QStringLiteral("{P}"), m_owner);
}

void UpdateTestDatabase::run(const QStringList& statements) const
{
    for (const QString& statement : statements) {
        // Stops at the first failure; later statements are not run.
        if (!m_connection->Execute(sql(statement))) {
            ADD_FAILURE() << statement.toStdString() << ": "
                          << m_connection->Errors().value(0).description.toStdString();
            return;
        }
    }
}

QList<QStringList> UpdateTestDatabase::rows(const QString& query) const
{
    return db::test::TextRows(m_connection, sql(query));
}

QList<QStringList> UpdateTestDatabase::validation() const
{
    return rows(QStringLiteral("SELECT leatype, validationtype, element1, element2, name, "
                               "codegroup, beginuse, enduse FROM {P}VALIDATION ORDER BY leatype, "
                               "validationtype, element1, element2"));
}

void UpdateTestDatabase::addValidation(const QStringList& rows) const
{
    for (const QString& row : rows) {
        QVariantList values;
        const QStringList fields = row.split(u',');
        // Fields from index 6 on, beginuse and enduse, become integers, so "1998" binds as 1998;
        // "NULL" in any position binds as null.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // The last two are the years, integer columns.
            if (fields[i] == u"NULL")
                values.append(QVariant());
            else
                values.append(i >= 6 ? QVariant(fields[i].toInt()) : QVariant(fields[i]));
        }
        if (!m_connection->Execute(sql(QStringLiteral("INSERT INTO {P}VALIDATION VALUES "
                                                      "(?, ?, ?, ?, ?, ?, ?, ?)")),
                                   values)) {
            // A failed row is reported and the remaining rows are still inserted.
            ADD_FAILURE() << row.toStdString() << ": "
                          << m_connection->Errors().value(0).description.toStdString();
        }
    }
}

void UpdateTest::SetUp()
{
    QString skipReason;
    database = UpdateTestDatabase::create(GetParam(), skipReason, sampleRows());
    // Skipping here ends SetUp, and derived SetUp methods must check database themselves.
    if (!database)
        GTEST_SKIP() << skipReason.toStdString();
}

std::string engineTestName(const ::testing::TestParamInfo<TestEngine>& info)
{
    return db::test::engineName(info.param);
}

} // namespace wexo::update::test
