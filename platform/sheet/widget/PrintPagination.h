#pragma once

#include <QList>

namespace wexo::sheet {

// One shown row or column of a printout: its number on the sheet and its
// extent on paper.
struct PrintBand
{
    int index = 0;
    double extent = 0;
};

// Splits the shown rows (or columns) into pages: each page takes as many
// bands, in order, as fit into pageExtent. A band larger than a whole page
// gets a page of its own and is clipped there rather than lost.
QList<QList<PrintBand>> splitIntoPages(const QList<PrintBand>& bands, double pageExtent);

} // namespace wexo::sheet
