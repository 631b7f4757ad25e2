/*
 * Helpers the review checks share: they turn database and form values into amounts, texts and
 * percentages, and drive the running check's reports through the engine's TRCManager. A check
 * calls BeginCheck first, which fills the context fields of the engine's ReviewState and clears
 * CheckReport, then reports one or more results, then calls EndCheck; the report functions read
 * CheckMessage, CheckSequence and DetailLine from that same shared state. Reads of elements,
 * explanations, LEA columns and ledger sums are keyed by the state's fiscal year, column code and
 * LEA id, so these must be set before any read. Amounts read from text all pass through
 * AmountOfText, so an unreadable number throws UnreadableNumber and fails the check.
 */
#include "CheckSupport.h"

#include "UnreadableNumber.h"
#include "import/ImportRules.h"
#include "main/shell/AppState.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "util/WexodBU.h"

#include <cmath>

namespace wexo::review::CheckSupport {

namespace {

// Raises run-time error 13 with the offending text as its source; being noreturn, callers need no
// return after it.
[[noreturn]] void TypeMismatch(const QString& source)
{
    throw RuntimeError(13, QStringLiteral("Type mismatch"), source);
}

} // namespace

// The mask and the text are both consumed from their right ends. Example: text "12345", mask
// "@-@@" fills "3-45" and leaves next at 1, so "12" is put in front, giving "123-45"; text "5"
// with mask "@@" gives " 5".
QString FormatMask(const QString& text, const QString& mask)
{
    QString result;
    qsizetype next = text.size() - 1;
    for (qsizetype i = mask.size() - 1; i >= 0; --i) {
        if (mask.at(i) != u'@') {
            result.prepend(mask.at(i));
            continue;
        }
        result.prepend(next >= 0 ? text.at(next) : QChar(u' '));
        --next;
    }
    return (next >= 0 ? text.left(next + 1) : QString()) + result;
}

// A double goes straight to Currency::fromDouble and skips the text rule; every other type is read
// through its string form.
Currency AmountOf(const QVariant& value)
{
    if (value.isNull())
        return Currency();
    if (value.typeId() == QMetaType::Double)
        return Currency::fromDouble(value.toDouble());
    return AmountOfText(value.toString());
}

Currency AmountOfText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Currency();
    // The import file's amount parser decides what counts as a number; an empty optional means the
    // text is unreadable.
    const std::optional<Currency> amount = importrules::fileAmount(trimmed);
    if (!amount)
        throw UnreadableNumber(trimmed);
    return *amount;
}

QString AmountText(const QVariant& value)
{
    // A null stays nullopt so FormatAmount can show it as missing, while a non-null value that is
    // no amount still throws.
    return ReviewEngine::FormatAmount(value.isNull() ? std::nullopt
                                                     : std::optional(AmountOf(value)));
}

QString NextYearDigits(const QString& fiscalYear)
{
    bool ok = false;
    const int year = fiscalYear.trimmed().toInt(&ok);
    if (!ok)
        TypeMismatch(fiscalYear);
    // mid(2, 2) takes the third and fourth characters of the next year: "2002" becomes 2003 and
    // then "03".
    return QString::number(year + 1).mid(2, 2);
}

bool WithinTolerance(Currency amount)
{
    return WithinBand(amount, Currency::fromInteger(10));
}

bool WithinBand(Currency amount, Currency tolerance)
{
    // Exactly plus or minus the tolerance passes; one hundredth beyond it does not.
    return amount >= -tolerance && amount <= tolerance;
}

QString SeverityByPeriod(const QString& period)
{
    // Only the first character is tested, and letter case counts: "i" gives "F".
    return period.startsWith(u'I') ? QStringLiteral("W") : QStringLiteral("F");
}

void SetContext(ReviewEngine& engine, const CheckStart& start)
{
    // Tab stops, CheckReport and CheckStatus are left as they were.
    ReviewState& s = engine.state();
    s.CheckTRCID = start.TRCID;
    s.CheckRequirement = start.requirement;
    s.CheckSeverity = start.severity;
    s.CheckMessage = start.message;
    s.CheckHeading1 = start.heading1;
    s.CheckHeading2 = start.heading2;
}

