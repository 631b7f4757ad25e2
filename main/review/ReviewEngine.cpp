/*
 * Runs the technical review checks for one data set and keeps its verdict. Start wraps Run. Run
 * sets the data set's key from the current LEA, period and column, writes the report heading and
 * marks the data set not valid. It then clears the old results of the chosen phases and walks the
 * catalogue rows phase by phase through RunPhaseChecks, RunPhaseRows and RunCheck.
 * m_state.ContinueRun stops every loop, and m_cannotGoOn holds the first reason the run cannot go
 * on. m_checkFailed records a lost check or result batch. Either of the last two keeps
 * CountOpenChecks from making the data set valid after a phase.
 */
#include "ReviewEngine.h"

#include "CheckNotMade.h"
#include "CheckSupport.h"
#include "main/shell/AppState.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowStream.h"
#include "platform/ui/DialogService.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QDateTime>
#include <new>

namespace wexo::review {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Heading of a phase's section in the report; a phase not listed gets an empty title.
QString SectionTitle(ReviewPhase phase)
{
    switch (phase) {
    case ReviewPhase::Import:
        return QStringLiteral("IMPORT CHECKS");
    case ReviewPhase::GL:
        return QStringLiteral("GENERAL LEDGER CHECKS");
    case ReviewPhase::Supp:
        return QStringLiteral("SUPPLEMENTAL CHECKS");
    case ReviewPhase::Export:
        return QStringLiteral("EXPORT CHECKS");
    }
    return QString();
}

// Only these three codes count here; Run and WriteSeverityLegend instead treat any period
// beginning with "I" as interim.
bool IsInterim(const QString& period)
{
    return period == QLatin1String("I1") || period == QLatin1String("I2") ||
           period == QLatin1String("I3");
}

// Numeric year text minus one, returned as text: "10" becomes "9".
QString PriorYear(const QString& fiscalYear)
{
    return QString::number(fiscalYear.toInt() - 1);
}

} // namespace

// The catalogue is the standard one, and the explanations use the same database as the checks.
ReviewEngine::ReviewEngine(const shell::AppState& app, WexodBU& db, WexoUtilities& utils,
                           QObject* parent)
    : QObject(parent), m_app(app), m_db(db), m_utils(utils),
      m_catalogue(&CheckCatalogue::standard()), m_explanations(db)
{}

ReviewEngine::~ReviewEngine()
{
    setBusy(false);
}

QString ReviewEngine::owner() const
{
    return m_app.DBOwner;
}

// The starting year, a slash and the next year's last two digits, zero-padded: a year text whose
// third and fourth characters are "07" ends in "/08".
QString ReviewEngine::FiscalYearText(const QString& fiscalYear)
{
    return fiscalYear + QLatin1Char('/') +
           QStringLiteral("%1").arg(fiscalYear.mid(2, 2).toInt() + 1, 2, 10, QLatin1Char('0'));
}

// Value bound for a fiscalyear parameter. Text that trims to a number is bound as an int, so " 12
// " binds 12; any other text is bound as it stands.
QVariant ReviewEngine::YearValue(const QString& fiscalYear)
{
    bool ok = false;
    const int year = fiscalYear.trimmed().toInt(&ok);
    return ok ? QVariant(year) : QVariant(fiscalYear);
}

// Writes a timestamped start line to the report, in debug mode only.
void ReviewEngine::Trace(const QString& step)
{
    if (m_app.DebugMode)
        MsgOut(QStringLiteral("Starting ") + step + QStringLiteral(" at ") +
               QDateTime::currentDateTime().toString() + CRLF);
}

// ---- Run driver -------------------------------------------------------------

ReviewEngine::Outcome ReviewEngine::Start()
{
    // Cleared so that a reason kept from the previous run cannot mark this one interrupted.
    m_cannotGoOn.clear();
    // Kept if Run throws; only running out of memory and ReportNotKept are caught here, and
    // anything else leaves Start.
    Outcome outcome = Outcome::Interrupted;
    try {
        outcome = Run();
    } catch (const std::bad_alloc&) {
        CannotGoOn(OutOfMemory());
    } catch (const ReportNotKept& error) {
        CannotGoOn(QString::fromStdString(error.what()));
    }
    // The reason may also come from RunCheck, which records it and returns. Run then finishes with
    // its Completed outcome and caption, which this replaces.
    if (m_cannotGoOn.isEmpty())
        return outcome;
    TellCannotGoOn();
    return Outcome::Interrupted;
}

QString ReviewEngine::OutOfMemory()
{
    return QStringLiteral("the memory of the computer ran out.");
}

