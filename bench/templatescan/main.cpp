// bench_template_scan: the directive pass of a large template. Generates a
// workbook of 20,000 cells with 3,000 read directives (a mix of USGL, USSUMM
// and USEL) over a ledger of 100 LEAs, loads it, fills it through the
// template engine (application values, sheet values, the scan resolving every
// directive) and times that against liborcus's own command-line reader of the
// same file with no output (the parse-only floor), in the same run. Then it
// times a save of a form of 3,000 write directives whose cells all changed,
// in one transaction, beside the batched ledger writer's time for 3,000 rows
// (bench_writers' measure), and the same save with nothing typed and the
// reading of the saved values that follows a save. Last it times the check
// every template statement passes on PostgreSQL before it is sent (the
// sample kit's statements, statistics of element values, a select list of
// 1,000 values over queries within, a constant as long as a cell), the check
// alone, no server; and the program's walk of the longest plan of a
// statement it reads.
//
//   bench_template_scan [--keep FILE]
#include "../BestOf.h"
#include "../LedgerRows.h"
#include "../sheetload/XlsxWriter.h"
#include "main/shell/AppState.h"
#include "main/shell/Wexodb.h"
#include "main/template/F1BookHandler.h"
#include "main/template/TemplateSql.h"
#include "platform/db/Connection.h"
#include "platform/db/GuardPlan.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/io/WorkbookImport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>

using namespace wexo;

using bench::bestOf;
using bench::ms;
using bench::Runs;

