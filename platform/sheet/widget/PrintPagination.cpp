#include "PrintPagination.h"

namespace wexo::sheet {

QList<QList<PrintBand>> splitIntoPages(const QList<PrintBand>& bands, double pageExtent)
{
    QList<QList<PrintBand>> pages;
    QList<PrintBand> page;
    double used = 0;
    for (const PrintBand& band : bands) {
        if (!page.isEmpty() && used + band.extent > pageExtent) {
            pages.append(page);
            page.clear();
            used = 0;
        }
        page.append(band);
        used += band.extent;
    }
    if (!page.isEmpty()) {
        pages.append(page);
    }
    return pages;
}

} // namespace wexo::sheet
