#pragma once

#include <QString>
#include <QStringList>

namespace wexo::tmpl {

// The check of a template statement on PostgreSQL, decided on the tree the
// server's own parser makes of its text (PostgresParse), never on its
// tokens: a name is what the parser makes of it, a call is what the grammar
// calls. It is the first line; the guard functions hold the statement to
// its role as well (Connection::ReadGuarded and ExecuteGuarded).
//
// A statement must be one the parser reads whole, one statement, without a
// comment; a query one SELECT that neither writes into a table nor locks
// rows, a write one INSERT, UPDATE or DELETE of a writable table of the
// owner's schema. It reads only the program's tables, its own WITH queries
// and queries within: a relation of any other schema (the catalog
// included) is refused, naming it.
//
// What it reaches is on lists: functions (by the name the parser gives,
// qualified by pg_catalog alone), operators and casts. The server looks for
// a timeout or a cancel only between rows, never inside one call, and some
// calls work in proportion to the product of two texts' lengths (LIKE and
// the other pattern operators, strpos, position, replace, the trims): their
// pattern, needle or characters must be a constant text of at most
// PatternLength bytes, and the text they read may hold at most TextLength
// characters, as a column or a cell does, however the statement built it
// (||, ARRAY[...], quote_literal, a replace that lengthens, the text of a
// number): a short pattern over a long built text is a long call. What
// builds a text of a length the statement gives (repeat, to_char's format,
// a padded type) builds at most a cell's characters. A recursive query
// joins its rows with UNION ALL, and its step (the query after it, which
// the server runs again on each row the step before made) lengthens no
// text from one row to the next.
//
// The count of built values knows columns, constants, "?" values and
// expressions of them over listed functions: a whole row in any notation
// the server accepts (a table's, query's, WITH query's or function's alias
// used as a value, "alias.name" where name is no column of the relation,
// which the server reads as the call name(alias) on the row, "name.*"
// outside a select list), a row constructor and a field of a row are
// refused. PostgreSQL writes a query within (a WITH query named once, a
// VALUES list of one row) in place of each name of its values, and the
// value of one it computes apart into each condition on it that it pushes
// down into it, so a name stands for all the values its column names, down
// the queries within; the statement may name at most Holding such values, each
// counted once more for each operation that may keep a text of its own; a
// numeric longer than a cell counts as the cells its text fills. The plan
// check's EXPLAIN writes the constants of the statement, folded and copied
// to each name of them (a CASE's conditions and results included), so
// those may total PlanCharacters at most.
//
// Numbers are bounded by what they may grow to (PostgresNumbers): each
// numeric result by its operands' digits (a constant's as written, a
// column's by its type), each numeric call or operator counted at its work
// on the largest operands those bounds allow, once more for each place the
// server copies it to; the server computes a row's calls, and folds the
// statement's constants, with nothing to stop it, so the statement's work
// is bounded by PostgresNumbers::Work.
//
// A refusal throws RuntimeError TemplateSql::Refused with a description
// that names what was refused as PostgreSQL names it.
class PostgresStatementCheck
{
public:
    static constexpr int PatternLength = 100;
    static constexpr int TextLength = 32767;
    // The joins (||, ARRAY[...]) a statement may make: each may double what
    // it joins.
    static constexpr int Joins = 10;
    // The values a statement may name through its queries within: each may
    // be a text of TextLength characters of four bytes, so the server holds
    // at most about 512 MiB of them.
    static constexpr int Holding = 4096;
    // The characters of constants the statement's plan may write.
    static constexpr double PlanCharacters = 16.0 * TextLength;

    // One query: a SELECT.
    static void checkQuery(const QString& sql, const QString& owner);
    // What a template's EXECUTE runs: one INSERT, UPDATE or DELETE of a
    // writable table, bare or after the owner prefix.
    static void checkStatement(const QString& sql, const QString& owner);

    // The functions a template statement may call, by the name the parser
    // gives them; the operators it may use and the types it may cast to.
    static const QStringList& functions();
    static const QStringList& operators();
    static const QStringList& types();
};

} // namespace wexo::tmpl
