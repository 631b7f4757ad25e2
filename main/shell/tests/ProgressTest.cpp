/*
 * Tests the progress window the way the libraries reach it, by name through CallByName. It checks
 * the starting state, members and dotted child paths that match in any letter case, a Cancel
 * button that only raises a flag, and the shared instance Module1 hands out and unloads. Children
 * are found by object name, so renaming "progressbar" or "cmdCancel" breaks both these helpers and
 * the callers that use those names.
 */
#include "main/shell/Progress.h"

#include "main/shell/Module1.h"
#include "platform/ui/CallByName.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace wexo::shell;
using wexo::ui::CallByName;

namespace {

// Uses the same name lookup as the libraries; qobject_cast yields null if the child is missing or
// of another type.
QProgressBar* bar(Progress& window)
{
    return qobject_cast<QProgressBar*>(CallByName::child(&window, QStringLiteral("progressbar")));
}

QPushButton* cancelButton(Progress& window)
{
    return qobject_cast<QPushButton*>(CallByName::child(&window, QStringLiteral("cmdCancel")));
}

} // namespace

TEST(Progress, StartsWithTheFlagClearAndTheBarAtOne)
{
    Progress window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Progress..."));
    EXPECT_FALSE(window.cancelRequested());
    // ASSERT rather than EXPECT: if the child is missing, the test stops here instead of
    // dereferencing null on the next line.
    ASSERT_NE(bar(window), nullptr);
    EXPECT_EQ(bar(window)->value(), 1);
    EXPECT_EQ(bar(window)->maximum(), 100);
    ASSERT_NE(cancelButton(window), nullptr);
    EXPECT_EQ(cancelButton(window)->text(), QStringLiteral("Cancel"));
}

// The libraries drive the window only through these names, spelt as they like.
TEST(Progress, ContractMembersAnswerToAnyLetterCase)
{
    Progress window;
    EXPECT_TRUE(CallByName::invoke(&window, QStringLiteral("Show")));
    EXPECT_TRUE(window.isVisible());

    EXPECT_TRUE(
        CallByName::setMember(&window, QStringLiteral("CAPTION"), QStringLiteral("Saving")));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Saving"));

    EXPECT_TRUE(CallByName::setMember(&window, QStringLiteral("label"),
                                      QStringLiteral("Now processing 1")));
    EXPECT_EQ(CallByName::member(&window, QStringLiteral("Label")).value_or(QVariant()).toString(),
              QStringLiteral("Now processing 1"));

    // A dotted name reaches a child's property: "progressbar.Value" sets 57 on the bar itself, not
    // on the window.
    EXPECT_TRUE(CallByName::setMember(&window, QStringLiteral("progressbar.Value"), 57));
    EXPECT_EQ(bar(window)->value(), 57);

    EXPECT_TRUE(CallByName::setMember(&window, QStringLiteral("CMDCANCEL.visible"), false));
    EXPECT_TRUE(cancelButton(window)->isHidden());

    EXPECT_TRUE(CallByName::invoke(&window, QStringLiteral("refresh")));
    EXPECT_TRUE(CallByName::invoke(&window, QStringLiteral("HIDE")));
    EXPECT_FALSE(window.isVisible());

    EXPECT_TRUE(CallByName::setMember(&window, QStringLiteral("cancelrequested"), true));
    EXPECT_EQ(CallByName::member(&window, QStringLiteral("CancelRequested")), QVariant(true));
}

TEST(Progress, CancelOnlySetsTheFlag)
{
    Progress window;
    window.show();
    // The click needs a shown window. The window stays visible afterwards, so stopping any work is
    // left to whoever polls cancelRequested.
    QTest::mouseClick(cancelButton(window), Qt::LeftButton);
    EXPECT_TRUE(window.cancelRequested());
    EXPECT_TRUE(window.isVisible());
}

TEST(Progress, TheSharedWindowStartsClearedAfterAnUnload)
{
    // progress() returns one shared window until unloadProgress. Raising the flag and then
    // unloading shows that the next call builds a window with the flag clear.
    Progress& first = Module1::progress();
    EXPECT_EQ(&Module1::progress(), &first);
    first.setCancelRequested(true);

    Module1::unloadProgress();
    EXPECT_FALSE(Module1::progressLoaded());
    EXPECT_FALSE(Module1::progress().cancelRequested());
    // Unloads again so the window made by the check above does not outlive this test.
    Module1::unloadProgress();
}
