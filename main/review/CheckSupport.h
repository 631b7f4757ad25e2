#pragma once

#include "ReviewEngine.h"
#include "platform/base/Currency.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace wexo::review {

// Small conversions the checks share.
namespace CheckSupport {

inline const QString CRLF = QStringLiteral("\r\n");
inline const QString TAB = QStringLiteral("\t");
// The account as "FD-RSRS-P-GOGO-FNFN-OBOB".
inline const QString AccountMask = QStringLiteral("@@-@@@@-@-@@@@-@@@@-@@@@");

// Text laid into a mask of "@" placeholders, filled from the right; a
// placeholder left over shows a blank, characters beyond the mask stand
// before it.
QString FormatMask(const QString& text, const QString& mask);
// An amount read from the database: null or empty text is zero; anything
// else that is no amount (by AmountOfText) throws UnreadableNumber.
Currency AmountOf(const QVariant& value);
// The one rule for a number a check reads from a text, that of the amounts
// of an import file: a finite decimal number within the amount range,
// grouping commas allowed, no exponent. Empty or blank text is zero; any
// other text throws UnreadableNumber (a RuntimeError 13), which fails the
// running check.
Currency AmountOfText(const QString& text);
// The report column of an amount read from the database (a field or a
// sum): a null prints "(NO VALUE)", as every listing shows a missing amount.
QString AmountText(const QVariant& value);
// The last two digits of the year after a fiscal year ("2002" gives "03");
// a year that is no number throws RuntimeError 13.
QString NextYearDigits(const QString& fiscalYear);
// Whether an amount lies within -10.00 to 10.00, both bounds included.
bool WithinTolerance(Currency amount);
inline Currency Absolute(Currency amount)
{
    return amount < Currency() ? -amount : amount;
}
// An amount in its 16-character report column.
inline QString F(Currency amount)
{
    return ReviewEngine::FormatAmount(amount);
}
// Whether an amount lies within -tolerance to tolerance, both bounds
// included.
bool WithinBand(Currency amount, Currency tolerance);
// "W" in the interim periods (those beginning with "I"), "F" in every other:
// the severity of a check that only warns during the year.
QString SeverityByPeriod(const QString& period);
// What a check says of itself before it reports anything.
struct CheckStart
{
    QString TRCID;
    QString requirement;
    QString severity;
    QString message;
    QString heading1;
    QString heading2;
    QList<int> tabStops; // of the report box, in twips, for the check's lines
};
// Sets the running check's context (not its tab stops).
void SetContext(ReviewEngine& engine, const CheckStart& start);
// Sets the running check's context and tab stops and begins it (action 1).
void BeginCheck(ReviewEngine& engine, const CheckStart& start);
// Reports the running check as passed: status "P", no key, the run's
// sequence and the detail given.
void ReportPass(ReviewEngine& engine, const QString& detail = QString());
// Reports the running check as passed with the amounts of values: status
// "P", the run's sequence and the check's message.
void ReportPassWithValues(ReviewEngine& engine, TRCArgs values);
// Reports one exception of the running check: the detail (kept as its
// DetailLine), its message, the run's sequence and the key and amounts of
// values.
void ReportException(ReviewEngine& engine, const QString& detail, TRCArgs values = TRCArgs());
// Grades the difference of a "WC" check against the general fund's
// expenditures: sets the status of the exception that follows to "I" or "M"
// and returns the percentage text.
QString Grade(ReviewEngine& engine, Currency difference);
// The one exception of a "WC" comparison: graded by its difference, which it
// logs with the two compared amounts and the percentage (as ExpTransUse).
void ReportGradedException(ReviewEngine& engine, Currency difference, const QString& detail,
                           const QString& value1, const QString& value2);
// The result of a "WC" comparison: a pass when it does not apply or the
// difference lies within the tolerance, else the graded exception.
void PassOrGrade(ReviewEngine& engine, bool applies, Currency difference, Currency tolerance,
                 const QString& detail, const QString& value1, const QString& value2);
// Ends the running check (action 6).
void EndCheck(ReviewEngine& engine);
// Ends one of the several checks that one catalogue row reports: the run's
// progress still counts the row once.
void EndExtraCheck(ReviewEngine& engine);

// ---- Reads of the data set under review --------------------------------
// Every read names the LEA under review, which an official check of another
// LEA sets apart from the current one.

// The element's value with its quotes unescaped, "" when there is none.
QString UserElement(ReviewEngine& engine, const QString& element);
// The element's value as stored, "0" when it is missing or blank.
QString UserElementNumeric(ReviewEngine& engine, const QString& element);
// The amount of a value read from element: zero when blank; a value that is
// no amount throws UnreadableNumber naming the element.
Currency ElementAmount(const QString& value, const QString& element);
// The element's amount: zero when missing or blank; a value that is no
// amount throws UnreadableNumber naming the element.
Currency UserAmount(ReviewEngine& engine, const QString& element);
// The text of the explanation of a result of the check, "" when none.
QString Explanation(ReviewEngine& engine, const QString& TRCID, const QString& parm1,
                    const QString& parm2 = QStringLiteral("*"),
                    const QString& parm3 = QStringLiteral("*"));
// The element of the basic aid entitlement of the revenue-limit form.
inline const QString BasicAidEntitlementElement = QStringLiteral("RL.BASIC.AID.ENT");
// The basic aid entitlement of the revenue-limit form, trimmed.
QString BasicAidEntitlement(ReviewEngine& engine);
// Whether a basic aid entitlement is entered: any text but "" and "0"
// ("0.00" counts as entered).
bool BasicAidEntered(const QString& entitlement);
// A column of the LEA's row ("DISTRICTTYPE", "NAME").
QString LEAColumn(ReviewEngine& engine, const QString& column);

// Whether the prior-year data of the run lies in the state ledger (an
// actuals column) rather than in the agency's own ledger (a budget column).
bool PriorYearInStateLedger(ReviewEngine& engine);
// The sum of the ledger amounts of the data set that meet conditions (SQL
// that follows "AND "); zero when no row meets them.
Currency LedgerSum(ReviewEngine& engine, const QString& conditions);

// ---- Ratios and their texts --------------------------------------------
// numerator / denominator brought to four decimals (halves to the even
// neighbour); zero when the denominator is zero. Throws RuntimeError 6
// when the ratio does not fit an amount.
Currency Ratio(double numerator, double denominator);
// The fraction as a percentage with two decimals and "%": 0.125 gives
// "12.50%". Below 1% the integer digit shows only when leadingZero is set
// (".50%" or "0.50%"). Throws RuntimeError 6 when the hundredths of the
// percentage do not fit 64 bits.
QString FormatPercent(double fraction, bool leadingZero);
// A form value shown in an amount column: a number as FormatAmount shows
// it, any other text as it stands, right-aligned in 16 characters.
QString FormatAmountText(const QString& text);

// The listing headings of a check that lists ledger rows by account.
inline const QString AccountHeading1 = QStringLiteral("         ACCOUNT");
inline const QString AccountHeading2 =
    QStringLiteral("FD - RS -PY- GO - FN - OB ") + TAB + QStringLiteral("     AMOUNT_____");
// The rows of a query of ACCOUNT and VALUEDATA (in that order, values bound
// to its markers), each as its account in the mask, a tab, its amount and a
// line break.
QString AccountListing(ReviewEngine& engine, const QString& sql, const QVariantList& params = {});
// Whether an amount lies within -100.00 to 100.00, both bounds included.
bool WithinHundred(Currency amount);

} // namespace CheckSupport

} // namespace wexo::review
