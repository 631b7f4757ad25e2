#pragma once

#include "platform/base/Currency.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace wexo {

namespace db {
class ReadStatement;
}

class LedgerDataSet;

// The sums the fund-balance recalculation reads of one data set, taken from
// its ledger rows one by one as they are read: for each fund and resource its
// flows, other reserves and number of rows, and the total, row count and
// highest import flag of each written object's account and of each source
// object. fill() hands them to the model exactly as the grouped reads of the
// ledger give them: texts compared byte by byte, Null amounts left out of
// every sum, an amount that does not fit refused.
//
// Rows read in the order of their accounts come grouped by fund and
// resource, which spares a look-up for most rows.
class LedgerRowSums
{
public:
    // The columns of a row, in the order of the read; account and flag are
    // read for the rows kept by account or object only.
    enum class Column { Fund, Resource, Object, Account, Amount, Flag };

    // Adds the current row of the read. False, with error() set, when the
    // amount is no amount or a sum leaves the range of amounts.
    bool add(const db::ReadStatement& row);
    const QString& error() const { return m_error; }

    void fill(LedgerDataSet& dataSet) const;

private:
    struct Part
    {
        QByteArray object;
        QByteArray account; // empty for a source object
        Currency total;
        int rows = 0;
        QByteArray flag;
    };
    struct Group
    {
        Currency flows;
        Currency reserves;
        int rows = 0;
        QList<Part> parts;
    };
    using GroupKey = std::pair<QByteArray, QByteArray>;

    Group& group(QByteArrayView fund, QByteArrayView resource);
    static void addPart(Group& g, std::string_view code, std::optional<Currency> value,
                        const db::ReadStatement& row);
    static void addFlow(Group& g, std::string_view code, Currency value);
    bool fail(const QString& why);

    std::map<GroupKey, Group> m_groups;
    GroupKey m_lastKey;
    Group* m_last = nullptr;
    QString m_error;
};

} // namespace wexo
