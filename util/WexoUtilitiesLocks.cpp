// Data-set locks: advisory rows in UserElement that windows take before they
// write a data set and release when they close.
//
// A lock belongs to the running program that wrote it: the program keeps the
// exact rows it wrote (HeldLocks), and a row held by any other program is a
// conflict, whatever its user name. Taking a lock is one statement per data
// set, so that of two programs that found no lock at the same moment only
// one gets it; the other learns who holds it from the result. A release
// deletes only the program's own rows (and rows that are no lock). Rows of a
// program that ended without releasing them are released at a later start
// from the program's record (ReleaseLocksOfEndedPrograms); a lock of another
// running program is never removed.
//
// Period and column code are compared trimmed by every statement, so a row
// stored with blanks around them counts as the same lock; rows this program
// writes carry them trimmed.

#include "DateTimeText.h"
#include "HeldLocks.h"
#include "PeriodDataSets.h"
#include "WexoUtilities.h"
#include "WexoVars.h"
#include "WexodBU.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>

namespace wexo {

namespace {

const QString LockSuffix = QStringLiteral(".LOCKED");

// The rows of one lock, compared as every lock statement compares them.
const QString SameLock = QStringLiteral(
    "other.leaid = ? AND other.fiscalyear = ? AND ltrim(rtrim(other.period)) = ? AND "
    "ltrim(rtrim(other.ColCode)) = ? AND other.elementCODES = ?");

// A row of the lock that is neither empty nor this program's own row.
const QString HeldByAnother =
    SameLock + QStringLiteral(" AND other.valueDATA <> '' AND NOT (other.period = ? AND "
                              "other.ColCode = ? AND other.valueDATA = ?)");

void yieldToEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

bool isFourDigitYear(const QString& year)
{
    static const QRegularExpression fourDigits(QStringLiteral("\\A[0-9]{4}\\z"));
    return fourDigits.match(year.trimmed()).hasMatch();
}

// A list of locks names each holder once, with the data sets it holds: a
// lock of a period is one row per data set, and the rows of one holder read
// alike.
using LockHolders = QList<std::pair<QString, QStringList>>;

void addHolder(LockHolders& holders, const QString& line, const QStringList& dataSets)
{
    auto known = std::find_if(holders.begin(), holders.end(),
                              [&line](const auto& holder) { return holder.first == line; });
    if (known == holders.end()) {
        holders.append({line, {}});
        known = std::prev(holders.end());
    }
    for (const QString& dataSet : dataSets) {
        if (!known->second.contains(dataSet))
            known->second.append(dataSet);
    }
}

QString dataSetName(const QVariant& fiscalYear, const QString& colCode)
{
    return WexoUtilities::ColCodeDesc(colCode.trimmed()) + u' ' + fiscalYear.toString().trimmed();
}

// Reads a list back: a holder's line ends in its data sets in parentheses
// (no data set's name holds one); a line without them stands as it is.
void addListed(LockHolders& holders, const QString& list)
{
    static const QString open = QStringLiteral(" (");
    for (const QString& line : list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype dataSets = line.lastIndexOf(open);
        if (dataSets > 0 && line.endsWith(u')'))
            addHolder(holders, line.left(dataSets),
                      line.sliced(dataSets + open.size()).chopped(1).split(QStringLiteral(", ")));
        else
            addHolder(holders, line, {});
    }
}

QString holdersText(const LockHolders& holders)
{
    QString text;
    for (const auto& [line, dataSets] : holders) {
        text += QStringLiteral("\r\n") + line;
        if (!dataSets.isEmpty())
            text += QStringLiteral(" (") + dataSets.join(QStringLiteral(", ")) + u')';
    }
    return text;
}

} // namespace

QVariant WexoUtilities::FiscalYearValue(const QString& FY)
{
    bool ok = false;
    const int year = FY.trimmed().toInt(&ok);
    return ok ? QVariant(year) : QVariant();
}

std::shared_ptr<db::Connection> WexoUtilities::LockConnection()
{
    std::shared_ptr<db::Connection> connection = DB().DBConnection();
    if (!connection)
        throw RuntimeError(91, QStringLiteral("Object variable or With block variable not set"),
                           QStringLiteral("WexoUtilities"));
    return connection;
}

std::optional<int> WexoUtilities::ExecuteQuietly(const QString& sql, const QVariantList& params)
{
    const std::shared_ptr<db::Connection> connection = LockConnection();
    return connection->Execute(sql, params);
}

QString WexoUtilities::LastDatabaseError()
{
    const std::shared_ptr<db::Connection> connection = DB().DBConnection();
    const QString description = connection ? connection->Errors().value(0).description : QString();
    return description.isEmpty() ? QStringLiteral("the database refused the statement")
                                 : description;
}

int WexoUtilities::ExecuteBound(const QString& sql, const QVariantList& params,
                                const QString& procedure, int* changed)
{
    const std::optional<int> rows = ExecuteQuietly(sql, params);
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
    QVariantList params{strLeaid, FiscalYearValue(strFiscalYear), strPeriod.trimmed()};
    if (!strColCode.isEmpty()) {
        sql += QStringLiteral(" AND ltrim(rtrim(COLCODE)) = ? ");
        params.append(strColCode.trimmed());
    }
    if (!strElementAbbreviationToLock.isEmpty()) {
        sql += QStringLiteral(" AND ELEMENTCODES = ? ");
        params.append(strElementAbbreviationToLock + LockSuffix);
    } else {
        sql += QStringLiteral(" AND ELEMENTCODES like '%.LOCKED' ");
    }
    sql += QStringLiteral(" ORDER BY COLCODE, ELEMENTCODES");

    const std::shared_ptr<db::Connection> connection = LockConnection();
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
    LockHolders holders;
    for (; !rows->Eof(); rows->MoveNext()) {
        addHolder(holders,
                  rows->Value(QStringLiteral("elementCODES")).toString() + QStringLiteral(" by ") +
                      rows->Value(QStringLiteral("VALUEDATA")).toString(),
                  {dataSetName(rows->Value(QStringLiteral("FISCALYEAR")),
                               rows->Value(QStringLiteral("COLCODE")).toString())});
    }
    return holdersText(holders);
}

QString WexoUtilities::JoinLockLists(const QString& list, const QString& more)
{
    LockHolders holders;
    addListed(holders, list);
    addListed(holders, more);
    return holdersText(holders);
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

    const QList<PeriodDataSet> periodDataSets =
        PeriodDataSets::of(strPeriod, Vars().BudgetFY(), Vars().ActualsFY(), Vars().InterimFY());
    QList<PeriodDataSet> dataSets;
    if (strColCode.isEmpty()) {
        dataSets = periodDataSets;
    } else if (strFiscalYear.trimmed().isEmpty() && !set) {
        // The year the period gives the column code.
        for (const PeriodDataSet& dataSet : periodDataSets) {
            if (dataSet.colCode == strColCode)
                dataSets.append(dataSet);
        }
    } else {
        dataSets = {{strFiscalYear, strColCode}};
    }
    yieldToEvents();
    LockHolders holders;
    QString heldByOthers;
    for (const PeriodDataSet& dataSet : dataSets) {
        if (set && writeRows && !isFourDigitYear(dataSet.fiscalYear)) {
            const RuntimeError error(
                5,
                QStringLiteral("The lock %1 of %2 cannot be taken: the fiscal year \"%3\" is not "
                               "a year of four digits")
                    .arg(element, dataSet.colCode, dataSet.fiscalYear),
                QStringLiteral("SetOrReleaseLock"));
            ErrorProc(error, QStringLiteral("SetOrReleaseLock"));
            heldByOthers += QStringLiteral("\r\n") + error.description();
            continue;
        }
        const HeldLock row = lockRow(strLeaid, strPeriod, dataSet, element);
        if (release) {
            DeleteLockElement(row);
        } else if (writeRows && set) {
            QString refusal;
            addListed(holders, TakeOrNameHolder(row, value, dataSet, strPeriod,
                                                strElementNameToLock, refusal));
            // Every data set of a database that refuses writes gives the same
            // reason: it is told once.
            const QString refused = QStringLiteral("\r\n") + element +
                                    QStringLiteral(" could not be taken: ") + refusal;
            if (!refusal.isEmpty() && !heldByOthers.contains(refused))
                heldByOthers += refused;
        } else if (writeRows && !set) {
            ClearLockElement(row);
        }
    }
    yieldToEvents();
    return holdersText(holders) + heldByOthers;
}

HeldLock WexoUtilities::lockRow(const QString& LEA, const QString& Period,
                                const PeriodDataSet& dataSet, const QString& ElementCode)
{
    return {lockDataSource(),
            LEA,
            FiscalYearValue(dataSet.fiscalYear).toInt(),
            Period.trimmed(),
            dataSet.colCode.trimmed(),
            ElementCode,
            QString()};
}

QString WexoUtilities::lockDataSource()
{
    return db::Connection::DataSourceName(Vars().CurrentConnectString()) + u'|' + Vars().DBOwner();
}

QString WexoUtilities::TakeOrNameHolder(const HeldLock& row, const QString& Value,
                                        const PeriodDataSet& dataSet, const QString& Period,
                                        const QString& ElementName, QString& refusal)
{
    // A holder may let go between the refused take and the question who it
    // is: then the take is tried again, so that "free" always means "taken".
    constexpr int Attempts = 100;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (TakeLockElement(row, Value, refusal) || !refusal.isEmpty())
            return QString();
        const QString holders =
            CheckLock(row.lea, dataSet.fiscalYear, Period, dataSet.colCode, ElementName);
        if (!holders.isEmpty())
            return holders;
    }
    return holdersText({{row.element + QStringLiteral(" by another program"),
                         {dataSetName(dataSet.fiscalYear, dataSet.colCode)}}});
}

