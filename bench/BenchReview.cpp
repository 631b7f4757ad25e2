// Times the IMPORT phase of a review of one large data set against the
// floor: the main statements of the same checks run bare on the same
// database, each result walked to its end. The difference is what the engine
// adds: the catalogue, the per-group and per-fund reads of the year-to-year
// checks, the result logging (an explanation look-up and a TRCLOG row per
// result), the report text and the housekeeping before and after the phase.
//
// The data set uses the sample kit's valid codes of a district; its rows
// cancel out in pairs except a few groups, and two funds carry no valid code.
//
// Usage: bench_review [rows]   (default 1000000)
#include "db/DatabaseCreator.h"
#include "main/review/ReviewEngine.h"
#include "main/shell/AppState.h"
#include "main/shell/Wexodb.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "util/WexoUtilities.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace wexo;

namespace {

const QString Lea = QStringLiteral("12345");
const QString Year = QStringLiteral("2003");
const QString Period = QStringLiteral("BD1");
const QString ColCode = QStringLiteral("BB");

// The IMPORT checks of the catalogue, in their order.
const char* const kChecks[] = {
    "CHECKFUND",         "CHECKRESOURCE",        "CHECKGOAL",           "CHECKFUNCTION",
    "CHECKOBJECT",       "CHK-FUNDxGOAL",        "CHK-FUNDxFUNCTION",   "CHK-FUNDxOBJECT",
    "CHK-FUNDxRESOURCE", "CHK-FUNCTIONxOBJECT",  "CHK-RESOURCExOBJECT", "CHK-GOALxFUNCTION",
    "BALANCE-FDxRS",     "BALANCE-FDxRS-AGENCY", "BALANCE-FDxRS-GRP96", "BALANCE-FDxRS-GRP97",
    "PY-EFB=CY-BFB",     "CH-PY-EFB=CY-BFB",     "PY-ECA=CY-BCA",       "PY-ELTD=CY-BLTD",
};

// The floor's statements: "{o}" is the owner prefix, "{key}" the data-set
// condition.
QStringList FloorStatements()
{
    QStringList statements;
    const char* codes[][2] = {{"FUNDCODE", "FU"},
                              {"RESOURCECODE", "RS"},
                              {"GOALCODE", "GO"},
                              {"FUNCTIONCODE", "FN"},
                              {"OBJECTCODE", "OB"}};
    for (const auto& code : codes)
        statements << QStringLiteral("SELECT ACCOUNT, %1, VALUEDATA FROM {o}USERGL WHERE {key} "
                                     "AND %1 NOT IN (SELECT ELEMENT1 FROM {o}VALIDATION WHERE "
                                     "LEATYPE = 'D' AND VALIDATIONTYPE = '%2' AND (BEGINUSE <= "
                                     "2003 OR BEGINUSE IS NULL) AND (ENDUSE >= 2003 OR ENDUSE IS "
                                     "NULL))")
                          .arg(QLatin1String(code[0]), QLatin1String(code[1]));
    const char* pairs[][3] = {
        {"FUNDCODE", "GOALCODE", "FUGO"},       {"FUNDCODE", "FUNCTIONCODE", "FUFN"},
        {"FUNDCODE", "OBJECTCODE", "FUOB"},     {"FUNDCODE", "RESOURCECODE", "FURS"},
        {"FUNCTIONCODE", "OBJECTCODE", "FNOB"}, {"RESOURCECODE", "OBJECTCODE", "RSOB"},
        {"GOALCODE", "FUNCTIONCODE", "GOFN"}};
    for (const auto& pair : pairs)
        statements << QStringLiteral(
                          "SELECT ACCOUNT, %1, %2, VALUEDATA FROM {o}USERGL D WHERE {key} AND NOT "
                          "EXISTS (SELECT 'FOUND' FROM {o}VALIDATION V WHERE LEATYPE = 'D' AND "
                          "VALIDATIONTYPE = '%3' AND V.ELEMENT1 = D.%1 AND V.ELEMENT2 = D.%2 AND "
                          "(V.BEGINUSE <= 2003 OR V.BEGINUSE IS NULL) AND (V.ENDUSE >= 2003 OR "
                          "V.ENDUSE IS NULL)) ORDER BY %1, %2, ACCOUNT")
                          .arg(QLatin1String(pair[0]), QLatin1String(pair[1]),
                               QLatin1String(pair[2]));
    const char* balanceFunds[] = {"NOT IN ('96','97','76','95')", "IN ('76','95')", "= '96'",
                                  "= '97'"};
    for (const char* funds : balanceFunds)
        statements << QStringLiteral("SELECT FUNDCODE, RESOURCECODE, SUM(CASE WHEN OBJECTCODE "
                                     "BETWEEN '8000' AND '8999' THEN VALUEDATA ELSE 0 END), "
                                     "SUM(CASE WHEN OBJECTCODE BETWEEN '1000' AND '7999' THEN "
                                     "VALUEDATA ELSE 0 END) FROM {o}USERGL WHERE {key} AND "
                                     "FUNDCODE %1 GROUP BY 1, 2 ORDER BY 1, 2")
                          .arg(QLatin1String(funds));
    statements << QStringLiteral("SELECT FUNDCODE, SUM(VALUEDATA) FROM {o}USERGL WHERE {key} AND "
                                 "OBJECTCODE = '9791' GROUP BY FUNDCODE ORDER BY 1");
    return statements;
}

[[noreturn]] void fail(const QString& what, const QString& why)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(why));
    std::exit(1);
}

