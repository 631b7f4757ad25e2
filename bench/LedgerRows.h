#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace wexo {
class WexodBU;
namespace db {
class Connection;
}
} // namespace wexo

namespace wexo::bench {

// The data set the ledger benchmarks write into.
inline const QString Lea = QStringLiteral("01234");
inline const QString Year = QStringLiteral("2003");
inline const QString Period = QStringLiteral("BS1");
inline const QString ColCode = QStringLiteral("BB");
inline const QString Flag = QStringLiteral("I");

struct LedgerRow
{
    QString account;
    QString amount;
};

// Row i: a distinct account per row, amounts with cents.
LedgerRow ledgerRow(qint64 i);

[[noreturn]] void fail(const QString& what, const QString& why);

// A scratch SQLite database with the system's tables and no sample rows.
std::shared_ptr<db::Connection> createDatabase(const QString& path);

// A database object with its own shared state, on connection.
std::shared_ptr<WexodBU> databaseObject(std::shared_ptr<db::Connection> connection);

// Writes the rows through the batched writer (PutUserGLInit, PutUserGL for
// each, PutUserGLTerminate, in one transaction) into a fresh database at
// path; the seconds it took.
double writeThroughBatch(const QString& path, const std::vector<LedgerRow>& rows);

// The number of ledger rows of the database file.
qint64 countRows(const QString& path);

} // namespace wexo::bench
