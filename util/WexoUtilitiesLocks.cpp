// Data-set locks: advisory rows in UserElement that windows take before they
// write a data set and release when they close.
//
// Taking a lock is one statement per data set, so that of two users who
// found no lock at the same moment only one gets it; the other learns who
// holds it from the result. Nobody removes another user's lock: a lock left
// behind by a program that ended without releasing stays listed until its
// holder releases it.

#include "DateTimeText.h"
#include "PeriodDataSets.h"
#include "WexoUtilities.h"
#include "WexoVars.h"
#include "WexodBU.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QCoreApplication>

namespace wexo {

namespace {

const QString LockSuffix = QStringLiteral(".LOCKED");

// A LIKE pattern (escape character "!") for the values of the user's locks:
// the user name and " : " at the start.
QString holderPattern(const QString& user)
{
    QString pattern = user + QStringLiteral(" : ");
    pattern.replace(u'!', QStringLiteral("!!"));
    pattern.replace(u'%', QStringLiteral("!%"));
    pattern.replace(u'_', QStringLiteral("!_"));
    return pattern + u'%';
}

// A row that is no lock, or a lock of this user; the row is named "held".
const QString FreeOrMine =
    QStringLiteral("(held.valueDATA = '' OR held.valueDATA LIKE ? ESCAPE '!')");

void yieldToEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace

QVariant WexoUtilities::FiscalYearValue(const QString& FY)
{
    bool ok = false;
    const int year = FY.trimmed().toInt(&ok);
    return ok ? QVariant(year) : QVariant();
}

int WexoUtilities::ExecuteBound(const QString& sql, const QVariantList& params,
                                const QString& procedure, int* changed)
{
    const std::shared_ptr<db::Connection> connection = DB().DBConnection();
    if (!connection)
        throw RuntimeError(91, QStringLiteral("Object variable or With block variable not set"),
                           QStringLiteral("WexoUtilities"));
    const std::optional<int> rows = connection->Execute(sql, params);
    if (changed)
        *changed = rows.value_or(0);
    if (rows)
        return 0;
    const int number = DB().ErrorProc(procedure);
    return number != 0 ? number : -1;
}

QString WexoUtilities::CheckLock(const QString& strLeaid, const QString& strFiscalYear,
                                 const QString& strPeriod, const QString& strColCode,
                                 const QString& strElementAbbreviationToLock)
{
    QString sql = QStringLiteral(" SELECT * FROM ") + Vars().DBOwner() +
                  QStringLiteral("USERELEMENT WHERE LEAID = ? AND FISCALYEAR = ? AND "
                                 "ltrim(rtrim(PERIOD)) = ? and VALUEDATA <> '' ");
    QVariantList params{strLeaid, FiscalYearValue(strFiscalYear), strPeriod};
    if (!strColCode.isEmpty()) {
        sql += QStringLiteral(" AND ltrim(rtrim(COLCODE)) = ? ");
        params.append(strColCode);
    }
    if (!strElementAbbreviationToLock.isEmpty()) {
        sql += QStringLiteral(" AND ELEMENTCODES = ? ");
        params.append(strElementAbbreviationToLock + LockSuffix);
    } else {
        sql += QStringLiteral(" AND ELEMENTCODES like '%.LOCKED' ");
    }
    sql += QStringLiteral(" ORDER BY COLCODE, ELEMENTCODES");

    const std::shared_ptr<db::Connection> connection = DB().DBConnection();
    if (!connection)
        throw RuntimeError(91, QStringLiteral("Object variable or With block variable not set"),
                           QStringLiteral("WexoUtilities"));
    auto rows = std::make_shared<db::Recordset>();
    const bool opened =
        rows->Open(sql, connection, db::CursorType::Dynamic, db::LockType::Pessimistic, params);
    DB().setDBRecordset(rows);
    if (!opened) {
        DB().ErrorProc(QStringLiteral("GetRecordset"));
        throw RuntimeError(3704,
                           QStringLiteral("Operation is not allowed when the object is closed."),
                           QStringLiteral("CheckLock"));
    }
    QString locks;
    for (; !rows->Eof(); rows->MoveNext()) {
        const QString item = rows->Value(QStringLiteral("elementCODES")).toString() +
                             QStringLiteral(" by ") +
                             rows->Value(QStringLiteral("VALUEDATA")).toString();
        if (!locks.contains(item))
            locks += QStringLiteral("\r\n") + item;
    }
    return locks;
}

QString WexoUtilities::SetOrReleaseLock(const QString& strLockType, const QString& strLeaid,
                                        const QString& strPeriod,
                                        const QString& strElementNameToLock,
                                        const QString& strColCode, const QString& strFiscalYear)
{
    const bool writeRows = Vars().CommandLine().contains(QStringLiteral("/LOCK"));
    const QString element = strElementNameToLock + LockSuffix;
    const bool set = strLockType == QLatin1String("SET");
    const bool release = strLockType == QLatin1String("RELEASE");
    const QString value =
        set ? Vars().CurrentUser() + QStringLiteral(" : ") + DateTimeText::format(m_clock())
            : QString();

    const QList<PeriodDataSet> dataSets =
        strColCode.isEmpty() ? PeriodDataSets::of(strPeriod, Vars().BudgetFY(), Vars().ActualsFY(),
                                                  Vars().InterimFY())
                             : QList<PeriodDataSet>{{strFiscalYear, strColCode}};
    yieldToEvents();
    QString heldByOthers;
    for (const PeriodDataSet& dataSet : dataSets) {
        if (release) {
            DeleteLockElement(strLeaid, strPeriod, dataSet.fiscalYear, dataSet.colCode, element);
        } else if (writeRows &&
                   !TakeLockElement(strLeaid, strPeriod, dataSet.fiscalYear, dataSet.colCode,
                                    element, value) &&
                   set) {
            heldByOthers += CheckLock(strLeaid, dataSet.fiscalYear, strPeriod, dataSet.colCode,
                                      strElementNameToLock);
        }
    }
    yieldToEvents();
    return heldByOthers;
}

bool WexoUtilities::TakeLockElement(const QString& LEA, const QString& Period,
                                    const QString& FiscalYear, const QString& ColCode,
                                    const QString& ElementCode, const QString& Value)
{
    // A year that is no number can hold no row.
    const QVariant year = FiscalYearValue(FiscalYear);
    if (year.isNull())
        return true;
    const QString sql =
        QStringLiteral("INSERT INTO ") + Vars().DBOwner() +
        QStringLiteral("UserElement AS held (leaid, fiscalyear, period, ColCode, elementCODES, "
                       "valueDATA) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (leaid, fiscalyear, "
                       "period, ColCode, elementCODES) DO UPDATE SET valueDATA = "
                       "excluded.valueDATA WHERE ") +
        FreeOrMine;
    const QString procedure = QStringLiteral("SetOrReleaseLock");
    // SQLite would refuse the second of two programs that write at the same
    // moment; taking the write lock first makes it wait its turn instead.
    const std::shared_ptr<db::Connection> connection = DB().DBConnection();
    const bool ownWriteLock = connection &&
                              connection->engine() == db::Connection::Engine::SQLite &&
                              !connection->InTransaction();
    if (ownWriteLock && ExecuteBound(QStringLiteral("BEGIN IMMEDIATE"), {}, procedure) != 0)
        return true;
    int changed = 0;
    const int result = ExecuteBound(
        sql, {LEA, year, Period, ColCode, ElementCode, Value, holderPattern(Vars().CurrentUser())},
        procedure, &changed);
    if (ownWriteLock) {
        ExecuteBound(result == 0 ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"), {},
                     procedure);
    }
    // A failure was shown; it took nothing from anybody.
    return result != 0 || changed > 0;
}

int WexoUtilities::DeleteLockElement(const QString& LEA, const QString& Period,
                                     const QString& FiscalYear, const QString& ColCode,
                                     const QString& ElementCode)
{
    const QString sql =
        QStringLiteral("Delete from ") + Vars().DBOwner() +
        QStringLiteral("UserElement AS held where leaid = ?  and ltrim(rtrim(Period)) = ?  and "
                       "Fiscalyear = ? and ltrim(rtrim(Colcode)) = ?  and ElementCODES = ? "
                       " and ") +
        FreeOrMine;
    return ExecuteBound(sql,
                        {LEA, Period, FiscalYearValue(FiscalYear), ColCode, ElementCode,
                         holderPattern(Vars().CurrentUser())},
                        QStringLiteral("DeleteLockElement"));
}

} // namespace wexo
