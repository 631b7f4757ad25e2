/*
 * Keeps running totals of the cells a book read from a file will hold and of the sheet markup
 * bytes read, and throws std::runtime_error naming the place once either total passes its
 * PackageLimits bound.
 */
#include "CellHolding.h"

#include "PackageLimits.h"
#include "platform/sheet/A1Reference.h"

#include <QLocale>
#include <stdexcept>

namespace wexo::sheet {

namespace {

// A fixed English locale groups the digits the same whatever the user's locale, 1234567 as
// 1,234,567.
QString grouped(qint64 number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(number);
}

} // namespace

void CellHolding::hold(qint64 cells, const QString& where, int row, int col)
{
    m_cells += cells;
    if (m_cells <= PackageLimits::MostCells)
        return;
    throw std::runtime_error(
        QStringLiteral("%1, cell %2: the book would hold more than %3 cells")
            .arg(where, A1Reference::cell(row, col), grouped(PackageLimits::MostCells))
            .toStdString());
}

void CellHolding::readBytes(qint64 bytes, const QString& where)
{
    m_bytes += bytes;
    // The allowance grows with each read() call, so bytes counted before the read() calls for
    // their cell elements meet a smaller allowance.
    if (m_bytes <= PackageLimits::LargestPart + PackageLimits::BytesPerCell * m_elements)
        return;
    throw std::runtime_error(
        QStringLiteral("%1: the sheets run to %2 bytes for %3 cells, past the %4 bytes of rows, "
                       "columns and settings and %5 a cell they may take")
            .arg(where, grouped(m_bytes), grouped(m_elements), grouped(PackageLimits::LargestPart),
                 QString::number(PackageLimits::BytesPerCell))
            .toStdString());
}

} // namespace wexo::sheet
