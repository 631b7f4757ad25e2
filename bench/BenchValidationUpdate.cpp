// Rebuilds VALIDATION through the update library (BeginUpdate: the status
// window, the combination pass into one batch, the years step, the code
// passes and the names pass, in one transaction) from generated update
// files of N combination lines over the seven element pairs, then loads the
// same pair rows into the same table with the sqlite3 shell's ".import", and
// prints both times and their ratio. The update runs for N/4, N/2 and N
// lines, so that the time per line shows whether the work grows linearly.
// Given "postgres", it updates from the N-line files once more, into a
// scratch schema of the PostgreSQL data source of scripts/postgres.sh, and
// prints that time against the embedded database's.
//
// Usage: bench_validation_update [lines] [postgres]   (default 210000; needs sqlite3)
#include "BenchDatabase.h"
#include "BestOf.h"
#include "ShellImport.h"
#include "db/DatabaseCreator.h"
#include "platform/ui/ScriptedDialogService.h"
#include "update/UpdateDB.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const DataSource = "BENCHUPDATE";

// The element pairs of the state's files, by file name and abbreviations.
const std::pair<const char*, const char*> PairFiles[] = {
    {"FUNDxRESOURCE", "FURS"}, {"FUNDxGOAL", "FUGO"},       {"FUNDxFUNCTION", "FUFN"},
    {"FUNDxOBJECT", "FUOB"},   {"FUNCTIONxOBJECT", "FNOB"}, {"RESOURCExOBJECT", "RSOB"},
    {"GOALxFUNCTION", "GOFN"},
};
constexpr int PairFileCount = int(std::size(PairFiles));

// The use years of a line for D, C and J: every LEA type has a row, some
// without limit, some from a year on, some up to one.
const char* const Years[] = {"0000    0000    0000    ", "1999    2001    0000    ",
                             "    2004    2003    2002"};

QString code(int i, int width)
{
    return QStringLiteral("%1").arg(i, width, 36, QChar(u'0')).toUpper().right(width);
}

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

void writeLines(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        fail(QStringLiteral("cannot write ") + path);
}

// The update files of `lines` combination lines, and the same pair rows as
// CSV for the shell; names for a thousand objects.
void writeFiles(const QString& folder, qint64 lines, const QString& csvPath)
{
    QDir().mkpath(folder);
    QByteArray csv;
    for (int f = 0; f < PairFileCount; ++f) {
        QByteArray text;
        const qint64 count = lines / PairFileCount + (f < lines % PairFileCount ? 1 : 0);
        for (qint64 i = 0; i < count; ++i) {
            const QString e1 = code(int(i / 1296), 2).leftJustified(4);
            const QString e2 = code(int(i % 1296), 4);
            const char* years = Years[i % 3];
            text += (e1 + e2).toLatin1() + years + "\r\n";
            for (int t = 0; t < 3; ++t) {
                const QByteArray first = QByteArray(years + 8 * t, 4).trimmed();
                const QByteArray last = QByteArray(years + 8 * t + 4, 4).trimmed();
                csv += QByteArray("DCJ", 3).mid(t, 1) + ',' + PairFiles[f].second + ',' +
                       e1.trimmed().toLatin1() + ',' + e2.toLatin1() + ",,," + first + ',' + last +
                       '\n';
            }
        }
        writeLines(QDir(folder).filePath(QLatin1String(PairFiles[f].first) + ".TXT"), text);
    }
    QByteArray names;
    for (int i = 0; i < 1000; ++i)
        names += (code(i, 4) + QStringLiteral("Object %1").arg(i).leftJustified(80)).toLatin1() +
                 "YYY\r\n";
    writeLines(QDir(folder).filePath(QStringLiteral("OBJECT.TXT")), names);
    writeLines(csvPath, csv);
}

qint64 rowCount(wexo::db::Connection& connection, const QString& ownerPrefix = QString())
{
    wexo::db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT COUNT(*) FROM ") + ownerPrefix +
                     QStringLiteral("VALIDATION"),
                 std::shared_ptr<wexo::db::Connection>(&connection, [](auto*) {})))
        fail(QStringLiteral("count"));
    return rs.Value(0).toLongLong();
}

