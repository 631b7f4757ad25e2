#pragma once

#include "platform/db/SqlScanner.h"

#include <QList>
#include <QString>
#include <QStringList>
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
    static void checkQuery(const QString& sql, const QString& owner,
                           db::SqlScanner::Dialect dialect);

    // What a template's EXECUTE runs, its values bound to its markers: one
    // INSERT, UPDATE or DELETE of a writable table (bare, or after the
    // owner prefix), without a comment, unmatched parenthesis or refused
    // function.
    static void checkStatement(const QString& sql, const QString& owner,
                               db::SqlScanner::Dialect dialect);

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
    // template wrote is bound to the next of texts, an empty one as NULL. Refused: a placeholder
    // inside a longer quoted text, markers that do not match the texts, and
    // a value longer than ValueLength.
    static BoundQuery bind(const QString& sql, const QString& owner,
                           const QList<std::pair<QString, QString>>& placeholders,
                           const QStringList& texts);

    // The text of a cell a template binds to a "?" marker, refused when it
    // is longer than ValueLength, naming the cell.
    static const QString& checkCellText(const QString& text, const QString& cell);

    // A table argument: the owner prefix followed by UserGL, StateGL,
    // UserElement or StateElement (letter case aside).
    static void checkTable(const QString& table, const QString& owner);
};

} // namespace wexo::tmpl
