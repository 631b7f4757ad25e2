#pragma once

#include "db/SchemaOptions.h"
#include "platform/db/tests/TestDatabase.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace wexo::db {
class Connection;
}

namespace wexo::schema {

// The program's tables (with the sample rows unless the options say
// otherwise) in a scratch database of the database layer's test helper: on
// SQLite always and on PostgreSQL when WEXO_TEST_PG_DSN names an ODBC data
// source. On PostgreSQL the owner prefix is the scratch database's own
// schema, dropped again at the end of the test.
class TestDatabase
{
public:
    using Engine = db::test::TestEngine;

    static bool available(Engine engine) { return db::test::TestDatabase::available(engine); }

    explicit TestDatabase(Engine engine, SchemaOptions options = {});
    ~TestDatabase();

    const std::shared_ptr<db::Connection>& connection() const { return m_connection; }
    // A new connection to the same database: a second session.
    std::shared_ptr<db::Connection> connect() const { return m_scratch->connect(); }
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
    SchemaOptions m_options;
    std::unique_ptr<db::test::TestDatabase> m_scratch;
    std::shared_ptr<db::Connection> m_connection;
};

} // namespace wexo::schema
