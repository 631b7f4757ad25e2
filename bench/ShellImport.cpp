/*
 * Times the sqlite3 shell's CSV import as a child process, with its launch included. A shell that
 * cannot start or exits non-zero ends the program with status 1.
 */
#include "ShellImport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

namespace wexo::bench {

double importWithShell(const QString& databasePath, const QString& csvPath, const QString& table)
{
    QElapsedTimer timer;
    timer.start();
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                {databasePath, QStringLiteral(".import --csv %1 %2").arg(csvPath, table)});
    if (!shell.waitForFinished(-1) || shell.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 .import failed: %s\n",
                     shell.readAllStandardError().constData());
        std::exit(1);
    }
    return timer.nsecsElapsed() / 1e9;
}

} // namespace wexo::bench
