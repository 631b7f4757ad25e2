/*
 * These tests cover how an import run is controlled around its prescan and writes: the steps in
 * the run trace, the transaction and handshake count, how the LOCK and DLLVERSIONS options combine
 * with the handshake's answer, files that cannot be opened, and a second run starting with no
 * leftovers from the first. The last two tests use a standalone engine to check PauseSeconds
 * against an injected clock and the static text helpers.
 */
#include "ImportFixture.h"
#include "platform/ui/ScopedDialogScript.h"

using namespace wexo;
using namespace wexo::test;

namespace {

class RunControlTest : public ImportTest
{
};

INSTANTIATE_TEST_SUITE_P(Engines, RunControlTest, ::testing::ValuesIn(db::test::allEngines()),
                         engineTestName);

TEST_P(RunControlTest, SoundFileCompletesInOneTransaction)
{
    ui::ScopedDialogScript dialogs;
    const ImportResult result = run(sample(QStringLiteral("1212345.txt")));
    ASSERT_TRUE(result.trace);
    EXPECT_EQ(*result.trace,
              QStringList({"startImport", "open " + sample("1212345.txt"), "Locking skipped-1.",
                           "after ControlImport returns", "IMPORT STATUS: COMPLETED"}))
        << result.log.toStdString();
    // After a completed run no transaction is left open on the connection.
    EXPECT_FALSE(database->connection()->InTransaction());
    // A default run shakes hands exactly once.
    EXPECT_EQ(handshakes, 1);
    EXPECT_TRUE(
        result.log.startsWith("\r\nImport DLL version: 1.50\r\n"
                              "Vars (DLL) version: 1.17\r\n"
                              "DB (DLL) version: 1.14\r\n"
                              "Utilities (DLL) version: 1.30\r\n\r\n"
                              "Import Log\r\n\r\n--------------------\r\n"
                              "Current LEA: 12-12345  Brightwater Unified School District\r\n"
                              "Prescanning from: "))
        << result.log.toStdString();
    EXPECT_TRUE(result.log.contains("Import Completed at 06/30/2003 05:10:00 PM\r\n"));
    // With no LOCK option the run does not wait after the prescan; afterwards progress reads 0 and
    // pStatus is empty.
    EXPECT_EQ(engine->ControlStatus(), QStringLiteral("NO WAIT AFTER PRESCAN"));
    EXPECT_EQ(engine->Progress(), 0);
    EXPECT_EQ(engine->pStatus(), QString());
}

// The options of a run and the handshake's answer: what the run trace holds
// and how the run ends.
TEST_P(RunControlTest, OptionsAndHandshake)
{
    // Each case gives the run's options and the handshake answer, together with what must follow:
    // version lines, trace entries, final status and whether the lock-failure line is logged.
    struct Case
    {
        const char* name;
        WexoUImp::Options options;
        QString answer;
        bool versionLines;
        QStringList traceHas;
        QString finalStatus;
        bool lockFailureLogged;
    };
    const QString lockYes = QStringLiteral("LOCKYES");
    // Only LOCKYES makes the answer matter: LOCKNO completes even on STOP. "STOPPED" also
    // discontinues, yet only the exact answer STOP logs the lock-failure line.
    const QList<Case> cases = {
        {"defaults",
         {},
         "PROCEED",
         true,
         {"Locking skipped-1."},
         "IMPORT STATUS: COMPLETED",
         false},
        {"no version lines",
         {{"DLLVERSIONS", "NO"}},
         "PROCEED",
         false,
         {},
         "IMPORT STATUS: COMPLETED",
         false},
        {"no wait overrides a stop",
         {{"LOCK", "LOCKNO"}},
         "STOP",
         true,
         {"Locking skipped-1."},
         "IMPORT STATUS: COMPLETED",
         false},
        {"lock proceed",
         {{"LOCK", lockYes}},
         "PROCEED",
         true,
         {},
         "IMPORT STATUS: COMPLETED",
         false},
        {"lock refused",
         {{"LOCK", lockYes}},
         "STOP",
         true,
         {"Locking Failed!", "Error: Import DISCONTINUED due to Lock Failure after Prescan."},
         "IMPORT STATUS: DISCONTINUED",
         true},
        {"answer beginning with STOP",
         {{"LOCK", lockYes}},
         "STOPPED",
         true,
         {"Locking Failed!"},
         "IMPORT STATUS: DISCONTINUED",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Completed cases write rows, so the table is emptied before each case.
        execute(QStringLiteral("delete from {P}USERGL"));
        answer = c.answer;
        const ImportResult result =
            run(sample(QStringLiteral("1212345.txt")), {false, false, true, c.options});
        ASSERT_TRUE(result.trace);
        for (const QString& item : c.traceHas)
            EXPECT_TRUE(result.trace->contains(item)) << item.toStdString();
        EXPECT_EQ(result.finalStatus(), c.finalStatus);
        EXPECT_EQ(result.log.contains("Import DLL version: 1.50"), c.versionLines);
        EXPECT_EQ(result.log.contains("Import DISCONTINUED due to Lock Failure after Prescan."),
                  c.lockFailureLogged);
        // The sound sample writes six rows not flagged 'C' when the run completes, and none
        // otherwise.
        const bool written = c.finalStatus == WexoUImp::StatusCompleted;
        EXPECT_EQ(rows("select count(*) from {P}USERGL where importflag <> 'C'"),
                  QList<QStringList>({{written ? "6" : "0"}}));
    }
}

TEST_P(RunControlTest, HandshakeErrorAnswersStop)
{
    // A slot that throws on the handshake signal stands in for a failing host; the run treats the
    // error as a STOP, logs its number and writes nothing.
    QObject::connect(engine.get(), &WexoUImp::ControlStatusChange, [] {
        throw RuntimeError(3704, QStringLiteral("Operation is not allowed"),
                           QStringLiteral("Host"));
    });
    const ImportResult result =
        run(sample(QStringLiteral("1212345.txt")), {false, false, true, {{"LOCK", "LOCKYES"}}});
    EXPECT_EQ(result.finalStatus(), WexoUImp::StatusDiscontinued);
    EXPECT_TRUE(result.log.contains("Error in the lock handshake: Error #3704\r\n"));
    EXPECT_EQ(rows("select count(*) from {P}USERGL"), QList<QStringList>({{"0"}}));
}

TEST_P(RunControlTest, FileThatCannotBeOpened)
{
    struct Case
    {
        QString file;
        QString logged;
    };
    // A missing file and a missing folder log different messages. Both stop the trace at START,
    // before any handshake.
    const QString missing = sample(QStringLiteral("no-such-file.txt"));
    const QString noPath = QStringLiteral("/no/such/folder/x.txt");
    for (const Case& c :
         {Case{missing, "Could not open Import filename: " + missing + "\r\n"},
          Case{noPath, "Path not found while opening Import filename: " + noPath + "\r\n"}}) {
        const ImportResult result = run(c.file);
        ASSERT_TRUE(result.trace);
        EXPECT_EQ(*result.trace, QStringList({"startImport", "IMPORT STATUS: START"}));
        EXPECT_TRUE(result.log.endsWith(c.logged)) << result.log.toStdString();
        EXPECT_EQ(handshakes, 0);
    }
}

TEST_P(RunControlTest, SecondRunStartsAfresh)
{
    EXPECT_EQ(run(sample(QStringLiteral("1212345.txt"))).finalStatus(), WexoUImp::StatusCompleted);
    const QStringList firstKeys = engine->GetStatusData(1);
    const ImportResult second = run(sample(QStringLiteral("broken-trailer-count.txt")));
    EXPECT_EQ(second.finalStatus(), WexoUImp::StatusDiscontinued);
    // After the first run list 1 holds keys 01 and 13; after the broken second run only 01
    // remains, so the first run's keys are cleared and not merged.
    EXPECT_EQ(firstKeys, QStringList({"12345   2002A   BA  01", "12345   2002A   BA  13"}));
    EXPECT_EQ(engine->GetStatusData(1), QStringList({"12345   2002A   BA  01"}));
    EXPECT_TRUE(engine->GetStatusData(3).isEmpty());
    // Lists 0, 2 and 6, along with the text and data, are empty after the second run too.
    for (int list : {0, 2, 6})
        EXPECT_TRUE(engine->GetStatusData(list).isEmpty()) << list;
    EXPECT_EQ(engine->getText(), QString());
    EXPECT_EQ(engine->getData(), QStringList());
}

TEST(WexoUImpText, PauseSecondsWaitsByTheClock)
{
    WexoUImp engine;
    QDateTime now(QDate(2003, 6, 30), QTime(17, 0));
    int reads = 0;
    // Each clock read moves time on by 250 ms. Nine reads fit a start at 17:00:00.250 and eight
    // more reads, up to 2.25 s, before the two seconds have passed.
    engine.setClock([&] {
        ++reads;
        return now = now.addMSecs(250);
    });
    engine.PauseSeconds(2);
    EXPECT_EQ(reads, 9);
}

TEST(WexoUImpText, FieldExtractAndErrorText)
{
    // FieldExtract returns the text after the tag up to the next tab or the end of the string, and
    // an empty string when the tag is absent.
    EXPECT_EQ(WexoUImp::FieldExtract("a\tLEA:12345\tB", "LEA:"), QStringLiteral("12345"));
    EXPECT_EQ(WexoUImp::FieldExtract("LEA:12345", "LEA:"), QStringLiteral("12345"));
    EXPECT_EQ(WexoUImp::FieldExtract("nothing", "LEA:"), QString());
    // AllErrors gives the number, then the message and source, each on its own indented line.
    EXPECT_EQ(WexoUImp::AllErrors(RuntimeError(53, "File not found", "Import")),
              QStringLiteral("Error #53\r\n    File not found\r\n    (Source: Import)\r\n"));
}

} // namespace
