#pragma once

#include "platform/db/SqlScanner.h"

#include <QList>
#include <QString>
#include <optional>

namespace wexo::tmpl {

// What bounds the work of one call in a template statement on PostgreSQL.
// The server looks for a timeout or a cancel only between the rows it
// works on, never inside one call of a function, and some calls work in
// proportion to the product of two texts' lengths: LIKE, ILIKE and SIMILAR
// TO compare their pattern at every position of their text, strpos and
// position look for their needle so, the trim functions compare every
// character with every character they remove, replace looks for its search
// text. A call with two long texts runs for minutes to days, and neither a
// timeout, a cancel nor the end of the session stops it. So the argument
// that makes such a call long (the pattern, needle, characters, search
// text) must be a constant text of at most PatternLength bytes as written,
// as a LIKE pattern may be on SQLite; and what builds a text of a length
// the statement gives (repeat, a cast that pads to a length) builds at most
// TextLength characters, as every text on SQLite holds.
class PostgresCallBounds
{
public:
    static constexpr int PatternLength = 100;
    static constexpr int TextLength = 32767;
    // The joins (||, ARRAY[...]) a statement may make: each may double what
    // it joins, so that a text built of them is at most 32,767 characters
    // times 2 to this power.
    static constexpr int Joins = 10;
    // The values a statement may name, a name of a query within's value
    // counting all the values that value names below it, and once more
    // for each operation that may keep a text of its own on the way: each
    // may be a text of TextLength characters of four bytes, so the server
    // holds at most about 512 MiB of them.
    static constexpr int Holding = 4096;

    // What is wrong with the call of the listed function name (as the
    // server reads it) whose "(" stands at open; nothing when its
    // arguments are within the bounds.
    static std::optional<QString> callFault(const QString& sql,
                                            const QList<db::SqlScanner::Token>& tokens,
                                            const QString& name, qsizetype open);

    // What is wrong with the pattern operators (LIKE, ILIKE, SIMILAR TO and
    // the operators spelled with "~") and the padded types (char(n),
    // bit(n)) of the statement; nothing when all are within the bounds.
    static std::optional<QString> operatorFault(const QString& sql,
                                                const QList<db::SqlScanner::Token>& tokens);

    // What the statement reaches that is on no list: an operator not on
    // Operators (each is a function the server calls without a name, and
    // one over arrays, documents or shapes, such as &&, @> or <->, works in
    // proportion to the product of its operands' sizes), a cast or typed
    // constant of a type not on Types (a cast to xml parses the whole text
    // in one call), an array of any type, or OPERATOR(...); nothing when
    // all are on them.
    static std::optional<QString> reachFault(const QString& sql,
                                             const QList<db::SqlScanner::Token>& tokens);

    // What the statement builds without a bound that a call may then work
    // on or the server hold: more than Joins joins; an array of a query's
    // rows (ARRAY(...)) anywhere; in a recursive
    // query, a text joined or lengthened from the row before (||, a replace
    // that lengthens), which doubles at each step; and in a statement that
    // makes a long call (a pattern operator, strpos, position, replace or a
    // trim function), any value built of others (||, ARRAY[...], a text
    // cast of what is not a constant, quote_literal, a replace that
    // lengthens besides that call), since a short pattern over a long built
    // text is a long call. Nothing when it builds within the bounds.
    static std::optional<QString> buildFault(const QString& sql,
                                             const QList<db::SqlScanner::Token>& tokens);

    // What the statement names that is none of the values the count
    // knows (columns, constants, "?" values and the results of calls): a
    // whole row, which a table's, query's or WITH query's name used as a
    // value or "name.*" anywhere but as an item of a select list stands for;
    // a row built of values (ROW(...), or values in parentheses parted by
    // commas where no call, type, list of columns, query, IN, VALUES, USING,
    // OVER, DISTINCT ON or WITHIN GROUP takes them). A row is one value to
    // the count but holds all its columns, and a row of rows doubles at each
    // level: nothing when the statement names none.
    static std::optional<QString> rowFault(const QString& sql,
                                           const QList<db::SqlScanner::Token>& tokens);

    // What the statement names more often than the server may hold: a
    // query within is written in place of each name of its values, so the
    // values of queries within queries multiply; nothing when within
    // Holding.
    static std::optional<QString> holdingFault(const QString& sql,
                                               const QList<db::SqlScanner::Token>& tokens);

    // The operators a template statement may use, besides the pattern
    // operators (LIKE, ILIKE, SIMILAR TO and those written with "~"), and
    // the types it may cast to, as the server names them.
    static const QStringList& operators();
    static const QStringList& types();
};

} // namespace wexo::tmpl
