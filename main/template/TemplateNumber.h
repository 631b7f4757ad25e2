#pragma once

#include <QString>

namespace wexo::tmpl {

// The number a template text begins with: leading blanks, a sign, digits and
// a decimal point; 0 when the text begins with no number ("7.5x" is 7.5,
// "x7" is 0, "" is 0).
double leadingNumber(const QString& text);

// The leading number as a count: rounded to the nearest whole number and
// held within 16 bits.
int leadingInt(const QString& text);

// A row (column) number a template gives, a position or a field of a block
// group: the number, rounded, over the sheet's whole range. A number no
// row (column) of the sheet has, beyond the last or as far below 0, is
// refused, naming the field ("part 2 (the position)"), rather than cut to
// another line; 0 and numbers below it are the caller's to judge.
int sheetLine(double value, bool column, const QString& field, const QString& text);
// Refuses the row (column) number text that a field gives as no line of
// the sheet, naming the field: throws TemplateError OutsideSheet.
[[noreturn]] void refuseLine(bool column, const QString& field, const QString& text);
// The same for the number a text begins with (0 when it begins with none).
int leadingLine(const QString& text, bool column, const QString& field);

} // namespace wexo::tmpl
