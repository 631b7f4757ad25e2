#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <utility>

namespace wexo::db {

class Connection;

// The roles of a PostgreSQL database of the program. Two are the roles its
// template statements run under, with the two functions they run through,
// so that the server, not a reading of their text, holds them to what they
// may do: the reading role may only select from the program's tables, the
// writing role may also change the rows of the user's ledger and element
// tables. The third, the program's role, is what every login of the program
// needs: the program's rights on its tables and both roles of the template
// statements; granting it is all a login needs to do the work. The database
// creation makes them and grants the program's role to its login.
//
// The functions are SECURITY DEFINER functions owned by the roles: inside
// them the server refuses every change of role or session authorization and
// all transaction control, and each statement of a text, however many, runs
// with the owner's privileges only. ReadFunction(statement, params, shape)
// returns the rows of a query (their columns defined by the caller), or with
// shape a row (name, type) for each of its columns;
// WriteFunction(statement, params) runs an INSERT, UPDATE or DELETE and
// returns the rows it changed. The statement's values are "$1", "$2", ...,
// taken from params in order, typed as the statement uses them. Each checks
// first that it is still what the creation made (a definer function, owned
// by its role, executable by nobody else, with no settings of its own), since
// its owner could change that from inside.
//
// Roles belong to the whole server, so each database and schema has a pair
// of its own: the names hold a readable part of both names and a digest of
// them exactly, and are plain lower-case identifiers that need no quoting.
struct GuardRoles
{
    QString reader;
    QString writer;
    QString program;
    // The schema the roles are made for, as the server names it.
    QString schema;
    // Those of the three the server has.
    QStringList existing;
    // Whether both functions exist, each owned by its role.
    bool functionsExist = false;

    // Both roles and both functions: template statements may run.
    bool complete() const;
    // The functions, qualified by the schema.
    QString readFunction() const;
    QString writeFunction() const;

    // The bare names of the tables the writing role may change.
    static const QStringList& writableTables();

    static GuardRoles named(const QString& database, const QString& schema);
    // The roles of the database and schema the connection's tables live in
    // (the first schema of its search path), and which of them and of their
    // functions exist; nothing, with the error in the connection's list,
    // when the server cannot say.
    static std::optional<GuardRoles> of(Connection& connection);

    // The functions' forms of a statement and its values: the text with its
    // "?" markers (outside literals, names and comments) numbered "$1",
    // "$2", ...; the values as a text[] literal (null stays null).
    static QString numberedMarkers(const QString& sql);
    static QString arrayLiteral(const QVariantList& values);
    // The queries of a read, each bound to the statement and its values:
    // the shape of its columns (name and type), and its rows, their columns
    // named and typed as the shape says.
    QString shapeQuery() const;
    QString readQuery(const QList<std::pair<QString, QString>>& columns) const;

    // What makes the roles that are missing, gives them their rights on the
    // given tables (written as statements name them, with the schema), makes
    // the functions (replacing older ones) and grants the program's role to
    // the current login: to run in one transaction by a login that may
    // create roles and owns the schema.
    QStringList setUpStatements(const QStringList& tables) const;
    // What grants the program's role to a login (any name, quoted here).
    QString grantStatement(const QString& login) const;
};

} // namespace wexo::db
