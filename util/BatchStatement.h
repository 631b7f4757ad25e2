#pragma once

#include <QSqlQuery>
#include <QString>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace wexo {

namespace db {
class Connection;
}

// One statement prepared once and run for many rows, the work horse of the
// write batches. On SQLite it binds straight through the engine's own
// interface, which keeps a bulk write close to the engine's own bulk load; on
// other engines it uses a prepared Qt query. Values bind to the "?" markers by
// zero-based position and stay bound until replaced.
//
// Failures fill the connection's error list (as every other statement does)
// and make prepare() or exec() return false.
class BatchStatement
{
public:
    explicit BatchStatement(db::Connection& connection);
    ~BatchStatement();
    BatchStatement(const BatchStatement&) = delete;
    BatchStatement& operator=(const BatchStatement&) = delete;

    bool prepare(const QString& sql);

    void bindNull(int position);
    void bindInteger(int position, qint64 value);
    // An amount in ten-thousandths: SQLite keeps it as a number, other
    // engines read its exact decimal text into their numeric column.
    void bindDecimal(int position, qint64 tenThousandths);
    // UTF-8 text that stays valid until exec() has run.
    void bindUtf8(int position, const char* text, qsizetype size);

    // Runs the statement with the values bound now.
    bool exec();

private:
    bool failSqlite();
    void finalize();

    db::Connection& m_connection;
    sqlite3* m_sqlite = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::optional<QSqlQuery> m_query;
};

} // namespace wexo
