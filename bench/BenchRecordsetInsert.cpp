// Inserts N ledger rows through a batch recordset (AddNew, field values,
// UpdateBatch, in one transaction) into a scratch SQLite database, then loads
// the same rows into the same table with the sqlite3 shell's ".import", and
// prints both times and their ratio.
//
// Usage: bench_recordset_insert [rows]   (default 1000000; needs sqlite3)
#include "Connection.h"
#include "Recordset.h"
#include "ShellImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Every row shares the first four key columns, so the account alone must differ from row to row,
// which ledgerRow arranges. Both measured loads get this same table through createDatabase.
const QString CreateTable = QStringLiteral(
    "CREATE TABLE WEXO.USERGL (leaid TEXT NOT NULL, fiscalyear INTEGER NOT NULL, period TEXT NOT "
    "NULL, colcode TEXT NOT NULL, account TEXT NOT NULL, fundcode TEXT, resourcecode TEXT, "
    "projectyear TEXT, goalcode TEXT, functioncode TEXT, objectcode TEXT, valuedata "
    "NUMERIC(19,4), importflag TEXT, PRIMARY KEY (leaid, fiscalyear, period, colcode, account))");

// In the same order as the fields of ledgerRow and the table's columns: insertThroughRecordset
// pairs name c with row[c], and the CSV gives .import its fields by position, so reordering one
// list without the other misplaces values.
const char* const Columns[] = {"LEAID",     "FiscalYear",   "Period",       "ColCode",
                               "Account",   "FundCODE",     "ResourceCODE", "ProjectYear",
                               "GoalCODE",  "FunctionCODE", "ObjectCODE",   "ValueDATA",
                               "ImportFlag"};
constexpr int ColumnCount = int(std::size(Columns));

// Row i of the data set: a distinct account per row, amounts with cents.
QStringList ledgerRow(qint64 i)
{
    // Resource and goal together spell i modulo 10^8, and the fund adds i / 10^8 modulo 99, so
    // accounts stay distinct up to 99 × 10^8 rows. For i = 123456789: resource "2345", goal
    // "6789", fund 1 + 1 = "02", account "02234506789" followed by "10008011".
    const QString resource = QStringLiteral("%1").arg(i / 10000 % 10000, 4, 10, QChar(u'0'));
    const QString goal = QStringLiteral("%1").arg(i % 10000, 4, 10, QChar(u'0'));
    // The fund runs from 1 to 99, so it is never "00".
    const QString fund = QStringLiteral("%1").arg(1 + i / 100000000 % 99, 2, 10, QChar(u'0'));
    const QString function = QStringLiteral("1000");
    const QString object = QStringLiteral("8011");
    const QString account = fund + resource + u'0' + goal + function + object;
    // Whole part i mod 100000, cents i mod 100 padded to two digits. For example, i = 123456 gives
    // "23456.56". No field holds a comma, so writeCsv can join fields without quoting.
    const QString amount = QStringLiteral("%1.%2").arg(i % 100000).arg(i % 100, 2, 10, QChar(u'0'));
    return {QStringLiteral("01234"),
            QStringLiteral("2003"),
            QStringLiteral("BS1"),
            QStringLiteral("BB"),
            account,
            fund,
            resource,
            QStringLiteral("0"),
            goal,
            function,
            object,
            amount,
            QStringLiteral("I")};
}

// If the connection holds no error, QList::value gives a default-constructed entry, and the
// message has an empty description.
[[noreturn]] void fail(const QString& what, const wexo::db::Connection& connection)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what),
                 qPrintable(connection.Errors().value(0).description));
    std::exit(1);
}

// Each of the two loads starts from a database made here, so both begin with the same empty table.
std::shared_ptr<wexo::db::Connection> createDatabase(const QString& path)
{
    auto connection = wexo::db::Connection::Create();
    if (!connection->OpenSqliteFile(path, true))
        fail(QStringLiteral("open"), *connection);
    if (!connection->Execute(CreateTable))
        fail(QStringLiteral("create table"), *connection);
    return connection;
}

// Returns the count as text, which the callers compare with QString::number of the row count they
// expect.
QString countRows(const std::shared_ptr<wexo::db::Connection>& connection)
{
    wexo::db::Recordset count;
    if (!count.Open(QStringLiteral("select count(*) from WEXO.USERGL"), connection))
        fail(QStringLiteral("count"), *connection);
    return count.Value(0).toString();
}

