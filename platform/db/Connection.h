#pragma once

#include "DbError.h"
#include "ReadBound.h"
#include "RuntimeError.h"
#include "SqlScanner.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlQuery;
struct sqlite3;

namespace wexo::db {

class ReadStatement;

// One database connection, shared by every object that reads or writes
// through it (hold it by std::shared_ptr): they all run on one transaction
// scope and one error list.
//
// Where the data lives: the connection text is "Provider=...;Persist Security
// Info=...;Data Source=NAME". When unixODBC knows NAME as a data source (user
// or system odbc.ini, honouring ODBCINI and ODBCSYSINI), the connection opens
// it through ODBC with the given user and password. Otherwise NAME is the
// embedded SQLite database EmbeddedDatabasePath(NAME), that is
// $XDG_DATA_HOME/wexo/NAME.sqlite (QStandardPaths::GenericDataLocation); a
// missing file is refused as an unknown data source, never created here.
//
// Owner prefix ("WEXO." by default, or empty): on PostgreSQL a schema, put
// first on the search path so that bare table names resolve to it too. On
// SQLite the database file is the main schema and the layer reads the prefix
// as a name of it: "WEXO.USERGL" and "USERGL" are the same table (the prefix
// is removed from statement text outside quotes before SQLite sees it), also
// in CREATE and DROP statements and inside transactions.
//
// Failures: a call that the database refuses returns false (or an empty
// optional) and leaves the driver's entries in Errors(), never an empty list.
// The list holds the errors of the last failing call until the next failure
// (or ClearErrors). A call that cannot be made at all (a statement on a
// closed connection, closing a closed connection) throws wexo::RuntimeError
// and leaves the list alone.
//
// Passwords never appear in an error text, a log line or a connection string
// kept by this object.
class Connection
{
public:
    enum class Engine { None, SQLite, PostgreSQL, OtherOdbc };

    // A login the database refused (wrong user or password).
    static constexpr int LoginRefused = -103;
    // A login the user cancelled. No login prompt exists on this platform, so
    // only a caller that cancels a login of its own reports it.
    static constexpr int LoginCancelled = 3059;
    // Number of an error the driver gave no native number for (E_FAIL).
    static constexpr int ProviderError = -2147467259;
    // A value no engine can store as given (a text holding a NUL character).
    static constexpr int InvalidArgument = 5;
    // Numbers of the run-time errors thrown by calls that cannot be made.
    static constexpr int ErrorObjectClosed = 3704;     // operation on a closed object
    static constexpr int ErrorConnectionClosed = 3709; // statement on a closed connection
    static constexpr int DefaultCommandTimeout = 900;  // seconds

    static std::shared_ptr<Connection> Create();

    // The run-time error of a call made on a closed connection.
    static RuntimeError ClosedError(const QString& source);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the data source named in connectionText (see above). On failure
    // the first error is LoginRefused for a refused login, else the driver's.
    bool Open(const QString& connectionText, const QString& user, const QString& password);
    // Opens an SQLite database file directly (tools, tests, database
    // creation); with createIfMissing false a missing file is refused.
    bool OpenSqliteFile(const QString& path, bool createIfMissing = false);
    // Rolls back an open transaction and closes. Throws when not open.
    void Close();
    bool IsOpen() const;
    Engine engine() const;
    // The source its errors name: "SQLite" or "ODBC".
    QString ErrorSource() const;

    // Where the embedded database named NAME lives; empty text when NAME
    // cannot be a file name (a path separator, "." or "..", empty).
    static QString EmbeddedDatabasePath(const QString& dataSourceName);
    // The NAME of "Data Source=NAME" in an ADO-like connection text, or empty.
    static QString DataSourceName(const QString& connectionText);
    // Whether unixODBC knows NAME as a data source.
    static bool IsOdbcDataSource(const QString& dataSourceName);

    // The owner prefix: empty, or an identifier followed by a dot. Set before
    // or after Open. An invalid prefix is refused (false, one error entry)
    // and the previous one stays.
    bool SetOwnerPrefix(const QString& ownerPrefix);
    QString OwnerPrefix() const;
    static bool IsValidOwnerPrefix(const QString& ownerPrefix);

    // Runs one statement; values in params are bound to its "?" markers in
    // order. Returns the number of rows changed (-1 for a query), or nothing
    // when the statement failed or Admits refused it.
    std::optional<int> Execute(const QString& sql, const QVariantList& params = {});

