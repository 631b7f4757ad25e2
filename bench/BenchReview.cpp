// Times the IMPORT and the SUPP phase of a review of one large data set,
// each against its floor: the main statements of the same checks run bare
// on the same database, each result walked to its end. Each figure is the
// best of three runs, in elapsed and in processor time, since a busy
// machine disturbs the elapsed figures most. The difference is
// what the engine adds: the catalogue, the per-group and per-fund reads of
// the year-to-year checks, the form reads and the gradings of the
// comparisons, the result logging (an explanation look-up and a TRCLOG row
// per result), the report text and the housekeeping before and after the
// phase.
//
// The data set uses the sample kit's valid codes of a district; its rows
// cancel out in pairs except a few groups, and two funds carry no valid code.
//
// Then times a full review, all four phases, with every check a district's
// sample catalogue lists (in any period) run once on the same data set,
// against every query that review ran, captured through SQLite's statement
// trace as the database ran it (values included) and run again bare. The
// difference is what the engine adds besides its reads: dispatch, result
// logging and its writes, report text, progress and housekeeping.
//
// Usage: bench_review [rows]   (default 1000000)
#include "BestOf.h"
#include "db/DatabaseCreator.h"
#include "db/SampleData.h"
#include "main/review/ReviewEngine.h"
#include "main/shell/AppState.h"
#include "main/shell/Wexodb.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "util/WexoUtilities.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sqlite3.h>
#include <vector>

using namespace wexo;

