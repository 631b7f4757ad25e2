#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace wexo::db {

class Connection;

// The two roles a PostgreSQL database's template statements run under, so
// that the server, not a reading of their text, holds them to what they may
// do: the reading role may only select from the program's tables, the
// writing role may also change the rows of the user's ledger and element
// tables. The database creation makes them and lets its login take them.
//
// Roles belong to the whole server, so each database and schema has a pair
// of its own: the names hold a readable part of both names and a digest of
// them exactly, and are plain lower-case identifiers that need no quoting.
struct GuardRoles
{
    QString reader;
    QString writer;
    // The schema the roles are made for, as the server names it.
    QString schema;
    // Those of the two the server has.
    QStringList existing;

    // The bare names of the tables the writing role may change.
    static const QStringList& writableTables();

    static GuardRoles named(const QString& database, const QString& schema);
    // The roles of the database and schema the connection's tables live in
    // (the first schema of its search path), and which of them exist;
    // nothing, with the error in the connection's list, when the server
    // cannot say.
    static std::optional<GuardRoles> of(Connection& connection);
};

} // namespace wexo::db
