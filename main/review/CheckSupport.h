#pragma once

#include "platform/base/Currency.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace wexo::review {

class ReviewEngine;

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
// else that is no amount throws RuntimeError 13.
Currency AmountOf(const QVariant& value);
// The last two digits of the year after a fiscal year ("2002" gives "03");
// a year that is no number throws RuntimeError 13.
QString NextYearDigits(const QString& fiscalYear);
// Whether an amount lies within -10.00 to 10.00, both bounds included.
bool WithinTolerance(Currency amount);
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
// Sets the running check's context and tab stops and begins it (action 1).
void BeginCheck(ReviewEngine& engine, const CheckStart& start);
// Reports the running check as passed: status "P", no key, the run's
// sequence and the detail given.
void ReportPass(ReviewEngine& engine, const QString& detail = QString());

} // namespace CheckSupport

} // namespace wexo::review
