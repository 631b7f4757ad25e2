#pragma once

#include "db/SchemaOptions.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <optional>

namespace wexo::db {
class Connection;
}

namespace wexo::schema {

// A fresh database for one test, on SQLite always and on PostgreSQL when
// WEXO_TEST_PG_DSN names an ODBC data source (login WEXO_TEST_PG_USER and
// WEXO_TEST_PG_PASSWORD, as scripts/postgres.sh exports them). On PostgreSQL
// every database is a schema of its own (the owner prefix is made unique for that) and is
// dropped again at the end of the test.
class TestDatabase
{
public:
    enum class Engine { SQLite, PostgreSQL };

    // Empty when the engine is not available to the tests.
    static std::optional<QString> postgresDataSource();
    static bool available(Engine engine);

    explicit TestDatabase(Engine engine, SchemaOptions options = {});
    ~TestDatabase();

    const std::shared_ptr<db::Connection>& connection() const { return m_connection; }
    // The owner prefix the tables were created under.
    QString owner() const { return m_options.ownerPrefix; }
    // "WEXO." of a statement written for the default owner replaced by owner().
    QString sql(const QString& statement) const;

    // The first column of the first row of a query (null when no row); fails
    // the test when the query does.
    QVariant value(const QString& statement) const;
    // Runs a statement; fails the test when it fails.
    void execute(const QString& statement) const;

private:
    Engine m_engine;
    SchemaOptions m_options;
    QTemporaryDir m_dir;
    std::shared_ptr<db::Connection> m_connection;
};

QString engineName(TestDatabase::Engine engine);

} // namespace wexo::schema
