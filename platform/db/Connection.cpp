#include "Connection.h"

#include "CreateDbCommand.h"
#include "DriverErrors.h"
#include "ElementNumberBound.h"
#include "GuardPlan.h"
#include "GuardRoles.h"
#include "LoginRoles.h"
#include "OdbcCancellableCall.h"
#include "OdbcDataSources.h"
#include "ReadStatement.h"
#include "RuntimeError.h"
#include "SqlScanner.h"
#include "SqlText.h"
#include "SqliteFileLayer.h"
#include "SqliteElementCheck.h"
#include "SqliteFunctions.h"
#include "SqliteGrowthBound.h"
#include "SqliteGuard.h"
#include "SqliteStatementTimer.h"
#include "SqliteStepLimits.h"
#include "UserDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <limits>
#include <sqlite3.h>
#include <utility>

namespace wexo::db {

namespace {

const QString SqliteSource = QStringLiteral("SQLite");

// A savepoint keeps a copy of every page its work changes: in memory up to
// the spill size (the library's default is 64 KiB), then in a temporary
// file. A recalculation or an import writes thousands of savepoints of a few
// hundred KiB each, which in memory cost nothing of the disk's time. When
// the copies outgrow the spill size the library writes all of them to the
// file in one call, which the platform's file layer writes whole only
// through SqliteFileLayer. The library takes both only before its first
// connection opens, so they are given once, before ours open; false when
// the file layer could not be set up.
bool configureSqlite()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 4 << 20);
        return SqliteFileLayer::install();
    }();
    return configured;
}
const QString OdbcSource = QStringLiteral("ODBC");

// A value of an ODBC connection string in braces, each closing brace
// doubled: the driver reads it whole, whatever it holds. Empty stays empty
// (no attribute).
QString OdbcValue(const QString& value)
{
    if (value.isEmpty())
        return value;
    return u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
}

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("wexo.db.%1").arg(++counter);
}

