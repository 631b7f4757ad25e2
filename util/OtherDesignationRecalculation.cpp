/*
 * Drives the other-designation recalculation over a list of data sets: run parses the list, keeps
 * an uncancellable progress window up and lets the store run every data set inside one call.
 * recalculate reads a data set's designation cells, sums them per fund and resource, and writes
 * the totals in one unit of work that is rolled back on any failure.
 */
#include "OtherDesignationRecalculation.h"

#include <QHash>
#include <QScopeGuard>

namespace wexo {

namespace {

const QString Caption = QStringLiteral("Recalculating Other Designations");

struct Designation
{
    QString fund;
    QString resource;
    Currency total;
};

} // namespace

OtherDesignationRecalculation::OtherDesignationRecalculation(WexodBU& db, const QString& owner,
                                                             QObject* progressWindow)
    : m_store(db, owner, QStringLiteral("OthDesigCalculation")), m_progress(progressWindow)
{}

int OtherDesignationRecalculation::run(const QString& dataSetList)
{
    const DataSetList list = DataSetList::parse(dataSetList);
    m_progress.showUncancellable(Caption);
    // The guard hides the window on every way out of run, an exception from the store included.
    const auto hide = qScopeGuard([this] { m_progress.hide(); });
    const int rejected = list.reportRejected(QStringLiteral("OthDesigCalculation"));
    m_store.runCall([&] {
        for (const DataSetKey& dataSet : list.dataSets)
            recalculate(dataSet);
    });
    // A store failure wins over rejected entries; with neither, the count of rejected entries is
    // 0.
    return m_store.firstFailure() != 0 ? m_store.firstFailure() : rejected;
}

bool OtherDesignationRecalculation::recalculate(const DataSetKey& dataSet)
{
    const std::optional<QList<RecalculationStore::Cell>> cells = m_store.designationCells(dataSet);
    if (!cells)
        return false;
    // Totals per fund and resource, in the order of the cells' codes.
    QList<Designation> designations;
    QHash<QString, qsizetype> positions;
    for (qsizetype row = 0; row < cells->size(); ++row) {
        showRow(dataSet, row, cells->size());
        const RecalculationStore::Cell& cell = cells->at(row);
        // Fixed positions after the five-character prefix: for a code such as CEFB:01:1100:x the
        // fund is 01 and the resource 1100; mid gives less for a shorter code.
        const QString fund = cell.code.mid(5, 2);
        const QString resource = cell.code.mid(8, 4);
        const std::optional<Currency> value = Currency::tryParse(cell.value.trimmed());
        // A code too short to name a fund and resource forms no account.
        if (!value || fund.size() != 2 || resource.size() != 4)
            continue;
        // Fund and resource have fixed widths, so their joined six characters name one pair
        // without a separator; positions keeps each pair's index in first-seen order.
        const auto known = positions.constFind(fund + resource);
        if (known == positions.constEnd()) {
            positions.insert(fund + resource, designations.size());
            designations.append({fund, resource, *value});
        } else {
            designations[*known].total += *value;
        }
    }
    // No usable cell: no unit is opened and the data set's ledger stays as it is.
    if (designations.isEmpty())
        return true;
    if (!m_store.beginUnit())
        return false;
    for (const Designation& d : designations) {
        if (!m_store.replaceOtherDesignation(dataSet, d.fund, d.resource, d.total)) {
            // The rows already replaced in this data set are undone with it.
            m_store.rollbackUnit();
            return false;
        }
    }
    if (m_store.commitUnit())
        return true;
    m_store.rollbackUnit();
    return false;
}

void OtherDesignationRecalculation::showRow(const DataSetKey& dataSet, qsizetype row,
                                            qsizetype rows)
{
    // Per cent after this row: row 0 of 4 gives 25, the last row 100.
    const double done = 100.0 * double(row + 1) / double(rows);
    if (m_progress.isPresent()) {
        m_progress.setLabel(m_store.progressText(dataSet, row + 1, rows) + u'\r' + Caption);
        m_progress.setValue(done);
    }
    // Called whether or not a window is present.
    m_progress.keepResponsive(done);
}

} // namespace wexo
