// The paired-group agreement checks of the GL phase on small ledgers of LEA
// 12345, run through the engine's dispatcher with the program's checks.
#include "ReviewFixture.h"

namespace wexo::review::test {

namespace {

const QString InterfundTRCID = QStringLiteral("INTERFD-IN-OUT");
const QString DueTRCID = QStringLiteral("DUE-FROM-DUE-TO");
const QString PersTRCID = QStringLiteral("PERS-REDUCTION");

// An amount as its 16-character report column.
QString Column(const char* text)
{
    // For example, Column("40.00") is 11 spaces, then 40.00. rightJustified does not truncate
    // here, so a longer text stays whole.
    return QString::fromLatin1(text).rightJustified(16, u' ');
}

// In the interfund listing, sixteen hyphens fill the column in which a row has no amount.
const QString Hyphens(16, u'-');

} // namespace

class PairedGroupChecksTest : public ReviewTest
{
public:
    // A ledger row of fund and object in the data set of the period: the
    // budget of BD1 and A, the actuals to date of an interim period.
    void gl(const char* fund, const char* object, const QString& value,
            const char* resource = "0000")
    {
        // Interim periods use IA and every other period uses BB. run picks ActualToDate or Budget
        // by the same test, so the two stay in step.
        const bool interim = app.CurrentPeriod.startsWith(u'I');
        // The account is built from the fund, the resource, two 0000 fields and the object.
        addLedger(QStringLiteral("2003"), app.CurrentPeriod,
                  interim ? QStringLiteral("IA") : QStringLiteral("BB"),
                  Account(QLatin1String(fund), QLatin1String(resource), QStringLiteral("0000"),
                          QStringLiteral("0000"), QLatin1String(object)),
                  value);
    }