sqlite3* sqliteHandle(const QSqlDatabase& database)
{
    const QVariant handle = database.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

// A new database file and a folder made for it are readable by their user
// only: the data is the user's. An existing file is left as it is.
bool createPrivateFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return true;
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder) &&
        (!QDir().mkpath(folder) ||
         !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

struct Connection::Impl
{
    QString name = nextConnectionName();
    Engine engine = Engine::None;
    QString ownerPrefix = QStringLiteral("WEXO.");
    // The caller's transaction, and whether a statement in it failed: then
    // the engine may already have rolled it back (SQLite does on a full
    // disk), and nothing more may run in it until it is rolled back.
    bool inTransaction = false;
    bool transactionFailed = false;
    // The engine rolled the failed transaction back before the program
    // waited for the user; RollbackTrans still ends it for the caller.
    bool abandoned = false;
    int commandTimeout = DefaultCommandTimeout;
    int appliedTimeout = -1;
    // PostgreSQL: the timeout was set inside a transaction, and a rollback
    // sets it back to what it was before.
    bool timeoutSetInTransaction = false;
    // PostgreSQL: a transaction of a guarded statement's own is open.
    bool guardedTransactionOpen = false;
    SqliteStatementTimer statementTimer;
    // Asked whether the user wants the running statement stopped; whether
    // it said so during the statement that ran last (PostgreSQL).
    std::function<bool()> cancelCheck;
    bool cancelled = false;
    // SQLite: a statement from outside runs under the growth bound.
    bool growthBounded = false;
    QList<DbError> errors;
    // The data source name the connection opened, for messages.
    QString dataSourceName;
    // PostgreSQL: the session's settings as the driver made them at the
    // login, put back after a statement from outside the program.
    QList<std::pair<QString, QString>> driverSettings;
    // PostgreSQL: the roles and functions guarded statements run through,
    // once looked up.
    bool guardRolesKnown = false;
    std::optional<GuardRoles> guardRoles;
    // PostgreSQL: the guard is read again before the next guarded call.
    bool guardReadDue = false;
    // PostgreSQL: what a guarded statement made may not be ended yet (its
    // transaction had failed): it is ended when the transaction ends.
    bool guardCleanupPending = false;
    // The statements kept by KeptQuery, by text; emptied when full.
    QHash<QString, std::shared_ptr<ReadStatement>> keptQueries;

    QSqlDatabase database() const { return QSqlDatabase::database(name, false); }
    QString source() const { return engine == Engine::SQLite ? SqliteSource : OdbcSource; }
    QString schema() const { return ownerPrefix.left(ownerPrefix.size() - 1); }

    void fail(const DbError& entry) { setErrors({entry}); }

    // A write transaction that failed after some of its pages reached the
    // database file (a full disk while the library spilled its cache or
    // committed) leaves its journal hot: the library restores the file from
    // it only when the file is next read, and until then the file alone is
    // damaged (a copy of it fails its integrity check). A read of the
    // schema, once the library holds no transaction, restores it at once;
    // where the disk refuses that too, the journal stays for the next read,
    // the close or the next open.
    void restoreFile()
    {
        if (engine != Engine::SQLite)
            return;
        sqlite3* handle = sqliteHandle(database());
        if (handle && sqlite3_get_autocommit(handle) != 0)
            sqlite3_exec(handle, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr);
    }

    // A statement's errors; the engine's "interrupted" of a statement the
    // timer stopped, a statement the user cancelled, and a failure at a
    // limit of SqliteStepLimits or SqliteGrowthBound, say why the statement
    // was stopped.
    void setErrors(const QList<DbError>& entries)
    {
        errors = entries;
        if (engine != Engine::SQLite) {
            ElementNumberBound::describe(errors);
            // Once: what fails after it (the end of a guarded call) failed
            // on its own.
            if (std::exchange(cancelled, false))
                describeCancel();
            return;
        }
        SqliteStepLimits::describe(sqliteHandle(database()), errors);
        if (growthBounded)
            SqliteGrowthBound::describe(errors);
        if (statementTimer.cancelled()) {
            describeCancel();
        } else if (statementTimer.stopped()) {
            for (DbError& entry : errors) {
                if (entry.number == SQLITE_INTERRUPT)
                    entry.description =
                        QStringLiteral("The statement ran longer than the command timeout of %1 "
                                       "seconds and was stopped")
                            .arg(commandTimeout);
            }
        }
        restoreFile();
    }
    void describeCancel()
    {
        for (DbError& entry : errors)
            entry.description = QStringLiteral("The statement was cancelled and stopped");
    }

    // Runs a prepared query, on PostgreSQL where the cancel check can stop
    // it (OdbcCancellableCall).
    bool exec(QSqlQuery& query)
    {
        if (engine != Engine::PostgreSQL) {
            cancelled = false;
            return query.exec();
        }
        return OdbcCancellableCall::exec(query, cancelCheck, cancelled);
    }
    void failWith(const QSqlError& error) { fail(DriverErrors::fromSqlError(error, source())); }

    bool applySearchPath()
    {
        if (engine != Engine::PostgreSQL)
            return true;
        const QString path = ownerPrefix.isEmpty()
                                 ? QStringLiteral("SET search_path TO DEFAULT")
                                 : QStringLiteral("SET search_path TO %1").arg(searchPath());
        return run(path);
    }

    // PostgreSQL: the schema of the owner prefix first, so that bare names
    // find its tables.
    QString searchPath() const { return schema() + QStringLiteral(", public"); }

    bool applyTimeout()
    {
        if (appliedTimeout == commandTimeout)
            return true;
        bool applied = true;
        if (engine == Engine::SQLite) {
            if (sqlite3* handle = sqliteHandle(database()))
                sqlite3_busy_timeout(handle, commandTimeout == 0 ? std::numeric_limits<int>::max()
                                                                 : commandTimeout * 1000);
            statementTimer.setTimeout(commandTimeout);
        } else if (engine == Engine::PostgreSQL) {
            // On the server, so that a statement of a program that was
            // killed ends there too.
            applied = run(QStringLiteral("SET statement_timeout = %1").arg(commandTimeout * 1000));
            timeoutSetInTransaction = applied && (inTransaction || guardedTransactionOpen);
        }
        if (applied)
            appliedTimeout = commandTimeout;
        return applied;
    }

    // After a rollback: a timeout set inside the transaction is set again.
    void restoreTimeout()
    {
        if (!timeoutSetInTransaction)
            return;
        const QList<DbError> kept = errors;
        appliedTimeout = -1;
        applyTimeout();
        errors = kept;
    }

    bool run(const QString& sql)
    {
        cancelled = false;
        QSqlQuery query(database());
        if (query.exec(sql))
            return true;
        failWith(query.lastError());
        return false;
    }

    // Runs query as text with values bound to its markers in order, its rows
    // read forward only; false, with the error, when it did not run.
    bool runBound(QSqlQuery& query, const QString& text, const QVariantList& values)
    {
        query.setForwardOnly(true);
        if (!query.prepare(text)) {
            failWith(query.lastError());
            return false;
        }
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (exec(query))
            return true;
        failWith(query.lastError());
        return false;
    }

    // Sets up a connection that just opened: the exact sum and byte-wise
    // LIKE on SQLite, plain string literals on PostgreSQL, the search path,
    // the command timeout.
    bool prepare()
    {
        QSqlDatabase db = database();
        if (engine == Engine::SQLite) {
            sqlite3* handle = sqliteHandle(db);
            if (!handle || !SqliteFunctions::install(handle)) {
                fail(DriverErrors::layerError(QStringLiteral("Cannot prepare the SQLite database"),
                                              ProviderError));
                return false;
            }
            statementTimer.install(handle);
            // Codes compare byte by byte, in LIKE too, as on PostgreSQL.
            if (!run(QStringLiteral("PRAGMA case_sensitive_like = ON")))
                return false;
            // One plan per statement text, whatever values are bound: else a
            // bound LIKE pattern makes SQLite compile the statement again
            // for every new pattern. Readers that want a pattern's prefix
            // seeked say so with a range (LikeRange).
            sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_QPSG, 1, nullptr);
        }
        if (engine == Engine::PostgreSQL && !readDriverSettings())
            return false;
        return applyOwnSettings();
    }

    // PostgreSQL: the settings the driver gave the session after the login.
    bool readDriverSettings()
    {
        QSqlQuery query(database());
        if (!query.exec(
                QStringLiteral("SELECT s.name, s.setting FROM pg_catalog.pg_settings AS s WHERE "
                               "s.source = 'session'"))) {
            failWith(query.lastError());
            return false;
        }
        driverSettings.clear();
        while (query.next())
            driverSettings.append({query.value(0).toString(), query.value(1).toString()});
        return true;
    }

    // The session settings the layer itself relies on.
    bool applyOwnSettings()
    {
        // Quoting doubles quotes and nothing else, so a backslash must be an
        // ordinary character whatever the server's default says.
        if (engine == Engine::PostgreSQL &&
            !run(QStringLiteral("SET standard_conforming_strings = on")))
            return false;
        appliedTimeout = -1;
        return applySearchPath() && applyTimeout();
    }

    // Whether the engine itself still has a transaction open.
    bool engineInTransaction()
    {
        if (engine == Engine::SQLite) {
            sqlite3* handle = sqliteHandle(database());
            return handle && sqlite3_get_autocommit(handle) == 0;
        }
        return inTransaction && !abandoned;
    }

    // PostgreSQL: the guard's roles and functions, looked up once and read
    // again when a read is due; false, with an error entry, when the
    // database lacks any of them or they are not as this program makes them.
    bool requireGuard(Connection& connection)
    {
        if (!guardRolesKnown) {
            guardRoles = GuardRoles::of(connection);
            if (!guardRoles)
                return false;
            guardRolesKnown = true;
        } else if (guardReadDue && !guardRoles->readAgain(connection)) {
            return false;
        }
        // A guard found wanting is read again at the next call: the login
        // that owns the tables may have made it again meanwhile.
        guardReadDue = !guardRoles->complete();
        if (!guardReadDue)
            return true;
        // Functions of an earlier version are named as such: the fix is then
        // the whole answer, not one of several.
        const QString why =
            guardRoles->olderFunctions
                ? QStringLiteral("the functions that guard them were made by an earlier version of "
                                 "the program, which this one no longer calls. The login that owns "
                                 "its tables makes them again with %1%2")
                : QStringLiteral("it lacks the roles and functions that guard them, has them as an "
                                 "older version of the program made them, or they were changed "
                                 "since. The login that owns its tables makes them with %1%2");
        fail(DriverErrors::layerError(
            QStringLiteral("Template statements do not run on this database: %1; a program that "
                           "runs on the database meanwhile sees them at its next load or save of "
                           "a form")
                .arg(why.arg(guardFix(), grantsAfterFix(connection))),
            ProviderError));
        return false;
    }

    // A wexo-createdb command run by the login that owns the schema.
    QString ownersCommand(const QStringList& arguments) const
    {
        const QString owner = guardRoles ? guardRoles->schemaOwner : QString();
        return u'"' +
               CreateDbCommand::line(
                   dataSourceName.isEmpty() ? QStringLiteral("NAME") : dataSourceName,
                   owner.isEmpty() ? QStringLiteral("USER") : owner, ownerPrefix, arguments) +
               u'"';
    }

    // The command that makes the guard's roles and functions.
    QString guardFix() const { return ownersCommand({QStringLiteral("--roles")}); }

    // What follows the guard's fix: the program's role granted to each login
    // that works with the tables without it (given rights on them directly,
    // as an older layout did), since the fix grants it to the owner alone.
    QString grantsAfterFix(const Connection& connection) const
    {
        const std::optional<LoginRoles> login = LoginRoles::of(connection);
        const QStringList logins =
            login ? login->loginsWithoutProgramRole(connection) : QStringList();
        if (logins.isEmpty())
            return QString();
        QStringList grants;
        for (const QString& each : logins)
            grants.append(ownersCommand({QStringLiteral("--grant"), each}));
        return QStringLiteral(", and then gives the program's role to each login that works with "
                              "the tables without it: ") +
               grants.join(QStringLiteral(", "));
    }

    // After a guarded call failed: a guard function that ran nothing since
    // it was changed is named as such, with the fix, and looked up again
    // before the next call.
    void describeGuardFailure(bool read)
    {
        if (errors.isEmpty())
            return;
        if (DriverErrors::isPermissionDenial(errors.first())) {
            describeRoleRefusal(read);
            return;
        }
        if (errors.first().description.contains(GuardRoles::ChangedMark))
            guardChanged();
    }

    // A guard function that ran nothing, or gave back what no function as
    // made gives, since it was changed: named as such, with the fix, and
    // looked up again before the next call.
    void guardChanged()
    {
        fail(DriverErrors::layerError(
            QStringLiteral("Template statements do not run on this database: a function that "
                           "guards them was changed. Make it again with %1")
                .arg(guardFix()),
            ProviderError));
        guardRolesKnown = false;
    }

    // A right refused inside a guard function is its role's, not the
    // login's: the template asked for more than its statements may do,
    // which no grant to the login mends. A right the login lacks to call
    // the function itself stays as the server said it.
    void describeRoleRefusal(bool read)
    {
        const QString object = DriverErrors::refusedObject(errors.first());
        const QString function = read ? guardRoles->readFunction() : guardRoles->writeFunction();
        const QString bareFunction = function.mid(function.lastIndexOf(u'.') + 1);
        if (object.isEmpty() || object.contains(bareFunction) ||
            object.startsWith(QLatin1String("schema "), Qt::CaseInsensitive))
            return;
        fail(DriverErrors::layerError(
            QStringLiteral("The role %1, as which a template's %2 runs (through the function %3), "
                           "was refused %4: a template statement may use only the program's "
                           "tables, %5. The login %6 lacks no right for this; the template asks "
                           "for more than it may")
                .arg(read ? guardRoles->reader : guardRoles->writer,
                     read ? QStringLiteral("query") : QStringLiteral("statement"), function, object,
                     read ? QStringLiteral("reading them")
                          : QStringLiteral("changing the rows of USERGL and USERELEMENT"),
                     database().userName()),
            errors.first().number));
    }

    // PostgreSQL: the text of a statement from outside with its values in
    // place; false, with an error entry, when they do not match its markers.
    std::optional<QString> filledText(const QString& sql, const QVariantList& params)
    {
        std::optional<QString> filled = GuardRoles::FilledMarkers(sql, params);
        if (!filled) {
            fail(DriverErrors::layerError(
                QStringLiteral("The statement's ? markers do not match its values"),
                ProviderError));
        } else if (const QString fault = TextFault(*filled); !fault.isEmpty()) {
            fail(InvalidTextError(QStringLiteral("The statement holds ") + fault));
            filled.reset();
        }
        return filled;
    }

    // PostgreSQL: asks the reading role's function for the query's columns,
    // then has open read its rows through the same function, no more than
    // bound needs of them, in a transaction of its own that is rolled back
    // whatever happened, keeping the errors; each call is ended on its own.
    bool readThroughGuard(const QString& sql, const QVariantList& params,
                          const std::function<bool(const QString&, const QVariantList&)>& open,
                          const ReadBound& bound)
    {
        if (inTransaction) {
            fail(DriverErrors::layerError(
                QStringLiteral("A statement from outside the program cannot run inside an open "
                               "transaction"),
                ProviderError));
            return false;
        }
        const std::optional<QString> filled = filledText(sql, params);
        if (!filled || !applyTimeout())
            return false;
        if (!database().transaction()) {
            failWith(database().lastError());
            return false;
        }
        guardedTransactionOpen = true;
        struct Undo
        {
            Impl& self;
            ~Undo()
            {
                const QList<DbError> kept = self.errors;
                self.database().rollback();
                self.guardedTransactionOpen = false;
                self.endPendingGuardedCall();
                self.errors = kept;
                self.restoreTimeout();
            }
        } undo{*this};
        const std::optional<QString> checked = checkedPlan(*filled, true);
        if (!checked)
            return false;
        QSqlQuery query(database());
        if (!guardedCall(query, guardRoles->shapeQuery(), {*filled, *checked}, true))
            return false;
        QList<std::pair<QString, QString>> columns;
        while (query.next())
            columns.append({query.value(0).toString(), query.value(1).toString()});
        if (!endGuardedCall())
            return false;
        if (columns.isEmpty()) {
            fail(DriverErrors::layerError(QStringLiteral("The query returns no columns"),
                                          ProviderError));
            return false;
        }
        guardCleanupPending = true;
        const bool read = run(GuardRoles::planSettings()) &&
                          open(guardRoles->readQuery(columns),
                               {*filled, bound.rowsToRead(columns.size()), *checked});
        if (!read)
            describeGuardFailure(true);
        return read && endGuardedCall();
    }

    // PostgreSQL: runs the statement through the writing role's function in
    // the caller's transaction, or in one of its own that commits when it
    // and the end of the call succeed.
    std::optional<int> writeThroughGuard(const QString& sql, const QVariantList& params)
    {
        if (transactionFailed) {
            fail(FailedTransactionError());
            return std::nullopt;
        }
        const std::optional<QString> filled = filledText(sql, params);
        if (!filled || !applyTimeout())
            return std::nullopt;
        const bool own = !inTransaction;
        if (own && !database().transaction()) {
            failWith(database().lastError());
            return std::nullopt;
        }
        guardedTransactionOpen = own;
        std::optional<int> changed;
        const std::optional<QString> checked = checkedPlan(*filled, false);
        QSqlQuery query(database());
        if (checked && guardedCall(query, guardRoles->writeQuery(), {*filled, *checked}, false)) {
            if (query.next())
                changed = query.value(0).toInt();
            else
                failWith(query.lastError());
        }
        if (changed && !endGuardedCall())
            changed.reset();
        // Nothing more of the caller's may run after a failure in its
        // transaction: its settings may be the statement's.
        if (!changed)
            statementFailed();
        if (own && changed && !database().commit()) {
            failWith(database().lastError());
            changed.reset();
        }
        if (own && !changed) {
            const QList<DbError> kept = errors;
            database().rollback();
            guardedTransactionOpen = false;
            endPendingGuardedCall();
            errors = kept;
        }
        guardedTransactionOpen = false;
        if (own && !changed)
            restoreTimeout();
        return changed;
    }

    // PostgreSQL: calls a guard function with the statement's text and its
    // other arguments; until the call is ended (endGuardedCall) nothing else
    // of the login's may run.
    bool guardedCall(QSqlQuery& query, const QString& call, const QVariantList& arguments,
                     bool read)
    {
        guardCleanupPending = true;
        if (run(GuardRoles::planSettings()) && runBound(query, call, arguments))
            return true;
        describeGuardFailure(read);
        return false;
    }

    // PostgreSQL: the statement planned under the role of a read or a
    // write, as its run will plan it, and the plan walked here: the digest
    // of a plan the statement may run with, the function of its run then
    // running it only with that plan; nothing, with the error, when the
    // plan refuses it. The server hands over no plan longer than the
    // program reads.
    std::optional<QString> checkedPlan(const QString& statement, bool read)
    {
        QSqlQuery query(database());
        if (!guardedCall(query, guardRoles->planQuery(read), {statement}, read))
            return std::nullopt;
        if (!query.next()) {
            if (query.lastError().isValid())
                failWith(query.lastError());
            else
                guardChanged();
            return std::nullopt;
        }
        const QString plan = query.value(0).toString();
        const QString digest = query.value(1).toString();
        query.finish();
        if (!endGuardedCall())
            return std::nullopt;
        if (const QString fault = GuardPlan::fault(plan); !fault.isEmpty()) {
            fail(DriverErrors::layerError(fault, ProviderError));
            return std::nullopt;
        }
        return digest;
    }

    // PostgreSQL: after every call of a guard function, before any other
    // statement of the login: nothing the statement made outlives it
    // (GuardRoles::endStatement), and the session's settings are the
    // driver's and the layer's again. False, with the error, when the server
    // refused: in a failed transaction it runs nothing, and the end is tried
    // again once the transaction ends.
    bool endGuardedCall()
    {
        QList<std::pair<QString, QString>> settings = driverSettings;
        settings.append({QStringLiteral("standard_conforming_strings"), QStringLiteral("on")});
        if (!ownerPrefix.isEmpty())
            settings.append({QStringLiteral("search_path"), searchPath()});
        settings.append(
            {QStringLiteral("statement_timeout"), QString::number(commandTimeout * 1000)});
        if (!run(guardRoles->endStatement(settings)))
            return false;
        // Set inside a transaction, the timeout is undone by its rollback:
        // to the program's own, unless that changed since.
        if (appliedTimeout != commandTimeout)
            timeoutSetInTransaction = inTransaction || guardedTransactionOpen;
        appliedTimeout = commandTimeout;
        guardCleanupPending = false;
        return true;
    }

    // Once a transaction that failed has ended: the end of a guarded call
    // that could not run in it, keeping the errors.
    void endPendingGuardedCall()
    {
        if (!guardCleanupPending)
            return;
        const QList<DbError> kept = errors;
        endGuardedCall();
        errors = kept;
    }

    void statementFailed()
    {
        if (inTransaction)
            transactionFailed = true;
    }

    // Ends the caller's transaction, rolling back what the engine still
    // holds of it.
    bool rollback()
    {
        bool done = true;
        if (engineInTransaction()) {
            if (engine == Engine::SQLite) {
                done = run(QStringLiteral("ROLLBACK"));
            } else if (!database().rollback()) {
                failWith(database().lastError());
                done = false;
            }
        }
        restoreFile();
        if (done || !engineInTransaction()) {
            inTransaction = false;
            transactionFailed = false;
            abandoned = false;
            endPendingGuardedCall();
            restoreTimeout();
        }
        return done;
    }

    void drop()
    {
        keptQueries.clear();
        {
            QSqlDatabase db = database();
            if (db.isOpen()) {
                if (inTransaction)
                    rollback();
                restoreFile();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        engine = Engine::None;
        guardRolesKnown = false;
        guardCleanupPending = false;
        inTransaction = false;
        transactionFailed = false;
        abandoned = false;
    }
};

std::shared_ptr<Connection> Connection::Create()
{
    return std::shared_ptr<Connection>(new Connection());
}

Connection::Connection() : d(std::make_unique<Impl>()) {}

Connection::~Connection()
{
    if (IsOpen())
        d->drop();
}

QString Connection::DataSourceName(const QString& connectionText)
{
    // Fields end at ";" outside double quotes; a quoted value may hold ";".
    QStringList fields(QString{});
    bool quoted = false;
    for (const QChar c : connectionText) {
        if (c == u'"')
            quoted = !quoted;
        if (c == u';' && !quoted)
            fields.append(QString());
        else
            fields.last().append(c);
    }
    for (const QString& field : fields) {
        const qsizetype equals = field.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = field.left(equals).trimmed();
        if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) != 0 &&
            key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = field.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

QString Connection::EmbeddedDatabasePath(const QString& dataSourceName)
{
    if (dataSourceName.trimmed().isEmpty() || dataSourceName == QLatin1String(".") ||
        dataSourceName == QLatin1String("..") || dataSourceName.contains(u'/') ||
        dataSourceName.contains(u'\\') || dataSourceName.contains(QChar(0)))
        return QString();
    return UserDataFolder::path() + u'/' + dataSourceName + QStringLiteral(".sqlite");
}

bool Connection::IsOdbcDataSource(const QString& dataSourceName)
{
    return !dataSourceName.isEmpty() && !OdbcDataSources::find(dataSourceName).isEmpty();
}

bool Connection::Open(const QString& connectionText, const QString& user, const QString& password)
{
    requireClosed();
    const QString name = DataSourceName(connectionText);
    d->dataSourceName = name;
    if (const QString listed = OdbcDataSources::find(name); !name.isEmpty() && !listed.isEmpty())
        return openOdbc(listed, user, password);
    const QString path = EmbeddedDatabasePath(name);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        d->fail(DriverErrors::layerError(
            QStringLiteral("Data source name not found: \"%1\" is no ODBC data source and there "
                           "is no embedded database %2")
                .arg(name, path.isEmpty() ? QStringLiteral("of that name") : path),
            ProviderError));
        return false;
    }
    return OpenSqliteFile(path);
}

bool Connection::openOdbc(const QString& name, const QString& user, const QString& password)
{
    // Qt joins user and password into the ODBC connection string as they
    // are ("UID=...;PWD=..."). The password goes in braces, a closing brace
    // doubled, so that any password the server takes comes through whole,
    // ";", "=" and braces too. The PostgreSQL driver reads no braces around
    // a user name: a ";" there would add an attribute.
    if (user.contains(u';')) {
        d->fail(DriverErrors::layerError(
            QStringLiteral("The user name holds a \";\", which an ODBC connection string cannot "
                           "carry"),
            ProviderError));
        return false;
    }
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), d->name);
        db.setDatabaseName(name);
        db.setUserName(user);
        db.setPassword(OdbcValue(password));
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        opened = db.open();
        db.setPassword(QString()); // keep no password after the login
        if (opened)
            d->engine = db.driver()->dbmsType() == QSqlDriver::PostgreSQL ? Engine::PostgreSQL
                                                                          : Engine::OtherOdbc;
        else
            d->fail(DriverErrors::fromLoginError(db.lastError(), OdbcSource, password));
    }
    return finishOpen(opened);
}

