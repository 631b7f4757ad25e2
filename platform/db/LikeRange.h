#pragma once

#include <QString>
#include <optional>

namespace wexo::db {

// The range of texts a LIKE pattern with a fixed prefix can match: lower <=
// text < upper. A condition "column >= lower and column < upper" next to
// the LIKE lets the engine seek an index on the column instead of testing
// every row, and leaves the result as it was, on both engines this layer
// creates databases for: their LIKE compares case-sensitively (SQLite's
// case_sensitive_like is set on every connection, PostgreSQL's LIKE always
// is) and their text columns compare byte by byte (BINARY, COLLATE "C").
//
// Only a prefix of printable ASCII characters gets a range: there both
// engines' LIKE matches a character only by itself, and byte order is
// character order. A pattern with a backslash before its first wildcard
// gets none (PostgreSQL reads it as an escape), nor one that starts with a
// wildcard. (SQLite's LIKE folds ASCII letters unless case_sensitive_like
// is on, as the connection sets it.)
struct LikeRange
{
    QString lower;
    QString upper;

    static std::optional<LikeRange> of(const QString& pattern);
};

} // namespace wexo::db
