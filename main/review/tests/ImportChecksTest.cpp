// The IMPORT-phase checks on a small ledger and Validation table of LEA
// 12345, run through the engine's dispatcher.
#include "ReviewFixture.h"
#include "platform/ui/ScopedDialogScript.h"

namespace wexo::review::test {

namespace {

// Fiscal years of the data sets: gl() defaults to the budget year, element() to the actuals year.
const QString Budget = QStringLiteral("2003");
const QString Actuals = QStringLiteral("2002");

} // namespace

class ImportChecksTest : public ReviewTest
{
public:
    void SetUp() override
    {
        ReviewTest::SetUp();
        // A skipped base fixture has no database, so nothing may be deleted.
        if (IsSkipped())
            return;
        // Each test starts with no valid codes, no state ledger and no check catalogue rows, so a
        // code is invalid unless a test declares it.
        for (const char* table : {"VALIDATION", "STATEGL", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
    }

    // A valid code (second element "0000") or pair of LEA type "D"; empty
    // bounds are null.
    void valid(const QString& type, const QString& element1,
               const QString& element2 = QStringLiteral("0000"), const QString& begin = {},
               const QString& end = {})
    {
        // An empty bound becomes SQL null; any other year goes into the insert unquoted.
        const auto bound = [](const QString& year) {
            return year.isEmpty() ? QStringLiteral("null") : year;
        };
        // Every row is for LEA type 'D', with an empty name and code group.
        database->execute(
            database->sql(QStringLiteral("insert into WEXO.VALIDATION (leatype, "
                                         "validationtype, element1, element2, name, "
                                         "codegroup, beginuse, enduse) values ('D', '%1', "
                                         "'%2', '%3', '', '', %4, %5)")
                              .arg(type, element1, element2, bound(begin), bound(end))));
    }

    // A ledger row of the budget column of BD1 (or the given data set).
    void gl(const QString& account, const QString& value, const QString& colCode = "BB",
            const QString& fiscalYear = Budget, const QString& period = "BD1")
    {
        addLedger(fiscalYear, period, colCode, account, value);
    }

    // A state-ledger row of the prior actuals year (2001, period A, "BA").
    void stateGL(const QString& fund, const QString& object, const QString& value)
    {
        // Resource, goal and function are always 0000 and the project year 0; the value is
        // inserted unquoted.
        const QString account = Account(fund, "0000", "0000", "0000", object);
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.STATEGL (leaid, fiscalyear, period, ColCode, "
                           "account, fundCODE, resourceCODE, projectyear, goalCODE, functionCODE, "
                           "objectCODE, valueDATA) values ('12345', 2001, 'A', 'BA', '%1', '%2', "
                           "'0000', '0', '0000', '0000', '%3', %4)")
                .arg(account, fund, object, value)));
    }

    // A form element's value in period BD1, by default in the estimated actuals column BE of the
    // actuals year.
    void element(const QString& code, const QString& value, const QString& colCode = "BE",
                 const QString& fiscalYear = Actuals)
    {
        addElement(fiscalYear, QStringLiteral("BD1"), colCode, code, value);
    }

    // Runs the IMPORT phase of the given checks, in that order, with the
    // program's own check procedures.
    void run(const QStringList& TRCIDs, ColumnOption column = ColumnOption::Budget)
    {
        runStandardChecks(PhaseOption::Import, TRCIDs, column);
    }

    // Rows read "Parm1|Value1|Value2|Difference", and a null value shows as an empty field, as in
    // "*|||0".
    QStringList values(const QString& TRCID) const
    {
        return rows(QStringLiteral("select Parm1, Value1, Value2, Difference from WEXO.TRCLOG "
                                   "where TRCID = '%1' order by Parm1")
                        .arg(TRCID));
    }