// Stops every loop that watches ContinueRun; only the first reason is kept and later ones are
// dropped.
void ReviewEngine::CannotGoOn(const QString& why)
{
    m_state.ContinueRun = false;
    if (m_cannotGoOn.isEmpty())
        m_cannotGoOn = why;
}

void ReviewEngine::TellCannotGoOn()
{
    // The verdict a finished phase stored no longer holds.
    m_utils.SetTRCInvalid(m_state.TRCFiscalYear, m_state.TRCColCode, m_state.TRCLEAID,
                          m_app.CurrentPeriod);
    // The same text goes to the report and to the message box.
    const QString text = QStringLiteral("The review could not go on: ") + m_cannotGoOn +
                         QStringLiteral(" Its data set stays not valid until a review of it "
                                        "completes.");
    // Writing to the report can itself fail, as when memory ran out; such a failure is swallowed.
    try {
        m_report.setBold(true);
        m_report.append(CRLF + QStringLiteral("Checks Incomplete: ") + text);
        m_report.setBold(false);
    } catch (const std::exception&) {
        // The box below says it.
    }
    emit progressChanged(0, QStringLiteral("Checks Incomplete."));
    ui::DialogService::instance().message(QStringLiteral("Technical Review"), text, ui::Buttons::Ok,
                                          ui::Icon::Critical);
}

ReviewEngine::Outcome ReviewEngine::Run()
{
    // Every field a run reads is reset first, since m_state persists between calls of Start.
    m_state.CalledFromExport = false;
    m_state.RunStarted = true;
    m_state.CheckReport.clear();
    // A run never inherits the previous run's check fields.
    m_state.CheckStatus.clear();
    m_state.DetailLine.clear();
    m_state.CheckState = ResultMemory();
    m_state.ChecksDone = 0;
    emit progressChanged(1, QStringLiteral("1% Completed"));
    // Set before any check runs; clearing it, as CannotGoOn does, stops the phase loops.
    m_state.ContinueRun = true;

    m_state.TRCLEAID = m_app.CurrentLEA;
    m_state.TRCLEAType = m_db.GetLEA(Equal(m_state.TRCLEAID), QStringLiteral("LEATYPE"));
    m_state.TRCLEAName = m_db.GetLEA(Equal(m_state.TRCLEAID), QStringLiteral("NAME"));
    // Must precede the key string, which is built from the fiscal year and column code this sets.
    SetColumnContext();
    // Condition text that selects the data set's rows by fiscal year, column code, LEA and period.
    m_state.TRCKeyString =
        m_db.KeyString(QString(), Equal(m_state.TRCFiscalYear), Equal(m_state.TRCColCode),
                       Equal(m_state.TRCLEAID), Equal(m_app.CurrentPeriod));

    Trace(QStringLiteral("CheckDataExists"));
    // Interim periods skip the existence check; the legend's interim note covers data keyed
    // straight into the forms.
    if (!m_app.CurrentPeriod.startsWith(QLatin1Char('I')) && !CheckDataExists()) {
        // The report then holds only the abort notice; the verdict and the stored results are left
        // untouched.
        m_report.clear();
        m_report.setBold(true);
        m_report.setAlignment(Qt::AlignLeft);
        m_report.append(QStringLiteral("Checks Aborted") + CRLF + CRLF +
                        QStringLiteral("No Data was found for") + CRLF +
                        QStringLiteral("Fiscal Year: ") + FiscalYearText(m_state.TRCFiscalYear) +
                        CRLF + QStringLiteral("Lea: ") + m_state.TRCLEAName + CRLF +
                        QStringLiteral("Period: ") +
                        WexoUtilities::PeriodDesc(m_app.CurrentPeriod.trimmed()) + CRLF +
                        QStringLiteral("Type of Data: ") +
                        WexoUtilities::ColCodeDesc(m_state.TRCColCode.trimmed()));
        m_report.setBold(false);
        emit progressChanged(0, QStringLiteral("Checks Aborted."));
        return Outcome::Aborted;
    }

    // Clears the report and starts it with the heading and the severity chart.
    WriteSeverityLegend();
    Trace(QStringLiteral("BeginTrans"));
    // The data set is marked not valid before any old result is removed. When that fails, the run
    // stops with the log untouched.
    if (!InvalidateVerdict()) {
        m_report.append(CRLF + QStringLiteral("Checks Aborted."));
        emit progressChanged(0, QStringLiteral("Checks Aborted."));
        return Outcome::Aborted;
    }
    Trace(QStringLiteral("DeleteTRCLog"));
    // Removes the stored results of the chosen phases only. Results of other phases stay and still
    // count in CountOpenChecks.
    DeleteTRCLog();
    m_state.CheckSequence = 0;
    Trace(QStringLiteral("GetCheckRS"));
    // Empty argument: with RunStarted set, GetCheckRS takes the phase from the options.
    m_state.CheckRS = GetCheckRS(QString());
    m_state.CheckCount = m_state.CheckRS->IsOpen() ? int(m_state.CheckRS->RecordCount()) : 0;

    struct PhaseRun
    {
        PhaseOption option;
        ReviewPhase phase;
    };
    // Phases in run order. All runs them in this order over the same recordset, which RunPhaseRows
    // rewinds for each.
    static constexpr PhaseRun single[] = {
        {PhaseOption::Import, ReviewPhase::Import},
        {PhaseOption::GeneralLedger, ReviewPhase::GL},
        {PhaseOption::Supplemental, ReviewPhase::Supp},
        {PhaseOption::ExportValidation, ReviewPhase::Export},
    };
    // A single-phase option matches at most one entry.
    for (const PhaseRun& run : single) {
        if (m_options.phase == run.option) {
            const QString name = CheckCatalogue::PhaseName(run.phase);
            Trace(name + QStringLiteral(" checks"));
            RunPhaseChecks(name, *m_state.CheckRS);
        }
    }
    if (m_options.phase == PhaseOption::All) {
        for (const PhaseRun& run : single) {
            const QString name = CheckCatalogue::PhaseName(run.phase);
            Trace(name + QStringLiteral(" Checks"));
            RunPhaseChecks(name, *m_state.CheckRS);
        }
    }

    Outcome outcome = Outcome::Completed;
    QString caption = QStringLiteral("Checks Completed.");
    // Stored explanations are cleaned up only when the run was not stopped.
    if (m_state.ContinueRun) {
        m_report.append(CRLF + caption);
        if (m_app.DebugMode)
            MsgOut(CRLF + QStringLiteral("Starting DeleteExplanations at ") +
                   QDateTime::currentDateTime().toString() + CRLF);
        DeleteExplanations();
    } else if (m_cannotGoOn.isEmpty()) {
        outcome = Outcome::Interrupted;
        caption = QStringLiteral("Checks Incomplete.");
        m_report.setBold(true);
        m_report.append(CRLF + QStringLiteral("Checks Interrupted by User."));
        m_report.setBold(false);
    }
    Trace(QStringLiteral("CommitTrans"));
    emit progressChanged(0, caption);
    m_state.ChecksDone = 0;
    return outcome;
}

