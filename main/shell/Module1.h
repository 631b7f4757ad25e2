#pragma once

#include "AppState.h"

#include <QString>

namespace wexo::shell {

class Progress;

// The main program's module: its one shared state and the windows it holds
// for the whole run, and its own variants of the library's services.
class Module1
{
public:
    Module1() = delete;

    // The program's shared state.
    static AppState& state();

    // The shared progress window, loaded on first use. Drivers unload it when
    // their work ends, so that the next load starts with CancelRequested false.
    static Progress& progress();
    static bool progressLoaded();
    static void unloadProgress();

    // The period's display text; the code is trimmed first, so a period read
    // from a fixed-width column finds its text. Case matters.
    static QString PeriodDesc(const QString& Period);
};

} // namespace wexo::shell
