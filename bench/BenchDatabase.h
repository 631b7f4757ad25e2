#pragma once

#include "db/SchemaOptions.h"

#include <QString>
#include <memory>

class QTemporaryDir;

namespace wexo::db {
class Connection;
}

namespace wexo::bench {

// The database a bench runs on: a scratch SQLite file, or a scratch schema
// of its own on the PostgreSQL data source the database tests use
// (WEXO_TEST_PG_DSN, WEXO_TEST_PG_USER, WEXO_TEST_PG_PASSWORD, which
// scripts/postgres.sh sets), dropped again at the end. The program's tables
// are made in it with the sample rows. A database that cannot be made ends
// the bench with a message.
class BenchDatabase
{
public:
    enum class Engine { SQLite, PostgreSQL };

    // The engine a bench's argument names: "sqlite" or "postgres"; false
    // for any other text.
    static bool named(const char* name, Engine& engine);

    BenchDatabase(Engine engine, schema::SchemaOptions options = {});
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    Engine engine() const { return m_engine; }
    const char* name() const;
    const std::shared_ptr<db::Connection>& connection() const { return m_connection; }
    // Another connection to the same database, for the program's database
    // object that closes its connection when it goes.
    std::shared_ptr<db::Connection> connect() const;
    // The options the tables were made with; their owner prefix names the
    // scratch schema on PostgreSQL.
    const schema::SchemaOptions& options() const { return m_options; }
    // A statement written for the owner "WEXO." with the owner prefix.
    QString sql(QString statement) const;

private:
    Engine m_engine;
    schema::SchemaOptions m_options;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::shared_ptr<db::Connection> m_admin;
    std::shared_ptr<db::Connection> m_connection;
};

// The process's peak resident memory so far, in megabytes.
double PeakMegabytes();

} // namespace wexo::bench