// Sets the fiscal year, column code and table of the data set under review and of its prior year,
// from the period and the column option, in three cases.
void ReviewEngine::SetColumnContext()
{
    ReviewState& s = m_state;
    const QString& period = m_app.CurrentPeriod;
    const bool budget = m_options.column == ColumnOption::Budget;
    const QString userGL = owner() + QStringLiteral("USERGL");
    const QString stateGL = owner() + QStringLiteral("STATEGL");

    // The prior-year column of a budget review: the actuals of the period's
    // adoption ("BE" before September, "BA" after).
    QString budgetPYColCode;
    if (period == QLatin1String("BS1") || period == QLatin1String("BD1"))
        budgetPYColCode = QStringLiteral("BE");
    else if (period == QLatin1String("BD2") &&
             (m_app.CurrentActualsColCode == QLatin1String("BE") ||
              m_app.CurrentActualsColCode == QLatin1String("BA")))
        budgetPYColCode = m_app.CurrentActualsColCode;
    else if (period == QLatin1String("A"))
        budgetPYColCode = QStringLiteral("BA");

    // The user ledger by default; only the third case may clear it.
    s.TRCTable = userGL;
    // Budget column of a budget or annual period such as BD1: column BB of the budget year. Its
    // prior year is in the user ledger under the column budgetPYColCode holds, with no period.
    if (!budgetPYColCode.isEmpty() && budget) {
        s.TRCColCode = QStringLiteral("BB");
        s.TRCFiscalYear = m_app.BudgetFY;
        s.PYFiscalYear = PriorYear(m_app.BudgetFY);
        s.PYTable = userGL;
        s.PYColCode = budgetPYColCode;
        s.PYPeriod.clear();
    } else if (!budgetPYColCode.isEmpty()) {
        s.TRCColCode = period == QLatin1String("BS1") || period == QLatin1String("BD1")
                           ? QStringLiteral("BE")
                           : (period == QLatin1String("A") ? QStringLiteral("BA")
                                                           : m_app.CurrentActualsColCode);
        s.TRCFiscalYear = m_app.ActualsFY;
        s.PYFiscalYear = PriorYear(m_app.ActualsFY);
        s.PYTable = stateGL;
        s.PYColCode = QStringLiteral("BA");
        s.PYPeriod = QStringLiteral("A");
    } else {
        // The column option's value picks the code, so it must lie from 0 to 3.
        static const QString interimCodes[] = {QStringLiteral("IO"), QStringLiteral("IB"),
                                               QStringLiteral("IA"), QStringLiteral("IP")};
        const bool interim = IsInterim(period);
        // Any other period, neither interim nor listed above, gets an empty column code, year and
        // table.
        s.TRCColCode = interim ? interimCodes[int(m_options.column)] : QString();
        s.TRCFiscalYear = interim ? m_app.InterimFY : QString();
        s.TRCTable = interim ? userGL : QString();
        // No prior-year data belongs to these data sets.
        s.PYFiscalYear.clear();
        s.PYTable.clear();
        s.PYColCode.clear();
        s.PYPeriod.clear();
    }
}

