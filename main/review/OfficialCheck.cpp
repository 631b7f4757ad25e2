// The official check: the review an official export runs for an LEA before
// it may carry the LEA's data.
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "main/shell/Progress.h"
#include "platform/db/Recordset.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>

namespace wexo::review {

namespace {

// Line break used inside the progress window's label text.
const QString CRLF = QStringLiteral("\r\n");

// Parses the year and subtracts one, so "2020" gives "2019". A text that is not a number parses as
// 0 and gives "-1".
QString PriorYear(const QString& fiscalYear)
{
    return QString::number(fiscalYear.toInt() - 1);
}

} // namespace

// Does nothing when no progress window is attached. Otherwise it sets the label, moves the
// window's QProgressBar child if one exists, and refreshes the window.
void ReviewEngine::SetOfficialLabel(const QString& text, int percent)
{
    if (!m_officialProgress)
        return;
    m_officialProgress->setLabelText(text);
    if (auto* bar = m_officialProgress->findChild<QProgressBar*>())
        bar->setValue(percent);
    m_officialProgress->Refresh();
}

// Runs every phase for one LEA on the current period's data set and returns whether the stored
// verdicts hold. For period A there is one actuals run; for budget periods there is a budget run
// followed by an actuals run.
bool ReviewEngine::Official(const QString& Official_LEAID, shell::Progress* progress)
{
    ReviewState& s = m_state;
    // Set before the connection so that SetOfficialLabel can reach the window; it is cleared again
    // before returning.
    m_officialProgress = progress;
    // The export's progress window follows the run; it offers no Cancel.
    const auto follow = progress ? connect(this, &ReviewEngine::progressChanged, this,
                                           [this](int percent, const QString& caption) {
                                               SetOfficialLabel(caption, percent);
                                           })
                                 : QMetaObject::Connection();
    // Lets pending window events run before the progress window is shown.
    QCoreApplication::processEvents();
    if (progress) {
        progress->show();
        if (auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("cmdCancel")))
            cancel->hide();
        SetOfficialLabel(progress->labelText(), 1);
    }
    // Set for the length of the run and reset before returning.
    s.CalledFromExport = true;
    s.RunStarted = true;
    QCoreApplication::processEvents();

    // An official run always covers every phase.
    m_options.phase = PhaseOption::All;
    s.ContinueRun = true;
    s.TRCLEAID = Official_LEAID;
    // The LEA's type and name are read from the LEA table by the given identifier.
    s.TRCLEAType = m_db.GetLEA(Equal(s.TRCLEAID), QStringLiteral("LEATYPE"));
    s.TRCLEAName = m_db.GetLEA(Equal(s.TRCLEAID), QStringLiteral("NAME"));

    const QString& period = m_app.CurrentPeriod;
    const QString userGL = owner() + QStringLiteral("USERGL");
    // BS1 and BD1 use "BE". BD2 uses the current actuals code only when it is "BE" or "BA". Period
    // A uses "BA". Any other case leaves the code empty; for example, BD2 with an actuals code of
    // "XX" runs no checks and returns false.
    QString actualsCode;
    if (period == QLatin1String("BS1") || period == QLatin1String("BD1"))
        actualsCode = QStringLiteral("BE");
    else if (period == QLatin1String("BD2") &&
             (m_app.CurrentActualsColCode == QLatin1String("BE") ||
              m_app.CurrentActualsColCode == QLatin1String("BA")))
        actualsCode = m_app.CurrentActualsColCode;
    else if (period == QLatin1String("A"))
        actualsCode = QStringLiteral("BA");

    // Points the review at ActualsFY's actuals column in the user ledger. The prior year is the
    // state ledger's "BA" column, period "A", of ActualsFY minus one.
    const auto setUpActuals = [&] {
        s.TRCColCode = actualsCode;
        s.TRCFiscalYear = m_app.ActualsFY;
        s.TRCTable = userGL;
        s.PYFiscalYear = PriorYear(m_app.ActualsFY);
        s.PYTable = owner() + QStringLiteral("STATEGL");
        s.PYColCode = QStringLiteral("BA");
        s.PYPeriod = QStringLiteral("A");
    };

