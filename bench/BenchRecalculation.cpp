// Recalculates the fund balances of every data set of a realistic ledger in
// one CEFBCalculation call and compares it with the floor: the same
// ending-balance arithmetic (979Z and 9790 per fund and resource) done by one
// aggregate SQL statement per data set on the same database.
//
// The ledger: N LEAs, each with the data sets of the seven periods (the
// budget periods' BB and BE or BA, the actuals' BB and BA, the interims'
// IO, IB, IA and IP), about 1,500 lines per data set over 32 funds and
// resources: revenues, expenditures by goal and function, balance-sheet
// objects, beginning balances and reserves. Every data set is queued.
//
// It prints, for a quarter, half and all of the LEAs (each on a database of
// its own), the floor, the first recalculation (which writes every balance)
// and a second one over the unchanged ledger, their ratios to the floor (of
// the elapsed time, each beside that of the processor time, which other
// programs on a busy machine disturb less) and the time per data set, which
// stays flat when the work grows linearly.
//
// Each figure is the best of three runs, each first recalculation on a fresh
// copy of the ledger. The allocator's thresholds are fixed: by default glibc
// raises them as the process frees large blocks, which made the same queries
// faster once earlier work had grown the heap, so that figures depended on
// what ran before them.
//
// Usage: bench_recalculation [LEAs]   (default 100)
#include "BestOf.h"
#include "LedgerRows.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/WriteStatement.h"
#include "util/DataSetList.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>

