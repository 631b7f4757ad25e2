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
// amount counts as SQLite would count it. A total beyond the range of
// Currency is an "integer overflow" error, as with SQLite's own.
//
// trim, ltrim and rtrim with two arguments are SqliteTrim's.
class SqliteFunctions
{
public:
    static bool install(sqlite3* handle);
};

} // namespace wexo::db