// Asks whether any user ledger row has the data set's key; true only when the query yields 1.
bool ReviewEngine::CheckDataExists()
{
    const QString sql = QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM ") + owner() +
                        QStringLiteral("USERGL WHERE ") + m_state.TRCKeyString +
                        QStringLiteral(") THEN 1 ELSE 0 END");
    return m_db.GetValue(sql).toInt() == 1;
}

// The phase codes as an SQL IN list for the deletes of results and explanations: Supplemental
// gives ('3'), All gives all four.
QString ReviewEngine::PhaseList() const
{
    switch (m_options.phase) {
    case PhaseOption::Import:
        return QStringLiteral("('1')");
    case PhaseOption::GeneralLedger:
        return QStringLiteral("('2')");
    case PhaseOption::Supplemental:
        return QStringLiteral("('3')");
    case PhaseOption::ExportValidation:
        return QStringLiteral("('4')");
    case PhaseOption::All:
        break;
    }
    return QStringLiteral("('1','2','3','4') ");
}

// Runs a statement with bound values. A missing connection throws, while a failed statement is
// reported through ErrorProc and returns false.
bool ReviewEngine::ExecuteBound(const QString& sql, const QVariantList& params)
{
    const auto connection = m_db.DBConnection();
    if (!connection)
        throw RuntimeError(91, QStringLiteral("Object variable or With block variable not set"));
    if (connection->Execute(sql, params))
        return true;
    m_db.ErrorProc(QStringLiteral("Execute"));
    return false;
}

std::shared_ptr<db::Connection> ReviewEngine::QueryConnection() const
{
    auto connection = m_db.DBConnection();
    if (!connection)
        throw RuntimeError(91, QStringLiteral("Object variable or With block variable not set"));
    return connection;
}

// Reports the failure and always throws, so callers never go on with a closed query.
void ReviewEngine::QueryFailed()
{
    m_db.ErrorProc(QStringLiteral("GetRecordsetA"));
    throw RuntimeError(3704, QStringLiteral("Operation is not allowed when the object is closed."));
}

// Opens a forward-only, read-only recordset; a recordset that fails to open is never returned.
std::shared_ptr<db::Recordset> ReviewEngine::OpenQuery(const QString& sql,
                                                       const QVariantList& params)
{
    auto rs = std::make_shared<db::Recordset>();
    if (!rs->Open(sql, QueryConnection(), db::CursorType::ForwardOnly, db::LockType::ReadOnly,
                  params))
        QueryFailed();
    return rs;
}

std::unique_ptr<db::RowStream> ReviewEngine::StreamQuery(const QString& sql,
                                                         const QVariantList& params)
{
    auto rows = std::make_unique<db::RowStream>();
    if (!rows->Open(sql, QueryConnection(), params))
        QueryFailed();
    return rows;
}

// False at the end of the rows. A stream that failed instead throws, so a failure is never taken
// for the end.
bool ReviewEngine::NextRow(db::RowStream& rows)
{
    if (rows.Next())
        return true;
    if (rows.failed())
        QueryFailed();
    return false;
}

