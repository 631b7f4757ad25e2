#pragma once

#include "Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace wexo::db::test {

enum class TestEngine { SQLite, PostgreSQL };

std::string engineName(TestEngine engine);
// How GoogleTest names the parameter in test names and messages.
void PrintTo(TestEngine engine, std::ostream* out);

// The connection text, user and password of the PostgreSQL test data source
// (WEXO_TEST_PG_DSN, WEXO_TEST_PG_USER, WEXO_TEST_PG_PASSWORD); empty DSN when
// none is configured.
struct PgSettings
{
    QString dataSource;
    QString user;
    QString password;

    static PgSettings fromEnvironment();
    QString connectionText() const;
};

// A fresh, empty database on one engine for one test: an SQLite file in a
// scratch folder, or a schema of its own on the PostgreSQL test server
// (dropped afterwards). Its owner prefix names that database's schema.
class TestDatabase
{
public:
    // Null, with the reason, when the engine is not available; failed when
    // it is configured but does not work.
    static std::unique_ptr<TestDatabase> create(TestEngine engine, QString& reason, bool& failed);
    ~TestDatabase();

    TestEngine engine() const { return m_engine; }
    QString prefix() const { return m_prefix; }
    // A new connection to this database.
    std::shared_ptr<Connection> connect() const;
    // The statement with every "{P}" replaced by the owner prefix.
    QString sql(const QString& text) const;
    // Runs statements, failing the test on the first that fails.
    void run(Connection& connection, const QStringList& statements) const;

private:
    explicit TestDatabase(TestEngine engine) : m_engine(engine) {}

    TestEngine m_engine;
    QString m_prefix;
    QTemporaryDir m_folder;
    QString m_file;
    PgSettings m_pg;
    std::shared_ptr<Connection> m_admin;
};

// The ledger and LEA tables of the tests, with sample rows.
QStringList sampleSchema();

} // namespace wexo::db::test

#include <gtest/gtest.h>

namespace wexo::db::test {

// The engines a database test runs on: SQLite always; PostgreSQL when
// WEXO_TEST_PG_DSN names its data source, else the test reports itself
// skipped with the reason.
const std::vector<TestEngine>& allEngines();

// A test on one engine with the sample tables in a fresh database.
class EngineTest : public ::testing::Test
{
protected:
    void open(TestEngine engine);
    // The rows of a query, each value as text (null as "NULL").
    QList<QStringList> rows(const QString& sql);

    std::unique_ptr<TestDatabase> db;
    std::shared_ptr<Connection> connection;
};

} // namespace wexo::db::test
