// Writes N ledger rows through the batched writer (PutUserGLInit, PutUserGL
// for each row, PutUserGLTerminate, in one transaction) into a scratch SQLite
// database with the system's tables, then loads the same rows into the same
// table of a second scratch database with the sqlite3 shell's ".import", and
// prints both times and their ratio. The rows are made before the clock
// starts: the writer is given them as the import engine gives them, as
// texts; the shell reads them from a CSV file.
//
// Usage: bench_writers [rows]   (default 1000000; needs sqlite3)
#include "LedgerRows.h"
#include "ShellImport.h"
#include "platform/db/Connection.h"
#include "util/WexodBU.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <vector>

namespace {

using namespace wexo::bench;

void writeCsv(const QString& path, const std::vector<LedgerRow>& rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("write"), path);
    QTextStream out(&file);
    for (const LedgerRow& row : rows) {
        const QString& a = row.account;
        out << Lea << ',' << Year << ',' << Period << ',' << ColCode << ',' << a << ','
            << a.mid(0, 2) << ',' << a.mid(2, 4) << ',' << a.mid(6, 1) << ',' << a.mid(7, 4) << ','
            << a.mid(11, 4) << ',' << a.mid(15, 4) << ',' << row.amount << ',' << Flag << '\n';
    }
}

double importIntoNewDatabase(const QString& path, const QString& csv)
{
    createDatabase(path)->Close();
    return importWithShell(path, csv);
}

} // namespace

int main(int argc, char** argv)
{
    // The writers report failures in message boxes; none is expected here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 count = argc > 1 ? std::atoll(argv[1]) : 1000000;
    if (count < 1) {
        std::fprintf(stderr, "usage: bench_writers [rows]\n");
        return 2;
    }
    std::vector<LedgerRow> rows;
    rows.reserve(std::size_t(count));
    for (qint64 i = 0; i < count; ++i)
        rows.push_back(ledgerRow(i));

    QTemporaryDir scratch;
    const QString csv = scratch.filePath(QStringLiteral("rows.csv"));
    writeCsv(csv, rows);
    const QString batchPath = scratch.filePath(QStringLiteral("writer.sqlite"));
    const QString shellPath = scratch.filePath(QStringLiteral("import.sqlite"));
    const double writer = writeThroughBatch(batchPath, rows);
    const double shell = importIntoNewDatabase(shellPath, csv);
    if (countRows(batchPath) != count || countRows(shellPath) != count)
        fail(QStringLiteral("row count"), QStringLiteral("not every row arrived"));

    std::printf("rows                                   %lld\n", static_cast<long long>(count));
    std::printf("PutUserGLInit + PutUserGL + Terminate  %.3f s\n", writer);
    std::printf("sqlite3 .import --csv                  %.3f s\n", shell);
    std::printf("ratio writer / .import                 %.2f (goal: at most 1.50)\n",
                writer / shell);
    return 0;
}