// Deletes the data set's stored results for the catalogue checks of the chosen phases that belong
// to its LEA type, period and column code.
void ReviewEngine::DeleteTRCLog()
{
    const QString o = owner();
    QString sql = QStringLiteral("DELETE FROM ") + o + QStringLiteral("TRCLOG WHERE ") +
                  m_state.TRCKeyString + QStringLiteral(" AND ") + o +
                  QStringLiteral("TRCLOG.TRCID in (select ") + o +
                  QStringLiteral("TRC.TRCID FROM ") + o + QStringLiteral("TRC WHERE ") + o +
                  QStringLiteral("TRC.PHASE IN ") + PhaseList() + QStringLiteral(" AND ") + o +
                  QStringLiteral("TRC.LEATYPE = ? AND ltrim(rtrim(") + o +
                  QStringLiteral("TRC.PERIOD)) = ? AND ltrim(rtrim(") + o +
                  QStringLiteral("TRC.COLCODE)) = ? ");
    // The catalogue year is appended as literal text, and only where the catalogue has a
    // fiscalyear column.
    if (m_app.blnFiscalYearExists)
        sql += QStringLiteral(" and ") + o + QStringLiteral("TRC.fiscalyear = ") +
               shell::AppState::CatalogueFY + QLatin1Char(' ');
    sql += QStringLiteral(") ");
    // An error here is reported and the run goes on; InvalidateVerdict has already marked the data
    // set not valid.
    try {
        ExecuteBound(sql, {m_state.TRCLEAType, m_app.CurrentPeriod, m_state.TRCColCode});
    } catch (const RuntimeError& error) {
        WexoUtilities::ErrorProc(error, QStringLiteral("DeleteTRCLog"));
    }
}

// ---- Catalogue and dispatcher -----------------------------------------------

std::shared_ptr<db::Recordset> ReviewEngine::GetCheckRS(const QString& Phase)
{
    static const QString single[] = {QStringLiteral("PHASE = '1'"), QStringLiteral("PHASE = '2'"),
                                     QStringLiteral("PHASE = '3' "),
                                     QStringLiteral("PHASE = '4' ")};
    const QString all =
        QStringLiteral("(PHASE = '1' or PHASE = '2' OR PHASE = '3' OR PHASE = '4') ");
    int number = 0;
    // Once a run has started, the options choose the phase and the argument is ignored; a phase
    // option of All leaves 0.
    if (m_state.RunStarted) {
        if (m_options.phase != PhaseOption::All)
            number = int(m_options.phase);
    } else {
        number = Phase.trimmed().toInt();
    }
    // A number from 1 to 4 picks one phase, so 3 gives PHASE = '3'. Anything else, such as 0 or
    // unparsable text, selects all four.
    const QString condition = number >= 1 && number <= 4 ? single[number - 1] : all;

    QString sql = QStringLiteral("SELECT TRCID,PHASE,SEQUENCE FROM ") + owner() +
                  QStringLiteral("TRC WHERE LEATYPE = ? AND ") + condition +
                  QStringLiteral(" AND  PERIOD = ? AND  COLCODE = ? ");
    if (m_app.blnFiscalYearExists)
        sql += QStringLiteral(" and fiscalyear = ") + shell::AppState::CatalogueFY;
    sql += QStringLiteral(" ORDER BY PHASE,SEQUENCE");

    auto rs = std::make_shared<db::Recordset>();
    const auto connection = m_db.DBConnection();
    // A recordset that failed to open is still returned; Run and RunPhaseRows test IsOpen before
    // reading it.
    if (!connection ||
        !rs->Open(sql, connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly,
                  {m_state.TRCLEAType, m_app.CurrentPeriod, m_state.TRCColCode})) {
        m_db.ErrorProc(QStringLiteral("GetCheckRS"));
        return rs;
    }
    if (rs->RecordCount() > 0)
        rs->MoveFirst();
    return rs;
}

void ReviewEngine::RunPhaseChecks(const QString& PhaseName, db::Recordset& rs)
{
    // One commit for the phase's results instead of one for each.
    OpenResultBatch();
    // A fresh cache of sums for the phase; without one, PhaseSum reads every time.
    m_phaseSums.emplace();
    bool countOpenChecks = true;
    try {
        countOpenChecks = RunPhaseRows(PhaseName, rs);
    } catch (...) {
        m_phaseSums.reset();
        SendResultBatch();
        throw;
    }
    m_phaseSums.reset();
    SendResultBatch();
    // The verdict is judged only after a phase that ran through its rows, outside an export run
    // and with no reason to stop. The import phase, once it has run a row, returns false and is
    // not judged.
    if (countOpenChecks && !m_state.CalledFromExport && m_cannotGoOn.isEmpty())
        CountOpenChecks();
}

// Reads a named sum once per phase: a second check asking for the same name within the phase gets
// the first reading. Outside a phase, every call reads again.
QString ReviewEngine::PhaseSum(const QString& name, const std::function<QString()>& read)
{
    if (!m_phaseSums)
        return read();
    auto known = m_phaseSums->find(name);
    if (known == m_phaseSums->end())
        known = m_phaseSums->emplace(name, read()).first;
    return known->second;
}

// A failing status only marks a lost check, which keeps the data set from becoming valid; the run
// goes on.
void ReviewEngine::OpenResultBatch()
{
    if (m_db.PutTRCLogInit(m_state.TRCLEAID, QString()) != 0)
        m_checkFailed = true;
}

