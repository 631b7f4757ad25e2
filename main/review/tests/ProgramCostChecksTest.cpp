// The program cost report checks, run through the engine's dispatcher on the
// actuals column of period A.
#include "ActualsChecksTest.h"

#include <array>

namespace wexo::review::test {

// Reuses the actuals fixture's helpers (fresh, gl, element, run, results, report) unchanged. Its
// only change is the filler account, fund 01 object 8011, which lies outside both objects
// 1000-7999 and the undistributed functions, so it moves neither check.
class ProgramCostChecksTest : public ActualsChecksTest
{
protected:
    // Revenue only: it never counts.
    QString filler() const override { return Account("01", "0000", "0000", "0000", "8011"); }
};

// Runs every test below once per engine from allEngines, each instance named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, ProgramCostChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// The form total may differ from the ledger by at most 100 either way, inclusive: 1100 - 1000 =
// 100 passes, while 1100.01 - 1000 = 100.01 fails. An absent form total fails against this nonzero
// ledger.
TEST_P(ProgramCostChecksTest, FormAgreesWithTheGeneralFundWithinHundred)
{
    struct Case
    {
        const char* name;
        // A null form means no element row is stored at all, as opposed to a stored value.
        QString form;
        // The expected current severity; the original severity is always F for this check.
        const char* status;
    };
    // The ledger below counts 1000.00: funds 01, 03 and 06 in objects 1000
    // to 7999, not object 731A, fund 11 or object 8100.
    const Case cases[] = {
        {"empty", QString(), "F"},        {"equal", "1000", "P"},
        {"100 above", "1100", "P"},       {"100 below", "900", "P"},
        {"100.01 above", "1100.01", "F"}, {"100.01 below", "899.99", "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty data set, so ledger rows and the form value of the
        // previous case do not add up.
        fresh();
        // The three counted rows give 600 + 300 + 100 = 1000. If any 5000 row below were counted,
        // the "equal" case would fail.
        gl(Account("01", "0000", "1110", "1000", "1100"), "600");
        gl(Account("03", "0000", "1110", "1000", "4300"), "300");
        gl(Account("06", "0000", "0000", "7200", "7999"), "100");
        gl(Account("01", "0000", "0000", "7200", "731A"), "5000");
        gl(Account("11", "0000", "1110", "1000", "1100"), "5000");
        gl(Account("01", "0000", "0000", "0000", "8100"), "5000");
        if (!c.form.isNull())
            element("PCR.TOTAL.PRG.TOTAL.GF", c.form);
        run({"PCR-GF-EXPENDITURES"});
        // Result rows read as Parm1|Parm2|Parm3|original severity|current severity.
        EXPECT_EQ(results("PCR-GF-EXPENDITURES"),
                  QStringList{QStringLiteral("*|*|*|F|") + QLatin1String(c.status)});
    }
    // The last case's values: form, ledger, difference.
    EXPECT_EQ(rows("select Value1, Value2, Difference from WEXO.TRCLOG"),
              QStringList{"899.99|1000|-100.01"});
    // The report shows the form value, then the ledger with a thousands separator, then form minus
    // ledger: 899.99 - 1000 = -100.01. Each figure is right-aligned in a fixed-width field.
    EXPECT_TRUE(report().contains(
        "\tEXCEPTION\r\n\r\nTotal General Fund Expenditures in Form PCR, column 6 \t          "
        "899.99\r\nGeneral Fund Expenditures (Fund 01, Objects 1000-7999)\t        1,000.00\r\n"
        "           Difference\t\t\t         -100.01\r\n\r\n\r\n"))
        << report().toStdString();
}

// Makes no gl or element calls. An absent form total then agrees with a ledger of zero, and with
// no undistributed costs no factor is required.
TEST_P(ProgramCostChecksTest, EmptyFormAndNoExpendituresPass)
{
    run({"PCR-GF-EXPENDITURES", "PCRAF-UNDISTRIBUTED"});
    EXPECT_EQ(results("PCR-GF-EXPENDITURES"), QStringList{"*|*|*|F|P"});
    EXPECT_EQ(results("PCRAF-UNDISTRIBUTED"), QStringList{"*|*|*|W|P"});
}

// Each case names the factor kinds whose undistributed costs have no factor entered. An empty list
// means the check passes.
TEST_P(ProgramCostChecksTest, UndistributedCostsNeedTheirFactorKinds)
{
    const QString teachers =
        "Form PCRAF, Teacher Full-Time Equivalents allocation factor(s) not entered\r\n";
    const QString classrooms = "Form PCRAF, Classroom Units allocation factor(s) not entered\r\n";
    const QString pupils = "Form PCRAF, Pupils Transported allocation factor(s) not entered\r\n";
    const QString stations = "Form PCRAF, Work Stations allocation factor(s) not entered\r\n";
    struct Case
    {
        const char* name;
        // Ledger rows as fund, goal, function, object, amount.
        std::vector<std::array<const char*, 5>> ledger;
        std::vector<std::pair<const char*, const char*>> elements;
        // The expected message lines, in the order teachers, classrooms, pupils, stations; empty
        // for a pass.
        QString listed;
    };
    // Goal 0000 function 2150 and goal 9000 function 2420 both need teacher factors but are listed
    // once. Entering the 2700 factor clears the need for it. The data processing total must equal
    // the ledger exactly: 249.9999 against 250 still lists work stations.
    const Case cases[] = {
        {"two teacher groups, one line",
         {{"01", "0000", "2150", "1100", "10"}, {"01", "9000", "2420", "1100", "10"}},
         {},
         teachers},
        {"not undistributed", {{"01", "1110", "2700", "1100", "10"}}, {}, QString()},
        {"factor entered",
         {{"03", "0000", "2700", "1100", "10"}},
         {{"PCRAF.AF.TOTAL.ALLOC.FN2700.FCT", "12"}},
         QString()},
        {"function 3900 counts in 3100", {{"06", "0000", "3900", "5800", "10"}}, {}, teachers},
        {"function 3200 in no group", {{"01", "0000", "3200", "5800", "10"}}, {}, QString()},
        {"object 731A and 731C and fund 11 left out",
         {{"01", "0000", "8100", "731A", "10"},
          {"01", "0000", "8100", "731C", "10"},
          {"11", "0000", "8100", "5800", "10"}},
         {},
         QString()},
        {"data processing equal",
         {{"01", "0000", "7700", "5800", "250"}},
         {{"PCRAF.UNDISTRIBUTED.DP", "250"}},
         QString()},
        {"data processing differs",
         {{"01", "0000", "7700", "5800", "250"}},
         {{"PCRAF.UNDISTRIBUTED.DP", "249.9999"}},
         stations},
        {"all four kinds",
         {{"01", "0000", "3100", "1100", "10"},
          {"01", "0000", "8700", "1100", "10"},
          {"01", "0000", "3600", "1100", "10"},
          {"01", "0000", "7700", "1100", "10"}},
         {},
         teachers + classrooms + pupils + stations},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Resource is always 0000 here; the row supplies fund, goal, function, object and amount.
        for (const auto& row : c.ledger)
            gl(Account(QLatin1String(row[0]), "0000", QLatin1String(row[1]), QLatin1String(row[2]),
                       QLatin1String(row[3])),
               QLatin1String(row[4]));
        for (const auto& [code, value] : c.elements)
            element(QLatin1String(code), QLatin1String(value));
        run({"PCRAF-UNDISTRIBUTED"});
        // The original severity is W; the current severity stays W only when some kind is listed.
        EXPECT_EQ(results("PCRAF-UNDISTRIBUTED"),
                  QStringList{c.listed.isEmpty() ? "*|*|*|W|P" : "*|*|*|W|W"});
        if (!c.listed.isEmpty()) {
            // The listed lines follow the exception header and end with two blank lines.
            EXPECT_TRUE(
                report().contains("(0000 and 9000). \tEXCEPTION\r\n\r\n" + c.listed + "\r\n\r\n"))
                << report().toStdString();
        }
    }
}

// A factor or total that is no number fails its check, fatally and without
// a box, naming the element and its value; the next check still runs.
TEST_P(ProgramCostChecksTest, FactorThatIsNoNumberFailsTheCheck)
{
    // No fresh call: both values go into the fixture's starting data set.
    element("PCRAF.AF.TOTAL.ALLOC.FN8700.FCT", "twelve");
    element("PCR.TOTAL.PRG.TOTAL.GF", "n/a");
    run({"PCR-GF-EXPENDITURES", "PCRAF-UNDISTRIBUTED"});
    EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
    EXPECT_TRUE(report().contains("PCR.TOTAL.PRG.TOTAL.GF holds \"n/a\", which is not a number"))
        << report().toStdString();
    EXPECT_TRUE(report().contains(
        "PCRAF.AF.TOTAL.ALLOC.FN8700.FCT holds \"twelve\", which is not a number"))
        << report().toStdString();
    // One log row per check shows the fatal value stopped neither the first check from logging nor
    // the second from running.
    EXPECT_EQ(logRows().size(), 2);
}

} // namespace wexo::review::test
