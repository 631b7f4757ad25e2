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

// Whether a page whose first band is firstIndex repeats the title bands,
// the last of which is lastTitle (0: no titles): only when it begins past
// them. Bands print in sheet order, so a page that reaches the titles in
// their place shows them there and not a second time above.
bool repeatsTitles(int firstIndex, int lastTitle);

// Splits the shown rows (or columns) into pages: each page takes as many
// bands, in order, as fit into pageExtent, less titleExtent on a page that
// repeats the titles, and ends before a manual break (breaks: the bands
// that begin a new page, ascending; a hidden one breaks before the next
// shown band). A band larger than a whole page gets a page of its own and
// is clipped there rather than lost.
QList<QList<PrintBand>> splitIntoPages(const QList<PrintBand>& bands, double pageExtent,
                                       double titleExtent = 0, int lastTitle = 0,
                                       const QList<int>& breaks = {});

} // namespace wexo::sheet
