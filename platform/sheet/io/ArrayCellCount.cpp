/*
 * Sums the cells of a file's array formulas as a double, so a huge rows-by-columns product cannot
 * overflow, and throws once the sum passes Most; a refused formula's cells stay in the sum.
 */
#include "ArrayCellCount.h"

#include <stdexcept>

namespace wexo::sheet {

void ArrayCellCount::add(const QString& where, const QString& range, double cells)
{
    m_cells += cells;
    if (m_cells <= Most)
        return;
    // A formula that alone passes Most is named by itself; otherwise the blame is shared with
    // those before it.
    const QString what =
        cells > Most ? QStringLiteral("the array formula at %1 is").arg(range)
                     : QStringLiteral("the array formula at %1 and those before it are").arg(range);
    throw std::runtime_error(QStringLiteral("%1: %2 larger than the spreadsheet component takes "
                                            "(arrays of %3 cells in all)")
                                 .arg(where, what)
                                 .arg(qint64(Most))
                                 .toStdString());
}

} // namespace wexo::sheet