    QString report() const { return engine->report().plainText(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, ImportChecksTest, ::testing::ValuesIn(db::test::allEngines()),
                         EngineName);

// Five single-code checks followed by seven pair checks.
const QStringList CodeChecks{"CHECKFUND",           "CHECKRESOURCE",       "CHECKGOAL",
                             "CHECKFUNCTION",       "CHECKOBJECT",         "CHK-FUNDxGOAL",
                             "CHK-FUNDxFUNCTION",   "CHK-FUNDxOBJECT",     "CHK-FUNDxRESOURCE",
                             "CHK-FUNCTIONxOBJECT", "CHK-RESOURCExOBJECT", "CHK-GOALxFUNCTION"};

// Every code and pair used by the two ledger rows is declared valid, so each check logs exactly
// one row: parms "*|*|*" and result P.
TEST_P(ImportChecksTest, ValidDataPassesEveryCodeCheckOnce)
{
    // Fund codes open from 1998 with no end, and function codes end in 2003; both windows include
    // the budget year.
    for (const char* code : {"01", "13"})
        valid("FU", code, "0000", "1998", {});
    valid("RS", "0000");
    for (const char* code : {"0000", "1110"})
        valid("GO", code);
    for (const char* code : {"0000", "1000"})
        valid("FN", code, "0000", {}, "2003");
    for (const char* code : {"8011", "1100"})
        valid("OB", code);
    valid("FUGO", "01", "0000");
    valid("FUGO", "01", "1110");
    valid("FUFN", "01", "0000");
    valid("FUFN", "01", "1000");
    valid("FUOB", "01", "8011");
    valid("FUOB", "01", "1100");
    valid("FURS", "01", "0000");
    valid("FNOB", "1000", "1100");
    valid("RSOB", "0000", "8011");
    valid("GOFN", "1110", "1000");
    gl(Account("01", "0000", "0000", "0000", "8011"), "100");
    gl(Account("01", "0000", "1110", "1000", "1100"), "100");
    run(CodeChecks);
    for (const QString& TRCID : CodeChecks) {
        SCOPED_TRACE(TRCID.toStdString());
        EXPECT_EQ(results(TRCID).size(), 1);
        EXPECT_TRUE(results(TRCID).value(0).startsWith(QStringLiteral("*|*|*|")));
        EXPECT_TRUE(results(TRCID).value(0).endsWith(QStringLiteral("|P")));
    }
    EXPECT_TRUE(
        report().contains(QStringLiteral("CHECKFUND - (F) - All FUND codes must be valid.")));
}

TEST_P(ImportChecksTest, ValidityWindowOfACode)
{
    struct Case
    {
        const char* begin;
        const char* end;
        bool reported;
    };
    // Fund 14 is reported only when its window excludes 2003: begin 2004, or end 2002. Both bounds
    // are inclusive (2003-2003 passes), and an empty bound is open.
    const Case cases[] = {{"2004", "", true}, {"", "2002", true},  {"2003", "2003", false},
                          {"", "", false},    {"1999", "", false}, {"", "2010", false}};
    gl(Account("14", "0000", "0000", "0000", "8011"), "5");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.begin) + "-" + c.end);
        database->execute(database->sql(QStringLiteral("delete from WEXO.VALIDATION")));
        database->execute(database->sql(QStringLiteral("delete from WEXO.TRC")));
        valid("FU", "14", "0000", c.begin, c.end);
        run({"CHECKFUND"});
        // A failure logs the fund in Parm1, severity F and result F; a pass logs "*" parms and
        // result P.
        EXPECT_EQ(results("CHECKFUND"), QStringList{c.reported ? "14|*|*|F|F" : "*|*|*|F|P"});
        // The report line lists the account, the fund padded to four characters, and the amount
        // right-aligned, ending in CRLF.
        EXPECT_EQ(report().contains(
                      QStringLiteral("14-0000-0-0000-0000-8011\t14  \t            5.00\r\n")),
                  c.reported);
    }
}

