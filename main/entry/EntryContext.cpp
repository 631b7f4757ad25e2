#include "EntryContext.h"

#include "main/shell/Module1.h"
#include "main/shell/Progress.h"

namespace wexo::entry {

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
    context.commandLine = Module1::CommandLine();
    return context;
}

} // namespace wexo::entry
