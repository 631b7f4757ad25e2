/*
 * Tests of the import's write pass, run once for every database engine. Each test builds a file of
 * groups (a key line, its detail lines and an EOD line with the detail count, often closed by an
 * EOF line with the file's line count), optionally seeds rows, runs the import through the
 * fixture's `run`, and then reads USERGL, USERELEMENT, EXPLANATION, TRCLOG and IMPORTLOG back to
 * compare rows and the run's log. The cases cover which lines are written, save stamps and skipped
 * lock and validity codes, both delete modes, per-period batches, a stop and a refused write that
 * roll everything back, a refusal in the prescan, a run that only transfers records, and a round
 * trip through `SubmissionWriter`.
 */
#include "ImportFixture.h"
#include "import/submission/SubmissionWriter.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QFile>
#include <algorithm>
#include <array>

using namespace wexo;
using namespace wexo::test;
using ui::ScopedDialogScript;
using ui::TextMatch;

namespace {

const QString Columns = QStringLiteral(
    "leaid, fiscalyear, period, ColCode, account, fundCODE, resourceCODE, projectyear, goalCODE, "
    "functionCODE, objectCODE, valueDATA, importflag");

// Fixture adding seeding and read-back helpers to `ImportTest`; its parameter is the engine under
// test, read with `GetParam()`.
class WritePassTest : public ImportTest
{
protected:
    // Seeds one ledger row for LEA 12345 with import flag 'E', so a test can tell kept rows from
    // imported ones ('I'). The fund code is the account's first two characters and the object code
    // the four characters from index 15: "0100000000000008590" gives fund "01" and object "8590".
    // Year and value go into the SQL unquoted, so both must be numeric text.
    void storeLedger(const QString& colCode, const QString& account, const QString& value,
                     const QString& period = QStringLiteral("A"),
                     const QString& year = QStringLiteral("2002"))
    {
        // The seven arguments fill %1 to %7 in order: year, period, column code, account, fund,
        // object, value.
        execute(
            QStringLiteral("insert into {P}USERGL (leaid, fiscalyear, period, ColCode, "
                           "account, fundCODE, objectCODE, valueDATA, importflag) values "
                           "('12345', %1, '%2', '%3', '%4', '%5', '%6', %7, 'E')")
                .arg(year, period, colCode, account, account.left(2), account.mid(15, 4), value));
    }
    // Seeds one element row, always for fiscal year 2002, period A and column BA. The template
    // puts no quotes around %1 and %2, so `QuoteLiteral`'s output forms the whole SQL literal.
    void storeElement(const QString& code, const QString& value)
    {
        execute(QStringLiteral("insert into {P}USERELEMENT (leaid, fiscalyear, period, ColCode, "
                               "elementCODES, valueDATA) values ('12345', 2002, 'A', 'BA', %1, "
                               "%2)")
                    .arg(db::QuoteLiteral(code), db::QuoteLiteral(value)));
    }
    // Sorted by column code and then account, so expected lists must follow that order.
    QList<QStringList> ledger()
    {
        // Without the rows the recalculations write (flag "C").
        return rows("select ColCode, account, valueDATA, importflag from {P}USERGL where "
                    "importflag <> 'C' order by ColCode, account");
    }
    // Only the codes of fiscal year 2002, one item per row, sorted.
    QList<QStringList> elementCodes()
    {
        return rows("select elementCODES from {P}USERELEMENT where fiscalyear = 2002 order by "
                    "elementCODES");
    }
    // A check-log group of one detail, of LEA 12345's actuals.
    static QStringList checkLogGroup()
    {
        // A key line, one 16-item detail and an EOD line counting 1. It lets an official file
        // carry one check-log detail, which the end group's fourth count then declares.
        return {R"("2002/03","1212345","A","BA","TRCLOG")",
                R"("T","","","","","","","m","W","W","","","0","0","0","1")",
                R"("-1","EOD","1212345","A","BA","1")"};
    }
    // An official file of LEA 12345 around its data groups: the official
    // head, the end group with the counts the import checks (groups, lines,
    // and the ledger, element, explanation and check-log details) and the
    // end-of-file line.
    static QStringList officialFile(const QStringList& data, int dataGroups,
                                    const std::array<int, 4>& details)
    {
        // Every line of the file, the EOF line included: the head group's 3 lines, the end group's
        // 8 (key, six counts, EOD) and the EOF line add 12 to the data. A 3-line data part gives
        // 15.
        const QString lines = QString::number(data.size() + 12);
        // The head group is an OFFICIAL key, a VERSION detail and an EOD counting 1. The group
        // count adds the head and end groups to the data groups, and the end group's EOD counts
        // its six count lines.
        return QStringList{R"("","1212345","A","","OFFICIAL")", R"("VERSION","1.0.0")",
                           R"("-1","EOD","1212345","A","","1")"} +
               data +
               QStringList{R"("","1212345","A","","OFFICIALEND")",
                           QStringLiteral("\"Group Count\",\"%1\"").arg(dataGroups + 2),
                           QStringLiteral("\"Detail Count\",\"%1\"").arg(lines),
                           QStringLiteral("\"General Ledger Count\",\"%1\"").arg(details[0]),
                           QStringLiteral("\"Element Count\",\"%1\"").arg(details[1]),
                           QStringLiteral("\"Explanations Count\",\"%1\"").arg(details[2]),
                           QStringLiteral("\"TRC Log Count\",\"%1\"").arg(details[3]),
                           R"("-1","EOD","1212345","A","","6")",
                           QStringLiteral("\"-1\",\"EOF\",\"1212345\",\"%1\",\"OFFICIAL\",\"\"")
                               .arg(lines)};
    }
};

// Instantiates every test of the suite once per engine from `allEngines()`, named by
// `engineTestName`.
INSTANTIATE_TEST_SUITE_P(Engines, WritePassTest, ::testing::ValuesIn(db::test::allEngines()),
                         engineTestName);

// Imports the sample file and checks each table it feeds: six ledger lines flagged 'I', the file's
// elements plus the recalculations' stamps, one explanation, one check-log row, an emptied
// IMPORTLOG and recalculation rows flagged 'C'.
TEST_P(WritePassTest, SoundSampleWritesEveryKind)
{
    const ImportResult result = run(sample(QStringLiteral("1212345.txt")));
    // The ASSERT ends the test at once on a wrong status and prints the whole log.
    ASSERT_EQ(result.finalStatus(), WexoUImp::StatusCompleted) << result.log.toStdString();
    EXPECT_EQ(ledger(), QList<QStringList>({{"BA", "0100000000000008011", "1250000", "I"},
                                            {"BA", "0100000000000008590", "48500.25", "I"},
                                            {"BA", "0100000000000009110", "75000", "I"},
                                            {"BA", "0100000000111001100", "-612300.1", "I"},
                                            {"BA", "1300000000000008220", "21040", "I"},
                                            {"BA", "1300000000370001300", "-19880.4", "I"}}));
    // The data set of the file (the fund-balance recalculation also stamps
    // the budget's beginning balances).
    EXPECT_EQ(rows("select elementCODES, valueDATA from {P}USERELEMENT where fiscalyear = 2002 "
                   "order by elementCODES"),
              QList<QStringList>({{"01GL.DATETIME.LAST.SAVED", "06/30/2003 05:10:00 PM"},
                                  {"13GL.DATETIME.LAST.SAVED", "06/30/2003 05:10:00 PM"},
                                  {"SE.FED.CONT", "1200.00"},
                                  {"SE.STATE", "350.50"},
                                  {"TR.MILES", "40211"},
                                  {"TRC.VALID", "FALSE"}}));
    // The explanation keeps its CR LF line break inside the stored text.
    EXPECT_EQ(
        rows("select TRCID, Parm1, Explanation from {P}EXPLANATION"),
        QList<QStringList>({{"OBJ-POSITIVE", "01", "A one-time transfer.\r\nReversed in July."}}));
    EXPECT_EQ(rows("select TRCID, ErrorMessage, CurrentSeverity, Difference, Sequence from "
                   "{P}TRCLOG"),
              QList<QStringList>({{"OBJ-POSITIVE", "Negative balance of object 1100\r\nin fund 01",
                                   "E", "-612300.1", "1"}}));
    // The fund-balance recalculation took the data set off the queue and
    // wrote its balances.
    EXPECT_EQ(rows("select count(*) from {P}IMPORTLOG"), QList<QStringList>({{"0"}}));
    // Balance rows written by the recalculation carry flag 'C'; at least one must exist.
    EXPECT_NE(rows("select count(*) from {P}USERGL where importflag = 'C'"),
              QList<QStringList>({{"0"}}));
    // The recalculations run in order, the fund-balance step starting right after the other
    // designations finish, at the same time the stamps carry.
    EXPECT_TRUE(result.log.contains("Other Designation Calculations completed at 06/30/2003 "
                                    "05:10:00 PM\r\n\r\nFund Balance Calculations starting\r\n"));
    // The log's totals for the sample: 22 records, 4 groups, 13 details.
    EXPECT_TRUE(result.log.contains("\r\n22 records processed with 4 groups of 13 detail \r\n"));
    EXPECT_TRUE(result.log.contains("Importing Group 4 of 4\r\n"));
}

// A check-log row's further value is text, as other programs write it too;
// an empty one is stored as 0. Its difference and percentage are amounts.
TEST_P(WritePassTest, CheckLogKeepsItsFurtherValueAsText)
{
    // One check-log detail: its check id, the text written as its further value and the text
    // expected to be stored.
    struct Case
    {
        const char* TRCID;
        const char* expTransUse;
        const char* stored;
    };
    // A decimal, free text and a value with a percent sign are all kept as written; only the empty
    // value turns into "0".
    const Case cases[] = {
        {"T-PCT", "0.4567", "0.4567"},
        {"T-TEXT", "see form ICR", "see form ICR"},
        {"T-SIGN", "12%", "12%"},
        {"T-EMPTY", "", "0"},
    };
    // A ledger group comes first, then the check-log key line; the loop adds one detail per case,
    // and the EOD and EOF lines close the file.
    QStringList lines{R"("2002/03","1212345","A","BA")", R"("0100000000000008011","5.00")",
                      R"("-1","EOD","1212345","A","BA","1")",
                      R"("2002/03","1212345","A","BA","TRCLOG")"};
    QList<QStringList> expected;
    for (const Case& c : cases) {
        // A 16-item detail: the check id, three parameters, three blanks, the message and two
        // severities, two values, then the further value (item 13), difference -1.5, percentage
        // 0.25 and sequence 1.
        lines << QStringLiteral("\"%1\",\"*\",\"*\",\"*\",\"\",\"\",\"\",\"m\",\"W\",\"W\","
                                "\"1\",\"2\",\"%2\",\"-1.5\",\"0.25\",\"1\"")
                     .arg(QLatin1String(c.TRCID), QLatin1String(c.expTransUse));
        // Expected row: check id, stored further value, difference and percentage, in the query's
        // column order.
        expected.append({QLatin1String(c.TRCID), QLatin1String(c.stored), "-1.5", "0.25"});
    }
    // The EOD count equals the number of cases, 4 here.
    lines << QStringLiteral("\"-1\",\"EOD\",\"1212345\",\"A\",\"BA\",\"%1\"").arg(std::size(cases));
    // `lines.size() + 1` counts the EOF line itself: 4 opening lines, 4 details and the EOD make
    // 9, so the EOF says 10.
    lines << QStringLiteral("\"-1\",\"EOF\",\"1212345\",\"%1\",\"\",\"\"").arg(lines.size() + 1);
    const ImportResult result = run(writeFile("checklog.txt", lines));
    ASSERT_EQ(result.finalStatus(), WexoUImp::StatusCompleted) << result.log.toStdString();
    // The query orders by TRCID, so the expected rows are sorted the same way: T-EMPTY, T-PCT,
    // T-SIGN, T-TEXT.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows("select TRCID, ExpTransUse, Difference, Percentage from {P}TRCLOG order by "
                   "TRCID"),
              expected);
}