TEST_P(ImportChecksTest, SeverityOfEachCodeCheck)
{
    // Nothing is valid: every check reports the row.
    gl(Account("01", "0000", "1110", "1000", "1100"), "100");
    run(CodeChecks);
    // These four checks are warnings; the rest fail with severity F.
    const QStringList warnings{"CHECKRESOURCE", "CHK-FUNDxGOAL", "CHK-FUNDxFUNCTION",
                               "CHK-FUNDxRESOURCE"};
    for (const QString& TRCID : CodeChecks) {
        SCOPED_TRACE(TRCID.toStdString());
        // Resource by object tests only objects 8000-9999.
        if (TRCID == QLatin1String("CHK-RESOURCExOBJECT")) {
            // Object 1100 is outside 8000-9999, so this check passes with its warning severity.
            EXPECT_EQ(results(TRCID), QStringList{"*|*|*|W|P"});
            continue;
        }
        const QString severity = warnings.contains(TRCID) ? "W" : "F";
        ASSERT_EQ(results(TRCID).size(), 1);
        EXPECT_TRUE(results(TRCID)[0].endsWith(severity + "|" + severity));
    }
    // A pair check logs both codes, goal then function.
    EXPECT_EQ(results("CHK-GOALxFUNCTION"), QStringList{"1110|1000|*|F|F"});
    EXPECT_EQ(results("CHECKOBJECT"), QStringList{"1100|*|*|F|F"});
}

TEST_P(ImportChecksTest, ExemptCodesAreNeverReported)
{
    // Objects carrying letters, each in an otherwise plain account.
    for (const char* object : {"979Z", "731A", "731C", "PCRA"})
        gl(Account("01", "0000", "0000", "1000", object), "5000");
    for (const char* goal : {"ADLT", "CHLD", "CAFE"})
        gl(Account("01", "0000", goal, "1000", "1100"), "5000");
    const QStringList checks{"CHECKOBJECT",         "CHK-FUNDxOBJECT", "CHK-FUNCTIONxOBJECT",
                             "CHK-RESOURCExOBJECT", "CHECKGOAL",       "CHK-FUNDxGOAL",
                             "CHK-GOALxFUNCTION"};
    run(checks);
    // No logged row may carry an exempt code in Parm1 or Parm2.
    const QStringList exempt{"979Z", "731A", "731C", "PCRA", "ADLT", "CHLD", "CAFE"};
    for (const QString& TRCID : checks) {
        for (const QString& row : results(TRCID)) {
            const QStringList parms = row.split(u'|');
            EXPECT_FALSE(exempt.contains(parms[0]) || exempt.contains(parms[1]))
                << TRCID.toStdString() << " " << row.toStdString();
        }
    }
    // The rows of the exempt goals still carry object 1100 and the rows of
    // the exempt objects goal 0000: those codes are tested.
    EXPECT_EQ(results("CHECKOBJECT"), QStringList{"1100|*|*|F|F"});
    // The exempt-object rows carry goal 0000, which is not declared valid here, so CHECKGOAL still
    // fails on it.
    EXPECT_EQ(results("CHECKGOAL"), QStringList{"0000|*|*|F|F"});
}

