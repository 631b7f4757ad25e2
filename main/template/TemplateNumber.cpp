/*
 * Reads the number a template text begins with and turns it into counts and sheet line numbers; a
 * line number past the sheet's range is refused with a TemplateError rather than cut.
 */
#include "TemplateNumber.h"

#include "TemplateError.h"
#include "platform/sheet/CellRange.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace wexo::tmpl {

double leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool point = false;
    qsizetype digits = 0;
    // Only ASCII digits count, and a second point ends the number: " 1.2.3" gives 1.2.
    for (; i < text.size(); ++i) {
        if (text[i].isDigit() && text[i].unicode() < 128)
            ++digits;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return 0;
    return text.mid(start, i - start).toDouble();
}

int leadingInt(const QString& text)
{
    const double value = std::round(leadingNumber(text));
    // Rounding comes before the clamp, so "40000" becomes 32767 and "-2.5" rounds away from zero
    // to -3.
    return int(std::clamp(value, -32768.0, 32767.0));
}

int sheetLine(double value, bool column, const QString& field, const QString& text)
{
    const int limit = column ? sheet::MaxCol : sheet::MaxRow;
    const double line = std::round(value);
    if (line >= -limit && line <= limit)
        return int(line);
    refuseLine(column, field, text);
}

void refuseLine(bool column, const QString& field, const QString& text)
{
    const QString word = column ? QStringLiteral("column") : QStringLiteral("row");
    throw TemplateError(TemplateError::OutsideSheet,
                        QStringLiteral("%1 is \"%2\", which is no %3 of the sheet (%3s 1 to %4)")
                            .arg(field, text.left(60), word)
                            .arg(column ? sheet::MaxCol : sheet::MaxRow));
}

int leadingLine(const QString& text, bool column, const QString& field)
{
    return sheetLine(leadingNumber(text), column, field, text);
}

} // namespace wexo::tmpl
