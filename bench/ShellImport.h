#pragma once

#include <QString>

namespace wexo::bench {

// The floor the benchmarks measure against: the sqlite3 shell's ".import" of
// a CSV file into a table (USERGL unless named) of an existing database.
// Returns the seconds it took; ends the program with the shell's message
// when it fails.
double importWithShell(const QString& databasePath, const QString& csvPath,
                       const QString& table = QStringLiteral("USERGL"));

} // namespace wexo::bench