namespace {

// The one data set of the benchmark: fillLedger writes its rows, the key string selects them, and
// the catalogue rows carry Period and ColCode. Year 2003 matches the literal 2003 in the floor's
// statements and the TRC inserts.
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

// The SUPP checks of the catalogue, in their order.
const char* const kSuppChecks[] = {
    "BDGT-ADOPTION-PRVDED",
    "SE-IMPORT",
    "LTD-IMPORT",
    "ROP-IMPORT",
    "JUV-IMPORT",
    "RL-CALC-BASIC-AID",
    "RL-CALC",
    "RL-CALC-C",
    "RL-STATE-AID",
    "RL-LOCAL-REVENUES",
    "SE-RL-TAX-RELIEF-1",
    "ADA-RL-COMPARISON",
    "RL-PERS-REDUCTION",
    "RL-PERS-REDUCTION-C",
    "SE-ADA-XFR-SD",
    "SE-ADA-XFR-COE",
    "JUV-CCS-COMPARISON",
    "PM-COMPARISON",
    "SE-FEDERAL",
    "SE-STATE",
    "CURRENT-CALC-EXP",
    "DP-REDISTRIBUTE",
    "DP-OVERDISTRIBUTED",
    "CU-CENTRAL-ADMIN",
    "IC-PCT",
    "OTHER-ADMIN-NOT-ZERO",
    "OTHER-ADMN-NT-ZERO-C",
    "BD-SUPT-NOT-ZERO",
    "BD-SUPT-VS-ADMIN",
    "BD-SUPT-VS-ADMIN-C",
};

// The main ledger statements of the SUPP checks: one sum or listing each,
// as the checks word their conditions.
QStringList SuppFloorStatements()
{
    // "{o}" and "{key}" are replaced by RunBare. Each condition below is appended after the
    // trailing "AND ".
    const QString sum = QStringLiteral("SELECT SUM(VALUEDATA) FROM {o}USERGL WHERE {key} AND ");
    const QString list =
        QStringLiteral("SELECT ACCOUNT, VALUEDATA FROM {o}USERGL WHERE {key} AND ");
    // Of the ledger's funds in kFunds, only "01", "03" and "06" match this condition.
    const QString gf = QStringLiteral("FUNDCODE IN ('01','03','06') AND ");
    const QString sources =
        gf + QStringLiteral("((OBJECTCODE = '8011') OR (OBJECTCODE BETWEEN '8020' and '8089'))");
    const QString objects = QStringLiteral(
        "((OBJECTCODE BETWEEN '1100' AND '5900') OR (OBJECTCODE IN ('6400','6500')))");
    // The ledger carries only the functions "0000" and "1000", so the conditions on functions 7100
    // to 7700 match none of its rows.
    const QString dataProcessing = QStringLiteral(
        "FUNCTIONCODE = '7700' AND ((OBJECTCODE BETWEEN '1100' AND '5900') or (OBJECTCODE "
        "BETWEEN '7310' AND '7350') or (OBJECTCODE = '6400') OR (OBJECTCODE = '6500'))");
    const QString countyAdmin =
        gf +
        QStringLiteral("((GOALCODE BETWEEN '0000' AND '8500') OR (GOALCODE = '9000')) AND "
                       "FUNCTIONCODE BETWEEN '7200' AND '7600' AND ((OBJECTCODE BETWEEN '1100' "
                       "AND '5900') OR (OBJECTCODE IN ('6400','6500')) or (OBJECTCODE BETWEEN "
                       "'7310' AND '7350'))");
    // Twenty sum statements. Repeats such as sources (three times) are kept, so each is run and
    // timed separately and the floor counts them all. SQL's SUM yields one row even when nothing
    // matches, so each sum adds one to the result count.
    const QStringList sums{
        sources,
        sources,
        sources,
        gf + QStringLiteral("OBJECTCODE = '8011'"),
        gf + QStringLiteral("OBJECTCODE BETWEEN '8020' AND '8089'"),
        gf + QStringLiteral("OBJECTCODE BETWEEN '8021' AND '8089'"),
        gf + QStringLiteral("((OBJECTCODE BETWEEN '8021' AND '8089') OR OBJECTCODE = '8097')"),
        gf + QStringLiteral("OBJECTCODE = '8092'"),
        gf + QStringLiteral("OBJECTCODE = '8092'"),
        gf + QStringLiteral("RESOURCECODE = '6500' AND OBJECTCODE = '8091'"),
        gf + QStringLiteral("RESOURCECODE = '6500' AND OBJECTCODE = '8091'"),
        gf + QStringLiteral("RESOURCECODE IN ('2400','2410','2420') AND OBJECTCODE = '8091'"),
        gf + QStringLiteral("RESOURCECODE = '2500' AND OBJECTCODE = '8091'"),
        gf + QStringLiteral("RESOURCECODE = '3310' AND OBJECTCODE = '8181'"),
        gf + QStringLiteral("RESOURCECODE = '6500' AND OBJECTCODE = '8311'"),
        gf + QStringLiteral("RESOURCECODE = '6500' AND OBJECTCODE BETWEEN '8791' AND '8793'"),
        gf + QStringLiteral("GOALCODE IN ('0000','9000') AND ") + dataProcessing,
        gf + QStringLiteral("FUNCTIONCODE BETWEEN '7200' AND '7600' AND ") + objects,
        countyAdmin,
        gf + QStringLiteral("FUNCTIONCODE BETWEEN '7100' AND '7180' AND ") + objects,
    };
    // Five listings, sorted by account below, so their rows are walked in a fixed order.
    const QStringList lists{
        gf + QStringLiteral("GOALCODE = '0000' AND ") + dataProcessing,
        gf + QStringLiteral("FUNCTIONCODE BETWEEN '7100' AND '7180' AND ((OBJECTCODE BETWEEN "
                            "'1100' AND '5900') OR (OBJECTCODE BETWEEN '6400' AND '6500'))"),
        gf + QStringLiteral("FUNCTIONCODE BETWEEN '7200' AND '7600' AND ((OBJECTCODE BETWEEN "
                            "'1100' AND '5900') OR (OBJECTCODE BETWEEN '6400' AND '6500'))"),
        gf + QStringLiteral("FUNCTIONCODE BETWEEN '7100' AND '7180' AND ") + objects,
        countyAdmin,
    };
    // Twenty-five statements in all: the sums first, then the listings.
    QStringList statements;
    for (const QString& condition : sums)
        statements << sum + condition;
    for (const QString& condition : lists)
        statements << list + condition + QStringLiteral(" ORDER BY ACCOUNT");
    return statements;
}

// The floor's statements: "{o}" is the owner prefix, "{key}" the data-set
// condition.
QStringList FloorStatements()
{
    // Seventeen statements: five single-code checks, seven pair checks, four balance groupings and
    // one 9791 total.
    QStringList statements;
    // Each entry pairs a ledger column with its VALIDATION type. A row shows when its code is
    // missing from the district's codes in use in 2003, where a NULL bound counts as open. With
    // fillValidation's rows only fund "88" fails, so only the FU statement returns rows.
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
    // NOT EXISTS over (ELEMENT1, ELEMENT2). fillValidation stores the full cross product of each
    // pair type without "88", so only the four pairs with FUNDCODE list rows, the fund-"88" rows.
    // With 1,000,000 rows that is 10 pairs, or 20 rows, each.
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
    // Four fund groups: all funds but 96, 97, 76 and 95; then 76 and 95 together; 96; and 97. Each
    // grouping sums revenue objects 8000 to 8999 and objects 1000 to 7999 per fund and resource.
    const char* balanceFunds[] = {"NOT IN ('96','97','76','95')", "IN ('76','95')", "= '96'",
                                  "= '97'"};
    for (const char* funds : balanceFunds)
        statements << QStringLiteral("SELECT FUNDCODE, RESOURCECODE, SUM(CASE WHEN OBJECTCODE "
                                     "BETWEEN '8000' AND '8999' THEN VALUEDATA ELSE 0 END), "
                                     "SUM(CASE WHEN OBJECTCODE BETWEEN '1000' AND '7999' THEN "
                                     "VALUEDATA ELSE 0 END) FROM {o}USERGL WHERE {key} AND "
                                     "FUNDCODE %1 GROUP BY 1, 2 ORDER BY 1, 2")
                          .arg(QLatin1String(funds));
    // One total of object 9791 per fund.
    statements << QStringLiteral("SELECT FUNDCODE, SUM(VALUEDATA) FROM {o}USERGL WHERE {key} AND "
                                 "OBJECTCODE = '9791' GROUP BY FUNDCODE ORDER BY 1");
    return statements;
}

// Prints both texts and ends the process with status 1. It never returns, so callers need no error
// path after it.
[[noreturn]] void fail(const QString& what, const QString& why)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(why));
    std::exit(1);
}

