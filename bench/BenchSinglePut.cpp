// Times Puts that write at once (no batch open: the update of the row, then
// its insert) against the same rows through the batched writer, in a ledger
// table that already holds many rows of the same data set. Each measure
// writes its rows in one transaction into a fresh copy of the filled
// database. The SQL path is timed on an empty table too, to show how it
// grows with the table.
//
// Usage: bench_single_put [puts] [stored rows]   (default 20000 1000000)
#include "LedgerRows.h"
#include "platform/db/Connection.h"
#include "util/WexodBU.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace wexo::bench;

// Fills a new database with the stored rows through the batched writer.
void fill(const QString& path, qint64 stored)
{
    const auto dbu = databaseObject(createDatabase(path));
    if (dbu->BeginTrans() != 0 || dbu->PutUserGLInit(Lea, Period) != 0)
        fail(QStringLiteral("open the batch"), QString());
    for (qint64 i = 0; i < stored; ++i) {
        const LedgerRow row = ledgerRow(i);
        if (dbu->PutUserGL(Year, ColCode, row.account, row.amount, Flag, Lea, Period) != 0)
            fail(QStringLiteral("PutUserGL"), row.account);
    }
    if (dbu->PutUserGLTerminate() != 0 || dbu->CommitTrans() != 0)
        fail(QStringLiteral("send the batch"), QString());
    dbu->DBConnection()->Close();
}

// Puts rows first .. first + count - 1 into a copy of the database at
// source, at once or through a batch; returns the seconds they took.
double put(const QString& source, const QString& copy, qint64 first, qint64 count, bool batched)
{
    QFile::remove(copy);
    if (!QFile::copy(source, copy))
        fail(QStringLiteral("copy"), copy);
    auto connection = wexo::db::Connection::Create();
    if (!connection->OpenSqliteFile(copy))
        fail(QStringLiteral("open"), copy);
    const auto dbu = databaseObject(connection);
    QElapsedTimer timer;
    timer.start();
    if (dbu->BeginTrans() != 0 || (batched && dbu->PutUserGLInit(Lea, Period) != 0))
        fail(QStringLiteral("begin"), QString());
    for (qint64 i = first; i < first + count; ++i) {
        const LedgerRow row = ledgerRow(i);
        if (dbu->PutUserGL(Year, ColCode, row.account, row.amount, Flag, Lea, Period) != 0)
            fail(QStringLiteral("PutUserGL"), row.account);
    }
    if ((batched && dbu->PutUserGLTerminate() != 0) || dbu->CommitTrans() != 0)
        fail(QStringLiteral("commit"), QString());
    const double seconds = timer.nsecsElapsed() / 1e9;
    connection->Close();
    if (countRows(copy) != first + count && countRows(copy) != count)
        fail(QStringLiteral("row count"), QStringLiteral("not every row arrived"));
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    // The writers report failures in message boxes; none is expected here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 puts = argc > 1 ? std::atoll(argv[1]) : 20000;
    const qint64 stored = argc > 2 ? std::atoll(argv[2]) : 1000000;
    if (puts < 1 || stored < 0) {
        std::fprintf(stderr, "usage: bench_single_put [puts] [stored rows]\n");
        return 2;
    }
    QTemporaryDir scratch;
    const QString empty = scratch.filePath(QStringLiteral("empty.sqlite"));
    const QString full = scratch.filePath(QStringLiteral("full.sqlite"));
    const QString copy = scratch.filePath(QStringLiteral("copy.sqlite"));
    fill(empty, 0);
    fill(full, stored);

    // Half the Puts change stored rows, half add new ones.
    const qint64 first = stored - puts / 2;
    const double sqlEmpty = put(empty, copy, 0, puts, false);
    const double sqlFull = put(full, copy, first, puts, false);
    const double batchFull = put(full, copy, first, puts, true);

    std::printf("puts                                   %lld\n", static_cast<long long>(puts));
    std::printf("stored rows                            %lld\n", static_cast<long long>(stored));
    std::printf("SQL path, empty table                  %.3f s\n", sqlEmpty);
    std::printf("SQL path, filled table                 %.3f s\n", sqlFull);
    std::printf("batch path, filled table               %.3f s\n", batchFull);
    std::printf("ratio SQL / batch                      %.2f (goal: at most 5)\n",
                sqlFull / batchFull);
    std::printf("ratio filled / empty (SQL path)        %.2f (goal: flat, near 1)\n",
                sqlFull / sqlEmpty);
    return 0;
}