namespace {

using wexo::DataSetKey;
using wexo::bench::fail;

// The data sets of one LEA in the seven periods.
QList<DataSetKey> dataSetsOf(const QString& lea)
{
    QList<DataSetKey> keys;
    const auto add = [&](int year, const char* period, const char* colCode) {
        keys.append({lea, year, QLatin1String(period), QLatin1String(colCode)});
    };
    for (const char* period : {"BS1", "BD1"}) {
        add(2003, period, "BB");
        add(2002, period, "BE");
    }
    for (const char* period : {"BD2", "A"}) {
        add(2003, period, "BB");
        add(2002, period, "BA");
    }
    for (const char* period : {"I1", "I2", "I3"}) {
        for (const char* colCode : {"IO", "IB", "IA", "IP"})
            add(2003, period, colCode);
    }
    return keys;
}

// Elapsed and processor seconds of some work.
struct Timing
{
    double elapsed = 0;
    double processor = 0;
};

template <typename Work> Timing timed(Work work)
{
    QElapsedTimer timer;
    timer.start();
    const std::clock_t start = std::clock();
    work();
    return {timer.nsecsElapsed() / 1e9, double(std::clock() - start) / CLOCKS_PER_SEC};
}

QString leaOf(int i)
{
    return QStringLiteral("%1").arg(10000 + i, 5, 10, QChar(u'0'));
}

// A deterministic amount with cents.
qint64 amount(quint64 seed)
{
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return qint64((seed >> 33) % 50000000) + 100; // ten-thousandths: up to 5,000 units
}

struct Line
{
    QString account;
    qint64 value;
};

// About 1,500 lines of one data set.
QList<Line> ledgerOf(const DataSetKey& key, quint64 seed)
{
    static const QList<QPair<QString, QStringList>> funds{
        {QStringLiteral("01"),
         {"0000", "1100", "3010", "3310", "4035", "6230", "6500", "7090", "7230", "8150"}},
        {QStringLiteral("11"), {"0000", "6391"}},
        {QStringLiteral("12"), {"0000", "6105"}},
        {QStringLiteral("13"), {"0000", "5310"}},
        {QStringLiteral("14"), {"0000", "6205"}},
        {QStringLiteral("17"), {"0000", "0001"}},
        {QStringLiteral("21"), {"0000", "7710"}},
        {QStringLiteral("25"), {"0000", "9010"}},
        {QStringLiteral("40"), {"0000", "7710"}},
        {QStringLiteral("56"), {"0000", "9010"}},
        {QStringLiteral("67"), {"0000", "0001"}},
        {QStringLiteral("76"), {"0000", "9010"}},
    };
    static const QStringList revenues{"8011", "8012", "8290", "8590", "8660", "8980"};
    static const QStringList expenditures{"1100", "1200", "1300", "2100", "2200",
                                          "3101", "3202", "3401", "4300", "5800"};
    static const QStringList goalFunctions{"11101000", "11102700", "50011000", "00007200"};
    static const QStringList balances{"9110", "9130", "9320", "9330", "9740", "9793"};
    const bool actuals = key.colCode == QLatin1String("BE") || key.colCode == QLatin1String("BA");
    QList<Line> lines;
    for (const auto& [fund, resources] : funds) {
        for (const QString& resource : resources) {
            const QString head = fund + resource + u'0';
            for (const QString& object : revenues)
                lines.append({head + QStringLiteral("00000000") + object, amount(++seed)});
            for (const QString& object : expenditures) {
                for (const QString& goalFunction : goalFunctions)
                    lines.append({head + goalFunction + object, amount(++seed) / 10});
            }
            for (const QString& object : balances)
                lines.append({head + QStringLiteral("00000000") + object, amount(++seed) / 20});
            if (actuals)
                lines.append(
                    {head + QStringLiteral("00000000") + QStringLiteral("9791"), amount(++seed)});
        }
    }
    return lines;
}

// A new database holding the ledgers of the first leas LEAs, every data set
// queued.
std::shared_ptr<wexo::db::Connection> createLedger(const QString& path, int leas, qint64& lineCount)
{
    auto connection = wexo::bench::createDatabase(path);
    if (!connection)
        fail(QStringLiteral("create"), path);
    wexo::db::WriteStatement insert(*connection);
    wexo::db::WriteStatement queue(*connection);
    if (!connection->BeginTrans() ||
        !insert.prepare(QStringLiteral(
            "insert into USERGL (leaid, fiscalyear, period, ColCode, account, fundCODE, "
            "resourceCODE, projectyear, goalCODE, functionCODE, objectCODE, valueDATA, "
            "importflag) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'I')")) ||
        !queue.prepare(QStringLiteral(
            "insert into IMPORTLOG (leaid, fiscalyear, period, ColCode) values (?, ?, ?, ?)")))
        fail(QStringLiteral("prepare"), insert.error().description);
    lineCount = 0;
    quint64 seed = 1;
    for (int i = 0; i < leas; ++i) {
        for (const DataSetKey& key : dataSetsOf(leaOf(i))) {
            const QVariantList keyValues{key.leaid, key.fiscalYear, key.period, key.colCode};
            for (int k = 0; k < 4; ++k) {
                insert.bind(k, keyValues[k]);
                queue.bind(k, keyValues[k]);
            }
            if (!queue.exec())
                fail(QStringLiteral("queue"), queue.error().description);
            for (const Line& line : ledgerOf(key, seed)) {
                const QString& a = line.account;
                const QVariantList values{a,           a.mid(0, 2),  a.mid(2, 4), a.mid(6, 1),
                                          a.mid(7, 4), a.mid(11, 4), a.mid(15, 4)};
                for (int k = 0; k < values.size(); ++k)
                    insert.bind(4 + k, values[k]);
                insert.bindDecimal(11, line.value);
                if (!insert.exec())
                    fail(QStringLiteral("insert"), insert.error().description);
                ++lineCount;
            }
            seed += 7919;
        }
    }
    if (!connection->CommitTrans())
        fail(QStringLiteral("commit"), connection->Errors().value(0).description);
    return connection;
}

QString listOf(int leas)
{
    QString list;
    for (int i = 0; i < leas; ++i) {
        for (const DataSetKey& key : dataSetsOf(leaOf(i)))
            list += QStringLiteral("%1,%2,%3,%4;")
                        .arg(key.leaid)
                        .arg(key.fiscalYear)
                        .arg(key.period, key.colCode);
    }
    return list;
}

// The floor: 979Z and 9790 of every fund and resource of every data set,
// one aggregate statement per data set.
Timing floorTiming(const std::shared_ptr<wexo::db::Connection>& connection, int leas)
{
    const QString sql = QStringLiteral(
        "select fundCODE, resourceCODE, "
        "sum(case when objectCODE in ('9791','9793','9795') "
        "or objectCODE between '8000' and '8999' then valueDATA "
        "when objectCODE between '1000' and '7999' then -valueDATA else 0 end) as ending, "
        "sum(case when objectCODE in ('9711','9712','9713','9719','9730','9740','9770','9775',"
        "'9780') then valueDATA else 0 end) as reserves "
        "from USERGL where leaid = ? and fiscalyear = ? and ltrim(rtrim(period)) = ? "
        "and ltrim(rtrim(ColCode)) = ? "
        "and fundCODE not in ('76','95','96','97') group by fundCODE, resourceCODE");
    double checksum = 0;
    const Timing timing = timed([&] {
        for (int i = 0; i < leas; ++i) {
            for (const DataSetKey& key : dataSetsOf(leaOf(i))) {
                wexo::db::Recordset rows;
                if (!rows.Open(sql, connection, wexo::db::CursorType::ForwardOnly,
                               wexo::db::LockType::ReadOnly,
                               {key.leaid, key.fiscalYear, key.period, key.colCode}))
                    fail(QStringLiteral("floor"), connection->Errors().value(0).description);
                for (; !rows.Eof(); rows.MoveNext())
                    checksum += rows.Value(2).toDouble() - rows.Value(3).toDouble();
            }
        }
    });
    if (checksum == 0)
        fail(QStringLiteral("floor"), QStringLiteral("no ledger"));
    return timing;
}

Timing recalculationTiming(const std::shared_ptr<wexo::db::Connection>& connection,
                           const QString& list)
{
    wexo::WexoUtilities utils;
    utils.LinkDB(wexo::bench::databaseObject(connection));
    return timed([&] {
        if (utils.CEFBCalculation(list) != 0)
            fail(QStringLiteral("CEFBCalculation"), QStringLiteral("failed"));
    });
}

qint64 count(const std::shared_ptr<wexo::db::Connection>& connection, const QString& sql)
{
    wexo::db::Recordset rows;
    if (!rows.Open(sql, connection))
        fail(QStringLiteral("count"), connection->Errors().value(0).description);
    return rows.Value(0).toLongLong();
}

Timing fastest(Timing a, Timing b)
{
    return {std::min(a.elapsed, b.elapsed), std::min(a.processor, b.processor)};
}

struct Figures
{
    Timing floor{1e300, 1e300};
    Timing first{1e300, 1e300};
    Timing second{1e300, 1e300};
};

// The best of Runs runs of the floor and of both recalculations, each run on
// a fresh copy of the ledger at pristine.
Figures measure(const QString& pristine, const QString& work, int leas)
{
    const QString list = listOf(leas);
    Figures best;
    for (int run = 0; run < wexo::bench::Runs; ++run) {
        QFile::remove(work);
        if (!QFile::copy(pristine, work))
            fail(QStringLiteral("copy"), work);
        const auto connection = wexo::db::Connection::Create();
        if (!connection->OpenSqliteFile(work))
            fail(QStringLiteral("open"), connection->Errors().value(0).description);
        floorTiming(connection, leas); // warms the page cache as the recalculation finds it
        best.floor = fastest(best.floor, floorTiming(connection, leas));
        best.first = fastest(best.first, recalculationTiming(connection, list));
        if (count(connection, QStringLiteral("select count(*) from IMPORTLOG")) != 0)
            fail(QStringLiteral("queue"), QStringLiteral("rows left queued"));
        connection->Execute(QStringLiteral("insert into IMPORTLOG (leaid, fiscalyear, period, "
                                           "ColCode) select distinct leaid, fiscalyear, period, "
                                           "ColCode from USERGL"));
        best.second = fastest(best.second, recalculationTiming(connection, list));
    }
    QFile::remove(work);
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // Failures would show message boxes; none is expected here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int leas = argc > 1 ? std::atoi(argv[1]) : 100;
    if (leas < 4) {
        std::fprintf(stderr, "usage: bench_recalculation [LEAs, at least 4]\n");
        return 2;
    }
    // Fixed thresholds (see the top of this file); 32 MiB is glibc's largest
    // mmap threshold on 64-bit systems.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    QTemporaryDir scratch;
    std::printf("%5s %6s %8s %8s %8s %8s %7s %7s %7s %7s %9s\n", "LEAs", "sets", "lines", "floor s",
                "first s", "second s", "1st/fl", "cpu 1st", "2nd/fl", "cpu 2nd", "us/set");
    for (const int n : {leas / 4, leas / 2, leas}) {
        const QString pristine = scratch.filePath(QStringLiteral("ledger%1.sqlite").arg(n));
        qint64 lines = 0;
        qint64 sets = 0;
        {
            const auto connection = createLedger(pristine, n, lines);
            sets = count(connection, QStringLiteral("select count(*) from IMPORTLOG"));
        }
        const Figures best =
            measure(pristine, scratch.filePath(QStringLiteral("work%1.sqlite").arg(n)), n);
        QFile::remove(pristine);
        std::printf(
            "%5d %6lld %8lld %8.3f %8.3f %8.3f %7.2f %7.2f %7.2f %7.2f %9.1f\n", n,
            static_cast<long long>(sets), static_cast<long long>(lines), best.floor.elapsed,
            best.first.elapsed, best.second.elapsed, best.first.elapsed / best.floor.elapsed,
            best.first.processor / best.floor.processor, best.second.elapsed / best.floor.elapsed,
            best.second.processor / best.floor.processor, best.first.elapsed * 1e6 / double(sets));
        std::fflush(stdout);
    }
    std::printf("goal: each recalculation within 3x of the floor, in elapsed and in processor "
                "time; time per data set flat\n");
    return 0;
}
