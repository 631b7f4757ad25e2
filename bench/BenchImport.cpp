// Imports a generated non-official submission file of N ledger lines over D
// data sets (default 1,000,000 lines over 100 data sets, one LEA each, so
// that every write batch holds one data set) with the import engine (prescan,
// write pass, stamps and the recalculations of the imported data sets) into
// a scratch SQLite database of the sample kit; then
// loads the same rows into the USERGL table of a second scratch database
// with the sqlite3 shell's ".import". Prints both times, their ratio and the
// engine's peak memory beyond what the process held before the import, and
// the time of a second import of the file over the data sets the first wrote.
// Given "postgres", it imports the file a third time, into a scratch schema of
// the PostgreSQL data source of scripts/postgres.sh, and prints that time
// against the embedded database's.
//
// Usage: bench_import [lines] [data sets] [postgres]   (needs sqlite3)
#include "BenchDatabase.h"
#include "ShellImport.h"
#include "db/DatabaseCreator.h"
#include "import/WexoUImp.h"
#include "import/submission/SubmissionWriter.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScriptedDialogService.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

const QString County = QStringLiteral("12");
const QString Year = QStringLiteral("2002");
const QString Period = QStringLiteral("A");
const QString ColCode = QStringLiteral("BA");

[[noreturn]] void fail(const QString& what, const QString& why)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(why));
    std::exit(1);
}

QString leaOf(int dataSet)
{
    return QStringLiteral("2%1").arg(dataSet, 4, 10, QLatin1Char('0'));
}

// Line i of a data set: a distinct account of fund 01, a hundred revenue
// objects to a resource, so that a data set spreads over as many resources
// as a county's (1,000,000 lines in one data set are 10,000 resources) and
// its recalculation writes a balance into each of them.
QString account(qint64 i)
{
    return QStringLiteral("01%1").arg(i / 100 % 10000, 4, 10, QLatin1Char('0')) +
           QStringLiteral("000000000") + QString::number(8100 + i % 100);
}

QString amount(qint64 i)
{
    return QStringLiteral("%1.%2").arg(1 + i % 100000).arg(i % 100, 2, 10, QLatin1Char('0'));
}

// The import file and the same rows as CSV for the shell. A submission file
// holds one LEA; this file is a county office's, with one group per LEA, in
// the same record form.
void writeFiles(const QString& importPath, const QString& csvPath, qint64 lines, int dataSets)
{
    QFile file(importPath);
    QFile csvFile(csvPath);
    if (!file.open(QIODevice::WriteOnly) || !csvFile.open(QIODevice::WriteOnly))
        fail(QStringLiteral("write"), importPath);
    QTextStream out(&file);
    QTextStream csv(&csvFile);
    const auto quoted = [](const QStringList& items) {
        return QLatin1Char('"') + items.join(QStringLiteral("\",\"")) + QStringLiteral("\"\r\n");
    };
    qint64 written = 0;
    for (int d = 0; d < dataSets; ++d) {
        const QString code = County + leaOf(d);
        const qint64 first = lines * d / dataSets;
        const qint64 last = lines * (d + 1) / dataSets;
        out << quoted({QStringLiteral("2002/03"), code, Period, ColCode});
        for (qint64 i = first; i < last; ++i) {
            const QString a = account(i - first);
            const QString v = amount(i);
            out << quoted({a, v, QStringLiteral("I")});
            csv << leaOf(d) << ',' << Year << ',' << Period << ',' << ColCode << ',' << a << ','
                << a.mid(0, 2) << ',' << a.mid(2, 4) << ',' << a.mid(6, 1) << ',' << a.mid(7, 4)
                << ',' << a.mid(11, 4) << ',' << a.mid(15, 4) << ',' << v << ",I\n";
        }
        out << quoted({QStringLiteral("-1"), QStringLiteral("EOD"), code, Period, ColCode,
                       QString::number(last - first)});
        written += last - first + 2;
    }
    out << quoted({QStringLiteral("-1"), QStringLiteral("EOF"), County + leaOf(0),
                   QString::number(written + 1), QString(), QString()});
}

void addLeas(wexo::db::Connection& connection, const QString& owner, int dataSets)
{
    for (int d = 0; d < dataSets; ++d) {
        if (!connection.Execute(QStringLiteral("insert into ") + owner +
                                    QStringLiteral("LEA (LEAID, Name, CCode, LEAType, "
                                                   "DistrictType) values (?, ?, ?, 'D', '54')"),
                                {leaOf(d), QStringLiteral("District %1").arg(d), County}))
            fail(QStringLiteral("LEA rows"), connection.Errors().value(0).description);
    }
}

std::shared_ptr<wexo::db::Connection> createDatabase(const QString& path, int dataSets)
{
    wexo::schema::SchemaOptions options;
    auto connection = wexo::schema::DatabaseCreator::CreateSqliteFile(path, options);
    if (!connection)
        fail(QStringLiteral("create"), path);
    addLeas(*connection, QString(), dataSets);
    return connection;
}

