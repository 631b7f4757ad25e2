/*
 * Drives ExportRun end to end on the fixture's sample database. The tests compare Other and
 * Official export files byte for byte, check the confirmation text, the locks taken and released,
 * and overwrite prompts. They also cover Stop during a file or during a review, failures while a
 * file is written (a missing destination or a dropped table), texts the import could not read
 * back, missing folders and the disk-space estimate. To act at a chosen step, a test hooks the
 * engine's statusChanged or runningChanged signal, and every box is scripted with
 * ScopedDialogScript. Each outcome is read from the destination folder, the log text (checked in
 * order by expectInOrder), the recorded lock calls and any EXPORT.LOCKED rows left behind.
 */
#include "ExportFixture.h"
#include "main/export/ExportSpace.h"
#include "platform/base/UserDataFolder.h"

using wexo::exporting::ExportEngine;
using wexo::exporting::ExportRun;
using wexo::exporting::ExportSpace;
using wexo::ui::Answer;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// The LEA codes of county 12. A file is named by county and LEA, so Brightwater's file is
// 1212345.DAT.
const QString Brightwater = QStringLiteral("12345");
const QString Fernhollow = QStringLiteral("12346");
const QString Kestrel = QStringLiteral("12347");
// A 19-character account. addLine cuts it into fund "01", object "8011" and zeros in between.
const QString Revenue = QStringLiteral("0100000000000008011");

// Each part found after the one before it.
void expectInOrder(const QString& text, const QStringList& parts)
{
    // Each part is searched for from the end of the previous match. After a miss the position
    // stays where it was, so later parts are still checked and every miss is reported. For
    // example, text "abc" with parts {"b", "a"} finds "b" at 1, moves to 2, and then reports "a"
    // as missing.
    qsizetype at = 0;
    for (const QString& part : parts) {
        const qsizetype found = text.indexOf(part, at);
        EXPECT_GE(found, 0) << "missing after position " << at << ": " << part.toStdString()
                            << "\nin:\n"
                            << text.toStdString();
        if (found >= 0)
            at = found + part.size();
    }
}

class ExportRunTest : public ExportFixture
{
protected:
    // Brightwater: two ledger data sets of the period (and one that the
    // period does not export), elements with a lock and a null value, an
    // explanation and a check-log row with line breaks. Fernhollow: one
    // ledger line.
    void addTwoLEAs()
    {
        // Two lines of 2002 BA (the unaudited actuals) and one line of 2003 BB (the budget) are
        // exported. The 2003 BA line is not one of the period's data sets, and BrightwaterOther
        // has no line for it.
        addLine(Brightwater, QStringLiteral("2002"), QStringLiteral("BA"), Revenue,
                QStringLiteral("1250000"));
        // Stored with a NULL import flag, which the file writes as #NULL#. The amount -612300.10
        // is written as -612300.1.
        addLine(Brightwater, QStringLiteral("2002"), QStringLiteral("BA"),
                QStringLiteral("0100000000111001100"), QStringLiteral("-612300.10"),
                QStringLiteral("NULL"));
        addLine(Brightwater, QStringLiteral("2003"), QStringLiteral("BB"), Revenue,
                QStringLiteral("900.25"));
        addLine(Brightwater, QStringLiteral("2003"), QStringLiteral("BA"), Revenue,
                QStringLiteral("5"));
        // Bound, so that the backslash sequence is stored as literal text and comes out unchanged
        // in the file.
        insert(QStringLiteral("USERELEMENT"),
               {"leaid", "fiscalyear", "period", "ColCode", "elementCODES", "valueDATA"},
               {Brightwater, 2002, QStringLiteral("A"), QStringLiteral("BA"),
                QStringLiteral("SE.STATE"), QStringLiteral("O\\x27Brien")});
        // A null value, which the ELEMENT group writes as "". Elements come out sorted, so
        // SE.EMPTY precedes SE.STATE.
        insert(QStringLiteral("USERELEMENT"),
               {"leaid", "fiscalyear", "period", "ColCode", "elementCODES", "valueDATA"},
               {Brightwater, 2002, QStringLiteral("A"), QStringLiteral("BA"),
                QStringLiteral("SE.EMPTY"), QVariant(QMetaType::fromType<QString>())});
        // A form lock element. The ELEMENT group in BrightwaterOther has two rows, and this one is
        // not among them.
        addElement(Brightwater, QStringLiteral("2002"), QStringLiteral("BA"),
                   QStringLiteral("FORM-01.LOCKED"), QStringLiteral("''"));
        // The CR LF pair in the text is written as "^^" in the file ("One.^^Two.").
        addExplanation(Brightwater, 2002, QStringLiteral("BA"), QStringLiteral("GL-NEG"),
                       QStringLiteral("01"), QStringLiteral("One.\r\nTwo."));
        addCheckLog(Brightwater, 2002, QStringLiteral("BA"), QStringLiteral("GL-NEG"),
                    QStringLiteral("01"), QStringLiteral("Negative\r\nfund"));
        // Fernhollow has a single line and nothing else, so its file has one group and its other
        // kinds log that they had no records.
        addLine(Fernhollow, QStringLiteral("2002"), QStringLiteral("BA"), Revenue,
                QStringLiteral("10"));
    }

    QString path(const QString& name) const { return QDir(destination.path()).filePath(name); }

    // A file of an earlier export in the destination.
    void writeEarlier(const QString& name) const
    {
        // The QFile destructor closes the file, so the bytes are on disk before the run starts.
        QFile earlier(path(name));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(Earlier);
    }

    // A one-line file unlike any real export, so a test can tell that the earlier file was kept.
    static inline const QByteArray Earlier = "\"-1\",\"EOF\",\"earlier\",\"1\",\"\",\"\"\r\n";
};

