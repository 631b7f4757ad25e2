// The attendance checks of correctional and community day programs, run
// through the engine's dispatcher on the actuals column of period A.
#include "ActualsChecksTest.h"

namespace wexo::review::test {

namespace {

// The checks each AdaTable run starts, in the order in which their joined results are compared
// with a case's expected list.
const QStringList AllChecks{"CORR-ADA", "CORR-NO-ADA", "DAY-ADA", "DAY-NO-ADA"};

} // namespace

// Adds nothing to ActualsChecksTest; the class exists so that the suite below can be instantiated
// once for each database engine.
class AttendanceChecksTest : public ActualsChecksTest
{
};

INSTANTIATE_TEST_SUITE_P(Engines, AttendanceChecksTest, ::testing::ValuesIn(db::test::allEngines()),
                         EngineName);

// Which ADA elements each LEA type reads, when ADA counts as reported, and
// what the form's stamp and the program's ledger rows then decide.
TEST_P(AttendanceChecksTest, AdaTable)
{
    // One LEA type, with the element values and program ledger rows written before the run, and
    // the four results the run must give.
    struct Case
    {
        const char* name;
        const char* leaType;
        // Pairs of element code and value. The "rows without ADA" case shows that "0", "0.00" and
        // " " leave a program without reported ADA, while "-1" counts as reported.
        std::vector<std::pair<const char*, const char*>> elements;
        // Non-zero ledger rows of the program.
        bool corrRows;
        bool dayRows;
        // Results: CORR-ADA, CORR-NO-ADA, DAY-ADA, DAY-NO-ADA.
        QStringList expected;
    };
    // In each expected row the last two fields are severity and status: the ADA checks are fatal
    // (F) and the no-ADA checks are warnings (W). A failing no-ADA row is keyed by the program's
    // resource and goal, e.g. "6015|4620|*|W|W", while a pass keeps "*" keys.
    const Case cases[] = {
        {"nothing", "D", {}, false, false, {"*|*|*|F|P", "*|*|*|W|P", "*|*|*|F|P", "*|*|*|W|P"}},
        {"rows without ADA",
         "D",
         {{"A.CORRECTIONAL.AN", "0"}, {"A.GE.DAY.EL.AN", "0.00"}, {"A.GE.DAY.HS.AN", " "}},
         true,
         true,
         {"*|*|*|F|P", "6015|4620|*|W|W", "*|*|*|F|P", "2430|3550|*|W|W"}},
        {"negative ADA is reported",
         "D",
         {{"A.CORRECTIONAL.AN", "-1"}, {"A.GE.DAY.HS.AN", "-1"}},
         true,
         true,
         {"*|*|*|F|F", "*|*|*|W|P", "*|*|*|F|F", "*|*|*|W|P"}},
        {"ADA and stamps",
         "D",
         {{"A.CORRECTIONAL.AN", "3"},
          {"CORR.DATETIME.LAST.SAVED", "x"},
          {"A.GE.DAY.EL.AN", "4"},
          {"DAY.DATETIME.LAST.SAVED", "x"}},
         false,
         false,
         {"*|*|*|F|P", "*|*|*|W|P", "*|*|*|F|P", "*|*|*|W|P"}},
        {"district reads its own day lines",
         "D",
         {{"A.COMMUNITY.DAY.EL.AN", "4"}},
         false,
         true,
         {"*|*|*|F|P", "*|*|*|W|P", "*|*|*|F|P", "2430|3550|*|W|W"}},
        {"county office reads the community lines",
         "C",
         {{"A.COMMUNITY.DAY.HS.AN", "4"}, {"A.GE.DAY.EL.AN", "4"}},
         false,
         true,
         {"*|*|*|F|P", "*|*|*|W|P", "*|*|*|F|F", "*|*|*|W|P"}},
        {"JPA: day ADA never reported, no-ADA reads the community lines",
         "J",
         {{"A.GE.DAY.EL.AN", "4"}, {"A.COMMUNITY.DAY.EL.AN", "4"}, {"A.CORRECTIONAL.AN", "2"}},
         true,
         true,
         {"*|*|*|F|F", "*|*|*|W|P", "*|*|*|F|P", "*|*|*|W|P"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        for (const auto& [code, value] : c.elements)
            element(QLatin1String(code), QLatin1String(value));
        // Writes 250 in fund 01 on resource 6015, goal 4620, which is the correctional key a
        // failing CORR-NO-ADA reports.
        if (c.corrRows)
            gl(Account("01", "6015", "4620", "1000", "1100"), "250");
        // Writes the same amount on resource 2430, goal 3550, which is the community day key of
        // DAY-NO-ADA.
        if (c.dayRows)
            gl(Account("01", "2430", "3550", "1000", "1100"), "250");
        // The LEA type decides which ADA lines are read. With "C" the community lines count and
        // A.GE.DAY.EL.AN does not; with "J" DAY-ADA passes even with ADA on both day lines.
        run(AllChecks, QLatin1String(c.leaType));
        QStringList actual;
        // A check may log several rows, so joining them with commas gives one string per check, in
        // AllChecks order.
        for (const QString& TRCID : AllChecks)
            actual << results(TRCID).join(u',');
        EXPECT_EQ(actual, c.expected);
    }
}

// An ADA typed as text fails the check whose result depends on it, closed,
// instead of counting as no ADA. A no-ADA check depends on the ADA only
// when the program has ledger rows, and not on a line that is not a number
// when another line reports ADA.
TEST_P(AttendanceChecksTest, AdaThatIsNoNumberFailsTheCheckThatNeedsIt)
{
    struct Case
    {
        const char* TRCID;
        const char* leaType;
        // The ADA line that is given the text "forty".
        const char* element;
        const char* account;  // a ledger row of the program, or none
        const char* otherAda; // the other ADA line of the program, or none
        bool fails;
    };
    // Resource codes of the two programs. The ledger row's goal is picked from them below: 3550
    // for the day resource and 4620 otherwise.
    const char* corr = "6015";
    const char* day = "2430";
    const Case cases[] = {
        {"CORR-ADA", "D", "A.CORRECTIONAL.AN", nullptr, nullptr, true},
        {"CORR-NO-ADA", "D", "A.CORRECTIONAL.AN", corr, nullptr, true},
        {"CORR-NO-ADA", "D", "A.CORRECTIONAL.AN", nullptr, nullptr, false},
        {"DAY-ADA", "D", "A.GE.DAY.HS.AN", nullptr, nullptr, true},
        {"DAY-NO-ADA", "J", "A.COMMUNITY.DAY.EL.AN", day, nullptr, true},
        {"DAY-NO-ADA", "D", "A.GE.DAY.EL.AN", nullptr, nullptr, false},
        {"DAY-NO-ADA", "D", "A.GE.DAY.EL.AN", day, "A.GE.DAY.HS.AN", false},
    };
    const QString text = QStringLiteral("forty");
    for (const Case& c : cases) {
        // The same check appears in several cases, so the trace also marks whether ledger rows and
        // another ADA line were added.
        SCOPED_TRACE(std::string(c.TRCID) + " " + c.element + (c.account ? " with rows" : "") +
                     (c.otherAda ? " and ADA" : ""));
        fresh();
        element(QLatin1String(c.element), text);
        // The other line gets "3", a readable ADA, so the check can be decided without the text
        // line.
        if (c.otherAda)
            element(QLatin1String(c.otherAda), QStringLiteral("3"));
        if (c.account) {
            const bool isDay = QLatin1String(c.account) == QLatin1String(day);
            gl(Account("01", c.account, isDay ? "3550" : "4620", "1000", "1100"), "250");
        }
        // Only the case's own check runs, under its LEA type, so no other check can cause a
        // failure.
        run({QLatin1String(c.TRCID)}, QLatin1String(c.leaType));
        if (c.fails) {
            // The fixture's expectUnreadable is given the check, the element and the text that the
            // failure must name.
            expectUnreadable(QLatin1String(c.TRCID), QLatin1String(c.element), text);
        } else {
            // Passing cases keep the check's own severity with status P: W for the two no-ADA
            // checks and F for the ADA checks.
            const QString severity = QLatin1String(c.TRCID).endsWith(QLatin1String("NO-ADA"))
                                         ? QStringLiteral("W")
                                         : QStringLiteral("F");
            EXPECT_EQ(results(QLatin1String(c.TRCID)),
                      QStringList{QStringLiteral("*|*|*|") + severity + QStringLiteral("|P")});
        }
    }
}

TEST_P(AttendanceChecksTest, ExemptLEAPassesWithoutReading)
{
    // 10074 is the LEA under review; it is inserted below with LEA type 'D' and district type
    // '54'.
    app.CurrentLEA = QStringLiteral("10074");
    database->execute(database->sql(QStringLiteral(
        "insert into WEXO.LEA (LEAID, Name, CCode, LEAType, DistrictType) values ('10074', "
        "'Exempt District', '10', 'D', '54')")));
    // A 900 ledger row on the correctional key 6015/4620 in period A, column BA, with no ADA
    // element. Reading it would give CORR-NO-ADA a warning, yet the expected result is a pass.
    database->execute(database->sql(QStringLiteral(
        "insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account, fundCODE, "
        "resourceCODE, projectyear, goalCODE, functionCODE, objectCODE, valueDATA, importflag) "
        "values ('10074', 2002, 'A', 'BA', '0160150462010001100', '01', '6015', '0', '4620', "
        "'1000', '1100', 900, 'Y')")));
    // Emptying the catalogue leaves only the two entries added below.
    database->execute(database->sql(QStringLiteral("delete from WEXO.TRC")));
    // A check ahead of it takes the element table away once the run has
    // stored its data set's verdict as not valid: even an element read of
    // the exempt LEA would then fail.
    CheckCatalogue checks = CheckCatalogue::standard();
    // A custom supplemental check whose only work is dropping the element table.
    checks.add(ReviewPhase::Supp, QStringLiteral("AA-DROP-ELEMENTS"),
               {QStringLiteral("TRC_AADropElements"), [this](ReviewEngine&) {
                    database->execute(database->sql(QStringLiteral("drop table WEXO.USERELEMENT")));
                }});
    // Sequence 0 places the dropping check before CORR-NO-ADA, which has sequence 1 in the same
    // phase 3.
    addCatalogue("AA-DROP-ELEMENTS", 3, 0, "A", "BA");
    addCatalogue("CORR-NO-ADA", 3, 1, "A", "BA");
    // The new engine is built after the catalogue rows exist and is handed the custom check list.
    engine = std::make_unique<ReviewEngine>(app, *db, *utils);
    engine->setCatalogue(checks);
    engine->options().phase = PhaseOption::Supplemental;
    engine->options().column = ColumnOption::Actual;
    // The run's end cannot store the data set's verdict.
    (*dialogs)->expectMessage(ui::TextMatch::exact("Database Error in Execute"),
                              ui::TextMatch::any());
    // The run still completes despite the database error at its end.
    ASSERT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    // Only CORR-NO-ADA is logged for this LEA, as passed; the dropping check leaves no row.
    EXPECT_EQ(rows("select TRCID, CurrentSeverity from WEXO.TRCLOG where leaid = '10074'"),
              QStringList{"CORR-NO-ADA|P"});
}

TEST_P(AttendanceChecksTest, DayAdaOneExceptionPerReportedLine)
{
    struct Case
    {
        const char* leaType;
        std::vector<std::pair<const char*, const char*>> elements;
        QStringList lines;
    };
    // Values are right-aligned to six characters after the tab ("  12.5", "     7"), and a longer
    // value such as 1234567.25 is printed whole. The Form A line cited depends on the element and
    // the LEA type: 1.g. and 4.e. for a district, 21 for a county office.
    const Case cases[] = {
        {"D",
         {{"A.GE.DAY.EL.AN", "12.5"}, {"A.GE.DAY.HS.AN", "1234567.25"}},
         {"   Community Day Schools ADA (Form A, Line 1.g.)\t  12.5\r\n",
          "   Community Day Schools ADA (Form A, Line 4.e.)\t1234567.25\r\n"}},
        {"D",
         {{"A.GE.DAY.HS.AN", "7"}},
         {"   Community Day Schools ADA (Form A, Line 4.e.)\t     7\r\n"}},
        {"C",
         {{"A.COMMUNITY.DAY.HS.AN", "7"}},
         {"   Community Day Schools ADA (Form A, Line 21)\t     7\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(u' ').toStdString());
        fresh();
        for (const auto& [code, value] : c.elements)
            element(QLatin1String(code), QLatin1String(value));
        run({"DAY-ADA"}, QLatin1String(c.leaType));
        EXPECT_EQ(results("DAY-ADA"), QStringList{"*|*|*|F|F"});
        // Each line must be found after the previous match, which proves both that it is printed
        // and that the lines come in order. A missing line gives -1 and fails the comparison.
        qsizetype from = 0;
        for (const QString& line : c.lines) {
            const qsizetype at = report().indexOf(line, from);
            EXPECT_GT(at, from) << line.toStdString() << report().toStdString();
            from = at;
        }
    }
    fresh();
    element("A.CORRECTIONAL.AN", "2");
    run({"CORR-ADA"}, "C");
    EXPECT_TRUE(report().contains(
        "CORR-ADA - (F) - The Education of Adults in County Correctional Facilities form (Form "
        "CORR) has not been completed. Because Adults in Correctional Facilities ADA has been "
        "reported in Form A, general ledger data for Adults in Correctional Facilities (Resource "
        "6015, Goal 4620) must be provided and Form CORR must be completed. Incomplete or "
        "incorrect data may impact subsequent apportionments. \tEXCEPTION\r\n\r\n"
        "   Adults in Correctional Facilities ADA (Form A, Line 18)\t     2\r\n"))
        << report().toStdString();
}

TEST_P(AttendanceChecksTest, NoAdaListsEveryNonZeroRowInAccountOrder)
{
    // Fund 13 still counts: this row is listed after the fund 01 rows.
    gl(Account("13", "2430", "3550", "1000", "1100"), "300");
    gl(Account("01", "2430", "3550", "1000", "1100"), "-300");
    // Rows of zero are left out of the listing.
    gl(Account("01", "2430", "3550", "1000", "2100"), "0");
    gl(Account("01", "2430", "3550", "2700", "4300"), "12.5");
    // Goal 1110 is outside the program, so its 99 is not listed.
    gl(Account("01", "2430", "1110", "1000", "1100"), "99");
    addExplanation(Year, "A", "BA", "DAY-NO-ADA", "2430", "Program closed in June.");
    // The explanation's second key must equal goal 3550 to match the exception's resource and
    // goal. When it matches, the status becomes E and the explanation follows the first listed
    // row.
    database->execute(database->sql(QStringLiteral("update WEXO.EXPLANATION set Parm2 = '3550'")));
    run({"DAY-NO-ADA"});
    EXPECT_EQ(results("DAY-NO-ADA"), QStringList{"2430|3550|*|W|E"});
    EXPECT_TRUE(report().contains(
        "DAY-NO-ADA - (W) - The Community Day Schools general ledger data exists with no "
        "supporting ADA. Because Community Day Schools ADA has not been reported in Form A, Line "
        "1.g. or 4.e., general ledger data for Community Day Schools (Resource 2430, Goal 3550) "
        "should not be reported.\tEXCEPTION\r\n\r\n"
        "         ACCOUNT\r\nFD - RS -PY- GO - FN - OB \t     AMOUNT_____\r\n"
        "01-2430-0-3550-1000-1100\t         -300.00\r\nExplanation:Program closed in "
        "June.\r\n\r\n"
        "01-2430-0-3550-2700-4300\t           12.50\t\r\n"
        "13-2430-0-3550-1000-1100\t          300.00\t\r\n"))
        << report().toStdString();
    // The log names the two keys Resource and Goal.
    EXPECT_EQ(rows("select Parm1Description, Parm2Description from WEXO.TRCLOG"),
              QStringList{"Resource|Goal"});
}

} // namespace wexo::review::test
