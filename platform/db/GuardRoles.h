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
// needs: on each table the statements the program runs on it
// (programRights), and the right to call both functions; granting it is all
// a login needs to do the work. The database creation makes them and grants
// the program's role to its login.
//
// No role may act as the two roles of the template statements (none is a
// member of them): a login that could would own the functions and could
// make them other functions. The owner of the tables holds them only while
// it makes the functions theirs, within one run of the set-up.
//
// The functions are SECURITY DEFINER functions owned by the roles: inside
// them the server refuses every change of role or session authorization and
// all transaction control, and the statement runs with the owner's
// privileges only. The server takes the text as exactly one statement
// before any of it runs: the functions open it only as a cursor, which
// refuses a text of more than one. Each first plans the statement under
// its role; called without the digest of a plan (checked empty), it runs
// nothing
// and returns one row (plan, digest): the statement's plan as EXPLAIN
// (VERBOSE, COSTS OFF, FORMAT JSON) writes it, no longer than
// GuardPlan::Characters, and its MD5, so that the program walks the plan
// (GuardPlan), not the server. Called with the digest of the plan the
// program checked, it plans the statement again and runs it only when the
// plan is still that one. ReadFunction(statement, shape, rows, checked)
// returns the first rows of a query (their columns defined by the caller),
// fetched one at a time and failing once their text takes more than
// ReadBound::TemplateBytes, or with shape a row (name, type) for each of
// its columns, the type named with its schema; WriteFunction(statement,
// checked) runs an INSERT, UPDATE or DELETE as it stands, only a RETURNING
// clause after it, and returns a row with the number of rows it changed. A
// statement comes with its values in place (FilledMarkers). Each checks
// first that it is still all that the creation made it (definer, owner,
// grants, settings, volatility, strictness, parallel safety, cost,
// language, arguments, body) and that its role may not create temporary
// objects, since its owner could change that from inside; otherwise it runs
// nothing and raises ChangedMark. A write removes the large objects of its
// role once the statement ran: only their owner may.
//
// The roles may create no temporary object in the database (TEMPORARY is
// taken from PUBLIC and given to the program's role): such an object would
// stand before the catalog's for the program's own statements.
//
// Roles belong to the whole server, so each database and schema has a pair
// of its own: the names hold a readable part of both names and a digest of
// them exactly, and are plain lower-case identifiers that need no quoting.
struct GuardRoles
{
    QString reader;
    QString writer;
    QString program;
    // The database and schema the roles are made for, as the server names
    // them, and the login that owns the program's tables there (the schema's
    // owner while there are none), the one whose rights the roles pass on.
    QString database;
    QString schema;
    QString schemaOwner;
    // Those of the three the server has.
    QStringList existing;
    // Whether both functions exist as this program makes them, each owned
    // by its role, each table the writing role may change carries the
    // bound of what it writes (WriteTextBound), and the element tables the
    // bound of the numbers their values hold (ElementNumberBound).
    bool functionsCurrent = false;
    // Whether the schema holds guard functions of an earlier version of the
    // program (other arguments), which this one does not call.
    bool olderFunctions = false;

    // Both roles and both functions: template statements may run.
    bool complete() const;
    // A name of the schema, qualified by it.
    QString inSchema(const QString& name) const;
    // The functions, qualified by the schema.
    QString readFunction() const;
    QString writeFunction() const;

    // The bare names of the tables the writing role may change.
    static const QStringList& writableTables();
    // What the program's role may do on a table (named bare or with its
    // schema): the statements the program itself runs on it, SELECT alone on
    // the tables it only reads.
    static QStringList programRights(const QString& table);

    static GuardRoles named(const QString& database, const QString& schema);
    // The roles of the database and schema the connection's tables live in,
    // and which of them and of their functions exist; nothing, with the
    // error in the connection's list, when the server cannot say.
    static std::optional<GuardRoles> of(Connection& connection);
    // The query of that schema's name (one column, "name"): the schema of
    // the owner prefix as the server reads the name, bound as the prefix
    // without its dot, whatever the login may use; without a prefix, the
    // first schema of the search path. Not the first schema of the search
    // path the login may use, which passes over one it was given no right
    // on.
    static QString schemaQuery(const QString& ownerPrefix);
    // The query of the login that owns the program's tables in the schema
    // schemaName stands for (a bound marker or a column), or of the
    // schema's owner while it has none of them.
    static QString tablesOwnerQuery(const QString& schemaName);
    // Reads again, in one catalog read, which of the roles exist, the
    // schema's owner, and whether both functions are still all that the
    // creation made them: compared with this program's own copy of each
    // (body, owner, definer, language, arguments and result, settings,
    // volatility, strictness, parallel safety, cost, rights: the program's
    // role may call it, no other), each owned by its role, which may log in,
    // create, bypass or inherit nothing and which no role holds. False, with
    // the error in the connection's list, when the server cannot say.
    bool readAgain(Connection& connection);