// The best time of the update of the folder, in seconds, into the data
// source's tables under the owner prefix, logged in as given.
double timeUpdate(const QString& folder, const QString& dataSource = QLatin1String(DataSource),
                  const QString& ownerPrefix = QStringLiteral("WEXO."), const QString& user = {},
                  const QString& password = {})
{
    auto* dialogs = new wexo::ui::ScriptedDialogService;
    auto previous =
        wexo::ui::DialogService::install(std::unique_ptr<wexo::ui::DialogService>(dialogs));
    const qint64 ns = wexo::bench::bestOf([&] {
        dialogs->expectMessage(QStringLiteral("Completed"), wexo::update::UpdateDB::Updated);
        wexo::update::UpdateDB update;
        update.setLogin(user, password);
        return update.BeginUpdate(folder, dataSource + u';' + ownerPrefix,
                                  QStringLiteral("2003")) == 0;
    });
    if (ns < 0 || !dialogs->consumed())
        fail(QStringLiteral("the update failed: ") + dialogs->report());
    wexo::ui::DialogService::install(std::move(previous));
    return ns / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    // The embedded database of the data source lives in the scratch folder.
    qputenv("XDG_DATA_HOME", scratch.path().toLocal8Bit());
    QApplication app(argc, argv);
    const qint64 lines = argc > 1 ? std::atoll(argv[1]) : 210000;
    const bool postgres = argc > 2 && std::strcmp(argv[2], "postgres") == 0;
    if (lines < 4 || (argc > 2 && !postgres)) {
        std::fprintf(stderr, "usage: bench_validation_update [lines] [postgres]\n");
        return 2;
    }
    wexo::schema::SchemaOptions options;
    options.sampleRows = false;
    auto connection =
        wexo::schema::DatabaseCreator::CreateEmbedded(QLatin1String(DataSource), options, true);

    std::printf("%-10s %-10s %-12s %-14s\n", "lines", "rows", "update s", "us per line");
    double full = 0;
    qint64 rows = 0;
    for (const qint64 n : {lines / 4, lines / 2, lines}) {
        const QString folder = scratch.filePath(QStringLiteral("update%1").arg(n));
        const QString csv = scratch.filePath(QStringLiteral("rows%1.csv").arg(n));
        writeFiles(folder, n, csv);
        full = timeUpdate(folder);
        rows = rowCount(*connection);
        std::printf("%-10lld %-10lld %-12.3f %-14.2f\n", static_cast<long long>(n),
                    static_cast<long long>(rows), full, full * 1e6 / double(n));
    }

    const QString csv = scratch.filePath(QStringLiteral("rows%1.csv").arg(lines));
    const QString shellDb = scratch.filePath(QStringLiteral("shell.sqlite"));
    wexo::schema::DatabaseCreator::CreateSqliteFile(shellDb, options)->Close();
    const double shell = wexo::bench::importWithShell(shellDb, csv, QStringLiteral("VALIDATION"));
    std::printf("sqlite3 .import --csv of the %lld pair rows   %.3f s\n",
                static_cast<long long>(3 * lines), shell);
    std::printf("ratio update / .import                       %.2f\n", full / shell);
    if (postgres) {
        wexo::bench::BenchDatabase server(wexo::bench::BenchDatabase::Engine::PostgreSQL, options);
        const double onServer =
            timeUpdate(scratch.filePath(QStringLiteral("update%1").arg(lines)),
                       qEnvironmentVariable("WEXO_TEST_PG_DSN"), server.options().ownerPrefix,
                       qEnvironmentVariable("WEXO_TEST_PG_USER"),
                       qEnvironmentVariable("WEXO_TEST_PG_PASSWORD"));
        if (rowCount(*server.connection(), server.options().ownerPrefix) != rows)
            fail(QStringLiteral("the update on PostgreSQL wrote another number of rows"));
        std::printf("update on PostgreSQL                         %.3f s\n", onServer);
        std::printf("ratio PostgreSQL / SQLite                    %.2f (goal: at most 3)\n",
                    onServer / full);
    }
    return 0;
}
