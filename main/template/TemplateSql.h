#pragma once

#include "platform/db/SqlScanner.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <utility>

namespace wexo::tmpl {

// The checks a template's SQL passes before it reaches the database, its text
// read as the engine it runs on reads it: on PostgreSQL by the server's own
// parser, every rule decided on its tree (PostgresStatementCheck); on SQLite
// by the lexer of the engine (SqlScanner), text it would not read to its end
// refused. They are the first line; the engine guards both as well
// (Connection::ReadGuarded and ExecuteGuarded). Templates are trusted to run
// queries and to change rows of the user's data, nothing else: a query must
// be one statement that cannot write, a statement one insert, update or
// delete of the writable tables, and a table argument must name one of the
// ledger and element tables. (Criteria are checked by the readers.) Neither
// may call a function that acts outside its transaction (advisory locks,
// signals to other sessions, large objects, session settings, links to other
// servers) or that runs SQL text of its own. A refusal throws RuntimeError
// Refused with a description naming what was refused.
class TemplateSql
{
public:
    static constexpr int Refused = 20201;
    // The most characters a value a template sends may hold, bound or
    // written in its text: a cell's. What a statement builds is counted in
    // values of at most this length.
    static constexpr int ValueLength = 32767;

    // One statement that is a query: on SQLite it begins with SELECT, holds
    // no statement separator, comment, unmatched parenthesis, word that
    // writes or locks, or refused function; on PostgreSQL see
    // PostgresStatementCheck, the tables it reads those of the owner prefix.
    // sql is the text the engine reads (GuardRoles::GuardedText); a refusal
    // quotes written, the statement as the template wrote it, when given:
    // a value is never shown pasted into the statement, where it would read
    // as a part of it.
    static void checkQuery(const QString& sql, const QString& owner,
                           db::SqlScanner::Dialect dialect, const QString& written = {});

    // What a template's EXECUTE runs, its values bound to its markers: one
    // INSERT, UPDATE or DELETE of a writable table (bare, or after the
    // owner prefix), without a comment, unmatched parenthesis or refused
    // function. A refusal quotes written as checkQuery's does.
    static void checkStatement(const QString& sql, const QString& owner,
                               db::SqlScanner::Dialect dialect, const QString& written = {});

    // The tables EXECUTE may change: the user's ledger and element rows.
    static const QStringList& writableTables();

    // A query and the values bound to its "?" markers, in order.
    struct BoundQuery
    {
        QString sql;
        QVariantList params;
    };

    // The query a template wrote, with its values made bound values: the
    // owner placeholder becomes the owner prefix (a checked identifier);
    // every other placeholder, bare ({LEA}) or alone in a quoted text
    // ('{County}'), becomes a "?" marker bound to its value; each "?" the
    // template wrote is bound to the next of values (MarkerValue: a
    // number, a text or NULL). Refused: a placeholder inside a longer
    // quoted text, markers that do not match the values, and a value
    // longer than ValueLength.
    //
    // A number means on PostgreSQL what it means on SQLite: SQLite compares
    // a number with a column (or a cast) as the column's type, so 12 equals
    // the code "12" of a text column, and reads it as a text where a text
    // belongs (length(?), LIKE ?); PostgreSQL has no comparison of a text
    // with a number, and no text function takes one. So on PostgreSQL a
    // number standing in such a place (PostgresQuotedMarkers) is bound as
    // its text, which the server reads as the type of what stands beside
    // it; every other number as a number.
    static BoundQuery bind(const QString& sql, const QString& owner,
                           const QList<std::pair<QString, QVariant>>& placeholders,
                           const QVariantList& values, db::SqlScanner::Dialect dialect);

    // The text of a cell a template binds to a "?" marker, refused when it
    // is longer than ValueLength, naming the cell.
    static const QString& checkCellText(const QString& text, const QString& cell);

    // A table argument: the owner prefix followed by UserGL, StateGL,
    // UserElement or StateElement (letter case aside).
    static void checkTable(const QString& table, const QString& owner);
};

} // namespace wexo::tmpl