double insertThroughRecordset(const QString& path, const std::vector<QStringList>& rows,
                              double& sendSeconds)
{
    auto connection = createDatabase(path);
    QElapsedTimer timer;
    // The timer starts after the database and table exist, so their creation is not timed.
    timer.start();
    if (!connection->BeginTrans())
        fail(QStringLiteral("begin"), *connection);
    wexo::db::Recordset batch;
    // The condition matches no row, so the recordset opens with the table's columns and holds only
    // the rows added below.
    if (!batch.Open(QStringLiteral("select * from WEXO.USERGL where 1 = 0"), connection,
                    wexo::db::CursorType::Keyset, wexo::db::LockType::BatchOptimistic))
        fail(QStringLiteral("open batch"), *connection);
    // The names are converted once, outside the per-row loop.
    QStringList names;
    for (const char* column : Columns)
        names.append(QString::fromLatin1(column));
    for (const QStringList& row : rows) {
        batch.AddNew();
        for (int c = 0; c < ColumnCount; ++c)
            batch.SetValue(names[c], row[c]);
    }
    // Times UpdateBatch and the commit alone. The staging by AddNew and SetValue is counted only
    // in the outer timer.
    QElapsedTimer send;
    send.start();
    if (!batch.UpdateBatch())
        fail(QStringLiteral("update batch"), *connection);
    if (!connection->CommitTrans())
        fail(QStringLiteral("commit"), *connection);
    sendSeconds = send.nsecsElapsed() / 1e9;
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The count is taken after both timers are read, so the check adds nothing to the figures.
    if (countRows(connection) != QString::number(rows.size()))
        fail(QStringLiteral("row count after the batch"), *connection);
    return seconds;
}

double importWithShell(const QString& path, const QString& csv, qint64 rows)
{
    // The table is created and the connection closed before wexo::bench::importWithShell measures
    // its time, so table creation stays outside that figure too.
    createDatabase(path)->Close();
    const double seconds = wexo::bench::importWithShell(path, csv);
    auto connection = wexo::db::Connection::Create();
    // If opening fails, the || skips countRows and the failure is reported on the same connection.
    if (!connection->OpenSqliteFile(path) || countRows(connection) != QString::number(rows))
        fail(QStringLiteral("row count after the import"), *connection);
    return seconds;
}

// Writes one line per row with no header line, so the file has exactly as many lines as the
// expected row count.
void writeCsv(const QString& path, const std::vector<QStringList>& rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    QTextStream out(&file);
    for (const QStringList& row : rows)
        out << row.join(u',') << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // std::atoll gives 0 for text that is not a number, so such input falls into the usage
    // message.
    const qint64 rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    if (rows < 1) {
        std::fprintf(stderr, "usage: bench_recordset_insert [rows]\n");
        return 2;
    }
    // Both loads get the rows ready-made: the recordset as texts, the shell
    // as a CSV file.
    std::vector<QStringList> ledger;
    // The rows are built before any timing, so generating them is counted in neither figure.
    ledger.reserve(size_t(rows));
    for (qint64 i = 0; i < rows; ++i)
        ledger.push_back(ledgerRow(i));
    QTemporaryDir scratch;
    const QString csv = scratch.filePath(QStringLiteral("rows.csv"));
    writeCsv(csv, ledger);

    double sendSeconds = 0;
    // Each load writes its own file in the scratch directory, so the second starts on a database
    // the first never touched.
    const double recordset = insertThroughRecordset(
        scratch.filePath(QStringLiteral("recordset.sqlite")), ledger, sendSeconds);
    const double shell =
        importWithShell(scratch.filePath(QStringLiteral("import.sqlite")), csv, rows);
    std::printf("rows                               %lld\n", static_cast<long long>(rows));
    std::printf("recordset AddNew + UpdateBatch     %.3f s (UpdateBatch and commit %.3f s)\n",
                recordset, sendSeconds);
    std::printf("sqlite3 .import --csv              %.3f s\n", shell);
    // Above 1 the recordset is slower than the shell import. For example, 6.0 s against 2.0 s
    // prints 3.00.
    std::printf("ratio recordset / .import          %.2f\n", recordset / shell);
    return 0;
}
