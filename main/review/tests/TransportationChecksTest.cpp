// The transportation checks, run through the engine's dispatcher on the
// actuals column of period A for LEA 12345.
#include "ActualsChecksTest.h"

namespace wexo::review::test {

namespace {

// Element codes of the two allowances that TRAN-IMPORT reads, one per column; in the cases below,
// either one holding a number other than 0 lets a ledger sum beyond 100.00 pass.
const QString HSAllowance = QStringLiteral("TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP130.HS");
const QString SHAllowance = QStringLiteral("TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP133.SH");

} // namespace

// Fixture for the transportation checks; status() lets each case compare one severity letter
// instead of a whole result row.
class TransportationChecksTest : public ActualsChecksTest
{
public:
    // The one result of a check: its current severity.
    QString status(const QString& TRCID) const
    {
        // Result rows read "Parm1|Parm2|Parm3|original|current", so section 4 is the current
        // severity: "*|*|*|W|P" gives "P".
        const QStringList r = results(TRCID);
        // With no row or with several rows, the rows are joined by commas instead (no row gives
        // ""), so a wrong count fails the comparison and shows what was found.
        return r.size() == 1 ? r[0].section(u'|', 4) : r.join(u',');
    }
};

// Runs every test once for each database engine that allEngines() lists, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, TransportationChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// ---- TRAN-IMPORT -------------------------------------------------------------

TEST_P(TransportationChecksTest, LedgerSumBeyondHundredRequiresAnAllowance)
{
    // Each case is a list of ledger amounts and the severity expected; the check compares their
    // sum, not each row: 500 and -500 sum to 0 and pass, 60 and 60 sum to 120.00 and warn, and
    // exactly 100.00 either way passes.
    struct Case
    {
        std::vector<const char*> amounts;
        const char* status;
    };
    const Case cases[] = {
        {{"100"}, "P"},     {{"-100"}, "P"},        {{"100.01"}, "W"},
        {{"-100.01"}, "W"}, {{"500", "-500"}, "P"}, {{"60", "60"}, "W"},
    };
    for (const Case& c : cases) {
        // Labels a failure with the case's amounts, e.g. "500 -500".
        SCOPED_TRACE(QStringList(c.amounts.begin(), c.amounts.end()).join(u' ').toStdString());
        fresh();
        // Amounts alternate between resource 7230 (even index) and 7240 (odd index) in function
        // 3600, object 5800, so a two-row case spreads over both resources and still counts as one
        // sum.
        for (std::size_t i = 0; i < c.amounts.size(); ++i)
            gl(Account("01", i % 2 ? "7240" : "7230", "0000", "3600", "5800"),
               QLatin1String(c.amounts[i]));
        run({"TRAN-IMPORT"});
        EXPECT_EQ(status("TRAN-IMPORT"), QLatin1String(c.status));
    }
}

// An allowance that is not 0 lets the ledger pass; text in an allowance
// fails the check.
TEST_P(TransportationChecksTest, AllowanceLetsTheLedgerPass)
{
    // Each case pairs the home-to-school and SH allowance values with the severity expected.
    struct Case
    {
        QString hs;
        QString sh;
        const char* status;
    };
    // A null QString leaves an allowance unwritten, while "" writes an empty value.
    const QString none;
    // The ledger holds 1,000.00, beyond 100.00, so no allowance or 0 warns; any other number,
    // negative or fractional, passes; text in either allowance fails, even with leading digits as
    // in "12 buses" or "0.00x".
    const Case cases[] = {
        {none, none, "W"},  {"0", "0", "W"},        {"", "abc", "F"},  {"500", none, "P"},
        {none, "2.5", "P"}, {"12 buses", "0", "F"}, {"-3", none, "P"}, {"0.00x", none, "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.hs.toStdString() + "] [" + c.sh.toStdString() + "]");
        fresh();
        gl(Account("01", "7230", "0000", "3600", "5800"), "1000");
        // isNull, not isEmpty, so the "" case still writes an empty HS element.
        if (!c.hs.isNull())
            element(HSAllowance, c.hs);
        if (!c.sh.isNull())
            element(SHAllowance, c.sh);
        run({"TRAN-IMPORT"});
        EXPECT_EQ(status("TRAN-IMPORT"), QLatin1String(c.status));
    }
}

// The exception lists every row of resources 7230 and 7240 under its header, a 0.00 row included,
// and nothing of resource 7250.
TEST_P(TransportationChecksTest, ImportExceptionListsEveryTransportationRow)
{
    gl(Account("01", "7230", "0000", "3600", "5800"), "1500");
    gl(Account("13", "7240", "0000", "3600", "2200"), "0");
    gl(Account("01", "7250", "0000", "3600", "5800"), "900");
    // An allowance of 0 counts as none, so the 1,500.00 sum (7250's 900 left out) warns.
    element(HSAllowance, "0");
    run({"TRAN-IMPORT"});
    // Original and current severity are both W.
    EXPECT_EQ(results("TRAN-IMPORT"), QStringList{"*|*|*|W|W"});
    const QString text = report();
    // The report's column headings and rows end in CR LF, and each account prints with a "0"
    // segment after its resource.
    EXPECT_TRUE(text.contains("         ACCOUNT\r\nFD - RS -PY- GO - FN - OB \t     "
                              "AMOUNT_____\r\n"));
    EXPECT_TRUE(text.contains("01-7230-0-0000-3600-5800\t        1,500.00\r\n"));
    EXPECT_TRUE(text.contains("13-7240-0-0000-3600-2200\t            0.00\r\n"));
    EXPECT_FALSE(text.contains("7250"));
}

// Every value of the form a check reads as a number, typed as text, fails
// that check closed instead of counting as 0 or as its leading digits.
TEST_P(TransportationChecksTest, TextInAFormNumberFailsTheCheck)
{
    // Each case names a check and one of its numeric elements, which then holds text.
    struct Case
    {
        const char* TRCID;
        const char* element;
        // Further values, so that the check reaches the element.
        std::vector<std::pair<const char*, const char*>> others;
        // The ledger row gives TRAN-IMPORT and TRAN-EQUAL 1,000.00 on the ledger, so they go on to
        // read the element.
        const char* ledgerResource; // a transportation ledger row, or null
    };
    const Case cases[] = {
        {"TRAN-IMPORT", "TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP130.HS", {}, "7230"},
        {"TRAN-IMPORT", "TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP133.SH", {}, "7240"},
        {"TRAN-EQUAL", "TRAN.RPT.EQUAL.DESEG.EDP170.HS", {}, "7045"},
        {"TRAN-CHARGE", "TRAN.RPT.COST.RECON.NONTRAN.SH", {}, nullptr},
        {"TRAN-OTHER-MILES", "TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP130.HS", {}, nullptr},
        {"TRAN-OTHER-MILES",
         "TRAN.RPT.OTHER.MILES.XFR.SH",
         {{"TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP133.SH", "5"}},
         nullptr},
        {"TRAN-REIMB", "TRAN.SP4.SH.TOT.COST.001", {}, nullptr},
        {"TRAN-REPAIRS", "TRAN.RPT.COST.REPAIRS.LEA.HS", {}, nullptr},
        {"TRAN-SERVICES",
         "TRAN.SR.SH.TOT.COST.TOT",
         {{"TRAN.RPT.COST.OTHER.LEA.SH", "5"}},
         nullptr},
        {"TRAN-PUPIL-DATA", "TRAN.RPT.PUPILS.MILES.EDP063.SH", {}, nullptr},
    };
    const QString text = QStringLiteral("twelve buses");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.TRCID) + " " + c.element);
        fresh();
        // Null means the check needs no ledger row to reach the element.
        if (c.ledgerResource)
            gl(Account("01", QLatin1String(c.ledgerResource), "0000", "3600", "5800"), "1000");
        for (const auto& [code, value] : c.others)
            element(QLatin1String(code), QLatin1String(value));
        element(QLatin1String(c.element), text);
        run({QLatin1String(c.TRCID)});
        // expectUnreadable, from the fixture, checks how the run reported this element and its
        // text.
        expectUnreadable(QLatin1String(c.TRCID), QLatin1String(c.element), text);
    }
}

