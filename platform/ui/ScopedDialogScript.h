#pragma once

// For GoogleTest programs only: installs a ScriptedDialogService for the
// lifetime of a test (or fixture) and, when it ends, restores the service it
// replaced and fails the test unless every scripted dialog came, in order,
// and nothing else did.
//
//     wexo::ui::ScopedDialogScript dialogs;
//     dialogs->expectMessage("Sorry...", TextMatch::contains("locked")).answer(Answer::Ok);
//     ... code under test ...

#include "ScriptedDialogService.h"

#include <gtest/gtest.h>
#include <memory>

namespace wexo::ui {

class ScopedDialogScript
{
public:
    ScopedDialogScript()
    {
        auto script = std::make_unique<ScriptedDialogService>();
        m_script = script.get();
        m_previous = DialogService::install(std::move(script));
    }

    ~ScopedDialogScript()
    {
        verify();
        DialogService::install(std::move(m_previous));
    }

    ScopedDialogScript(const ScopedDialogScript&) = delete;
    ScopedDialogScript& operator=(const ScopedDialogScript&) = delete;

    ScriptedDialogService* operator->() const { return m_script; }
    ScriptedDialogService& operator*() const { return *m_script; }

    // Checks now what the destructor checks at the end; a test may call it in
    // the middle to tie the dialogs to the step that should have shown them.
    void verify() const { EXPECT_TRUE(m_script->consumed()) << m_script->report().toStdString(); }

private:
    ScriptedDialogService* m_script = nullptr;
    std::unique_ptr<DialogService> m_previous;
};

} // namespace wexo::ui
