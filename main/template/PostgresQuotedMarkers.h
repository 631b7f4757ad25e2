#pragma once

#include <QList>
#include <QString>

namespace wexo::tmpl {

// Which "?" markers of a statement stand where SQLite reads a bound number
// as the type of what stands beside it, read on the tree PostgreSQL's own
// parser makes of the statement (PostgresParse). There a number is given to
// PostgreSQL quoted, which the server reads the same way, as the type of
// what stands beside it; a number it reads as a number it has no
// comparison of with a text, and no text function takes.
//
// The places: a marker compared (=, <>, !=, <, >, <=, >=, IS [NOT] DISTINCT
// FROM, NULLIF, IN, BETWEEN, CASE x WHEN) with a column, a cast or a query's
// value, or tested against one (x IN (SELECT ...), ANY, ALL), where SQLite
// compares 12 with the text column CCode as the text "12"; a marker on
// either side of a pattern operator (LIKE, ILIKE, SIMILAR TO, ~~ and the
// others) and a text argument of a text function (length, upper, replace,
// strpos, the trims, the text of substr and repeat, to_char's format...),
// which SQLite reads as a text; a marker among the results of a CASE or the
// values of COALESCE, GREATEST or LEAST where one of them is a text
// constant, a column, a cast or a query's value, whose type PostgreSQL
// gives them all.
class PostgresQuotedMarkers
{
public:
    // One entry for each "?" marker (as the server's lexer reads the text),
    // in order; all false when the parser does not read the statement, which
    // the statement's check refuses.
    static QList<bool> of(const QString& sql);
};

} // namespace wexo::tmpl
