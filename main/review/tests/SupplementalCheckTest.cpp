/*
 * Fixture helpers for the supplemental checks. Ledger rows, elements and explanations are all
 * booked into one fixed year, BD1 and "BB" data set. SetUp and clearData leave a ledger holding
 * only the general fund's expenditures, so cases that call clearData again start from the same
 * base. run() drops earlier results and catalogue rows before the standard checks of the SUPP
 * phase run on the budget column.
 */
#include "SupplementalCheckTest.h"

namespace wexo::review::test {

const QString SupplementalCheckTest::Expenditures = QStringLiteral("100000");

void SupplementalCheckTest::SetUp()
{
    ReviewTest::SetUp();
    // A skipped engine returns before any table is touched.
    if (IsSkipped())
        return;
    clearData();
}

void SupplementalCheckTest::clearData()
{
    // TRC is left alone here; run() empties it before each run.
    for (const char* table : {"USERGL", "USERELEMENT", "EXPLANATION", "TRCLOG"})
        database->execute(
            database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
    // Instruction, books and supplies: outside every compared group.
    gl(Account("01", "0000", "1110", "1000", "4300"), Expenditures);
}

void SupplementalCheckTest::gl(const QString& account, const QString& value)
{
    addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"), account, value);
}

void SupplementalCheckTest::gl(const char* object, const QString& value)
{
    // Fund 01 with zero resource, goal and function, so only the object varies.
    gl(Account("01", "0000", "0000", "0000", QLatin1String(object)), value);
}

void SupplementalCheckTest::element(const QString& code, const QString& value)
{
    addElement(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"), code, value);
}

void SupplementalCheckTest::explain(const QString& TRCID, const QString& parm1, const QString& text)
{
    addExplanation(QStringLiteral("2003"), QStringLiteral("BD1"), QStringLiteral("BB"), TRCID,
                   parm1, text);
}

void SupplementalCheckTest::run(const QStringList& TRCIDs, const QString& leaType)
{
    // Without emptying TRC, a second run() in one test would add the catalogue rows a second time;
    // emptying TRCLOG means the results reflect only this run.
    for (const char* table : {"TRCLOG", "TRC"})
        database->execute(
            database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
    runStandardChecks(PhaseOption::Supplemental, TRCIDs, ColumnOption::Budget, leaType);
}

QStringList SupplementalCheckTest::stored(const QString& TRCID) const
{
    return rows(QStringLiteral("select ErrorMessage, Value1, Value2, ExpTransUse, Difference, "
                               "Percentage from WEXO.TRCLOG where TRCID = '%1' order by Parm1")
                    .arg(TRCID));
}

QStringList SupplementalCheckTest::values(const QString& TRCID) const
{
    return rows(QStringLiteral("select Value1, Value2, ExpTransUse, Difference, Percentage from "
                               "WEXO.TRCLOG where TRCID = '%1' order by Parm1")
                    .arg(TRCID));
}

QString SupplementalCheckTest::report() const
{
    return engine->report().plainText();
}

QString SupplementalCheckTest::stableReport() const
{
    // The time stamp differs per run and is masked so the golden texts stay fixed.
    return report().replace(engine->state().RunTimestamp, QStringLiteral("<run time>"));
}

} // namespace wexo::review::test
