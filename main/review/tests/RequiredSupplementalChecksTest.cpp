// The supplemental checks that required supplemental data was entered, run
// through the engine's dispatcher on the budget column of BD1 for LEA 12345.
#include "ReviewFixture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <functional>

namespace wexo::review::test {

namespace {

// Data year of every row. All rows go to period BD1 and column BB, which is the data set the
// budget column of BD1 reads.
const QString Budget = QStringLiteral("2003");

// A ledger row outside every group of the checks, so that the data set has
// data.
const QString Unrelated = Account("01", "0000", "0000", "1000", "1100");

// mid(1) drops the adoption check, leaving the four checks that compare ledger amounts with
// supplemental data.
const QStringList AllChecks{"BDGT-ADOPTION-PRVDED", "SE-IMPORT", "LTD-IMPORT", "ROP-IMPORT",
                            "JUV-IMPORT"};

} // namespace

class RequiredSupplementalChecksTest : public ReviewTest
{
public:
    // Only the ledger, element and log tables are emptied; the form tables are not used by these
    // checks.
    void SetUp() override
    {
        ReviewTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* table : {"USERGL", "USERELEMENT", "TRCLOG"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
    }

    void gl(const QString& account, const QString& value)
    {
        addLedger(Budget, QStringLiteral("BD1"), QStringLiteral("BB"), account, value);
    }

    void element(const QString& code, const QString& value)
    {
        addElement(Budget, QStringLiteral("BD1"), QStringLiteral("BB"), code, value);
    }

    // Runs the SUPP phase of the given checks, in that order, with the
    // program's own check procedures, for an LEA of the given type.
    void run(const QStringList& TRCIDs, const QString& leaType = QStringLiteral("D"))
    {
        // Both log tables are emptied first, so each run reports only its own checks.
        for (const char* table : {"TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        runStandardChecks(PhaseOption::Supplemental, TRCIDs, ColumnOption::Budget, leaType);
    }

    // What an exception row stores beyond its key: its message, values,
    // difference and percentage.
    QStringList stored(const QString& TRCID) const
    {
        // The columns come back joined by '|'. For these checks the two values stay empty and the
        // last three fields are 0, as the expected strings show.
        return rows(QStringLiteral("select ErrorMessage, Value1, Value2, ExpTransUse, "
                                   "Difference, Percentage from WEXO.TRCLOG where TRCID = '%1'")
                        .arg(TRCID));
    }

    QString report() const { return engine->report().plainText(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, RequiredSupplementalChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// ---- Budget adoption cycle ---------------------------------------------------

TEST_P(RequiredSupplementalChecksTest, AdoptionCycleIsOneLetterSOrD)
{
    struct Case
    {
        const char* name;
        QString value;
        bool provided;
    };
    // Only a single letter S or D, in either case, passes. Empty, null and missing values fail, as
    // do "Single" and " S".
    const Case cases[] = {
        {"s", QStringLiteral("s"), true},
        {"S", QStringLiteral("S"), true},
        {"d", QStringLiteral("d"), true},
        {"D", QStringLiteral("D"), true},
        {"empty", QStringLiteral(""), false},
        {"null", QString(), false},
        {"missing", QStringLiteral("-"), false},
        {"Single", QStringLiteral("Single"), false},
        {"blank before", QStringLiteral(" S"), false},
        {"X", QStringLiteral("X"), false},
    };
    gl(Unrelated, "5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database->execute(database->sql(QStringLiteral("delete from WEXO.USERELEMENT")));
        // "-" writes no element row at all, while empty and null still write a row.
        if (c.value != QLatin1String("-"))
            element("CA.ADOPTION.CYCLE", c.value);
        run({"BDGT-ADOPTION-PRVDED"});
        EXPECT_EQ(results("BDGT-ADOPTION-PRVDED"),
                  QStringList{c.provided ? "*|*|*|F|P" : "*|*|*|F|F"});
        const QString exception = QStringLiteral(
            "BDGT-ADOPTION-PRVDED - (F) - Selection of the Budget Adoption Cycle has not been "
            "provided.\tEXCEPTION\r\n\r\n\r\n\r\n");
        // The exception line is followed only by blank lines, with no listing under it.
        EXPECT_EQ(report().contains(exception), !c.provided) << report().toStdString();
        if (!c.provided) {
            EXPECT_EQ(stored("BDGT-ADOPTION-PRVDED"),
                      QStringList{"Selection of the Budget Adoption Cycle has not been "
                                  "provided.|||0|0|0"});
        }
    }
}

TEST_P(RequiredSupplementalChecksTest, AdoptionRequirementNamesTheCodeOfTheLEAType)
{
    gl(Unrelated, "5");
    element("CA.ADOPTION.CYCLE", "S");
    const QString passed = QStringLiteral(
        "BDGT-ADOPTION-PRVDED - (F) - In compliance with E.C. %1, selection of Budget Adoption "
        "cycle must be provided. Check for \"single\" or \"dual\".\tPASSED\r\n");
    // Types D and J cite 42127(i), while type C cites 1622(e).
    for (const char* type : {"D", "J", "C"}) {
        SCOPED_TRACE(type);
        run({"BDGT-ADOPTION-PRVDED"}, QLatin1String(type));
        const QString code = QLatin1String(type) == QLatin1String("C") ? "1622(e)" : "42127(i)";
        EXPECT_TRUE(report().contains(passed.arg(code))) << report().toStdString();
        EXPECT_EQ(results("BDGT-ADOPTION-PRVDED"), QStringList{"*|*|*|F|P"});
    }
}

// ---- Ledger amounts require form data ----------------------------------------

struct Member
{
    const char* TRCID;
    const char* severity;
    // An account of the member's group.
    QString account;
    const char* element;
};

// One account inside each check's group, paired with the element whose presence shows that the
// form was provided. SE-IMPORT reads a total allowance, and the others read a last-saved stamp.
const Member Members[] = {
    {"SE-IMPORT", "F", Account("03", "6500", "0000", "0000", "8311"), "SE.ENT.TOTAL.ALLOWANCE"},
    {"LTD-IMPORT", "F", Account("53", "0000", "0000", "0000", "9740"), "DEBT.DATETIME.LAST.SAVED"},
    {"ROP-IMPORT", "W", Account("11", "0000", "6000", "1000", "1100"), "ROP.DATETIME.LAST.SAVED"},
    {"JUV-IMPORT", "W", Account("01", "2410", "0000", "1000", "1100"), "JUV.DATETIME.LAST.SAVED"},
};

TEST_P(RequiredSupplementalChecksTest, LedgerGateAndFormGateOfEachMember)
{
    struct Case
    {
        const char* amount;
        // The element's value; "-" for none.
        QString value;
        bool reported;
    };
    // Within 100.00 either way the form is not required; beyond, any value
    // of its element, "0" too, shows the form was provided.
    const Case cases[] = {
        {"100", QStringLiteral("-"), false},    {"-100", QStringLiteral("-"), false},
        {"100.01", QStringLiteral("-"), true},  {"-100.01", QStringLiteral("-"), true},
        {"100.01", QStringLiteral("0"), false}, {"5000", QStringLiteral("12/01/2003"), false},
        {"5000", QStringLiteral(""), true},     {"5000", QString(), true},
    };
    for (const Member& m : Members) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.TRCID) + " " + c.amount + " [" + c.value.toStdString() +
                         "]");
            for (const char* table : {"USERGL", "USERELEMENT"})
                database->execute(
                    database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
            // The single ledger row is the group's only row, so its amount is the total that is
            // compared with 100.00.
            gl(m.account, c.amount);
            if (c.value != QLatin1String("-"))
                element(m.element, c.value);
            run({m.TRCID});
            const QString severity = QLatin1String(m.severity);
            // When reported, the outcome repeats the member's severity (F or W); otherwise it is
            // P.
            EXPECT_EQ(results(m.TRCID),
                      QStringList{QStringLiteral("*|*|*|") + severity + QLatin1Char('|') +
                                  (c.reported ? severity : QStringLiteral("P"))});
        }
    }
}

TEST_P(RequiredSupplementalChecksTest, NoLedgerRowsInTheGroupPassWhateverTheForm)
{
    // The large amount lies outside every group and must not trigger any check.
    gl(Unrelated, "1000000");
    // Outside every group: another resource for special education, another
    // fund for the debt objects, object 7213 of goal 6000.
    gl(Account("13", "6500", "0000", "0000", "8311"), "1000");
    gl(Account("57", "0000", "0000", "0000", "7438"), "1000");
    gl(Account("01", "0000", "6000", "1000", "7213"), "1000");
    // Runs the four import checks without the adoption check.
    run(AllChecks.mid(1));
    for (const QString& TRCID : AllChecks.mid(1)) {
        SCOPED_TRACE(TRCID.toStdString());
        ASSERT_EQ(results(TRCID).size(), 1);
        EXPECT_TRUE(results(TRCID)[0].endsWith("|P"));
    }
}

TEST_P(RequiredSupplementalChecksTest, OneExceptionListsEveryRowOfTheGroup)
{
    gl(Unrelated, "5");
    // The group's total, 1500 - 20.5 + 0, is well beyond 100.00, so all three rows are listed.
    gl(Account("01", "6500", "0000", "0000", "8091"), "1500");
    gl(Account("06", "3310", "0000", "0000", "8181"), "-20.5");
    gl(Account("03", "9999", "0000", "0000", "8182"), "0");
    run({"SE-IMPORT"});
    EXPECT_EQ(results("SE-IMPORT"), QStringList{"*|*|*|F|F"});
    EXPECT_EQ(stored("SE-IMPORT"),
              QStringList{"Because Special Education amounts were imported, Special Education "
                          "supplemental data must be provided.|||0|0|0"});
    // Amounts are right-aligned in 16 characters with thousands separators and two decimals. The
    // "0" after the resource fills the PY column of the header.
    const QString text = report();
    EXPECT_TRUE(text.contains(
        "SE-IMPORT - (F) - Because Special Education amounts were imported, Special Education "
        "supplemental data must be provided.\tEXCEPTION\r\n\r\n"
        "         ACCOUNT\r\n"
        "FD - RS -PY- GO - FN - OB \t     AMOUNT_____\r\n"))
        << text.toStdString();
    // The rows come in the order the database returns them.
    for (const char* line : {"01-6500-0-0000-0000-8091\t        1,500.00\r\n",
                             "06-3310-0-0000-0000-8181\t          -20.50\r\n",
                             "03-9999-0-0000-0000-8182\t            0.00\r\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    // The unrelated row is outside the group, so it is not listed.
    EXPECT_FALSE(text.contains("01-0000-0-0000-1000-1100"));
}

TEST_P(RequiredSupplementalChecksTest, LongTermDebtSumsAbsoluteAmounts)
{
    // SE-IMPORT nets 500 and -500 to 0 and passes. LTD-IMPORT counts 500 + 500 = 1000, which is
    // beyond the tolerance.
    gl(Account("01", "6500", "0000", "0000", "8311"), "500");
    gl(Account("01", "6500", "0000", "0000", "8319"), "-500");
    gl(Account("25", "0000", "0000", "9100", "7438"), "500");
    gl(Account("01", "0000", "0000", "0000", "8931"), "-500");
    run({"SE-IMPORT", "LTD-IMPORT"});
    EXPECT_EQ(results("SE-IMPORT"), QStringList{"*|*|*|F|P"});
    EXPECT_EQ(results("LTD-IMPORT"), QStringList{"*|*|*|F|F"});
    // The listing shows the signed amounts.
    const QString text = report();
    EXPECT_TRUE(text.contains("25-0000-0-0000-9100-7438\t          500.00\r\n"));
    EXPECT_TRUE(text.contains("01-0000-0-0000-0000-8931\t         -500.00\r\n"));
}

TEST_P(RequiredSupplementalChecksTest, ROPCountsRevenuesAndExpendituresOfGoal6000)
{
    // 60.00 each: within the tolerance apart, beyond it together.
    gl(Account("01", "0000", "6000", "0000", "8011"), "60");
    gl(Account("01", "0000", "6000", "1000", "1100"), "60");
    // Object 7213 lies outside the group, so its -1000 neither offsets the 120 nor appears in the
    // listing.
    gl(Account("01", "0000", "6000", "1000", "7213"), "-1000");
    run({"ROP-IMPORT"});
    // Warning severity, reported as a warning.
    EXPECT_EQ(results("ROP-IMPORT"), QStringList{"*|*|*|W|W"});
    EXPECT_FALSE(report().contains("7213"));
}

TEST_P(RequiredSupplementalChecksTest, WarningIsExplainedUnderItsOneKey)
{
    gl(Account("01", "2400", "0000", "1000", "1100"), "700");
    gl(Account("01", "2420", "0000", "1000", "1100"), "300");
    // The explanation is stored under the key "*", the same key the result row uses.
    addExplanation(Budget, "BD1", "BB", "JUV-IMPORT", "*", "Form is on its way.");
    run({"JUV-IMPORT"});
    // The explanation turns the outcome into E, and the report prints it after the listing.
    EXPECT_EQ(results("JUV-IMPORT"), QStringList{"*|*|*|W|E"});
    EXPECT_TRUE(report().contains("01-2420-0-0000-1000-1100\t          300.00\r\n\r\n"
                                  "Explanation:Form is on its way.\r\n"))
        << report().toStdString();
}

// The report of all five checks, three with exceptions, and the tab stop the
// listing is laid out with.
TEST_P(RequiredSupplementalChecksTest, ReportMatchesItsGoldenText)
{
    // "Dual" is more than one letter, so the adoption check fails. SE-IMPORT's 1234567.891 and
    // ROP-IMPORT's 100.01 exceed the tolerance. LTD-IMPORT's -99.99 stays within it, and
    // JUV-IMPORT is explained.
    element("CA.ADOPTION.CYCLE", "Dual");
    gl(Account("01", "6500", "0000", "0000", "8091"), "1234567.891");
    gl(Account("51", "0000", "0000", "0000", "9711"), "-99.99");
    element("DEBT.DATETIME.LAST.SAVED", "12/01/2003 10:15:00");
    gl(Account("11", "0000", "6000", "1000", "1100"), "100.01");
    gl(Account("01", "2400", "0000", "1000", "1100"), "-250");
    addExplanation(Budget, "BD1", "BB", "JUV-IMPORT", "*", "The JUV form follows.");
    run(AllChecks);
    QString text = report();
    // The run's timestamp is masked so that the golden text stays the same from run to run.
    text.replace(engine->state().RunTimestamp, QStringLiteral("<run time>"));
    ExpectGoldenText(QStringLiteral("required-supplemental-report.txt"), text);

    // 2880 twips: 24 characters.
    int listedLines = 0;
    for (QTextBlock block = engine->report().document().begin(); block.isValid();
         block = block.next()) {
        // Account lines such as "01-6500-0-..." have '-' at the third and eighth characters; other
        // blocks are skipped.
        if (block.text().mid(2, 1) != u"-" || block.text().mid(7, 1) != u"-")
            continue;
        ++listedLines;
        EXPECT_EQ(TabStopCharacters(engine->report(), block), QList<qreal>{24})
            << block.text().toStdString();
    }
    // One listed row each for SE-IMPORT, ROP-IMPORT and JUV-IMPORT; LTD-IMPORT passes and lists
    // nothing.
    EXPECT_EQ(listedLines, 3);
}

TEST_P(RequiredSupplementalChecksTest, AFailedReadEndsTheCheckAndTheRunGoesOn)
{
    gl(Account("01", "6500", "0000", "0000", "8091"), "1500");
    (*dialogs)->expectMessage(ui::TextMatch::exact("Database Error in GetRecordsetA"),
                              ui::TextMatch::any());
    (*dialogs)
        ->expectMessage("TRC_SpecialEducationProvided", ui::TextMatch::any())
        .buttons(ui::Buttons::OkCancel);
    // The run's end cannot store the data set's verdict either.
    (*dialogs)->expectMessage(ui::TextMatch::exact("Database Error in Execute"),
                              ui::TextMatch::any());
    // The element table goes after the first check, once the run has begun
    // (and stored its data set's verdict as not valid).
    for (const char* table : {"TRCLOG", "TRC"})
        database->execute(
            database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
    // The last argument receives the engine before the run, which lets the test hook into its
    // progress.
    runStandardChecks(PhaseOption::Supplemental, {"JUV-IMPORT", "SE-IMPORT"}, ColumnOption::Budget,
                      QStringLiteral("D"), CheckCatalogue::standard(), [this](ReviewEngine& e) {
                          QObject::connect(&e, &ReviewEngine::progressChanged, [this](int percent) {
                              // Halfway through the two checks, JUV-IMPORT has finished, so the
                              // dropped table fails SE-IMPORT's read of elements.
                              if (percent == 50)
                                  database->execute(
                                      database->sql(QStringLiteral("drop table WEXO.USERELEMENT")));
                          });
                      });
    EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
    // The failed check stores no result and has no report section.
    EXPECT_TRUE(results("SE-IMPORT").isEmpty());
    EXPECT_FALSE(report().contains("SE-IMPORT"));
    // JUV-IMPORT finished before the drop; with no ledger rows in its group, it passes.
    EXPECT_EQ(results("JUV-IMPORT"), QStringList{"*|*|*|W|P"});
}

} // namespace wexo::review::test