// The expected Other export of Brightwater. Each data set starts with a header line (fiscal year,
// county plus LEA, period, column code and, after the ledger, the kind) and ends with an EOD line
// that counts its detail lines. The last line is EOF with the file's line count, itself included:
// 17 lines precede it, so it carries 18. Fernhollow's file has 4 lines and carries 4.
const QByteArray BrightwaterOther = "\"2002/03\",\"1212345\",\"A\",\"BA\"\r\n"
                                    "\"0100000000000008011\",\"1250000\",\"I\"\r\n"
                                    "\"0100000000111001100\",\"-612300.1\",#NULL#\r\n"
                                    "\"-1\",\"EOD\",\"1212345\",\"A\",\"BA\",\"2\"\r\n"
                                    "\"2003/04\",\"1212345\",\"A\",\"BB\"\r\n"
                                    "\"0100000000000008011\",\"900.25\",\"I\"\r\n"
                                    "\"-1\",\"EOD\",\"1212345\",\"A\",\"BB\",\"1\"\r\n"
                                    "\"2002/03\",\"1212345\",\"A\",\"BA\",\"ELEMENT\"\r\n"
                                    "\"SE.EMPTY\",\"\"\r\n"
                                    "\"SE.STATE\",\"O\\x27Brien\"\r\n"
                                    "\"-1\",\"EOD\",\"1212345\",\"A\",\"BA\",\"2\"\r\n"
                                    "\"2002/03\",\"1212345\",\"A\",\"BA\",\"EXPL\"\r\n"
                                    "\"GL-NEG\",\"01\",\"\",\"\",\"One.^^Two.\"\r\n"
                                    "\"-1\",\"EOD\",\"1212345\",\"A\",\"BA\",\"1\"\r\n"
                                    "\"2002/03\",\"1212345\",\"A\",\"BA\",\"TRCLOG\"\r\n"
                                    "\"GL-NEG\",\"01\",\"\",\"\",\"Fund\",\"\",\"\",\"Negative^^"
                                    "fund\",\"W\",\"E\",\"\",\"\",\"0\",\"-12.5\",\"0\",\"3\"\r\n"
                                    "\"-1\",\"EOD\",\"1212345\",\"A\",\"BA\",\"1\"\r\n"
                                    "\"-1\",\"EOF\",\"1212345\",\"18\",\"\",\"\"\r\n";

TEST_P(ExportRunTest, OtherExportOfTwoLEAsWritesAFileEachAndLogsEveryStep)
{
    // No select() call is needed before makeRun, because select() edits the selection that makeRun
    // builds.
    addTwoLEAs();
    const auto run = makeRun();
    select({Brightwater, Fernhollow});
    ScopedDialogScript dialogs;
    exportConfirmed(*run, dialogs);

    // Checks that Brightwater's file matches the expected bytes exactly.
    EXPECT_EQ(file(QStringLiteral("1212345.DAT")), BrightwaterOther);
    EXPECT_EQ(file(QStringLiteral("1212346.DAT")),
              QByteArray("\"2002/03\",\"1212346\",\"A\",\"BA\"\r\n"
                         "\"0100000000000008011\",\"10\",\"I\"\r\n"
                         "\"-1\",\"EOD\",\"1212346\",\"A\",\"BA\",\"1\"\r\n"
                         "\"-1\",\"EOF\",\"1212346\",\"4\",\"\",\"\"\r\n"));
    // Only the two files remain, with no temporary or hidden file left behind.
    EXPECT_EQ(folderEntries(), (QStringList{"1212345.DAT", "1212346.DAT"}));
    // The group number counts on across the data types of an LEA; a type
    // without rows logs its start and that it had none.
    expectInOrder(run->log().text(), {"Export Log",
                                      "Period: Unaudited Actuals",
                                      "================",
                                      "LEA: 12-12345  Brightwater Unified School District",
                                      "  Export of USER General Ledger  started at ",
                                      "    Fiscal Year: 2002/03",
                                      "    Type of Data: Unaudited Actuals",
                                      "    Number of records exported in group 1: 2",
                                      "    Fiscal Year: 2003/04",
                                      "    Type of Data: Budget",
                                      "    Number of records exported in group 2: 1",
                                      "  Export USER General Ledger completed at ",
                                      "  Export of Supplementals (USER ELEMENTs) started at ",
                                      "    Number of records exported in group 3: 2",
                                      "  Export of Supplemental (USER ELEMENTs) completed at ",
                                      "    Number of records exported in group 4: 1",
                                      "    Number of records exported in group 5: 1",
                                      "Exported to file: " + path("1212345.DAT"),
                                      "================",
                                      "LEA: 12-12346  Fernhollow Elementary School District",
                                      "    Number of records exported in group 1: 1",
                                      "No records to Export for USER ELEMENTs.",
                                      "No records to Export for Explanations.",
                                      "No records to Export for TRC Log.",
                                      "Exported to file: " + path("1212346.DAT"),
                                      "End of Export Process"});
    // The log file in the template folder holds the same run, ending with a blank line.
    expectInOrder(logFile(), {"Export Log\r\n", "LEA: 12-12346", "End of Export Process\r\n\r\n"});
    EXPECT_EQ(run->engine().ExportState, 50);
    // The export's locks were taken for both LEAs and are gone again.
    EXPECT_EQ(locks.calls, (QStringList{"SET 12345 EXPORT", "SET 12346 EXPORT",
                                        "RELEASE 12345 EXPORT", "RELEASE 12346 EXPORT"}));
    EXPECT_EQ(exportLocks(), 0);
}

