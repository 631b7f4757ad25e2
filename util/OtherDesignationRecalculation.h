#pragma once

#include "RecalculationStore.h"
#include "platform/ui/ProgressWindow.h"

namespace wexo {

class WexodBU;

// Rebuilds the other designations (object 9780) of the general ledger from
// the cells of the components-of-ending-fund-balance sheet: for every data
// set of a list, the numeric values of the element codes "CEFB:", fund, ":",
// resource and the cell's suffix (headings left out) are summed per fund and
// resource; each such fund and resource loses its earlier 9780 rows and gets
// one row of its own account with the total, flagged "C". Values that are
// not numbers are skipped; a data set without such cells keeps its ledger.
//
// The call runs in the caller's transaction, or in one of its own. Each data
// set is one unit of work in it: its rows are replaced together or not at
// all.
class OtherDesignationRecalculation
{
public:
    OtherDesignationRecalculation(WexodBU& db, const QString& owner, QObject* progressWindow);

    // 0 when every data set of the list was recalculated, else the number of
    // the first failure (shown when it happened). Entries of the list that
    // are not data sets are shown and skipped, and count as a failure.
    int run(const QString& dataSetList);

private:
    bool recalculate(const DataSetKey& dataSet);
    void showRow(const DataSetKey& dataSet, qsizetype row, qsizetype rows);

    RecalculationStore m_store;
    ui::ProgressWindow m_progress;
};

} // namespace wexo
