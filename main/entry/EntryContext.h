#pragma once

#include <QString>
#include <functional>

namespace wexo {
class WexoUtilities;
class WexoVars;
} // namespace wexo

namespace wexo::shell {
class AppState;
class LockService;
class Progress;
class Wexodb;
} // namespace wexo::shell

namespace wexo::entry {

// What the data-entry windows use of the program: its shared state, its one
// database object, the data-set locks, the linked services (TRC validity and
// date-time stamps) on the same connection, the shared progress window and the
// fund-balance recalculation of edited data sets. The program hands in its
// own; tests hand in their own objects on a scratch database.
struct EntryContext
{
    shell::AppState* state = nullptr;
    shell::Wexodb* db = nullptr;
    shell::LockService* locks = nullptr;
    WexoUtilities* utilities = nullptr;
    std::function<shell::Progress&()> progress;
    std::function<void()> unloadProgress;
    // Recalculates the reserves and fund balances of a data-set list
    // (data sets joined by ";", each as LEA, fiscal year, period and column
    // code joined by ",").
    std::function<void(const QString& dataSets, shell::Progress& progress)> recalculate;
    QString commandLine;
    // Copies the program's shared state and command line into the shared
    // state of a library object set.
    std::function<void(WexoVars& vars)> copyStateIntoVars;
    // Shows the technical review window.
    std::function<void()> openReview;
    // Waits a number of seconds while the user interface stays alive.
    std::function<void(double seconds)> pause = waitSeconds;

    bool hasSwitch(const QString& name) const { return commandLine.contains(name); }

    // The running program's own.
    static EntryContext ofProgram();
    // Waits on a monotonic clock, so that midnight does not end the wait.
    static void waitSeconds(double seconds);
};

} // namespace wexo::entry
