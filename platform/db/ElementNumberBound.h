#pragma once

#include "DbError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace wexo::db {

class Connection;
struct GuardRoles;

// On PostgreSQL, the number a stored element value may hold, as the
// database holds every writer to it (an import, a form's save, a template's
// EXECUTE, a login's own statement): a check on the valueDATA column of the
// element tables refuses a text of more than ElementNumber::Run digits and
// points in a row, or with an exponent of more than
// ElementNumber::ExponentDigits digits after a digit or point, and a text
// longer than Length, which no way of the program stores. A template
// statement's count of numeric work then takes a cast of such a value (or of
// a part of it) as a number of at most those digits, where it takes any
// other text as the largest number its length may write. The set-up of the
// guard makes the check, in a new database as in one an earlier version
// made, after looking for stored values past it; a database whose tables
// lack it runs no template statement.
struct ElementNumberBound
{
    // The longest element value the check reads, 32 times the longest text
    // the program stores: it refuses a longer one, whose runs the server
    // would read at four bytes a character (past 268,435,455 characters it
    // cannot).
    static constexpr int Length = 1048576;

    // The tables whose valueDATA the check holds, named bare.
    static const QStringList& tables();
    // Whether a column of a table (named bare, without regard to case) is
    // one the check holds.
    static bool holds(const QString& table, const QString& column);
    // The check's name, which names its bounds.
    static QString ConstraintName();
    // The condition on a column's text.
    static QString condition(const QString& column);

    // For each of the given tables (written as statements name them) that
    // the check holds: fails naming the first stored value past the bounds
    // and how many there are, else makes the check anew.
    static QStringList setUpStatements(const QStringList& tables);
    // Whether each such table of the schema carries the check, validated
    // over every row; nothing, with the error in the connection's list,
    // when the server cannot say.
    static std::optional<bool> current(Connection& connection, const GuardRoles& roles);

    // Says of each entry of the server's refusal of a row by the check what
    // the value holds, naming its element where the server's detail gives
    // the row ("An element value the statement writes (LEA 12345, ...,
    // element E.1) holds a number longer than ..."): the server names only
    // the check.
    static void describe(QList<DbError>& errors);
};

} // namespace wexo::db
