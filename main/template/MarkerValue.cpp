#include "MarkerValue.h"

#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/Sheet.h"

#include <algorithm>
#include <cmath>

namespace wexo::tmpl {

namespace {

using wexo::NumberFormat;

// A code the cell's format writes with its leading zeros ("0165", "00"):
// a text compared byte by byte with a code column, which the number it
// holds (165) would never equal.
bool showsCode(const QString& shown)
{
    if (shown.size() < 2 || shown.front() != u'0')
        return false;
    return std::all_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); });
}

// Whether the cell shows its number as something else than a figure: a
// date or time, or under the text format, which places no digit.
bool showsNoFigure(const NumberFormat& format)
{
    return format.isDateTime() || (!format.isGeneral() && !format.isFigure());
}

} // namespace

QVariant MarkerValue::ofCell(const sheet::Sheet& sheet, int row, int col)
{
    const sheet::CellValue value = sheet.value(row, col);
    const QString shown = sheet.shownText(row, col);
    if (value.isEmpty() || shown.isEmpty())
        return {};
    if (!value.isNumber())
        return shown;
    if (showsCode(shown) || showsNoFigure(NumberFormat(sheet.format(row, col).numberFormat)))
        return shown;
    return ofNumber(value.toNumber());
}

QVariant MarkerValue::ofNumber(double number)
{
    // 2^53, below which a double holds every whole number; 2^63, the range
    // of the integer both engines bind.
    constexpr double Exact = 9007199254740992.0;
    constexpr double Integers = 9223372036854775808.0;
    const bool exact = std::fabs(number) < Exact && number == std::floor(number);
    const double bound = exact ? number : QString::number(number, 'g', 15).toDouble();
    if (bound == std::floor(bound) && std::fabs(bound) < Integers)
        return qlonglong(bound);
    return bound;
}

bool MarkerValue::isNumber(const QVariant& value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

} // namespace wexo::tmpl
