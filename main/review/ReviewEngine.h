#pragma once

#include "CheckCatalogue.h"
#include "ExplanationLookup.h"
#include "ReviewReport.h"
#include "ReviewState.h"
#include "platform/base/Currency.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <map>
#include <optional>

namespace wexo {
class WexodBU;
class WexoUtilities;
namespace db {
class Connection;
class Recordset;
class RowStream;
} // namespace db
namespace shell {
class AppState;
class Progress;
} // namespace shell
} // namespace wexo

namespace wexo::review {

class CheckNotMade;

// The choices of the review window that a run follows.
enum class PhaseOption { All, Import, GeneralLedger, Supplemental, ExportValidation };
enum class ColumnOption { Budget, Actual, ActualToDate, ProjectedTotals };

struct ReviewOptions
{
    PhaseOption phase = PhaseOption::All;
    ColumnOption column = ColumnOption::Budget;
    // Passed checks write their result rows but no report lines.
    bool exceptionsOnly = false;
};

// The arguments of one TRCManager call after its action code. Parm1 to Parm3
// with the TRCID are the key of the result and of its explanation ("*" for
// a slot the check does not use). Amounts travel as text (a Currency's
// toString()); a null text stands for no value.
struct TRCArgs
{
    QString DetailErrorMsg;
    QString Parm1 = QStringLiteral("*");
    QString Parm2 = QStringLiteral("*");
    QString Parm3 = QStringLiteral("*");
    QString Parm1Description;
    QString Parm2Description;
    QString Parm3Description;
    QString ErrorMessage;
    QString Value1;
    QString Value2;
    QString ExpTransUse;
    QString Difference;
    QString Percentage;
    QString Sequence;
};

// The technical review of one data set, without a window: the run driver,
// the catalogue and phase dispatcher, the result logger, the report text,
// materiality and result housekeeping. The review window drives one; an
// official check runs another, so their states never meet.
//
// It reads the program's shared state (current LEA, period, years, owner
// prefix) and works through the program's database object. The run takes
// no lock and no transaction: each result row is written when it is
// reported. So that a run that dies half-way never leaves a half-rewritten
// log behind a valid verdict, a run first stores its data set's verdict as
// not valid ("TRC.VALID" FALSE) and stores it valid only at the end of a run
// that completed every check. Long work yields to the event loop only
// inside TRCManager, and a Stop seen there ends the run at the dispatcher's
// next row.
class ReviewEngine : public QObject
{
    Q_OBJECT

public:
    // How a run ended.
    enum class Outcome { Aborted, Completed, Interrupted };

    // Action codes of TRCManager.
    static constexpr int BeginCheck = 1;
    static constexpr int ExceptionHeader = 3;
    static constexpr int CheckPassed = 4;
    static constexpr int CheckException = 5;
    static constexpr int EndCheck = 6;

    ReviewEngine(const shell::AppState& app, WexodBU& db, WexoUtilities& utils,
                 QObject* parent = nullptr);
    ~ReviewEngine() override;

    ReviewState& state() { return m_state; }
    ReviewOptions& options() { return m_options; }
    ReviewReport& report() { return m_report; }
    const shell::AppState& app() const { return m_app; }
    WexodBU& db() { return m_db; }
    // The dispatch tables; the built-in checks unless replaced.
    void setCatalogue(const CheckCatalogue& catalogue) { m_catalogue = &catalogue; }

    // ---- Run driver --------------------------------------------------------
    // The Start button's run over the chosen phases. A run that cannot go
    // on (the memory ran out, the report cannot be kept) ends as
    // interrupted, says why and leaves its data set not valid.
    Outcome Start();
    // Asks a run to stop at the dispatcher's next row.
    void cbStop_Click() { m_state.ContinueRun = false; }
    // Fills the data-set fields from the current period and the column
    // option. Every field is set on every path, so that no run depends on an
    // earlier one.
    void SetColumnContext();
    // Whether USERGL holds a row of the data set under review.
    bool CheckDataExists();
    // Deletes the data set's results of the checks of the chosen phases.
    void DeleteTRCLog();

    // ---- Official check ----------------------------------------------------
    // The verdict an official export asks for: runs every phase of the review
    // of each data column of the current period for the LEA, unattended, and
    // returns true only when every column is clean by its stored "TRC.VALID"
    // element. progress, when given, shows the run without its Cancel button
    // and is hidden at the end. Meant for an engine of the caller's own, so
    // that no review window's run state or report changes.
    bool Official(const QString& Official_LEAID, shell::Progress* progress = nullptr);

    // ---- Catalogue and dispatcher ------------------------------------------
    // The catalogue rows of the data set for the chosen phases (or, before
    // any run, for phase number Phase), positioned on the first row; an
    // unopened recordset when the query failed.
    std::shared_ptr<db::Recordset> GetCheckRS(const QString& Phase);
    // Runs the catalogue rows of a phase; their results reach the log in one
    // write at the phase's end.
    void RunPhaseChecks(const QString& PhaseName, db::Recordset& rs);

    // ---- Result logging ----------------------------------------------------
    void TRCManager(int TRCManagerID, const TRCArgs& args = TRCArgs());
    static QString SeverityLabel(const QString& severity);
    // Right-aligned in 16 characters with two decimals and thousands
    // separators, "(NO VALUE)" for no value; a longer text keeps its first 16.
    static QString FormatAmount(const std::optional<Currency>& value);
    // The funds a fund code stands for, as the list of an IN condition:
    // the general fund "01" is funds 01, 03 and 06; any other code is a
    // "?" marker that takes the code as a bound value (the code comes from
    // the ledger and never becomes statement text).
    struct FundList
    {
        QString text;
        QVariantList values;
    };
    static const QString GeneralFundList;
    static FundList GetFundString(const QString& fund);
    void UpdateProgressBar();

