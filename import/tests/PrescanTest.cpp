/*
 * These tests drive the import's prescan on every database engine, each time writing a file or
 * taking a sample and then checking the final status, the log text, the run trace, the engine's
 * status lists and the rows in USERGL. A file that breaks a prescan rule must end discontinued
 * with the rule's message in the log and no row written. A file that passes must complete and
 * write the numbers it holds. Official files are built with the submission writer, so the version
 * rule can be tested against many application versions.
 */
#include "ImportFixture.h"
#include "import/submission/SubmissionWriter.h"

#include <QFile>

using namespace wexo;
using namespace wexo::test;

namespace {

// Adds one helper to the import fixture: an official file written by the submission writer, so a
// test can set any version string without keeping a sample for each.
class PrescanTest : public ImportTest
{
protected:
    // An official file of LEA 12345 for period "A" written by the writer:
    // one ledger and one check-log detail, the VERSION row given.
    QString officialFile(const QString& version)
    {
        // An empty line list only creates the file so its path is known; the QFile below reopens
        // it WriteOnly, which truncates it before the writer fills it.
        const QString path = writeFile(QStringLiteral("official-") + version + ".DAT", {});
        QFile file(path);
        // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions returning void,
        // and this one returns the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // "1212345" is the county and LEA pair the logs show as 12-12345.
        submission::SubmissionWriter writer(file, QStringLiteral("1212345"), QStringLiteral("A"));
        writer.beginOfficial(version);
        writer.beginGroup(submission::DataKind::Ledger, "2002", "BA");
        writer.writeDetail(
            {QStringLiteral("0100000000000008011"), QStringLiteral("10.00"), QStringLiteral("I")});
        writer.endGroup();
        writer.beginGroup(submission::DataKind::CheckLog, "2002", "BA");
        // A check-log detail has sixteen items, like the TRCLOG line in KeyListsAndBlankLines;
        // only the first is filled.
        QList<submission::Item> check(16, QString());
        check[0] = QStringLiteral("GL-1");
        writer.writeDetail(check);
        writer.endGroup();
        // ok() is checked only after finishOfficial, so a failed write in any group or in the end
        // group shows up here.
        writer.finishOfficial();
        EXPECT_TRUE(writer.ok());
        return path;
    }
};

// Each test runs once for each engine from allEngines, with engineTestName naming the instance.
INSTANTIATE_TEST_SUITE_P(Engines, PrescanTest, ::testing::ValuesIn(db::test::allEngines()),
                         engineTestName);

// Each broken sample breaks one rule: the run is discontinued after the
// prescan with the rule's error in the log, and nothing is written.
TEST_P(PrescanTest, BrokenSamples)
{
    // file is a sample name, official runs it as an official import, and errors lists log lines
    // that must each appear.
    struct Case
    {
        const char* file;
        bool official;
        QStringList errors;
    };
    // In the period-type case the warning alone lets the import continue; the two conflict errors
    // that follow it are what discontinue the run.
    const QList<Case> cases = {
        {"broken-detail-first.txt",
         false,
         {"*** Error: DATA INCONSISTENCY detail NOT preceded by header (or detail) on record (1)"}},
        {"broken-header-after-eof.txt",
         false,
         {"*** Error: DATA INCONSISTENCY header NOT preceded by trailer on record (11)"}},
        {"broken-trailer-count.txt",
         false,
         {"*** Error: DATA INCONSISTENCY between trailer and detail record counts (on record "
          "(13))"}},
        {"broken-official-after-end.DAT",
         true,
         {"*** Error: Import file invalid for Official Import.",
          "    Lines follow the official end group: a data group begins on record (33); only "
          "the end-of-file line may follow it."}},
        {"broken-official-version.DAT",
         true,
         {"*** Error: Official Version not the same as Application's 1.0.0"}},
        {"broken-period-type.txt",
         false,
         {"*** Warning: Period to be imported does NOT match Current Settings. Import Continuing.",
          "*** Error:  Period and Type of Data conflict.",
          "*** Error:  Type of Data and Fiscal year conflict."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ImportCall call;
        call.official = c.official;
        const ImportResult result = run(sample(QString::fromLatin1(c.file)), call);
        EXPECT_EQ(result.finalStatus(), WexoUImp::StatusDiscontinued);
        for (const QString& error : c.errors)
            EXPECT_TRUE(result.log.contains(error + "\r\n")) << result.log.toStdString();
        // endsWith holds that the discontinue line is the last one, so nothing is logged after the
        // prescan.
        EXPECT_TRUE(result.log.endsWith("Import DISCONTINUED due to errors in Prescan.\r\n"));
        // A zero count in USERGL shows that a refused file writes nothing at all.
        EXPECT_EQ(rows("select count(*) from {P}USERGL"), QList<QStringList>({{"0"}}));
    }
}

// The whole log of a discontinued run.
TEST_P(PrescanTest, GoldenLogOfATrailerCountError)
{
    ImportCall call;
    // DLLVERSIONS set to NO drops the version lines, so the log begins at "Import Log" and can be
    // compared whole.
    call.options = {{"DLLVERSIONS", "NO"}};
    const QString file = sample(QStringLiteral("broken-trailer-count.txt"));
    const ImportResult result = run(file, call);
    // The time stamp is the same in every run, which lets the whole log be compared as one string,
    // counts and CRLFs included.
    EXPECT_EQ(result.log,
              QStringLiteral("Import Log\r\n"
                             "\r\n--------------------\r\n"
                             "Current LEA: 12-12345  Brightwater Unified School District\r\n"
                             "Prescanning from: ") +
                  file +
                  QStringLiteral(" at 06/30/2003 05:10:00 PM\r\n"
                                 "\r\n--------------------\r\n"
                                 "LEA: 12-12345  Brightwater Unified School District\r\n"
                                 "  Fiscal Year: 2002/03\r\n"
                                 "  Period: Unaudited Actuals\r\n"
                                 "  Type of Data: Unaudited Actuals\r\n"
                                 "  Type: GENERAL LEDGER\r\n"
                                 "Records Processed in group 1: 11\r\n"
                                 "*** Error: DATA INCONSISTENCY between trailer and detail record "
                                 "counts (on record (13))\r\n"
                                 "\r\n14 records prescanned with 1 groups of 11 detail \r\n"
                                 "Prescan complete\r\n"
                                 "Import DISCONTINUED due to errors in Prescan.\r\n"));
    // The trace shows the run stopping right after the prescan, so the error comes before
    // ControlImport returns and no write step appears.
    EXPECT_EQ(*result.trace,
              QStringList({"startImport", "open " + file, "Locking skipped-1.",
                           "Error: Import DISCONTINUED due to Prescan Error(s).",
                           "after ControlImport returns", "IMPORT STATUS: DISCONTINUED"}));
}

// The table holds the official version rule: the file's first two parts must equal the
// application's, and the third part may differ. For example, application 2002.1.3 accepts file
// 2002.1.7, application 2002.2.3 refuses it, and a two-part application 2002.1 accepts 2002.1.9.
TEST_P(PrescanTest, OfficialVersionTable)
{
    struct Case
    {
        const char* application;
        const char* file;
        bool passes;
    };
    const Case cases[] = {
        {"2002.1.3", "2002.1.7", true}, {"2002.2.3", "2002.1.7", false},
        {"2002.1.3", "2002.1.3", true}, {"2003.1.3", "2002.1.3", false},
        {"2002.1", "2002.1.9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.application) + " " + c.file);
        // Each passing case writes the file's ledger detail, so the table is emptied first to keep
        // one case's rows from reaching the next.
        execute(QStringLiteral("delete from {P}USERGL"));
        vars->setAppVersion(QString::fromLatin1(c.application));
        ImportCall call;
        call.official = true;
        const ImportResult result = run(officialFile(QString::fromLatin1(c.file)), call);
        EXPECT_EQ(result.finalStatus(),
                  c.passes ? WexoUImp::StatusCompleted : WexoUImp::StatusDiscontinued);
        // The prescan's valid line and the completion line must both appear exactly when the
        // version passes.
        EXPECT_EQ(result.log.contains("Data Valid for OFFICIAL Import."), c.passes);
        EXPECT_EQ(result.log.contains("OFFICIAL import completed"), c.passes);
    }
}

// Official rules against three files: a plain file with no official groups, an official file whose
// counts are wrong, and the sound official sample.
TEST_P(PrescanTest, OfficialRulesOnOtherFiles)
{
    ImportCall official;
    official.official = true;
    // An ordinary text sample run as official is refused because it has neither an official header
    // group nor an official end group.
    const ImportResult plain = run(sample(QStringLiteral("1212345.txt")), official);
    EXPECT_EQ(plain.finalStatus(), WexoUImp::StatusDiscontinued);
    EXPECT_TRUE(plain.log.contains("*** Error: Import file invalid for Official Import.\r\n"
                                   "    The file has no official header group and no official "
                                   "end group: it is no official file.\r\n"))
        << plain.log.toStdString();
    // An official file whose counts do not match what was read.
    const QString counted = writeFile(
        "counts.DAT",
        {R"("","1212345","A","","OFFICIAL")", R"("VERSION","1.0.0")",
         R"("-1","EOD","1212345","A","","1")", R"("2002/03","1212345","A","BA")",
         R"("0100000000000008011","5.00","I")", R"("-1","EOD","1212345","A","BA","1")",
         R"("","1212345","A","","OFFICIALEND")", R"("Group Count","3")", R"("Detail Count","15")",
         R"("General Ledger Count","2")", R"("Element Count","0")", R"("Explanations Count","0")",
         R"("TRC Log Count","0")", R"("-1","EOD","1212345","A","","6")",
         R"("-1","EOF","1212345","15","OFFICIAL","")"});
    // The end group claims Detail Count 15 and General Ledger Count 2, while the file holds one
    // ledger detail, so the counts cannot match.
    const ImportResult counts = run(counted, official);
    EXPECT_TRUE(counts.log.contains(
        "*** Error: Import file Official Counts do NOT equal detail counts.\r\n"));
    // The sound official sample passes, and an ordinary import of it too.
    EXPECT_EQ(run(sample(QStringLiteral("1212345.DAT")), official).finalStatus(),
              WexoUImp::StatusCompleted);
    // run without a call uses a default ImportCall, so here the official sample goes through as an
    // ordinary import.
    EXPECT_EQ(run(sample(QStringLiteral("1212345.DAT"))).finalStatus(), WexoUImp::StatusCompleted);
}

// The status lists hold one key per distinct prefix. Ledger keys take the account's first two
// characters, so 8011 to 8014 under "01" give one key and "03" a second, even across two groups.
// Element keys cut after the first dot ("SE.FED.CONT", "SE.STATE" and "SE.X" give "SE."), and a
// name with no dot is kept whole. Explanation and TRC log groups give one key with an empty suffix
// each.
TEST_P(PrescanTest, KeyListsAndBlankLines)
{
    const QString file =
        writeFile("keys.txt", {R"("2002/03","1212345","A","BA")",
                               R"("0100000000000008011","1.00")",
                               R"("0100000000000008012","1.00")",
                               "",
                               R"("0300000000000008011","1.00")",
                               R"("0100000000000008013","1.00")",
                               R"("-1","EOD","1212345","A","BA","4")",
                               R"("2002/03","1212345","A","BA")",
                               R"("0100000000000008014","1.00")",
                               R"("-1","EOD","1212345","A","BA","1")",
                               R"("2002/03","1212345","A","BA","ELEMENT")",
                               R"("SE.FED.CONT","1")",
                               R"("SE.STATE","2")",
                               R"("TR.MILES","3")",
                               R"("SE.X","4")",
                               R"("NODOT","5")",
                               R"("-1","EOD","1212345","A","BA","5")",
                               R"("2003/04","1212345","A","BB","EXPL")",
                               R"("T1","","","","x")",
                               R"("T2","","","","y")",
                               R"("-1","EOD","1212345","A","BB","2")",
                               R"("2003/04","1212345","A","BB","TRCLOG")",
                               R"("T1","","","","","","","m","W","W","","","0","0","0","1")",
                               R"("-1","EOD","1212345","A","BB","1")",
                               R"("-1","EOF","1212345","","","")"});
    // With LOCK set to LOCKYES, a STOP answer discontinues the run after the prescan, so the lists
    // checked here are the prescan's own.
    answer = QStringLiteral("STOP");
    const ImportResult result = run(file, {false, false, true, {{"LOCK", "LOCKYES"}}});
    EXPECT_EQ(engine->GetStatusData(1),
              QStringList({"12345   2002A   BA  01", "12345   2002A   BA  03"}));
    EXPECT_EQ(engine->GetStatusData(3),
              QStringList({"12345   2002A   BA  SE.", "12345   2002A   BA  TR.",
                           "12345   2002A   BA  NODOT"}));
    EXPECT_EQ(engine->GetStatusData(4), QStringList({"12345   2003A   BB  "}));
    EXPECT_EQ(engine->GetStatusData(5), QStringList({"12345   2003A   BB  "}));
    // List 2 stays empty because no group of its kind is in the file.
    EXPECT_TRUE(engine->GetStatusData(2).isEmpty());
    // The blank line is no record and shifts no record number.
    EXPECT_TRUE(result.log.contains("Records Processed in group 1: 4\r\n"));
    EXPECT_FALSE(result.log.contains("*** Error"));
    // The file has 25 lines less 1 blank, giving 24 records; its details are 4+1+5+2+1 = 13 in 5
    // groups.
    EXPECT_TRUE(result.log.contains("24 records prescanned with 5 groups of 13 detail"));
}

// Every item is held to its column and every amount to one rule before
// anything is written: the first item that does not fit refuses the file,
// naming its line, and the log quotes at most a short part of it. A line
// longer than any record is refused without being read whole.
TEST_P(PrescanTest, ItemsThatDoNotFitRefuseTheFile)
{
    const QString header = QStringLiteral(R"("2002/03","1212345","A","BA")");
    const QString trailer = QStringLiteral(R"("-1","EOD","1212345","A","BA","1")");
    const QString account = QStringLiteral("0100000000000008011");
    const auto ledger = [&](const QString& account, const QString& amount) {
        return QStringLiteral(R"("%1","%2","I")").arg(account, amount);
    };
    struct Case
    {
        QString detail;
        QString error;
    };
    // A quoted item longer than its limit is cut to 60 characters and "...", so a 70-character
    // account shows 60 zeros. Every other amount form listed, from hex to exponents, signs on the
    // wrong side, currency and parentheses, is refused with the same message start.
    const QList<Case> cases = {
        {ledger(QString(200006, u'0'), "1.00"),
         "*** Error: the record on line 2 is longer than any valid record"},
        {ledger(account + "0", "1.00"),
         "*** Error: Account holds 20 characters, more than the 19 of its column: "
         "\"01000000000000080110\" on line 2"},
        {ledger(QString(70, u'0'), "1.00"),
         "*** Error: Account holds 70 characters, more than the 19 of its column: \"" +
             QString(60, u'0') + "...\" on line 2"},
        {ledger(account, "NaN"),
         "*** Error: Amount is not a number within the amount range: \"NaN\" on line 2"},
        {ledger(account, "inf"), "*** Error: Amount is not a number"},
        {ledger(account, "abc"), "*** Error: Amount is not a number"},
        {ledger(account, "0x10"), "*** Error: Amount is not a number"},
        {ledger(account, "$5"), "*** Error: Amount is not a number"},
        {ledger(account, "(5)"), "*** Error: Amount is not a number"},
        {ledger(account, "--5"), "*** Error: Amount is not a number"},
        {ledger(account, "1e5"), "*** Error: Amount is not a number"},
        {ledger(account, "1e308"), "*** Error: Amount is not a number"},
        {ledger(account, "12-"), "*** Error: Amount is not a number"},
        {ledger(account, "12345678901234567890"), "*** Error: Amount is not a number"},
        {ledger(account, QStringLiteral("1") + QChar(0) + "2"),
         "*** Error: the record on line 2 holds a NUL character"},
        {QStringLiteral(R"("SE.X","1","I")") + QString(70000, u'x'),
         "*** Error: the record on line 2 is longer than any valid record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        const ImportResult result = run(writeFile("items.txt", {header, c.detail, trailer}));
        EXPECT_EQ(result.finalStatus(), WexoUImp::StatusDiscontinued);
        // The log shown on failure is cut to 2000 characters, so a dump of a huge line stays
        // readable.
        EXPECT_TRUE(result.log.contains(c.error)) << result.log.left(2000).toStdString();
        EXPECT_TRUE(result.log.contains("Prescan Stopped\r\n"));
        // Keeping the whole log under 2000 characters shows that no case, not even the
        // 200006-character account, is copied into the log.
        EXPECT_LT(result.log.size(), 2000);
        EXPECT_EQ(rows("select count(*) from {P}USERGL"), QList<QStringList>({{"0"}}));
    }
    // An element value holding a longer number than the database lets one
    // hold, on both engines.
    const ImportResult element = run(writeFile(
        "element.txt", {R"("2002/03","1212345","A","BA","ELEMENT")",
                        QStringLiteral(R"("SE.X","%1")").arg(QString(1001, u'9')), trailer}));
    EXPECT_EQ(element.finalStatus(), WexoUImp::StatusDiscontinued);
    // 1001 nines is one past the 1000 limit named in the message, and the quote is again cut at
    // 60.
    EXPECT_TRUE(element.log.contains(
        "*** Error: Element value holds 1,001 digits and points in a row, and a number an element "
        "value holds has at most 1,000: \"" +
        QString(60, u'9') + "...\" on line 2"))
        << element.log.left(2000).toStdString();
    EXPECT_EQ(rows("select count(*) from {P}USERELEMENT"), QList<QStringList>({{"0"}}));
}

// The amounts the rule accepts are written as the numbers they are; a zero
// (or the format's null) is skipped in another import as before.
TEST_P(PrescanTest, AmountsTheRuleAcceptsAreWritten)
{
    // Amounts with grouping commas, a leading space, a sign and a bare point are accepted. Two
    // rows are skipped: the zero "0,000.00" and #NULL#, which is why the log counts 2.
    const QString file =
        writeFile("amounts.txt",
                  {R"("2002/03","1212345","A","BA")", R"("0100000000000008011","1,250,000.00","I")",
                   R"("0100000000000008012"," -.5","I")", R"("0100000000000008013","+12","I")",
                   R"("0100000000000008014","0,000.00","I")", R"("0100000000000008015",#NULL#,"I")",
                   R"("-1","EOD","1212345","A","BA","5")"});
    const ImportResult result = run(file);
    EXPECT_EQ(result.finalStatus(), WexoUImp::StatusCompleted) << result.log.toStdString();
    EXPECT_TRUE(result.log.contains(" **GL Amounts with zero to be skipped: 2\r\n"));
    // Multiplying by 100 makes the check exact. For example, "1,250,000.00" becomes 125000000, "
    // -.5" becomes -50 and "+12" becomes 1200, each keyed by the last four digits of its account.
    EXPECT_EQ(rows("select objectCODE, cast(valueDATA * 100 as bigint) from {P}USERGL where "
                   "importflag = 'I' order by objectCODE"),
              QList<QStringList>({{"8011", "125000000"}, {"8012", "-50"}, {"8013", "1200"}}));
}

// Values that would reach a statement are checked first: a key with a
// pattern character or a year that is no number is an error, never SQL. A
// period or type of data of no list is a conflict of the data-set checks.
TEST_P(PrescanTest, InvalidKeyValues)
{
    // The first group has a year holding a letter and an LEA holding "_", a LIKE pattern
    // character. The second has period ZZ and type QQ, which appear in no list.
    const QString file = writeFile(
        "bad.txt", {R"("20x2/03","12123_5","A","BA")", R"("0100000000000008011","1.00")",
                    R"("-1","EOD","12123_5","A","BA","1")", R"("2002/03","1212345","ZZ","QQ")",
                    R"("-1","EOD","1212345","ZZ","QQ","0")"});
    const ImportResult result = run(file);
    EXPECT_EQ(result.finalStatus(), WexoUImp::StatusDiscontinued);
    // The LEA is looked up as a value and named by the LEA checks; the year
    // would reach a statement as a number and is refused.
    EXPECT_TRUE(result.log.contains(
        "*** Error: Invalid Fiscal Year (20x2) in header on record (1)\r\n*** Error: LEA 123_5 "
        "is not a valid LEA.\r\n*** Error: The County (12) for LEA 123_5 is not valid.\r\n"))
        << result.log.toStdString();
    EXPECT_TRUE(result.log.contains("  Type: GENERAL LEDGER\r\n*** Warning: Period to be "
                                    "imported does NOT match Current Settings. Import "
                                    "Continuing.\r\n*** Error:  Period and Type of Data "
                                    "conflict.\r\n*** Error:  Type of Data and Fiscal year "
                                    "conflict.\r\n"))
        << result.log.toStdString();
    EXPECT_FALSE(result.log.contains("Invalid Period")) << result.log.toStdString();
    // No ledger key is recorded for the group with the bad year and LEA.
    EXPECT_TRUE(engine->GetStatusData(1).isEmpty());
}

} // namespace