qint64 countRows(const QString& path)
{
    auto connection = wexo::db::Connection::Create();
    wexo::db::Recordset count;
    if (!connection->OpenSqliteFile(path) ||
        !count.Open(QStringLiteral("select count(*) from USERGL where importflag = 'I'"),
                    connection))
        fail(QStringLiteral("count"), connection->Errors().value(0).description);
    return count.Value(0).toLongLong();
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct EngineRun
{
    // Prescan and write pass, up to the after-write work.
    double seconds = 0;
    // The whole run: stamps, recalculations and commit too.
    double totalSeconds = 0;
    long peakGrowthKb = 0;
};

EngineRun importWithEngine(const std::shared_ptr<wexo::db::Connection>& connection,
                           const QString& file, const wexo::ui::ScriptedDialogService& dialogs,
                           const QString& owner = QStringLiteral("WEXO."))
{
    auto vars = std::make_shared<wexo::WexoVars>();
    vars->setDBOwner(owner);
    // The county office: its districts' files come in without a question.
    vars->setCurrentLEA(QStringLiteral("12100"));
    vars->setCurrentPeriod(Period);
    vars->setBudgetFY(QStringLiteral("2003"));
    vars->setActualsFY(Year);
    auto utils = std::make_shared<wexo::WexoUtilities>();
    auto dbu = std::make_shared<wexo::WexodBU>();
    utils->LinkVars(vars);
    dbu->LinkVars(vars);
    dbu->LinkUtils(utils);
    utils->LinkDB(dbu);
    dbu->setDBConnection(connection);

    wexo::WexoUImp engine;
    const long before = peakKilobytes();
    QElapsedTimer timer;
    double written = 0;
    QObject::connect(&engine, &wexo::WexoUImp::StatusChange, [&] {
        if (written == 0 && engine.pStatus() == QStringLiteral("Completed"))
            written = timer.nsecsElapsed() / 1e9;
    });
    timer.start();
    const std::optional<QStringList> trace =
        engine.BeginImport(dbu, vars, utils, file, false, false, true,
                           {{QStringLiteral("DLLVERSIONS"), QStringLiteral("NO")}}, nullptr);
    EngineRun result{written, timer.nsecsElapsed() / 1e9, peakKilobytes() - before};
    if (!trace || trace->last() != wexo::WexoUImp::StatusCompleted) {
        QString log;
        for (QString text = engine.getText(); !text.isEmpty(); text = engine.getText())
            log += text;
        fail(QStringLiteral("import"), log.right(2000) + dialogs.report());
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The engine reports failures in message boxes: a script answers each
    // one, so that a failure ends the run, its boxes in the report, instead
    // of waiting for a click.
    auto* dialogs = new wexo::ui::ScriptedDialogService;
    wexo::ui::DialogService::install(std::unique_ptr<wexo::ui::DialogService>(dialogs));
    const qint64 lines = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int dataSets = argc > 2 ? std::atoi(argv[2]) : 100;
    const bool postgres = argc > 3 && std::strcmp(argv[3], "postgres") == 0;
    if (lines < 1 || dataSets < 1 || dataSets > 9999 ||
        (lines + dataSets - 1) / dataSets > 1000000 || (argc > 3 && !postgres)) {
        std::fprintf(stderr, "usage: bench_import [lines] [data sets] [postgres]\n");
        return 2;
    }
    QTemporaryDir scratch;
    const QString file = scratch.filePath(QStringLiteral("import.txt"));
    const QString csv = scratch.filePath(QStringLiteral("rows.csv"));
    writeFiles(file, csv, lines, dataSets);
    const QString enginePath = scratch.filePath(QStringLiteral("engine.sqlite"));
    const QString shellPath = scratch.filePath(QStringLiteral("shell.sqlite"));
    const auto connection = createDatabase(enginePath, dataSets);
    const EngineRun engine = importWithEngine(connection, file, *dialogs);
    // Again over the data sets it wrote: each one's rows are deleted and
    // written anew in the run's transaction.
    const EngineRun again = importWithEngine(connection, file, *dialogs);
    connection->Close();
    createDatabase(shellPath, 0)->Close();
    const double shell = wexo::bench::importWithShell(shellPath, csv);
    if (countRows(enginePath) != lines || countRows(shellPath) != lines)
        fail(QStringLiteral("row count"), QStringLiteral("not every row arrived"));

    std::printf("ledger lines                           %lld over %d data sets\n",
                static_cast<long long>(lines), dataSets);
    std::printf("import engine (prescan + write pass)   %.3f s\n", engine.seconds);
    std::printf("  with stamps, recalculations, commit  %.3f s\n", engine.totalSeconds);
    std::printf("sqlite3 .import --csv                  %.3f s\n", shell);
    std::printf("ratio engine / .import                 %.2f (goal: at most 1.50)\n",
                engine.seconds / shell);
    std::printf("engine peak memory growth              %.1f MB\n", engine.peakGrowthKb / 1024.0);
    std::printf("again over the data sets it wrote      %.3f s (%.3f s in all)\n", again.seconds,
                again.totalSeconds);
    if (postgres) {
        wexo::bench::BenchDatabase server(wexo::bench::BenchDatabase::Engine::PostgreSQL);
        const QString owner = server.options().ownerPrefix;
        addLeas(*server.connection(), owner, dataSets);
        const EngineRun onServer = importWithEngine(server.connection(), file, *dialogs, owner);
        wexo::db::Recordset count;
        if (!count.Open(server.sql(QStringLiteral(
                            "select count(*) from WEXO.USERGL where importflag = 'I'")),
                        server.connection()) ||
            count.Value(0).toLongLong() != lines)
            fail(QStringLiteral("row count"),
                 QStringLiteral("not every row arrived on PostgreSQL"));
        std::printf("import engine on PostgreSQL            %.3f s (%.3f s in all)\n",
                    onServer.seconds, onServer.totalSeconds);
        std::printf("ratio PostgreSQL / SQLite, in all      %.2f (goal: at most 3)\n",
                    onServer.totalSeconds / engine.totalSeconds);
    }
    return 0;
}
