// The presence checks, run through the engine's dispatcher for LEA 12345 on
// the budget column of the chosen period (the first interim column in the
// interim periods).
#include "ReviewFixture.h"

namespace wexo::review::test {

namespace {

const QString Year = QStringLiteral("2003");

// A ledger row, so that the data set has data.
const QString Unrelated = Account("01", "0000", "0000", "1000", "1100");

const QStringList ExportChecks{"FUND01-PROVIDE",      "RL-SUPP-PROVIDE",  "UNAUDIT-CERT-PROVIDE",
                               "BUDGET-CERT-PROVIDE", "A-PROVIDE",        "HW-PROVIDE",
                               "ICR-PROVIDE",         "CASHFLOW-PROVIDE", "MYP-PROVIDE"};
const QStringList SuppChecks{"ICRATE-REQST-PRVDED", "IC-NEGATIVE"};

} // namespace

class PresenceChecksTest : public ReviewTest
{
public:
    // The column of the data set under review in the current period.
    QString colCode() const
    {
        return app.CurrentPeriod.startsWith(u'I') ? QStringLiteral("IO") : QStringLiteral("BB");
    }

    void element(const QString& code, const QString& value)
    {
        addElement(Year, app.CurrentPeriod, colCode(), code, value);
    }

    // A fresh data set of the period with data in its ledger.
    void fresh(const QString& period)
    {
        for (const char* table : {"USERGL", "USERELEMENT", "TRCLOG", "TRC", "EXPLANATION"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        app.CurrentPeriod = period;
        addLedger(Year, period, colCode(), Unrelated, QStringLiteral("5"));
    }

    // Runs the SUPP and EXPORT phases of the given checks, each in its own
    // phase, in that order, for an LEA of the given type.
    void run(const QStringList& TRCIDs, const QString& leaType = QStringLiteral("D"))
    {
        database->execute(database->sql(QStringLiteral("delete from WEXO.TRC")));
        database->execute(
            database->sql(QStringLiteral("update WEXO.LEA set LEATYPE = '%1' where LEAID = '12345'")
                              .arg(leaType)));
        int sequence = 0;
        for (const QString& TRCID : TRCIDs)
            addCatalogue(TRCID, SuppChecks.contains(TRCID) ? 3 : 4, ++sequence, app.CurrentPeriod,
                         colCode(), leaType);
        engine = std::make_unique<ReviewEngine>(app, *db, *utils);
        engine->options().phase = PhaseOption::All;
        engine->options().column = ColumnOption::Budget;
        ASSERT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    }

    // Every result row as "TRCID|current severity".
    QStringList outcomes() const
    {
        return rows(QStringLiteral("select TRCID, CurrentSeverity from WEXO.TRCLOG where "
                                   "leaid = '12345' order by TRCID"));
    }

    QString report() const { return engine->report().plainText(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, PresenceChecksTest, ::testing::ValuesIn(db::test::allEngines()),
                         EngineName);

// Which element each check reads in each period and for each LEA type, and
// which values count as missing. A value stored in an element the check does
// not read leaves the check failing.
TEST_P(PresenceChecksTest, ElementReadAndItsMissingRule)
{
    struct Case
    {
        const char* TRCID;
        const char* period;
        const char* leaType;
        const char* element;
        // The stored value; null for no row.
        QString value;
        // The result row: TRCID and current severity.
        const char* outcome;
    };
    const QString none;
    const Case cases[] = {
        // Form stamps: blanks are no stamp; the interim form in the interim periods.
        {"FUND01-PROVIDE", "BD2", "D", "01.DATETIME.LAST.SAVED", "06/30/2003 10:00:00 AM",
         "FUND01-PROVIDE|P"},
        {"FUND01-PROVIDE", "BD2", "D", "01I.DATETIME.LAST.SAVED", "06/30/2003 10:00:00 AM",
         "FUND01-PROVIDE|F"},
        {"FUND01-PROVIDE", "I2", "D", "01I.DATETIME.LAST.SAVED", "x", "FUND01-PROVIDE|P"},
        {"FUND01-PROVIDE", "I2", "D", "01.DATETIME.LAST.SAVED", "x", "FUND01-PROVIDE|F"},
        {"FUND01-PROVIDE", "BD1", "D", "01.DATETIME.LAST.SAVED", "   ", "FUND01-PROVIDE|F"},
        {"FUND01-PROVIDE", "BD1", "D", "01.DATETIME.LAST.SAVED", none, "FUND01-PROVIDE|F"},
        {"ICR-PROVIDE", "A", "D", "ICR.DATETIME.LAST.SAVED", "  ", "ICR-PROVIDE|F"},
        {"ICR-PROVIDE", "A", "D", "ICR.DATETIME.LAST.SAVED", "0", "ICR-PROVIDE|P"},
        {"CASHFLOW-PROVIDE", "I1", "D", "CASH.DATETIME.LAST.SAVED", " ", "CASHFLOW-PROVIDE|W"},
        {"CASHFLOW-PROVIDE", "I1", "D", "CASH.DATETIME.LAST.SAVED", "s", "CASHFLOW-PROVIDE|P"},
        {"MYP-PROVIDE", "BD1", "D", "MYP.DATETIME.LAST.SAVED", "s", "MYP-PROVIDE|P"},
        {"MYP-PROVIDE", "I3", "D", "MYPI.DATETIME.LAST.SAVED", "s", "MYP-PROVIDE|P"},
        {"MYP-PROVIDE", "I3", "D", "MYP.DATETIME.LAST.SAVED", "s", "MYP-PROVIDE|W"},
        {"ICRATE-REQST-PRVDED", "A", "J", "CA.JPA.ICRATE.REQUEST", " ", "ICRATE-REQST-PRVDED|F"},
        {"ICRATE-REQST-PRVDED", "A", "J", "CA.JPA.ICRATE.REQUEST", "N", "ICRATE-REQST-PRVDED|P"},
        // Contacts and totals: blanks are a value, exactly "0" is none.
        {"HW-PROVIDE", "BD1", "D", "CC.HW.CONTACT", "  ", "HW-PROVIDE|P"},
        {"HW-PROVIDE", "BD1", "D", "CC.HW.CONTACT", "0", "HW-PROVIDE|F"},
        {"HW-PROVIDE", "BD1", "D", "CC.HW.CONTACT", "0.0", "HW-PROVIDE|P"},
        {"HW-PROVIDE", "BD1", "D", "CC.HW.CONTACT", "", "HW-PROVIDE|F"},
        {"RL-SUPP-PROVIDE", "BD1", "D", "RL.TOTAL", " ", "RL-SUPP-PROVIDE|P"},
        {"RL-SUPP-PROVIDE", "BD1", "D", "RL.TOTAL", "0", "RL-SUPP-PROVIDE|F"},
        {"RL-SUPP-PROVIDE", "BD1", "D", "RL.OTHER.CSSF.TOTAL", "500", "RL-SUPP-PROVIDE|F"},
        {"RL-SUPP-PROVIDE", "BD1", "C", "RL.OTHER.CSSF.TOTAL", "500", "RL-SUPP-PROVIDE|P"},
        {"RL-SUPP-PROVIDE", "BD1", "C", "RL.TOTAL", "500", "RL-SUPP-PROVIDE|F"},
        {"RL-SUPP-PROVIDE", "BD1", "J", "RL.TOTAL", "500", "RL-SUPP-PROVIDE|F"},
        // Certifications; the interim certification in the interim periods,
        // whichever of the two rows called it.
        {"BUDGET-CERT-PROVIDE", "BD1", "D", "CB.CONTACT.1", " ", "BUDGET-CERT-PROVIDE|P"},
        {"BUDGET-CERT-PROVIDE", "BD1", "D", "CB.CONTACT.1", "0", "BUDGET-CERT-PROVIDE|F"},
        {"BUDGET-CERT-PROVIDE", "BD1", "D", "CI.PREPAREDBY", "Ann", "BUDGET-CERT-PROVIDE|F"},
        {"BUDGET-CERT-PROVIDE", "I1", "D", "CI.PREPAREDBY", "Ann", "INTERIM-CERT-PROVIDE|P"},
        {"BUDGET-CERT-PROVIDE", "I1", "D", "CB.CONTACT.1", "Ann", "INTERIM-CERT-PROVIDE|F"},
        {"INTERIM-CERT-PROVIDE", "I2", "D", "CI.PREPAREDBY", "0", "INTERIM-CERT-PROVIDE|F"},
        {"UNAUDIT-CERT-PROVIDE", "A", "D", "CA.CERT.OPTION.1", "1", "UNAUDIT-CERT-PROVIDE|F"},
        // ADA: an amount that is not 0; the LEA under review's type decides.
        {"A-PROVIDE", "BD1", "D", "A.K12.TOTAL.RL", "-3", "A-PROVIDE|P"},
        {"A-PROVIDE", "BD1", "D", "A.K12.TOTAL.RL", "0.00", "A-PROVIDE|F"},
        {"A-PROVIDE", "BD1", "D", "A.K12.TOTAL.RL", "0", "A-PROVIDE|F"},
        {"A-PROVIDE", "BD1", "D", "A.K12.TOTAL.RL", "", "A-PROVIDE|F"},
        {"A-PROVIDE", "A", "J", "A.K12.TOTAL.RL", "12.5", "A-PROVIDE|P"},
        {"A-PROVIDE", "A", "C", "A.EL.HS.TOTAL.RL", "12.5", "A-PROVIDE|P"},
        {"A-PROVIDE", "A", "C", "A.K12.TOTAL.RL", "12.5", "A-PROVIDE|F"},
        {"A-PROVIDE", "I1", "C", "AI.K12.TOTAL.IO", "7", "A-PROVIDE|P"},
        {"A-PROVIDE", "I1", "D", "A.K12.TOTAL.RL", "7", "A-PROVIDE|F"},
        // The sign of the rate; a rate that is no number fails the check.
        {"IC-NEGATIVE", "A", "D", "ICR.ICR", "-0.5", "IC-NEGATIVE|W"},
        {"IC-NEGATIVE", "A", "D", "ICR.ICR", " -2.5 ", "IC-NEGATIVE|W"},
        {"IC-NEGATIVE", "A", "D", "ICR.ICR", " - 2.5 %", "IC-NEGATIVE|F"},
        {"IC-NEGATIVE", "A", "D", "ICR.ICR", "-.1abc", "IC-NEGATIVE|F"},
        {"IC-NEGATIVE", "A", "D", "ICR.ICR", "abc-5", "IC-NEGATIVE|F"},
        {"IC-NEGATIVE", "A", "D", "ICR.ICR", "0", "IC-NEGATIVE|P"},
        {"IC-NEGATIVE", "A", "D", "ICR.ICR", "", "IC-NEGATIVE|P"},
        {"IC-NEGATIVE", "A", "D", "ICR.ICR", "-", "IC-NEGATIVE|F"},
        {"IC-NEGATIVE", "A", "D", "ICR.ICR", none, "IC-NEGATIVE|P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.TRCID) + " " + c.period + " " + c.leaType + " " + c.element +
                     " [" + c.value.toStdString() + "]");
        fresh(QLatin1String(c.period));
        if (!c.value.isNull())
            element(QLatin1String(c.element), c.value);
        run({QLatin1String(c.TRCID)}, QLatin1String(c.leaType));
        EXPECT_EQ(outcomes(), QStringList{QLatin1String(c.outcome)});
    }
}

TEST_P(PresenceChecksTest, UnauditedCertificationNeedsOptionAndCycle)
{
    struct Case
    {
        QString option;
        QString cycle;
        const char* status;
    };
    const QString none;
    const Case cases[] = {
        {"1", "s", "P"},  {"1", "D", "P"}, {" ", "d", "P"},  {"1", "X", "F"},  {"1", "", "F"},
        {"1", none, "F"}, {"", "S", "F"},  {none, "S", "F"}, {"1", " S", "F"}, {"1", "SD", "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.option.toStdString() + "] [" + c.cycle.toStdString() + "]");
        fresh(QStringLiteral("A"));
        if (!c.option.isNull())
            element(QStringLiteral("CA.CERT.OPTION.1"), c.option);
        if (!c.cycle.isNull())
            element(QStringLiteral("CA.ADOPTION.CYCLE"), c.cycle);
        run({"UNAUDIT-CERT-PROVIDE"});
        EXPECT_EQ(outcomes(),
                  QStringList{QStringLiteral("UNAUDIT-CERT-PROVIDE|") + QLatin1String(c.status)});
    }
}

// A value that is no number fails the check that reads it, without a box:
// a fatal exception names the element and the value, the run goes on, and
// the official check does not find the data set valid.
TEST_P(PresenceChecksTest, AttendanceThatIsNoNumberFailsTheCheck)
{
    fresh(QStringLiteral("BD1"));
    element(QStringLiteral("A.K12.TOTAL.RL"), QStringLiteral("nine forty"));
    run({"A-PROVIDE", "HW-PROVIDE"});
    EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
    EXPECT_EQ(outcomes(), (QStringList{"A-PROVIDE|F", "HW-PROVIDE|F"}));
    EXPECT_EQ(rows("select Parm1 from WEXO.TRCLOG where TRCID = 'A-PROVIDE'"),
              QStringList{"A.K12.TOTAL.RL"});
    EXPECT_TRUE(report().contains("A-PROVIDE - (F) - ")) << report().toStdString();
    EXPECT_TRUE(report().contains(
        "A.K12.TOTAL.RL holds \"nine forty\", which is not a number: the check could not be made"))
        << report().toStdString();
    EXPECT_TRUE(report().contains("HW-PROVIDE - (F) - "));

    // The official check of the data set: only A-PROVIDE in the catalogue,
    // which the value fails.
    database->execute(
        database->sql(QStringLiteral("delete from WEXO.TRC where TRCID = 'HW-PROVIDE'")));
    engine = std::make_unique<ReviewEngine>(app, *db, *utils);
    EXPECT_FALSE(engine->Official(QStringLiteral("12345")));
    EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
    EXPECT_NE(validity(Year, QStringLiteral("BD1"), QStringLiteral("BB")), QStringLiteral("TRUE"));
    EXPECT_EQ(rows("select CurrentSeverity from WEXO.TRCLOG where TRCID = 'A-PROVIDE'"),
              QStringList{"F"});
}

// The official check that a county office runs for one of its districts
// judges the district by its own type and its own elements.
TEST_P(PresenceChecksTest, OfficialCheckReadsTheLEAUnderReview)
{
    fresh(QStringLiteral("BD1"));
    addLedger(QStringLiteral("2002"), "BD1", "BE", Unrelated, "5");
    app.CurrentLEA = QStringLiteral("12100");
    app.CurrentLEAType = QStringLiteral("C");
    for (const char* column : {"BB", "BE"}) {
        const QString year = QLatin1String(column) == u"BB" ? Year : QStringLiteral("2002");
        addElement(year, "BD1", column, "RL.TOTAL", "900");
        addElement(year, "BD1", column, "A.K12.TOTAL.RL", "12");
        addCatalogue("RL-SUPP-PROVIDE", 4, 1, "BD1", column);
        addCatalogue("A-PROVIDE", 4, 2, "BD1", column);
    }
    engine = std::make_unique<ReviewEngine>(app, *db, *utils);
    EXPECT_TRUE(engine->Official(QStringLiteral("12345")));
    EXPECT_EQ(rows("select TRCID, ColCode, CurrentSeverity from WEXO.TRCLOG where leaid = "
                   "'12345' order by TRCID, ColCode"),
              QStringList({"A-PROVIDE|BB|P", "A-PROVIDE|BE|P", "RL-SUPP-PROVIDE|BB|P",
                           "RL-SUPP-PROVIDE|BE|P"}));
}

TEST_P(PresenceChecksTest, WarningWithExplanationIsExplained)
{
    fresh(QStringLiteral("BD1"));
    addExplanation(Year, "BD1", "BB", "MYP-PROVIDE", "*", "Our own projection is attached.");
    run({"MYP-PROVIDE", "CASHFLOW-PROVIDE"});
    EXPECT_EQ(outcomes(), QStringList({"CASHFLOW-PROVIDE|W", "MYP-PROVIDE|E"}));
    EXPECT_TRUE(report().contains("\r\nExplanation:Our own projection is attached.\r\n"));
    EXPECT_EQ(rows("select Parm1, Parm2, Parm3, OriginalSeverity, ErrorMessage, Value1, "
                   "Difference from WEXO.TRCLOG where TRCID = 'CASHFLOW-PROVIDE'"),
              QStringList{"*|*|*|W|A Cashflow Worksheet must be provided with your Interim "
                          "reports. (Note: LEAs may use a cashflow worksheet other than Form "
                          "CASH, as long as it provides a monthly cashflow projected through "
                          "the end of the fiscal year.)||0"});
}

// Every requirement (all pass) and every message (all fail) of the eleven,
// with their leading blanks, in one report per period kind.
TEST_P(PresenceChecksTest, ReportsMatchTheirGoldenText)
{
    QString text;
    const auto take = [&] {
        QString part = report();
        part.replace(engine->state().RunTimestamp, QStringLiteral("<run time>"));
        text += part + QStringLiteral("\r\n=====\r\n");
    };
    const QStringList all = SuppChecks + ExportChecks;
    fresh(QStringLiteral("BD1"));
    run(all);
    take();
    fresh(QStringLiteral("I2"));
    run(all);
    take();
    fresh(QStringLiteral("A"));
    for (const char* code :
         {"01.DATETIME.LAST.SAVED", "RL.TOTAL", "CA.CERT.OPTION.1", "CB.CONTACT.1",
          "A.K12.TOTAL.RL", "CC.HW.CONTACT", "ICR.DATETIME.LAST.SAVED", "CASH.DATETIME.LAST.SAVED",
          "MYP.DATETIME.LAST.SAVED", "CA.JPA.ICRATE.REQUEST"})
        element(QLatin1String(code), QStringLiteral("1"));
    element(QStringLiteral("CA.ADOPTION.CYCLE"), QStringLiteral("S"));
    run(all);
    take();
    EXPECT_EQ(outcomes().filter(QStringLiteral("|P")).size(), 11)
        << outcomes().join(u',').toStdString();
    ExpectGoldenText(QStringLiteral("presence-checks-report.txt"), text);
}

} // namespace wexo::review::test
