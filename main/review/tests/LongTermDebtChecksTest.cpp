// The long-term debt checks, run through the engine's dispatcher on the
// actuals column of period A.
#include "ActualsChecksTest.h"
#include "platform/base/RuntimeError.h"

namespace wexo::review::test {

namespace {

// Fixed value written to the DATETIME.LAST.SAVED elements. In the cases shown, LTD-ACTIVITY lists
// nothing without it, and FUND51-IMPORT passes.
const QString Stamp = QStringLiteral("12/01/2002 10:15:00 AM");

} // namespace

class LongTermDebtChecksTest : public ActualsChecksTest
{
public:
    // The lines of the check's listing after its headings.
    QString listing(const QString& heading) const
    {
        // Finds the heading's first occurrence and returns what follows up to the first blank
        // line, without that line's CRLF. Returns an empty QString if the heading is absent.
        const QString text = engine->report().plainText();
        const qsizetype at = text.indexOf(heading);
        return at < 0 ? QString()
                      : text.mid(at + heading.size()).section(QStringLiteral("\r\n\r\n"), 0, 0);
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, LongTermDebtChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// ---- LTD-ACTIVITY ------------------------------------------------------------

TEST_P(LongTermDebtChecksTest, BalancesWithoutActivityAreListed)
{
    struct Case
    {
        const char* name;
        bool stamped;
        std::vector<std::pair<const char*, const char*>> balances;
        QString listed;
    };
    const QString heading = "OBJECT\tBeginning Balance\tEnding Balance\r\n";
    // Traced: equal positive balances are listed, e.g. 1,500 and 1,500. Zero, negative, a blank
    // beginning, or 500.0000 against 500.0001 are not listed. The last shows that values are
    // compared unrounded. GOV comes before BTYPE for one object, objects run 9665 to 9669 whatever
    // the insertion order, and 1234567.891 prints as 1,234,567.89.
    const Case cases[] = {
        {"no stamp",
         false,
         {{"DEBT.GOV.GO.BONDS.9661.BEG.BAL", "1500"}, {"DEBT.GOV.GO.BONDS.9661.END.BAL", "1500"}},
         QString()},
        {"stamped, all blank", true, {}, QString()},
        {"1,500 and 1,500",
         true,
         {{"DEBT.GOV.GO.BONDS.9661.BEG.BAL", "1500"}, {"DEBT.GOV.GO.BONDS.9661.END.BAL", "1500"}},
         "9661\t        1,500.00\t        1,500.00\r\n"},
        {"both sides, GOV first",
         true,
         {{"DEBT.BTYPE.COPS.9666.BEG.BAL", "20"},
          {"DEBT.BTYPE.COPS.9666.END.BAL", "20"},
          {"DEBT.GOV.COPS.9666.BEG.BAL", "7.5"},
          {"DEBT.GOV.COPS.9666.END.BAL", "7.50"}},
         "9666\t            7.50\t            7.50\r\n9666\t           20.00\t           "
         "20.00\r\n"},
        {"zero and negative balances",
         true,
         {{"DEBT.GOV.OPEB.9664.BEG.BAL", "0"},
          {"DEBT.GOV.OPEB.9664.END.BAL", "0"},
          {"DEBT.BTYPE.OPEB.9664.BEG.BAL", "-5"},
          {"DEBT.BTYPE.OPEB.9664.END.BAL", "-5"}},
         QString()},
        {"blank beginning is activity",
         true,
         {{"DEBT.GOV.ST.LOANS.9662.BEG.BAL", " "},
          {"DEBT.GOV.ST.LOANS.9662.END.BAL", "300"},
          {"DEBT.BTYPE.ST.LOANS.9662.END.BAL", "300"}},
         QString()},
        {"500.0000 and 500.0001",
         true,
         {{"DEBT.GOV.OTH.DEBT.9669.BEG.BAL", "500.0000"},
          {"DEBT.GOV.OTH.DEBT.9669.END.BAL", "500.0001"}},
         QString()},
        {"several kinds in slot order",
         true,
         {{"DEBT.BTYPE.OTH.DEBT.9669.BEG.BAL", "1"},
          {"DEBT.BTYPE.OTH.DEBT.9669.END.BAL", "1"},
          {"DEBT.GOV.CAP.LEASES.9667.BEG.BAL", "1234567.891"},
          {"DEBT.GOV.CAP.LEASES.9667.END.BAL", "1234567.891"},
          {"DEBT.BTYPE.REV.BONDS.9668.BEG.BAL", "2"},
          {"DEBT.BTYPE.REV.BONDS.9668.END.BAL", "2"},
          {"DEBT.GOV.COMP.ABS.9665.BEG.BAL", "3"},
          {"DEBT.GOV.COMP.ABS.9665.END.BAL", "3"}},
         "9665\t            3.00\t            3.00\r\n"
         "9667\t    1,234,567.89\t    1,234,567.89\r\n"
         "9668\t            2.00\t            2.00\r\n"
         "9669\t            1.00\t            1.00\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (c.stamped)
            element("DEBT.DATETIME.LAST.SAVED", Stamp);
        for (const auto& [code, value] : c.balances)
            element(QLatin1String(code), QLatin1String(value));
        run({"LTD-ACTIVITY"});
        // The original severity is W. The current one is W when something is listed and P
        // otherwise.
        EXPECT_EQ(results("LTD-ACTIVITY"),
                  QStringList{c.listed.isEmpty() ? "*|*|*|W|P" : "*|*|*|W|W"});
        // chopped(2) drops the final CRLF, which listing() stops short of.
        EXPECT_EQ(listing(heading), c.listed.isEmpty() ? QString() : c.listed.chopped(2));
    }
}

// A balance typed as text fails the check closed instead of counting as 0.
TEST_P(LongTermDebtChecksTest, BalanceThatIsNoNumberFailsTheCheck)
{
    struct Case
    {
        const char* element;
        const char* value;
    };
    const Case cases[] = {
        {"DEBT.GOV.ST.LOANS.9662.BEG.BAL", "abc"},
        {"DEBT.BTYPE.OTH.DEBT.9669.END.BAL", "1,5OO"},
        {"DEBT.GOV.GO.BONDS.9661.END.BAL", "12 million"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        fresh();
        element("DEBT.DATETIME.LAST.SAVED", Stamp);
        // Only the stamp and one non-numeric balance are stored.
        element(QLatin1String(c.element), QLatin1String(c.value));
        run({"LTD-ACTIVITY"});
        // expectUnreadable belongs to the base fixture and checks the outcome for this element and
        // value.
        expectUnreadable("LTD-ACTIVITY", QLatin1String(c.element), QLatin1String(c.value));
    }
}

// A check that failed on its error path leaves no lines behind for the next
// one to print.
TEST_P(LongTermDebtChecksTest, NoLinesOfAFailedCheckUnderTheNext)
{
    // Equal balances of 10 make LTD-ACTIVITY print a listing after FAILS.
    element("DEBT.DATETIME.LAST.SAVED", Stamp);
    element("DEBT.GOV.GO.BONDS.9661.BEG.BAL", "10");
    element("DEBT.GOV.GO.BONDS.9661.END.BAL", "10");
    CheckCatalogue checks = CheckCatalogue::standard();
    // FAILS begins a check, records one detail line and then throws before ending the check.
    checks.add(ReviewPhase::Supp, "FAILS",
               {"TRC_FAILS", [](ReviewEngine& e) {
                    ReviewState& s = e.state();
                    s.CheckTRCID = "FAILS";
                    s.CheckSeverity = "W";
                    s.CheckMessage = "Fails.";
                    e.TRCManager(ReviewEngine::BeginCheck);
                    TRCArgs args;
                    args.DetailErrorMsg = "left behind";
                    e.TRCManager(ReviewEngine::CheckException, args);
                    throw RuntimeError(5, "Invalid procedure call or argument");
                }});
    (*dialogs)->expectMessage("TRC_FAILS", ui::TextMatch::any()).buttons(ui::Buttons::OkCancel);
    // FAILS runs first, so any leftover line would show under the next check.
    runStandardChecks(PhaseOption::Supplemental, {"FAILS", "LTD-ACTIVITY", "FUND51-IMPORT"},
                      ColumnOption::Actual, "D", checks);
    const QString text = engine->report().plainText();
    const qsizetype left = text.indexOf("left behind");
    // "left behind" appears once, before the LTD-ACTIVITY heading, so it is not carried into the
    // next check.
    ASSERT_GE(left, 0);
    EXPECT_LT(left, text.indexOf("LTD-ACTIVITY - (W)"));
    EXPECT_EQ(text.count("left behind"), 1);
}

// ---- FUND51-IMPORT -----------------------------------------------------------

TEST_P(LongTermDebtChecksTest, Fund51StampRequiresTheBondAnalysis)
{
    struct Case
    {
        const char* name;
        QString stamp;
        QString analysis;
        bool rows;
        const char* status;
        QString listed;
    };
    // A null QString means the element is not written at all. "" and " " are written as values.
    const QString none;
    // Amounts are right-aligned in 16 characters, and a zero shows as 0.00.
    const QString rows = "51-0000-0-0000-0000-9110\t        2,500.00\r\n"
                         "51-0000-0-0000-9100-7438\t          -10.00\r\n"
                         "51-0000-0-0000-9100-7439\t            0.00\r\n";
    // Stamped with analysis "0" or " " passes. Stamped with no analysis element warns and lists
    // the fund 51 rows. Analysis "" with no fund 51 rows also warns but lists nothing.
    const Case cases[] = {
        {"no stamp", none, none, true, "P", QString()},
        {"analysis 0", Stamp, "0", true, "P", QString()},
        {"analysis blank", Stamp, " ", true, "P", QString()},
        {"rows", Stamp, none, true, "W", rows},
        {"no rows", Stamp, "", false, "W", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // The fund 13 row must never be listed.
        gl(Account("13", "0000", "0000", "0000", "9110"), "77");
        if (c.rows) {
            gl(Account("51", "0000", "0000", "0000", "9110"), "2500");
            gl(Account("51", "0000", "0000", "9100", "7438"), "-10");
            gl(Account("51", "0000", "0000", "9100", "7439"), "0");
        }
        if (!c.stamp.isNull())
            element("51GL.DATETIME.LAST.SAVED", c.stamp);
        if (!c.analysis.isNull())
            element("51A.BOND.OUT.FYE.C.001", c.analysis);
        run({"FUND51-IMPORT"});
        EXPECT_EQ(results("FUND51-IMPORT"),
                  QStringList{QStringLiteral("*|*|*|W|") + QLatin1String(c.status)});
        const QString text = engine->report().plainText();
        // The heading is checked only on a warning.
        if (QLatin1String(c.status) == u"W") {
            EXPECT_TRUE(text.contains(
                "FUND51-IMPORT - (W) - Because Fund 51 (Bond Interest and Redemption Fund) "
                "amounts were imported, Analysis of Bonded Indebtedness supplemental data (Form "
                "51A) must be provided.\tEXCEPTION\r\n\r\n         ACCOUNT\r\nFD - RS -PY- GO - "
                "FN - OB \t     AMOUNT_____\r\n"))
                << text.toStdString();
            // Each expected line is checked on its own, so their order is not checked.
            for (const QString& line : c.listed.split("\r\n", Qt::SkipEmptyParts))
                EXPECT_TRUE(text.contains(line + "\r\n")) << line.toStdString();
        }
        EXPECT_FALSE(text.contains("13-0000"));
    }
}

} // namespace wexo::review::test