bool WexoUtilities::TakeLockElement(const HeldLock& row, const QString& Value, QString& refusal)
{
    const HeldLock* own = m_heldLocks->find(row);
    const QString ownValue = own ? own->value : QString();
    const QString table = Vars().DBOwner() + QStringLiteral("UserElement");
    const QString sql =
        QStringLiteral("INSERT INTO ") + table +
        QStringLiteral(" AS held (leaid, fiscalyear, period, ColCode, elementCODES, valueDATA) "
                       "SELECT ?, ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM ") +
        table + QStringLiteral(" other WHERE ") + HeldByAnother +
        QStringLiteral(
            ") ON CONFLICT (leaid, fiscalyear, period, ColCode, elementCODES) DO UPDATE "
            "SET valueDATA = excluded.valueDATA WHERE coalesce(held.valueDATA, '') = '' OR "
            "held.valueDATA = ?");
    const QVariantList params{row.lea,     row.fiscalYear, row.period,     row.colCode, row.element,
                              Value,       row.lea,        row.fiscalYear, row.period,  row.colCode,
                              row.element, row.period,     row.colCode,    ownValue,    ownValue};
    // SQLite would refuse the second of two programs that write at the same
    // moment; taking the write lock first makes it wait its turn instead.
    const std::shared_ptr<db::Connection> connection = DB().DBConnection();
    const bool ownWriteLock = connection &&
                              connection->engine() == db::Connection::Engine::SQLite &&
                              !connection->InTransaction();
    // A database that refuses the write (one the user may only read) takes
    // no lock; the caller tells why, once for all its data sets.
    if (ownWriteLock && !ExecuteQuietly(QStringLiteral("BEGIN IMMEDIATE"), {})) {
        refusal = LastDatabaseError();
        return false;
    }
    const std::optional<int> changed = ExecuteQuietly(sql, params);
    if (!changed)
        refusal = LastDatabaseError();
    if (ownWriteLock)
        ExecuteQuietly(changed ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"), {});
    if (!changed)
        return false;
    if (*changed > 0) {
        HeldLock taken = row;
        taken.value = Value;
        m_heldLocks->add(taken);
    }
    return *changed > 0;
}

int WexoUtilities::DeleteLockElement(const HeldLock& row)
{
    const HeldLock* own = m_heldLocks->find(row);
    // A lock this program never took leaves nothing of its own to delete:
    // only a row that is no lock would go, and a database that may only be
    // read is not written when there is none.
    if (!own && !HasEmptyLockRow(row))
        return 0;
    const QString sql =
        QStringLiteral("Delete from ") + Vars().DBOwner() +
        QStringLiteral("UserElement AS other where ") + SameLock +
        QStringLiteral(" AND (coalesce(other.valueDATA, '') = '' OR (other.period = ? AND "
                       "other.ColCode = ? AND other.valueDATA = ?))");
    const int result = ExecuteBound(sql,
                                    {row.lea, row.fiscalYear, row.period, row.colCode, row.element,
                                     row.period, row.colCode, own ? own->value : QString()},
                                    QStringLiteral("DeleteLockElement"));
    if (result == 0)
        m_heldLocks->remove(row);
    return result;
}

bool WexoUtilities::HasEmptyLockRow(const HeldLock& row)
{
    const std::shared_ptr<db::Connection> connection = LockConnection();
    db::Recordset rows;
    const QString sql = QStringLiteral("SELECT 1 FROM ") + Vars().DBOwner() +
                        QStringLiteral("UserElement other WHERE ") + SameLock +
                        QStringLiteral(" AND coalesce(other.valueDATA, '') = ''");
    // A query that fails leaves the delete to show why.
    if (!rows.Open(sql, connection, db::CursorType::Static, db::LockType::ReadOnly,
                   {row.lea, row.fiscalYear, row.period, row.colCode, row.element}))
        return true;
    return !rows.Eof();
}

void WexoUtilities::ClearLockElement(const HeldLock& row)
{
    const HeldLock* own = m_heldLocks->find(row);
    if (!own)
        return;
    const QString sql = QStringLiteral("UPDATE ") + Vars().DBOwner() +
                        QStringLiteral("UserElement SET valueDATA = '' WHERE leaid = ? AND "
                                       "fiscalyear = ? AND period = ? AND ColCode = ? AND "
                                       "elementCODES = ? AND valueDATA = ?");
    if (ExecuteBound(sql,
                     {row.lea, row.fiscalYear, row.period, row.colCode, row.element, own->value},
                     QStringLiteral("SetOrReleaseLock")) == 0)
        m_heldLocks->remove(row);
}

int WexoUtilities::ReleaseLocksOfEndedPrograms(const QString& folder)
{
    int failure = 0;
    const QString here = lockDataSource();
    for (HeldLocks::EndedRecord& record : HeldLocks::EndedRecords(folder)) {
        QList<HeldLock> left;
        for (const HeldLock& row : record.rows) {
            if (!HeldLock::sameDataSource(row.dataSource, here)) {
                left.append(row);
                continue;
            }
            const QString sql = QStringLiteral("Delete from ") + Vars().DBOwner() +
                                QStringLiteral("UserElement where leaid = ? AND fiscalyear = ? "
                                               "AND period = ? AND ColCode = ? AND elementCODES "
                                               "= ? AND valueDATA = ?");
            const int result = ExecuteBound(
                sql, {row.lea, row.fiscalYear, row.period, row.colCode, row.element, row.value},
                QStringLiteral("ReleaseLocksOfEndedPrograms"));
            if (result != 0) {
                left.append(row);
                failure = failure != 0 ? failure : result;
            }
        }
        HeldLocks::Finish(record, left);
    }
    const QString error = m_heldLocks->Record(folder);
    if (!error.isEmpty() && failure == 0) {
        ErrorProc(RuntimeError(75, error, QStringLiteral("WexoUtilities")),
                  QStringLiteral("ReleaseLocksOfEndedPrograms"));
        failure = 75;
    }
    return failure;
}

} // namespace wexo
