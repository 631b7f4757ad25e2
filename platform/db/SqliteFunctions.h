#pragma once

struct sqlite3;

namespace wexo::db {

// Functions the layer adds to every SQLite connection.
//
// sum(x) replaces SQLite's own: it adds the values exactly to four decimal
// places (each rounded half to even first), so 0.1 + 0.2 - 0.3 is 0. The
// result is NULL over no values, an INTEGER when it is whole, else the REAL
// nearest to the exact amount, so that comparisons with numbers hold
// (a TEXT result would compare greater than any number). Text that is not an
// amount counts as SQLite would count it. A value or total beyond the range of
// Currency (a double past it, infinity) is an error that says so. It serves
// as a window function too (sum(x) over (...)), exact as well.
//
// trim, ltrim and rtrim with two arguments are SqliteTrim's.
class SqliteFunctions
{
public:
    static bool install(sqlite3* handle);
};

} // namespace wexo::db
