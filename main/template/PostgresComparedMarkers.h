#pragma once

#include <QList>
#include <QString>

namespace wexo::tmpl {

// Which "?" markers of a statement stand where SQLite gives a bound number
// the type of what it is compared with, read on the tree PostgreSQL's own
// parser makes of the statement (PostgresParse): a marker compared (=, <>,
// !=, <, >, <=, >=, IS [NOT] DISTINCT FROM, NULLIF, IN, BETWEEN, CASE x
// WHEN) with a column, a cast or a query's value, or tested against one (x
// IN (SELECT ...), ANY, ALL), and a marker on either side of a pattern
// operator (LIKE, ILIKE, SIMILAR TO, ~~ and the others), which both
// engines read as a text. There SQLite compares 12 with the text column
// CCode as the text "12", and a number written as a quoted value is read by
// PostgreSQL the same way, as the type of what it is compared with; a
// number PostgreSQL reads as a number it has no comparison of with a text.
class PostgresComparedMarkers
{
public:
    // One entry for each "?" marker (as the server's lexer reads the text),
    // in order; all false when the parser does not read the statement, which
    // the statement's check refuses.
    static QList<bool> of(const QString& sql);
};

} // namespace wexo::tmpl