namespace {

constexpr int Leas = 100;
constexpr int Accounts = 200; // ledger rows per LEA
constexpr int Elements = 300; // element rows per LEA
constexpr int Rows = 1000;
constexpr int Cols = 20; // a label, three directives, sixteen other cells
const QString CurrentLea = QStringLiteral("10050");

QString leaId(int k)
{
    return QString::number(10000 + k);
}

QString object(int i)
{
    return QString::number(1000 + i * 40);
}

double amount(int lea, int i)
{
    return double((lea * 7919 + i * 104729) % 1000000) / 100.0;
}

// 100 LEAs, each with a general-fund ledger and supplemental elements of
// the 2003 budget.
void fillDatabase(db::Connection& connection)
{
    if (!connection.BeginTrans())
        bench::fail(QStringLiteral("begin"), connection.Errors().value(0).description);
    const QString lea = QStringLiteral("insert into WEXO.LEA (LEAID, Name, CCode, LEAType, "
                                       "DistrictType) values (?, ?, '12', 'D', '54')");
    const QString gl = QStringLiteral(
        "insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account, fundCODE, "
        "resourceCODE, projectyear, goalCODE, functionCODE, objectCODE, valueDATA, importflag) "
        "values (?, 2003, 'BS1', 'BB', ?, '01', '0000', '0', '0000', '0000', ?, ?, 'I')");
    const QString element = QStringLiteral(
        "insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, elementCODES, "
        "valueDATA) values (?, 2003, 'BS1', 'BB', ?, ?)");
    for (int k = 0; k < Leas; ++k) {
        bool ok =
            connection.Execute(lea, {leaId(k), QStringLiteral("District %1").arg(k)}).has_value();
        for (int i = 0; ok && i < Accounts; ++i)
            ok = connection
                     .Execute(gl, {leaId(k), QStringLiteral("010000000000000") + object(i),
                                   object(i), amount(k, i)})
                     .has_value();
        for (int i = 0; ok && i < Elements; ++i)
            ok = connection
                     .Execute(element, {leaId(k), QStringLiteral("FORM.EL.%1").arg(i),
                                        QString::number(amount(k, i), 'f', 2)})
                     .has_value();
        if (!ok)
            bench::fail(QStringLiteral("fill"), connection.Errors().value(0).description);
    }
    if (!connection.CommitTrans())
        bench::fail(QStringLiteral("commit"), connection.Errors().value(0).description);
}

// The form: per row a label, a USGL, a USSUMM and a USEL directive of the
// current LEA, numbers and a formula.
bool generate(const QString& path)
{
    XlsxWriter writer(QStringLiteral("###,##0.00;-###,##0.00;;\\(\\N\\O\\ \\V\\A\\L\\U\\E\\)"));
    const int form = writer.addSheet(QStringLiteral("Form"));
    writer.setText(form, 1, 2, QStringLiteral("{LEAName} - {FormAbbr} {BudgetFY}"));
    for (int r = 2; r <= Rows + 1; ++r) {
        const int i = r % Accounts;
        writer.setText(form, r, 1, QStringLiteral("Line %1").arg(r));
        writer.setText(form, r, 2,
                       QStringLiteral("[R,,USGL,%1,,,,,01,{BudgetFY},BB]").arg(object(i)));
        writer.setText(form, r, 3,
                       QStringLiteral("[R,,USSUMM,%1%,,,,,01,{BudgetFY},BB]").arg(r % 8 + 1));
        writer.setText(form, r, 4,
                       QStringLiteral("[R,,USEL,FORM.EL.%1,{BudgetFY},BB]").arg(r % Elements));
        for (int c = 5; c < Cols; ++c)
            writer.setNumber(form, r, c, (r * 31 + c) % 1000);
        writer.setFormula(form, r, Cols, QStringLiteral("B%1+C%1").arg(r));
    }
    return writer.save(path);
}

// The best times of the saves of a form of 3,000 write directives (a USGL,
// a USEL and a USELU per row), loaded and read as a load does: saved Runs
// times with every directive's cell changed before each save, then Runs
// times with nothing typed (each cell left as read is checked against what
// the database holds), each followed by the reading of the saved values
// that a committed save shows. -1 where a save failed.
struct SaveTimes
{
    qint64 changed = -1;
    qint64 unchanged = -1;
    qint64 reading = -1;
};

SaveTimes timeSave(shell::AppState& state, shell::Wexodb& db)
{
    sheet::Book book;
    sheet::Sheet& sheet = book.current();
    for (int r = 2; r <= Rows + 1; ++r) {
        const QString resource = QStringLiteral("%1").arg(r / Accounts, 4, 10, QLatin1Char('0'));
        sheet.setText(
            r, 2,
            QStringLiteral("[RW,,USGL,%1,,,,%2,01,2003,BB]").arg(object(r % Accounts), resource));
        sheet.setText(r, 3, QStringLiteral("[RW,,USEL,FORM.SAVE.%1,2003,BB]").arg(r));
        sheet.setText(r, 4, QStringLiteral("[RW,,USELU,FORM.SUM.%1,2003,BB]").arg(r));
    }
    tmpl::F1BookHandler engine(state, db);
    QObject progress; // no window: the save runs unseen
    engine.setProgressWindow(&progress);
    engine.setF1Book(&book);
    engine.setFormAbbr(QStringLiteral("BENCH"));
    engine.LoadSheetValues();
    engine.ScanSheet(1, 1);
    SaveTimes times;
    const auto best = [](qint64& kept, qint64 time) {
        kept = kept < 0 ? time : std::min(kept, time);
    };
    for (int run = 1; run <= 2 * Runs; ++run) {
        const bool typed = run <= Runs;
        if (typed) {
            for (int r = 2; r <= Rows + 1; ++r) {
                for (int c = 2; c <= 4; ++c)
                    sheet.setNumber(r, c, r * 10 + c + run);
            }
        }
        QElapsedTimer timer;
        timer.start();
        if (db.BeginTrans() != 0 || !engine.SaveBook() || db.CommitTrans() != 0)
            return {};
        best(typed ? times.changed : times.unchanged, timer.nsecsElapsed());
        timer.start();
        engine.ShowSavedBook();
        best(times.reading, timer.nsecsElapsed());
    }
    return times;
}

// The statements of the check's measure: what a template sends on
// PostgreSQL, values in place, and the largest shapes a template may write.
QStringList checkedStatements()
{
    QStringList statements{
        QStringLiteral("select count(*) as agencies from WEXO.LEA where LEAType = 'D'"),
        QStringLiteral("select Form, Description from WEXO.FORM order by Form"),
        QStringLiteral("select LEAID, Name, LEAType from WEXO.LEA where CCode = '12' order by "
                       "LEAID"),
        QStringLiteral("update WEXO.USERELEMENT set valueDATA = 'A. Preparer' where leaid = "
                       "'12345' and fiscalyear = '2003' and ColCode = 'BB' and period = 'BS1' "
                       "and elementCODES = '01SUM.PREPARER' and nullif('A. Preparer', '') not in "
                       "(select valueDATA from WEXO.USERELEMENT where leaid = '12345' and "
                       "fiscalyear = '2003' and ColCode = 'BB' and period = 'BS1' and "
                       "elementCODES = '01ENT.PREPARER')"),
        // Statistics of element values: a weighted average, four ratios.
        QStringLiteral("select round(sum(s.valueDATA::numeric * f.valueDATA::numeric) / "
                       "nullif(sum(f.valueDATA::numeric), 0), 2) as v from WEXO.USERELEMENT as s "
                       "join WEXO.USERELEMENT as f on f.leaid = s.leaid and f.fiscalyear = "
                       "s.fiscalyear where s.elementCODES = 'SAL' and f.elementCODES = 'FTE'"),
        QStringLiteral("select round(a.valueDATA::numeric / nullif(e.valueDATA::numeric, 0), 4) "
                       "as ada_rate, round(100 * f.valueDATA::numeric / nullif(e.valueDATA::"
                       "numeric, 0), 2) as fte_per_100, round(s.valueDATA::numeric / "
                       "nullif(f.valueDATA::numeric, 0), 2) as salary_per_fte, "
                       "round(e.valueDATA::numeric / nullif(f.valueDATA::numeric, 0), 1) as "
                       "pupils_per_fte from WEXO.USERELEMENT as a join WEXO.USERELEMENT as e on "
                       "e.leaid = a.leaid and e.elementCODES = 'ENR' join WEXO.USERELEMENT as f "
                       "on f.leaid = a.leaid and f.elementCODES = 'FTE' join WEXO.USERELEMENT as "
                       "s on s.leaid = a.leaid and s.elementCODES = 'SAL' where a.elementCODES = "
                       "'ADA'"),
    };
    QStringList items;
    for (int i = 1; i <= 1000; ++i)
        items.append(QStringLiteral("q.v%1 * 2 + 1 as c%2").arg(i % 10).arg(i));
    QStringList values;
    for (int i = 0; i < 10; ++i)
        values.append(QStringLiteral("sum(g.valueDATA) filter (where g.objectCODE like '%1%%') "
                                     "as v%1")
                          .arg(i));
    statements.append(
        QStringLiteral("select %1 from (select %2 from WEXO.USERGL as g where "
                       "g.fundCODE = '01' group by g.leaid) as q")
            .arg(items.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    statements.append(QStringLiteral("select length('%1') as n")
                          .arg(QString(tmpl::TemplateSql::ValueLength, u'x')));
    return statements;
}

// The best time of checking each statement on PostgreSQL's rules, in
// nanoseconds, over Runs runs of 100 checks each; -1 for one refused.
QList<qint64> timeChecks(const QStringList& statements)
{
    QList<qint64> times;
    for (const QString& sql : statements) {
        times.append(
            bestOf([&] {
                try {
                    for (int i = 0; i < 100; ++i) {
                        if (sql.startsWith(u's'))
                            tmpl::TemplateSql::checkQuery(sql, QStringLiteral("WEXO."),
                                                          db::SqlScanner::Dialect::PostgreSQL);
                        else
                            tmpl::TemplateSql::checkStatement(sql, QStringLiteral("WEXO."),
                                                              db::SqlScanner::Dialect::PostgreSQL);
                    }
                } catch (const std::exception&) {
                    return false;
                }
                return true;
            }) /
            100);
    }
    return times;
}

// A plan as the guard functions hand it over, about as long as the program
// reads one: a long constant named many times at each level above a scan
// with a subquery run for each row, as a statement that names a long text
// beside a subquery makes it.
QString longestPlan()
{
    const QString constant = QStringLiteral("\"'%1'::text\"").arg(QString(32767, u'x'));
    QStringList outputs;
    while ((outputs.size() + 1) * constant.size() * 3 < db::GuardPlan::Characters)
        outputs.append(constant);
    const QString names = outputs.join(u',');
    const QString scan =
        QStringLiteral("{\"Node Type\": \"Seq Scan\", \"Parent Relationship\": \"Outer\", "
                       "\"Relation Name\": \"lea\", \"Alias\": \"b\", \"Output\": "
                       "[\"b.leaid\"]}, {\"Node Type\": \"Seq Scan\", \"Parent "
                       "Relationship\": \"SubPlan\", \"Subplan Name\": \"SubPlan 1\", "
                       "\"Relation Name\": \"lea\", \"Alias\": \"l\", \"Output\": "
                       "[\"l.name\"]}");
    return QStringLiteral("[{\"Plan\": {\"Node Type\": \"Limit\", \"Output\": [%1], \"Plans\": "
                          "[{\"Node Type\": \"Sort\", \"Parent Relationship\": \"Outer\", "
                          "\"Output\": [%1, \"((SubPlan 1))\"], \"Plans\": [{\"Node Type\": "
                          "\"Seq Scan\", \"Parent Relationship\": \"Outer\", \"Output\": [%1], "
                          "\"Plans\": [%2]}]}]}}]")
        .arg(names, scan);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QStringList args = app.arguments();
    const qsizetype keep = args.indexOf(QStringLiteral("--keep"));
    const QString path = keep > 0 && keep + 1 < args.size()
                             ? args[keep + 1]
                             : dir.filePath(QStringLiteral("FORM.VTS"));
    if (!generate(path)) {
        out << "could not write " << path << '\n';
        return 1;
    }
    auto connection = bench::createDatabase(dir.filePath(QStringLiteral("bench.db")));
    fillDatabase(*connection);

    shell::AppState state;
    state.CurrentLEA = CurrentLea;
    state.CurrentLEAName = QStringLiteral("District 50");
    state.CurrentLEAType = QStringLiteral("D");
    state.CurrentPeriod = QStringLiteral("BS1");
    state.DBOwner = QStringLiteral("WEXO.");
    shell::Wexodb db(state);
    db.setDBConnection(connection);

    QString sample;
    int unresolved = 0;
    const qint64 fill = bestOf([&] {
        sheet::Book book;
        sheet::WorkbookImport::read(book, path);
        tmpl::F1BookHandler engine(state, db);
        engine.setF1Book(&book);
        engine.setFormAbbr(QStringLiteral("BENCH"));
        engine.LoadAppValues();
        engine.RetrieveWorkbookValues();
        engine.LoadDefinedNameValues();
        engine.LoadSheetValues();
        if (!engine.ScanSheet(1, 1))
            return false;
        sheet::Sheet& sheet = book.current();
        unresolved = 0;
        for (int r = 2; r <= Rows + 1; ++r) {
            for (int c = 2; c <= 4; ++c)
                unresolved += sheet.shownText(r, c).startsWith(u'[');
        }
        sample = sheet.shownText(2, 3);
        return true;
    });

    // The import alone, to tell the engine's share of the time.
    const qint64 import = bestOf([&] {
        sheet::Book book;
        sheet::WorkbookImport::read(book, path);
        return book.current().lastRow() > Rows;
    });

    // The same 3,000 reads through GetParsedValue alone, no workbook: the
    // database object's share.
    QStringList calls;
    for (int r = 2; r <= Rows + 1; ++r) {
        calls << QStringLiteral("R,,USGL,%1,,,,,01,2003,BB").arg(object(r % Accounts))
              << QStringLiteral("R,,USSUMM,%1%,,,,,01,2003,BB").arg(r % 8 + 1)
              << QStringLiteral("R,,USEL,FORM.EL.%1,2003,BB").arg(r % Elements);
    }
    const qint64 reads = bestOf([&] {
        tmpl::F1BookHandler engine(state, db);
        for (const QString& call : calls)
            engine.GetParsedValue(call);
        return true;
    });

    const SaveTimes save = timeSave(state, db);
    std::vector<bench::LedgerRow> ledger;
    for (int i = 0; i < Rows * 3; ++i)
        ledger.push_back(bench::ledgerRow(i));
    double writer = -1;
    for (int i = 0; i < Runs; ++i) {
        const double s =
            bench::writeThroughBatch(dir.filePath(QStringLiteral("writer%1.db").arg(i)), ledger);
        writer = writer < 0 ? s : std::min(writer, s);
    }

    const QString orcus = QStandardPaths::findExecutable(QStringLiteral("orcus-xlsx"));
    const qint64 floor = orcus.isEmpty() ? -1 : bestOf([&] {
        QProcess process;
        process.start(orcus, {QStringLiteral("-f"), QStringLiteral("none"), path});
        return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
               process.readAllStandardError().isEmpty();
    });

    out << "template: " << (Rows * Cols + 1) << " cells, " << Rows * 3
        << " read directives; database: " << Leas << " LEAs, " << Leas * Accounts
        << " ledger rows, " << Leas * Elements << " elements (" << path << ")\n";
    out << "load + application values + scan: " << ms(fill) << " ms (best of " << Runs << ")\n";
    out << "  of which the workbook import: " << ms(import)
        << " ms; the engine: " << QString::number(double(fill - import) / 1e3 / (Rows * 3), 'f', 1)
        << " us per directive (one SQL statement each)\n";
    out << "  the same reads through GetParsedValue alone: " << ms(reads) << " ms\n";
    out << "directives left unresolved: " << unresolved << "; USSUMM of objects 3xxx: " << sample
        << '\n';
    const auto shown = [](qint64 time) {
        return time < 0 ? QStringLiteral("failed") : QString::number(ms(time));
    };
    out << "save of " << Rows * 3
        << " changed write directives, one transaction: " << shown(save.changed) << " ms (best of "
        << Runs << ")\n";
    out << "  the same save with nothing typed: " << shown(save.unchanged)
        << " ms; the reading of the saved values after a save: " << shown(save.reading) << " ms\n";
    out << "bench_writers' batched writer, " << Rows * 3 << " ledger rows: " << writer * 1e3
        << " ms\n";
    out << "ratio save / writer: " << QString::number(double(save.changed) / 1e9 / writer, 'f', 2)
        << " (goal: at most 3)\n";
    const QStringList checked = checkedStatements();
    const QList<qint64> checks = timeChecks(checked);
    out << "PostgreSQL's check of a template statement, no server (best of " << Runs
        << " runs of 100):\n";
    for (qsizetype i = 0; i < checked.size(); ++i)
        out << "  " << checked[i].size() << " characters, " << checked[i].left(40) << "...: "
            << (checks[i] < 0
                    ? QStringLiteral("refused")
                    : QString::number(double(checks[i]) / 1e3, 'f', 1) + QStringLiteral(" us"))
            << '\n';
    const QString plan = longestPlan();
    const qint64 walk = bestOf([&] { return db::GuardPlan::fault(plan).isEmpty(); });
    out << "the program's walk of a statement's plan, " << plan.size() << " characters (at most "
        << db::GuardPlan::Characters << "): "
        << (walk < 0 ? QStringLiteral("refused")
                     : QString::number(ms(walk)) + QStringLiteral(" ms"))
        << " (best of " << Runs << ")\n";
    if (floor < 0) {
        out << "orcus-xlsx -f none: not available or failed (package liborcus-bin)\n";
        return unresolved == 0 ? 0 : 1;
    }
    out << "orcus-xlsx -f none (process, parse only): " << ms(floor) << " ms\n";
    out << "ratio engine / parse floor: " << QString::number(double(fill) / double(floor), 'f', 2)
        << '\n';
    return unresolved == 0 ? 0 : 1;
}