    // The door every statement text and bound value passes before a driver
    // sees it (Execute, the recordset, the row stream, the write statements,
    // the guarded calls): a text holding a NUL or half a character (see
    // TextFault) is refused with an error entry (InvalidArgument) that says
    // where, and fails the open transaction as a failed statement does. A
    // driver that converts the text to UTF-8 would join half a character
    // with the unit after it, the quote that ends a literal included, so
    // that the rest of a quoted value would run as SQL.
    bool Admits(const QString& sql, const QVariantList& params = {});

    // One transaction level: BeginTrans inside a transaction, or Commit and
    // Rollback outside one, are refused with an error entry. On SQLite a
    // transaction takes the write lock when it begins (BEGIN IMMEDIATE), so
    // a second writer waits for it through the command timeout.
    //
    // A statement that fails inside a transaction fails the transaction
    // (the engine may have rolled it back already, as SQLite does on a full
    // disk): until RollbackTrans every statement and CommitTrans are refused
    // with an error entry, so nothing commits on its own. RollbackTrans then
    // ends it whatever the engine still holds, and BeginTrans ends it and
    // starts a new one. InTransaction stays true until then.
    bool BeginTrans();
    bool CommitTrans();
    bool RollbackTrans();
    // Before the program waits for the user inside a transaction (a box):
    // the engine rolls back what the transaction holds, its locks with it,
    // so that no other session waits for the answer; the transaction stays
    // failed (nothing more of it runs or commits) until RollbackTrans ends
    // it. Outside a transaction it does nothing.
    void AbandonTransaction();
    bool InTransaction() const;
    // Whether a statement of the open transaction failed.
    bool TransactionFailed() const;

    // Seconds a statement may take, 0 for no limit; applied to every
    // statement from now on, each run of a statement timed on its own. On
    // SQLite the busy timeout bounds the wait for a lock and a timer stops
    // a statement that works longer (it fails with SQLITE_INTERRUPT and a
    // description naming the timeout); on PostgreSQL the server's
    // statement_timeout, kept across rollbacks, so that a statement ends on
    // the server even when the program was killed.
    void SetCommandTimeout(int seconds);
    int CommandTimeout() const;

    // Asked while a statement runs, at least every 50 ms, whether to stop
    // it (the user pressed Cancel): on a yes the statement stops within a
    // few looks and fails with an error saying it was cancelled. On SQLite
    // the library asks it between the steps of a statement from outside the
    // program (ReadGuarded, ExecuteGuarded); on PostgreSQL every statement
    // that runs through a prepared query of the connection (the guarded
    // ones, a recordset's) runs on a thread of its own meanwhile, and a yes
    // sends the server a cancel request. The check runs on the calling
    // thread: it may process events, but may not use this connection.
    // Empty: nothing is asked.
    void SetCancelCheck(std::function<bool()> check);
    // Runs a prepared query of this connection, its values bound, so that
    // the cancel check can stop it; QSqlQuery::exec's result.
    bool RunPrepared(QSqlQuery& query);

    const QList<DbError>& Errors() const;
    void ClearErrors();

    // How the engine quotes and comments: the rules to read its SQL by.
    SqlScanner::Dialect dialect() const;