// Brightwater's actuals are held by all four tables and come back once per
// table, and Fernhollow's rows fall between them; the box still names each
// LEA once and each data set once under it, in the order first met.
// A template folder the user cannot write (another account's) keeps no
// export from running: the log goes to the user's own data folder, and the
// window's log says where.
TEST_P(ExportRunTest, AnUnwritableTemplateFolderPutsTheLogInTheUsersDataFolder)
{
    addTwoLEAs();
    // A file where the folder should be: no account may write into it.
    const QString blocked = QDir(templates.path()).filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    data->state.CurrentWorkbookPath = blocked;
    const QString own =
        QDir(wexo::UserDataFolder::path()).filePath(QStringLiteral("exportlog.txt"));
    // The user's own log is removed first, so that its content can only come from this run.
    QFile::remove(own);
    const auto run = makeRun();
    select({Fernhollow});
    ScopedDialogScript dialogs;
    exportConfirmed(*run, dialogs);

    // The export itself still runs.
    EXPECT_TRUE(exists(QStringLiteral("1212346.DAT")));
    const QString log = run->log().text();
    // The window's log opens with the notice that names the path that could not be written.
    EXPECT_TRUE(log.startsWith(QStringLiteral("The template folder cannot be written (") +
                               QDir(blocked).filePath(QStringLiteral("exportlog.txt"))))
        << log.toStdString();
    expectInOrder(log, {"this log is written to " + own, "End of Export Process"});
    EXPECT_FALSE(log.contains(QStringLiteral("Unexpected Error")));
    QFile written(own);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    expectInOrder(QString::fromUtf8(written.readAll()),
                  {"this log is written to", "LEA: 12-12346", "End of Export Process"});
}

TEST_P(ExportRunTest, TheConfirmationNamesEachDataSetOnceUnderItsLEA)
{
    addTwoLEAs();
    const auto run = makeRun();
    select({Brightwater, Fernhollow});
    ScopedDialogScript dialogs;
    // The box lists each selected LEA once, with its data sets indented beneath it. Brightwater's
    // 2003 BA row is not of the period's data sets and is not listed. Cancel is the answer.
    dialogs
        ->expectMessage("Export Settings for Selected Data",
                        "The following data sets will be exported: \r\n"
                        "Period: Unaudited Actuals\r\n"
                        "\t12345\tBrightwater Unified School District\r\n"
                        "\t\t2002/03\tUnaudited Actuals\r\n"
                        "\t\t2003/04\tBudget\r\n"
                        "\t12346\tFernhollow Elementary School District\r\n"
                        "\t\t2002/03\tUnaudited Actuals\r\n"
                        "\r\n\r\nOk to Export?")
        .answer(Answer::Cancel);
    run->cmdExport_Click();

    // A cancelled confirmation writes no file and takes no lock.
    EXPECT_TRUE(folderEntries().isEmpty());
    EXPECT_TRUE(locks.calls.isEmpty());
}

TEST_P(ExportRunTest, StopDuringTheSecondLEALeavesTheFirstFileWholeAndTheSecondAsItWas)
{
    addTwoLEAs();
    // Gives Fernhollow an element row, so that it has element rows when Stop is clicked at that
    // step.
    addElement(Fernhollow, QStringLiteral("2002"), QStringLiteral("BA"), QStringLiteral("SE.STATE"),
               QStringLiteral("'1'"));
    writeEarlier(QStringLiteral("1212346.DAT"));
    const auto run = makeRun();
    select({Brightwater, Fernhollow});
    // Stop is clicked when the second LEA (index 1) starts its elements, which is after its file
    // was begun.
    QObject::connect(&run->engine(), &ExportEngine::statusChanged, [&](const QString& status) {
        if (status == u"Exporting Supplementals (USER ELEMENTs)" &&
            run->engine().CurrentLEAIndex == 1)
            run->cmdStop_Click();
    });
    ScopedDialogScript dialogs;
    expectConfirmation(dialogs);
    // The overwrite prompt for Fernhollow's earlier file is accepted. The earlier file must still
    // survive the stop.
    dialogs->expectMessage("Export file 1212346.DAT already exists.", "OK to overwrite?")
        .answer(Answer::Yes);
    run->cmdExport_Click();

    EXPECT_EQ(file(QStringLiteral("1212345.DAT")), BrightwaterOther);
    // The partial file is dropped and the earlier file is kept byte for byte.
    EXPECT_EQ(file(QStringLiteral("1212346.DAT")), Earlier);
    EXPECT_EQ(folderEntries(), (QStringList{"1212345.DAT", "1212346.DAT"}));
    expectInOrder(run->log().text(),
                  {"Exported to file: " + path("1212345.DAT"),
                   "Export file " + path("1212346.DAT") +
                       " not written: the partial file was removed and the earlier file of that "
                       "name kept\r\n",
                   "Exports Stopped"});
    // The log must not claim that the earlier file was deleted.
    EXPECT_FALSE(run->log().text().contains(QStringLiteral(" deleted")));
    EXPECT_FALSE(run->log().text().contains(QStringLiteral("End of Export Process")));
    EXPECT_EQ(run->engine().ExportStatus, ExportEngine::StatusStop);
    EXPECT_EQ(exportLocks(), 0);
    // Both LEAs' export locks are released even though the run stopped.
    EXPECT_EQ(locks.calls.filter(QStringLiteral("RELEASE")).size(), 2);
}

