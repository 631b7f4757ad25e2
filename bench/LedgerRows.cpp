/*
 * Supplies the pieces the ledger benchmarks share: numbered rows made from their index, a scratch
 * database with the system's tables, a database object on it, the timed batched write, and a row
 * count to check the write. Each failure prints a message and ends the process with status 1
 * through fail, so callers never handle an error value.
 */
#include "LedgerRows.h"

#include "db/DatabaseCreator.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

namespace wexo::bench {

LedgerRow ledgerRow(qint64 i)
{
    // The account is a 2-digit fund, a 4-digit resource, '0', a 4-digit goal and a fixed tail: 19
    // characters, in the widths writeCsv splits them into. For example, i 123456 gives 01, 0012,
    // 0, 3456 and the tail, with amount 23456.56. Accounts stay distinct while i is below
    // 9,900,000,000, where the fund wraps.
    const QString fund = QStringLiteral("%1").arg(1 + i / 100000000 % 99, 2, 10, QChar(u'0'));
    const QString resource = QStringLiteral("%1").arg(i / 10000 % 10000, 4, 10, QChar(u'0'));
    const QString goal = QStringLiteral("%1").arg(i % 10000, 4, 10, QChar(u'0'));
    return {fund + resource + u'0' + goal + QStringLiteral("10008011"),
            QStringLiteral("%1.%2").arg(i % 100000).arg(i % 100, 2, 10, QChar(u'0'))};
}

void fail(const QString& what, const QString& why)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(why));
    std::exit(1);
}

std::shared_ptr<db::Connection> createDatabase(const QString& path)
{
    schema::SchemaOptions options;
    options.sampleRows = false;
    return schema::DatabaseCreator::CreateSqliteFile(path, options);
}

std::shared_ptr<WexodBU> databaseObject(std::shared_ptr<db::Connection> connection)
{
    auto vars = std::make_shared<WexoVars>();
    vars->setDBOwner(QStringLiteral("WEXO."));
    auto dbu = std::make_shared<WexodBU>();
    dbu->LinkVars(vars);
    dbu->setDBConnection(std::move(connection));
    return dbu;
}

double writeThroughBatch(const QString& path, const std::vector<LedgerRow>& rows)
{
    const auto dbu = databaseObject(createDatabase(path));
    // The clock starts after the database has been made, so only the transaction, the batch and
    // the commit are timed.
    QElapsedTimer timer;
    timer.start();
    if (dbu->BeginTrans() != 0 || dbu->PutUserGLInit(Lea, Period) != 0)
        fail(QStringLiteral("open the batch"), QString());
    for (const LedgerRow& row : rows) {
        if (dbu->PutUserGL(Year, ColCode, row.account, row.amount, Flag, Lea, Period) != 0)
            fail(QStringLiteral("PutUserGL"), row.account);
    }
    if (dbu->PutUserGLTerminate() != 0 || dbu->CommitTrans() != 0)
        fail(QStringLiteral("send the batch"), QString());
    return timer.nsecsElapsed() / 1e9;
}

qint64 countRows(const QString& path)
{
    auto connection = db::Connection::Create();
    db::Recordset count;
    if (!connection->OpenSqliteFile(path) ||
        !count.Open(QStringLiteral("select count(*) from USERGL"), connection))
        fail(QStringLiteral("count"), connection->Errors().value(0).description);
    return count.Value(0).toLongLong();
}

} // namespace wexo::bench