    // Empties the ledger, the results and the catalogue for the next case.
    void clearRun()
    {
        // Explanations are not cleared; the tests that add one run a single case.
        for (const char* table : {"USERGL", "TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
    }

    // Runs the GL phase of the given checks, in that order.
    void run(const QStringList& TRCIDs)
    {
        // Interim periods read actuals to date; all others read the budget, matching the column gl
        // writes to.
        runStandardChecks(PhaseOption::GeneralLedger, TRCIDs,
                          app.CurrentPeriod.startsWith(u'I') ? ColumnOption::ActualToDate
                                                             : ColumnOption::Budget);
    }

    // The results of a check as "Parm1|Parm2|Parm3|original|current|Value1|
    // Value2|Difference".
    QStringList loggedResults(const QString& TRCID) const
    {
        // Rows are ordered by Parm1, so a check with several rows compares in a fixed order.
        return rows(QStringLiteral("select Parm1, Parm2, Parm3, OriginalSeverity, "
                                   "CurrentSeverity, Value1, Value2, Difference from WEXO.TRCLOG "
                                   "where TRCID = '%1' order by Parm1")
                        .arg(TRCID));
    }

    QString report() const { return engine->report().plainText(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, PairedGroupChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// For a difference d, group A holds 100 + d and group B holds 100. Within plus or minus 10, every
// check passes with Difference 0 and no values. At 10.0001 each check fails: Interfund logs no
// values, Due logs A|B|A-B, and PERS, a warning, logs transfer|expenditures|transfer-expenditures.
TEST_P(PairedGroupChecksTest, AgreementWithinTenPassesWithoutListing)
{
    struct Case
    {
        const char* difference;
        QStringList interfund;
        QStringList due;
        QStringList pers;
    };
    // Group A holds 100 plus the difference, group B 100 (PERS: the
    // expenditures hold it, the transfer 100).
    const Case cases[] = {
        {"10", {"*|*|*|F|P|||0"}, {"*|*|*|F|P|||0"}, {"*|*|*|W|P|||0"}},
        {"-10", {"*|*|*|F|P|||0"}, {"*|*|*|F|P|||0"}, {"*|*|*|W|P|||0"}},
        {"0", {"*|*|*|F|P|||0"}, {"*|*|*|F|P|||0"}, {"*|*|*|W|P|||0"}},
        {"10.0001",
         {"*|*|*|F|F|||0"},
         {"*|*|*|F|F|110.0001|100|10.0001"},
         {"*|*|*|W|W|100|110.0001|-10.0001"}},
        {"-10.0001",
         {"*|*|*|F|F|||0"},
         {"*|*|*|F|F|89.9999|100|-10.0001"},
         {"*|*|*|W|W|100|89.9999|10.0001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difference);
        clearRun();
        // The sum is done in Currency, so "-10.0001" gives exactly 89.9999.
        const QString a =
            (Currency::fromInteger(100) + Currency::parse(QString::fromLatin1(c.difference)))
                .toString();
        // Interfund: 8910 in fund 01 against 7610 in fund 13.
        gl("01", "8910", a);
        gl("13", "7610", "100");
        // Due: 9310 in fund 01 against 9610 in fund 13.
        gl("01", "9310", a);
        gl("13", "9610", "100");
        // PERS: expenditures 3801 in fund 13 against the transfer 8092 in fund 01.
        gl("13", "3801", a);
        gl("01", "8092", "100");
        run({InterfundTRCID, DueTRCID, PersTRCID});
        EXPECT_EQ(loggedResults(InterfundTRCID), c.interfund);
        EXPECT_EQ(loggedResults(DueTRCID), c.due);
        EXPECT_EQ(loggedResults(PersTRCID), c.pers);
    }
}

// Object 8011 belongs to no group, so each check passes and prints its rule with its object
// ranges.
TEST_P(PairedGroupChecksTest, PassedLinesNameTheRule)
{
    gl("01", "8011", "500");
    run({InterfundTRCID, DueTRCID, PersTRCID});
    const QString text = report();
    for (const char* line :
         {"INTERFD-IN-OUT - (F) - Interfund Transfers In (8910-8929) must equal Interfund "
          "Transfers Out (7610-7629).\tPASSED\r\n",
          "DUE-FROM-DUE-TO - (F) - Due From Other Funds (9310) must equal Due To Other Funds "
          "(9610).\tPASSED\r\n",
          "PERS-REDUCTION - (W) - PERS Reduction Transfer (8092) in the General Fund must equal "
          "PERS Reduction, certificated and classified positions (3801-3802) in all "
          "funds.\tPASSED\r\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("EXCEPTION")));
}

// Rows sum by fund and object: 60 and 40 in fund 01 object 8915 make one 100.00 line. Lines go by
// fund, then object, each amount in its group's column with hyphens in the other. Totals are 1000
// + 100 = 1,100.00 in and 40 + 30 = 70.00 out, a difference of 1,030.00.
TEST_P(PairedGroupChecksTest, TransfersListedInTheirColumnsByFundAndObject)
{
    gl("13", "8910", "1000");
    gl("01", "8915", "60");
    gl("01", "8915", "40", "1100");
    gl("01", "7620", "40");
    gl("13", "7610", "30");
    // Neither group: not listed.
    gl("01", "8011", "5000");
    // 7630 and 8930 fall just past the 7610-7629 and 8910-8929 ranges the rule names.
    gl("01", "7630", "25");
    gl("01", "8930", "25");
    // A fatal result is never explained.
    addExplanation("2003", "BD1", "BB", InterfundTRCID, "*", "Transfers are booked in July.");
    run({InterfundTRCID});
    const QString block =
        "INTERFD-IN-OUT - (F) - Interfund Transfers In do not equal Interfund Transfers Out. "
        "\tEXCEPTION\r\n\r\n"
        "FUND\tOBJECT\t  INTERFUND IN__\t INTERFUND OUT__\r\n"
        "01\t7620\t" +
        Hyphens + "\t" + Column("40.00") + "\r\n01\t8915\t" + Column("100.00") + "\t" + Hyphens +
        "\r\n13\t7610\t" + Hyphens + "\t" + Column("30.00") + "\r\n13\t8910\t" +
        Column("1,000.00") + "\t" + Hyphens + "\r\n\r\nTOTALS\t\t" + Column("1,100.00") + "\t" +
        Column("70.00") + "\t\r\nDIFFERENCE:\t\t" + Column("1,030.00") + "\r\n\r\n";
    EXPECT_TRUE(report().contains(block)) << report().toStdString();
    // The listing sets its own tab stops on the report.
    EXPECT_EQ(engine->report().tabStops(), QList<int>({2000, 3440, 5000}));
    // Every row shares one key: the totals row is the one kept.
    EXPECT_EQ(loggedResults(InterfundTRCID), QStringList{"*|*|*|F|F|||0"});
}

// Due lists every fund with 9310 or 9610, showing 0.00 where one object is missing; fund 15's 9110
// is neither. Totals are 500 + 50 = 550 and 200 + 50 = 250, a difference of 300.
TEST_P(PairedGroupChecksTest, DueListsEveryFundWithEitherObject)
{
    gl("01", "9310", "500");
    gl("13", "9610", "200");
    // Its own amounts agree, yet it is listed.
    gl("14", "9310", "50");
    gl("14", "9610", "50");
    gl("15", "9110", "75");
    run({DueTRCID});
    const QString text = report();
    const QString heading =
        "DUE-FROM-DUE-TO - (F) - Due From Other Funds do not equal Due To Other Funds."
        "\tEXCEPTION\r\n\r\nFUND\t    DUE FROM____\t     DUE TO_____\r\n";
    // The index arithmetic below needs the heading to be present, so a missing heading ends the
    // test here.
    ASSERT_TRUE(text.contains(heading)) << text.toStdString();
    const QString totals = "TOTALS\t" + Column("550.00") + "\t" + Column("250.00") +
                           "\t\r\nDifference \t" + Column("300.00") + "\r\n";
    // The fund lines start right after the heading.
    const qsizetype listing = text.indexOf(heading) + heading.size();
    // The funds come in the database's order; each line once, before the
    // totals.
    const QStringList funds{"01\t" + Column("500.00") + "\t" + Column("0.00") + "\r\n",
                            "13\t" + Column("0.00") + "\t" + Column("200.00") + "\r\n",
                            "14\t" + Column("50.00") + "\t" + Column("50.00") + "\r\n"};
    // Takes the text between the heading and the totals and splits it into lines; blank pieces are
    // dropped next.
    QStringList listed = text.mid(listing, text.indexOf(totals) - listing).split("\r\n");
    listed.removeAll(QString());
    // Exactly three fund lines, so fund 15 is not listed and no fund repeats.
    ASSERT_EQ(listed.size(), 3) << text.toStdString();
    for (const QString& line : funds)
        EXPECT_TRUE(listed.contains(line.chopped(2))) << line.toStdString();
    EXPECT_EQ(engine->report().tabStops(), QList<int>({1700, 3400}));
    // Due logs Value1 550, Value2 250 and Difference 300.
    EXPECT_EQ(loggedResults(DueTRCID), QStringList{"*|*|*|F|F|550|250|300"});
}

// The general fund pool (01, 03, 06) of objects 3800-3802 is listed as 01: 100 + 50 + 25 = 175.
// Fund 13 adds 60 for a total of 235, while fund 96 is listed but left out of it. The transfer is
// the pool's 8092, 150 + 50 = 200. The report shows a difference of 35.00, while the log holds 200
// - 235 = -35.
TEST_P(PairedGroupChecksTest, PersPoolsTheGeneralFundAndCountsFundsToNinetyFive)
{
    gl("01", "3801", "100");
    gl("03", "3802", "50");
    gl("06", "3800", "25");
    gl("13", "3801", "60");
    // Listed, but outside the expenditures compared.
    gl("96", "3801", "1000");
    gl("01", "8092", "150");
    gl("06", "8092", "50");
    // Not the general fund's transfer.
    gl("13", "8092", "999");
    run({PersTRCID});
    const QString block =
        "PERS-REDUCTION - (W) - PERS Reduction Transfer does not equal PERS Reduction "
        "expenditures for certificated and classified positions in all funds.\tEXCEPTION\r\n\r\n"
        "FUND\tOBJECT(3800-3802)\r\n"
        "01\t" +
        Column("175.00") + "\r\n13\t" + Column("60.00") + "\t\r\n96\t" + Column("1,000.00") +
        "\t\r\nTOTAL\t" + Column("235.00") + "\r\nFUND 01,OBJECT 8092\t" + Column("200.00") +
        "\r\nDIFFERENCE\t" + Column("35.00") + "\t\r\n\r\n";
    EXPECT_TRUE(report().contains(block)) << report().toStdString();
    EXPECT_EQ(engine->report().tabStops(), QList<int>({3000}));
    // The logged difference is transfer less expenditures.
    EXPECT_EQ(loggedResults(PersTRCID), QStringList{"*|*|*|W|W|200|235|-35"});
}

// With no pool rows, the 01 line reads (NO VALUE) and the log holds 0 for the transfer.
TEST_P(PairedGroupChecksTest, PersListsAnEmptyGeneralFundWithoutValue)
{
    gl("13", "3802", "500");
    run({PersTRCID});
    EXPECT_TRUE(report().contains("FUND\tOBJECT(3800-3802)\r\n01\t" + Column("(NO VALUE)") +
                                  "\r\n13\t" + Column("500.00") + "\t\r\nTOTAL\t"))
        << report().toStdString();
    EXPECT_EQ(loggedResults(PersTRCID), QStringList{"*|*|*|W|W|0|500|-500"});
}

// Each period clears the tables and is set before gl, so the rows go to that period's column. A
// transfer of 500 with no expenditures logs 500|0|500 as a warning each time.
TEST_P(PairedGroupChecksTest, PersIsAWarningInEveryPeriod)
{
    for (const char* period : {"BD1", "A", "I2"}) {
        SCOPED_TRACE(period);
        clearRun();
        app.CurrentPeriod = QLatin1String(period);
        gl("01", "8092", "500");
        run({PersTRCID});
        EXPECT_EQ(loggedResults(PersTRCID), QStringList{"*|*|*|W|W|500|0|500"});
        EXPECT_TRUE(report().contains("PERS-REDUCTION - (W) - "));
    }
}

// Key "*" explains the check, so its current severity becomes E and the log holds 0 - 160 = -160.
TEST_P(PairedGroupChecksTest, PersExplanationCoversTheWholeListing)
{
    gl("01", "3801", "100");
    gl("13", "3801", "60");
    addExplanation("2003", "BD1", "BB", PersTRCID, "*", "Transfer posted after close.");
    run({PersTRCID});
    // Only the first row is looked up; the later rows repeat its status.
    EXPECT_TRUE(report().contains("01\t" + Column("100.00") +
                                  "\r\nExplanation:Transfer posted after close.\r\n\r\n13\t" +
                                  Column("60.00") + "\t\r\nTOTAL\t" + Column("160.00") +
                                  "\r\nFUND 01,OBJECT 8092\t" + Column("0.00") + "\r\n"))
        << report().toStdString();
    EXPECT_EQ(loggedResults(PersTRCID), QStringList{"*|*|*|W|E|0|160|-160"});
}

// The report of all three checks with exceptions, in the order of the
// catalogue.
TEST_P(PairedGroupChecksTest, ReportMatchesItsGoldenText)
{
    gl("01", "8919", "2500.5");
    gl("13", "7619", "-1234567.891");
    gl("01", "9310", "500");
    gl("01", "3801", "100");
    gl("13", "3801", "60");
    gl("01", "8092", "100");
    run({DueTRCID, InterfundTRCID, PersTRCID});
    QString text = report();
    // The run timestamp changes from run to run, so it is masked before the comparison.
    text.replace(engine->state().RunTimestamp, QStringLiteral("<run time>"));
    ExpectGoldenText(QStringLiteral("paired-group-report.txt"), text);
}

// Each check in turn must show an overflow message naming its procedure and log nothing. The check
// run after it must still log its one row.
TEST_P(PairedGroupChecksTest, ACheckThatFailsIsReportedAndTheRunGoesOn)
{
    struct Case
    {
        const char* TRCID;
        const char* procedure;
        const char* groupA[2];
        const char* groupB[2];
    };
    // Each pair sums within the amount range, but their difference does not.
    const Case cases[] = {
        {"INTERFD-IN-OUT",
         "TRC2C_Equal_InterfundTransIn_InterfundTransOut",
         {"8910", "900000000000000"},
         {"7610", "-900000000000000"}},
        {"DUE-FROM-DUE-TO",
         "TRC2D_Equal_DueFrom_DueTo",
         {"9310", "900000000000000"},
         {"9610", "-900000000000000"}},
        {"PERS-REDUCTION",
         "TRC2E_Equal_PersReductionTnsfr_PersReductionOther",
         {"3800", "900000000000000"},
         {"3801", "900000000000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.TRCID);
        clearRun();
        gl("01", c.groupA[0], QLatin1String(c.groupA[1]));
        gl("13", c.groupB[0], QLatin1String(c.groupB[1]));
        (*dialogs)
            ->expectMessage(QString::fromLatin1(c.procedure), ui::TextMatch::contains("Overflow"))
            .buttons(ui::Buttons::OkCancel);
        // The second check is Due after the interfund case and Interfund otherwise, so it is never
        // the one under test.
        const QString other = c.TRCID == InterfundTRCID ? DueTRCID : InterfundTRCID;
        run({QLatin1String(c.TRCID), other});
        // Confirms that the expected overflow message was shown.
        dialogs->verify();
        // The overflowing check leaves no row in the log.
        EXPECT_TRUE(loggedResults(QLatin1String(c.TRCID)).isEmpty());
        EXPECT_EQ(loggedResults(other).size(), 1);
    }
}

} // namespace wexo::review::test
