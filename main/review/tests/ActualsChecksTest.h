#pragma once

// Checks of the unaudited actuals, run through the engine's dispatcher on the
// actuals column of period A: the data set of each case starts empty but for
// one ledger row that no such check counts, so that it has data.
#include "ReviewFixture.h"

namespace wexo::review::test {

class ActualsChecksTest : public ReviewTest
{
public:
    static inline const QString Year = QStringLiteral("2002");

    void SetUp() override
    {
        ReviewTest::SetUp();
        if (IsSkipped())
            return;
        app.CurrentPeriod = QStringLiteral("A");
        fresh();
    }

    // Empties the data set, its results and explanations.
    void fresh()
    {
        for (const char* table : {"USERGL", "USERELEMENT", "TRCLOG", "EXPLANATION"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        gl(filler(), QStringLiteral("5"));
    }

    void gl(const QString& account, const QString& value)
    {
        addLedger(Year, QStringLiteral("A"), QStringLiteral("BA"), account, value);
    }

    void element(const QString& code, const QString& value)
    {
        addElement(Year, QStringLiteral("A"), QStringLiteral("BA"), code, value);
    }

    // Runs the SUPP phase of the given checks, in that order, for an LEA of
    // the type.
    void run(const QStringList& TRCIDs, const QString& leaType = QStringLiteral("D"))
    {
        for (const char* table : {"TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
        runStandardChecks(PhaseOption::Supplemental, TRCIDs, ColumnOption::Actual, leaType);
    }

    QString report() const { return engine->report().plainText(); }

    // A check that read the element holding text that is no number failed
    // closed: one fatal result keyed by the element, the value named in the
    // report, no box.
    void expectUnreadable(const QString& TRCID, const QString& code, const QString& value) const
    {
        EXPECT_TRUE((*dialogs)->consumed()) << (*dialogs)->report().toStdString();
        EXPECT_EQ(results(TRCID), QStringList{code + QStringLiteral("|*|*|F|F")});
        EXPECT_TRUE(report().contains(code + QStringLiteral(" holds \"") + value +
                                      QStringLiteral("\", which is not a number")))
            << report().toStdString();
    }

protected:
    // The ledger row no check of the test counts.
    virtual QString filler() const { return Account("01", "0000", "0000", "1000", "1100"); }
};

} // namespace wexo::review::test