TEST_P(ExportRunTest, OfficialExportWrapsTheFileAndCountsItsRecords)
{
    addTwoLEAs();
    // There is no select() call: the run exports what Build selected, and the review is asked
    // about Brightwater only.
    const auto run = makeRun(true);
    ScopedDialogScript dialogs;
    exportConfirmed(*run, dialogs);

    const QByteArray written = file(QStringLiteral("1212345.DAT"));
    const QList<QByteArray> lines = written.split('\n');
    // 3 header lines, 5 groups and 7 details, 8 trailer lines, the end.
    ASSERT_EQ(lines.size() - 1, 3 + 2 * 5 + 7 + 8 + 1);
    EXPECT_TRUE(written.startsWith("\"\",\"1212345\",\"A\",\"\",\"OFFICIAL\"\r\n"
                                   "\"VERSION\",\"1.0.0\"\r\n"
                                   "\"-1\",\"EOD\",\"1212345\",\"A\",\"\",\"1\"\r\n"
                                   "\"2002/03\",\"1212345\",\"A\",\"BA\"\r\n"));
    // Group Count 7 is the five data groups plus the header and trailer groups, each closed by an
    // EOD line. Detail Count 29 equals the file's line count, the same number the EOF line
    // carries.
    EXPECT_TRUE(written.endsWith("\"\",\"1212345\",\"A\",\"\",\"OFFICIALEND\"\r\n"
                                 "\"Group Count\",\"7\"\r\n"
                                 "\"Detail Count\",\"29\"\r\n"
                                 "\"General Ledger Count\",\"3\"\r\n"
                                 "\"Element Count\",\"2\"\r\n"
                                 "\"Explanations Count\",\"1\"\r\n"
                                 "\"TRC Log Count\",\"1\"\r\n"
                                 "\"-1\",\"EOD\",\"1212345\",\"A\",\"\",\"6\"\r\n"
                                 "\"-1\",\"EOF\",\"1212345\",\"29\",\"OFFICIAL\",\"\"\r\n"));
    // Asked at the start, at the header and at the trailer: reviewed once.
    EXPECT_EQ(reviewed, QStringList{Brightwater});
    // The log reports the check once, although the review is consulted at three points.
    EXPECT_EQ(run->log().text().count(QStringLiteral("  Official Check for LEA 12345 is good")), 1);
    expectInOrder(run->log().text(),
                  {"  OFFICIAL Header for   LEA: 12-12345  Brightwater Unified School District",
                   "    VERSION  1.0.0", "  OFFICIAL END for   LEA: 12-12345"});
}

TEST_P(ExportRunTest, OfficialExportSkipsAnLEAThatFailsTheReview)
{
    addTwoLEAs();
    // Brightwater fails the review; Fernhollow has no verdict and so passes.
    verdicts[Brightwater] = false;
    const auto run = makeRun(true);
    select({Brightwater, Fernhollow});
    ScopedDialogScript dialogs;
    exportConfirmed(*run, dialogs);

    // The failed LEA gets no file, and the next LEA is still exported.
    EXPECT_EQ(folderEntries(), QStringList{"1212346.DAT"});
    expectInOrder(
        run->log().text(),
        {"  Official Check for LEA 12345 failed! ",
         "** LEA 12345\tBrightwater Unified School District\r\n\t Failed OFFICIAL check - "
         "NOT EXPORTED\r\n",
         "\t\tPlease go to the TRC Explanations window to view \r\n",
         "\t\tinstead Other export should be used.\r\n", "LEA: 12-12346",
         "Exported to file: " + path("1212346.DAT"), "End of Export Process"});
    // None of Brightwater's data sets reaches the log.
    EXPECT_FALSE(run->log().text().contains(QStringLiteral("Fiscal Year: 2003/04")));
}

TEST_P(ExportRunTest, StopReachesARunningOfficialReview)
{
    addTwoLEAs();
    const auto run = makeRun(true);
    select({Brightwater, Fernhollow});
    // Stop is clicked while Fernhollow's review is running, so that review answers false.
    duringReview = [&](const QString& leaid) {
        if (leaid == Fernhollow)
            run->cmdStop_Click();
    };
    ScopedDialogScript dialogs;
    exportConfirmed(*run, dialogs);

    EXPECT_EQ(reviewed, (QStringList{Brightwater, Fernhollow}));
    // Brightwater finished before the stop and keeps its file. Fernhollow gets none.
    EXPECT_EQ(folderEntries(), QStringList{"1212345.DAT"});
    expectInOrder(run->log().text(),
                  {"  Official Check for LEA 12346 failed! ", "Exports Stopped"});
    // The stop also releases the export locks.
    EXPECT_EQ(exportLocks(), 0);
}

TEST_P(ExportRunTest, AnLEAWithoutRowsOfThePeriodsPairsGetsNoFile)
{
    // The only row is 2003 BA: the LEA is listed, but none of its data sets belongs to period A.
    addLine(Brightwater, QStringLiteral("2003"), QStringLiteral("BA"), Revenue,
            QStringLiteral("5"));
    const auto run = makeRun();
    ScopedDialogScript dialogs;
    // Listed (it has data of the period) but none of its data sets is
    // exported: there is nothing to announce.
    dialogs->expectMessage("Export Settings for Selected Data",
                           "There are NO data sets selected for export. Press Ok");
    // Nothing is exported at the box, so there is no confirmation and no file.
    run->cmdExport_Click();
    EXPECT_TRUE(folderEntries().isEmpty());

    // Rows outside the period's pairs never make a file, even when the run
    // goes on for another data set of the list.
    selection->ListLEA()[0].selected = true;
    run->engine().ExportStatus = ExportEngine::StatusRun;
    run->engine().ExportState = 2;
    run->engine().CurrentLEAIndex = 0;
    run->engine().RunExport(
        {selection->selectedEntries(), destination.path(), false, selection->pairs()});
    // The run logs that it had no ledger rows and writes no file, not even an empty one.
    EXPECT_TRUE(folderEntries().isEmpty());
    expectInOrder(run->log().text(),
                  {"No records to Export for USER General Ledger.",
                   "No rows to export for LEA 12-12345: no file written", "End of Export Process"});
    EXPECT_FALSE(run->log().text().contains(QStringLiteral("Exported to file")));
}

