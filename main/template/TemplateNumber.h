#pragma once

#include <QString>

namespace wexo::tmpl {

// The number a template text begins with: leading blanks, a sign, digits and
// a decimal point; 0 when the text begins with no number ("7.5x" is 7.5,
// "x7" is 0, "" is 0).
double leadingNumber(const QString& text);

// The leading number as a row, column or count: rounded to the nearest whole
// number and held within 16 bits.
int leadingInt(const QString& text);

} // namespace wexo::tmpl
