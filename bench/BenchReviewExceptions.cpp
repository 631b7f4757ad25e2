// A review whose every ledger line is an exception: the IMPORT phase of one
// data set whose resource codes are none of them valid, so that the
// resource check logs a result and writes a report line for each line. Shows
// how long the review takes and how much memory the process needs at its
// peak, which must not grow with the number of exceptions; the report is
// counted in lines and read back whole, as printing it reads it.
//
// The data set spreads its lines over 1,000 resources (5,000 from 200,000
// lines on), as a county's ledger would; its other codes are valid.
//
// Usage: bench_review_exceptions [rows] [sqlite|postgres]   (default 100000
// sqlite; postgres runs on the data source of scripts/postgres.sh)
#include "BenchDatabase.h"
#include "main/review/ReviewEngine.h"
#include "main/shell/AppState.h"
#include "main/shell/Wexodb.h"
#include "platform/db/Connection.h"
#include "util/WexoUtilities.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

using namespace wexo;

namespace {

const QString Lea = QStringLiteral("12345");
const QString Year = QStringLiteral("2003");
const QString Period = QStringLiteral("BD1");
const QString ColCode = QStringLiteral("BB");

const char* const kChecks[] = {"CHECKFUND",     "CHECKRESOURCE", "CHECKGOAL",
                               "CHECKFUNCTION", "CHECKOBJECT",   "CHK-FUNDxRESOURCE"};
const char* const kFunds[] = {"01", "03", "06", "11", "13"};
const char* const kObjects[] = {"1100", "4300", "5800", "8011", "8590"};

[[noreturn]] void fail(const QString& what, const QString& why)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(why));
    std::exit(1);
}

QString Code(qint64 number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

void fillLedger(WexodBU& db, qint64 rows, int resources)
{
    if (db.BeginTrans() != 0 || db.PutUserGLInit(Lea, Period) != 0)
        fail(QStringLiteral("open the batch"), QString());
    for (qint64 i = 0; i < rows; ++i) {
        const QString account = QString::fromLatin1(kFunds[i % 5]) + Code(i / 5 % resources) +
                                QStringLiteral("0") + Code(0) + Code(1000) +
                                QString::fromLatin1(kObjects[i / 5 / resources % 5]);
        // Accounts repeat once every 25 x resources lines: the rest of the
        // line number makes them apart in the goal.
        const QString unique = account.left(7) + Code(i / (25 * resources)) + account.mid(11);
        const Currency amount = Currency::fromInteger(i % 997 + 1) + Currency::parse(u"0.25");
        if (db.PutUserGL(Year, ColCode, unique, amount.toString(), QStringLiteral("I"), Lea,
                         Period) != 0)
            fail(QStringLiteral("PutUserGL"), unique);
    }
    if (db.PutUserGLTerminate() != 0 || db.CommitTrans() != 0)
        fail(QStringLiteral("send the batch"), QString());
}

// Every fund, goal, function and object of the data set is valid, and
// every fund and resource pair; no resource is.
void fillValidation(const bench::BenchDatabase& database, qint64 goals)
{
    db::Connection& connection = *database.connection();
    const QString insert = database.sql(QStringLiteral(
        "insert into WEXO.VALIDATION (leatype, validationtype, element1, element2, name, "
        "codegroup, beginuse, enduse) values ('D', ?, ?, '0000', '', '', null, null)"));
    QList<std::pair<QString, QString>> codes;
    for (const char* fund : kFunds)
        codes.append({QStringLiteral("FU"), QString::fromLatin1(fund)});
    for (const char* object : kObjects)
        codes.append({QStringLiteral("OB"), QString::fromLatin1(object)});
    for (qint64 goal = 0; goal < goals; ++goal)
        codes.append({QStringLiteral("GO"), Code(goal)});
    codes.append({QStringLiteral("FN"), Code(1000)});
    if (!connection.BeginTrans() ||
        !connection.Execute(database.sql(QStringLiteral("delete from WEXO.VALIDATION"))) ||
        !connection.Execute(database.sql(QStringLiteral("delete from WEXO.TRC"))))
        fail(QStringLiteral("validation"), connection.Errors().value(0).description);
    for (const auto& [type, code] : codes)
        if (!connection.Execute(insert, {type, code}))
            fail(QStringLiteral("validation"), connection.Errors().value(0).description);
    int sequence = 0;
    for (const char* TRCID : kChecks)
        if (!connection.Execute(
                database.sql(QStringLiteral("insert into WEXO.TRC (TRCID, LEATYPE, PERIOD, "
                                            "COLCODE, PHASE, SEQUENCE, fiscalyear) values (?, "
                                            "'D', ?, ?, '1', ?, 2003)")),
                {QString::fromLatin1(TRCID), Period, ColCode, ++sequence}))
            fail(QStringLiteral("catalogue"), connection.Errors().value(0).description);
    if (!connection.CommitTrans())
        fail(QStringLiteral("validation"), connection.Errors().value(0).description);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 100000;
    bench::BenchDatabase::Engine engine = bench::BenchDatabase::Engine::SQLite;
    if (rows < 1 || (argc > 2 && !bench::BenchDatabase::named(argv[2], engine))) {
        std::fprintf(stderr, "usage: bench_review_exceptions [rows] [sqlite|postgres]\n");
        return 2;
    }
    const int resources = rows >= 200000 ? 5000 : 1000;
    bench::BenchDatabase database(engine);

    shell::AppState app;
    app.DBOwner = database.options().ownerPrefix;
    app.blnFiscalYearExists = database.options().formFiscalYear;
    app.CurrentLEA = Lea;
    app.CurrentPeriod = Period;
    app.CurrentActualsColCode = QStringLiteral("BE");
    auto db = std::make_shared<shell::Wexodb>(app);
    db->setDBConnection(database.connection());
    WexoUtilities utils;
    utils.LinkDB(db);

    QElapsedTimer timer;
    timer.start();
    fillLedger(*db, rows, resources);
    fillValidation(database, rows / (25 * resources) + 1);
    const double fill = timer.nsecsElapsed() / 1e9;
    const double before = bench::PeakMegabytes();

    review::ReviewEngine review(app, *db, utils);
    review.options().phase = review::PhaseOption::Import;
    timer.restart();
    if (review.Start() != review::ReviewEngine::Outcome::Completed)
        fail(QStringLiteral("review"), QStringLiteral("did not complete"));
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double peak = bench::PeakMegabytes();

    // The report read back whole, a part at a time, as printing reads it.
    timer.restart();
    qint64 lines = 0;
    for (qint64 first = 0; first < review.report().lineCount();
         first += review::ReviewReport::PartLines)
        lines += review.report().lines(first, review::ReviewReport::PartLines)->blockCount();
    const double readBack = timer.nsecsElapsed() / 1e9;
    const QString logged = db->GetValue(database.sql(
        QStringLiteral("select count(*) from WEXO.TRCLOG where CurrentSeverity <> 'P'")));

    std::printf("engine                                 %s\n", database.name());
    std::printf("ledger rows / resources                %lld / %d\n", static_cast<long long>(rows),
                resources);
    std::printf("ledger and codes written               %.3f s\n", fill);
    std::printf("exceptions logged                      %s\n", qPrintable(logged));
    std::printf("report lines                           %lld\n", static_cast<long long>(lines));
    std::printf("review, IMPORT phase                   %.3f s\n", seconds);
    std::printf("report read back whole                 %.3f s\n", readBack);
    std::printf("peak memory before the review          %.1f MB\n", before);
    std::printf("peak memory of the process             %.1f MB (goal: under 400 MB)\n", peak);
    return 0;
}
