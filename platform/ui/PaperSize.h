#pragma once

#include <QLocale>
#include <QPageSize>

class QPrinter;

namespace wexo::ui {

// The paper a print takes when nothing names one: the paper of the system's
// locale (its paper category: Letter in the United States, A4 in most other
// places). A template's own page setup comes first where it gives one.
class PaperSize
{
public:
    static QPageSize::PageSizeId Default();

    // The paper of a locale's paper dimensions in millimetres; when they name
    // no known paper, Letter for the US measurement system and A4 otherwise.
    static QPageSize::PageSizeId FromDimensions(int widthMm, int heightMm,
                                                QLocale::MeasurementSystem system);

    // Gives a printer the default paper, before the user may choose another.
    static void ApplyDefault(QPrinter& printer);
};

} // namespace wexo::ui
