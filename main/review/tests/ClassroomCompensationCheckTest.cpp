// The classroom compensation check of the current-expense form.
#include "SupplementalCheckTest.h"

namespace wexo::review::test {

namespace {

const QString Exception = QStringLiteral(
    "CURRENT-CALC-EXP - (O) - The Percent of Current Cost of Education Expended for Classroom "
    "Compensation is less than the allowable percentage.\tEXCEPTION");

} // namespace

class ClassroomCompensationCheckTest : public SupplementalCheckTest
{
public:
    void districtType(const QString& type)
    {
        database->execute(database->sql(
            QStringLiteral("update WEXO.LEA set DISTRICTTYPE = '%1' where LEAID = '12345'")
                .arg(type)));
    }

    // The budget form of BD1: its percentage and exemption mark ("-" for
    // none).
    void form(const QString& percentage, const QString& exempt = QStringLiteral("-"))
    {
        clearData();
        if (percentage != QLatin1String("-"))
            element(QStringLiteral("CEB.PCT.EXPENDED"), percentage);
        if (exempt != QLatin1String("-"))
            element(QStringLiteral("CEB.EXEMPT"), exempt);
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, ClassroomCompensationCheckTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// The minimum of each district type, reached exactly or missed by 0.0001; an
// exemption mark "X" in either case passes whatever the percentage and the
// district type.
TEST_P(ClassroomCompensationCheckTest, MinimumByDistrictTypeAndExemption)
{
    struct Case
    {
        const char* type;
        QString percentage; // "-": none
        QString exempt;     // "-": none
        bool passes;
    };
    const Case cases[] = {
        {"54", "0.55", "-", true},    {"54", "0.5499", "-", false}, {"48", "0.55", "-", true},
        {"48", "0.5499", "-", false}, {"56", "0.5", "-", true},     {"56", "0.4999", "-", false},
        {"52", "0.6", "-", true},     {"52", "0.5999", "-", false}, {"52", "-", "-", false},
        {"52", "0.1", "x", true},     {"52", "0.1", "X", true},     {"52", "0.1", "Y", false},
        {"52", "0.1", "", false},     {"00", "ten", "x", true},     {"54", "ten", "X", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.percentage.toStdString() + " [" +
                     c.exempt.toStdString() + "]");
        districtType(QLatin1String(c.type));
        form(c.percentage, c.exempt);
        run({"CURRENT-CALC-EXP"});
        // Informational: an exception is logged as passed.
        EXPECT_EQ(results("CURRENT-CALC-EXP"), QStringList{"*|*|*|O|P"});
        EXPECT_EQ(report().contains(Exception), !c.passes) << report().toStdString();
    }
}

// A district type the rule has no minimum for cannot be checked: a fatal
// result names it, whatever the percentage, and the next check runs.
TEST_P(ClassroomCompensationCheckTest, ADistrictTypeWithoutMinimumCannotBeChecked)
{
    for (const char* type : {"99", "00", "42"}) {
        SCOPED_TRACE(type);
        districtType(QLatin1String(type));
        form(QStringLiteral("0.1"));
        run({"CURRENT-CALC-EXP", "SE-FEDERAL"});
        EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
        EXPECT_EQ(results("CURRENT-CALC-EXP"), QStringList{"LEA.DISTRICTTYPE|*|*|F|F"});
        EXPECT_TRUE(report().contains(QStringLiteral("The district type \"") + QLatin1String(type) +
                                      QStringLiteral("\" of the LEA has no allowable "
                                                     "percentage: the check could not be made")))
            << report().toStdString();
        EXPECT_FALSE(results("SE-FEDERAL").isEmpty());
    }
}

TEST_P(ClassroomCompensationCheckTest, DetailNamesTheDistrictTypeOfTheLEAUnderReview)
{
    districtType(QStringLiteral("52"));
    form(QStringLiteral("0.5"));
    run({"CURRENT-CALC-EXP"});
    EXPECT_TRUE(report().contains(
        Exception + QStringLiteral("\r\n\r\nPercent of Current Cost of Education\r\n"
                                   "Expended for Classroom Compensation (Line 14 on CEA) \t50.00%"
                                   "\r\n\r\nAllowable percentage for Elementary\t60.00%\r\n\r\n"
                                   "District is exempt from E.C. section 41372 as \r\n"
                                   "reported in Current Expense (Line 15).\tNo\r\n")))
        << report().toStdString();
    EXPECT_EQ(values("CURRENT-CALC-EXP"), QStringList{"||0|0|0.5"});

    // A missing percentage is below every minimum.
    districtType(QStringLiteral("56"));
    form(QStringLiteral("-"));
    run({"CURRENT-CALC-EXP"});
    EXPECT_TRUE(report().contains(
        QStringLiteral("(Line 14 on CEA) \t.00%\r\n\r\nAllowable percentage for High School\t"
                       "50.00%\r\n")))
        << report().toStdString();
}

// The percentage is read by the rule of amounts: a finite decimal number,
// grouping commas allowed. Any other text fails the check without a box: a
// fatal exception names the element and its value, and the next check runs.
// A percentage that overflows ends the check on the error path. A
// percentage read is logged as the amount it reads as, so that an exception
// shown keeps its row.
TEST_P(ClassroomCompensationCheckTest, PercentageIsReadAsAnAmount)
{
    struct Case
    {
        const char* percentage;
        const char* error;  // of the error path, or none
        const char* logged; // Percentage of the exception, or none when it passes
        const char* shown;
    };
    const Case cases[] = {
        {"ten", nullptr, nullptr, nullptr},
        {"inf", nullptr, nullptr, nullptr},
        {"nan", nullptr, nullptr, nullptr},
        {"-inf", nullptr, nullptr, nullptr},
        {"-1e300", nullptr, nullptr, nullptr},
        {"5e-1", nullptr, nullptr, nullptr},
        {"0x1", nullptr, nullptr, nullptr},
        {"-922337203685477.5807", "Error #6", nullptr, nullptr},
        {"0.50", nullptr, "0.5", "\t50.00%"},
        {" -0.25 ", nullptr, "-0.25", "\t-25.00%"},
        {"1,000", nullptr, nullptr, nullptr},
    };
    districtType(QStringLiteral("54"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentage);
        form(QLatin1String(c.percentage));
        if (c.error)
            (*dialogs)
                ->expectMessage(QStringLiteral("TRC_MinimumClassroomCompensation"),
                                ui::TextMatch::contains(QLatin1String(c.error)))
                .buttons(ui::Buttons::OkCancel);
        run({"CURRENT-CALC-EXP", "SE-FEDERAL"});
        EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
        const QString trimmed = QLatin1String(c.percentage).trimmed();
        const bool number = c.error || c.logged || trimmed == u"1,000";
        if (number) {
            EXPECT_EQ(results("CURRENT-CALC-EXP"),
                      c.error ? QStringList() : QStringList{"*|*|*|O|P"});
        } else {
            EXPECT_EQ(results("CURRENT-CALC-EXP"), QStringList{"CEB.PCT.EXPENDED|*|*|F|F"});
            EXPECT_TRUE(report().contains(QStringLiteral("CEB.PCT.EXPENDED holds \"") + trimmed +
                                          QStringLiteral("\", which is not a number")))
                << report().toStdString();
        }
        EXPECT_EQ(report().contains(Exception), c.logged != nullptr) << report().toStdString();
        if (c.logged) {
            EXPECT_EQ(values("CURRENT-CALC-EXP"),
                      QStringList{QStringLiteral("||0|0|") + QLatin1String(c.logged)});
            EXPECT_TRUE(report().contains(QLatin1String(c.shown))) << report().toStdString();
        }
        EXPECT_EQ(results("SE-FEDERAL"), QStringList{"*|*|*|WC|P"});
    }
}

// The actuals read the actuals' form and warn; an interim period has no form
// of its own, so the check does not apply there.
TEST_P(ClassroomCompensationCheckTest, PeriodChoosesTheFormAndColumnTheSeverity)
{
    districtType(QStringLiteral("54"));
    app.CurrentPeriod = QStringLiteral("A");
    addLedger("2002", "A", "BA", Account("01", "0000", "1110", "1000", "4300"), "1000");
    addElement("2002", "A", "BA", "CEA.PCT.EXPENDED", "0.4");
    addElement("2002", "A", "BA", "CEB.EXEMPT", "X");
    runStandardChecks(PhaseOption::Supplemental, {"CURRENT-CALC-EXP"}, ColumnOption::Actual);
    EXPECT_EQ(results("CURRENT-CALC-EXP"), QStringList{"*|*|*|W|W"});
    EXPECT_EQ(values("CURRENT-CALC-EXP"), QStringList{"||0|0|0.4"});

    app.CurrentPeriod = QStringLiteral("I1");
    addLedger("2003", "I1", "IA", Account("01", "0000", "1110", "1000", "4300"), "1000");
    addElement("2003", "I1", "IA", "CEB.PCT.EXPENDED", "0.1");
    database->execute(database->sql(QStringLiteral("delete from WEXO.TRC")));
    runStandardChecks(PhaseOption::Supplemental, {"CURRENT-CALC-EXP"}, ColumnOption::ActualToDate);
    EXPECT_EQ(rows("select CurrentSeverity from WEXO.TRCLOG where TRCID = 'CURRENT-CALC-EXP' "
                   "and period = 'I1'"),
              QStringList{"P"});
}

} // namespace wexo::review::test
