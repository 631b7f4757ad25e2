#include "RecalculationStore.h"

#include "LedgerDataSet.h"
#include "LedgerRowSums.h"
#include "WexoUtilities.h"
#include "WexodBU.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/ArrayRows.h"
#include "platform/db/Connection.h"
#include "platform/db/PageCacheScope.h"
#include "platform/db/ReadStatement.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/db/WriteStatement.h"

#include <QScopeGuard>
#include <array>
#include <utility>

namespace wexo {

namespace {

const QString Savepoint = QStringLiteral("wexo_recalculation");

// A call rewrites rows all over the ledger in one transaction. With the
// engine's default cache of 2 MiB it syncs its journal hundreds of times
// before the commit, as it writes out pages to make room; four times as much
// makes that a quarter as often. (Much larger caches cost more in memory
// management than they save.)
constexpr int CallPageCacheKiB = 8 * 1024;

// The rows of a data set, its period and column code compared trimmed as
// every reader and writer compares them.
const QString DataSetCondition = QStringLiteral(
    "leaid = ? and fiscalyear = ? and ltrim(rtrim(period)) = ? and ltrim(rtrim(ColCode)) = ?");

// On other engines the ledger of one data set is read in two parts. First
// the objects the recalculation writes (97xx, row by row, with their
// accounts) and the sources of its reserve copies (91xx and 93xx, by
// object), found through the object index.
//
// Neither read tests a column against a list of more than two values in its
// result columns: SQLite builds a temporary table for each such list every
// time the statement runs, which costs more than the comparisons.
const QString PartsQuery = QStringLiteral(
    "select fundCODE, resourceCODE, objectCODE, "
    "case when objectCODE < '97' then '' else account end as acct, "
    "sum(valueDATA) as total, count(*) as rowcount, max(importflag) as flag "
    "from %1UserGL where %2 "
    "and objectCODE in ('9711','9712','9713','9791','979Z','9790','9130','9320','9330') "
    "group by fundCODE, resourceCODE, objectCODE, acct");
// Then for each fund and resource what the recalculation only reads: the
// beginning-balance adjustments plus revenues less expenditures, the other
// reserves, and the number of rows of every object. No part's object adds
// to those sums, so this read, the costly one, need not tell them apart and
// sorts by two short keys only.
const QString FlowsQuery = QStringLiteral(
    "select fundCODE, resourceCODE, "
    "sum(case when objectCODE in ('9793','9795') or objectCODE between '8000' and '8999' "
    "then valueDATA when objectCODE between '1000' and '7999' then -valueDATA else 0 end) "
    "as flows, "
    "sum(case objectCODE when '9719' then valueDATA when '9730' then valueDATA "
    "when '9740' then valueDATA when '9770' then valueDATA when '9775' then valueDATA "
    "when '9780' then valueDATA else 0 end) as reserves, "
    "count(*) as rowcount "
    "from %1UserGL where %2 group by fundCODE, resourceCODE");

// On SQLite the rows are read as they are and summed by LedgerRowSums: the
// engine's grouping sorts every row of the data set, which costs more than
// the sums, and reading a row costs no round trip. In the order of their
// accounts, which the trimmed-key index gives without sorting, they come
// grouped by fund and resource. The columns are in LedgerRowSums::Column's
// order.
const QString RowsQuery =
    QStringLiteral("select fundCODE, resourceCODE, objectCODE, account, valueDATA, importflag "
                   "from %1UserGL where %2 order by account");

QVariantList keyValues(const DataSetKey& key)
{
    return {key.leaid, key.fiscalYear, key.period, key.colCode};
}

// The six segments of an account, by position: where each begins and how
// long it is.
constexpr std::pair<qsizetype, qsizetype> SegmentPositions[] = {{0, 2}, {2, 4},  {6, 1},
                                                                {7, 4}, {11, 4}, {15, 4}};

} // namespace

struct RecalculationStore::Statements
{
    std::unique_ptr<db::WriteStatement> insertLedger;
    std::unique_ptr<db::WriteStatement> insertLedgerRows;
    std::unique_ptr<db::WriteStatement> updateLedger;
    std::unique_ptr<db::WriteStatement> deleteLedger;
    std::unique_ptr<db::WriteStatement> deleteOtherDesignation;
    std::unique_ptr<db::WriteStatement> updateElement;
    std::unique_ptr<db::WriteStatement> insertElement;
    std::unique_ptr<db::WriteStatement> deleteQueue;
};

RecalculationStore::RecalculationStore(WexodBU& db, const QString& owner, const QString& procedure)
    : m_db(db), m_connection(db.DBConnection()), m_owner(owner), m_procedure(procedure),
      m_statements(std::make_unique<Statements>())
{
    if (!m_connection)
        throw RuntimeError(91, QStringLiteral("Object variable or With block variable not set"),
                           procedure);
}

RecalculationStore::~RecalculationStore() = default;

bool RecalculationStore::failed()
{
    const int number = m_ownTransaction ? hold() : m_db.ErrorProc(m_procedure);
    if (m_firstFailure == 0)
        m_firstFailure = number != 0 ? number : -1;
    return false;
}

bool RecalculationStore::failed(const db::DbError& error)
{
    m_connection->StatementFailed({error});
    return failed();
}

db::WriteStatement* RecalculationStore::prepared(std::unique_ptr<db::WriteStatement>& slot,
                                                 const QString& sql)
{
    if (!slot) {
        auto statement = std::make_unique<db::WriteStatement>(*m_connection);
        if (!statement->prepare(m_connection->AdaptSql(sql.arg(m_owner)))) {
            failed(statement->error());
            return nullptr;
        }
        slot = std::move(statement);
    }
    return slot.get();
}

bool RecalculationStore::run(db::WriteStatement* statement, const QVariantList& values,
                             int amountPosition, Currency amount)
{
    if (!statement)
        return false;
    for (int i = 0; i < values.size(); ++i) {
        if (i == amountPosition)
            statement->bindDecimal(i, amount.raw());
        else
            statement->bind(i, values[i]);
    }
    return statement->exec() || failed(statement->error());
}

// ---- Units -----------------------------------------------------------------

void RecalculationStore::runCall(const std::function<void()>& work)
{
    const db::PageCacheScope cache(*m_connection, CallPageCacheKiB);
    if (!begin())
        return;
    try {
        work();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

bool RecalculationStore::begin()
{
    m_ownTransaction = !m_connection->InTransaction();
    if (!m_ownTransaction || m_connection->BeginTrans())
        return true;
    m_ownTransaction = false;
    return failed();
}

bool RecalculationStore::finish()
{
    if (!m_ownTransaction)
        return true;
    const bool committed = m_connection->CommitTrans();
    if (!committed) {
        failed();
        if (m_connection->InTransaction())
            m_connection->RollbackTrans();
    }
    m_ownTransaction = false;
    showHeld();
    return committed;
}

int RecalculationStore::hold()
{
    const QList<db::DbError> errors = m_connection->Errors();
    if (errors.isEmpty())
        return 0;
    m_heldErrors.append(errors);
    return errors.first().number == 0 ? -1 : errors.first().number;
}

void RecalculationStore::showHeld()
{
    const QList<QList<db::DbError>> held = std::exchange(m_heldErrors, {});
    for (const QList<db::DbError>& errors : held) {
        m_connection->SetErrors(errors);
        m_db.ErrorProc(m_procedure);
    }
}

bool RecalculationStore::beginUnit()
{
    m_unitElements.clear();
    return m_connection->Savepoint(Savepoint) || failed();
}

bool RecalculationStore::commitUnit()
{
    if (!m_connection->ReleaseSavepoint(Savepoint))
        return failed();
    for (const auto& [key, value] : m_unitElements)
        m_writtenElements.insert_or_assign(key, value);
    m_unitElements.clear();
    return true;
}

void RecalculationStore::rollbackUnit()
{
    m_unitElements.clear();
    m_connection->RollbackToSavepoint(Savepoint);
}

// ---- Queue -----------------------------------------------------------------

std::optional<QList<DataSetKey>> RecalculationStore::queueRows(const DataSetKey& dataSet)
{
    db::Recordset rows;
    if (!rows.Open(QStringLiteral("select leaid, fiscalyear, period, ColCode from ") + m_owner +
                       QStringLiteral("ImportLog where ") + DataSetCondition,
                   m_connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly,
                   keyValues(dataSet))) {
        failed();
        return std::nullopt;
    }
    QList<DataSetKey> result;
    for (; !rows.Eof(); rows.MoveNext()) {
        result.append({db::ValueText(rows.Value(0)), rows.Value(1).toInt(),
                       db::ValueText(rows.Value(2)).trimmed(),
                       db::ValueText(rows.Value(3)).trimmed()});
    }
    return result;
}

bool RecalculationStore::deleteQueueRow(const DataSetKey& dataSet)
{
    return run(prepared(m_statements->deleteQueue,
                        QStringLiteral("delete from %1ImportLog where ") + DataSetCondition),
               keyValues(dataSet));
}

// ---- Ledger ----------------------------------------------------------------

bool RecalculationStore::load(LedgerDataSet& dataSet)
{
    return m_connection->SqliteHandle() ? loadRows(dataSet) : loadGroups(dataSet);
}

bool RecalculationStore::loadRows(LedgerDataSet& dataSet)
{
    db::ReadStatement* rows = m_connection->KeptQuery(RowsQuery.arg(m_owner, DataSetCondition));
    // A text that does not prepare here fails the same way through the
    // grouped read, which reports the engine's own words.
    if (!rows)
        return loadGroups(dataSet);
    const QVariantList key = keyValues(dataSet.key());
    const auto finish = qScopeGuard([rows] { rows->finish(); });
    if (!rows->start(key))
        return failed(rows->error());
    LedgerRowSums sums;
    while (rows->next()) {
        if (!sums.add(*rows)) {
            m_connection->SetErrors({{-1, sums.error(), m_procedure}});
            return failed();
        }
    }
    if (rows->failed())
        return failed(rows->error());
    sums.fill(dataSet);
    return true;
}

bool RecalculationStore::loadGroups(LedgerDataSet& dataSet)
{
    const QVariantList key = keyValues(dataSet.key());
    // The rows of each fund and resource that the parts hold.
    std::map<LedgerDataSet::GroupKey, int> partRows;
    db::Recordset parts;
    if (!parts.Open(PartsQuery.arg(m_owner, DataSetCondition), m_connection,
                    db::CursorType::ForwardOnly, db::LockType::ReadOnly, key))
        return failed();
    for (; !parts.Eof(); parts.MoveNext()) {
        const std::optional<Currency> total = amount(parts.Value(4));
        if (!total)
            return failed();
        const QString fund = db::ValueText(parts.Value(0));
        const QString resource = db::ValueText(parts.Value(1));
        const int count = parts.Value(5).toInt();
        partRows[{fund, resource}] += count;
        dataSet.addStored(fund, resource, db::ValueText(parts.Value(2)),
                          db::ValueText(parts.Value(3)), *total, Currency(), count,
                          db::ValueText(parts.Value(6)));
    }
    db::Recordset flows;
    if (!flows.Open(FlowsQuery.arg(m_owner, DataSetCondition), m_connection,
                    db::CursorType::ForwardOnly, db::LockType::ReadOnly, key))
        return failed();
    for (; !flows.Eof(); flows.MoveNext()) {
        const std::optional<Currency> total = amount(flows.Value(2));
        const std::optional<Currency> reserves = amount(flows.Value(3));
        if (!total || !reserves)
            return failed();
        const LedgerDataSet::GroupKey group{db::ValueText(flows.Value(0)),
                                            db::ValueText(flows.Value(1))};
        // The parts' rows are counted once, with their fund and resource's
        // first row here.
        int others = flows.Value(4).toInt();
        if (const auto counted = partRows.find(group); counted != partRows.end()) {
            others -= counted->second;
            partRows.erase(counted);
        }
        dataSet.addStored(group.first, group.second, QString(), QString(), *total, *reserves,
                          others, QString());
    }
    return true;
}

std::optional<Currency> RecalculationStore::amount(const QVariant& sum)
{
    const QString text = db::ValueText(sum);
    const std::optional<Currency> value = text.isEmpty() ? Currency() : Currency::tryParse(text);
    if (!value)
        m_connection->SetErrors(
            {{-1, QStringLiteral("The ledger sum \"%1\" is not an amount").arg(text),
              m_procedure}});
    return value;
}

bool RecalculationStore::writeLedger(const DataSetKey& dataSet, const QString& account,
                                     Currency value, const QString& flag, bool insert)
{
    if (!insert) {
        return run(prepared(m_statements->updateLedger,
                            QStringLiteral("update %1UserGL set valueDATA = ?, importflag = ? "
                                           "where ") +
                                DataSetCondition + QStringLiteral(" and account = ?")),
                   QVariantList{QVariant(), flag} + keyValues(dataSet) + QVariantList{account}, 0,
                   value);
    }
    db::WriteStatement* statement =
        prepared(m_statements->insertLedger,
                 QStringLiteral("insert into %1UserGL (leaid, fiscalyear, period, ColCode, "
                                "account, fundCODE, resourceCODE, projectyear, goalCODE, "
                                "functionCODE, objectCODE, valueDATA, importflag) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (!statement)
        return false;
    // A recalculation inserts thousands of rows: their values are bound as
    // they are held, the account's segments as pieces of its text.
    const QVariantList key = keyValues(dataSet);
    for (int i = 0; i < key.size(); ++i)
        statement->bind(i, key[i]);
    const QByteArray text = db::Utf8Bytes(account);
    statement->bindUtf8(4, text.constData(), text.size());
    const bool ascii = text.size() == account.size();
    std::array<QByteArray, std::size(SegmentPositions)> segments;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto [from, length] = SegmentPositions[i];
        const qsizetype start = std::min(from, text.size());
        segments[i] = ascii ? QByteArray::fromRawData(text.constData() + start,
                                                      std::min(length, text.size() - start))
                            : db::Utf8Bytes(account.mid(from, length));
        statement->bindUtf8(int(5 + i), segments[i].constData(), segments[i].size());
    }
    statement->bindDecimal(11, value.raw());
    statement->bind(12, flag);
    return statement->exec() || failed(statement->error());
}

bool RecalculationStore::insertLedgerRows(const DataSetKey& dataSet,
                                          const std::vector<const LedgerDataSet::Change*>& rows)
{
    const QString text = QStringLiteral("text[]");
    db::ArrayRows arrays({text, QStringLiteral("int8[]"), text, text, text, text, text, text, text,
                          text, text, QStringLiteral("numeric[]"), text});
    db::WriteStatement* statement =
        prepared(m_statements->insertLedgerRows,
                 QStringLiteral("insert into %1UserGL (leaid, fiscalyear, period, ColCode, "
                                "account, fundCODE, resourceCODE, projectyear, goalCODE, "
                                "functionCODE, objectCODE, valueDATA, importflag) select * from ") +
                     arrays.rowsSource());
    if (!statement)
        return false;
    const auto appendText = [&arrays](int column, const QString& value) {
        const QByteArray bytes = db::Utf8Bytes(value);
        arrays.column(column).appendUtf8(bytes.constData(), bytes.size());
    };
    for (const LedgerDataSet::Change* row : rows) {
        appendText(0, dataSet.leaid);
        arrays.column(1).appendInteger(dataSet.fiscalYear);
        appendText(2, dataSet.period);
        appendText(3, dataSet.colCode);
        appendText(4, row->account);
        for (std::size_t i = 0; i < std::size(SegmentPositions); ++i) {
            const auto [from, length] = SegmentPositions[i];
            appendText(int(5 + i), row->account.mid(from, length));
        }
        arrays.column(11).appendDecimal(row->value.raw());
        // A flag of no text is no value, as when bound.
        if (row->flag.isNull())
            arrays.column(12).appendNull();
        else
            appendText(12, row->flag);
        if (!arrays.endRowAndSendWhenFull(*m_connection, *statement))
            return failed();
    }
    return arrays.sendRest(*m_connection, *statement) || failed();
}

bool RecalculationStore::save(LedgerDataSet& dataSet, const QString& stampTime)
{
    const DataSetKey& key = dataSet.key();
    // On PostgreSQL the new rows go together, after the others: a
    // recalculation inserts thousands, each of which would cost a round
    // trip (and the driver's savepoint) on its own.
    const bool together = m_connection->engine() == db::Connection::Engine::PostgreSQL;
    const QList<LedgerDataSet::Change> changes = dataSet.changes();
    std::vector<const LedgerDataSet::Change*> inserts;
    for (const LedgerDataSet::Change& change : changes) {
        if (together && change.kind == LedgerDataSet::Change::Kind::Insert) {
            inserts.push_back(&change);
            continue;
        }
        const bool written =
            change.kind == LedgerDataSet::Change::Kind::Delete
                ? run(prepared(m_statements->deleteLedger,
                               QStringLiteral("delete from %1UserGL where ") + DataSetCondition +
                                   QStringLiteral(" and account = ?")),
                      keyValues(key) + QVariantList{change.account})
                : writeLedger(key, change.account, change.value, change.flag,
                              change.kind == LedgerDataSet::Change::Kind::Insert);
        if (!written)
            return false;
    }
    if (!inserts.empty() && !insertLedgerRows(key, inserts))
        return false;
    for (const QString& fund : dataSet.stampedFunds()) {
        if (!putElement(key, fund + QStringLiteral("GL.DATETIME.LAST.SAVED"), stampTime))
            return false;
    }
    if (dataSet.invalidated() &&
        !putElement(key, QStringLiteral("TRC.VALID"), QStringLiteral("FALSE")))
        return false;
    dataSet.markWritten();
    return true;
}

bool RecalculationStore::putElement(const DataSetKey& dataSet, const QString& code,
                                    const QString& value)
{
    const ElementKey key{dataSet, code};
    const auto written = m_writtenElements.find(key);
    if (written != m_writtenElements.end() && written->second == value)
        return true;
    m_unitElements[key] = value;
    db::WriteStatement* update =
        prepared(m_statements->updateElement,
                 QStringLiteral("update %1UserElement set valueDATA = ? where ") +
                     DataSetCondition + QStringLiteral(" and elementCODES = ?"));
    if (!run(update, QVariantList{value} + keyValues(dataSet) + QVariantList{code}))
        return false;
    if (update->rowsAffected() > 0)
        return true;
    return run(prepared(m_statements->insertElement,
                        QStringLiteral("insert into %1UserElement (leaid, fiscalyear, period, "
                                       "ColCode, elementCODES, valueDATA) "
                                       "values (?, ?, ?, ?, ?, ?)")),
               keyValues(dataSet) + QVariantList{code, value});
}

// ---- Other designations ----------------------------------------------------

std::optional<QList<RecalculationStore::Cell>>
RecalculationStore::designationCells(const DataSetKey& dataSet)
{
    db::Recordset rows;
    if (!rows.Open(QStringLiteral("select elementCODES, valueDATA from ") + m_owner +
                       QStringLiteral("UserElement where ") + DataSetCondition +
                       QStringLiteral(" and elementCODES like 'CEFB%' and upper(elementCODES) "
                                      "not like '%HEADING%' order by ColCode, elementCODES"),
                   m_connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly,
                   keyValues(dataSet))) {
        failed();
        return std::nullopt;
    }
    QList<Cell> cells;
    for (; !rows.Eof(); rows.MoveNext())
        cells.append({db::ValueText(rows.Value(0)), db::ValueText(rows.Value(1))});
    return cells;
}

bool RecalculationStore::replaceOtherDesignation(const DataSetKey& dataSet, const QString& fund,
                                                 const QString& resource, Currency total)
{
    if (!run(prepared(m_statements->deleteOtherDesignation,
                      QStringLiteral("delete from %1UserGL where ") + DataSetCondition +
                          QStringLiteral(" and fundCODE = ? and resourceCODE = ? and "
                                         "objectCODE = '9780'")),
             keyValues(dataSet) + QVariantList{fund, resource}))
        return false;
    const QString account = fund + resource + QStringLiteral("000000000") + QStringLiteral("9780");
    return writeLedger(dataSet, account, total, QStringLiteral("C"), true);
}

// ---- LEA -------------------------------------------------------------------

QString RecalculationStore::leaName(const QString& leaid)
{
    const auto known = m_leaNames.constFind(leaid);
    if (known != m_leaNames.constEnd())
        return *known;
    db::Recordset rows;
    QString name;
    if (!rows.Open(QStringLiteral("select Name from ") + m_owner +
                       QStringLiteral("LEA where LEAID = ?"),
                   m_connection, db::CursorType::ForwardOnly, db::LockType::ReadOnly, {leaid}))
        failed();
    else if (!rows.Eof())
        name = db::ValueText(rows.Value(0));
    m_leaNames.insert(leaid, name);
    return name;
}

QString RecalculationStore::progressText(const DataSetKey& dataSet, qsizetype number,
                                         qsizetype count)
{
    return QStringLiteral("Now processing %1 of %2\r\n").arg(number).arg(count) + dataSet.leaid +
           u' ' + leaName(dataSet.leaid) + QStringLiteral(" \r\n") +
           WexoUtilities::PeriodDesc(dataSet.period.trimmed()) + u' ' +
           DataSetList::yearLabel(dataSet.fiscalYear) + u' ' +
           WexoUtilities::ColCodeDesc(dataSet.colCode.trimmed());
}

} // namespace wexo