    // ---- Report text -------------------------------------------------------
    void MsgOut(const QString& strTextIN, bool bBold = false, bool bUnderline = false);
    void WriteSectionHeader(const QString& title);
    // Clears the report and writes its opening block.
    void WriteSeverityLegend();

    // ---- Materiality and shared check routines -----------------------------
    // The difference as a percentage of the fund's expenditures; sets
    // CheckStatus to "I" (below 0.5) or "M".
    QString ImmaterialMaterialCalculation(const QString& Fund, Currency curExceptionTotal);
    QString GetRevenueLimitSources();
    // Logs an exception of the object when the two amounts differ by more
    // than 10.00; returns DetailLine.
    QString ReportObjectDifference(Currency first, Currency second, const QString& object);

    // ---- Result housekeeping -----------------------------------------------
    // Whether no check of the catalogue is open for the data set; stores the
    // verdict in its "TRC.VALID" element.
    bool CountOpenChecks();
    // Deletes the data set's explanations whose results now pass.
    void DeleteExplanations();

    // The fiscal year as "2003/04".
    static QString FiscalYearText(const QString& fiscalYear);
    // A fiscal year as the value bound to an integer column.
    static QVariant YearValue(const QString& fiscalYear);

    // ---- Support of the checks ---------------------------------------------
    // Opens a check's query (forward-only, read-only) with its values bound
    // to its "?" markers. A query the database refuses shows its errors and
    // throws RuntimeError 3704, which ends the check.
    std::shared_ptr<db::Recordset> OpenQuery(const QString& sql, const QVariantList& params = {});
    // Opens a check's query as OpenQuery does, its rows read one at a time
    // and none kept: for the checks that may list every ledger line.
    std::unique_ptr<db::RowStream> StreamQuery(const QString& sql, const QVariantList& params = {});
    // Moves a streamed query to its next row; false at its end. A row that
    // cannot be read shows the errors and throws as OpenQuery does.
    bool NextRow(db::RowStream& rows);
    // The report's tab stops (twips) for the running check's lines.
    void SetTabStops(const QList<int>& twips) { m_report.setTabStops(twips); }

signals:
    // The progress display: a percentage and its caption (for an official
    // check, the text of the shared progress window).
    void progressChanged(int percent, const QString& caption);

private:
    QString owner() const;
    // The phase list of the chosen phase option, as "('1')".
    QString PhaseList() const;
    void Trace(const QString& step);
    Outcome Run();
    std::shared_ptr<db::Connection> QueryConnection() const;
    // Shows why a check's query failed and ends the check.
    [[noreturn]] void QueryFailed();
    static QString OutOfMemory();
    // Ends the run at the dispatcher's next row: it cannot go on.
    void CannotGoOn(const QString& why);
    // Says why the run could not go on, in the report and in a box, and
    // stores its data set's verdict as not valid.
    void TellCannotGoOn();
    void ExceptionHeaderAction();
    void PassedAction(const TRCArgs& args);
    void ExceptionAction(const TRCArgs& args);
    void EndAction();
    void WriteResult(const TRCArgs& args);
    void setBusy(bool busy);
    // One data column of the official check: its run and its verdict.
    bool RunOfficialChecks();
    void SetOfficialLabel(const QString& text, int percent);
    // The verdict stored for the data set under review.
    bool StoredVerdict();
    // Runs the check of a catalogue row; a check that failed is reported
    // and finished here.
    void RunCheck(const CheckEntry& check, const QString& TRCID);
    // A check that could not be made (a value it cannot use) fails: logged
    // as a fatal exception that says why, under the row's TRCID when the
    // check had not begun, and the run goes on without a box.
    void FailNotMade(const CheckNotMade& error, const QString& TRCID);
    // The checks of a phase; false when the import phase ended at the next
    // phase's first row, which leaves the open checks uncounted.
    bool RunPhaseRows(const QString& PhaseName, db::Recordset& rs);
    // The log's writes of a phase, gathered and sent in one transaction. A
    // batch that cannot be opened or sent was shown as an error and leaves
    // the data set invalid.
    void OpenResultBatch();
    void SendResultBatch();
    // Stores the data set's verdict as not valid before its log is
    // rewritten; false (after the error was shown) when it cannot be stored.
    bool InvalidateVerdict();
    // Runs a statement with bound values; false after its errors were shown.
    bool ExecuteBound(const QString& sql, const QVariantList& params);
    const shell::AppState& m_app;
    WexodBU& m_db;
    WexoUtilities& m_utils;
    const CheckCatalogue* m_catalogue;
    // The running check's explanations, read at its first exception.
    ExplanationLookup m_explanations;
    ReviewState m_state;
    ReviewOptions m_options;
    ReviewReport m_report;
    bool m_checkOpen = false;
    // A check of the run failed with an error.
    bool m_checkFailed = false;
    bool m_busy = false;
    // Why the run could not go on; empty while it can.
    QString m_cannotGoOn;
    // A sum of the data set under review that several checks use (the fund
    // expenditures every graded exception compares with, the revenue-limit
    // sources), by name: read once while a phase runs, since the ledger does
    // not change while its checks run, afresh at any other time.
    QString PhaseSum(const QString& name, const std::function<QString()>& read);
    // The sums read in the running phase; none outside a phase.
    std::optional<std::map<QString, QString>> m_phaseSums;
    shell::Progress* m_officialProgress = nullptr;
};

} // namespace wexo::review
