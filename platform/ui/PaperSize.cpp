/*
 * Picks the default paper. Default reads the locale's paper width and height from the C library
 * where it offers them, and FromDimensions matches them to a Qt page size, else falls back on the
 * locale's measurement system.
 */
#include "PaperSize.h"

#include <QPrinter>
#include <cstdint>
#include <langinfo.h>

namespace wexo::ui {

QPageSize::PageSizeId PaperSize::Default()
{
    // They stay 0 where the C library lacks these items, which leads to the fallback.
    int width = 0;
    int height = 0;
#if defined(_NL_PAPER_WIDTH) && defined(_NL_PAPER_HEIGHT)
    // The C library answers these two with numbers in the place of texts.
    width = int(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_WIDTH)));
    height = int(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
#endif
    return FromDimensions(width, height, QLocale::system().measurementSystem());
}

QPageSize::PageSizeId PaperSize::FromDimensions(int widthMm, int heightMm,
                                                QLocale::MeasurementSystem system)
{
    if (widthMm > 0 && heightMm > 0) {
        const QPageSize::PageSizeId id =
            QPageSize::id(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QPageSize::FuzzyMatch);
        if (id != QPageSize::Custom)
            return id;
    }
    // Also reached when a dimension is 0 or negative, or when the size matches no known paper.
    return system == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
}

void PaperSize::ApplyDefault(QPrinter& printer)
{
    printer.setPageSize(QPageSize(Default()));
}

} // namespace wexo::ui