void BeginCheck(ReviewEngine& engine, const CheckStart& start)
{
    SetContext(engine, start);
    // The report is emptied and the tab stops set before the begin action, so the new check starts
    // without lines left by the previous one.
    engine.state().CheckReport.clear();
    engine.SetTabStops(start.tabStops);
    engine.TRCManager(ReviewEngine::BeginCheck);
}

void ReportPass(ReviewEngine& engine, const QString& detail)
{
    ReviewState& s = engine.state();
    s.CheckStatus = QStringLiteral("P");
    TRCArgs args;
    args.DetailErrorMsg = detail;
    args.Sequence = QString::number(s.CheckSequence);
    engine.TRCManager(ReviewEngine::CheckPassed, args);
}

void ReportPassWithValues(ReviewEngine& engine, TRCArgs values)
{
    ReviewState& s = engine.state();
    s.CheckStatus = QStringLiteral("P");
    // The detail is the state's DetailLine, as an earlier ReportException or the check itself left
    // it, not anything passed in values.
    values.DetailErrorMsg = s.DetailLine;
    values.ErrorMessage = s.CheckMessage;
    values.Sequence = QString::number(s.CheckSequence);
    engine.TRCManager(ReviewEngine::CheckPassed, values);
}

void ReportException(ReviewEngine& engine, const QString& detail, TRCArgs values)
{
    ReviewState& s = engine.state();
    // Storing the detail in the state lets a later ReportPassWithValues show the same line.
    s.DetailLine = detail;
    values.DetailErrorMsg = detail;
    values.ErrorMessage = s.CheckMessage;
    values.Sequence = QString::number(s.CheckSequence);
    engine.TRCManager(ReviewEngine::CheckException, values);
}

QString Grade(ReviewEngine& engine, Currency difference)
{
    return engine.ImmaterialMaterialCalculation(QStringLiteral("01"), difference);
}

void ReportGradedException(ReviewEngine& engine, Currency difference, const QString& detail,
                           const QString& value1, const QString& value2)
{
    TRCArgs values;
    // Grade runs first because it sets the status of the exception that ReportException then logs.
    values.ExpTransUse = Grade(engine, difference);
    values.Value1 = value1;
    values.Value2 = value2;
    values.Difference = difference.toString();
    ReportException(engine, detail, values);
}

void PassOrGrade(ReviewEngine& engine, bool applies, Currency difference, Currency tolerance,
                 const QString& detail, const QString& value1, const QString& value2)
{
    // When applies is false the difference is not looked at, whatever its size.
    if (!applies || WithinBand(difference, tolerance))
        ReportPass(engine);
    else
        ReportGradedException(engine, difference, detail, value1, value2);
}

void EndCheck(ReviewEngine& engine)
{
    engine.TRCManager(ReviewEngine::EndCheck);
}

void EndExtraCheck(ReviewEngine& engine)
{
    // ChecksDone drops by one ahead of the end action; only the row's last check should end with
    // EndCheck.
    --engine.state().ChecksDone;
    engine.TRCManager(ReviewEngine::EndCheck);
}

QString UserElement(ReviewEngine& engine, const QString& element)
{
    const ReviewState& s = engine.state();
    // The LEA comes from TRCLEAID, so a check of another LEA reads that LEA's elements once the
    // state names it.
    return engine.db().GetUserElement(Equal(s.TRCFiscalYear), Equal(s.TRCColCode), Equal(element),
                                      Equal(s.TRCLEAID), {});
}

QString UserElementNumeric(ReviewEngine& engine, const QString& element)
{
    const ReviewState& s = engine.state();
    return engine.db().GetUserElementNumeric(Equal(s.TRCFiscalYear), Equal(s.TRCColCode),
                                             Equal(element), Equal(s.TRCLEAID), {});
}

Currency ElementAmount(const QString& value, const QString& element)
{
    try {
        return AmountOfText(value);
    } catch (const UnreadableNumber& error) {
        // Rethrows a copy that names the element, so the result shows where the unreadable value
        // came from.
        throw error.of(element);
    }
}

Currency UserAmount(ReviewEngine& engine, const QString& element)
{
    return ElementAmount(UserElementNumeric(engine, element), element);
}

