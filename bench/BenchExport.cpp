// Exports N ledger lines over D data sets (default 1,000,000 lines over 100
// data sets, one LEA each, so one submission file per data set) with the
// export engine from a scratch SQLite database of the system's tables; then
// writes the same rows, in the same order, as CSV with the sqlite3 shell
// (".mode csv", ".output"), one file per data set, each synced as the
// engine syncs its files (`sync`). Prints both times and their ratio (each the
// best of three runs, in elapsed and in processor time, since a busy machine
// disturbs the elapsed time most), and the engine's peak memory beyond what
// the process held before: once after a tenth of the LEAs and once after all
// of them, so that growth with the size of the export shows.
//
// Given "postgres", it first exports the same rows from a scratch schema of
// the PostgreSQL data source of scripts/postgres.sh, then from SQLite, then
// each again in turn, each the best of five runs, with the first run's peak
// memory growth; the files of the two engines must be the same, byte for
// byte.
//
// Usage: bench_export [lines] [data sets] [postgres]   (needs sqlite3 and sync)
#include "BenchDatabase.h"
#include "BestOf.h"
#include "LedgerRows.h"
#include "ShellImport.h"
#include "main/export/ExportEngine.h"
#include "main/export/ExportLog.h"
#include "main/shell/AppState.h"
#include "main/shell/Wexodb.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

using wexo::bench::fail;
using wexo::bench::timed;
using wexo::bench::Timing;

const QString County = QStringLiteral("12");
const QString Year = QStringLiteral("2002");
const QString Period = QStringLiteral("A");
const QString ColCode = QStringLiteral("BA");
// Runs of each engine when the two are compared: the ratio of two short
// times wants more runs than one time does.
constexpr int ServerRuns = 5;