// The codes of the data set: row pair p takes its fund, object, function,
// resource and goal from p read as a mixed-radix number, so that every
// account is its own.
const char* const kFunds[] = {"01", "03", "06", "11", "13", "76", "96", "97"};
const char* const kObjects[] = {"1100", "4300", "8011", "9110", "9500", "9791"};
const char* const kFunctions[] = {"0000", "1000"};
constexpr int kResources = 100;

QString Code(qint64 number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString ResourceCode(int index)
{
    return Code(3000 + index);
}

// Row pairs that cancel out; every 50000th pair is 15.00 off and carries a
// fund without a valid code.
void fillLedger(WexodBU& db, qint64 rows, int& goals)
{
    if (db.BeginTrans() != 0 || db.PutUserGLInit(Lea, Period) != 0)
        fail(QStringLiteral("open the batch"), QString());
    goals = 0;
    for (qint64 i = 0; i < rows; ++i) {
        const qint64 pair = i / 2;
        const bool debit = i % 2 == 0;
        const bool odd = pair % 50000 == 0;
        const int goal = int(pair / 9600);
        goals = std::max(goals, goal + 1);
        const QString account =
            (odd ? QStringLiteral("88") : QString::fromLatin1(kFunds[pair % 8])) +
            ResourceCode(int(pair / 96 % kResources)) + QString::number(i % 2) + Code(goal) +
            QString::fromLatin1(kFunctions[pair / 48 % 2]) +
            QString::fromLatin1(kObjects[pair / 8 % 6]);
        Currency amount = Currency::fromInteger(pair % 1000 + 20) + Currency::parse(u"0.25");
        if (debit && odd)
            amount += Currency::fromInteger(15);
        if (db.PutUserGL(Year, ColCode, account, (debit ? amount : -amount).toString(),
                         QStringLiteral("I"), Lea, Period) != 0)
            fail(QStringLiteral("PutUserGL"), account);
    }
    if (db.PutUserGLTerminate() != 0 || db.CommitTrans() != 0)
        fail(QStringLiteral("send the batch"), QString());
}

// Every code and pair the data set uses is valid, but fund "88".
void fillValidation(db::Connection& connection, int goals)
{
    QStringList funds, resources, goalCodes, functions, objects;
    for (const char* code : kFunds)
        funds << QString::fromLatin1(code);
    for (int r = 0; r < kResources; ++r)
        resources << ResourceCode(r);
    for (int g = 0; g < goals; ++g)
        goalCodes << Code(g);
    for (const char* code : kFunctions)
        functions << QString::fromLatin1(code);
    for (const char* code : kObjects)
        objects << QString::fromLatin1(code);
    const QString insert = QStringLiteral(
        "insert into WEXO.VALIDATION (leatype, validationtype, element1, element2, name, "
        "codegroup, beginuse, enduse) values ('D', ?, ?, ?, '', '', null, null)");
    const auto add = [&](const char* type, const QStringList& first, const QStringList& second) {
        for (const QString& a : first)
            for (const QString& b : second)
                if (!connection.Execute(insert, {QString::fromLatin1(type), a, b}))
                    fail(QStringLiteral("validation"), connection.Errors().value(0).description);
    };
    if (!connection.BeginTrans() ||
        !connection.Execute(QStringLiteral("delete from WEXO.VALIDATION")))
        fail(QStringLiteral("validation"), connection.Errors().value(0).description);
    const QStringList single{QStringLiteral("0000")};
    const struct
    {
        const char* type;
        const QStringList& first;
        const QStringList& second;
    } sets[] = {
        {"FU", funds, single},        {"RS", resources, single},    {"GO", goalCodes, single},
        {"FN", functions, single},    {"OB", objects, single},      {"FUGO", funds, goalCodes},
        {"FUFN", funds, functions},   {"FUOB", funds, objects},     {"FURS", funds, resources},
        {"FNOB", functions, objects}, {"RSOB", resources, objects}, {"GOFN", goalCodes, functions},
    };
    for (const auto& set : sets)
        add(set.type, set.first, set.second);
    if (!connection.CommitTrans())
        fail(QStringLiteral("validation"), connection.Errors().value(0).description);
}

// The floor: each statement run and walked, nothing else.
double RunBare(const std::shared_ptr<db::Connection>& connection, const QString& owner,
               const QString& key, qint64& results)
{
    QElapsedTimer timer;
    timer.start();
    results = 0;
    for (QString statement : FloorStatements()) {
        statement.replace(QStringLiteral("{o}"), owner).replace(QStringLiteral("{key}"), key);
        db::Recordset rs;
        if (!rs.Open(statement, connection))
            fail(statement, connection->Errors().value(0).description);
        for (; !rs.Eof(); rs.MoveNext())
            ++results;
    }
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const qint64 count = argc > 1 ? std::atoll(argv[1]) : 1000000;
    if (count < 2) {
        std::fprintf(stderr, "usage: bench_review [rows]\n");
        return 2;
    }
    QTemporaryDir scratch;
    schema::SchemaOptions options;
    auto connection = schema::DatabaseCreator::CreateSqliteFile(
        scratch.filePath(QStringLiteral("review.sqlite")), options);
    if (!connection)
        fail(QStringLiteral("create the database"), QString());

    shell::AppState app;
    app.DBOwner = options.ownerPrefix;
    app.blnFiscalYearExists = options.formFiscalYear;
    app.CurrentLEA = Lea;
    app.CurrentPeriod = Period;
    app.CurrentActualsColCode = QStringLiteral("BE");
    auto db = std::make_shared<shell::Wexodb>(app);
    db->setDBConnection(connection);
    WexoUtilities utils;
    utils.LinkDB(db);
    int goals = 0;
    fillLedger(*db, count, goals);
    fillValidation(*connection, goals);

    // The catalogue of the run: the import checks alone.
    if (!connection->Execute(QStringLiteral("delete from WEXO.TRC")))
        fail(QStringLiteral("catalogue"), connection->Errors().value(0).description);
    int sequence = 0;
    for (const char* TRCID : kChecks) {
        if (!connection->Execute(
                QStringLiteral("insert into WEXO.TRC (TRCID, LEATYPE, PERIOD, COLCODE, PHASE, "
                               "SEQUENCE, fiscalyear) values (?, 'D', ?, ?, '1', ?, 2003)"),
                {QString::fromLatin1(TRCID), Period, ColCode, ++sequence}))
            fail(QStringLiteral("catalogue"), connection->Errors().value(0).description);
    }
    review::ReviewEngine engine(app, *db, utils);
    engine.options().phase = review::PhaseOption::Import;

    const QString key =
        db->KeyString(QString(), Equal(Year), Equal(ColCode), Equal(Lea), Equal(Period));
    qint64 results = 0;
    RunBare(connection, options.ownerPrefix, key, results); // warms the caches
    QElapsedTimer timer;
    timer.start();
    if (engine.Start() != review::ReviewEngine::Outcome::Completed)
        fail(QStringLiteral("review"), QStringLiteral("did not complete"));
    const double review = timer.nsecsElapsed() / 1e9;
    const double bare = RunBare(connection, options.ownerPrefix, key, results);

    std::printf("ledger rows                            %lld\n", static_cast<long long>(count));
    const QVariant logged = db->GetValue(
        QStringLiteral("select count(*) from WEXO.TRCLOG where CurrentSeverity <> 'P'"));
    std::printf("checks / exceptions logged             %d / %s\n", int(std::size(kChecks)),
                qPrintable(logged.toString()));
    std::printf("rows the bare statements return        %lld\n", static_cast<long long>(results));
    std::printf("review, IMPORT phase                   %.3f s\n", review);
    std::printf("the checks' statements run bare        %.3f s\n", bare);
    std::printf("ratio review / bare statements         %.2f (goal: at most 1.50)\n",
                review / bare);
    return 0;
}
