/*
 * Recalculates reserves and ending fund balances for the queued rows of the data sets in a list.
 * run parses the list and reports rejected entries, then calls recalculateQueued through the
 * store. That collects the queue rows once and recalculates each row as one unit. A unit loads the
 * sets it needs into a cache keyed by DataSetKey and copies reserves. It then runs the passes
 * chosen by period and column code, saves every touched set with one stamp, deletes the queue row
 * and commits. On failure the unit is rolled back and its touched sets are dropped from the cache.
 */
#include "FundBalanceRecalculation.h"

#include "DateTimeText.h"

#include <QScopeGuard>

namespace wexo {

namespace {

using Object = LedgerDataSet::Object;

const QString Caption = QStringLiteral("Recalculating Reserves and Ending Fund Balances");

// The reserve each balance-sheet source is copied into, in source order.
constexpr Object ReserveOf[LedgerDataSet::SourceCount] = {Object::Reserve9711, Object::Reserve9712,
                                                          Object::Reserve9713};

enum class Passes { ReservesOnly, BudgetAndActuals, Interim };

bool isOneOf(const QString& code, std::initializer_list<const char*> codes)
{
    for (const char* c : codes) {
        if (code == QLatin1String(c))
            return true;
    }
    return false;
}

// The balance passes are defined for the column codes of their periods; a
// data set of any other pairing gets the reserve copies only.
Passes passesOf(const DataSetKey& row)
{
    if (isOneOf(row.period, {"BS1", "BD1", "BD2", "A"}) && isOneOf(row.colCode, {"BB", "BE", "BA"}))
        return Passes::BudgetAndActuals;
    if (isOneOf(row.period, {"I1", "I2", "I3"}) && isOneOf(row.colCode, {"IO", "IB", "IA", "IP"}))
        return Passes::Interim;
    return Passes::ReservesOnly;
}

// What the undesignated balance 9790 is reduced by: the sums of the three reserves that
// copyReserves fills, plus the group's otherReserves.
Currency reserves(const LedgerDataSet::FundResource& group)
{
    return LedgerDataSet::sum(group, Object::Reserve9711) +
           LedgerDataSet::sum(group, Object::Reserve9712) +
           LedgerDataSet::sum(group, Object::Reserve9713) + group.otherReserves;
}

} // namespace

FundBalanceRecalculation::FundBalanceRecalculation(WexodBU& db, const QString& owner,
                                                   std::function<QDateTime()> clock,
                                                   QObject* progressWindow)
    : m_store(db, owner, QStringLiteral("CEFBCalculation")), m_clock(std::move(clock)),
      m_progress(progressWindow)
{}

// Returns the store's first failure if there was one, else the rejected-entry error number, else
// 0. The scope guard hides the progress window on every exit, exceptions included.
int FundBalanceRecalculation::run(const QString& dataSetList)
{
    const DataSetList list = DataSetList::parse(dataSetList);
    m_progress.showUncancellable(Caption);
    const auto hide = qScopeGuard([this] { m_progress.hide(); });
    const int rejected = list.reportRejected(QStringLiteral("CEFBCalculation"));
    m_store.runCall([&] { recalculateQueued(list.dataSets); });
    return m_store.firstFailure() != 0 ? m_store.firstFailure() : rejected;
}

void FundBalanceRecalculation::recalculateQueued(const QList<DataSetKey>& dataSets)
{
    // The queue is read once: rows queued meanwhile wait for the next call.
    QList<DataSetKey> queue;
    for (const DataSetKey& key : dataSets) {
        // A key whose queue cannot be read adds no rows, and the other keys' rows still run.
        if (const auto rows = m_store.queueRows(key))
            queue += *rows;
    }
    for (qsizetype i = 0; i < queue.size(); ++i) {
        const DataSetKey& row = queue[i];
        QString text;
        // The label text is built only while a window is present; otherwise the step labels start
        // from an empty text.
        if (m_progress.isPresent()) {
            text = m_store.progressText(row, i + 1, queue.size());
            m_progress.setLabel(text);
        }
        // The bar is set to full only for a unit that committed.
        if (recalculate(row, text))
            m_progress.setValue(100);
    }
}

bool FundBalanceRecalculation::recalculate(const DataSetKey& row, const QString& progressText)
{
    const auto step = [&](const char* name) {
        m_progress.setLabel(progressText + u'\r' + QLatin1String(name));
    };
    // Per-unit state: m_touched lists the cached sets this unit reads, and m_readFailed records a
    // failed load, which makes the unit roll back.
    m_touched.clear();
    m_readFailed = false;
    // A unit that cannot begin returns at once, before touching the cache, and its queue row is
    // not deleted.
    if (!m_store.beginUnit())
        return false;
    try {
        // The reserve copies come first, ahead of the balance passes, which subtract the reserve
        // sums through reserves().
        if (LedgerDataSet* own = dataSet(row))
            copyReserves(*own);
        switch (passesOf(row)) {
        case Passes::BudgetAndActuals:
            step("Actuals EFB Pass");
            endingBalance(row, Pass::Actuals);
            step("Budget BFB Pass");
            budgetBeginningBalance(row);
            step("Budget EFB Pass");
            endingBalance(row, Pass::Budget);
            break;
        case Passes::Interim:
            step("Interim Budget EFB Pass");
            endingBalance(row, Pass::Interim);
            break;
        case Passes::ReservesOnly:
            break;
        }
        // Success needs every step in order: no failed load, every touched set saved, the queue
        // row deleted and the commit done. The first false skips the rest and falls through to the
        // rollback below.
        if (!m_readFailed && saveTouched() && m_store.deleteQueueRow(row) && m_store.commitUnit())
            return true;
    } catch (...) {
        // The unit is undone and its sets dropped before rethrowing, so no model changed by an
        // abandoned unit is reused.
        m_store.rollbackUnit();
        forgetTouched();
        throw;
    }
    m_store.rollbackUnit();
    forgetTouched();
    return false;
}

LedgerDataSet* FundBalanceRecalculation::dataSet(const DataSetKey& key)
{
    // The cache outlives units, so a set committed in an earlier row is reused without a reload.
    auto found = m_dataSets.find(key);
    if (found == m_dataSets.end()) {
        // A unit whose read failed is undone whatever else it reads: one
        // error box says so, not one for each pass.
        if (m_readFailed)
            return nullptr;
        auto model = std::make_unique<LedgerDataSet>(key);
        if (!m_store.load(*model)) {
            m_readFailed = true;
            return nullptr;
        }
        found = m_dataSets.emplace(key, std::move(model)).first;
    }
    // Every access, cached or fresh, marks the set touched, so saveTouched hands each set this
    // unit read to save.
    m_touched.insert(key);
    return found->second.get();
}

bool FundBalanceRecalculation::saveTouched()
{
    // One stamp time from the injected clock serves every set saved in the unit.
    const QString stampTime = DateTimeText::format(m_clock());
    for (const DataSetKey& key : m_touched) {
        // The first failed save stops the loop, and the caller then rolls back the whole unit.
        if (!m_store.save(*m_dataSets.at(key), stampTime))
            return false;
    }
    return true;
}

void FundBalanceRecalculation::forgetTouched()
{
    // Erasing makes a later unit reload these sets from the store rather than reuse models the
    // rollback left out of step with it.
    for (const DataSetKey& key : m_touched)
        m_dataSets.erase(key);
    m_touched.clear();
}

// Each source's sum goes into its reserve unless the reserve already holds
// it. In the unaudited actuals a reserve left without a source row goes.
void FundBalanceRecalculation::copyReserves(LedgerDataSet& dataSet)
{
    const bool dropOrphans =
        dataSet.key().period == QLatin1String("A") && dataSet.key().colCode == QLatin1String("BA");
    for (auto& [key, group] : dataSet.groups()) {
        for (std::size_t source = 0; source < LedgerDataSet::SourceCount; ++source) {
            const Object reserve = ReserveOf[source];
            const bool hasSource = group.sourceCount[source] > 0;
            // An orphaned reserve is removed even in an excluded fund; the exclusion skips only
            // the copy below.
            if (dropOrphans && !hasSource && LedgerDataSet::count(group, reserve) > 0)
                dataSet.remove(group, reserve);
            if (!hasSource || LedgerDataSet::isExcludedFund(key.first))
                continue;
            const Currency copy = group.sourceSum[source];
            // A reserve whose rows already sum to the source sum is left alone. An equal sum with
            // no reserve rows, as with a zero source sum, still gets a row written.
            if (copy == LedgerDataSet::sum(group, reserve) &&
                LedgerDataSet::count(group, reserve) > 0)
                continue;
            dataSet.remove(group, reserve);
            dataSet.write(key, reserve, copy);
        }
    }
}

// The budget's beginning balance 9791 of each fund and resource is the prior
// year's ending balance: the estimated actuals', replaced by the unaudited
// actuals' where both exist.
void FundBalanceRecalculation::budgetBeginningBalance(const DataSetKey& row)
{
    // A BB row's budget year is its own fiscal year. BE and BA rows hold prior-year data, so their
    // budget year is the next one: a BA row of 2002 gives budget 2003 and prior year 2002.
    const int budgetYear = row.colCode == QLatin1String("BB") ? row.fiscalYear : row.fiscalYear + 1;
    const int priorYear = budgetYear - 1;
    LedgerDataSet* budget = dataSet({row.leaid, budgetYear, row.period, QStringLiteral("BB")});
    LedgerDataSet* estimated = dataSet({row.leaid, priorYear, row.period, QStringLiteral("BE")});
    LedgerDataSet* actuals = dataSet({row.leaid, priorYear, row.period, QStringLiteral("BA")});
    // A null here means a load failed, so m_readFailed is already set and the unit will roll back.
    if (!budget || !estimated || !actuals)
        return;

    // A prior year with an ending balance clears the budget's balance rows,
    // which this pass and the budget's ending-balance pass then rebuild.
    const auto anyEndingBalance = [](LedgerDataSet& priorSet) {
        for (const auto& [key, group] : priorSet.groups()) {
            for (const LedgerDataSet::Row& r : group.rows[std::size_t(Object::Ending979Z)]) {
                if (!r.deleted && r.value != Currency())
                    return true;
            }
        }
        return false;
    };
    // The clearing takes these rows of every fund, funds 76, 95, 96 and 97
    // too, though no balance is computed for them.
    if (anyEndingBalance(*estimated) || anyEndingBalance(*actuals)) {
        for (auto& [key, group] : budget->groups()) {
            for (const Object object :
                 {Object::Free9790, Object::Beginning9791, Object::Ending979Z})
                budget->remove(group, object);
        }
        budget->invalidate();
    }

    // Estimated actuals go first and unaudited actuals second, so where both have an ending
    // balance for a group, the actuals' value is the one written last.
    for (LedgerDataSet* prior : {estimated, actuals}) {
        std::size_t position = 0;
        for (const auto& [key, group] : prior->groups()) {
            // For example, the third of 12 groups reports 25 percent.
            m_progress.keepResponsive(100.0 * double(++position) / double(prior->groups().size()));
            if (LedgerDataSet::isExcludedFund(key.first) ||
                LedgerDataSet::count(group, Object::Ending979Z) == 0)
                continue;
            const Currency ending = LedgerDataSet::sum(group, Object::Ending979Z);
            LedgerDataSet::FundResource& target = budget->group(key);
            if (ending == LedgerDataSet::sum(target, Object::Beginning9791))
                continue;
            budget->remove(target, Object::Beginning9791);
            budget->write(key, Object::Beginning9791, ending);
        }
    }
}

void FundBalanceRecalculation::endingBalance(const DataSetKey& row, Pass pass)
{
    // For a BB row of 2003, the Actuals pass covers the BA and BE sets of 2002 and the Budget pass
    // the BB set of 2003. For a BE row of 2002, Actuals covers BE 2002 and Budget covers BB 2003.
    // An Interim row covers only its own set.
    int ownYear = row.fiscalYear;
    int priorYear = row.fiscalYear - 1;
    QStringList colCodes{row.colCode};
    if (row.colCode == QLatin1String("BB")) {
        colCodes = {QStringLiteral("BA"), QStringLiteral("BE")};
    } else if (row.colCode == QLatin1String("BE") || row.colCode == QLatin1String("BA")) {
        ownYear = row.fiscalYear + 1;
        priorYear = row.fiscalYear;
    }
    int year = ownYear;
    if (pass == Pass::Actuals)
        year = priorYear;
    if (pass == Pass::Budget)
        colCodes = {QStringLiteral("BB")};
    for (const QString& colCode : colCodes) {
        // A set that fails to load is skipped here, and the unit rolls back through m_readFailed.
        if (LedgerDataSet* covered = dataSet({row.leaid, year, row.period, colCode}))
            endingBalance(*covered);
    }
}

// 979Z = beginning balance (9791, 9793, 9795) + revenues - expenditures;
// 9790 = 979Z - reserves and designations.
void FundBalanceRecalculation::endingBalance(LedgerDataSet& dataSet)
{
    std::size_t position = 0;
    const double groups = double(dataSet.groups().size());
    for (auto& [key, group] : dataSet.groups()) {
        m_progress.keepResponsive(100.0 * double(++position) / groups);
        // Excluded funds and groups without rows get no balance rows.
        if (LedgerDataSet::isExcludedFund(key.first) || !LedgerDataSet::hasRows(group))
            continue;
        // For example, a beginning balance of 1,000 plus flows of 250 gives a 979Z of 1,250; with
        // reserves of 300, 9790 becomes 950.
        const Currency ending = LedgerDataSet::sum(group, Object::Beginning9791) + group.flows;
        if (ending != LedgerDataSet::sum(group, Object::Ending979Z) ||
            LedgerDataSet::count(group, Object::Ending979Z) == 0)
            dataSet.write(key, Object::Ending979Z, ending);
        const Currency undesignated = ending - reserves(group);
        if (undesignated != LedgerDataSet::sum(group, Object::Free9790)) {
            dataSet.remove(group, Object::Free9790);
            dataSet.write(key, Object::Free9790, undesignated);
        }
    }
}

} // namespace wexo