    // What a statement that comes from outside the program (a template's)
    // may do; the engine itself holds it to that, whatever its text says.
    //
    // On SQLite an authorizer holds it, and the library's limits bound the
    // work of one step of it (SqliteStepLimits). On PostgreSQL it runs through a
    // SECURITY DEFINER function owned by a role of its guard (GuardRoles):
    // the server refuses every change of role and all transaction control
    // inside, and every statement of the text, however many, runs with that
    // role's privileges only. A database without the roles or functions, or
    // with them as an older layout made them, runs no such statement: it is
    // refused with an error naming the whole fix ("wexo-createdb NAME --user
    // OWNER --roles", OWNER the login that owns the schema) and that programs
    // running on the database meanwhile see the new roles at their next load
    // or save of a form (ReadGuardAgain). Every
    // session-level lock is released after it, since no rollback ends one.
    enum class Guard {
        // Read: no row, table or setting it touches outlives it. On SQLite
        // the authorizer lets it only read (no write, ATTACH, PRAGMA or
        // extension loading); on PostgreSQL it runs under the reading role in
        // a transaction of its own that is always rolled back, so a setting,
        // large object or notification made inside is undone; inside an open
        // transaction it is refused, since that cannot be rolled back for it.
        Read,
        // Insert, update and delete rows of the writable tables, nothing
        // else, in the caller's transaction (or one of its own that commits
        // when it succeeds). On SQLite the authorizer holds it to them; on
        // PostgreSQL the writing role, which may change the rows of the
        // user's ledger and element tables only. Afterwards the connection
        // sets its session settings back to its own (the driver's, the
        // search path, the quoting, the command timeout), and removes the
        // large objects and temporary tables the guard roles own, before
        // anything of the caller's commits. The caller checks its text as
        // well.
        WriteRows,
    };
    // PostgreSQL: the login that owns the schema of the owner prefix, and
    // so the program's tables, for messages; empty where the server cannot
    // say (a failed transaction) and on other engines. The error list stays.
    QString TablesOwner();
    // PostgreSQL: the guard's roles and functions are read again before the
    // next statement from outside the program, and its functions compared
    // with this program's own copy of them, in one catalog read (the
    // functions check themselves too, but a function replaced with a body
    // that holds its own digest passes that): a template's load and save
    // call it first, so that a function changed while the program runs is
    // seen before it runs, and one made again is used.
    void ReadGuardAgain();
    // Runs one query under the Read guard; values in params are bound to its
    // "?" markers. open reads the rows: it gets the query and values to open
    // (on PostgreSQL a query of the guard's function, its columns named and
    // typed as the statement's) and returns whether it read them. False,
    // with an error entry, when the guard refused or the query failed.
    //
    // On PostgreSQL the server hands back no more rows than bound needs
    // (ReadBound::rowsToRead) and fails a result whose text takes more than
    // ReadBound::TemplateBytes, before sending any of it: the driver takes
    // a whole result into the program before the first row is read, so
    // that open's own bound would come too late for the program's memory.
    bool ReadGuarded(const QString& sql, const QVariantList& params,
                     const std::function<bool(const QString&, const QVariantList&)>& open,
                     const ReadBound& bound = ReadBound());
    // Runs one statement under the WriteRows guard; writableTables are bare
    // table names (letter case aside). The rows changed, or nothing (with an
    // error entry).
    std::optional<int> ExecuteGuarded(const QStringList& writableTables, const QString& sql,
                                      const QVariantList& params = {});

    // For the recordset and tools: the statement text as the engine will run
    // it, and the Qt connection underneath (valid while open).
    QString AdaptSql(const QString& sql) const;
    QSqlDatabase database() const;
    // The SQLite library's handle of an open SQLite connection, else null.
    sqlite3* SqliteHandle() const;
    // A prepared query of sql (run as AdaptSql gives it) kept for the reads
    // that share its text and differ only in the values bound to its "?"
    // markers, so each shape is adapted and compiled once. SQLite only: null
    // on other engines or when the text does not prepare (the caller then
    // prepares it itself and reports the error). A run reads all its rows
    // and leaves no read open. Valid until the connection closes.
    ReadStatement* KeptQuery(const QString& sql);
    // Replaces the error list by the given entries (to keep the errors of a
    // failure across the clean-up that follows it).
    void SetErrors(const QList<DbError>& errors);
    // A statement run outside Execute (the recordset's, the write batches')
    // failed with these errors: as SetErrors, and it fails the transaction.
    void StatementFailed(const QList<DbError>& errors);

    // A part of the open transaction that is all or nothing on its own (a
    // batch): RollbackToSavepoint undoes it and, when the engine still holds
    // the transaction, makes the transaction usable again; both it and
    // ReleaseSavepoint end the savepoint. They keep the error list as it was.
    bool Savepoint(const QString& name);
    bool ReleaseSavepoint(const QString& name);
    bool RollbackToSavepoint(const QString& name);

    // The error entry of a statement refused because the open transaction
    // failed.
    static DbError FailedTransactionError();
    // The error entry of a statement refused by Admits; what says which text
    // holds what ("The statement holds a NUL character at position 3").
    static DbError InvalidTextError(const QString& what);

private:
    Connection();
    bool openOdbc(const QString& name, const QString& user, const QString& password);
    bool finishOpen(bool opened);
    // SQLite: ExecuteGuarded, the element values the statement stores held
    // to ElementNumber (SqliteElementCheck).
    std::optional<int> executeUnderAuthorizer(const QStringList& writableTables,
                                              const QString& sql, const QVariantList& params);
    // Runs work under the SQLite authorizer of the guard (on other engines
    // as it is).
    bool runUnderAuthorizer(Guard guard, const QStringList& writableTables,
                            const std::function<bool()>& work);
    void requireOpen() const;
    void requireClosed() const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace wexo::db
