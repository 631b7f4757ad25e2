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
// The mode "lines" logs a result for about every line instead, as a ledger
// whose code pairs are none of them valid does: each line's resource and
// object pair is its own (objects 8000 to 9999, 2,000 lines a resource),
// every code is valid and no pair of resource and object is, so the
// combination check logs one exception a line under a key of its own. A
// few of those exceptions are explained, one in 5,000 lines.
//
// The phases "all" review every phase, as the review window does by
// default: each phase after IMPORT opens the results' batch again over the
// rows the IMPORT phase has just logged, so the peak shows what that costs.
//
// Usage: bench_review_exceptions [rows] [sqlite|postgres] [codes|lines]
// [import|all] (default 100000 sqlite codes import; postgres runs on the data
// source of scripts/postgres.sh)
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
const QString PairCheck = QStringLiteral("CHK-RESOURCExOBJECT");
const char* const kFunds[] = {"01", "03", "06", "11", "13"};
const char* const kObjects[] = {"1100", "4300", "5800", "8011", "8590"};

// What the data set gets wrong: every resource code, or every pair of a
// resource and an object (an exception a line).
enum class Mode { Codes, Lines };

// The mode "lines": each line's resource and object pair is its own.
constexpr qint64 PairObjects = 2000;
constexpr qint64 FirstPairObject = 8000;
constexpr qint64 ExplainedEvery = 5000;

[[noreturn]] void fail(const QString& what, const QString& why)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(why));
    std::exit(1);
}