bool Connection::OpenSqliteFile(const QString& path, bool createIfMissing)
{
    requireClosed();
    if (!createIfMissing && !QFileInfo(path).isFile()) {
        d->fail(DriverErrors::layerError(
            QStringLiteral("Data source name not found: no database file %1").arg(path),
            ProviderError));
        return false;
    }
    if (createIfMissing && !createPrivateFile(path)) {
        d->fail(DriverErrors::layerError(
            QStringLiteral("Cannot create the database file %1").arg(path), ProviderError));
        return false;
    }
    if (!configureSqlite()) {
        d->fail(DriverErrors::layerError(QStringLiteral("Cannot set up SQLite's file layer"),
                                         ProviderError));
        return false;
    }
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->name);
        db.setDatabaseName(path);
        opened = db.open();
        if (opened)
            d->engine = Engine::SQLite;
        else
            d->fail(DriverErrors::fromSqlError(db.lastError(), SqliteSource));
    }
    return finishOpen(opened);
}

bool Connection::finishOpen(bool opened)
{
    if (opened && d->prepare())
        return true;
    d->drop();
    return false;
}

void Connection::requireClosed() const
{
    if (IsOpen())
        throw RuntimeError(3705,
                           QStringLiteral("Operation is not allowed when the object is open."),
                           QStringLiteral("Connection"));
}