// The codes of the data set: row pair p takes its fund, object, function,
// resource and goal from p read as a mixed-radix number, so that every
// account is its own.
const char* const kFunds[] = {"01", "03", "06", "11", "13", "76", "96", "97"};
// Six objects, two functions and 100 resources. With the eight funds, one goal spans 8 × 6 × 2 ×
// 100 = 9600 pairs.
const char* const kObjects[] = {"1100", "4300", "8011", "9110", "9500", "9791"};
const char* const kFunctions[] = {"0000", "1000"};
constexpr int kResources = 100;

QString Code(qint64 number)
{
    // The width 4 is a minimum: a goal of 10000 or more prints five digits and lengthens the
    // account.
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString ResourceCode(int index)
{
    // Resource indexes 0 to 99 give the codes "3000" to "3099".
    return Code(3000 + index);
}

// Row pairs that cancel out; every 50000th pair is 15.00 off and carries a
// fund without a valid code.
void fillLedger(WexodBU& db, qint64 rows, int& goals)
{
    // Both calls return 0 on success. PutUserGLInit comes after the transaction starts, and
    // PutUserGLTerminate before it commits.
    if (db.BeginTrans() != 0 || db.PutUserGLInit(Lea, Period) != 0)
        fail(QStringLiteral("open the batch"), QString());
    goals = 0;
    for (qint64 i = 0; i < rows; ++i) {
        // Rows 2p and 2p + 1 form pair p: the even row is the debit and the odd row the credit.
        const qint64 pair = i / 2;
        const bool debit = i % 2 == 0;
        // True for pairs 0, 50000, 100000 and so on: with 1,000,000 rows, ten pairs.
        const bool odd = pair % 50000 == 0;
        // Goals grow by one every 9600 pairs. For 1,000,000 rows the last pair, 499,999, has goal
        // 52, so goals ends at 53 and fillValidation makes 53 goal codes.
        const int goal = int(pair / 9600);
        goals = std::max(goals, goal + 1);
        // For pair 12345: fund 12345 mod 8 = 1, "03"; object 1543 mod 6 = 1, "4300"; function 257
        // mod 2 = 1, "1000"; resource 128 mod 100 = 28, "3028"; goal "0001". The digit i mod 2
        // after the resource keeps the debit and credit accounts apart.
        const QString account =
            (odd ? QStringLiteral("88") : QString::fromLatin1(kFunds[pair % 8])) +
            ResourceCode(int(pair / 96 % kResources)) + QString::number(i % 2) + Code(goal) +
            QString::fromLatin1(kFunctions[pair / 48 % 2]) +
            QString::fromLatin1(kObjects[pair / 8 % 6]);
        // For pair 12345 the amount is 345 + 20 + 0.25 = 365.25. The credit row gets the negated
        // amount, so the pair sums to zero.
        Currency amount = Currency::fromInteger(pair % 1000 + 20) + Currency::parse(u"0.25");
        // Only the debit of an odd pair grows. For pair 0 that is 35.25 against −20.25, so the
        // pair is 15.00 off.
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
    // BEGINUSE and ENDUSE are NULL, which the floor's IS NULL tests accept as in use for 2003.
    const QString insert = QStringLiteral(
        "insert into WEXO.VALIDATION (leatype, validationtype, element1, element2, name, "
        "codegroup, beginuse, enduse) values ('D', ?, ?, ?, '', '', null, null)");
    // Inserts every combination of first and second under the given type, one statement per row.
    const auto add = [&](const char* type, const QStringList& first, const QStringList& second) {
        for (const QString& a : first)
            for (const QString& b : second)
                if (!connection.Execute(insert, {QString::fromLatin1(type), a, b}))
                    fail(QStringLiteral("validation"), connection.Errors().value(0).description);
    };
    // Deletes every validation row inside the same transaction, so afterwards the table holds only
    // the codes below.
    if (!connection.BeginTrans() ||
        !connection.Execute(QStringLiteral("delete from WEXO.VALIDATION")))
        fail(QStringLiteral("validation"), connection.Errors().value(0).description);
    // The single-code types take "0000" as their second element.
    const QStringList single{QStringLiteral("0000")};
    // Twelve types with the same codes the floor's statements query. The members refer to the
    // local lists above, which live until the function returns.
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
    // Nothing is committed until here, so a failure ends the process with the deletion not
    // committed.
    if (!connection.CommitTrans())
        fail(QStringLiteral("validation"), connection.Errors().value(0).description);
}

// The floor: each statement run and walked, nothing else.
void RunBare(const std::shared_ptr<db::Connection>& connection, const QStringList& statements,
             const QString& owner, const QString& key, qint64& results)
{
    // Ends as the number of rows walked over all statements of this call.
    results = 0;
    // Taken by value, so the replacements change the copy and leave the list's placeholders for
    // the next call.
    for (QString statement : statements) {
        statement.replace(QStringLiteral("{o}"), owner).replace(QStringLiteral("{key}"), key);
        db::Recordset rs;
        if (!rs.Open(statement, connection))
            fail(statement, connection->Errors().value(0).description);
        for (; !rs.Eof(); rs.MoveNext())
            ++results;
    }
}

// The queries a review runs, in their order, as the database ran them.
struct Capture
{
    // Statements are recorded only while on is set, so later runs with the trace still installed
    // add nothing.
    bool on = false;
    QStringList statements;
};

// The callback takes sqlite3_trace_v2's arguments: for SQLITE_TRACE_STMT the third is the prepared
// statement. It returns zero, as SQLite asks of trace callbacks.
int Traced(unsigned type, void* context, void* statement, void*)
{
    auto* capture = static_cast<Capture*>(context);
    if (type != SQLITE_TRACE_STMT || !capture->on)
        return 0;
    auto* prepared = static_cast<sqlite3_stmt*>(statement);
    // Only the reads: the writes, and the transactions around them, are the
    // engine's own work.
    static const char* const control[] = {"BEGIN",    "COMMIT",    "END",
                                          "ROLLBACK", "SAVEPOINT", "RELEASE"};
    const char* sql = sqlite3_sql(prepared);
    // sqlite3_stmt_readonly is true for transaction control such as BEGIN or COMMIT, so these are
    // dropped by a case-insensitive match on their first word.
    if (!sqlite3_stmt_readonly(prepared) ||
        std::any_of(std::begin(control), std::end(control), [sql](const char* word) {
            return sql && sqlite3_strnicmp(sql, word, int(std::strlen(word))) == 0;
        }))
        return 0;
    // The expanded text has the bound values written in, so the statement can be run again without
    // binding. It is NULL when memory runs short or the text is too long, and then the statement
    // is not kept.
    if (char* text = sqlite3_expanded_sql(prepared)) {
        capture->statements << QString::fromUtf8(text);
        sqlite3_free(text);
    }
    return 0;
}

sqlite3* Handle(const std::shared_ptr<db::Connection>& connection)
{
    // Qt's SQLite driver hands out its handle as a QVariant holding sqlite3*. Any other driver or
    // type name yields nullptr.
    const QVariant handle = connection->database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

// Each captured statement run and walked, nothing else.
double RunCaptured(const std::shared_ptr<db::Connection>& connection, const QStringList& statements,
                   qint64& results)
{
    QElapsedTimer timer;
    timer.start();
    // Counts every row, like RunBare, but the text runs as captured, with no placeholders. Only
    // elapsed time is measured.
    results = 0;
    for (const QString& statement : statements) {
        db::Recordset rs;
        if (!rs.Open(statement, connection))
            fail(statement, connection->Errors().value(0).description);
        for (; !rs.Eof(); rs.MoveNext())
            ++results;
    }
    return timer.nsecsElapsed() / 1e9;
}

// A full review with every check of a district's sample catalogue against
// the queries it ran.
void TimeFullReview(const std::shared_ptr<db::Connection>& connection, shell::AppState& app,
                    shell::Wexodb& db, WexoUtilities& utils)
{
    // The catalogue is rebuilt from the sample data, so the checks the phases set up earlier are
    // gone.
    if (!connection->Execute(QStringLiteral("delete from WEXO.TRC")))
        fail(QStringLiteral("catalogue"), connection->Errors().value(0).description);
    for (const schema::SampleTable& table : schema::SampleData::load(true)) {
        if (table.table != u"TRC")
            continue;
        // A missing column gives -1, and QList::value then yields an empty value, so no row passes
        // the LEATYPE test.
        const qsizetype id = table.columns.indexOf(QStringLiteral("TRCID"));
        const qsizetype type = table.columns.indexOf(QStringLiteral("LEATYPE"));
        const qsizetype phase = table.columns.indexOf(QStringLiteral("PHASE"));
        QStringList seen;
        int sequence = 0;
        for (const QVariantList& row : table.rows) {
            const QString TRCID = row.value(id).toString();
            // The catalogue lists a check once per period, so a TRCID already seen is skipped and
            // each check runs once.
            if (row.value(type).toString() != u"D" || seen.contains(TRCID))
                continue;
            seen << TRCID;
            if (!connection->Execute(
                    QStringLiteral("insert into WEXO.TRC (TRCID, LEATYPE, PERIOD, COLCODE, "
                                   "PHASE, SEQUENCE, fiscalyear) values (?, 'D', ?, ?, ?, ?, "
                                   "2003)"),
                    {TRCID, Period, ColCode, row.value(phase).toString(), ++sequence}))
                fail(QStringLiteral("catalogue"), connection->Errors().value(0).description);
        }
    }
    // Read as text, only for printing.
    const QString checks = db.GetValue(QStringLiteral("select count(*) from WEXO.TRC"));
    review::ReviewEngine engine(app, db, utils);
    engine.options().phase = review::PhaseOption::All;

    // Without the SQLite handle no statement could be captured, so the run stops here.
    sqlite3* handle = Handle(connection);
    if (!handle)
        fail(QStringLiteral("trace"), QStringLiteral("not an SQLite connection"));
    // The capture's trace takes the place of the connection's own, by which
    // the connection times each statement: no command timeout while it is
    // on.
    db.setCommandTimeout(0);
    connection->SetCommandTimeout(0);
    Capture capture;
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, Traced, &capture);
    // A first run warms the caches and captures the queries.
    capture.on = true;
    // This review is untimed. It warms the caches and fills capture.statements.
    if (engine.Start() != review::ReviewEngine::Outcome::Completed)
        fail(QStringLiteral("review"), QStringLiteral("did not complete"));
    capture.on = false;
    const QStringList statements = capture.statements;
    qint64 results = 0;
    // An untimed bare run, so the captured queries also meet warm caches before the timed
    // comparison.
    RunCaptured(connection, statements, results);

    QElapsedTimer timer;
    // One timed review, in elapsed time only. Unlike the phases, it is not a best of three runs.
    timer.start();
    if (engine.Start() != review::ReviewEngine::Outcome::Completed)
        fail(QStringLiteral("review"), QStringLiteral("did not complete"));
    const double review = timer.nsecsElapsed() / 1e9;
    const double bare = RunCaptured(connection, statements, results);
    // The trace is removed before the function returns, since its context points to the local
    // capture.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);

    // Results with severity 'P' are left out of the logged count.
    const QVariant logged = db.GetValue(
        QStringLiteral("select count(*) from WEXO.TRCLOG where CurrentSeverity <> 'P'"));
    std::printf("ALL four phases\n");
    std::printf("  checks / exceptions logged           %s / %s\n", qPrintable(checks),
                qPrintable(logged.toString()));
    std::printf("  queries of the review, run bare      %lld\n",
                static_cast<long long>(statements.size()));
    std::printf("  rows the bare queries return         %lld\n", static_cast<long long>(results));
    std::printf("  review                               %.3f s\n", review);
    std::printf("  the review's queries run bare        %.3f s\n", bare);
    // Above 1, the review takes longer than its own queries run bare.
    std::printf("  ratio review / bare queries          %.2f (goal: at most 1.50)\n",
                review / bare);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // std::atoll gives 0 for text that is not a number. Fewer than two rows leave no full pair, so
    // the usage message is shown.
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

    // The review engine reads its LEA, period, owner prefix and fiscal-year flag from this state.
    // The actuals column "BE" differs from the data set's "BB".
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
    // The ledger comes first, since the goal count it returns sets how many goal codes
    // fillValidation stores.
    fillLedger(*db, count, goals);
    fillValidation(*connection, goals);

    // The data-set condition that RunBare puts in place of "{key}".
    const QString key =
        db->KeyString(QString(), Equal(Year), Equal(ColCode), Equal(Lea), Equal(Period));
    struct Phase
    {
        const char* name;
        const char* number;
        review::PhaseOption option;
        std::vector<const char*> checks;
        QStringList floor;
    };
    // The phase numbers "1" and "3" go into TRC's PHASE column for each phase's checks.
    const Phase phases[] = {
        {"IMPORT", "1", review::PhaseOption::Import,
         std::vector<const char*>(std::begin(kChecks), std::end(kChecks)), FloorStatements()},
        {"SUPP", "3", review::PhaseOption::Supplemental,
         std::vector<const char*>(std::begin(kSuppChecks), std::end(kSuppChecks)),
         SuppFloorStatements()},
    };
    std::printf("ledger rows                            %lld\n", static_cast<long long>(count));
    // Before each phase the catalogue is emptied and refilled with that phase's checks alone, in
    // their order, with sequences from 1.
    for (const Phase& phase : phases) {
        // The catalogue of the run: the phase's checks alone.
        if (!connection->Execute(QStringLiteral("delete from WEXO.TRC")))
            fail(QStringLiteral("catalogue"), connection->Errors().value(0).description);
        int sequence = 0;
        for (const char* TRCID : phase.checks) {
            if (!connection->Execute(
                    QStringLiteral("insert into WEXO.TRC (TRCID, LEATYPE, PERIOD, COLCODE, "
                                   "PHASE, SEQUENCE, fiscalyear) values (?, 'D', ?, ?, ?, ?, "
                                   "2003)"),
                    {QString::fromLatin1(TRCID), Period, ColCode, QString::fromLatin1(phase.number),
                     ++sequence}))
                fail(QStringLiteral("catalogue"), connection->Errors().value(0).description);
        }
        // The engine is built after the catalogue for this phase is in place.
        review::ReviewEngine engine(app, *db, utils);
        engine.options().phase = phase.option;

        qint64 results = 0;
        // Warms the caches.
        RunBare(connection, phase.floor, options.ownerPrefix, key, results);
        bench::Timing review;
        bench::Timing bare;
        // Each run times the review, then the bare statements. results keeps the count from the
        // last bare run.
        for (int run = 0; run < bench::Runs; ++run) {
            review.keepBest(bench::timed(RUSAGE_SELF, [&] {
                if (engine.Start() != review::ReviewEngine::Outcome::Completed)
                    fail(QStringLiteral("review"), QStringLiteral("did not complete"));
            }));
            bare.keepBest(bench::timed(RUSAGE_SELF, [&] {
                RunBare(connection, phase.floor, options.ownerPrefix, key, results);
            }));
        }

        // Only results of the checks now in the catalogue are counted, leaving out rows an earlier
        // phase logged.
        const QVariant logged = db->GetValue(
            QStringLiteral("select count(*) from WEXO.TRCLOG where CurrentSeverity <> 'P' and "
                           "TRCID in (select TRCID from WEXO.TRC)"));
        std::printf("%s phase\n", phase.name);
        std::printf("  checks / exceptions logged           %d / %s\n", int(phase.checks.size()),
                    qPrintable(logged.toString()));
        std::printf("  rows the bare statements return      %lld\n",
                    static_cast<long long>(results));
        std::printf("  best of %d runs                       elapsed   processor\n", bench::Runs);
        std::printf("  review                               %7.3f s %7.3f s\n", review.seconds,
                    review.processor);
        std::printf("  the checks' statements run bare      %7.3f s %7.3f s\n", bare.seconds,
                    bare.processor);
        std::printf("  ratio review / bare statements       %7.2f   %7.2f   (goal: at most 1.50)\n",
                    review.seconds / bare.seconds, review.processor / bare.processor);
    }
    // Runs after both phases, on the same ledger and validation rows, with its own catalogue.
    TimeFullReview(connection, app, *db, utils);
    return 0;
}
