#pragma once

#include "DataSetList.h"
#include "platform/base/Currency.h"

#include <QList>
#include <QString>
#include <array>
#include <map>
#include <set>
#include <utility>

namespace wexo {

// The general-ledger amounts of one data set as the fund-balance
// recalculation reads and writes them, per fund and resource: the sums it
// only reads (revenues, expenditures, adjustments, sources and other
// reserves) and, row by row, the objects it writes. Writes and deletes change
// this model only; changes() then lists the rows to insert, update and delete
// so that the database ends as if every step had been run on it, and
// markWritten() takes the model as stored once they are.
class LedgerDataSet
{
public:
    // The objects the recalculation writes.
    enum class Object {
        Reserve9711,
        Reserve9712,
        Reserve9713,
        Beginning9791,
        Ending979Z,
        Free9790
    };
    static constexpr std::size_t ObjectCount = 6;
    static QString objectCode(Object object);

    // The balance-sheet objects copied into the reserves 9711, 9712, 9713.
    static constexpr std::size_t SourceCount = 3;
    static QString sourceCode(std::size_t source);

    // Funds for which nothing is computed.
    static bool isExcludedFund(const QString& fund);

    struct Row
    {
        QString account;
        Currency value;
        QString flag;
        bool stored = false;
        bool deleted = false;
        Currency storedValue;
        QString storedFlag;
    };

    struct FundResource
    {
        // Beginning-balance adjustments (9793, 9795) plus revenues (8000 to
        // 8999) less expenditures (1000 to 7999).
        Currency flows;
        Currency otherReserves; // 9719, 9730, 9740, 9770, 9775, 9780
        std::array<Currency, SourceCount> sourceSum{};
        std::array<int, SourceCount> sourceCount{};
        int otherRows = 0; // rows of every object the recalculation does not write
        std::array<QList<Row>, ObjectCount> rows;
    };

    using GroupKey = std::pair<QString, QString>; // fund, resource
    using Groups = std::map<GroupKey, FundResource>;

    struct Change
    {
        enum class Kind { Insert, Update, Delete };
        Kind kind;
        QString account;
        Currency value;
        QString flag;
    };

    explicit LedgerDataSet(DataSetKey key) : m_key(std::move(key)) {}

    const DataSetKey& key() const { return m_key; }

    // One row of the grouped read: part is the object of a written object or
    // of a source, with its total; empty for the other objects, whose total
    // is their flows and reserves their other reserves. Account is given for
    // the written objects only.
    void addStored(const QString& fund, const QString& resource, const QString& part,
                   const QString& account, Currency total, Currency reserves, int count,
                   const QString& flag);

    Groups& groups() { return m_groups; }
    FundResource& group(const GroupKey& key) { return m_groups[key]; }

    // Over the rows not deleted.
    static Currency sum(const FundResource& group, Object object);
    static int count(const FundResource& group, Object object);
    // Whether the fund and resource has any row at all.
    static bool hasRows(const FundResource& group);

    // Deletes every row of the object in the fund and resource.
    void remove(FundResource& group, Object object);
    // Writes the fund and resource's own account of the object (project year
    // 0, goal and function 0000) with the flag "C": the row of that account
    // takes the value, or a new one is added. Stamps the fund and marks the
    // data set's review results not valid.
    void write(const GroupKey& key, Object object, Currency value);
    void invalidate() { m_invalidated = true; }

    // What is to be written since the model was last taken as stored.
    QList<Change> changes() const;
    const std::set<QString>& stampedFunds() const { return m_stampedFunds; }
    bool invalidated() const { return m_invalidated; }
    bool hasWork() const;
    void markWritten();

private:
    DataSetKey m_key;
    Groups m_groups;
    std::set<QString> m_stampedFunds;
    bool m_invalidated = false;
};

} // namespace wexo
