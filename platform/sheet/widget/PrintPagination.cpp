/*
 * Decides which print pages repeat the title rows or columns, and splits the shown bands into
 * pages by extent and manual breaks.
 */
#include "PrintPagination.h"

namespace wexo::sheet {

bool repeatsTitles(int firstIndex, int lastTitle)
{
    return lastTitle > 0 && firstIndex > lastTitle;
}

QList<QList<PrintBand>> splitIntoPages(const QList<PrintBand>& bands, double pageExtent,
                                       double titleExtent, int lastTitle, const QList<int>& breaks)
{
    QList<QList<PrintBand>> pages;
    QList<PrintBand> page;
    double used = 0;
    double room = pageExtent;
    qsizetype nextBreak = 0;
    for (const PrintBand& band : bands) {
        bool breaksHere = false;
        // Moves past every break at or before this band. A break on a hidden band therefore takes
        // effect at the next shown band.
        for (; nextBreak < breaks.size() && breaks[nextBreak] <= band.index; ++nextBreak)
            breaksHere = true;
        // A band never starts a page empty-handed. For example, with pageExtent 100 and extents
        // 40, 40, 40, the pages are [1, 2] and [3]. A 150 band still gets a page of its own.
        if (!page.isEmpty() && (breaksHere || used + band.extent > room)) {
            pages.append(page);
            page.clear();
            used = 0;
        }
        // Room is fixed when a page starts. For example, with titles through band 2 and
        // titleExtent 20, a page starting at band 5 has 80.
        if (page.isEmpty())
            room = repeatsTitles(band.index, lastTitle) ? pageExtent - titleExtent : pageExtent;
        page.append(band);
        used += band.extent;
    }
    if (!page.isEmpty()) {
        pages.append(page);
    }
    return pages;
}

} // namespace wexo::sheet
