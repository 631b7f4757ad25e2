#pragma once

#include <QVariant>

namespace wexo::sheet {
class Sheet;
}

namespace wexo::tmpl {

// What a value bound to a "?" marker of a template statement is, so that
// one statement means the same on both engines: a number a number (SQLite
// binds it as one, PostgreSQL reads it as a number constant), a text a
// text, nothing NULL. A figure sent as the text its cell shows was read
// otherwise by each engine: SQLite compares a text as greater than any
// number it computes, and PostgreSQL gives a quoted value the type of
// what stands beside it, an integer beside a whole number constant, so
// that a decimal failed.
class MarkerValue
{
public:
    // The value of the cell at (row, col) of the sheet:
    //  - an empty cell (or one whose formula gives "") is NULL;
    //  - a number is its value, whatever format shows it (1250 formatted
    //    "0.00" is 1250, 5% is 0.05, $1,950.50 is 1950.5), except where its
    //    cell shows it as a code or a text: a format that writes its
    //    leading zeros ("0000" shows 165 as "0165"), the text format ("@")
    //    or a date or time give the text the cell shows;
    //  - a text, a truth value or an error value is the text the cell shows.
    static QVariant ofCell(const sheet::Sheet& sheet, int row, int col);
    // A number as it is bound: to the 15 significant digits a cell shows
    // (0.1 + 0.2 is 0.3), a whole number below 2^53 as an integer.
    static QVariant ofNumber(double number);
    // Whether the value is bound as a number.
    static bool isNumber(const QVariant& value);
};

} // namespace wexo::tmpl
