// The result logger of the review engine and the small routines the checks
// word their results with.
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace wexo::review {

namespace {

// The report's line break; ReviewReport takes "\r\n" in the texts it is given.
const QString CRLF = QStringLiteral("\r\n");
// FormatAmount pads every amount to this width so the amounts right-align in their column.
constexpr int AmountWidth = 16;
// Tab stops for title lines: the "\t" before EXCEPTION or PASSED moves that word to 8000 twips,
// about 5.56 inches.
const QList<int> HeaderTabs{0, 8000};

// "1,234,567" from a count of units.
QString GroupThousands(quint64 units)
{
    // Inserting from the right keeps the earlier positions valid. For 1234567, i=4 gives
    // "1234,567" and i=1 gives "1,234,567". Numbers of three digits or fewer, such as 0, get no
    // comma.
    QString digits = QString::number(units);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

} // namespace

// Control can leave at several points. BeginCheck and ExceptionHeader return early. A passed check
// outside a started run, an exception and an end all fall through to the memory update below. Once
// ContinueRun is false, every call only restores the cursor and returns, logging nothing.
void ReviewEngine::TRCManager(int TRCManagerID, const TRCArgs& args)
{
    try {
        if (!m_state.ContinueRun) {
            setBusy(false);
            return;
        }
        switch (TRCManagerID) {
        case BeginCheck:
            // A row may begin more than one check; each begun one is ended.
            m_checkOpen = true;
            // "N" makes the check's first exception write the header through ExceptionAction.
            m_state.CheckState.HeaderWritten = QStringLiteral("N");
            m_state.DetailLine.clear();
            m_explanations.clear();
            // Paired with setBusy(false) in EndAction.
            setBusy(true);
            return;
        case ExceptionHeader:
            ExceptionHeaderAction();
            return;
        case CheckPassed:
            if (m_state.RunStarted) {
                PassedAction(args);
                return;
            }
            break;
        case CheckException:
            ExceptionAction(args);
            break;
        case EndCheck:
            EndAction();
            break;
        default:
            break;
        }
        // This must follow the action: ExceptionAction compares the new key with the previous
        // result's key before it is overwritten here.
        ResultMemory& memory = m_state.CheckState;
        memory.LastTRCID = m_state.CheckTRCID;
        memory.LastParm1 = args.Parm1;
        memory.LastParm2 = args.Parm2;
        memory.LastParm3 = args.Parm3;
        // Lets the window handle events between results, such as the stop button that clears
        // ContinueRun.
        QCoreApplication::processEvents();
    } catch (const RuntimeError& error) {
        // Only RuntimeError is caught here; any other exception passes to the caller.
        WexoUtilities::ErrorProc(error, QStringLiteral("TRCManager"));
    }
}

void ReviewEngine::ExceptionHeaderAction()
{
    // Outside a started run nothing is written, but HeaderWritten still becomes "Y", so the header
    // is tried once per check.
    if (m_state.RunStarted) {
        ReviewReport& r = m_report;
        r.setBold(true);
        // The check's own tab stops are restored after the title and blank line, so the headings
        // and detail use them again.
        const QList<int> saved = r.tabStops();
        r.setTabStops(HeaderTabs);
        // The title reads, for example, "OBJ-POSITIVE - (W) - <message>" followed by a tab to the
        // 8000-twip stop.
        r.append(m_state.CheckTRCID + QStringLiteral(" - ") + SeverityLabel(m_state.CheckSeverity) +
                 QStringLiteral(" - ") + m_state.CheckMessage + QLatin1Char('\t'));
        r.MsgOut(QStringLiteral("EXCEPTION") + CRLF, false, true);
        r.setBold(false);
        r.append(CRLF);
        r.setTabStops(saved);
        if (!m_state.CheckHeading1.isEmpty())
            r.MsgOut(m_state.CheckHeading1 + CRLF, true, false);
        if (!m_state.CheckHeading2.isEmpty())
            r.MsgOut(m_state.CheckHeading2 + CRLF, true, true);
    }
    m_state.CheckState.HeaderWritten = QStringLiteral("Y");
}

void ReviewEngine::PassedAction(const TRCArgs& args)
{
    // With exceptionsOnly set, the passed line is left out of the report, but the result is still
    // logged by WriteResult.
    if (!m_options.exceptionsOnly) {
        ReviewReport& r = m_report;
        r.setBold(true);
        r.setTabStops(HeaderTabs);
        r.append(m_state.CheckTRCID + QStringLiteral(" - ") + SeverityLabel(m_state.CheckSeverity) +
                 QStringLiteral(" - ") + m_state.CheckRequirement + QLatin1Char('\t'));
        r.MsgOut(QStringLiteral("PASSED") + CRLF, false, true);
        r.setBold(false);
        r.append(CRLF);
    }
    WriteResult(args);
}

void ReviewEngine::ExceptionAction(const TRCArgs& args)
{
    ReviewState& s = m_state;
    if (s.CheckState.HeaderWritten == QLatin1String("N"))
        TRCManager(ExceptionHeader);
    // "F" sets the status and holds the detail without an explanation lookup.
    if (s.CheckSeverity == QLatin1String("F")) {
        // Fatal results are never explained.
        s.CheckStatus = QStringLiteral("F");
        s.CheckReport += args.DetailErrorMsg + CRLF;
    } else if (s.CheckTRCID != s.CheckState.LastTRCID || args.Parm1 != s.CheckState.LastParm1 ||
               args.Parm2 != s.CheckState.LastParm2 || args.Parm3 != s.CheckState.LastParm3) {
        // Quotes are stored escaped; the report shows them as typed.
        const QString explanation = WexodBU::QuoteUnEscape(m_explanations.find(
            {owner(), s.TRCLEAID, s.TRCFiscalYear, m_app.CurrentPeriod, s.TRCColCode}, s.CheckTRCID,
            args.Parm1, args.Parm2, args.Parm3));
        // An explanation found turns the status to "E" and adds its text under the detail line.
        if (!explanation.isEmpty()) {
            s.CheckStatus = QStringLiteral("E");
            s.CheckReport += args.DetailErrorMsg + CRLF + QStringLiteral("Explanation:") +
                             explanation + CRLF + CRLF;
        } else {
            // For "WC" the status set earlier stands, such as "M" or "I" from
            // ImmaterialMaterialCalculation.
            if (s.CheckSeverity != QLatin1String("WC"))
                s.CheckStatus = s.CheckSeverity;
            s.CheckReport += args.DetailErrorMsg + CRLF;
        }
        // Informational exceptions are logged as passed.
        if (s.CheckSeverity == QLatin1String("O"))
            s.CheckStatus = QStringLiteral("P");
    } else {
        // The same key as the result before: its status stands.
        s.CheckReport += args.DetailErrorMsg + QLatin1Char('\t') + CRLF;
    }
    // The result is logged with the status as it stands now, so each branch above must set it
    // first.
    WriteResult(args);
}

void ReviewEngine::EndAction()
{
    // Detail lines are held until the check ends so they follow its header together. The hold is
    // emptied even when the run has not started.
    if (!m_state.CheckReport.isEmpty() && m_state.RunStarted) {
        m_state.CheckReport.takeEach([this](const QString& lines) { m_report.append(lines); });
        m_report.append(CRLF);
    }
    m_state.CheckReport.clear();
    m_checkOpen = false;
    // Progress is counted per ended check, then the busy cursor is released.
    UpdateProgressBar();
    setBusy(false);
}

void ReviewEngine::WriteResult(const TRCArgs& args)
{
    const ReviewState& s = m_state;
    // CheckSeverity and CheckStatus are read from the state at this moment; the last argument is
    // passed empty.
    m_db.PutTRCLog(s.TRCFiscalYear, s.TRCColCode, s.CheckTRCID, args.Parm1, args.Parm2, args.Parm3,
                   args.Parm1Description, args.Parm2Description, args.Parm3Description,
                   args.ErrorMessage, s.CheckSeverity, s.CheckStatus, args.Value1, args.Value2,
                   args.ExpTransUse, args.Difference, args.Percentage, args.Sequence, s.TRCLEAID,
                   QString());
}

void ReviewEngine::setBusy(bool busy)
{
    // The m_busy guard keeps Qt's stacked override cursor pushed and restored in pairs. Without a
    // QGuiApplication no cursor is touched.
    if (busy == m_busy || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void ReviewEngine::UpdateProgressBar()
{
    if (!m_state.RunStarted)
        return;
    ++m_state.ChecksDone;
    // A zero count emits nothing, which avoids dividing by zero.
    if (m_state.CheckCount <= 0)
        return;
    // Halves go to the even percentage; a run never shows more than done.
    const int percent =
        std::min(100, int(std::nearbyint(100.0 * m_state.ChecksDone / m_state.CheckCount)));
    const QString completed = QString::number(percent) + QStringLiteral("% Completed");
    // The shared progress window gets a multi-line text naming the data set; the review window
    // gets only the percentage.
    if (m_state.CalledFromExport)
        emit progressChanged(percent, m_state.TRCLEAName + CRLF +
                                          FiscalYearText(m_state.TRCFiscalYear) + QLatin1Char(' ') +
                                          WexoUtilities::ColCodeDesc(m_state.TRCColCode.trimmed()) +
                                          CRLF + QStringLiteral("Technical Review Checks") + CRLF +
                                          CRLF + QStringLiteral("Technical Review Checks - ") +
                                          completed);
    else
        emit progressChanged(percent, completed);
}

QString ReviewEngine::SeverityLabel(const QString& severity)
{
    // Only these four codes get a label, for example "(WC)"; any other severity leaves an empty
    // gap between the dashes.
    if (severity == QLatin1String("F") || severity == QLatin1String("W") ||
        severity == QLatin1String("WC") || severity == QLatin1String("O"))
        return QLatin1Char('(') + severity + QLatin1Char(')');
    return QString();
}

QString ReviewEngine::FormatAmount(const std::optional<Currency>& value)
{
    QString text = QStringLiteral("(NO VALUE)");
    if (value) {
        const bool negative = value->raw() < 0;
        // Negating in unsigned arithmetic gives the magnitude even for the most negative raw
        // value.
        const quint64 magnitude =
            negative ? quint64(0) - quint64(value->raw()) : quint64(value->raw());
        // Two decimals, halves away from zero.
        const quint64 cents = (magnitude + 50) / 100;
        text = (negative ? QStringLiteral("-") : QString()) + GroupThousands(cents / 100) +
               QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    }
    // Text of 16 characters or more is cut to its first 16; shorter text is padded on the left
    // with blanks.
    return text.size() >= AmountWidth ? text.left(AmountWidth)
                                      : text.rightJustified(AmountWidth, QLatin1Char(' '));
}

const QString ReviewEngine::GeneralFundList = QStringLiteral("('01','03','06')");

// "01" stands for the pooled general funds and binds nothing. Any other fund gives "(?)" with the
// fund as the one bound value.
ReviewEngine::FundList ReviewEngine::GetFundString(const QString& fund)
{
    if (fund == QLatin1String("01"))
        return {GeneralFundList, {}};
    return {QStringLiteral("(?)"), {fund}};
}

// ---- Materiality and shared check routines ----------------------------------

QString ReviewEngine::ImmaterialMaterialCalculation(const QString& Fund, Currency curExceptionTotal)
{
    // Material unless the fund's expenditures prove otherwise.
    m_state.CheckStatus = QStringLiteral("M");
    // Stays empty when an error is caught.
    QString result;
    try {
        const FundList funds = GetFundString(Fund);
        // The label built from the fund names this sum to PhaseSum: "expenditures
        // ('01','03','06')" for 01, "expenditures (?)09" for fund 09.
        const std::optional<Currency> total = Currency::tryParse(PhaseSum(
            QStringLiteral("expenditures ") + funds.text + funds.values.value(0).toString(), [&] {
                return m_db.GetBoundValue(
                    QStringLiteral("SELECT SUM(VALUEDATA) FROM ") + m_app.DBOwner +
                        QStringLiteral("USERGL WHERE ") + m_state.TRCKeyString +
                        QStringLiteral(" AND FUNDCODE IN ") + funds.text +
                        QStringLiteral(" AND OBJECTCODE BETWEEN '1000' AND '7999'"),
                    funds.values, 0);
            }));
        // No expenditures, or a sum that does not parse, gives "0" and leaves the status at "M".
        if (!total || *total == Currency())
            return result = QStringLiteral("0");
        const double percent = std::fabs(curExceptionTotal.toDouble() / total->toDouble() * 100.0);
        const Currency rounded = Currency::fromDouble(percent);
        // The threshold is half of one unit, so under half a percent is immaterial. An exception
        // of 500 against expenditures of 200,000 is 0.25 percent and gives "I".
        if (rounded < Currency::fromRaw(Currency::Scale / 2))
            m_state.CheckStatus = QStringLiteral("I");
        result = rounded.toString();
    } catch (const RuntimeError& error) {
        WexoUtilities::ErrorProc(error, QStringLiteral("ImmaterialMaterialCalculation"));
    }
    return result;
}

QString ReviewEngine::GetRevenueLimitSources()
{
    QString result;
    try {
        // Objects 8011 and 8020-8089 of funds 01, 03 and 06. A query that yields nothing returns
        // "0"; a caught error returns an empty string.
        result = PhaseSum(QStringLiteral("revenue limit sources"), [&] {
            const QString sum = m_db.GetValue(
                QStringLiteral("SELECT SUM(VALUEDATA) FROM ") + m_app.DBOwner +
                QStringLiteral("USERGL WHERE ") + m_state.TRCKeyString +
                QStringLiteral(" AND FUNDCODE IN ('01','03','06') AND ((OBJECTCODE = '8011') OR "
                               "(OBJECTCODE BETWEEN '8020' and '8089'))"));
            return sum.isEmpty() ? QStringLiteral("0") : sum;
        });
    } catch (const RuntimeError& error) {
        WexoUtilities::ErrorProc(error, QStringLiteral("GetRevenueLimitSources"));
    }
    return result;
}

QString ReviewEngine::ReportObjectDifference(Currency first, Currency second, const QString& object)
{
    const Currency difference = first - second;
    const Currency tolerance = Currency::fromInteger(10);
    // Differences from -10 to 10 inclusive are not reported, and the previous DetailLine is
    // returned. For first 1,000 and second 985 the difference is 15 and is reported.
    if (difference >= -tolerance && difference <= tolerance)
        return m_state.DetailLine;
    // The detail is the object and then first, second and difference, each padded by FormatAmount.
    m_state.DetailLine = object + QLatin1Char('\t') + FormatAmount(first) + QLatin1Char('\t') +
                         FormatAmount(second) + QLatin1Char('\t') + FormatAmount(difference);
    TRCArgs args;
    args.DetailErrorMsg = m_state.DetailLine;
    // The result is keyed by object alone, so two calls for the same object in a row share one
    // status in ExceptionAction.
    args.Parm1 = object;
    args.Parm1Description = QStringLiteral("OBJECT");
    args.ErrorMessage = m_state.CheckMessage;
    args.Value1 = first.toString();
    args.Value2 = second.toString();
    args.Difference = difference.toString();
    args.Sequence = QString::number(m_state.CheckSequence);
    TRCManager(CheckException, args);
    return m_state.DetailLine;
}

} // namespace wexo::review