    // What a guard function raises when it was changed.
    static const QString ChangedMark;

    // The text a function gets of a statement and its values: each "?"
    // marker (outside literals, names and comments, as the server reads
    // them) replaced by its value, set apart by blanks so that it joins
    // nothing before or after it: a number (an integer, or a finite double)
    // as a number constant, which the server types as it types one written
    // there (1250 an integer, 1250.5 a numeric); anything else as a quoted
    // literal, which the server types by its use; NULL as NULL. Nothing
    // when the markers and values do not match in number.
    static std::optional<QString> FilledMarkers(const QString& sql, const QVariantList& values);
    // The text the engine reads of a statement that Connection::ReadGuarded
    // or ExecuteGuarded run with these values, the one to check: on
    // PostgreSQL FilledMarkers' (the text as it stands when they do not
    // match, which the run refuses); elsewhere the text itself, the values
    // bound apart.
    static QString GuardedText(const Connection& connection, const QString& sql,
                               const QVariantList& values);
    // The queries of a read and of a write, each bound to the statement
    // text: its plan and the plan's digest (one row, two columns), through
    // the function of a read or of a write; then, each bound to the digest
    // last: the shape of its columns (name and type), its rows, their
    // columns named and typed as the shape says (bound to the text, the
    // number of rows to read at most and the digest), and the write (one
    // row, the rows it changed).
    QString planQuery(bool read) const;
    QString shapeQuery() const;
    QString readQuery(const QList<std::pair<QString, QString>>& columns) const;
    QString writeQuery() const;

    // What makes the roles that are missing, takes the two roles of the
    // template statements from every role that holds them (the program's
    // role held them up to an earlier version), grants the program's role to
    // the login that owns the tables with the right to grant it on, and lends
    // it the two roles, with the right to give them up, for its part of the
    // set-up: the part that takes a login that may create roles (the
    // server's superuser or a role administrator), done on the owner's
    // behalf, so that the owner needs no such right.
    QStringList roleStatements(const QString& owner) const;
    // Whether roleStatements' work is done (one row, one boolean): the owner
    // holds the three roles with the admin option and no other role holds
    // the two of the template statements. Bound to the reader, the writer,
    // the program's role, the owner, the reader, the writer and the owner.
    static QString roleStatementsDoneQuery();
    // The owner's part, once roleStatements' is done: sets the rights on the
    // given tables (written as statements name them, with the schema) anew,
    // taking every right of every other role and giving the roles theirs,
    // makes the functions (replacing older ones, also those of an older
    // layout), which the program's role alone may call, takes TEMPORARY on
    // the database from PUBLIC, gives it to the program's role and fails
    // unless neither guard role has it any longer, bounds what the writing
    // role writes into the given tables (WriteTextBound) and the numbers
    // every element value holds (ElementNumberBound), and gives up the
    // two roles the owner was lent, failing unless no role holds them any
    // longer: to run in one transaction by the login that owns the schema's
    // tables and the database (schemaOwner).
    QStringList setUpStatements(const QStringList& tables) const;
    // What ends a call of either function, run by the login before anything
    // else, in one statement: closes every cursor (one held past the
    // transaction would be filled at the commit, as the login), ends every
    // channel and the prepared statements made by SQL, drops the session's
    // temporary objects, sets every setting back and then to the given
    // ones and releases every session-level lock (no rollback ends one). Each catalog object is
    // named with its schema, so that nothing of the temporary schema stands for it.
    QString endStatement(const QList<std::pair<QString, QString>>& settings) const;
    // What the login runs in the transaction of a guarded call, just before
    // it, so that the statement is planned to stay within work_mem: no
    // hashed set operation or grouping (version 15 keeps the hash table of
    // an EXCEPT or INTERSECT in memory whatever its size, guessing 32 bytes
    // a row of a built text), and no hash join (whose table grows past
    // work_mem once its rows share one key), but plans that sort, spilling
    // past work_mem to temporary files that temp_file_limit bounds. The end
    // of the call sets them back. The program checks the plan (GuardPlan).
    static QString planSettings();
    // What, run first in a transaction, makes it wait for any other that
    // changes the rights on the database (as setUpStatements does, or
    // dropping what the roles own): the server refuses two such changes at
    // once.
    static QString rightsLock();
    // What makes the rest of a transaction run as the login (any name,
    // quoted here), which a superuser may.
    static QString asLoginStatement(const QString& login);
    // What grants the program's role to a login (any name, quoted here).
    QString grantStatement(const QString& login) const;
};

} // namespace wexo::db