// Which ledger lines the pass writes, by type of data, fund, object and
// amount; an official import keeps zero amounts.
TEST_P(WritePassTest, SkippedLedgerLines)
{
    // One single-line file: the key's period, year and column code, the account and amount,
    // whether the import is official, and whether the line must be stored.
    struct Case
    {
        const char* period;
        const char* year;
        const char* colCode;
        const char* account;
        const char* amount;
        bool official;
        bool written;
    };
    // Fund 76 is stored under BA but not BB; object 9150 is stored under BE but not BB or IA;
    // object 9700 is stored under BB and IA; a zero amount is stored only by an official import;
    // an amount with a thousands separator is stored.
    const Case cases[] = {
        {"A", "2003", "BB", "7600000000000008011", "5.00", false, false},
        {"A", "2002", "BA", "7600000000000008011", "5.00", false, true},
        {"A", "2003", "BB", "0100000000000009150", "5.00", false, false},
        {"I1", "2003", "IA", "0100000000000009150", "5.00", false, false},
        {"BS1", "2002", "BE", "0100000000000009150", "5.00", false, true},
        {"A", "2003", "BB", "0100000000000009700", "5.00", false, true},
        {"I1", "2003", "IA", "0100000000000009700", "5.00", false, true},
        {"A", "2002", "BA", "0100000000000008011", "0.00", false, false},
        {"A", "2002", "BA", "0100000000000008011", "0.00", true, true},
        {"A", "2002", "BA", "0100000000000008011", "1,234.50", false, true},
    };
    // USERGL is cleared on every turn, so the count read afterwards belongs to this case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.colCode) + " " + c.account + " " + c.amount);
        execute("delete from {P}USERGL");
        const QString period = QString::fromLatin1(c.period);
        const QString colCode = QString::fromLatin1(c.colCode);
        // The key's first item begins with the case's year, and its period and column code match
        // the EOD line's.
        QStringList lines = {
            QStringLiteral("\"%1/xx\",\"1212345\",\"%2\",\"%3\"").arg(c.year, period, colCode),
            QStringLiteral("\"%1\",\"%2\"").arg(c.account, c.amount),
            QStringLiteral("\"-1\",\"EOD\",\"1212345\",\"%1\",\"%2\",\"1\"").arg(period, colCode)};
        // An official import needs the official head and end groups; the check-log group is added
        // so the counts read 2 data groups, 1 ledger detail and 1 check-log detail.
        if (c.official)
            lines = officialFile(lines + checkLogGroup(), 2, {1, 0, 0, 1});
        ImportCall call;
        call.official = c.official;
        const ImportResult result = run(writeFile("skip.txt", lines), call);
        ASSERT_EQ(result.finalStatus(), WexoUImp::StatusCompleted) << result.log.toStdString();
        // Recalculation rows ('C') are left out, so only lines taken from the file are counted.
        const QList<QStringList> stored =
            rows("select valueDATA from {P}USERGL where importflag <> 'C'");
        EXPECT_EQ(stored.size(), c.written ? 1 : 0);
        // The separator is dropped and trailing zeros go: "1,234.50" is stored as 1234.5.
        if (c.written && QString::fromLatin1(c.amount).contains(',')) {
            EXPECT_EQ(stored, QList<QStringList>({{"1234.5"}}));
        }
    }
}