QString leaOf(int dataSet)
{
    return QStringLiteral("2%1").arg(dataSet, 4, 10, QLatin1Char('0'));
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The rows as the shell loads them: D LEAs with one data set each.
void fillDatabase(const QString& path, const QString& csvPath, qint64 lines, int dataSets)
{
    auto connection = wexo::bench::createDatabase(path);
    for (int d = 0; d < dataSets; ++d) {
        if (!connection->Execute(QStringLiteral("insert into LEA (LEAID, Name, CCode, LEAType, "
                                                "DistrictType) values (?, ?, ?, 'D', '54')"),
                                 {leaOf(d), QStringLiteral("District %1").arg(d), County}))
            fail(QStringLiteral("LEA rows"), connection->Errors().value(0).description);
    }
    connection->Close();
    QFile csvFile(csvPath);
    if (!csvFile.open(QIODevice::WriteOnly))
        fail(QStringLiteral("write"), csvPath);
    QTextStream csv(&csvFile);
    for (int d = 0; d < dataSets; ++d) {
        const qint64 first = lines * d / dataSets;
        const qint64 last = lines * (d + 1) / dataSets;
        for (qint64 i = first; i < last; ++i) {
            const wexo::bench::LedgerRow row = wexo::bench::ledgerRow(i - first);
            const QString& a = row.account;
            csv << leaOf(d) << ',' << Year << ',' << Period << ',' << ColCode << ',' << a << ','
                << a.mid(0, 2) << ',' << a.mid(2, 4) << ',' << a.mid(6, 1) << ',' << a.mid(7, 4)
                << ',' << a.mid(11, 4) << ',' << a.mid(15, 4) << ',' << row.amount << ",I\n";
        }
    }
    csv.flush();
    csvFile.close();
    wexo::bench::importWithShell(path, csvPath);
    QFile::remove(csvPath);
}

struct EngineRun
{
    Timing time;
    long peakGrowthKb = 0;
};

// One run on a connection of its own: the program's database object closes
// its connection when it goes.
EngineRun exportFrom(const std::shared_ptr<wexo::db::Connection>& connection, const QString& owner,
                     const QString& folder, int firstLEA, int leas, long before)
{
    wexo::shell::AppState state;
    state.DBOwner = owner;
    state.CurrentPeriod = Period;
    state.AppVersion = QStringLiteral("1.0.0");
    wexo::shell::Wexodb db(state);
    db.setDBConnection(connection);
    wexo::exporting::ExportLog log;
    wexo::exporting::ExportEngine engine(state, db, log);
    wexo::exporting::ExportEngine::Job job;
    for (int d = firstLEA; d < firstLEA + leas; ++d)
        job.leaEntries << leaOf(d) + QStringLiteral("\tDistrict");
    job.folder = folder;
    job.pairs =
        wexo::exporting::ExportSelection::ExportPairs(Period, state.BudgetFY, Year, state.BudgetFY);
    engine.ExportState = 2;
    const Timing time = timed(RUSAGE_SELF, [&] { engine.RunExport(job); });
    if (engine.ExportState != 50)
        fail(QStringLiteral("export"), log.text().right(2000));
    return {time, peakKilobytes() - before};
}

EngineRun exportWithEngine(const QString& path, const QString& folder, int firstLEA, int leas,
                           long before)
{
    auto connection = wexo::db::Connection::Create();
    if (!connection->OpenSqliteFile(path) || !connection->SetOwnerPrefix(QStringLiteral("WEXO.")))
        fail(QStringLiteral("open"), connection->Errors().value(0).description);
    return exportFrom(connection, QStringLiteral("WEXO."), folder, firstLEA, leas, before);
}

// The rows of fillDatabase in a scratch schema on PostgreSQL, written
// through the program's batches.
void fillServer(const wexo::bench::BenchDatabase& server, qint64 lines, int dataSets)
{
    wexo::shell::AppState state;
    state.DBOwner = server.options().ownerPrefix;
    state.CurrentPeriod = Period;
    wexo::shell::Wexodb db(state);
    const std::shared_ptr<wexo::db::Connection> writer = server.connect();
    db.setDBConnection(writer);
    wexo::db::Connection& connection = *writer;
    if (!connection.BeginTrans())
        fail(QStringLiteral("begin"), connection.Errors().value(0).description);
    for (int d = 0; d < dataSets; ++d) {
        if (!connection.Execute(
                server.sql(QStringLiteral("insert into WEXO.LEA (LEAID, Name, CCode, LEAType, "
                                          "DistrictType) values (?, ?, ?, 'D', '54')")),
                {leaOf(d), QStringLiteral("District %1").arg(d), County}) ||
            db.PutUserGLInit(leaOf(d), Period) != 0)
            fail(QStringLiteral("LEA rows"), connection.Errors().value(0).description);
        const qint64 first = lines * d / dataSets;
        const qint64 last = lines * (d + 1) / dataSets;
        for (qint64 i = first; i < last; ++i) {
            const wexo::bench::LedgerRow row = wexo::bench::ledgerRow(i - first);
            if (db.PutUserGL(Year, ColCode, row.account, row.amount, QStringLiteral("I"), leaOf(d),
                             Period) != 0)
                fail(QStringLiteral("PutUserGL"), row.account);
        }
        if (db.PutUserGLTerminate() != 0)
            fail(QStringLiteral("send"), connection.Errors().value(0).description);
    }
    if (!connection.CommitTrans())
        fail(QStringLiteral("commit"), connection.Errors().value(0).description);
}

void runChild(const QString& program, const QStringList& arguments)
{
    QProcess child;
    child.start(program, arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        fail(program, QString::fromLocal8Bit(child.readAllStandardError()));
}

// The floor writes what the engine writes: one file per data set, each
// synced before the run ends, as the engine syncs each file it exports.
void exportWithShell(const QString& databasePath, const QString& folder, int dataSets)
{
    QStringList commands{databasePath, QStringLiteral(".mode csv")};
    QStringList files;
    for (int d = 0; d < dataSets; ++d) {
        files << QDir(folder).filePath(leaOf(d) + QStringLiteral(".csv"));
        commands << QStringLiteral(".output ") + files.last()
                 << QStringLiteral("select account, valuedata, importflag from USERGL where "
                                   "leaid = '%1' order by fiscalyear, period, colcode, account;")
                        .arg(leaOf(d));
    }
    runChild(QStringLiteral("sqlite3"), commands);
    runChild(QStringLiteral("sync"), files);
}

qint64 lineCount(const QString& folder)
{
    qint64 lines = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.DAT")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("read"), name);
        while (!file.atEnd())
            lines += file.readLine().endsWith('\n') ? 1 : 0;
    }
    return lines;
}

// Both engines export the same rows: each file must be the same, byte for
// byte.
void compareFiles(const QString& folder, const QString& otherFolder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.DAT")}, QDir::Files);
    if (names != QDir(otherFolder).entryList({QStringLiteral("*.DAT")}, QDir::Files))
        fail(QStringLiteral("files"), QStringLiteral("the engines wrote other files"));
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        QFile other(QDir(otherFolder).filePath(name));
        if (!file.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly))
            fail(QStringLiteral("read"), name);
        if (file.readAll() != other.readAll())
            fail(QStringLiteral("files"), name + QStringLiteral(" differs between the engines"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The engine reports failures in message boxes; none is expected here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 lines = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int dataSets = argc > 2 ? std::atoi(argv[2]) : 100;
    const bool postgres = argc > 3 && std::strcmp(argv[3], "postgres") == 0;
    if (lines < 1 || dataSets < 10 || dataSets > 9999 || lines / dataSets > 99999999 ||
        (argc > 3 && !postgres)) {
        std::fprintf(stderr, "usage: bench_export [lines] [data sets, at least 10] [postgres]\n");
        return 2;
    }
    QTemporaryDir scratch;
    if (postgres) {
        // First, so that its peak is its own.
        wexo::bench::BenchDatabase server(wexo::bench::BenchDatabase::Engine::PostgreSQL);
        fillServer(server, lines, dataSets);
        const QString serverFolder = scratch.filePath(QStringLiteral("server"));
        QDir().mkpath(serverFolder);
        // The first run's peak is the one reported; the time is the best of
        // the runs. After the first, the engines take turns, so that a busy
        // spell of the machine falls on both alike.
        const auto onServerRun = [&] {
            return exportFrom(server.connect(), server.options().ownerPrefix, serverFolder, 0,
                              dataSets, peakKilobytes());
        };
        EngineRun onServer = onServerRun();
        if (lineCount(serverFolder) != lines + 3 * dataSets)
            fail(QStringLiteral("line count"), QStringLiteral("PostgreSQL"));
        const QString path = scratch.filePath(QStringLiteral("export.sqlite"));
        fillDatabase(path, scratch.filePath(QStringLiteral("rows.csv")), lines, dataSets);
        const QString folder = scratch.filePath(QStringLiteral("files"));
        QDir().mkpath(folder);
        EngineRun embedded = exportWithEngine(path, folder, 0, dataSets, peakKilobytes());
        for (int run = 1; run < ServerRuns; ++run) {
            onServer.time.keepBest(onServerRun().time);
            embedded.time.keepBest(
                exportWithEngine(path, folder, 0, dataSets, peakKilobytes()).time);
        }
        compareFiles(serverFolder, folder);
        std::printf("ledger lines                           %lld over %d data sets\n",
                    static_cast<long long>(lines), dataSets);
        std::printf("best of %d runs, the engines in turn   elapsed  processor\n", ServerRuns);
        std::printf(
            "export engine on PostgreSQL            %6.3f s  %6.3f s  peak growth %.1f MB\n",
            onServer.time.seconds, onServer.time.processor, onServer.peakGrowthKb / 1024.0);
        std::printf(
            "export engine on SQLite                %6.3f s  %6.3f s  peak growth %.1f MB\n",
            embedded.time.seconds, embedded.time.processor, embedded.peakGrowthKb / 1024.0);
        std::printf("ratio PostgreSQL / SQLite              %6.2f    (goal: at most 3)\n",
                    onServer.time.seconds / embedded.time.seconds);
        return 0;
    }
    const QString path = scratch.filePath(QStringLiteral("export.sqlite"));
    fillDatabase(path, scratch.filePath(QStringLiteral("rows.csv")), lines, dataSets);
    const QString folder = scratch.filePath(QStringLiteral("files"));
    QDir().mkpath(folder);

    const long before = peakKilobytes();
    const int tenth = dataSets / 10;
    Timing engine;
    Timing shell;
    long smallGrowth = 0;
    long growth = 0;
    const QString floorFolder = scratch.filePath(QStringLiteral("floor"));
    QDir().mkpath(floorFolder);
    for (int run = 0; run < wexo::bench::Runs; ++run) {
        const EngineRun small = exportWithEngine(path, folder, 0, tenth, before);
        const EngineRun rest = exportWithEngine(path, folder, tenth, dataSets - tenth, before);
        if (run == 0)
            smallGrowth = small.peakGrowthKb;
        growth = rest.peakGrowthKb;
        Timing all = small.time;
        all += rest.time;
        engine.keepBest(all);
        const qint64 written = lineCount(folder);
        if (written != lines + 3 * dataSets)
            fail(QStringLiteral("line count"), QString::number(written));
        shell.keepBest(
            timed(RUSAGE_CHILDREN, [&] { exportWithShell(path, floorFolder, dataSets); }));
    }

    std::printf("ledger lines                           %lld over %d data sets\n",
                static_cast<long long>(lines), dataSets);
    std::printf("best of %d runs                         elapsed   processor\n", wexo::bench::Runs);
    std::printf("export engine (%d files)              %6.3f s  %6.3f s\n", dataSets,
                engine.seconds, engine.processor);
    std::printf("sqlite3 .output, each file synced      %6.3f s  %6.3f s\n", shell.seconds,
                shell.processor);
    std::printf("ratio engine / sqlite3                 %6.2f    %6.2f    (goal: at most 1.50)\n",
                engine.seconds / shell.seconds, engine.processor / shell.processor);
    std::printf("engine peak memory growth, %d LEAs     %.1f MB\n", tenth, smallGrowth / 1024.0);
    std::printf("engine peak memory growth, %d LEAs    %.1f MB (after %d runs)\n", dataSets,
                growth / 1024.0, wexo::bench::Runs);
    return 0;
}