TEST_P(ImportChecksTest, ResourceByObjectTestsOnlyLargeBalanceAndRevenueObjects)
{
    struct Case
    {
        ColumnOption column;
        const char* object;
        const char* amount;
        bool reported;
    };
    // Budget column: object 8011 is reported only beyond 10.00 either way (10.01 and -10.01), 7999
    // is never reported, and 9750 is. In actual-to-date, 9750 and 9795 are not reported, while
    // 9791 and 8011 at 500 are.
    const Case cases[] = {
        {ColumnOption::Budget, "8011", "10", false},
        {ColumnOption::Budget, "8011", "-10", false},
        {ColumnOption::Budget, "8011", "10.01", true},
        {ColumnOption::Budget, "8011", "-10.01", true},
        {ColumnOption::Budget, "7999", "500", false},
        {ColumnOption::Budget, "9750", "500", true},
        {ColumnOption::ActualToDate, "9750", "500", false},
        {ColumnOption::ActualToDate, "9795", "500", false},
        {ColumnOption::ActualToDate, "9791", "500", true},
        {ColumnOption::ActualToDate, "8011", "10", false},
        {ColumnOption::ActualToDate, "8011", "500", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.amount);
        for (const char* table : {"USERGL", "TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        const bool interim = c.column == ColumnOption::ActualToDate;
        // Interim cases use period I1 and column IA, budget cases BD1 and BB; the app period is
        // changed too, so the run reads the same data set.
        app.CurrentPeriod = interim ? QStringLiteral("I1") : QStringLiteral("BD1");
        gl(Account("01", "9999", "0000", "0000", c.object), c.amount, interim ? "IA" : "BB", Budget,
           app.CurrentPeriod);
        run({"CHK-RESOURCExOBJECT"}, c.column);
        // A report logs resource 9999 in Parm1 and the object in Parm2.
        EXPECT_EQ(results("CHK-RESOURCExOBJECT"),
                  QStringList{c.reported ? QStringLiteral("9999|%1|*|W|W").arg(c.object)
                                         : QStringLiteral("*|*|*|W|P")});
    }
}

TEST_P(ImportChecksTest, OneExceptionPerInvalidPairWithItsAccounts)
{
    // Only fund 01 with goal 0000 is valid: goal 1110 under fund 01, and fund 13 with any goal,
    // are invalid pairs.
    valid("FUGO", "01", "0000");
    for (const char* function : {"1000", "3600", "7100"})
        gl(Account("01", "0000", "1110", function, "1100"), "100");
    gl(Account("01", "0000", "0000", "0000", "1100"), "50");
    gl(Account("13", "0000", "0000", "0000", "1100"), "-25.5");
    run({"CHK-FUNDxGOAL"});
    // Three accounts of pair 01/1110 still make one logged exception.
    EXPECT_EQ(results("CHK-FUNDxGOAL"), QStringList({"01|1110|*|W|W", "13|0000|*|W|W"}));
    const QString line = QStringLiteral("01-0000-0-1110-%1-1100\t01\t1110\t          100.00");
    // Under its single exception the report lists every account of the pair, in function order.
    EXPECT_TRUE(report().contains(line.arg("1000") + "\r\n" + line.arg("3600") + "\r\n" +
                                  line.arg("7100") + "\r\n"))
        << report().toStdString();
    // The pairs come in code order: 01 before 13.
    EXPECT_LT(report().indexOf(line.arg("7100")),
              report().indexOf(QStringLiteral("13-0000-0-0000-0000-1100\t13\t0000\t")));
}

// ---- Fund balance equations -------------------------------------------------

TEST_P(ImportChecksTest, PooledGeneralFundBalancesWithinTen)
{
    struct Case
    {
        const char* assets;
        const char* result;
    };
    // Revenue 1000.00 in fund 01, expenditures 600.00 in fund 03, assets in
    // fund 06: balanced when the assets are 400.00 give or take 10.00.
    const Case cases[] = {{"400", "*|*|*|F|P"},
                          {"390", "*|*|*|F|P"},
                          {"410", "*|*|*|F|P"},
                          {"410.01", "01|0000|*|F|F"},
                          {"389.99", "01|0000|*|F|F"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assets);
        for (const char* table : {"USERGL", "TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        gl(Account("01", "0000", "0000", "0000", "8011"), "1000");
        gl(Account("03", "0000", "0000", "1000", "1100"), "600");
        gl(Account("06", "0000", "0000", "0000", "9110"), c.assets);
        run({"BALANCE-FDxRS"});
        EXPECT_EQ(results("BALANCE-FDxRS"), QStringList{c.result});
    }
    // TRCLOG holds the last case, 389.99: Value1 is the 10.01 off-balance, Value2 empty and
    // Difference 0, since replaceInStrings turns the literal into "01|10.01||0".
    EXPECT_EQ(values("BALANCE-FDxRS"), QStringList{"01|10.01|||0"}.replaceInStrings("|||0", "||0"));
    EXPECT_TRUE(report().contains(
        "01\t0000\r\n\tAdj. Beginning Fund Balance (9791,9793,9795)\t            0.00\r\n"
        "plus:\tRevenues (8000-8999)\t        1,000.00\r\n"
        "minus:\tExpenditures (1000-7999)\t          600.00\r\n"
        "minus:\tAssets  (9100-9499)\t          389.99\r\n"
        "plus:\tLiabilities (9500-9699)\t            0.00\r\n"
        "equals: \tZero\t           10.01\r\n"))
        << report().toStdString();
}

TEST_P(ImportChecksTest, EachEquationTestsOnlyItsFunds)
{
    // Every fund holds 50.00 of unbalanced revenue or assets.
    for (const char* fund : {"13", "76", "95", "96", "97"})
        gl(Account(fund, "0000", "0000", "0000", "8011"), "50");
    for (const char* fund : {"76", "95"})
        gl(Account(fund, "0001", "0000", "0000", "9110"), "50");
    gl(Account("96", "0001", "0000", "0000", "9410"), "50");
    gl(Account("97", "0001", "0000", "0000", "9980"), "50");
    // Funds 76 and 95 belong only to the agency equation, 96 and 97 to their group equations, and
    // 13 to the plain one.
    run({"BALANCE-FDxRS", "BALANCE-FDxRS-AGENCY", "BALANCE-FDxRS-GRP96", "BALANCE-FDxRS-GRP97"});
    EXPECT_EQ(results("BALANCE-FDxRS"), QStringList{"13|0000|*|F|F"});
    EXPECT_EQ(results("BALANCE-FDxRS-AGENCY"), QStringList({"76|0001|*|F|F", "95|0001|*|F|F"}));
    EXPECT_EQ(results("BALANCE-FDxRS-GRP96"), QStringList{"96|0001|*|F|F"});
    // In balance: fund 97 resource 0000 (only revenue); out: resource 0001.
    EXPECT_EQ(results("BALANCE-FDxRS-GRP97"), QStringList({"*|*|*|F|P", "97|0001|*|F|F"}));
    // Only the fullest equation carries its total.
    EXPECT_EQ(values("BALANCE-FDxRS-AGENCY"), QStringList({"76|||0", "95|||0"}));
    // The first row of the plain equation carries fund 13's 50.00 of unbalanced revenue in Value1.
    EXPECT_EQ(values("BALANCE-FDxRS").value(0), QStringLiteral("13|50||0"));
}

TEST_P(ImportChecksTest, AccountGroupEquations)
{
    // Fixed assets 1000.00 less depreciation 200.00 equal the investment.
    gl(Account("96", "0000", "0000", "0000", "9410"), "1000");
    gl(Account("96", "0000", "0000", "0000", "9425"), "200");
    // 1000.00 of fixed assets less 200.00 of depreciation equals the 800.00 investment, so group
    // 96 balances.
    gl(Account("96", "0000", "0000", "0000", "9990"), "800");
    // Two balanced debt groups, and one 10.01 off.
    for (const char* resource : {"0000", "0001"}) {
        gl(Account("97", resource, "0000", "0000", "9980"), "500");
        gl(Account("97", resource, "0000", "0000", "9661"), "500");
    }
    // Assets of 10.01 against no liabilities, just beyond the 10.00 tolerance.
    gl(Account("97", "0002", "0000", "0000", "9985"), "10.01");
    run({"BALANCE-FDxRS-GRP96", "BALANCE-FDxRS-GRP97"});
    EXPECT_EQ(results("BALANCE-FDxRS-GRP96"), QStringList{"*|*|*|F|P"});
    EXPECT_EQ(results("BALANCE-FDxRS-GRP97"), QStringList({"*|*|*|F|P", "97|0002|*|F|F"}));
    EXPECT_TRUE(report().contains("97\t0002\r\n            Assets\t           10.01\r\n"
                                  "minus: Liabilities\t            0.00\r\n"
                                  "       equals Zero\t           10.01\r\n"));
}

TEST_P(ImportChecksTest, NoGroupsGiveOnePassEach)
{
    // Only fund 01 has data, so no group equation finds anything to test.
    gl(Account("01", "0000", "0000", "0000", "8011"), "0");
    run({"BALANCE-FDxRS-AGENCY", "BALANCE-FDxRS-GRP96", "BALANCE-FDxRS-GRP97"});
    for (const char* TRCID : {"BALANCE-FDxRS-AGENCY", "BALANCE-FDxRS-GRP96", "BALANCE-FDxRS-GRP97"})
        EXPECT_EQ(results(TRCID), QStringList{"*|*|*|F|P"}) << TRCID;
}

// ---- Prior-year ending and current-year beginning fund balance --------------

TEST_P(ImportChecksTest, PriorYearFundScenarios)
{
    struct Case
    {
        const char* name;
        bool noActuals;
        std::function<void(ImportChecksTest&)> data;
        QStringList results;
        QStringList values;
    };
    // A current-year beginning balance (object 9791, column BE, actuals year); stateGL() supplies
    // the prior year's ending balance as object 979Z.
    const auto cy = [](ImportChecksTest& t, const char* fund, const char* value) {
        t.gl(Account(fund, "0000", "0000", "0000", "9791"), value, "BE", Actuals);
    };
    // Difference is Value1 minus Value2: 25 - 0 = 25, 0 - 500 = -500 and 150 - 160.01 = -10.01.
    // Funds 01, 03 and 06 are pooled under 01, and 8.00 stays within tolerance.
    const Case cases[] = {
        {"equal",
         false,
         [&](ImportChecksTest& t) {
             cy(t, "13", "100");
             t.stateGL("13", "979Z", "100");
         },
         {"*|*|*|F|P"},
         {"*|||0"}},
        {"current only, no state row",
         false,
         [&](ImportChecksTest& t) { cy(t, "14", "25"); },
         {"14|*|*|F|F"},
         {"14|25|0|25"}},
        {"current only within tolerance",
         false,
         [&](ImportChecksTest& t) { cy(t, "14", "8"); },
         {"*|*|*|F|P"},
         {"*|||0"}},
        {"current only, state row of another object",
         false,
         [&](ImportChecksTest& t) {
             cy(t, "14", "25");
             t.stateGL("14", "9110", "3");
         },
         {"*|*|*|F|P"},
         {"*|||0"}},
        {"prior only",
         false,
         [&](ImportChecksTest& t) { t.stateGL("15", "979Z", "500"); },
         {"15|*|*|F|F"},
         {"15|0|500|-500"}},
        {"no actuals",
         true,
         [&](ImportChecksTest& t) {
             // With no actuals, fund 14's current 25.00 is not reported and only the prior-year
             // 500.00 of fund 15 fails.
             cy(t, "14", "25");
             t.stateGL("15", "979Z", "500");
         },
         {"15|*|*|F|F"},
         {"15|0|500|-500"}},
        {"pooled general fund",
         false,
         [&](ImportChecksTest& t) {
             cy(t, "01", "100");
             cy(t, "06", "50");
             t.stateGL("03", "979Z", "160.01");
         },
         {"01|*|*|F|F"},
         {"01|150|160.01|-10.01"}},
        {"fund 09 is left to its own check",
         false,
         [&](ImportChecksTest& t) {
             cy(t, "09", "100");
             t.stateGL("09", "979Z", "50");
         },
         {"*|*|*|F|P"},
         {"*|||0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"USERGL", "STATEGL", "TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        // Set in every case so that no case inherits another's flag.
        app.CurrentNoActuals = c.noActuals;
        // A row of another object, so that the data set has data.
        gl(Account("01", "0000", "0000", "0000", "8011"), "1", "BE", Actuals);
        c.data(*this);
        run({"PY-EFB=CY-BFB"}, ColumnOption::Actual);
        EXPECT_EQ(results("PY-EFB=CY-BFB"), c.results);
        EXPECT_EQ(values("PY-EFB=CY-BFB"), c.values);
    }
}

TEST_P(ImportChecksTest, CharterFundAndOrderOfFunds)
{
    const auto cy = [this](const char* fund, const char* value) {
        gl(Account(fund, "0000", "0000", "0000", "9791"), value, "BE", Actuals);
    };
    cy("09", "100");
    stateGL("09", "979Z", "50");
    stateGL("21", "979Z", "40");
    cy("11", "30");
    // Fund 09 is compared only by the charter check; fund 11 has only a current balance and fund
    // 21 only a prior one.
    run({"PY-EFB=CY-BFB", "CH-PY-EFB=CY-BFB"}, ColumnOption::Actual);
    // Informational results are logged as passed.
    EXPECT_EQ(results("CH-PY-EFB=CY-BFB"), QStringList{"09|*|*|O|P"});
    EXPECT_EQ(values("CH-PY-EFB=CY-BFB"), QStringList{"09|100|50|50"});
    const QString text = report();
    // The report's column headings name the prior and the current fiscal years.
    EXPECT_TRUE(text.contains("\t     2001 / 02\t     2002 / 03\r\n"));
    // Funds are listed in code order, so fund 11 comes before fund 21.
    EXPECT_LT(text.indexOf("11\t           30.00\t"), text.indexOf("21\t           40.00\t"));
}

TEST_P(ImportChecksTest, EmptyPriorYearEndsTheCheckBeforeItBegins)
{
    // In period I1 with projected totals, both procedures are expected to raise a "Type mismatch"
    // message with OK and Cancel buttons.
    app.CurrentPeriod = QStringLiteral("I1");
    (*dialogs)
        ->expectMessage("TRC1D_PYEndingFund_CYBeginningFund_OB9791",
                        ui::TextMatch::contains("Type mismatch"))
        .buttons(ui::Buttons::OkCancel);
    (*dialogs)
        ->expectMessage("TRC1I_PYEndingLongTermDebt_CYBeginLongTermDebt_By_Object",
                        ui::TextMatch::contains("Type mismatch"))
        .buttons(ui::Buttons::OkCancel);
    run({"PY-EFB=CY-BFB", "PY-ELTD=CY-BLTD"}, ColumnOption::ProjectedTotals);
    // Neither check logs any row after that message.
    EXPECT_TRUE(results("PY-EFB=CY-BFB").isEmpty());
    EXPECT_TRUE(results("PY-ELTD=CY-BLTD").isEmpty());
}

// ---- Capital assets and long-term debt by object ----------------------------

TEST_P(ImportChecksTest, ObjectBalancesAgainstTheForms)
{
    struct Case
    {
        const char* name;
        std::function<void(ImportChecksTest&)> data;
        bool noActuals;
        QStringList assets;
        QStringList debt;
    };
    // Worked cases: 1000 state against 900 form gives 100. For 9440 the two elements add up to
    // 990, within 10.00 of 1000, and debt 9661 at -10 is within tolerance too. 9669 and 9661 each
    // end up 10.01 off.
    const Case cases[] = {
        {"ending above beginning",
         [](ImportChecksTest& t) {
             t.stateGL("96", "9410", "1000");
             t.element("ASSET.GOV.LAND.9410.BEG.BAL", "900");
         },
         false,
         {"9410|1000|900|100"},
         {"*|||0"}},
        {"both elements within tolerance",
         [](ImportChecksTest& t) {
             t.stateGL("96", "9440", "1000");
             t.element("ASSET.GOV.EQUIP.9440.BEG.BAL", "600");
             t.element("ASSET.BTYPE.EQUIP.9440.BEG.BAL", "390");
             t.stateGL("97", "9661", "-10");
         },
         false,
         {"*|||0"},
         {"*|||0"}},
        {"just outside the tolerance, two objects",
         [](ImportChecksTest& t) {
             t.stateGL("97", "9669", "10.01");
             t.element("DEBT.BTYPE.GO.BONDS.9661.BEG.BAL", "10.01");
         },
         false,
         {"*|||0"},
         {"9661|0|10.01|-10.01", "9669|10.01|0|10.01"}},
        {"other funds and object 9663 never count",
         [](ImportChecksTest& t) {
             t.stateGL("01", "9410", "1000");
             t.stateGL("97", "9663", "1000");
         },
         false,
         {"*|||0"},
         {"*|||0"}},
        {"no actuals writes no pass",
         [](ImportChecksTest& t) { t.stateGL("96", "9450", "20"); },
         true,
         {"9450|20|0|20"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"STATEGL", "USERELEMENT", "TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        app.CurrentNoActuals = c.noActuals;
        gl(Account("01", "0000", "0000", "0000", "8011"), "1", "BE", Actuals);
        c.data(*this);
        run({"PY-ECA=CY-BCA", "PY-ELTD=CY-BLTD"}, ColumnOption::Actual);
        EXPECT_EQ(values("PY-ECA=CY-BCA"), c.assets);
        EXPECT_EQ(values("PY-ELTD=CY-BLTD"), c.debt);
        // The ledger is emptied after each case because the clearing at the top of the loop leaves
        // it alone.
        database->execute(database->sql(QStringLiteral("delete from WEXO.USERGL")));
    }
    // Either the report shows both year headings, or the debt check does not appear in it at all.
    EXPECT_TRUE(report().contains("\t     2001/02\t     2002 / 03\r\n") ||
                !report().contains("PY-ELTD=CY-BLTD - (F)"));
}

// A beginning balance typed as text fails the comparison closed, keyed by
// its element, instead of counting as 0.
TEST_P(ImportChecksTest, BeginningBalanceThatIsNoNumberFailsTheCheck)
{
    struct Case
    {
        const char* TRCID;
        const char* element;
    };
    const Case cases[] = {
        {"PY-ECA=CY-BCA", "ASSET.BTYPE.WIP.9450.BEG.BAL"},
        {"PY-ELTD=CY-BLTD", "DEBT.GOV.COPS.9666.BEG.BAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.TRCID);
        for (const char* table : {"STATEGL", "USERELEMENT", "TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        gl(Account("01", "0000", "0000", "0000", "8011"), "1", "BE", Actuals);
        // A text value where a number is expected.
        element(QLatin1String(c.element), "nine hundred");
        run({QLatin1String(c.TRCID)}, ColumnOption::Actual);
        // The dialog script must report everything it holds as consumed.
        EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
        // The failure is keyed by the element name in Parm1.
        EXPECT_EQ(results(QLatin1String(c.TRCID)),
                  QStringList{QLatin1String(c.element) + QStringLiteral("|*|*|F|F")});
        database->execute(database->sql(QStringLiteral("delete from WEXO.USERGL")));
    }
}

TEST_P(ImportChecksTest, BudgetColumnComparesWithThePriorYearColumn)
{
    // The budget of 2003 against the estimated actuals of 2002 in the same
    // period.
    gl(Account("96", "0000", "0000", "0000", "9410"), "700", "BE", Actuals);
    // A budget-column row, so the run's data set has data.
    gl(Account("01", "0000", "0000", "0000", "8011"), "1");
    element("ASSET.GOV.LAND.9410.BEG.BAL", "650", "BB", Budget);
    run({"PY-ECA=CY-BCA"});
    // Value1 is the prior year's 700.00 ending balance, Value2 the 650.00 form beginning balance,
    // giving a difference of 50.
    EXPECT_EQ(values("PY-ECA=CY-BCA"), QStringList{"9410|700|650|50"});
}

// A budget's beginning balances are the estimated actuals' ending balances of
// the same period, not the state ledger's: a carried balance passes, one that
// differs is compared with its own prior-year figure, never with zero.
TEST_P(ImportChecksTest, BudgetBeginningBalancesAgainstTheEstimatedActuals)
{
    const auto balance = [this](const char* fund, const char* object, const char* value,
                                const char* colCode, const QString& year) {
        gl(Account(fund, "0000", "0000", "0000", object), value, colCode, year);
    };
    // Fund 01 carries 8000 from the actuals' ending balance into the budget's beginning balance,
    // so it passes.
    balance("01", "979Z", "8000", "BE", Actuals);
    balance("13", "979Z", "1200", "BE", Actuals);
    balance("01", "9791", "8000", "BB", Budget);
    // Fund 13 begins its budget at 1000 against 1200 in the estimated actuals.
    balance("13", "9791", "1000", "BB", Budget);
    // The state ledger's prior actuals year has no say in the budget.
    stateGL("13", "979Z", "1000");
    run({"PY-EFB=CY-BFB"});
    EXPECT_EQ(results("PY-EFB=CY-BFB"), QStringList{"13|*|*|F|F"});
    // Value1 is the budget's 1000 beginning balance, Value2 the 1200 estimated actuals ending
    // balance: 1000 - 1200 = -200.
    EXPECT_EQ(values("PY-EFB=CY-BFB"), QStringList{"13|1000|1200|-200"});
}

} // namespace wexo::review::test
