#pragma once

#include <QString>

namespace wexo::shell {

class AppState;

// The main program's settings in the per-user store (application "WEXOSUITE",
// sections "Database" and "LEA"): read once at start-up, written only by the
// preferences dialog. Unlike the library's twin the default period is "BS1"
// and the current user is written back too.
class MainSettings
{
public:
    MainSettings() = delete;

    // Reads the nine keys into the shared state, then derives DBOwner (field
    // 6 of the connection string) and PrevInterimPeriod.
    static void GetRegistry(AppState& state);
    // The number of the RuntimeError of a save the store did not keep.
    static constexpr int NotWritten = 75;

    // Writes the nine keys from the shared state, CurrentNoActuals as True or
    // False. Throws RuntimeError NotWritten, saying where and why, when the
    // store did not keep what was written (a folder that cannot be written, a
    // full disk).
    static void SaveRegistry(const AppState& state);

    // The interim period before a period: "I1" for "I2", "I2" for "I3", "I1"
    // for every other period.
    static QString PrevInterimPeriod(const QString& period);
};

} // namespace wexo::shell
