/*
 * Holds one data set's ledger per fund and resource as read sums plus, for each written object,
 * rows that carry their stored value and flag beside the current ones. addStored fills the model
 * from a grouped read, remove and write change only the current side, changes compares the two
 * sides, and markWritten copies current into stored once the database has them.
 */
#include "LedgerDataSet.h"

#include <algorithm>

namespace wexo {

namespace {

// Ordered as the Object enum, whose value is the index: Reserve9711 gives 9711, Free9790 gives
// 9790.
const std::array<QString, LedgerDataSet::ObjectCount> objectCodes{
    QStringLiteral("9711"), QStringLiteral("9712"), QStringLiteral("9713"),
    QStringLiteral("9791"), QStringLiteral("979Z"), QStringLiteral("9790")};

const std::array<QString, LedgerDataSet::SourceCount> sourceCodes{
    QStringLiteral("9130"), QStringLiteral("9320"), QStringLiteral("9330")};

std::size_t index(LedgerDataSet::Object object)
{
    return static_cast<std::size_t>(object);
}

// Joins fund, resource, project year 0 and two 0000 fields ahead of the object code; fund 01,
// resource 0000 and Ending979Z give 010000000000000979Z.
QString ownAccount(const LedgerDataSet::GroupKey& key, LedgerDataSet::Object object)
{
    return key.first + key.second + QStringLiteral("0") + QStringLiteral("0000") +
           QStringLiteral("0000") + LedgerDataSet::objectCode(object);
}

} // namespace

QString LedgerDataSet::objectCode(Object object)
{
    return objectCodes[index(object)];
}

QString LedgerDataSet::sourceCode(std::size_t source)
{
    return sourceCodes[source];
}

bool LedgerDataSet::isExcludedFund(const QString& fund)
{
    return fund == QLatin1String("76") || fund == QLatin1String("95") ||
           fund == QLatin1String("96") || fund == QLatin1String("97");
}

void LedgerDataSet::addStored(const QString& fund, const QString& resource, const QString& part,
                              const QString& account, Currency total, Currency reserves, int count,
                              const QString& flag)
{
    FundResource& g = group({fund, resource});
    // A written object becomes one row taken as stored, so it is not a change until written; its
    // count is not added to otherRows.
    const auto written = std::find(objectCodes.begin(), objectCodes.end(), part);
    if (written != objectCodes.end()) {
        Row row{account, total, flag, true, false, total, flag};
        g.rows[std::size_t(written - objectCodes.begin())].append(row);
        return;
    }
    g.otherRows += count;
    const auto source = std::find(sourceCodes.begin(), sourceCodes.end(), part);
    if (source != sourceCodes.end()) {
        const std::size_t i = std::size_t(source - sourceCodes.begin());
        g.sourceSum[i] += total;
        g.sourceCount[i] += count;
        return;
    }
    // An empty part, or any code in neither list, adds to the flows and other reserves; sources
    // and these both count toward otherRows, which hasRows reads.
    g.flows += total;
    g.otherReserves += reserves;
}

Currency LedgerDataSet::sum(const FundResource& group, Object object)
{
    Currency total;
    for (const Row& row : group.rows[index(object)]) {
        if (!row.deleted)
            total += row.value;
    }
    return total;
}

int LedgerDataSet::count(const FundResource& group, Object object)
{
    const QList<Row>& rows = group.rows[index(object)];
    return int(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return !r.deleted; }));
}

bool LedgerDataSet::hasRows(const FundResource& group)
{
    if (group.otherRows > 0)
        return true;
    for (std::size_t i = 0; i < ObjectCount; ++i) {
        if (count(group, Object(i)) > 0)
            return true;
    }
    return false;
}

// Rows only added in the model are dropped outright, having nothing to delete in the database;
// stored rows stay, marked deleted, so changes lists their Delete.
void LedgerDataSet::remove(FundResource& group, Object object)
{
    QList<Row>& rows = group.rows[index(object)];
    rows.removeIf([](const Row& r) { return !r.stored; });
    for (Row& row : rows)
        row.deleted = true;
}

void LedgerDataSet::write(const GroupKey& key, Object object, Currency value)
{
    const QString account = ownAccount(key, object);
    QList<Row>& rows = group(key).rows[index(object)];
    // The live row of the account, else a deleted stored one, which comes
    // back as an update of the stored row.
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const Row& r) { return r.account == account && !r.deleted; });
    if (row == rows.end())
        row = std::find_if(rows.begin(), rows.end(),
                           [&](const Row& r) { return r.account == account; });
    if (row == rows.end()) {
        rows.append(Row{account, value, QStringLiteral("C"), false, false, Currency(), QString()});
    } else {
        row->value = value;
        row->flag = QStringLiteral("C");
        row->deleted = false;
    }
    // The fund is stamped and the data set invalidated even when the value equals what was there.
    m_stampedFunds.insert(key.first);
    m_invalidated = true;
}

QList<LedgerDataSet::Change> LedgerDataSet::changes() const
{
    QList<Change> result;
    for (const auto& [key, group] : m_groups) {
        for (const QList<Row>& rows : group.rows) {
            for (const Row& row : rows) {
                // Since remove drops unstored rows and write clears deleted, a deleted row here is
                // a stored one; a revived stored row whose value and flag match the stored ones
                // yields no change.
                if (!row.stored)
                    result.append({Change::Kind::Insert, row.account, row.value, row.flag});
                else if (row.deleted)
                    result.append({Change::Kind::Delete, row.account, row.value, row.flag});
                else if (row.value != row.storedValue || row.flag != row.storedFlag)
                    result.append({Change::Kind::Update, row.account, row.value, row.flag});
            }
        }
    }
    return result;
}

bool LedgerDataSet::hasWork() const
{
    // True after a write that left every row as stored, because the stamped fund still needs its
    // stamp.
    return m_invalidated || !m_stampedFunds.empty() || !changes().isEmpty();
}

void LedgerDataSet::markWritten()
{
    // Call only after the changes are written: deleted rows leave the model and every other row
    // becomes stored.
    for (auto& [key, group] : m_groups) {
        for (QList<Row>& rows : group.rows) {
            rows.removeIf([](const Row& r) { return r.deleted; });
            for (Row& row : rows) {
                row.stored = true;
                row.storedValue = row.value;
                row.storedFlag = row.flag;
            }
        }
    }
    m_stampedFunds.clear();
    m_invalidated = false;
}

} // namespace wexo
