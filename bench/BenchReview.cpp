// Times the IMPORT phase of a review of one large data set against the
// floor: the same checks' SQL statements run bare on the same database, each
// result walked to its end. The difference is what the engine adds: the
// catalogue, the result logging (an explanation look-up and a TRCLOG row per
// result), the report text and the housekeeping before and after the phase.
//
// The checks are stand-ins of the shape every import check has (one grouped
// or filtered query over the data set, one result per row it returns) until
// the import checks themselves are built; the data set is balanced except
// for a few groups and carries two funds without a valid code.
//
// Usage: bench_review [rows]   (default 1000000)
#include "db/DatabaseCreator.h"
#include "main/review/ReviewEngine.h"
#include "main/shell/AppState.h"
#include "main/shell/Wexodb.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "util/WexoUtilities.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace wexo;

namespace {

const QString Lea = QStringLiteral("12345");
const QString Year = QStringLiteral("2003");
const QString Period = QStringLiteral("BD1");
const QString ColCode = QStringLiteral("BB");

struct BenchCheck
{
    const char* TRCID;
    const char* message;
    // The query, with "{o}" for the owner prefix and "{key}" for the
    // data-set condition; its leading columns are the result's key.
    const char* sql;
    int keyColumns;
};

const BenchCheck kChecks[] = {
    {"BENCH-FUND", "Fund code is not valid.",
     "SELECT DISTINCT FUNDCODE FROM {o}USERGL WHERE {key} AND FUNDCODE NOT IN (SELECT ELEMENT1 "
     "FROM {o}VALIDATION WHERE VALIDATIONTYPE = 'FU' AND LEATYPE = 'D') ORDER BY FUNDCODE",
     1},
    {"BENCH-BALANCE", "Fund and resource do not balance.",
     "SELECT FUNDCODE, RESOURCECODE, SUM(VALUEDATA) FROM {o}USERGL WHERE {key} GROUP BY "
     "FUNDCODE, RESOURCECODE HAVING SUM(VALUEDATA) < -10 OR SUM(VALUEDATA) > 10 ORDER BY "
     "FUNDCODE, RESOURCECODE",
     2},
    {"BENCH-OBJECT", "Object does not balance.",
     "SELECT OBJECTCODE, SUM(VALUEDATA) FROM {o}USERGL WHERE {key} AND OBJECTCODE BETWEEN '9000' "
     "AND '9999' GROUP BY OBJECTCODE HAVING SUM(VALUEDATA) < -10 OR SUM(VALUEDATA) > 10 ORDER BY "
     "OBJECTCODE",
     1},
};

[[noreturn]] void fail(const QString& what, const QString& why)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(why));
    std::exit(1);
}

QString CheckSql(const BenchCheck& check, const QString& owner, const QString& key)
{
    return QString::fromLatin1(check.sql)
        .replace(QStringLiteral("{o}"), owner)
        .replace(QStringLiteral("{key}"), key);
}

// Row pairs that cancel out, each pair with its own account; every 50000th
// pair is 15.00 off, and two of the ten funds have no valid code.
void fillLedger(WexodBU& db, qint64 rows)
{
    static const char* funds[] = {"01", "11", "13", "21", "01", "11", "13", "21", "77", "88"};
    static const char* objects[] = {"1100", "2100", "4300", "8011", "9110", "9500", "9791"};
    if (db.BeginTrans() != 0 || db.PutUserGLInit(Lea, Period) != 0)
        fail(QStringLiteral("open the batch"), QString());
    for (qint64 i = 0; i < rows; ++i) {
        const qint64 pair = i / 2;
        const bool debit = i % 2 == 0;
        const QString account =
            QString::fromLatin1(funds[pair % 10]) +
            QStringLiteral("%1").arg(pair / 10 % 1000, 4, 10, QLatin1Char('0')) +
            QString::number(i % 2) +
            QStringLiteral("%1").arg(pair / 10000 % 100, 4, 10, QLatin1Char('0')) +
            QStringLiteral("1000") + QString::fromLatin1(objects[pair % 7]);
        Currency amount = Currency::fromInteger(pair % 1000) + Currency::parse(u"0.25");
        if (debit && pair % 50000 == 0)
            amount += Currency::fromInteger(15);
        if (db.PutUserGL(Year, ColCode, account, (debit ? amount : -amount).toString(),
                         QStringLiteral("I"), Lea, Period) != 0)
            fail(QStringLiteral("PutUserGL"), account);
    }
    if (db.PutUserGLTerminate() != 0 || db.CommitTrans() != 0)
        fail(QStringLiteral("send the batch"), QString());
}

