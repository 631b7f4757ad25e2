// The checks over the form catalogue, run through the engine's dispatcher for
// LEA 12345 on the budget column of the period.
#include "ReviewFixture.h"

namespace wexo::review::test {

namespace {

// Its fund 01 is what makes form 01X applicable in the CS-PROVIDE tests, and it gives every other
// test a data set that has data.
const QString Unrelated = Account("01", "0000", "0000", "1000", "1100");

} // namespace

class RequiredFormChecksTest : public ReviewTest
{
public:
    // Empties the ledger, element, log, form and dependency tables so that each test sees only the
    // rows it adds. It returns early once the base fixture has marked the test skipped, before
    // touching the database.
    void SetUp() override
    {
        ReviewTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* table : {"USERGL", "USERELEMENT", "TRCLOG", "FORM", "FORMDEPENDENCY"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
    }

    // Interim periods, those starting with I, use column IO and all others use BB. For example,
    // "I2" gives IO, while "BD1" and "A" give BB.
    QString colCode() const
    {
        return app.CurrentPeriod.startsWith(u'I') ? QStringLiteral("IO") : QStringLiteral("BB");
    }

    // Chosen the same way as colCode, so rows written by gl and stamp land in the data set that
    // the run of the current period reads.
    QString year() const
    {
        return app.CurrentPeriod.startsWith(u'I') ? app.InterimFY : app.BudgetFY;
    }

    // Every ledger row carries the amount 5, which is enough to make the row's fund count as
    // having data.
    void gl(const QString& account)
    {
        addLedger(year(), app.CurrentPeriod, colCode(), account, QStringLiteral("5"));
    }

    // The stamp is stored as the element FORM.DATETIME.LAST.SAVED, for example
    // 01X.DATETIME.LAST.SAVED, under the current year, period and column.
    void stamp(const QString& form, const QString& value)
    {
        addElement(year(), app.CurrentPeriod, colCode(), form + ".DATETIME.LAST.SAVED", value);
    }

    // A FORM row of the catalogue year; requirement in all three kinds of
    // period; the district's template as given.
    void form(const QString& code, const QString& type, const QString& required,
              const QString& districtFile = QStringLiteral("X.xlsx"), int fiscalYear = 2003)
    {
        // The first arg call fills %1 to %4, and the second fills the remaining %5 with the year.
        // County and JPA templates are fixed, so an empty districtFile is the only way to express
        // "no district template".
        database->execute(
            database
                ->sql(QStringLiteral(
                    "insert into WEXO.FORM (Form, Description, FormType, CountyFile, "
                    "DistrictFile, JPAFile, ReqBudget, ReqActuals, ReqInterim, vb_container, "
                    "Sheet, FiscalYear) values ('%1', 'Form %1', '%2', 'X.xlsx', '%3', "
                    "'X.xlsx', '%4', '%4', '%4', 1, 1, %5)"))
                .arg(code, type, districtFile, required)
                .arg(fiscalYear));
    }

    // The row is tied to the period and column that are current when it is written. Changing
    // CurrentPeriod afterwards leaves it behind; the interim test moves it on purpose.
    void dependency(const QString& form, const QString& on)
    {
        database->execute(
            database
                ->sql(QStringLiteral("insert into WEXO.FORMDEPENDENCY (Form, DependentOnForm, "
                                     "Period, ColCode, fiscalyear) values ('%1', '%2', '%3', "
                                     "'%4', 2003)"))
                .arg(form, on, app.CurrentPeriod, colCode()));
    }

    // Both log tables are emptied first, so tests that run twice see only the second run's results
    // and report.
    void run(const QStringList& TRCIDs, const QString& leaType = QStringLiteral("D"))
    {
        database->execute(database->sql(QStringLiteral("delete from WEXO.TRCLOG")));
        database->execute(database->sql(QStringLiteral("delete from WEXO.TRC")));
        runStandardChecks(PhaseOption::ExportValidation, TRCIDs, ColumnOption::Budget, leaType);
    }

    QString report() const { return engine->report().plainText(); }
};

// Each test runs once for every database engine that allEngines returns, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, RequiredFormChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// ---- CS-PROVIDE --------------------------------------------------------------

TEST_P(RequiredFormChecksTest, CriteriaFormsOfFundsWithLedgerRowsAreRequired)
{
    gl(Unrelated);
    // There is a ledger row for fund 13 but none for fund 11, so 13X is applicable while the
    // required "RD" form 11X is not.
    gl(Account("13", "0000", "0000", "3700", "1300"));
    form("01X", "C", "R");
    form("11X", "C", "RD");
    form("13X", "C", "RD");
    // Not asked: no district template, another form type, not required.
    form("01Y", "C", "R", QString());
    form("01F", "F", "R");
    form("01Z", "C", "");
    run({"CS-PROVIDE"});
    // The last two fields are the check's severity and its outcome: F when reported, P when
    // passed.
    EXPECT_EQ(results("CS-PROVIDE"), QStringList{"*|*|*|F|F"});
    EXPECT_TRUE(report().contains("CS-PROVIDE - (F) - Criteria and Standards data has not been "
                                  "provided for the following applicable forms.\tEXCEPTION\r\n"
                                  "\r\nFORM\tDESCRIPTION\r\n01X\tForm 01X\r\n13X\tForm 13X\r\n"
                                  "\r\n\r\n"))
        << report().toStdString();
    // 11X is required, but fund 11 has no ledger rows.
    EXPECT_FALSE(report().contains("11X"));

    // Any stamp, even blanks, counts as saved.
    stamp("01X", "06/30/2003 10:00:00 AM");
    // A single blank is still a stamp, so 13X counts as saved just like 01X.
    stamp("13X", " ");
    run({"CS-PROVIDE"});
    EXPECT_EQ(results("CS-PROVIDE"), QStringList{"*|*|*|F|P"});
    EXPECT_TRUE(report().contains("CS-PROVIDE - (F) - Criteria and Standards data has been "
                                  "provided for all applicable funds.\tPASSED\r\n"));
}

// The FORM rows of the catalogue year decide in every data year: a budget
// of another year does not pass for want of forms.
TEST_P(RequiredFormChecksTest, CatalogueYearHoldsInEveryDataYear)
{
    app.BudgetFY = QStringLiteral("2004");
    gl(Unrelated);
    form("01X", "C", "R");
    // 01W belongs to the data year 2004 yet is never listed; only the 2003 catalogue rows are
    // consulted.
    form("01W", "C", "R", QStringLiteral("X.xlsx"), 2004);
    run({"CS-PROVIDE"});
    EXPECT_EQ(results("CS-PROVIDE"), QStringList{"*|*|*|F|F"});
    EXPECT_TRUE(report().contains("\r\n01X\tForm 01X\r\n"));
    EXPECT_FALSE(report().contains("01W"));
}

TEST_P(RequiredFormChecksTest, RequirementColumnFollowsThePeriod)
{
    struct Case
    {
        const char* period;
        const char* budget;
        const char* actuals;
        const char* interim;
    };
    // Each period kind reads its own requirement column: BD1 reads ReqBudget, A reads ReqActuals
    // and I2 reads ReqInterim.
    const Case cases[] = {{"BD1", "R", "", ""}, {"A", "", "R", ""}, {"I2", "", "", "R"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        // Both tables are cleared per case because the I2 case writes to column IO and the interim
        // year, while the earlier rows sit in BB.
        for (const char* table : {"USERGL", "FORM"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        app.CurrentPeriod = QLatin1String(c.period);
        gl(Unrelated);
        // Three forms, each required in exactly one kind of period, so each case should list
        // exactly one of them.
        database->execute(database->sql(QStringLiteral(
            "insert into WEXO.FORM (Form, Description, FormType, CountyFile, DistrictFile, "
            "JPAFile, ReqBudget, ReqActuals, ReqInterim, vb_container, Sheet, FiscalYear) values "
            "('01X', 'Budget', 'C', 'a', 'a', 'a', 'R', '', '', 1, 1, 2003), "
            "('02X', 'Actuals', 'C', 'a', 'a', 'a', '', 'R', '', 1, 1, 2003), "
            "('03X', 'Interim', 'C', 'a', 'a', 'a', '', '', 'R', 1, 1, 2003)")));
        run({"CS-PROVIDE"});
        // Takes everything after the listing header, which is the list of forms the check asked
        // for.
        const QString listed = report().section(QStringLiteral("FORM\tDESCRIPTION\r\n"), 1);
        // The expected first entry follows the case: BD1 expects "01X\t", A expects "02X\t" and I2
        // expects "03X\t".
        EXPECT_TRUE(
            listed.startsWith(QStringLiteral("0%1X\t").arg(QLatin1String(c.budget) == u"R"    ? 1
                                                           : QLatin1String(c.actuals) == u"R" ? 2
                                                                                              : 3)))
            << listed.toStdString();
        // Counting "X\t" counts the listed forms; anything other than one means another period's
        // column was also read.
        EXPECT_EQ(listed.count(QStringLiteral("X\t")), 1);
    }
}

// Z is not among the LEA types D, J or C that the checks know.
TEST_P(RequiredFormChecksTest, UnknownLEATypeEndsTheCheck)
{
    gl(Unrelated);
    form("01X", "C", "R");
    (*dialogs)
        ->expectMessage("TRC_CriteriaStandardsProvided", ui::TextMatch::contains("LEA type"))
        .buttons(ui::Buttons::OkCancel);
    (*dialogs)
        ->expectMessage("TRC_CHK_DEPENDENCY", ui::TextMatch::contains("LEA type"))
        .buttons(ui::Buttons::OkCancel);
    // Each check shows its own message about the LEA type with OK and Cancel, and then stops.
    run({"CS-PROVIDE", "CHK-DEPENDENCY"}, QStringLiteral("Z"));
    EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
    // Neither check stores a log row once it has ended on the unknown type.
    EXPECT_TRUE(logRows().isEmpty());
}

// ---- CHK-DEPENDENCY ----------------------------------------------------------

// Stamps that are dates in any usual written form are compared as dates and
// times; other stamps by their sorting key (year, month and day, AM or PM,
// time); a stamp too short for a key ends the check, which names it, and the
// data set stays invalid.
TEST_P(RequiredFormChecksTest, StampsAreComparedAsDatesAndTimes)
{
    enum Order { InOrder, OutOfOrder, Unreadable };
    struct Case
    {
        const char* name;
        QString form;
        QString dependentOn;
        Order order;
    };
    // A null string means that no stamp row is written at all, which differs from the row of
    // blanks in the last case.
    const QString none;
    // "past midnight": the dependency, saved at 12:00:00 AM on the 16th, is later than 11:59:59 PM
    // on the 15th, so the pair is out of order. "key: no such day": 02/30 is not a real date, so
    // the stamp's key is used, and month 02 sorts before 03.
    const Case cases[] = {
        {"a second later", "03/15/2003 10:00:00 AM", "03/15/2003 10:00:01 AM", OutOfOrder},
        {"equal", "03/15/2003 10:00:00 AM", "03/15/2003 10:00:00 AM", InOrder},
        {"earlier", "03/15/2003 10:00:01 AM", "03/15/2003 10:00:00 AM", InOrder},
        {"never saved", "03/15/2003 10:00:00 AM", none, InOrder},
        {"form never saved", none, "03/15/2003 10:00:00 AM", InOrder},
        {"past noon", "03/15/2003 12:30:00 PM", "03/15/2003 01:00:00 PM", OutOfOrder},
        {"past midnight", "03/15/2003 11:59:59 PM", "03/16/2003 12:00:00 AM", OutOfOrder},
        {"next year", "12/31/2002 11:00:00 PM", "01/01/2003 01:00:00 AM", OutOfOrder},
        {"morning after noon", "03/15/2003 11:00:00 AM", "03/15/2003 12:00:00 PM", OutOfOrder},
        {"no leading zeros", "3/15/2003 9:00:00 AM", "03/15/2003 10:00:00 AM", OutOfOrder},
        {"no leading zeros, earlier", "3/15/2003 11:00 AM", "3/15/2003 9:00:00 AM", InOrder},
        {"24-hour", "03/15/2003 14:00", "03/15/2003 02:30:00 PM", OutOfOrder},
        {"ISO", "2003-03-15T14:00:00", "03/15/2003 01:00:00 PM", InOrder},
        {"ISO with a blank", "2003-03-15 09:00", "2003-03-16", OutOfOrder},
        {"date only", "03/16/2003", "03/15/2003 11:59:59 PM", InOrder},
        {"key: later", "03/15/2003 10:00:00 AM", "03/15/2003 at 11 AM", OutOfOrder},
        {"key: earlier", "03/15/2003 at 11 AM", "03/15/2003 10:00:00 AM", InOrder},
        {"key: no such day", "02/30/2003 10:00:00 AM", "03/01/2003 09:00:00 AM", OutOfOrder},
        {"short", "3/5/03", "03/15/2003 10:00:00 AM", Unreadable},
        {"not a date", "03/15/2003 10:00:00 AM", "yesterday", Unreadable},
        {"blanks", "03/15/2003 10:00:00 AM", "  ", Unreadable},
    };
    // Period A uses column BB and the budget year.
    app.CurrentPeriod = QStringLiteral("A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"USERGL", "USERELEMENT", "FORM", "FORMDEPENDENCY"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        gl(Unrelated);
        form("PCR", "F", "R");
        // PCRAF is not required, yet its stamp is still compared, because the dependency row alone
        // links the pair.
        form("PCRAF", "F", "");
        dependency("PCR", "PCRAF");
        if (!c.form.isNull())
            stamp("PCR", c.form);
        if (!c.dependentOn.isNull())
            stamp("PCRAF", c.dependentOn);
        if (c.order == Unreadable) {
            // The message names the form and its stamp.
            const bool formShort = c.form.size() < 12;
            const QString named = formShort ? QStringLiteral("PCR") : QStringLiteral("PCRAF");
            const QString stamp = formShort ? c.form : c.dependentOn;
            (*dialogs)
                ->expectMessage(
                    "TRC_CHK_DEPENDENCY",
                    ui::TextMatch::contains(
                        QStringLiteral("form %1 was last saved, \"%2\"").arg(named, stamp)))
                .buttons(ui::Buttons::OkCancel);
        }
        run({"CHK-DEPENDENCY"});
        EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
        // An unreadable stamp leaves no result row. An out-of-order pair produces a row keyed by
        // the form PCR.
        const QStringList result = c.order == Unreadable ? QStringList()
                                   : c.order == InOrder  ? QStringList{"*|*|*|F|P"}
                                                         : QStringList{"PCR|*|*|F|F"};
        EXPECT_EQ(results("CHK-DEPENDENCY"), result);
        EXPECT_EQ(report().contains("PCR\tPCRAF\r\n"), c.order == OutOfOrder)
            << report().toStdString();
        // The data set is valid only when the pair is in order; both an exception and an
        // unreadable stamp leave it FALSE.
        EXPECT_EQ(validity(year(), app.CurrentPeriod, colCode()),
                  c.order == InOrder ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
}

TEST_P(RequiredFormChecksTest, EveryPairOutOfOrderIsListed)
{
    app.CurrentPeriod = QStringLiteral("A");
    gl(Unrelated);
    for (const char* code : {"CA", "PCR", "PCRAF", "01"})
        form(QLatin1String(code), "F", "R");
    form("RDX", "F", "RD");
    // CA saved at 9:00 is older than PCR at 10:00 and 01 at 11:00, so it is out of order twice.
    // PCR at 10:00 is newer than PCRAF at 9:30, so it is in order. RDX on the 14th is older than
    // 01 on the 15th.
    dependency("CA", "PCR");
    dependency("CA", "01");
    dependency("PCR", "PCRAF");
    dependency("RDX", "01");
    stamp("CA", "03/15/2003 09:00:00 AM");
    stamp("PCR", "03/15/2003 10:00:00 AM");
    stamp("PCRAF", "03/15/2003 09:30:00 AM");
    stamp("01", "03/15/2003 11:00:00 AM");
    stamp("RDX", "03/14/2003 11:00:00 AM");
    run({"CHK-DEPENDENCY"});
    // One result row per form; one report line per pair, in form order.
    EXPECT_EQ(results("CHK-DEPENDENCY"), QStringList({"CA|*|*|F|F", "RDX|*|*|F|F"}));
    // CA's message names the opening order down its chain: CA depends on PCR, which depends on
    // PCRAF, so PCRAF opens first and CA last.
    EXPECT_EQ(rows("select Parm1Description, ErrorMessage from WEXO.TRCLOG where Parm1 = 'CA'"),
              QStringList{"Form|Data has been changed that may affect other forms. To ensure "
                          "their accuracy, the form(s) in the left column must be opened and "
                          "saved before an Official export can occur. (Note: If applicable, "
                          "open Form PCRAF before Form PCR and open Form CA last.)"});
    // The pairs CA-PCR and CA-01 were added in that order, yet CA-01 is listed first, so the
    // listing does not follow the order of insertion.
    EXPECT_TRUE(report().contains("FORM\tDEPENDENT ON FORM\r\nCA\t01\r\nCA\tPCR\r\nRDX\t01\r\n"))
        << report().toStdString();
}

TEST_P(RequiredFormChecksTest, InterimMessageAndNoDependencies)
{
    // I2 writes the dependency, stamps and ledger row to column IO in the interim year.
    app.CurrentPeriod = QStringLiteral("I2");
    gl(Unrelated);
    form("PCR", "F", "R");
    form("PCRAF", "F", "R");
    dependency("PCR", "PCRAF");
    // PCR was saved an hour before PCRAF, so the pair is out of order.
    stamp("PCR", "03/15/2003 09:00:00 AM");
    stamp("PCRAF", "03/15/2003 10:00:00 AM");
    run({"CHK-DEPENDENCY"});
    // In interim periods the message ends at "opened and saved." and has no sentence about an
    // Official export.
    EXPECT_TRUE(report().contains("form(s) in the left column must be opened and "
                                  "saved.\tEXCEPTION"))
        << report().toStdString();

    // Dependencies of another column do not count.
    database->execute(
        database->sql(QStringLiteral("update WEXO.FORMDEPENDENCY set ColCode = 'IA'")));
    // With the only dependency moved to column IA, column IO has none, so the check passes.
    run({"CHK-DEPENDENCY"});
    EXPECT_EQ(results("CHK-DEPENDENCY"), QStringList{"*|*|*|F|P"});
    EXPECT_FALSE(report().contains("EXCEPTION"));
}

} // namespace wexo::review::test
