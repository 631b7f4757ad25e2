#pragma once

#include "DataSetList.h"
#include "LedgerDataSet.h"
#include "RecalculationStore.h"
#include "platform/ui/ProgressWindow.h"

#include <QDateTime>
#include <functional>
#include <map>
#include <memory>

namespace wexo {

class WexodBU;

// The recalculation of the components of ending fund balance for the data
// sets waiting in the import-log queue. For each queue row of a data set of
// the list it
// 1. copies the balance-sheet objects 9130, 9320 and 9330 of each fund and
//    resource into the reserves 9711, 9712 and 9713;
// 2. in the budget periods (BS1, BD1, BD2) and the unaudited actuals (A):
//    recomputes the ending fund balance 979Z and the undesignated balance
//    9790 of the actuals data sets, carries their 979Z into the budget data
//    set's beginning balance 9791, and recomputes the budget's 979Z and 9790;
// 3. in the interim periods: recomputes 979Z and 9790 of the data set itself;
// 4. takes the row off the queue.
// Funds 76, 95, 96 and 97 get no reserve or balance (the budget's clearing
// before its beginning balances are carried takes their balance rows too).
// Every value written is a ledger row flagged "C" that stamps its fund's
// ledger ("GL" date-time stamp) and marks the data set's review results not
// valid.
//
// The call runs in the caller's transaction, or in one of its own. Each queue
// row is one unit of work in it: its writes and the removal of the row go in
// together or not at all, so a data set whose writes failed stays queued and
// the call answers the failure.
class FundBalanceRecalculation
{
public:
    FundBalanceRecalculation(WexodBU& db, const QString& owner, std::function<QDateTime()> clock,
                             QObject* progressWindow);

    // 0 when every queue row of the listed data sets was recalculated and
    // taken off the queue, else the number of the first failure (shown to
    // the user when it happened). Entries of the list that are not data sets
    // are shown and skipped, and count as a failure.
    int run(const QString& dataSetList);

private:
    enum class Pass { Actuals, Budget, Interim };

    void recalculateQueued(const QList<DataSetKey>& dataSets);
    bool recalculate(const DataSetKey& row, const QString& progressText);
    void copyReserves(LedgerDataSet& dataSet);
    void budgetBeginningBalance(const DataSetKey& queueRow);
    void endingBalance(const DataSetKey& queueRow, Pass pass);
    void endingBalance(LedgerDataSet& dataSet);

    // The model of a data set, read on first use; null when the read failed.
    LedgerDataSet* dataSet(const DataSetKey& key);
    bool saveTouched();
    void forgetTouched();

    RecalculationStore m_store;
    std::function<QDateTime()> m_clock;
    ui::ProgressWindow m_progress;
    std::map<DataSetKey, std::unique_ptr<LedgerDataSet>> m_dataSets;
    std::set<DataSetKey> m_touched;
    bool m_readFailed = false;
};

} // namespace wexo