// A check that reports one result per row of its query.
review::CheckProcedure ReportRows(const BenchCheck& check)
{
    return [&check](review::ReviewEngine& e) {
        review::ReviewState& s = e.state();
        s.CheckTRCID = QString::fromLatin1(check.TRCID);
        s.CheckRequirement = QString::fromLatin1(check.message);
        s.CheckSeverity = QStringLiteral("W");
        s.CheckMessage = QString::fromLatin1(check.message);
        s.CheckHeading1.clear();
        s.CheckHeading2.clear();
        e.TRCManager(review::ReviewEngine::BeginCheck);
        auto rs = e.db().GetRecordsetA(CheckSql(check, e.app().DBOwner, s.TRCKeyString), 0, 0, 1);
        if (rs->RecordCount() == 0) {
            s.CheckStatus = QStringLiteral("P");
            review::TRCArgs passed;
            passed.Sequence = QString::number(s.CheckSequence);
            e.TRCManager(review::ReviewEngine::CheckPassed, passed);
        }
        for (; !rs->Eof(); rs->MoveNext()) {
            review::TRCArgs args;
            QStringList detail;
            for (int c = 0; c < rs->FieldCount(); ++c)
                detail << (c < check.keyColumns
                               ? rs->Value(c).toString()
                               : review::ReviewEngine::FormatAmount(
                                     Currency::tryParse(db::ValueText(rs->Value(c)))));
            args.DetailErrorMsg = detail.join(u'\t');
            args.Parm1 = rs->Value(0).toString();
            if (check.keyColumns > 1)
                args.Parm2 = rs->Value(1).toString();
            args.ErrorMessage = s.CheckMessage;
            args.Sequence = QString::number(s.CheckSequence);
            e.TRCManager(review::ReviewEngine::CheckException, args);
        }
        e.TRCManager(review::ReviewEngine::EndCheck);
    };
}

// The floor: each check's query run and walked, nothing else.
double RunBare(const std::shared_ptr<db::Connection>& connection, const QString& owner,
               const QString& key, qint64& results)
{
    QElapsedTimer timer;
    timer.start();
    results = 0;
    for (const BenchCheck& check : kChecks) {
        db::Recordset rs;
        if (!rs.Open(CheckSql(check, owner, key), connection))
            fail(QString::fromLatin1(check.TRCID), connection->Errors().value(0).description);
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
    fillLedger(*db, count);

    review::CheckCatalogue catalogue;
    int sequence = 0;
    for (const BenchCheck& check : kChecks) {
        catalogue.add(review::ReviewPhase::Import, QString::fromLatin1(check.TRCID),
                      {QString::fromLatin1(check.TRCID), ReportRows(check)});
        if (!connection->Execute(
                QStringLiteral("insert into WEXO.TRC (TRCID, LEATYPE, PERIOD, COLCODE, PHASE, "
                               "SEQUENCE, fiscalyear) values (?, 'D', ?, ?, '1', ?, 2003)"),
                {QString::fromLatin1(check.TRCID), Period, ColCode, ++sequence}))
            fail(QStringLiteral("catalogue"), connection->Errors().value(0).description);
    }
    review::ReviewEngine engine(app, *db, utils);
    engine.setCatalogue(catalogue);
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
    std::printf("checks / results reported              %d / %lld\n", int(std::size(kChecks)),
                static_cast<long long>(results));
    std::printf("review, IMPORT phase                   %.3f s\n", review);
    std::printf("the checks' statements run bare        %.3f s\n", bare);
    std::printf("ratio review / bare statements         %.2f (goal: at most 1.50)\n",
                review / bare);
    return 0;
}