// ---- TRAN-EQUAL --------------------------------------------------------------

TEST_P(TransportationChecksTest, GrantFundedDesegregationMustBeReported)
{
    // Each case places one ledger amount on a resource and function, writes the desegregation form
    // value unless it is null, and expects a severity.
    struct Case
    {
        const char* resource;
        const char* function;
        const char* amount;
        QString form;
        const char* status;
    };
    const QString none;
    // In these cases a non-zero amount of either sign on resource 7035, 7040 or 7045 in function
    // 3600 warns unless the form value is positive: 0.01 passes, 0 and -5 warn; function 3700,
    // resource 7050 or a 0.00 amount pass whatever the form holds.
    const Case cases[] = {
        {"7045", "3600", "-0.01", "0", "W"}, {"7035", "3600", "10", none, "W"},
        {"7040", "3600", "10", "0.01", "P"}, {"7045", "3600", "10", "-5", "W"},
        {"7045", "3700", "10", none, "P"},   {"7050", "3600", "10", none, "P"},
        {"7045", "3600", "0", "-5", "P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resource) + " " + c.function + " " + c.amount);
        fresh();
        gl(Account("01", QLatin1String(c.resource), "0000", QLatin1String(c.function), "5800"),
           QLatin1String(c.amount));
        if (!c.form.isNull())
            element("TRAN.RPT.EQUAL.DESEG.EDP170.HS", c.form);
        run({"TRAN-EQUAL"});
        EXPECT_EQ(status("TRAN-EQUAL"), QLatin1String(c.status));
    }
}

// ---- Schedule checks ---------------------------------------------------------

TEST_P(TransportationChecksTest, ChargesInErrorWithinHundred)
{
    // Each case writes both non-transportation reconciliation values, HS and SH.
    struct Case
    {
        const char* hs;
        const char* sh;
        const char* status;
    };
    // Values of 100.00 and -100.00 pass and 100.01 in either column warns; text fails, also when
    // it starts with a number, as "150 approx" shows, rather than counting as 150.
    const Case cases[] = {
        {"100", "-100", "P"}, {"100.01", "0", "W"},    {"0", "-100.01", "W"},
        {"abc", "", "F"},     {"150 approx", "", "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hs) + " " + c.sh);
        fresh();
        element("TRAN.RPT.COST.RECON.NONTRAN.HS", QLatin1String(c.hs));
        element("TRAN.RPT.COST.RECON.NONTRAN.SH", QLatin1String(c.sh));
        run({"TRAN-CHARGE"});
        EXPECT_EQ(status("TRAN-CHARGE"), QLatin1String(c.status));
    }
}

TEST_P(TransportationChecksTest, OtherMilesAnswerTable)
{
    // Each case gives both allowances and, per column, the yes/no answer and the transferred and
    // direct other-miles costs.
    struct Case
    {
        const char* name;
        QString hsAllowance;
        QString shAllowance;
        // Answer, transferred and direct costs of each column; null for none.
        QString hsAnswer, hsXfr, hsDirect;
        QString shAnswer, shXfr, shDirect;
        const char* status;
    };
    // n is a null QString: its element is never written, unlike an empty one.
    const QString n;
    // From the cases: "yes" and "no" are read without regard to case, but "Y", "YES " with a
    // trailing blank and other text warn; with an allowance, a blank answer in the other column
    // still warns; YES needs a positive cost (10 transferred with -5 direct passes, 0 with -5
    // warns); NO warns with any non-zero cost.
    const Case cases[] = {
        {"no allowance, blank answers", n, "0", n, n, n, n, n, n, "P"},
        {"blank answer in the other column", "500", n, "NO", n, n, n, n, n, "W"},
        {"no and no", "500", n, "NO", n, n, "no", "0", "", "P"},
        {"lower-case yes", "500", n, "yes", "10", n, "NO", n, n, "P"},
        {"Y", "500", n, "Y", "10", n, "NO", n, n, "W"},
        {"YES with a blank", "500", n, "YES ", "10", n, "NO", n, n, "W"},
        {"YES, 0 and -5", "500", n, "YES", "0", "-5", "NO", n, n, "W"},
        {"YES, 10 and -5", "500", n, "YES", "10", "-5", "NO", n, n, "P"},
        {"YES, only direct", n, "7", "NO", n, n, "Yes", n, "3", "P"},
        {"NO with negative", "500", n, "NO", "-1", n, "NO", n, n, "W"},
        {"NO with direct", "500", n, "NO", n, n, "NO", n, "0.5", "W"},
        {"other text", "500", n, "MAYBE", n, n, "NO", n, n, "W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Maps each case field to its element code; null entries are skipped below.
        const std::pair<const char*, QString> values[] = {
            {"TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP130.HS", c.hsAllowance},
            {"TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP133.SH", c.shAllowance},
            {"TRAN.RPT.OTHER.MILES.XFR.YESNO.HS", c.hsAnswer},
            {"TRAN.RPT.OTHER.MILES.XFR.HS", c.hsXfr},
            {"TRAN.RPT.OTHER.MILES.DIRECT.HS", c.hsDirect},
            {"TRAN.RPT.OTHER.MILES.XFR.YESNO.SH", c.shAnswer},
            {"TRAN.RPT.OTHER.MILES.XFR.SH", c.shXfr},
            {"TRAN.RPT.OTHER.MILES.DIRECT.SH", c.shDirect},
        };
        for (const auto& [code, value] : values)
            if (!value.isNull())
                element(QLatin1String(code), value);
        run({"TRAN-OTHER-MILES"});
        EXPECT_EQ(status("TRAN-OTHER-MILES"), QLatin1String(c.status));
    }
}

TEST_P(TransportationChecksTest, ReimbursementsAgreeToTheTenThousandth)
{
    // K - K1 against T - L1, per column.
    element("TRAN.RPT.COST.REIMB.HS", "1000");
    element("TRAN.RPT.COST.REIMB.ADJUST.HS", "200");
    element("TRAN.SP3.HS.TOT.COST.TOT", "900");
    element("TRAN.SP3.HS.TOT.COST.001", "100");
    run({"TRAN-REIMB"});
    EXPECT_EQ(status("TRAN-REIMB"), "P");

    // Rewrites the stored value in WEXO.USERELEMENT directly, so the SP3 side becomes 799.9999: a
    // difference of 0.0001 warns, though the report prints both sides as 800.00 and the difference
    // as 0.00.
    database->execute(database->sql(
        QStringLiteral("update WEXO.USERELEMENT set valueDATA = '100.0001' where elementCODES = "
                       "'TRAN.SP3.HS.TOT.COST.001'")));
    run({"TRAN-REIMB"});
    EXPECT_EQ(status("TRAN-REIMB"), "W");
    // One block, without blank lines before it, under the check's tab stops.
    EXPECT_TRUE(report().contains(
        "TRAN-REIMB - (W) - Reimbursement for transportation services from districts, county "
        "offices, private schools, and other agencies reported on Form TRAN, Schedule III, Line "
        "K minus Line K1, does not agree with Form TRAN, Schedule SP3 and Schedule SP4 "
        "(individually), Column 1, Lines 2 through the end.\tEXCEPTION\r\n\r\n"
        "\tTRAN, Schedule III, Home-to-School, Line K\t        1,000.00\r\n"
        "\tminus TRAN, Schedule III, Home-to-School, Line K1\t          200.00\r\n"
        "\t\t\t----------\r\n"
        "\t\t          800.00\r\n"
        "\r\n"
        "\tTRAN, Schedule SP3, Column 1, Lines 2 thru end\t          800.00\r\n"
        "\r\n"
        "\t\t            0.00\r\n\r\n"))
        << report().toStdString();
}

// Home-to-school K of 50.00 with no SP3 values differs by 50.00; SH K of -20.00 against SP4's
// 10.00 differs by -30.00, the K side minus the schedule side.
TEST_P(TransportationChecksTest, ReimbursementBlocksOfBothColumns)
{
    element("TRAN.RPT.COST.REIMB.HS", "50");
    element("TRAN.RPT.COST.REIMB.SH", "-20");
    element("TRAN.SP4.SH.TOT.COST.TOT", "10");
    run({"TRAN-REIMB"});
    EXPECT_EQ(results("TRAN-REIMB"), QStringList{"*|*|*|W|W"});
    const QString text = report();
    // Positions of each column's Line K row; the SH block must come after the HS block.
    const qsizetype hs = text.indexOf("\tTRAN, Schedule III, Home-to-School, Line K\t");
    const qsizetype sh = text.indexOf("\tTRAN, Schedule III, SH/OH, Line K\t          -20.00");
    ASSERT_GE(hs, 0) << text.toStdString();
    ASSERT_GT(sh, hs);
    // The HS block ends with its difference, then one empty line.
    EXPECT_TRUE(text.mid(0, sh).endsWith("\t\t           50.00\r\n\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\tTRAN, Schedule SP4, Column 1, Lines 2 thru end\t           "
                              "10.00\r\n\r\n\t\t          -30.00\r\n"));
}

// Each case writes values for one check, where a line of a column calls for another line of that
// column.
TEST_P(TransportationChecksTest, LinesThatRequireAnotherLine)
{
    struct Case
    {
        const char* TRCID;
        std::vector<std::pair<const char*, const char*>> values;
        const char* status;
    };
    // TRAN-REPAIRS warns on LEA repairs without the same column's SR total (any non-zero total,
    // even -1, satisfies it; the HS total does not cover SH), while an SR total alone passes;
    // TRAN-SERVICES counts an empty SR total as none; TRAN-PUPIL-DATA warns when its column's
    // allowance is 0 or -1 and passes at 1, and the other column's 500 does not count.
    const Case cases[] = {
        {"TRAN-REPAIRS", {{"TRAN.RPT.COST.REPAIRS.LEA.HS", "5"}}, "W"},
        {"TRAN-REPAIRS",
         {{"TRAN.RPT.COST.REPAIRS.LEA.HS", "5"}, {"TRAN.SR.HS.TOT.COST.TOT", "-1"}},
         "P"},
        {"TRAN-REPAIRS",
         {{"TRAN.RPT.COST.REPAIRS.LEA.SH", "-5"}, {"TRAN.SR.HS.TOT.COST.TOT", "100"}},
         "W"},
        {"TRAN-REPAIRS", {{"TRAN.SR.SH.TOT.COST.TOT", "100"}}, "P"},
        {"TRAN-SERVICES",
         {{"TRAN.RPT.COST.OTHER.LEA.SH", "7"}, {"TRAN.SR.SH.TOT.COST.TOT", ""}},
         "W"},
        {"TRAN-SERVICES",
         {{"TRAN.RPT.COST.OTHER.LEA.SH", "7"}, {"TRAN.SR.SH.TOT.COST.TOT", "7"}},
         "P"},
        {"TRAN-SERVICES", {{"TRAN.RPT.COST.OTHER.LEA.HS", "abc"}}, "F"},
        {"TRAN-PUPIL-DATA",
         {{"TRAN.RPT.PUPILS.ONEWAY.SH", "12"},
          {"TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP133.SH", "0"},
          {"TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP130.HS", "500"}},
         "W"},
        {"TRAN-PUPIL-DATA",
         {{"TRAN.RPT.PUPILS.MILES.HS", "40"}, {"TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP130.HS", "-1"}},
         "W"},
        {"TRAN-PUPIL-DATA",
         {{"TRAN.RPT.PUPILS.MILES.EDP063.SH", "40"},
          {"TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP133.SH", "1"}},
         "P"},
        {"TRAN-PUPIL-DATA", {{"TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP130.HS", "0"}}, "P"},
    };
    for (const Case& c : cases) {
        // front() needs at least one value per case, which each case has.
        SCOPED_TRACE(std::string(c.TRCID) + " " + c.values.front().first);
        fresh();
        for (const auto& [code, value] : c.values)
            element(QLatin1String(code), QLatin1String(value));
        run({QLatin1String(c.TRCID)});
        EXPECT_EQ(status(QLatin1String(c.TRCID)), QLatin1String(c.status));
    }
}

// Without form values and transportation rows all eight pass; an explained
// warning is explained under its one key.
TEST_P(TransportationChecksTest, EmptyFormPassesAndExplanationsHold)
{
    // With no input, every check stores original W and current P under keys "*".
    const QStringList all{"TRAN-IMPORT", "TRAN-EQUAL",   "TRAN-CHARGE",   "TRAN-OTHER-MILES",
                          "TRAN-REIMB",  "TRAN-REPAIRS", "TRAN-SERVICES", "TRAN-PUPIL-DATA"};
    run(all);
    for (const QString& TRCID : all)
        EXPECT_EQ(results(TRCID), QStringList{"*|*|*|W|P"}) << TRCID.toStdString();

    // 250.00 in the SH reconciliation value exceeds 100.00, so TRAN-CHARGE would warn; the
    // explanation under key "*" for period A, column BA turns its current severity to E.
    element("TRAN.RPT.COST.RECON.NONTRAN.SH", "250");
    addExplanation(Year, "A", "BA", "TRAN-CHARGE", "*", "Charged by the county.");
    run({"TRAN-CHARGE"});
    EXPECT_EQ(results("TRAN-CHARGE"), QStringList{"*|*|*|W|E"});
    // The log row keeps the check's message with Value1 and Value2 empty and a difference and
    // percentage of 0.
    EXPECT_EQ(rows("select ErrorMessage, Value1, Value2, Difference, Percentage from "
                   "WEXO.TRCLOG where TRCID = 'TRAN-CHARGE'"),
              QStringList{"There are charges made in error to the non-transportation account. "
                          "Please review your records and make any necessary corrections. If "
                          "appropriately charged, please explain.|||0|0"});
}

} // namespace wexo::review::test