void ReviewEngine::SendResultBatch()
{
    if (m_db.PutTRCLogTerminate() != 0)
        m_checkFailed = true;
}

bool ReviewEngine::RunPhaseRows(const QString& PhaseName, db::Recordset& rs)
{
    // Rewound because under All each phase walks the same recordset from its first row.
    const bool open = rs.IsOpen();
    if (open && rs.RecordCount() > 0)
        rs.MoveFirst();
    ReviewPhase phase{};
    // A phase name the catalogue does not know runs nothing and counts as finished.
    if (CheckCatalogue::PhaseOf(PhaseName, phase)) {
        const bool import = phase == ReviewPhase::Import;
        // No heading after the run stopped, outside a started run, or for the supplemental phase
        // of an interim period.
        if (m_state.ContinueRun && m_state.RunStarted &&
            !(phase == ReviewPhase::Supp && IsInterim(m_app.CurrentPeriod)))
            WriteSectionHeader(SectionTitle(phase));
        while (open && !rs.Eof() && m_state.ContinueRun) {
            if (import)
                ++m_state.CheckSequence;
            const QString TRCID = rs.Value(QStringLiteral("TRCID")).toString();
            if (m_app.DebugMode)
                MsgOut(QStringLiteral("Starting check ") + TRCID + QStringLiteral(" at ") +
                       QDateTime::currentDateTime().toString() + CRLF);
            // A row without an entry for this phase is passed over; under All this skips the rows
            // of the other phases.
            if (const CheckEntry* check = m_catalogue->find(phase, TRCID))
                RunCheck(*check, TRCID);
            rs.MoveNext();
            // The import phase ends at the catalogue's first later phase.
            if (import && (rs.Eof() || rs.Value(QStringLiteral("PHASE")).toString().toInt() > 1))
                return false;
        }
    }
    return true;
}

bool ReviewEngine::InvalidateVerdict()
{
    // Reset with each run so that only this run's lost checks and batches count.
    m_checkFailed = false;
    return m_utils.SetTRCInvalid(m_state.TRCFiscalYear, m_state.TRCColCode, m_state.TRCLEAID,
                                 m_app.CurrentPeriod) == 0;
}

void ReviewEngine::RunCheck(const CheckEntry& check, const QString& TRCID)
{
    // Lets the handlers below end the check only while this flag stays set.
    m_checkOpen = true;
    // Cleared so that a check that fails before it begins is told apart.
    m_state.CheckTRCID.clear();
    // A check that failed half-way is reported under its procedure's name
    // and still ends: its gathered lines are written and it counts for the
    // progress. Whatever a check lets escape ends it the same way, so that
    // the run goes on with the next row.
    const auto failed = [&](const RuntimeError& error) {
        m_checkFailed = true;
        WexoUtilities::ErrorProc(error, check.procedure);
        if (m_checkOpen)
            TRCManager(EndCheck);
    };
    try {
        check.run(*this);
    } catch (const CheckNotMade& error) {
        // Handled ahead of the general cases, as an exception of the check rather than an error.
        FailNotMade(error, TRCID);
    } catch (const std::bad_alloc&) {
        // Fatal reasons return without ending the check: the run stops, and Start tells the user.
        CannotGoOn(OutOfMemory());
        return;
    } catch (const ReportNotKept& error) {
        CannotGoOn(QString::fromStdString(error.what()));
        return;
    } catch (const RuntimeError& error) {
        failed(error);
    } catch (const std::exception& error) {
        failed(RuntimeError(-1, QString::fromLocal8Bit(error.what())));
    } catch (...) {
        failed(RuntimeError(-1, QStringLiteral("Unexpected error")));
    }
    m_checkOpen = false;
}

void ReviewEngine::FailNotMade(const CheckNotMade& error, const QString& TRCID)
{
    // The check failed before its context was set, so it is begun here under its catalogue ID to
    // give the exception a check to belong to.
    if (m_state.CheckTRCID.isEmpty()) {
        CheckSupport::SetContext(*this, {TRCID, {}, {}, {}, {}, {}, {}});
        m_state.CheckReport.clear();
        TRCManager(BeginCheck);
    }
    // Fatal whatever the check's own severity: no explanation makes a
    // check that could not be made pass, so the data set cannot become
    // valid until the value is mended.
    m_state.CheckSeverity = QStringLiteral("F");
    TRCArgs key;
    // The value's key, when given, goes in the first parameter of the exception.
    if (!error.key().isEmpty())
        key.Parm1 = error.key();
    CheckSupport::ReportException(*this, error.detail(), key);
    if (m_checkOpen)
        TRCManager(EndCheck);
}

// ---- Result housekeeping ----------------------------------------------------

