/*
 * Parses a data-set list into checked keys. The list is split at ";" and each entry at ",", and
 * each part is trimmed and checked against the code tables. Valid keys are kept once each, in the
 * order first seen, with a std::set ordered by DataSetKey's operator< catching duplicates. Failed
 * entries are kept as written, and reportRejected hands them all to the error routine as one
 * RuntimeError 5.
 */
#include "DataSetList.h"

#include "CodeTables.h"
#include "WexoUtilities.h"
#include "platform/base/RuntimeError.h"

#include <set>

namespace wexo {

namespace {

bool isFourDigits(const QString& text)
{
    if (text.size() != 4)
        return false;
    for (const QChar c : text) {
        // Only ASCII digits count, so a year written in any other digits is refused.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool parseEntry(const QString& entry, DataSetKey& key)
{
    const QStringList parts = WexoUtilities::GetAllTokens(entry, QStringLiteral(","));
    if (parts.size() != 4)
        return false;
    key.leaid = parts[0].trimmed();
    const QString year = parts[1].trimmed();
    key.period = parts[2].trimmed();
    key.colCode = parts[3].trimmed();
    if (key.leaid.size() != 5 || !isFourDigits(year) || !CodeTables::FindPeriod(key.period) ||
        !CodeTables::FindColCode(key.colCode))
        return false;
    key.fiscalYear = year.toInt();
    return true;
}

} // namespace

DataSetList DataSetList::parse(const QString& list)
{
    DataSetList result;
    std::set<DataSetKey> seen;
    for (const QString& entry : WexoUtilities::GetAllTokens(list, QStringLiteral(";"))) {
        // The first blank entry ends the list: the empty token after a trailing ";" and everything
        // after it are never read.
        if (entry.trimmed().isEmpty())
            break;
        DataSetKey key;
        if (!parseEntry(entry, key))
            result.rejected.append(entry);
        else if (seen.insert(key).second)
            result.dataSets.append(key);
    }
    return result;
}

int DataSetList::reportRejected(const QString& procedure) const
{
    if (rejected.isEmpty())
        return 0;
    const RuntimeError error(
        5,
        QStringLiteral("Not a data set (LEA, fiscal year, period, column code), skipped: ") +
            rejected.join(QStringLiteral("; ")),
        QStringLiteral("WexoUtilities"));
    WexoUtilities::ErrorProc(error, procedure);
    return error.number();
}

QString DataSetList::yearLabel(int fiscalYear)
{
    // For 2099 the next year gives 2100 % 100 = 0, padded to "00", so the label is "2099/00".
    return QString::number(fiscalYear) + u'/' +
           QStringLiteral("%1").arg((fiscalYear + 1) % 100, 2, 10, QChar(u'0'));
}

} // namespace wexo