    // Stays false when the period matches neither branch.
    bool verdict = false;
    if (period == QLatin1String("A")) {
        setUpActuals();
        // A stored TRC.VALID of exactly "TRUE" short-circuits the run, so RunOfficialChecks is
        // called only when no valid verdict is stored yet.
        verdict = m_db.GetUserElement(Equal(s.TRCFiscalYear), Equal(s.TRCColCode),
                                      Equal(QStringLiteral("TRC.VALID")), Equal(s.TRCLEAID),
                                      Equal(period)) == QLatin1String("TRUE") ||
                  RunOfficialChecks();
    } else if (!actualsCode.isEmpty()) {
        // The budget column compares with the actuals column of the same
        // period's data: no prior-year period of its own.
        s.TRCColCode = QStringLiteral("BB");
        s.TRCFiscalYear = m_app.BudgetFY;
        s.TRCTable = userGL;
        s.PYFiscalYear = PriorYear(m_app.BudgetFY);
        s.PYTable = userGL;
        s.PYColCode = actualsCode;
        s.PYPeriod.clear();
        RunOfficialChecks();
        // Read before setUpActuals, because StoredVerdict keys on TRCFiscalYear and TRCColCode,
        // which setUpActuals overwrites.
        const bool budget = StoredVerdict();
        setUpActuals();
        RunOfficialChecks();
        // Both stored verdicts must hold; the return values of the two runs are not used here.
        verdict = budget && StoredVerdict();
    }

    if (progress)
        progress->hide();
    // Disconnecting an empty connection when no window was given has no effect.
    disconnect(follow);
    m_officialProgress = nullptr;
    s.CalledFromExport = false;
    return verdict;
}

// Reads the TRC.VALID element under the state's fiscal year, column code and LEA and the app's
// current period, and converts it with RetBoolean.
bool ReviewEngine::StoredVerdict()
{
    return WexoUtilities::RetBoolean(m_db.GetUserElement(
        Equal(m_state.TRCFiscalYear), Equal(m_state.TRCColCode), Equal(QStringLiteral("TRC.VALID")),
        Equal(m_state.TRCLEAID), Equal(m_app.CurrentPeriod)));
}

// Runs all four phases on the data set that the state currently names. It returns false on missing
// data, a failed invalidation or a cannot-go-on reason, and otherwise returns CountOpenChecks.
bool ReviewEngine::RunOfficialChecks()
{
    ReviewState& s = m_state;
    const QString& period = m_app.CurrentPeriod;
    // The key string is kept in the state; the checks' own SQL splices it into their WHERE
    // clauses.
    s.TRCKeyString = m_db.KeyString(QString(), Equal(s.TRCFiscalYear), Equal(s.TRCColCode),
                                    Equal(s.TRCLEAID), Equal(period));
    const QString colCodeText = WexoUtilities::ColCodeDesc(s.TRCColCode.trimmed());
    // Interim periods, which start with "I", go on even when CheckDataExists finds nothing.
    if (!CheckDataExists() && !period.startsWith(QLatin1Char('I'))) {
        SetOfficialLabel(
            QStringLiteral("Checks Aborted") + CRLF + CRLF +
                QStringLiteral("No Data was found for") + CRLF + QStringLiteral("Fiscal Year: ") +
                FiscalYearText(s.TRCFiscalYear) + CRLF + QStringLiteral("Lea: ") + s.TRCLEAName +
                CRLF + QStringLiteral("Period: ") + WexoUtilities::PeriodDesc(period.trimmed()) +
                CRLF + QStringLiteral("Type of Data: ") + colCodeText,
            100);
        // ChecksDone is reset to 0 on every return path.
        s.ChecksDone = 0;
        return false;
    }
    SetOfficialLabel(s.TRCLEAName + CRLF + FiscalYearText(s.TRCFiscalYear) + QLatin1Char(' ') +
                         colCodeText + CRLF + QStringLiteral("Technical Review Checks for ") +
                         colCodeText + CRLF,
                     1);
    // When invalidation fails the run stops before any log is deleted.
    if (!InvalidateVerdict()) {
        s.ChecksDone = 0;
        return false;
    }
    // Cleared so that only this run's reasons decide the result.
    m_cannotGoOn.clear();
    try {
        DeleteTRCLog();
        s.CheckSequence = 0;
        s.CheckRS = GetCheckRS(QString());
        s.CheckCount = s.CheckRS->IsOpen() ? int(s.CheckRS->RecordCount()) : 0;
        // The phases run in this fixed order over the same check record set.
        for (const ReviewPhase phase :
             {ReviewPhase::Import, ReviewPhase::GL, ReviewPhase::Supp, ReviewPhase::Export})
            RunPhaseChecks(CheckCatalogue::PhaseName(phase), *s.CheckRS);
    } catch (const std::bad_alloc&) {
        CannotGoOn(OutOfMemory());
    } catch (const ReportNotKept& error) {
        CannotGoOn(QString::fromStdString(error.what()));
    }
    if (!m_cannotGoOn.isEmpty()) {
        TellCannotGoOn();
        s.ChecksDone = 0;
        return false;
    }
    // Explanations are deleted only after a run that finished without a cannot-go-on reason.
    DeleteExplanations();
    s.ChecksDone = 0;
    return CountOpenChecks();
}

} // namespace wexo::review