bool ReviewEngine::CountOpenChecks()
{
    const QString o = owner();
    // Counts the catalogue checks of the data set's LEA type, period and column whose result row
    // is missing or has a current severity other than P, E or I. The LEA and year filters sit in
    // the join, so a check with no row still counts, with a NULL severity.
    QString sql =
        QStringLiteral(" SELECT COUNT(*)  FROM ") + o + QStringLiteral("TRC T LEFT OUTER JOIN ") +
        o +
        QStringLiteral("TRCLOG TL ON T.LEATYPE = ? AND T.TRCID = TL.TRCID AND T.PERIOD = TL.PERIOD "
                       "AND T.COLCODE = TL.COLCODE AND TL.LEAID = ? AND TL.FISCALYEAR = ? "
                       "WHERE T.LEATYPE = ? AND T.PERIOD = ? AND T.COLCODE = ? AND "
                       "(TL.CURRENTSEVERITY NOT IN ('P','E','I') OR TL.CURRENTSEVERITY IS NULL) "
                       "and T.PHASE <> '' ");
    if (m_app.blnFiscalYearExists)
        sql += QStringLiteral(" and T.fiscalyear = ") + shell::AppState::CatalogueFY +
               QLatin1Char(' ');
    db::Recordset rs;
    const auto connection = m_db.DBConnection();
    bool valid = false;
    // A run that stopped or lost a check never leaves the data set valid.
    if (m_state.ContinueRun && !m_checkFailed && connection &&
        rs.Open(sql, connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly,
                {m_state.TRCLEAType, m_state.TRCLEAID, YearValue(m_state.TRCFiscalYear),
                 m_state.TRCLEAType, m_app.CurrentPeriod, m_state.TRCColCode})) {
        // Valid only when the count is zero. Three checks of which one stands at W give 1 and
        // leave the data set not valid; an empty result counts as not valid too.
        valid = !rs.Eof() && rs.Value(0).toLongLong() < 1;
    } else if (m_state.ContinueRun && !m_checkFailed) {
        // A count that cannot be made never leaves the data set valid.
        m_db.ErrorProc(QStringLiteral("CountOpenChecks"));
    }
    if (valid)
        m_utils.SetTRCValid(m_state.TRCFiscalYear, m_state.TRCColCode, m_state.TRCLEAID,
                            m_app.CurrentPeriod);
    else
        m_utils.SetTRCInvalid(m_state.TRCFiscalYear, m_state.TRCColCode, m_state.TRCLEAID,
                              m_app.CurrentPeriod);
    return valid;
}

void ReviewEngine::DeleteExplanations()
{
    const QString o = owner();
    const QString e = o + QStringLiteral("EXPLANATION.");
    const QString t = o + QStringLiteral("TRCLOG.");
    QString sql = QStringLiteral("DELETE FROM ") + o + QStringLiteral("EXPLANATION where (") + e +
                  QStringLiteral("leaid IN (Select ") + t + QStringLiteral("leaid From ") + o +
                  QStringLiteral("TRCLOG  WHERE ");
    // An explanation matches its result row on all eight key columns.
    for (const char* column :
         {"leaid", "trcid", "fiscalyear", "period", "colcode", "parm1", "parm2", "parm3"}) {
        const QString c = QString::fromLatin1(column);
        sql += t + c + QStringLiteral(" = ") + e + c + QStringLiteral(" AND ");
    }
    // Only explanations of checks that now pass and whose original severity is not O are deleted;
    // a result that went from W to P loses its explanation.
    sql += QStringLiteral("(") + t + QStringLiteral("CURRENTSEVERITY IN ('P') and ") + t +
           QStringLiteral("ORIGINALSEVERITY NOT IN ('O'))) AND ") + e +
           QStringLiteral("trcid in (SELECT ") + o + QStringLiteral("TRC.TRCID FROM ") + o +
           QStringLiteral("TRC WHERE ") + o + QStringLiteral("TRC.PHASE IN") + PhaseList() +
           QStringLiteral(")");
    // Only the explanations of the data set under review.
    sql += QStringLiteral(" AND ") + e + QStringLiteral("leaid = ? AND ") + e +
           QStringLiteral("fiscalyear = ? AND ltrim(rtrim(") + e +
           QStringLiteral("period)) = ? AND ltrim(rtrim(") + e + QStringLiteral("colcode)) = ?)");
    // Errors are reported and the run still completes.
    try {
        ExecuteBound(sql, {m_state.TRCLEAID, YearValue(m_state.TRCFiscalYear), m_app.CurrentPeriod,
                           m_state.TRCColCode});
    } catch (const RuntimeError& error) {
        WexoUtilities::ErrorProc(error, QStringLiteral("DeleteExplanations"));
    }
}

