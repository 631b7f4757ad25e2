#pragma once

#include "AppState.h"

#include <QString>
#include <functional>

namespace wexo {
class WexoUtilities;
class WexoVars;
class WexodBU;
} // namespace wexo

namespace wexo::shell {

class LockService;
class Progress;
class WexoMDI;
class Wexodb;
class WindowFactory;
struct WexoPrefContext;

// How the program starts: its command line (the arguments after the program
// name joined by blanks), where the single-instance lock lives (empty: the
// user's runtime folder), and one connect attempt of the connect loop (the
// database object's Connect unless replaced, e.g. by a login of its own that
// the user can cancel).
struct StartupOptions
{
    QString commandLine;
    QString instanceFolder;
    std::function<int(Wexodb& db, const QString& connectString)> connect;
};

// The main program's module: its one shared state, the objects and windows
// it holds for the whole run, its start-up and termination, and its own
// variants of the library's services.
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

    // ---- Start-up and termination ----------------------------------------
    // The program's start: release years, the linked library objects, the
    // single-instance test, the splash, ApplicationInitialize, the main
    // window and the warning about locks of the current LEA. True when the
    // program runs on in the message loop; false when start-up ended it (a
    // second instance, a cancelled login, no connection, another database
    // version, the user leaving the preferences dialog), after telling the
    // user why.
    static bool Main(const WindowFactory& windows, const StartupOptions& options);
    // Settings, switches, the connect loop, the version check, the FORM
    // probe, the copy into WexoVars, the connection hand-over, the
    // preferences dialog when no LEA is chosen and the LEA load. False when
    // it ended the program. Called by Main only.
    static bool ApplicationInitialize();
    // Releases the program's database object, which closes the one
    // connection, and ends the message loop; nothing is saved. Start-up
    // checks Terminated() after each step that may call it.
    static void ApplicationTerminate();
    static bool Terminated();

    // The program's command line as start-up was given it.
    static QString CommandLine();
    // The program's database object, made on first use (unconnected).
    static Wexodb& db();
    // Copies the shared state and the command line into a WexoVars, as
    // start-up does for the linked one.
    static void CopyStateIntoVars(WexoVars& vars);
    // The library objects Main created and linked.
    static WexoVars& wexoVars();
    static WexoUtilities& wexoUtilities();
    static WexodBU& wexodBU();
    // The program's data-set locks (through the linked library objects).
    static LockService& locks();
    // The main window while it is loaded, else null.
    static WexoMDI* mainWindow();
    // What the preferences dialog works on, as it is now.
    static WexoPrefContext PreferencesContext();

    // ---- Service variants -------------------------------------------------
    // The period's and column code's display texts; the code is trimmed
    // first, so a code read from a fixed-width column finds its text. Case
    // matters.
    static QString PeriodDesc(const QString& Period);
    static QString ColCodeDesc(const QString& ColCode);
    // The name of the current LEA's type; sets LEATypeNameAbbrCAPS and, for
    // a known type, LEATypeNameHeader.
    static QString LEATypeName();
    // The same for the given state (the template engine's).
    static QString LEATypeName(AppState& s);
};

} // namespace wexo::shell