TEST_P(ExportRunTest, AnLEAWhoseCodesCannotNameAFileIsSkipped)
{
    // A county code holding a slash, which would place the file name in another folder.
    data->execute(QStringLiteral("update WEXO.LEA set CCode = '1/' where LEAID = '12346'"));
    addTwoLEAs();
    const auto run = makeRun();
    select({Brightwater, Fernhollow});
    ScopedDialogScript dialogs;
    exportConfirmed(*run, dialogs);
    // Fernhollow is skipped and reported, and Brightwater is still exported.
    EXPECT_EQ(folderEntries(), QStringList{"1212345.DAT"});
    EXPECT_TRUE(run->log().text().contains(
        QStringLiteral("County code \"1/\" or LEA \"12346\" cannot name a file - NOT EXPORTED")));
    // No .DAT file appears in the destination's parent folder.
    EXPECT_TRUE(QDir(destination.path() + QStringLiteral("/..")).entryList({"*.DAT"}).isEmpty());
}

TEST_P(ExportRunTest, ALockedLEARefusesTheWholeExportBeforeAnyLockIsTaken)
{
    addTwoLEAs();
    // Kestrel has only a 2003 BB row and is selected as well, so the lock check runs over three
    // LEAs.
    addLine(Kestrel, QStringLiteral("2003"), QStringLiteral("BB"), Revenue, QStringLiteral("1"));
    // Another user imports Fernhollow's budget year (not the interim year).
    addElement(Fernhollow, QStringLiteral("2003"), QStringLiteral("BB"),
               QStringLiteral("IMPORT.LOCKED"), QStringLiteral("'ann : 06/30/2003 05:10:00 PM'"));
    const auto run = makeRun();
    select({Brightwater, Fernhollow, Kestrel});
    ScopedDialogScript dialogs;
    expectConfirmation(dialogs);
    // Only the locked LEA and its data set are named, and the year is shown as the budget year
    // 2003.
    dialogs->expectMessage("Data In Use",
                           "\r\n12346 Fernhollow Elementary School District:\r\nIMPORT.LOCKED by "
                           "ann : 06/30/2003 05:10:00 PM (Budget 2003)\r\nExport Not Allowed");
    run->cmdExport_Click();

    // The refusal comes before any export lock is set, so there is nothing to release.
    EXPECT_TRUE(locks.calls.isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty());
    EXPECT_TRUE(
        run->log().text().contains(QStringLiteral("Export Cancelled due to Locked LEA(s)!")));
    // The engine is left in state -1.
    EXPECT_EQ(run->engine().ExportState, -1);
}