RuntimeError Connection::ClosedError(const QString& source)
{
    return RuntimeError(ErrorConnectionClosed,
                        QStringLiteral("The connection cannot be used to perform this operation. "
                                       "It is either closed or invalid in this context."),
                        source);
}

void Connection::requireOpen() const
{
    if (!IsOpen())
        throw ClosedError(QStringLiteral("Connection"));
}

void Connection::Close()
{
    if (!IsOpen())
        throw RuntimeError(ErrorObjectClosed,
                           QStringLiteral("Operation is not allowed when the object is closed."),
                           QStringLiteral("Connection"));
    d->drop();
}

bool Connection::IsOpen() const
{
    return d->engine != Engine::None;
}

Connection::Engine Connection::engine() const
{
    return d->engine;
}

QString Connection::ErrorSource() const
{
    return d->source();
}

bool Connection::IsValidOwnerPrefix(const QString& ownerPrefix)
{
    static const QRegularExpression identifierAndDot(
        QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\.\\z"));
    return ownerPrefix.isEmpty() || identifierAndDot.match(ownerPrefix).hasMatch();
}

bool Connection::SetOwnerPrefix(const QString& ownerPrefix)
{
    if (!IsValidOwnerPrefix(ownerPrefix)) {
        d->fail(DriverErrors::layerError(
            QStringLiteral("Owner prefix \"%1\" is not a name followed by a dot").arg(ownerPrefix),
            ProviderError));
        return false;
    }
    d->ownerPrefix = ownerPrefix;
    d->keptQueries.clear(); // kept under the texts the old prefix gave
    d->guardRolesKnown = false;
    return !IsOpen() || d->applySearchPath();
}

QString Connection::OwnerPrefix() const
{
    return d->ownerPrefix;
}

QString Connection::AdaptSql(const QString& sql) const
{
    if (d->engine != Engine::SQLite)
        return SqlScanner::nullBlankComparisons(sql, u"fiscalyear", dialect());
    return SqlScanner::removeQualifier(sql, d->schema());
}

std::optional<int> Connection::Execute(const QString& sql, const QVariantList& params)
{
    requireOpen();
    if (d->transactionFailed) {
        d->fail(FailedTransactionError());
        return std::nullopt;
    }
    if (!Admits(sql, params))
        return std::nullopt;
    if (!d->applyTimeout())
        return std::nullopt;
    QSqlQuery query(d->database());
    query.setForwardOnly(true);
    bool ran = false;
    if (params.isEmpty()) {
        ran = query.exec(AdaptSql(sql));
    } else if (query.prepare(AdaptSql(sql))) {
        for (const QVariant& value : params)
            query.addBindValue(BindableValue(value));
        ran = query.exec();
    }
    if (!ran) {
        d->failWith(query.lastError());
        d->statementFailed();
        return std::nullopt;
    }
    return query.isSelect() ? -1 : query.numRowsAffected();
}

ReadStatement* Connection::KeptQuery(const QString& sql)
{
    requireOpen();
    if (d->engine != Engine::SQLite)
        return nullptr;
    if (const auto kept = d->keptQueries.constFind(sql); kept != d->keptQueries.cend())
        return kept->get();
    // Templates read in a few dozen shapes; a bound keeps one-off texts from
    // piling up.
    constexpr qsizetype MaxKeptQueries = 128;
    if (d->keptQueries.size() >= MaxKeptQueries)
        d->keptQueries.clear();
    std::shared_ptr<ReadStatement> statement =
        ReadStatement::prepare(sqliteHandle(d->database()), AdaptSql(sql));
    if (!statement)
        return nullptr;
    d->keptQueries.insert(sql, statement);
    return statement.get();
}

DbError Connection::FailedTransactionError()
{
    return DriverErrors::layerError(
        QStringLiteral("A statement of the open transaction failed, so the transaction failed: "
                       "roll it back before anything else runs on this connection"),
        ProviderError);
}

bool Connection::Admits(const QString& sql, const QVariantList& params)
{
    QString what = TextFault(sql);
    if (!what.isEmpty())
        what = QStringLiteral("The statement holds ") + what;
    for (qsizetype i = 0; what.isEmpty() && i < params.size(); ++i) {
        const QString fault = ValueFault(params[i]);
        if (!fault.isEmpty())
            what = QStringLiteral("Value %1 of the statement holds ").arg(i + 1) + fault;
    }
    if (what.isEmpty())
        return true;
    d->fail(InvalidTextError(what));
    d->statementFailed();
    return false;
}

DbError Connection::InvalidTextError(const QString& what)
{
    return DriverErrors::layerError(
        what + QStringLiteral(", which no text sent to the database may hold"), InvalidArgument);
}

bool Connection::BeginTrans()
{
    requireOpen();
    // A failed transaction is over: what the engine still holds of it goes.
    if (d->transactionFailed && !d->rollback())
        return false;
    if (d->inTransaction) {
        d->fail(DriverErrors::layerError(
            QStringLiteral("A transaction is already open on this connection"), ProviderError));
        return false;
    }
    if (!d->applyTimeout())
        return false;
    // SQLite: take the write lock at once, so that a second writer waits
    // for it through the busy timeout instead of failing at its first write.
    if (d->engine == Engine::SQLite) {
        if (!d->run(QStringLiteral("BEGIN IMMEDIATE")))
            return false;
    } else if (QSqlDatabase db = d->database(); !db.transaction()) {
        d->failWith(db.lastError());
        return false;
    }
    d->inTransaction = true;
    d->transactionFailed = false;
    d->abandoned = false;
    return true;
}

bool Connection::CommitTrans()
{
    requireOpen();
    if (!d->inTransaction) {
        d->fail(DriverErrors::layerError(QStringLiteral("No transaction is open to commit"),
                                         ProviderError));
        return false;
    }
    if (d->transactionFailed) {
        d->fail(FailedTransactionError());
        return false;
    }
    bool committed = false;
    if (d->engine == Engine::SQLite) {
        committed = d->run(QStringLiteral("COMMIT"));
    } else if (QSqlDatabase db = d->database(); !(committed = db.commit())) {
        d->failWith(db.lastError());
    }
    if (!committed) {
        // A commit the engine refused may have ended the transaction (a full
        // disk): only a rollback follows.
        d->transactionFailed = true;
        return false;
    }
    d->inTransaction = false;
    d->endPendingGuardedCall();
    d->timeoutSetInTransaction = false;
    return true;
}

bool Connection::RollbackTrans()
{
    requireOpen();
    if (!d->inTransaction) {
        d->fail(DriverErrors::layerError(QStringLiteral("No transaction is open to roll back"),
                                         ProviderError));
        return false;
    }
    return d->rollback();
}

void Connection::AbandonTransaction()
{
    if (!IsOpen() || !d->inTransaction)
        return;
    // The errors are what the caller reports next, not the rollback's.
    const QList<DbError> kept = d->errors;
    if (!d->abandoned) {
        if (d->engine == Engine::SQLite) {
            if (d->engineInTransaction())
                d->run(QStringLiteral("ROLLBACK"));
            d->restoreFile();
        } else {
            d->database().rollback();
        }
        d->abandoned = true;
    }
    d->transactionFailed = true;
    d->errors = kept;
}

bool Connection::InTransaction() const
{
    return d->inTransaction;
}

bool Connection::TransactionFailed() const
{
    return d->transactionFailed;
}

void Connection::SetCommandTimeout(int seconds)
{
    // Milliseconds of the engines must fit an int.
    d->commandTimeout = qBound(0, seconds, std::numeric_limits<int>::max() / 1000);
    // Every statement from now on, whichever way it runs; a setting the
    // engine refuses now is tried again before the next Execute.
    if (IsOpen()) {
        const QList<DbError> kept = d->errors;
        d->applyTimeout();
        d->errors = kept;
    }
}

int Connection::CommandTimeout() const
{
    return d->commandTimeout;
}

void Connection::SetCancelCheck(std::function<bool()> check)
{
    d->cancelCheck = std::move(check);
}

bool Connection::RunPrepared(QSqlQuery& query)
{
    return d->exec(query);
}

const QList<DbError>& Connection::Errors() const
{
    return d->errors;
}

void Connection::ClearErrors()
{
    d->errors.clear();
}

void Connection::SetErrors(const QList<DbError>& errors)
{
    d->errors = errors;
}

void Connection::StatementFailed(const QList<DbError>& errors)
{
    d->setErrors(errors);
    d->statementFailed();
}

bool Connection::Savepoint(const QString& name)
{
    return Execute(QStringLiteral("SAVEPOINT ") + name).has_value();
}

bool Connection::ReleaseSavepoint(const QString& name)
{
    return Execute(QStringLiteral("RELEASE SAVEPOINT ") + name).has_value();
}

bool Connection::RollbackToSavepoint(const QString& name)
{
    requireOpen();
    const QList<DbError> errors = d->errors;
    const bool undone = d->engineInTransaction() &&
                        d->run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name) &&
                        d->run(QStringLiteral("RELEASE SAVEPOINT ") + name);
    if (undone)
        d->transactionFailed = false;
    d->errors = errors;
    d->restoreTimeout();
    return undone;
}