// The forms' save stamps of a file are written as every element is; its lock
// rows and review verdict are not, in whatever letter case the file writes
// their codes, and the log says so. An ordinary import stamps the funds it
// writes at its own time; an official one writes the file's stamps as they
// stand.
TEST_P(WritePassTest, SaveStampsAreWrittenLocksAndValidityAreNot)
{
    // Seven elements: a total, two save stamps, a lock row in each letter case and TRC.VALID in
    // each letter case. The two lock rows and two validity rows make the 4 skipped codes the log
    // reports.
    const QStringList elements = {R"("RL.TOTAL","1000")",
                                  R"("RL.DATETIME.LAST.SAVED","06/12/2003 09:05:00 AM")",
                                  R"("01GL.DATETIME.LAST.SAVED","06/11/2003 04:30:00 PM")",
                                  R"("FORM-RL.LOCKED","Pat : 06/12/2003 09:00:00 AM")",
                                  R"("form-01.locked","Pat : 06/12/2003 09:00:00 AM")",
                                  R"("TRC.VALID","TRUE")",
                                  R"("trc.valid","TRUE")"};
    // Three data groups: one ledger line, the element group with its 7 details, and the check-log
    // group.
    const QStringList data =
        QStringList{R"("2002/03","1212345","A","BA")", R"("0100000000000008011","5.00")",
                    R"("-1","EOD","1212345","A","BA","1")",
                    R"("2002/03","1212345","A","BA","ELEMENT")"} +
        elements + QStringList{R"("-1","EOD","1212345","A","BA","7")"} + checkLogGroup();
    // The official variant declares 3 data groups with 1 ledger, 7 element, 0 explanation and 1
    // check-log details.
    const QStringList official = officialFile(data, 3, {1, 7, 0, 1});
    struct Case
    {
        bool official;
        QList<QStringList> stored;
    };
    // The RL stamp is kept as the file wrote it in both modes. The 01GL stamp keeps the file's
    // 06/11 time only when official; an ordinary import replaces it with its own time, 06/30/2003
    // 05:10:00 PM. Lock rows never appear, and TRC.VALID stays the seeded FALSE.
    const Case cases[] = {
        {true,
         {{"01GL.DATETIME.LAST.SAVED", "06/11/2003 04:30:00 PM"},
          {"RL.DATETIME.LAST.SAVED", "06/12/2003 09:05:00 AM"},
          {"RL.TOTAL", "1000"},
          {"TRC.VALID", "FALSE"}}},
        {false,
         {{"01GL.DATETIME.LAST.SAVED", "06/30/2003 05:10:00 PM"},
          {"RL.DATETIME.LAST.SAVED", "06/12/2003 09:05:00 AM"},
          {"RL.TOTAL", "1000"},
          {"TRC.VALID", "FALSE"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.official ? "official" : "ordinary");
        // Each case starts from empty ledger, element and check-log tables, so the first case's
        // rows can't leak into the second.
        for (const char* table : {"USERGL", "USERELEMENT", "TRCLOG"})
            execute(QStringLiteral("delete from {P}") + table);
        // The verdict of a review of this database, which no file's code in
        // another letter case may overwrite.
        storeElement("TRC.VALID", "FALSE");
        ImportCall call;
        call.official = c.official;
        const ImportResult result =
            run(writeFile("stamps.txt", c.official ? official : data), call);
        ASSERT_EQ(result.finalStatus(), WexoUImp::StatusCompleted) << result.log.toStdString();
        EXPECT_EQ(rows("select elementCODES, valueDATA from {P}USERELEMENT where fiscalyear = "
                       "2002 order by elementCODES"),
                  c.stored);
        // Both modes log the same warning and the same skipped count.
        EXPECT_TRUE(result.log.contains("Warning: Locks (.LOCKED) and review validity "
                                        "(TRC.VALID) in the file will be SKIPPED!\r\n"))
            << result.log.toStdString();
        EXPECT_TRUE(result.log.contains(
            " **Locks (.LOCKED) and review validity (TRC.VALID) to be skipped: 4\r\n"));
    }
}

// The deletes of both modes: an ordinary import replaces the file's funds
// and element prefixes (the prefix taken literally), a delete-all import the
// whole data set; lock rows survive both.
TEST_P(WritePassTest, DeleteModesKeepLockRows)
{
    // One mode with the ledger lines and element codes expected afterwards.
    struct Case
    {
        bool deleteAll;
        QList<QStringList> ledger;
        QList<QStringList> elements;
    };
    // Ordinary mode replaces fund 01's old 8590 line but keeps fund 02's 'E' line. It deletes
    // S_.OLD under the file's S_ prefix yet keeps SAX.OLD, which an SQL LIKE would match, since
    // "_" there stands for any character. Delete-all drops fund 02 and SAX.OLD too. Both modes
    // keep IMPORT.LOCKED.
    const QList<Case> cases = {
        {false,
         {{"BA", "0100000000000008011", "9", "I"}, {"BA", "0200000000000008011", "2", "E"}},
         // The fund-balance recalculation stamps the fund kept from before.
         {{"01GL.DATETIME.LAST.SAVED"},
          {"02GL.DATETIME.LAST.SAVED"},
          {"IMPORT.LOCKED"},
          {"SAX.OLD"},
          {"S_.NEW"},
          {"TRC.VALID"}}},
        {true,
         {{"BA", "0100000000000008011", "9", "I"}},
         {{"01GL.DATETIME.LAST.SAVED"}, {"IMPORT.LOCKED"}, {"S_.NEW"}, {"TRC.VALID"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleteAll ? "delete all" : "ordinary");
        for (const char* table : {"USERGL", "USERELEMENT"})
            execute(QStringLiteral("delete from {P}") + table);
        // Existing data: a fund 01 line that the file's fund 01 replaces, a fund 02 line the file
        // doesn't touch, a lock row, and two elements under prefixes the file may or may not
        // share.
        storeLedger("BA", "0100000000000008590", "1");
        storeLedger("BA", "0200000000000008011", "2");
        storeElement("IMPORT.LOCKED", "Tester : 06/30/2003 05:00:00 PM");
        storeElement("S_.OLD", "1");
        storeElement("SAX.OLD", "2");
        // The file writes one fund 01 ledger line and one element, S_.NEW.
        const QString file = writeFile(
            "replace.txt",
            {R"("2002/03","1212345","A","BA")", R"("0100000000000008011","9")",
             R"("-1","EOD","1212345","A","BA","1")", R"("2002/03","1212345","A","BA","ELEMENT")",
             R"("S_.NEW","3")", R"("-1","EOD","1212345","A","BA","1")"});
        ImportCall call;
        call.deleteAll = c.deleteAll;
        // Only the status is checked here; an ASSERT failure in either case ends the whole test.
        ASSERT_EQ(run(file, call).finalStatus(), WexoUImp::StatusCompleted);
        EXPECT_EQ(ledger(), c.ledger);
        EXPECT_EQ(elementCodes(), c.elements);
    }
}

// Groups of one LEA alternating between two periods: every change of period
// closes the batch of the other and opens one of its own; nothing is lost.
TEST_P(WritePassTest, BatchesFollowTheGroupsPeriods)
{
    // Three groups of LEA 12345 whose periods run A, BS1, A; each group has one detail.
    QStringList lines;
    const QStringList keys = {"\"2002/03\",\"1212345\",\"A\",\"BA\"",
                              "\"2002/03\",\"1212345\",\"BS1\",\"BE\"",
                              "\"2002/03\",\"1212345\",\"A\",\"BA\""};
    const QStringList ends = {"\"-1\",\"EOD\",\"1212345\",\"A\",\"BA\",\"1\"",
                              "\"-1\",\"EOD\",\"1212345\",\"BS1\",\"BE\",\"1\"",
                              "\"-1\",\"EOD\",\"1212345\",\"A\",\"BA\",\"1\""};
    for (int i = 0; i < 3; ++i) {
        // Group i writes fund "0" followed by i + 1: i = 0 gives "0100000000000008011" with amount
        // 1, i = 2 gives "0300000000000008011" with amount 3.
        const QString account = QStringLiteral("0%1").arg(i + 1) + "00000000000008011";
        lines << keys[i] << "\"" + account + "\",\"" + QString::number(i + 1) + "\"" << ends[i];
    }
    ASSERT_EQ(run(writeFile("periods.txt", lines)).finalStatus(), WexoUImp::StatusCompleted);
    // Each line keeps its own group's period, so the return to A after BS1 writes to A again.
    EXPECT_EQ(rows("select period, account, valueDATA from {P}USERGL where importflag = 'I' "
                   "order by account"),
              QList<QStringList>({{"A", "0100000000000008011", "1"},
                                  {"BS1", "0200000000000008011", "2"},
                                  {"A", "0300000000000008011", "3"}}));
}

// Stopping partway through the write leaves the database as it was before the run: the seeded line
// comes back from the delete, no element is written and no transaction is left open.
TEST_P(WritePassTest, StopRollsBackDeletesAndWrites)
{
    // The seeded fund 01 line would be deleted by the file's fund 01; it must return after the
    // rollback.
    storeLedger("BA", "0100000000000008590", "1");
    QStringList lines = {R"("2002/03","1212345","A","BA")"};
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("\"01000000000000080%1\",\"%2.00\"").arg(i + 10).arg(i + 1);
    lines << R"("-1","EOD","1212345","A","BA","40")";
    // The fixture's status hook asks for a stop the first time the status starts with "Import" and
    // two spaces; the log then shows 20 records and 19 details handled of the 40.
    onStatus = [this] {
        if (engine->pStatus().startsWith(QStringLiteral("Import  ")))
            engine->setStopSTatus(QStringLiteral("STOP"));
    };
    const ImportResult result = run(writeFile("stop.txt", lines));
    EXPECT_EQ(result.finalStatus(), WexoUImp::StatusStopped);
    EXPECT_TRUE(result.log.contains("\r\n20 records processed with 1 groups of 19 detail \r\n"
                                    "Import Stopped\r\n"));
    EXPECT_FALSE(result.log.contains("Completed"));
    EXPECT_EQ(ledger(), QList<QStringList>({{"BA", "0100000000000008590", "1", "E"}}));
    EXPECT_EQ(rows("select count(*) from {P}USERELEMENT"), QList<QStringList>({{"0"}}));
    // The stop must end the transaction, not leave it open on the connection.
    EXPECT_FALSE(database->connection()->InTransaction());
}

// A ledger of fund 01 over many resources, a hundred revenue objects each:
// the recalculation writes a balance into every resource in one unit of work,
// and an import over the data set deletes the ledger and writes it again in
// the run's transaction. Both runs complete, with every line and balance.
TEST_P(WritePassTest, ALedgerOverManyResourcesImportsAndImportsAgain)
{
    // 210 resources of 100 objects make 21000 ledger lines in one group.
    const int resources = 210;
    QStringList lines = {R"("2002/03","1212345","A","BA")"};
    for (int resource = 0; resource < resources; ++resource) {
        for (int object = 8100; object < 8200; ++object) {
            // The account is fund 01, the resource as four zero-padded digits, nine zeros and the
            // object: resource 7 with object 8100 gives "0100070000000008100". The amount runs
            // from 1 (8100) to 100 (8199).
            const QString account = QStringLiteral("01%1").arg(resource, 4, 10, QLatin1Char('0')) +
                                    QStringLiteral("000000000") + QString::number(object);
            lines << QStringLiteral("\"%1\",\"%2.00\"").arg(account).arg(object - 8099);
        }
    }
    // EOD counts 21000 details; the EOF's `lines.size() + 1` is 1 + 21000 + 1 + 1 = 21003.
    lines << QStringLiteral("\"-1\",\"EOD\",\"1212345\",\"A\",\"BA\",\"%1\"").arg(resources * 100);
    lines << QStringLiteral("\"-1\",\"EOF\",\"1212345\",\"%1\",\"\",\"\"").arg(lines.size() + 1);
    const QString file = writeFile("resources.txt", lines);
    // The same file is imported twice without clearing, so the second pass has to delete and
    // rewrite all 21000 lines.
    for (const char* pass : {"into no data", "over the data set"}) {
        SCOPED_TRACE(pass);
        ScopedDialogScript dialogs;
        const ImportResult result = run(file);
        // Only the log's last 500 characters are printed on failure.
        ASSERT_EQ(result.finalStatus(), WexoUImp::StatusCompleted)
            << result.log.right(500).toStdString();
        // Every line of the file is stored with flag 'I' after each pass.
        EXPECT_EQ(rows("select count(*) from {P}USERGL where importflag = 'I'"),
                  QList<QStringList>({{QString::number(resources * 100)}}));
        // Each resource ends with its revenues, 1 to 100.
        EXPECT_EQ(rows("select count(*), min(valueDATA), max(valueDATA) from {P}USERGL where "
                       "ColCode = 'BA' and objectCODE = '979Z'"),
                  QList<QStringList>({{QString::number(resources), "5050", "5050"}}));
    }
}

// A write the database refuses ends the pass: the whole file is rolled back
// and the run ends failed.
TEST_P(WritePassTest, FailedWriteRollsBackTheFile)
{
    // A seeded line that the import's delete of fund 01 would remove; after the failure it must
    // still be there.
    storeLedger("BA", "0100000000000008590", "1");
    // The batch's send fails on a row the table refuses.
    if (GetParam() == Engine::SQLite) {
        // SQLite aborts the insert of account ...9999 from a trigger; every other engine gets a
        // PostgreSQL plpgsql function and a row trigger that raise the same "refused" text.
        execute("create trigger refuse before insert on USERGL when new.account = "
                "'0100000000000009999' begin select raise(abort, 'refused'); end");
    } else {
        execute("create function {P}refuse() returns trigger language plpgsql as $$ begin "
                "if new.account = '0100000000000009999' then raise exception 'refused'; end if; "
                "return new; end $$");
        execute("create trigger refuse before insert on {P}USERGL for each row execute function "
                "{P}refuse()");
    }
    ScopedDialogScript dialogs;
    // The run has to show one database error message that names PutUserGLTerminate and carries the
    // database's "refused" text.
    dialogs->expectMessage(TextMatch::contains("Database Error in PutUserGLTerminate"),
                           TextMatch::contains("refused"));
    // The first detail is accepted and the second refused, so the earlier line has to be rolled
    // back as well.
    const ImportResult result = run(writeFile(
        "refused.txt", {R"("2002/03","1212345","A","BA")", R"("0100000000000008011","5")",
                        R"("0100000000000009999","6")", R"("-1","EOD","1212345","A","BA","2")"}));
    EXPECT_EQ(result.finalStatus(), WexoUImp::StatusFailed);
    EXPECT_TRUE(result.log.endsWith(
        "Import FAILED: the import was rolled back and nothing of this file was written.\r\n"));
    EXPECT_FALSE(result.log.contains("Import Completed"));
    // Only the seeded line is left; no elements or import-log entries remain from the file.
    EXPECT_EQ(ledger(), QList<QStringList>({{"BA", "0100000000000008590", "1", "E"}}));
    EXPECT_EQ(rows("select count(*) from {P}USERELEMENT"), QList<QStringList>({{"0"}}));
    EXPECT_EQ(rows("select count(*) from {P}IMPORTLOG"), QList<QStringList>({{"0"}}));
}

// A detail shorter than its group reads never reaches the write pass: the
// prescan refuses the file, naming the line, and nothing is written.
TEST_P(WritePassTest, AShortDetailIsRefusedBeforeAnythingIsWritten)
{
    ScopedDialogScript dialogs;
    const ImportResult result = run(
        writeFile("short.txt",
                  {R"("2002/03","1212345","A","BA")", R"("0100000000000008011","5")",
                   R"("-1","EOD","1212345","A","BA","1")", R"("2002/03","1212345","A","BA","EXPL")",
                   R"("T1","x")", R"("-1","EOD","1212345","A","BA","1")"}));
    // The status is Discontinued, not Failed, and even the valid ledger group before it is not
    // stored.
    EXPECT_EQ(result.finalStatus(), WexoUImp::StatusDiscontinued);
    EXPECT_TRUE(result.log.contains(
        "*** Error: The EXPL detail has 2 items, not the 5 it is written from on line 5\r\n"));
    EXPECT_EQ(rows("select count(*) from {P}USERGL"), QList<QStringList>({{"0"}}));
}

TEST_P(WritePassTest, TransferredRecordsWithoutDatabaseWrites)
{
    // The call carries the options DATA=TRANSFERDATAYES and WEXODB=NO; the run records 11 data
    // lines in the fixture's `dataRecords` and writes no USERGL row.
    const ImportResult result =
        run(sample(QStringLiteral("1212345.txt")),
            {false, false, true, {{"DATA", "TRANSFERDATAYES"}, {"WEXODB", "NO"}}});
    EXPECT_EQ(result.finalStatus(), WexoUImp::StatusCompleted);
    EXPECT_EQ(rows("select count(*) from {P}USERGL"), QList<QStringList>({{"0"}}));
    EXPECT_EQ(dataRecords.size(), 11);
    // A record joins its items with "|": a kind tag, year, column code, account, amount with two
    // decimals, flag, LEA and period. The ledger's 1250000 becomes "1250000.00".
    EXPECT_EQ(dataRecords[0], "USGL1:|2002|BA|0100000000000008011|1250000.00|I|12345|A");
    EXPECT_EQ(dataRecords[2], "USGL2:|2002|BA|0100000000111001100|-612300.10|I|12345|A");
    EXPECT_EQ(dataRecords[6], "ELEMENT:|2002|BA|SE.FED.CONT|1200.00|12345|A");
    // The explanation's CR LF passes into the record unchanged.
    EXPECT_EQ(dataRecords[9], "EXPL:|2002|BA|OBJ-POSITIVE|01|1100|*|A one-time "
                              "transfer.\r\nReversed in July.|12345|A");
    EXPECT_TRUE(dataRecords[10].startsWith("TRCLOG:|2002|BA|OBJ-POSITIVE|01|1100|*|FUND|OBJECT||"
                                           "Negative balance of object 1100\r\nin fund 01|W|E|"))
        << dataRecords[10].toStdString();
}

// A file written by the writer from one database and imported into another
// brings every row across unchanged.
TEST_P(WritePassTest, RoundTripThroughTheWriter)
{
    // A second database of the same engine serves as the source, so the file crosses from one
    // database to another.
    schema::TestDatabase source(GetParam());
    // Source statements get the source's owner in place of "{P}".
    const auto sourceRun = [&](const QString& statement) {
        QString text = statement;
        source.execute(text.replace(QStringLiteral("{P}"), source.owner()));
    };
    sourceRun("insert into {P}USERGL (leaid, fiscalyear, period, ColCode, account, fundCODE, "
              "resourceCODE, projectyear, goalCODE, functionCODE, objectCODE, valueDATA, "
              "importflag) values ('12345', 2002, 'A', 'BA', '0100000000000008011', '01', '0000', "
              "'0', '0000', '0000', '8011', 1250.5, 'E')");
    // A 2003 BB line with a four-decimal negative amount and a different import flag, so both
    // group keys and the value's precision are exercised.
    sourceRun("insert into {P}USERGL (leaid, fiscalyear, period, ColCode, account, fundCODE, "
              "resourceCODE, projectyear, goalCODE, functionCODE, objectCODE, valueDATA, "
              "importflag) values ('12345', 2003, 'A', 'BB', '1367600000111001100', '13', '6760', "
              "'0', '0001', '1100', '1100', -0.0001, 'I')");
    sourceRun("insert into {P}USERELEMENT (leaid, fiscalyear, period, ColCode, elementCODES, "
              "valueDATA) values ('12345', 2002, 'A', 'BA', 'SE.NOTE', 'O\\x27Brien \"x\"')");
    sourceRun("insert into {P}EXPLANATION (leaid, fiscalyear, period, ColCode, TRCID, Parm1, "
              "Parm2, Parm3, Explanation) values ('12345', 2002, 'A', 'BA', 'GL-1', '01', '', '', "
              "'EXPL')");
    // The explanation with CR LF is bound as a parameter, not spliced into the SQL text.
    ASSERT_TRUE(source.connection()->Execute(
        source.sql("insert into WEXO.EXPLANATION (leaid, fiscalyear, period, ColCode, TRCID, "
                   "Parm1, Parm2, Parm3, Explanation) values ('12345', 2002, 'A', 'BA', 'GL-2', "
                   "'01', 'a', 'b', ?)"),
        {QStringLiteral("Line one.\r\nLine two.")}));
    sourceRun("insert into {P}TRCLOG (leaid, fiscalyear, period, ColCode, TRCID, Parm1, Parm2, "
              "Parm3, Parm1Description, Parm2Description, Parm3Description, ErrorMessage, "
              "OriginalSeverity, CurrentSeverity, Value1, Value2, ExpTransUse, Difference, "
              "Percentage, Sequence) values ('12345', 2002, 'A', 'BA', 'GL-1', '01', '', '', "
              "'Fund', '', '', 'Check failed', 'W', 'E', '10', '20', 0, -10, 0.5, 3)");

    // One table to write and compare: the writer's data kind, the table, the columns carried as
    // details and the sort order shared by source and target.
    struct Table
    {
        submission::DataKind kind;
        const char* table;
        const char* columns;
        const char* order;
    };
    // The column lists are written as details and later compared in the same order.
    const Table tables[] = {
        {submission::DataKind::Ledger, "USERGL", "account, valueDATA, importflag", "account"},
        {submission::DataKind::Element, "USERELEMENT", "elementCODES, valueDATA", "elementCODES"},
        {submission::DataKind::Explanation, "EXPLANATION",
         "TRCID, Parm1, Parm2, Parm3, "
         "Explanation",
         "TRCID"},
        {submission::DataKind::CheckLog, "TRCLOG",
         "TRCID, Parm1, Parm2, Parm3, Parm1Description, Parm2Description, Parm3Description, "
         "ErrorMessage, OriginalSeverity, CurrentSeverity, Value1, Value2, ExpTransUse, "
         "Difference, Percentage, Sequence",
         "TRCID"},
    };
    // Only the path is taken from `writeFile`; opening it WriteOnly truncates the file before the
    // writer fills it.
    const QString path = writeFile("1212345.DAT", {});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    {
        // The writer lives in this block and is checked there, before the file is closed.
        submission::SubmissionWriter writer(file, "1212345", "A");
        for (const Table& t : tables) {
            // Each table may give two groups, 2002/BA and 2003/BB; a pair with no rows writes no
            // group at all.
            for (const auto& [year, colCode] : {std::pair{"2002", "BA"}, std::pair{"2003", "BB"}}) {
                db::Recordset rs;
                ASSERT_TRUE(
                    rs.Open(QStringLiteral("select %1 from %2%3 where fiscalyear = %4 "
                                           "and ColCode = '%5' order by %6")
                                .arg(t.columns, source.owner(), t.table, year, colCode, t.order),
                            source.connection()));
                if (rs.Eof())
                    continue;
                writer.beginGroup(t.kind, year, colCode);
                for (; !rs.Eof(); rs.MoveNext()) {
                    QList<submission::Item> items;
                    for (int i = 0; i < rs.FieldCount(); ++i) {
                        const QVariant v = rs.Value(i);
                        // A null column becomes an empty item and any other value its text from
                        // `ValueText`.
                        items.append(v.isNull() ? submission::Item() : db::ValueText(v));
                    }
                    writer.writeDetail(items);
                }
                writer.endGroup();
            }
        }
        // `finish` completes the file, and `ok()` must report that every write succeeded.
        writer.finish();
        ASSERT_TRUE(writer.ok());
    }
    file.close();
    // An ordinary import adds stamps and the review flag, left out below.
    const ImportResult result = run(path);
    ASSERT_EQ(result.finalStatus(), WexoUImp::StatusCompleted) << result.log.toStdString();
    for (const Table& t : tables) {
        SCOPED_TRACE(t.table);
        // A placeholder filter is replaced per table: USERELEMENT drops stamps and TRC.VALID,
        // USERGL drops recalculation rows ('C'), and the other tables get no where clause.
        const QString query = QStringLiteral("select leaid, fiscalyear, period, ColCode, %1 from "
                                             "{P}%2 where elementCODES_filter order by %3")
                                  .arg(t.columns, t.table, t.order);
        QString filtered = query;
        filtered.replace("where elementCODES_filter",
                         QString::fromLatin1(t.table) == "USERELEMENT"
                             ? "where elementCODES not like '%.DATETIME.LAST.SAVED' and "
                               "elementCODES <> 'TRC.VALID'"
                         : QString::fromLatin1(t.table) == "USERGL" ? "where importflag <> 'C'"
                                                                    : "");
        // The same filtered query runs against the source with its owner put in for "{P}".
        QString fromSource = filtered;
        fromSource.replace("{P}", source.owner());
        db::Recordset rs;
        ASSERT_TRUE(rs.Open(fromSource, source.connection()));
        QList<QStringList> expected;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList row;
            for (int i = 0; i < rs.FieldCount(); ++i)
                row.append(rs.Value(i).isNull() ? "NULL" : db::ValueText(rs.Value(i)));
            expected.append(row);
        }
        // The comparison must not pass on two empty results; each table has to bring rows.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(rows(filtered), expected);
    }
}

} // namespace
