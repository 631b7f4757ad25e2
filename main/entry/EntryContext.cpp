/*
 * Builds the running program's EntryContext by pointing its members at Module1's shared objects
 * and wrapping Module1's calls in lambdas that look them up when called. It also supplies
 * waitSeconds, the default pause, which keeps events flowing while it waits.
 */
#include "EntryContext.h"

#include "main/shell/Module1.h"
#include "main/shell/Progress.h"
#include "main/shell/WexoMDI.h"
#include "util/WexoUtilities.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace wexo::entry {

void EntryContext::waitSeconds(double seconds)
{
    QElapsedTimer timer;
    timer.start();
    // Processes events for up to 50 ms per pass until the target is reached: 1.5 seconds gives
    // 1500 ms, while zero or a negative wait returns at once.
    while (timer.elapsed() < qint64(seconds * 1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

EntryContext EntryContext::ofProgram()
{
    using shell::Module1;
    EntryContext context;
    context.state = &Module1::state();
    context.db = &Module1::db();
    context.locks = &Module1::locks();
    context.utilities = &Module1::wexoUtilities();
    context.progress = []() -> shell::Progress& { return Module1::progress(); };
    context.unloadProgress = [] { Module1::unloadProgress(); };
    context.recalculate = [](const QString& dataSets, shell::Progress& progress) {
        Module1::wexoUtilities().CEFBCalculation(dataSets, &progress);
    };
    // The command line is copied once here, so hasSwitch sees it as it was when the context was
    // built.
    context.commandLine = Module1::CommandLine();
    context.copyStateIntoVars = [](WexoVars& vars) { Module1::CopyStateIntoVars(vars); };
    context.openReview = [] {
        if (shell::WexoMDI* main = Module1::mainWindow())
            main->showSingle(shell::WindowKind::WexoTech1);
    };
    return context;
}

} // namespace wexo::entry