SqlScanner::Dialect Connection::dialect() const
{
    return d->engine == Engine::PostgreSQL ? SqlScanner::Dialect::PostgreSQL
                                           : SqlScanner::Dialect::SQLite;
}

bool Connection::runUnderAuthorizer(Guard guard, const QStringList& writableTables,
                                    const std::function<bool()>& work)
{
    if (d->engine != Engine::SQLite)
        return work();
    sqlite3* handle = sqliteHandle(d->database());
    // The limits change a setting by a PRAGMA, which the authorizer would
    // refuse: they are set before it and restored after it is gone.
    const SqliteStepLimits limits(handle);
    if (!limits.tempStoreInMemory()) {
        d->fail(SqliteStepLimits::tempStoreError());
        d->statementFailed();
        return false;
    }
    // A write may add only so much to the database; a read adds nothing.
    std::optional<SqliteGrowthBound> growth;
    if (guard == Guard::WriteRows && !growth.emplace(handle).holds()) {
        d->fail(SqliteGrowthBound::notSetError());
        d->statementFailed();
        return false;
    }
    SqliteGuard rules(guard, writableTables);
    sqlite3_set_authorizer(handle, &SqliteGuard::authorize, &rules);
    d->growthBounded = growth.has_value();
    d->statementTimer.setCancelCheck(d->cancelCheck);
    // Before the limits are put back, by statements that must run whatever
    // the user pressed meanwhile.
    struct Remove
    {
        Impl& self;
        sqlite3* handle;
        ~Remove()
        {
            self.statementTimer.setCancelCheck({});
            self.growthBounded = false;
            sqlite3_set_authorizer(handle, nullptr, nullptr);
        }
    } remove{*d, handle};
    return work();
}

