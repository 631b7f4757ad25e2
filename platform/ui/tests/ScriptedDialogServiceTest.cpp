/*
 * Drives the scripted dialog service that other tests use in place of real dialogs. Expectations
 * built with the expect calls are matched in order against the dialogs the code shows, and each
 * answers with its scripted value. A dialog that nothing expects, or that mismatches, is recorded
 * as a failure and answered cautiously. The script also records every dialog shown, the
 * expectations left over and a report of them. ScopedDialogScript installs a script as the global
 * service for one scope and puts back the one it replaced.
 */
#include "platform/ui/ScriptedDialogService.h"

#include "platform/ui/ScopedDialogScript.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wexo::ui;

TEST(ScriptedDialogService, AnswersExpectedDialogsInOrder)
{
    ScriptedDialogService script;
    script.expectMessage("Confirm...", "Delete it?")
        .buttons(Buttons::YesNo)
        .icon(Icon::Question)
        .answer(Answer::No);
    script.expectInput("Name", TextMatch::contains("Enter")).answer(QStringLiteral("Fred"));
    // Without a scripted answer, the input returns its default text, as the call below shows.
    script.expectInput("Name", TextMatch::any());
    script.expectFolder("Pick").answer(QStringLiteral("/tmp/x"));
    // A cancelled file dialog gives an empty path.
    script.expectOpenFile("Open").cancel();

    EXPECT_EQ(script.message("Confirm...", "Delete it?", Buttons::YesNo, Icon::Question),
              Answer::No);
    EXPECT_EQ(script.input("Name", "Enter a name", "default"), QStringLiteral("Fred"));
    EXPECT_EQ(script.input("Name", "again", "default"), QStringLiteral("default"));
    EXPECT_EQ(script.folder("Pick", "/"), QStringLiteral("/tmp/x"));
    EXPECT_EQ(script.openFile("Open", "/", "*.txt"), QString());
    // consumed() holds only when every expectation was used and nothing failed.
    EXPECT_TRUE(script.consumed()) << script.report().toStdString();
    ASSERT_EQ(script.shown().size(), 5);
    EXPECT_EQ(script.shown().at(0).icon, Icon::Question);
    EXPECT_EQ(script.shown().at(1).text, QStringLiteral("Enter a name"));
}

TEST(ScriptedDialogService, TextMatchKinds)
{
    struct Case
    {
        TextMatch match;
        QString text;
        bool matches;
    };
    const Case cases[] = {
        {"Error #5\r", "Error #5\r", true},
        {"Error #5", "Error #5\r", false},
        {TextMatch::contains("#5"), "Error #5\r", true},
        {TextMatch::contains("#6"), "Error #5\r", false},
        {TextMatch::regex("^Error #-?\\d+\\r"), "Error #-103\r    x\r", true},
        {TextMatch::regex("^Error #\\d+$"), "Error #x", false},
        {TextMatch::any(), "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.match.matches(c.text), c.matches) << c.match.describe().toStdString();
    }
}

TEST(ScriptedDialogService, UnexpectedDialogIsAFailureAnsweredCautiously)
{
    ScriptedDialogService script;
    // With no script, each dialog gets the cautious answer: Cancel or No where offered, and Ok
    // only when it is the sole button. Each of these six calls adds one failure.
    EXPECT_EQ(script.message("T", "x", Buttons::OkCancel, Icon::None), Answer::Cancel);
    EXPECT_EQ(script.message("T", "x", Buttons::YesNo, Icon::None), Answer::No);
    EXPECT_EQ(script.message("T", "x", Buttons::Ok, Icon::None), Answer::Ok);
    EXPECT_EQ(script.input("T", "x", "d"), std::nullopt);
    EXPECT_EQ(script.saveFile("T", "/", "*"), QString());
    QPrinter printer;
    EXPECT_FALSE(script.print(printer));
    EXPECT_EQ(script.failures().size(), 6);
    EXPECT_FALSE(script.consumed());
}

TEST(ScriptedDialogService, MismatchIsAFailureAndConsumesTheExpectation)
{
    const struct
    {
        const char* name;
        QString title;
        QString text;
        Buttons buttons;
        Icon icon;
    } cases[] = {
        {"title", "Other", "text", Buttons::OkCancel, Icon::Critical},
        {"text", "Title", "other", Buttons::OkCancel, Icon::Critical},
        {"buttons", "Title", "text", Buttons::Ok, Icon::Critical},
        {"icon", "Title", "text", Buttons::OkCancel, Icon::None},
    };
    for (const auto& c : cases) {
        ScriptedDialogService script;
        script.expectMessage("Title", "text")
            .buttons(Buttons::OkCancel)
            .icon(Icon::Critical)
            .answer(Answer::Ok);
        // A mismatch gets the same cautious answer instead of the scripted Ok, and still uses up
        // the expectation.
        EXPECT_EQ(script.message(c.title, c.text, c.buttons, c.icon),
                  c.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel)
            << c.name;
        EXPECT_EQ(script.remaining(), 0) << c.name;
        EXPECT_EQ(script.failures().size(), 1) << c.name;
    }

    ScriptedDialogService wrongKind;
    // A message shown where an input was expected is a failure.
    wrongKind.expectInput("Title", "text");
    wrongKind.message("Title", "text", Buttons::Ok, Icon::None);
    EXPECT_FALSE(wrongKind.consumed());
}

TEST(ScriptedDialogService, UnmetExpectationsAreReported)
{
    ScriptedDialogService script;
    script.expectMessage("Sorry...", TextMatch::contains("locked"));
    EXPECT_EQ(script.remaining(), 1);
    EXPECT_FALSE(script.consumed());
    EXPECT_TRUE(script.report().contains(QStringLiteral("Sorry...")));
}

TEST(ScriptedDialogService, ActionRunsBeforeTheAnswerReturns)
{
    ScriptedDialogService script;
    int seen = 0;
    // The action runs inside message(), before the answer returns.
    script.expectMessage("A", "a").then([&] { seen = 1; });
    script.message("A", "a", Buttons::Ok, Icon::None);
    EXPECT_EQ(seen, 1);
}

TEST(ScriptedDialogService, PrintToPdf)
{
    QTemporaryDir dir;
    ScriptedDialogService script;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // printToPdf sends the printout to that PDF file and answers true, while the second print is
    // cancelled and answers false.
    script.expectPrint().printToPdf(pdf);
    script.expectPrint().cancel();
    QPrinter printer;
    EXPECT_TRUE(script.print(printer));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), pdf);
    EXPECT_FALSE(script.print(printer));
    EXPECT_TRUE(script.consumed());
}

TEST(ScopedDialogScript, InstallsAndRestoresTheServiceInForce)
{
    auto outer = std::make_unique<ScriptedDialogService>();
    ScriptedDialogService* outerScript = outer.get();
    // install() returns the service it replaces, which is put back at the end.
    auto original = DialogService::install(std::move(outer));
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage("Inner", "x");
        // While in scope, the scoped script is the service in force, and leaving the scope
        // restores the outer one.
        EXPECT_EQ(&DialogService::instance(), &*dialogs);
        DialogService::instance().message("Inner", "x", Buttons::Ok, Icon::None);
    }
    EXPECT_EQ(&DialogService::instance(), outerScript);
    DialogService::install(std::move(original));
}