QString Code(qint64 number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

// The account of line i: in the mode "codes" accounts repeat once every
// 25 x resources lines, and the rest of the line number makes them apart in
// the goal; in the mode "lines" the resource and object tell them apart.
QString LineAccount(Mode mode, qint64 i, int resources)
{
    const QString fund = QString::fromLatin1(kFunds[i % 5]);
    if (mode == Mode::Lines)
        return fund + Code(i / PairObjects) + QStringLiteral("0") + Code(0) + Code(1000) +
               Code(FirstPairObject + i % PairObjects);
    return fund + Code(i / 5 % resources) + QStringLiteral("0") + Code(i / (25 * resources)) +
           Code(1000) + QString::fromLatin1(kObjects[i / 5 / resources % 5]);
}

void fillLedger(WexodBU& db, Mode mode, qint64 rows, int resources)
{
    if (db.BeginTrans() != 0 || db.PutUserGLInit(Lea, Period) != 0)
        fail(QStringLiteral("open the batch"), QString());
    for (qint64 i = 0; i < rows; ++i) {
        const QString account = LineAccount(mode, i, resources);
        const Currency amount = Currency::fromInteger(i % 997 + 1) + Currency::parse(u"0.25");
        if (db.PutUserGL(Year, ColCode, account, amount.toString(), QStringLiteral("I"), Lea,
                         Period) != 0)
            fail(QStringLiteral("PutUserGL"), account);
    }
    if (db.PutUserGLTerminate() != 0 || db.CommitTrans() != 0)
        fail(QStringLiteral("send the batch"), QString());
}

// Mode "codes": every fund, goal, function and object of the data set is
// valid; no resource is, nor any pair. Mode "lines": every code is valid,
// no pair is.
void fillValidation(const bench::BenchDatabase& database, Mode mode, qint64 rows, int resources)
{
    db::Connection& connection = *database.connection();
    const QString insert = database.sql(QStringLiteral(
        "insert into WEXO.VALIDATION (leatype, validationtype, element1, element2, name, "
        "codegroup, beginuse, enduse) values ('D', ?, ?, '0000', '', '', null, null)"));
    QList<std::pair<QString, QString>> codes;
    for (const char* fund : kFunds)
        codes.append({QStringLiteral("FU"), QString::fromLatin1(fund)});
    if (mode == Mode::Lines) {
        for (qint64 object = 0; object < PairObjects; ++object)
            codes.append({QStringLiteral("OB"), Code(FirstPairObject + object)});
        for (qint64 resource = 0; resource < resources; ++resource)
            codes.append({QStringLiteral("RS"), Code(resource)});
        codes.append({QStringLiteral("GO"), Code(0)});
    } else {
        for (const char* object : kObjects)
            codes.append({QStringLiteral("OB"), QString::fromLatin1(object)});
        for (qint64 goal = 0; goal < rows / (25 * resources) + 1; ++goal)
            codes.append({QStringLiteral("GO"), Code(goal)});
    }
    codes.append({QStringLiteral("FN"), Code(1000)});
    if (!connection.BeginTrans() ||
        !connection.Execute(database.sql(QStringLiteral("delete from WEXO.VALIDATION"))) ||
        !connection.Execute(database.sql(QStringLiteral("delete from WEXO.TRC"))))
        fail(QStringLiteral("validation"), connection.Errors().value(0).description);
    for (const auto& [type, code] : codes)
        if (!connection.Execute(insert, {type, code}))
            fail(QStringLiteral("validation"), connection.Errors().value(0).description);
    QStringList checks;
    for (const char* TRCID : kChecks)
        checks.append(QString::fromLatin1(TRCID));
    if (mode == Mode::Lines)
        checks.append(PairCheck);
    int sequence = 0;
    for (const QString& TRCID : checks)
        if (!connection.Execute(
                database.sql(QStringLiteral("insert into WEXO.TRC (TRCID, LEATYPE, PERIOD, "
                                            "COLCODE, PHASE, SEQUENCE, fiscalyear) values (?, "
                                            "'D', ?, ?, '1', ?, 2003)")),
                {TRCID, Period, ColCode, ++sequence}))
            fail(QStringLiteral("catalogue"), connection.Errors().value(0).description);
    if (mode == Mode::Lines) {
        const QString explain = database.sql(QStringLiteral(
            "insert into WEXO.EXPLANATION (leaid, fiscalyear, period, ColCode, TRCID, Parm1, "
            "Parm2, Parm3, Explanation) values (?, 2003, ?, ?, ?, ?, ?, '*', ?)"));
        for (qint64 i = ExplainedEvery / 2; i < rows; i += ExplainedEvery) {
            const QString account = LineAccount(mode, i, resources);
            if (!connection.Execute(explain, {Lea, Period, ColCode, PairCheck, account.mid(2, 4),
                                              account.right(4),
                                              QStringLiteral("Line %1 as agreed.").arg(i)}))
                fail(QStringLiteral("explanations"), connection.Errors().value(0).description);
        }
    }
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
    const QString modeName = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("codes");
    const Mode mode = modeName == QLatin1String("lines") ? Mode::Lines : Mode::Codes;
    const QString phasesName =
        argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("import");
    const bool allPhases = phasesName == QLatin1String("all");
    // Resources are four digits: 2,000 lines each in the mode "lines".
    const qint64 most = mode == Mode::Lines ? 10000 * PairObjects : 1000000000;
    if (rows < 1 || rows > most || (argc > 2 && !bench::BenchDatabase::named(argv[2], engine)) ||
        (mode == Mode::Codes && modeName != QLatin1String("codes")) ||
        (!allPhases && phasesName != QLatin1String("import"))) {
        std::fprintf(stderr, "usage: bench_review_exceptions [rows] [sqlite|postgres] "
                             "[codes|lines] [import|all]\n");
        return 2;
    }
    const int resources = mode == Mode::Lines ? int((rows - 1) / PairObjects + 1)
                          : rows >= 200000    ? 5000
                                              : 1000;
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
    fillLedger(*db, mode, rows, resources);
    fillValidation(database, mode, rows, resources);
    const double fill = timer.nsecsElapsed() / 1e9;
    const double before = bench::PeakMegabytes();

    review::ReviewEngine review(app, *db, utils);
    review.options().phase = allPhases ? review::PhaseOption::All : review::PhaseOption::Import;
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
    const QString explained = db->GetValue(database.sql(
        QStringLiteral("select count(*) from WEXO.TRCLOG where CurrentSeverity = 'E'")));

    std::printf("engine                                 %s\n", database.name());
    std::printf("ledger rows / resources                %lld / %d\n", static_cast<long long>(rows),
                resources);
    std::printf("ledger and codes written               %.3f s\n", fill);
    std::printf("data set                               %s\n",
                mode == Mode::Lines ? "no pair valid" : "no resource valid");
    std::printf("exceptions logged / explained          %s / %s\n", qPrintable(logged),
                qPrintable(explained));
    std::printf("report lines                           %lld\n", static_cast<long long>(lines));
    std::printf("review, %-30s %.3f s\n", allPhases ? "every phase" : "IMPORT phase", seconds);
    std::printf("report read back whole                 %.3f s\n", readBack);
    std::printf("peak memory before the review          %.1f MB\n", before);
    std::printf("peak memory of the process             %.1f MB (goal: under 400 MB)\n", peak);
    return 0;
}
