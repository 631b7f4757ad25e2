// Date-time stamps and the TRC validity flag: two small records of a data
// set in UserElement. Every change of ledger or element data stamps the data
// set and clears its flag, so that an official export needs a fresh review.

#include "DateTimeText.h"
#include "WexoUtilities.h"
#include "WexoVars.h"
#include "WexodBU.h"

namespace wexo {

namespace {

// The element code of the validity flag, shared by SetTRCValid, SetTRCInvalid and TRCIsValid so
// that all three address the same record of a data set.
const QString ValidFlag = QStringLiteral("TRC.VALID");
// Appended to a caller's prefix to form the element code of that prefix's stamp: a Parm1 of "GL"
// addresses the element "GL.DATETIME.LAST.SAVED".
const QString StampSuffix = QStringLiteral(".DATETIME.LAST.SAVED");

} // namespace

int WexoUtilities::SetTRCValid(const QString& FY, const QString& ColCode, const QString& LEA,
                               const QString& Period)
{
    // Writes the text TRUE, the only value TRCIsValid accepts, and passes PutUserElement's status
    // straight back.
    return DB().PutUserElement(FY, ColCode, ValidFlag, QStringLiteral("TRUE"), LEA, Period);
}

int WexoUtilities::SetTRCInvalid(const QString& FY, const QString& ColCode, const QString& LEA,
                                 const QString& Period)
{
    // Writes the text FALSE, which TRCIsValid reads as not valid.
    return DB().PutUserElement(FY, ColCode, ValidFlag, QStringLiteral("FALSE"), LEA, Period);
}

bool WexoUtilities::TRCIsValid(const QString& FY, const QString& ColCode, const QString& LEA,
                               const QString& Period)
{
    // Only the exact text "TRUE" counts as valid: the comparison is case sensitive, so an empty
    // value, "FALSE" or "true" all read as not valid.
    return DB().GetUserElement(FY, ColCode, ValidFlag, LEA, Period, QStringLiteral("ValueDATA")) ==
           QLatin1String("TRUE");
}

QString WexoUtilities::GetDateTimeStamp(const QString& Parm1, const QString& FY,
                                        const QString& ColCode, const QString& LEA,
                                        const QString& Period)
{
    return DB().GetUserElement(FY, ColCode, Parm1 + StampSuffix, LEA, Period,
                               QStringLiteral("ValueDATA"));
}

int WexoUtilities::SetDateTimeStamp(const QString& Parm1, const QString& FY, const QString& ColCode,
                                    const QString& LEA, const QString& Period)
{
    // The stamp is the clock's current time as DateTimeText formats it, so GetDateTimeStamp reads
    // back exactly that text.
    return DB().PutUserElement(FY, ColCode, Parm1 + StampSuffix, DateTimeText::format(m_clock()),
                               LEA, Period);
}

int WexoUtilities::DeleteDateTimeStamp(const QString& Parm1, const QString& FY,
                                       const QString& ColCode, const QString& LEA,
                                       const QString& Period)
{
    // The data set's own key, compared as values: never a pattern.
    const QString sql = QStringLiteral("delete from ") + Vars().DBOwner() +
                        QStringLiteral("Userelement where leaid = ? and fiscalyear = ? and "
                                       "ltrim(rtrim(period)) = ? and ltrim(rtrim(ColCode)) = ? "
                                       "and elementCODES = ?");
    // Receives the count of deleted rows from ExecuteBound.
    int changed = 0;
    // An empty LEA or Period falls back to the current one, and FY goes through FiscalYearValue,
    // so the key matches what the other stamp calls address.
    const int result = ExecuteBound(sql,
                                    {LEA.isEmpty() ? Vars().CurrentLEA() : LEA, FiscalYearValue(FY),
                                     Period.isEmpty() ? Vars().CurrentPeriod() : Period, ColCode,
                                     Parm1 + StampSuffix},
                                    QStringLiteral("Execute"), &changed);
    // Publishes the count on the database object, so a caller can see whether a stamp was there
    // (zero when none was).
    DB().setRecordsAffected(changed);
    return result;
}

} // namespace wexo