QString Connection::TablesOwner()
{
    if (d->engine != Engine::PostgreSQL || !IsOpen())
        return {};
    if (d->guardRoles && !d->guardRoles->schemaOwner.isEmpty())
        return d->guardRoles->schemaOwner;
    // The schema by its name: a login without the right to use it does not
    // find it on its search path.
    QSqlQuery query(d->database());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral(
            "SELECT pg_catalog.pg_get_userbyid(n.nspowner) FROM pg_catalog.pg_namespace AS n "
            "WHERE n.nspname = pg_catalog.lower(?)")))
        return {};
    query.addBindValue(d->schema());
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

void Connection::ReadGuardAgain()
{
    d->guardReadDue = true;
}

bool Connection::ReadGuarded(const QString& sql, const QVariantList& params,
                             const std::function<bool(const QString&, const QVariantList&)>& open,
                             const ReadBound& bound)
{
    requireOpen();
    if (!Admits(sql, params))
        return false;
    if (d->engine != Engine::PostgreSQL)
        return runUnderAuthorizer(Guard::Read, {}, [&] { return open(sql, params); });
    if (!d->requireGuard(*this))
        return false;
    return d->readThroughGuard(sql, params, open, bound);
}

std::optional<int> Connection::ExecuteGuarded(const QStringList& writableTables, const QString& sql,
                                              const QVariantList& params)
{
    requireOpen();
    if (!Admits(sql, params))
        return std::nullopt;
    if (d->engine != Engine::PostgreSQL)
        return executeUnderAuthorizer(writableTables, sql, params);
    if (!d->requireGuard(*this))
        return std::nullopt;
    return d->writeThroughGuard(sql, params);
}

