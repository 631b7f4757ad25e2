#pragma once

#include "EntryContext.h"

#include <QString>

namespace wexo::shell {
class Progress;
}

namespace wexo::entry {

// The shared progress window for the length of one step of work: shown with
// its caption, an empty label and no Cancel button, and unloaded when the
// object goes, so that the next user starts afresh.
class ProgressSteps
{
public:
    ProgressSteps(const EntryContext& context, const QString& caption);
    ~ProgressSteps();
    ProgressSteps(const ProgressSteps&) = delete;
    ProgressSteps& operator=(const ProgressSteps&) = delete;

    void set(int percent);
    shell::Progress& window() { return m_window; }

private:
    const EntryContext& m_context;
    shell::Progress& m_window;
};

} // namespace wexo::entry
