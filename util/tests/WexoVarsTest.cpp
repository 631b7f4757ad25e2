/*
 * Checks the WexoVars value holder without a database. It covers the values a new object starts
 * with and shows that text properties store exactly what they are given. It also covers how the
 * two boolean-like properties turn written text into True or False, or refuse it with a
 * RuntimeError while keeping the old value.
 */
#include "util/WexoVars.h"

#include "platform/base/RuntimeError.h"

#include <gtest/gtest.h>

using wexo::RuntimeError;
using wexo::WexoVars;

TEST(WexoVars, ConstructionValues)
{
    const WexoVars vars;
    EXPECT_EQ(vars.DBVersion(), QStringLiteral("2002_1"));
    EXPECT_EQ(vars.RegAppName(), QStringLiteral("WEXOSUITE"));
    EXPECT_EQ(vars.gBudgetFY(), QStringLiteral("2003"));
    EXPECT_EQ(vars.gActualsFY(), QStringLiteral("2002"));
    EXPECT_EQ(vars.VarsVersion(), QStringLiteral("1.17"));
    EXPECT_EQ(vars.CurrentNoActuals(), QStringLiteral("False"));
    EXPECT_EQ(vars.DebugMode(), QStringLiteral("False"));
    EXPECT_FALSE(vars.blnFiscalYearExists());
    // Every other text property starts empty; the array gathers them so that one loop checks them
    // all.
    const QString empty[] = {
        vars.ActualsFY(),
        vars.AppTitle(),
        vars.AppVersion(),
        vars.BudgetFY(),
        vars.BudgetPeriodUsed(),
        vars.CurrentConnectString(),
        vars.CurrentLEA(),
        vars.CurrentLEAName(),
        vars.CurrentLEAType(),
        vars.CurrentWorkbookPath(),
        vars.CurrentCounty(),
        vars.CurrentCountyName(),
        vars.CurrentDistrictType(),
        vars.CurrentPeriod(),
        vars.CurrentActualsColCode(),
        vars.CurrentAdoptionType(),
        vars.InterimFY(),
        vars.LEATypeNameAbbrCAPS(),
        vars.PrevInterimPeriod(),
        vars.LEATypeNameHeader(),
        vars.CurrentUser(),
        vars.CommandLine(),
        vars.DBOwner(),
    };
    // The streamed value shows which property was not empty.
    for (const QString& value : empty) {
        EXPECT_TRUE(value.isEmpty()) << value.toStdString();
    }
}

TEST(WexoVars, TextIsStoredUnchanged)
{
    WexoVars vars;
    // Blanks around the period are kept and a null owner stays null: none of these setters trims
    // or converts.
    vars.setCurrentPeriod(QStringLiteral("  i1 "));
    EXPECT_EQ(vars.CurrentPeriod(), QStringLiteral("  i1 "));
    vars.setDBOwner(QString());
    EXPECT_EQ(vars.DBOwner(), QString());
    vars.setBlnFiscalYearExists(true);
    EXPECT_TRUE(vars.blnFiscalYearExists());
}

TEST(WexoVars, BooleansExchangedAsText)
{
    const struct
    {
        QString written;
        QString read;
    } cases[] = {
        {"true", "True"}, {"FALSE", "False"}, {"0", "False"},     {"-1", "True"},
        {"1", "True"},    {"0.0", "False"},   {" True ", "True"}, {"2.5", "True"},
    };
    for (const auto& c : cases) {
        // A new object per case, so no earlier value carries into the next.
        WexoVars vars;
        vars.setDebugMode(c.written);
        vars.setCurrentNoActuals(c.written);
        EXPECT_EQ(vars.DebugMode(), c.read) << c.written.toStdString();
        EXPECT_EQ(vars.CurrentNoActuals(), c.read) << c.written.toStdString();
    }
}

TEST(WexoVars, TextThatIsNoBooleanFailsAndKeepsTheValue)
{
    // Each text is refused with error 13, Type mismatch: a word other than true or false, empty
    // text, a comma decimal and inf.
    for (const QString text : {"yes", "", "1,5", "inf", "Truth"}) {
        WexoVars vars;
        vars.setDebugMode(QStringLiteral("True"));
        try {
            vars.setDebugMode(text);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), 13);
            EXPECT_EQ(error.description(), QStringLiteral("Type mismatch"));
        }
        // A refused text leaves the earlier True in place, and CurrentNoActuals keeps its starting
        // False.
        EXPECT_EQ(vars.DebugMode(), QStringLiteral("True"));
        EXPECT_THROW(vars.setCurrentNoActuals(text), RuntimeError);
        EXPECT_EQ(vars.CurrentNoActuals(), QStringLiteral("False"));
    }
}