std::optional<int> Connection::executeUnderAuthorizer(const QStringList& writableTables,
                                                      const QString& sql,
                                                      const QVariantList& params)
{
    // In a savepoint of its own, in the caller's transaction or outside
    // one, so that the element values it stored can be read back and what
    // it did undone when one holds too long a number.
    const QString savepoint = QStringLiteral("wexo_template_write");
    if (!Savepoint(savepoint))
        return std::nullopt;
    std::optional<int> changed;
    QString past;
    {
        const SqliteElementCheck elements(SqliteHandle());
        runUnderAuthorizer(Guard::WriteRows, writableTables, [&] {
            changed = Execute(sql, params);
            return changed.has_value();
        });
        if (changed)
            past = elements.firstPast();
    }
    if (changed && past.isEmpty() && ReleaseSavepoint(savepoint))
        return changed;
    if (!past.isEmpty())
        d->fail(DriverErrors::layerError(past, SQLITE_CONSTRAINT_CHECK));
    RollbackToSavepoint(savepoint);
    // As every statement that fails inside a transaction.
    d->statementFailed();
    return std::nullopt;
}

QSqlDatabase Connection::database() const
{
    return d->database();
}

sqlite3* Connection::SqliteHandle() const
{
    return d->engine == Engine::SQLite ? sqliteHandle(d->database()) : nullptr;
}

} // namespace wexo::db
