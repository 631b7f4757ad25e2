// The prescan's checks of each group's data set: the LEA and county against
// the LEA table, the period, type of data and fiscal year against the current
// settings and each other, conflicting actuals of a dual budget, and data
// already stored. Three findings are questions (an automatic run answers Yes
// without asking); a No stops the prescan.

#include "WexoUImp.h"
#include "WexoUImpRun.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DialogService.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

namespace wexo {

namespace {

const QString Tab = QStringLiteral("\t");

bool periodAllows(const QString& period, const QString& colCode)
{
    if (period == QStringLiteral("BD1") || period == QStringLiteral("BS1"))
        return colCode == QStringLiteral("BB") || colCode == QStringLiteral("BE");
    if (period == QStringLiteral("BD2"))
        return colCode == QStringLiteral("BB") || colCode == QStringLiteral("BE") ||
               colCode == QStringLiteral("BA");
    if (period == QStringLiteral("A"))
        return colCode == QStringLiteral("BA") || colCode == QStringLiteral("BB");
    if (period == QStringLiteral("I1") || period == QStringLiteral("I2") ||
        period == QStringLiteral("I3"))
        return QStringList({"IO", "IB", "IA", "IP"}).contains(colCode);
    return false;
}

bool yearFits(const QString& colCode, const QString& year, const WexoVars& vars)
{
    if (colCode == QStringLiteral("BA") || colCode == QStringLiteral("BE"))
        return year == vars.ActualsFY();
    if (colCode == QStringLiteral("BB"))
        return year == vars.BudgetFY();
    if (QStringList({"IA", "IB", "IO", "IP"}).contains(colCode)) {
        const QString last =
            QStringLiteral("%1").arg(vars.BudgetFY().toInt() + 10, 4, 10, QLatin1Char('0'));
        return year >= vars.ActualsFY() && year <= last;
    }
    return false;
}

} // namespace

bool WexoUImp::Ask(const QString& title, const QString& prompt)
{
    if (m_autoRun)
        return true;
    return ui::DialogService::instance().message(title, prompt, ui::Buttons::YesNo,
                                                 ui::Icon::None) == ui::Answer::Yes;
}

void WexoUImp::StopPrescan(const QString& text)
{
    m_run->stop = 2;
    LogLine(text);
}

void WexoUImp::DataSetChecks(const QString& county, bool yearSafe)
{
    Run& run = *m_run;
    const QString& lea = run.lea;
    if (UseDatabase()) {
        // The LEA is looked up as a bound value, whatever it holds; one that
        // cannot be a key is never valid, whatever the table holds.
        if (!LeaIsKey(lea) || m_db->GetLEA(Equal(lea), "Name").isEmpty())
            Error(QStringLiteral("*** Error: LEA ") + lea + QStringLiteral(" is not a valid LEA."));
        if (m_db->GetLEA(Equal(lea), "CCode") != county)
            Error(QStringLiteral("*** Error: The County (") + county +
                  QStringLiteral(") for LEA ") + lea + QStringLiteral(" is not valid."));
        const QString current = m_vars->CurrentLEA();
        // A county office imports the files of its districts without asking.
        if (lea != current && m_db->GetLEA(Equal(current), "LEAType") != QStringLiteral("C") &&
            !run.askedLEAs.contains(lea + QLatin1Char(','))) {
            run.askedLEAs += lea + QLatin1Char(',');
            if (!Ask(QStringLiteral("LEA ") + lea + QStringLiteral(" does not match current LEA ") +
                         current,
                     QStringLiteral("Ok to Import?"))) {
                ++run.errors;
                run.declined = true;
                StopPrescan(QStringLiteral("Prescan stopped due to mismatched LEA."));
                return;
            }
        }
    }
    if (!yearSafe || run.groupType == QStringLiteral("OFFICIAL") ||
        run.groupType == QStringLiteral("OFFICIALEND"))
        return;
    PeriodChecks();
    if (run.stop != 0)
        return;
    if (run.period == QStringLiteral("BD2"))
        DualBudgetChecks();
    const QString dataSet =
        lea + Tab + run.fiscalYear + Tab + run.period + Tab + run.colCode + QLatin1Char(',');
    if (run.countedDataSets.contains(dataSet))
        return;
    run.countedDataSets += dataSet;
    StoredDataChecks();
    if (run.stop != 0)
        return;
    if (WexoUtilities::RetBoolean(m_vars->CurrentNoActuals()) && lea == m_vars->CurrentLEA() &&
        run.period == m_vars->CurrentPeriod() &&
        (run.colCode == QStringLiteral("BA") || run.colCode == QStringLiteral("BE"))) {
        Log(QStringLiteral("*** Attempting to Import Actuals Data.") + CrLf +
            QStringLiteral("    CHANGE PREFERENCES to permit this. ") + CrLf);
        ++run.errors;
    }
}

void WexoUImp::PeriodChecks()
{
    Run& run = *m_run;
    const QString current = m_vars->CurrentPeriod();
    const QString asked = run.lea + Tab + run.period + QLatin1Char(',');
    if (run.period != current && !run.askedPeriods.contains(asked)) {
        run.askedPeriods += asked;
        if (!Ask(QStringLiteral("Mismatched Periods"),
                 QStringLiteral("Current Period: ") + WexoUtilities::PeriodDesc(current) + CrLf +
                     QStringLiteral("Period to Import: ") + WexoUtilities::PeriodDesc(run.period) +
                     CrLf + QStringLiteral("Continue Import?"))) {
            ++run.errors;
            run.declined = true;
            LogLine(QStringLiteral("*** Error: Period to be imported does NOT match Current "
                                   "Settings. Import Stopped."));
            StopPrescan(QStringLiteral("Prescan stopped due to mismatched Period."));
            return;
        }
        LogLine(QStringLiteral("*** Warning: Period to be imported does NOT match Current "
                               "Settings. Import Continuing."));
    }
    if (!periodAllows(run.period, run.colCode))
        Error(QStringLiteral("*** Error:  Period and Type of Data conflict."));
    if (!yearFits(run.colCode, run.fiscalYear, *m_vars))
        Error(QStringLiteral("*** Error:  Type of Data and Fiscal year conflict."));
}

void WexoUImp::DualBudgetChecks()
{
    Run& run = *m_run;
    QString other;
    if (run.colCode == QStringLiteral("BA"))
        other = QStringLiteral("BE");
    else if (run.colCode == QStringLiteral("BE"))
        other = QStringLiteral("BA");
    else
        return;
    const QString group = run.lea + Tab + run.fiscalYear + Tab + run.period + Tab;
    if (run.conflicts.contains(group + other + QLatin1Char(',')))
        Error(QStringLiteral("*** Error: Conflicting Data to be Imported."));
    if (UseDatabase()) {
        const std::pair<const char*, const char*> tables[] = {
            {"Usergl ", "*** Error: Conflicting Data already present in General Ledger."},
            {"UserElement ", "*** Error: Conflicting Data already present in Supplemental."},
            {"Explanation ", "*** Error: Conflicting Data already present in Explanation."},
            {"TRCLog ", "*** Error: Conflicting Data already present in TRC Log."},
        };
        for (const auto& [table, error] : tables) {
            if (StoredCount(QString::fromLatin1(table), other) > 0)
                Error(QString::fromLatin1(error));
        }
    }
    run.conflicts += group + run.colCode + QLatin1Char(',');
}

void WexoUImp::StoredDataChecks()
{
    Run& run = *m_run;
    if (!UseDatabase())
        return;
    int count = 0;
    for (const char* table : {"Usergl ", "UserELEMENT ", "Explanation ", "TRCLog "}) {
        count = StoredCount(QString::fromLatin1(table), run.colCode);
        if (count > 0)
            break;
    }
    if (count == 0)
        return;
    LogLine(QStringLiteral("*** Data already present."));
    // A file the prescan found a fatal error in writes nothing: there is
    // nothing to overwrite, so nothing to ask.
    if (run.errors > 0)
        return;
    // Another user's lock on the data set stops the import after the
    // prescan whatever the answer, and the lock box names its holder: the
    // question would be asked in vain.
    if (m_optLock == QStringLiteral("LOCKYES") && m_utils &&
        !m_utils->CheckLock(run.lea, run.fiscalYear, run.period, run.colCode, QString()).isEmpty())
        return;
    const QString prompt =
        QStringLiteral("For this LEA, Period, Fiscal Year, and Type of Data") + CrLf +
        (m_official ? QStringLiteral("Continue with Import (Overwriting existing data)?")
                    : QStringLiteral("Continue with Import ") +
                          QStringLiteral("(overwriting any existing data of the same type and "
                                         "fund)?"));
    if (!Ask(QStringLiteral("Data Already Exists"), prompt)) {
        ++run.errors;
        run.declined = true;
        StopPrescan(QStringLiteral("Prescan stopped due to existing Data: the import stopped "
                                   "because you chose not to overwrite it."));
    }
}

// Stored rows of the group's LEA, fiscal year and period with colCode in a
// table. The key parts were checked before (letters and digits, a
// four-digit year) and are quoted all the same.
int WexoUImp::StoredCount(const QString& table, const QString& colCode)
{
    const Run& run = *m_run;
    const QString sql =
        QStringLiteral("select count(*) as abc ") + QStringLiteral(" from ") + m_vars->DBOwner() +
        table + QStringLiteral("  where leaid = ") + db::QuoteLiteral(run.lea) +
        QStringLiteral(" ") + QStringLiteral("    and fiscalyear = ") + run.fiscalYear +
        QStringLiteral("    and period = ") + db::QuoteLiteral(run.period) + QStringLiteral(" ") +
        QStringLiteral("    and colcode = ") + db::QuoteLiteral(colCode) + QStringLiteral(" ");
    bool numeric = false;
    const int count = m_db->GetValue(sql, "abc").toInt(&numeric);
    return numeric ? count : 0;
}

} // namespace wexo