TEST_P(ExportRunTest, TheFirstRefusedOverwriteCancelsBeforeAnyLock)
{
    addTwoLEAs();
    for (const QString& name : {QStringLiteral("1212345.DAT"), QStringLiteral("1212346.DAT")}) {
        QFile old(path(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const auto run = makeRun();
    select({Brightwater, Fernhollow});
    ScopedDialogScript dialogs;
    expectConfirmation(dialogs);
    // Refusing the first overwrite cancels at once: no second prompt, no lock, and the old file is
    // untouched.
    dialogs->expectMessage("Export file 1212345.DAT already exists.", "OK to overwrite?")
        .answer(Answer::No);
    run->cmdExport_Click();

    EXPECT_EQ(file(QStringLiteral("1212345.DAT")), QByteArray("old"));
    EXPECT_TRUE(locks.calls.isEmpty());
    EXPECT_TRUE(run->log().text().endsWith(QStringLiteral("Export Cancelled.\r\n")));

    // With consent both are replaced.
    expectConfirmation(dialogs);
    dialogs->expectMessage("Export file 1212345.DAT already exists.", "OK to overwrite?")
        .answer(Answer::Yes);
    dialogs->expectMessage("Export file 1212346.DAT already exists.", "OK to overwrite?")
        .answer(Answer::Yes);
    run->cmdExport_Click();
    EXPECT_EQ(file(QStringLiteral("1212345.DAT")), BrightwaterOther);
    EXPECT_EQ(folderEntries(), (QStringList{"1212345.DAT", "1212346.DAT"}));
}

TEST_P(ExportRunTest, AnErrorWhileAFileIsWrittenLeavesNoFile)
{
    // One failure injected while Brightwater's file is being written. atStatus is the status text
    // at which breakIt runs.
    struct Case
    {
        const char* name;
        const char* atStatus;
        std::function<void()> breakIt;
        const char* errorTitle;
        const char* logLine;
        // A file the destination refused ends the run with the list of the
        // LEAs exported; a database error stops it.
        const char* end;
    };
    // The table goes last: no later case could be set up without it.
    const Case cases[] = {
        {"the destination goes away", "Export TRC Log Done",
         [this] { QDir(destination.path()).removeRecursively(); }, "cmdExport",
         "*** cmdExport *** Unexpected Error 75: ", "Export Process Ended With Errors"},
        {"the check log cannot be read", "Export of Explanations Done",
         [this] { data->execute(QStringLiteral("drop table WEXO.TRCLOG")); }, "ExportTRCLogSTart",
         "*** ExportTRCLogSTart *** Unexpected Error ", "Exports Stopped"},
    };
    addTwoLEAs();
    // Both cases use the same rows. mkpath brings the destination back after the first case
    // removed it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(destination.path()));
        const auto run = makeRun();
        // The lambda captures the case by reference, and the case outlives the run made in this
        // iteration.
        QObject::connect(&run->engine(), &ExportEngine::statusChanged, [&](const QString& status) {
            if (status == QLatin1String(c.atStatus))
                c.breakIt();
        });
        ScopedDialogScript dialogs;
        expectConfirmation(dialogs);
        dialogs->expectMessage(TextMatch(QString::fromLatin1(c.errorTitle)), TextMatch::any())
            .answer(Answer::Ok);
        run->cmdExport_Click();
        // verify() fails the case if the error box was not shown.
        dialogs.verify();
        // The partial file was removed and no other file was left.
        EXPECT_TRUE(folderEntries().isEmpty());
        expectInOrder(run->log().text(), {QString::fromLatin1(c.logLine),
                                          "Export file " + path("1212345.DAT") +
                                              " not written: the partial file was removed\r\n",
                                          QString::fromLatin1(c.end)});
        // The export lock is released after either failure.
        EXPECT_EQ(exportLocks(), 0);
    }
}

// The kinds of an LEA are counted in one statement; when it fails, each kind
// counts its own rows, so that the failure is told under the kind that
// cannot be read, after the kinds before it were written.
TEST_P(ExportRunTest, AFailedCountIsToldUnderItsKind)
{
    addTwoLEAs();
    ASSERT_TRUE(QDir().mkpath(destination.path()));
    const auto run = makeRun();
    // The table is dropped as soon as the run starts, after the confirmation, so the combined
    // count fails and each kind is counted on its own.
    QObject::connect(&run->engine(), &ExportEngine::runningChanged, [this](bool running) {
        if (running)
            data->execute(QStringLiteral("drop table WEXO.EXPLANATION"));
    });
    ScopedDialogScript dialogs;
    expectConfirmation(dialogs);
    dialogs->expectMessage(TextMatch(QStringLiteral("ExportExplainStart")), TextMatch::any())
        .answer(Answer::Ok);
    run->cmdExport_Click();
    dialogs.verify();
    // The file is not kept, although the ledger and elements were written before the failure.
    EXPECT_TRUE(folderEntries().isEmpty());
    expectInOrder(
        run->log().text(),
        {QStringLiteral("  Export USER General Ledger completed at "),
         QStringLiteral("  Export of Supplemental (USER ELEMENTs) completed at "),
         QStringLiteral("*** ExportExplainStart *** Unexpected Error "),
         "Export file " + path("1212345.DAT") + " not written: the partial file was removed\r\n",
         QStringLiteral("Exports Stopped")});
}

// The destination goes away as the first LEA's file would take its name (a
// disk pulled out) and is back for the next LEA: the first LEA is reported
// and not exported, its earlier file stays whole, the next LEA is exported,
// and the run's end says which LEAs were exported.
TEST_P(ExportRunTest, AFileThatCannotBeFinishedIsReportedAndTheNextLEAIsExported)
{
    addTwoLEAs();
    writeEarlier(QStringLiteral("1212345.DAT"));
    const auto run = makeRun();
    select({Brightwater, Fernhollow});
    // The destination is renamed away after Brightwater's check log is done, and renamed back when
    // Fernhollow starts selecting its ledger rows.
    const QString away = destination.path() + QStringLiteral(".away");
    QString lastStatus;
    QObject::connect(&run->engine(), &ExportEngine::statusChanged, [&](const QString& status) {
        lastStatus = status;
        const int lea = run->engine().CurrentLEAIndex;
        if (status == u"Export TRC Log Done" && lea == 0) {
            EXPECT_TRUE(QDir().rename(destination.path(), away));
        } else if (status == u"Selecting data for Export of USER General Ledger" && lea == 1) {
            EXPECT_TRUE(QDir().rename(away, destination.path()));
        }
    });
    ScopedDialogScript dialogs;
    expectConfirmation(dialogs);
    dialogs->expectMessage("Export file 1212345.DAT already exists.", "OK to overwrite?")
        .answer(Answer::Yes);
    // The error box names the file that could not be written.
    dialogs->expectMessage("cmdExport", TextMatch::contains(path("1212345.DAT")))
        .answer(Answer::Ok);
    run->cmdExport_Click();
    dialogs.verify();

    // Brightwater's earlier file survives, and Fernhollow's new file is complete up to its EOF
    // line.
    EXPECT_EQ(file(QStringLiteral("1212345.DAT")), Earlier);
    EXPECT_EQ(folderEntries(), (QStringList{"1212345.DAT", "1212346.DAT"}));
    EXPECT_TRUE(file(QStringLiteral("1212346.DAT"))
                    .endsWith("\"-1\",\"EOF\",\"1212346\",\"4\",\"\",\"\"\r\n"));
    const QString log = run->log().text();
    expectInOrder(log, {"*** cmdExport *** Unexpected Error 75: Path/File access error: " +
                            path("1212345.DAT") + " could not be written (",
                        "Export file " + path("1212345.DAT") +
                            " not written: the partial file was removed\r\n",
                        "LEA: 12-12346", "Exported to file: " + path("1212346.DAT"),
                        "LEA(s) exported: 12-12346\r\n", "LEA(s) NOT exported: 12-12345\r\n",
                        "Export Process Ended With Errors\r\n"});
    // None of these may appear: no claim that Brightwater was exported, no normal end, no stop and
    // no error number 0.
    for (const QString& untrue :
         {QStringLiteral("Exported to file: ") + path("1212345.DAT"),
          QStringLiteral("End of Export Process"), QStringLiteral("Exports Stopped"),
          QStringLiteral("Unexpected Error 0")})
        EXPECT_FALSE(log.contains(untrue)) << untrue.toStdString();
    // The last status tells that the run ended with errors.
    EXPECT_EQ(lastStatus, QStringLiteral("Export(s) Ended With Errors"));
    // The list of LEAs that were not exported also reaches the log file.
    EXPECT_TRUE(logFile().contains(QStringLiteral("LEA(s) NOT exported: 12-12345")));
    EXPECT_EQ(exportLocks(), 0);
}

// A text stored longer, as its file carries it, than the import takes back
// (stored before the editors counted quotes as stored, or by a template's
// own statement with a line break in it), holding a character the file's
// code page cannot hold (every one named), or holding what the import would
// read as a line break (stored before the editors refused it), would come
// back as another text and is never written into a file: that LEA's file is
// not written, the box and the log name the text, and the next LEA is
// exported.
TEST_P(ExportRunTest, ATextTheImportWouldRefuseLeavesItsLEAWithoutAFile)
{
    addTwoLEAs();
    const QString code = QStringLiteral("SE.LONG");
    // The tail shared by every length refusal. It is used with the count that the case's text
    // reaches.
    const QString longer = QStringLiteral(
        " as stored and written (each apostrophe or double quote counts four and each line break "
        "two), more than the 32,767 the import takes back");
    // The tail shared by the code page refusals. It gets a plural s when several characters are
    // named.
    const QString unwritable = QStringLiteral(
        ", which a submission file cannot carry: its code page, Windows-1252, has no such "
        "character");
    const struct
    {
        const char* table;
        const char* key;
        std::function<void()> store;
        QString refusal;
        const char* change;
    } cases[] = {
        {"USERELEMENT", "elementCODES",
         [&] {
             // 32,766 characters plus the four-character backslash sequence come to 32,770 stored
             // characters, more than 32,767.
             insert(QStringLiteral("USERELEMENT"),
                    {"leaid", "fiscalyear", "period", "ColCode", "elementCODES", "valueDATA"},
                    {Brightwater, 2002, QStringLiteral("A"), QStringLiteral("BA"), code,
                     QString(32766, u'x') + QStringLiteral("\\x27")});
         },
         "The value of element \"SE.LONG\" of 2002/03 Unaudited Actuals has 32,770 characters" +
             longer,
         "shorten the text"},
        {"EXPLANATION", "TRCID",
         [&] {
             // 32,766 characters plus one line break, which counts two, come to 32,768.
             addExplanation(Brightwater, 2002, QStringLiteral("BA"), code, QStringLiteral("01"),
                            QString(32766, u'x') + u'\n');
         },
         "The explanation of check \"SE.LONG\" of 2002/03 Unaudited Actuals has 32,768 "
         "characters" +
             longer,
         "shorten the text"},
        {"EXPLANATION", "TRCID",
         [&] {
             // The é and the em dash are in Windows-1252 and are not named. Only the three
             // characters outside it are listed, each with its code point.
             addExplanation(Brightwater, 2002, QStringLiteral("BA"), code, QStringLiteral("01"),
                            QStringLiteral("Caf\u00E9 costs \u2265 5% \u2014 approved \u2713 "
                                           "\U0001F600"));
         },
         "The explanation of check \"SE.LONG\" of 2002/03 Unaudited Actuals holds the characters "
         "\"\u2265\" (U+2265), \"\u2713\" (U+2713) and \"\U0001F600\" (U+1F600)" +
             unwritable + u's',
         "remove or replace what it names"},
        {"USERELEMENT", "elementCODES",
         [&] {
             addElement(Brightwater, QStringLiteral("2002"), QStringLiteral("BA"), code,
                        QStringLiteral("'Ann Lee \U0001F600'"));
         },
         "The value of element \"SE.LONG\" of 2002/03 Unaudited Actuals holds the character "
         "\"\U0001F600\" (U+1F600)" +
             unwritable,
         "remove or replace what it names"},
        // The file's mark of a line break, or a caret just before a line
        // break, would come back as another text.
        {"USERELEMENT", "elementCODES",
         [&] {
             // Two carets in a stored text would be read back as a line break.
             addElement(Brightwater, QStringLiteral("2002"), QStringLiteral("BA"), code,
                        QStringLiteral("'x^^y'"));
         },
         "The value of element \"SE.LONG\" of 2002/03 Unaudited Actuals holds \"^^\" (two "
         "carets), which a submission file writes for a line break, so the import would give "
         "back a line break in their place",
         "change the text"},
        {"EXPLANATION", "TRCID",
         [&] {
             // A caret just before a line break would come back at the start of the next line.
             addExplanation(Brightwater, 2002, QStringLiteral("BA"), code, QStringLiteral("01"),
                            QStringLiteral("Ends with caret^\r\nnext"));
         },
         "The explanation of check \"SE.LONG\" of 2002/03 Unaudited Actuals holds a caret (^) at "
         "the end of a line: a submission file writes a line break as \"^^\", so the import "
         "would give the caret back at the start of the next line",
         "change the text"},
        {"TRCLOG", "TRCID",
         [&] {
             addCheckLog(Brightwater, 2002, QStringLiteral("BA"), code, QStringLiteral("01"),
                         QStringLiteral("Ratio x^^y"));
         },
         "The line of check \"SE.LONG\" of 2002/03 Unaudited Actuals holds \"^^\" (two "
         "carets), which a submission file writes for a line break, so the import would give "
         "back a line break in their place",
         "change the text"},
    };
    // Each case adds its row to the shared sample data, exports both LEAs and then removes the row
    // again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        c.store();
        const auto run = makeRun();
        select({Brightwater, Fernhollow});
        ScopedDialogScript dialogs;
        expectConfirmation(dialogs);
        // The box must carry the refusal text exactly, followed by which LEA is skipped and what
        // the user should change.
        dialogs->expectMessage(
            TextMatch::exact(QStringLiteral("Export")),
            TextMatch::exact(c.refusal + QStringLiteral(". LEA 12-12345 is not exported: ") +
                             QLatin1String(c.change) + QStringLiteral(" and export again.")));
        run->cmdExport_Click();
        dialogs.verify();

        // Only Fernhollow is written. Brightwater's partial file is removed.
        EXPECT_EQ(folderEntries(), QStringList{"1212346.DAT"});
        expectInOrder(run->log().text(),
                      {"** LEA 12-12345: " + c.refusal + " - NOT EXPORTED\r\n",
                       "Export file " + path("1212345.DAT") +
                           " not written: the partial file was removed\r\n",
                       "Exported to file: " + path("1212346.DAT"),
                       "LEA(s) NOT exported: 12-12345\r\n", "Export Process Ended With Errors"});
        EXPECT_EQ(exportLocks(), 0);
        // Removes the case's row by its code, and Fernhollow's file, so that the next case starts
        // from the same data and an empty folder.
        data->execute(QStringLiteral("delete from WEXO.%1 where %2 = '%3'")
                          .arg(QLatin1String(c.table), QLatin1String(c.key), code));
        QFile::remove(path(QStringLiteral("1212346.DAT")));
    }
}

// A new account has neither the official folder nor its parents: the probe
// looks at the volume of the nearest folder that exists, and the export makes
// every missing level. A chosen folder that does not exist is named.
TEST_P(ExportRunTest, MissingDestinationFolders)
{
    addTwoLEAs();
    // Three levels that do not exist yet under the destination.
    const QString official = path(QStringLiteral("Documents/WEXOSUITE/eTransfer"));
    const auto run = makeRun(true);
    run->setTarget({official, true, {}});
    ScopedDialogScript dialogs;
    exportConfirmed(*run, dialogs);
    dialogs.verify();
    // The official export makes every missing level and writes into the deepest one.
    EXPECT_TRUE(QFile::exists(QDir(official).filePath(QStringLiteral("1212345.DAT"))));

    const QString missing = path(QStringLiteral("missing/folder"));
    run->setTarget({missing, false, {}});
    expectConfirmation(dialogs);
    // The drive error box is answered Retry and then Cancel, so two boxes are expected.
    for (const Answer answer : {Answer::Retry, Answer::Cancel})
        dialogs
            ->expectMessage("Drive error",
                            TextMatch::contains(QStringLiteral("The folder ") + missing +
                                                QStringLiteral(" does not exist")))
            .answer(answer);
    run->cmdExport_Click();
    dialogs.verify();
    // The log holds only the cancellation.
    EXPECT_EQ(run->log().text(), QStringLiteral("Export Cancelled - Drive Error"));
    // The chosen Other folder is named in the box but never made.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_P(ExportRunTest, SpaceEstimateFitsExactlyAndRefusesOneByteMore)
{
    addTwoLEAs();
    // The run is made only for the selection that select() needs.
    makeRun();
    select({Brightwater, Fernhollow});
    const QStringList entries = selection->selectedEntries();
    qint64 free = 0;
    // The free space is read from the local variable, so each assignment below changes what
    // DetermineSpace sees.
    ExportSpace space(data->state, *data->db, entries, destination.path(),
                      [&free](const QString&) { return free; });
    // The estimate covers the two selected LEAs' entries.
    const qint64 needed = space.estimate();
    // Two LEAs: 3 x 1,280 bytes of overhead, and every row's items.
    EXPECT_GT(needed, 3 * 1280 + 7 * 12);

    free = needed;
    // Free space equal to the estimate is enough.
    EXPECT_EQ(space.DetermineSpace(), 1);
    free = needed - 1;
    {
        ScopedDialogScript dialogs;
        // One byte short brings up the box and the check returns 0.
        dialogs->expectMessage("Insufficient disk space: Export needs ( " +
                                   QString::number(needed) + ") versus available ( " +
                                   QString::number(needed - 1) + ")",
                               "Press ok");
        EXPECT_EQ(space.DetermineSpace(), 0);
    }
    // A file the export replaces makes room only once its new file has taken
    // its name: while the last LEA's new file is written its earlier file is
    // still there, so it makes no room; the first LEA's earlier file makes
    // room for the files after it.
    QFile old(path(QStringLiteral("1212346.DAT")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(1000, 'x'));
    old.close();
    // The 1,000 bytes of the last LEA's earlier file count on both sides of the box. The export
    // needs needed + 1,000 and has only needed, so it is refused.
    free = needed - 1000;
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage("Insufficient disk space: Export needs ( " +
                                   QString::number(needed + 1000) + ") versus available ( " +
                                   QString::number(needed) + ")",
                               "Press ok");
        EXPECT_EQ(space.DetermineSpace(), 0);
    }
    // With the full estimate free, counting the earlier file on both sides makes it fit again.
    free = needed;
    EXPECT_EQ(space.DetermineSpace(), 1);
    // Renaming the earlier file to the first LEA's name lets its 1,000 bytes count as room for the
    // files after it, so one byte short still fits.
    ASSERT_TRUE(
        QFile::rename(path(QStringLiteral("1212346.DAT")), path(QStringLiteral("1212345.DAT"))));
    free = needed - 1;
    EXPECT_EQ(space.DetermineSpace(), 1);

    // With no entries the estimate is the single 1,280-byte overhead.
    ExportSpace none(data->state, *data->db, {}, destination.path(),
                     [](const QString&) { return qint64(0); });
    EXPECT_EQ(none.estimate(), 1280);
    EXPECT_EQ(none.DeleteExportFiles(), -1000);
}

TEST_P(ExportRunTest, InsufficientSpaceCancelsWithoutALock)
{
    addTwoLEAs();
    // Set before makeRun, so the run's space check sees 100 bytes.
    freeSpace = 100;
    const auto run = makeRun();
    ScopedDialogScript dialogs;
    expectConfirmation(dialogs);
    dialogs->expectMessage(TextMatch::contains(QStringLiteral("Insufficient disk space")),
                           "Press ok");
    run->cmdExport_Click();
    // The refusal leaves only the cancellation in the log. No lock was taken and no file was
    // written.
    EXPECT_EQ(run->log().text(), QStringLiteral("Export Cancelled.\r\n"));
    EXPECT_TRUE(locks.calls.isEmpty());
    EXPECT_TRUE(folderEntries().isEmpty());
}

// Instantiates every test of the suite for each engine.
EXPORT_ENGINES(ExportRunTest);

} // namespace