QString Explanation(ReviewEngine& engine, const QString& TRCID, const QString& parm1,
                    const QString& parm2, const QString& parm3)
{
    const ReviewState& s = engine.state();
    return engine.db().GetExplanation(Equal(s.TRCFiscalYear), Equal(s.TRCColCode), Equal(TRCID),
                                      Equal(parm1), Equal(parm2), Equal(parm3), Equal(s.TRCLEAID),
                                      {}, QStringLiteral("Explanation"));
}

QString BasicAidEntitlement(ReviewEngine& engine)
{
    // Trimming makes " 0 " count as not entered in BasicAidEntered.
    return UserElement(engine, BasicAidEntitlementElement).trimmed();
}

bool BasicAidEntered(const QString& entitlement)
{
    return !entitlement.isEmpty() && entitlement != QLatin1String("0");
}

bool PriorYearInStateLedger(ReviewEngine& engine)
{
    // The whole table name, owner prefix included, must match exactly, letter case included.
    return engine.state().PYTable == engine.app().DBOwner + QStringLiteral("STATEGL");
}

QString LEAColumn(ReviewEngine& engine, const QString& column)
{
    return engine.db().GetLEA(Equal(engine.state().TRCLEAID), column);
}

Currency LedgerSum(ReviewEngine& engine, const QString& conditions)
{
    // The key string and conditions are pasted into the SQL text, not bound; SUM over no rows
    // gives NULL, which AmountOf turns into zero.
    return AmountOf(engine.db().GetValue(QStringLiteral("SELECT SUM(VALUEDATA) FROM ") +
                                         engine.app().DBOwner + QStringLiteral("USERGL WHERE ") +
                                         engine.state().TRCKeyString + QStringLiteral(" AND ") +
                                         conditions));
}

Currency Ratio(double numerator, double denominator)
{
    if (denominator == 0)
        return Currency();
    const double ratio = numerator / denominator;
    // NaN and infinities fail isfinite; the 9.0e14 bound keeps the ratio within what an amount
    // holds.
    if (!std::isfinite(ratio) || std::fabs(ratio) > 9.0e14)
        throw RuntimeError(6, QStringLiteral("Overflow"));
    return Currency::fromDouble(ratio);
}

QString FormatPercent(double fraction, bool leadingZero)
{
    // Hundredths of a per cent, halves away from zero; beyond what they can
    // count the percentage does not fit.
    const double scaled = std::round(fraction * 10000.0);
    // The negated test also catches NaN. Example: 0.125 scales to 1250, giving whole 12 and
    // "12.50%"; -0.005 gives -50 and "-.50%", or "-0.50%" with leadingZero.
    if (!(std::fabs(scaled) < 9.0e18))
        throw RuntimeError(6, QStringLiteral("Overflow"));
    const auto hundredths = qint64(scaled);
    const quint64 magnitude = quint64(hundredths < 0 ? -hundredths : hundredths);
    const quint64 whole = magnitude / 100;
    return (hundredths < 0 ? QStringLiteral("-") : QString()) +
           (whole > 0 || leadingZero ? QString::number(whole) : QString()) + QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0')) + QLatin1Char('%');
}

QString FormatAmountText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Blank text shows as a zero amount rather than as blanks.
    if (trimmed.isEmpty())
        return ReviewEngine::FormatAmount(Currency());
    if (const std::optional<Currency> amount = Currency::tryParse(trimmed))
        return ReviewEngine::FormatAmount(*amount);
    // Text that is no number and has 16 or more characters is cut to its first 16; shorter text is
    // padded on the left.
    return text.size() >= 16 ? text.left(16) : text.rightJustified(16, QLatin1Char(' '));
}

QString AccountListing(ReviewEngine& engine, const QString& sql, const QVariantList& params)
{
    const auto rows = engine.OpenQuery(sql, params);
    QString listing;
    // Column 0 is the account and column 1 the amount; every line, the last included, ends in
    // CRLF, and no rows give "".
    for (; !rows->Eof(); rows->MoveNext())
        listing += FormatMask(rows->Value(0).toString(), AccountMask) + TAB +
                   AmountText(rows->Value(1)) + CRLF;
    return listing;
}

bool WithinHundred(Currency amount)
{
    return WithinBand(amount, Currency::fromInteger(100));
}

} // namespace wexo::review::CheckSupport