// ---- Report text ------------------------------------------------------------

void ReviewEngine::MsgOut(const QString& strTextIN, bool bBold, bool bUnderline)
{
    m_report.MsgOut(strTextIN, bBold, bUnderline);
}

void ReviewEngine::WriteSectionHeader(const QString& title)
{
    m_report.WriteSectionHeader(title);
}

void ReviewEngine::WriteSeverityLegend()
{
    ReviewReport& r = m_report;
    const QString tab = QStringLiteral("\t");
    // The run's time, shown first in the heading and kept in the state.
    m_state.RunTimestamp = QDateTime::currentDateTime().toString();
    // Clearing here makes the heading the start of every report of a run that passes
    // CheckDataExists.
    r.clear();
    r.setAlignment(Qt::AlignHCenter);
    r.setBold(true);
    r.append(m_state.RunTimestamp);
    r.setTabStops({8300});
    r.append(tab + m_app.CurrentCounty + QLatin1Char(' ') + m_state.TRCLEAID + CRLF);
    r.append(WexoUtilities::PeriodDesc(m_app.CurrentPeriod.trimmed()));
    r.append(CRLF + FiscalYearText(m_state.TRCFiscalYear) + QLatin1Char(' ') +
             WexoUtilities::ColCodeDesc(m_state.TRCColCode.trimmed()) + CRLF +
             QStringLiteral("Technical Review Checks") + CRLF);
    r.setTabStops({4500});
    r.setAlignment(Qt::AlignLeft);
    r.append(m_state.TRCLEAName);
    // The county name is cut to 40 characters and right-aligned in a field of 40.
    r.append(tab + QStringLiteral("%1").arg(m_app.CurrentCountyName.left(40), 40) + CRLF);
    r.setBold(false);
    r.setTabStops({500, 1000, 1500, 2000});
    r.append(CRLF + tab + QStringLiteral("Following is a chart of the various types ") +
             QStringLiteral(" of technical review checks") +
             QStringLiteral(" and related requirements:") + CRLF + CRLF);

    // The chart: each severity word with its code letters underlined.
    const auto underlined = [&r](const QString& letter) {
        // Underlines one letter and turns underlining off again, so the text after it is plain.
        r.setUnderline(true);
        r.append(letter);
        r.setUnderline(false);
    };
    const QString twoTabs = tab + tab;
    const QString fourTabs = twoTabs + twoTabs;
    // Each row gives a code, a tab and the severity word with its code letter underlined: "F",
    // underlined, then "atal".
    r.append(twoTabs + QStringLiteral("F    -") + tab);
    underlined(QStringLiteral("F"));
    r.append(QStringLiteral("atal (must be corrected; cannot be explained)") + CRLF);
    r.append(twoTabs + QStringLiteral("W/WC -") + tab);
    underlined(QStringLiteral("W"));
    r.append(QStringLiteral("arning/"));
    underlined(QStringLiteral("W"));
    r.append(QStringLiteral("arning with "));
    underlined(QStringLiteral("C"));
    r.append(QStringLiteral("alculation (should be corrected, if ") + CRLF + fourTabs +
             QStringLiteral("appropriate; if not, an explanation must be provided)") + CRLF);
    r.append(twoTabs + QStringLiteral("O    -") + tab + QStringLiteral("Inf"));
    underlined(QStringLiteral("o"));
    r.append(QStringLiteral("rmational (should be corrected, if appropriate; if not, ") + CRLF +
             fourTabs + QStringLiteral("explanations are optional, but encouraged)") + CRLF);

    // Any period beginning with "I" gets the interim note.
    if (m_app.CurrentPeriod.startsWith(QLatin1Char('I'))) {
        r.append(
            CRLF + QStringLiteral("NOTE: ") + tab +
            QStringLiteral("Although there is no Official Export during the Interim periods, ") +
            CRLF + twoTabs +
            QStringLiteral("all technical review checks should be reviewed and any exceptions ") +
            CRLF + twoTabs +
            QStringLiteral("corrected or explained to prepare for official export of ") + CRLF +
            twoTabs + QStringLiteral("unaudited actuals data at the end of the year. ") + CRLF +
            CRLF + twoTabs +
            QStringLiteral("Also note that, if fund data was keyed directly into the fund forms ") +
            CRLF + twoTabs +
            QStringLiteral("rather than imported from your general ledger, the following ") + CRLF +
            twoTabs +
            QStringLiteral("Import and General Ledger checks will indicate PASSED even ") + CRLF +
            twoTabs + QStringLiteral("though there was no data to check. ") + CRLF + CRLF);
    }
}

} // namespace wexo::review
