#include "DatabaseCreator.h"

#include "DatabaseSchema.h"
#include "SampleData.h"
#include "platform/base/Currency.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/CreateDbCommand.h"
#include "platform/db/GuardRoles.h"
#include "platform/db/LoginRoles.h"
#include "platform/db/OdbcDataSources.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <optional>

namespace wexo::schema {

namespace {

const QString kSource = QStringLiteral("DatabaseCreator");

SqlDialect dialectOf(const db::Connection& connection)
{
    switch (connection.engine()) {
    case db::Connection::Engine::SQLite:
        return SqlDialect::SQLite;
    case db::Connection::Engine::PostgreSQL:
        return SqlDialect::PostgreSQL;
    default:
        throw RuntimeError(
            -1, QStringLiteral("Only SQLite and PostgreSQL databases can be created"), kSource);
    }
}

QStringList dropStatements(SqlDialect dialect, const SchemaOptions& options)
{
    QStringList statements;
    for (const TableDefinition& t : DatabaseSchema::tables())
        statements.append(
            QStringLiteral("DROP TABLE IF EXISTS %1%2").arg(options.ownerPrefix, t.name));
    if (dialect == SqlDialect::PostgreSQL) {
        statements.append(QStringLiteral("DROP OPERATOR IF EXISTS %1~~ (integer, text)")
                              .arg(options.ownerPrefix));
        statements.append(QStringLiteral("DROP OPERATOR IF EXISTS %1!~~ (integer, text)")
                              .arg(options.ownerPrefix));
    }
    return statements;
}

// Amounts go in as the double nearest their exact value: both engines store
// that as the four-decimal amount it stands for.
QVariantList bindable(const SampleTable& sample, const QVariantList& row)
{
    const TableDefinition* table = DatabaseSchema::table(sample.table);
    QVariantList values = row;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!values[i].isNull() && table->column(sample.columns[i])->type == ColumnType::Amount)
            values[i] = Currency::parse(values[i].toString()).toDouble();
    }
    return values;
}

// Rows per INSERT statement: a database is made for every test, and the
// catalogue alone has thousands of rows.
constexpr qsizetype RowsPerInsert = 50;

bool insertSamples(db::Connection& connection, const SchemaOptions& options, SampleData::Set set)
{
    for (const SampleTable& sample : SampleData::load(options.formFiscalYear, set)) {
        QStringList markers;
        markers.fill(QStringLiteral("?"), sample.columns.size());
        const QString row =
            QLatin1Char('(') + markers.join(QStringLiteral(", ")) + QLatin1Char(')');
        for (qsizetype first = 0; first < sample.rows.size(); first += RowsPerInsert) {
            const qsizetype count = std::min(RowsPerInsert, sample.rows.size() - first);
            QStringList rows;
            rows.fill(row, count);
            const QString insert = QStringLiteral("INSERT INTO %1%2 (%3) VALUES %4")
                                       .arg(options.ownerPrefix, sample.table,
                                            sample.columns.join(QStringLiteral(", ")),
                                            rows.join(QStringLiteral(", ")));
            QVariantList values;
            for (qsizetype i = first; i < first + count; ++i)
                values += bindable(sample, sample.rows[i]);
            if (!connection.Execute(insert, values))
                return false;
        }
    }
    return true;
}

bool runAll(db::Connection& connection, const QStringList& statements)
{
    for (const QString& statement : statements) {
        if (!connection.Execute(statement))
            return false;
    }
    return true;
}

// What the session's login may do with roles, and whether the roles' part
// of the set-up is done already.
struct RoleRights
{
    QString login;
    bool superuser = false;
    bool createRole = false;
    bool rolesDone = false;
};

std::optional<RoleRights> roleRights(const db::Connection& connection, const db::GuardRoles& roles)
{
    QSqlQuery query(connection.database());
    if (!query.prepare(QStringLiteral("SELECT r.rolname, r.rolsuper, r.rolcreaterole, (%1) FROM "
                                      "pg_catalog.pg_roles AS r WHERE r.rolname = CURRENT_USER")
                           .arg(db::GuardRoles::roleStatementsDoneQuery())))
        return std::nullopt;
    for (const QString& value : {roles.reader, roles.writer, roles.program, roles.schemaOwner,
                                 roles.reader, roles.writer, roles.schemaOwner})
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return RoleRights{query.value(0).toString(), query.value(1).toBool(), query.value(2).toBool(),
                      query.value(3).toBool()};
}

// The roles, their rights on the tables of the prefix, their functions and
// the owner's membership, inside the caller's transaction. The roles are
// made, and lent to the owner for making the functions theirs, by a login
// that may create roles, on behalf of the login that owns the tables when it
// is another one; the rest is the owner's (a superuser does it as the
// owner), which gives the lent roles up again. No login holds them between
// two runs, so an owner that may not create roles needs that login's part
// each time. What is left to another login is not done.
std::optional<DatabaseCreator::GuardStep> grantGuardRoles(db::Connection& connection,
                                                          const SchemaOptions& options)
{
    // By the catalog alone: a role administrator may use nothing in the
    // schema.
    const std::optional<db::LoginRoles> login = db::LoginRoles::of(connection);
    if (!login) {
        connection.SetErrors({db::DbError{
            -1, QStringLiteral("The server did not say which roles the database has"), kSource}});
        return std::nullopt;
    }
    const db::GuardRoles* roles = &login->roles;
    const std::optional<RoleRights> rights = roleRights(connection, *roles);
    if (!rights) {
        connection.SetErrors({db::DbError{
            -1, QStringLiteral("The server did not say what the login may do with roles"),
            kSource}});
        return std::nullopt;
    }
    const bool owner = rights->login == roles->schemaOwner;
    const bool mayMakeRoles = rights->superuser || rights->createRole;
    if (!owner && !mayMakeRoles)
        return DatabaseCreator::GuardStep::OwnersOnly;
    if (!rights->rolesDone) {
        if (owner && !mayMakeRoles)
            return DatabaseCreator::GuardStep::RolesWanted;
        if (!runAll(connection, roles->roleStatements(roles->schemaOwner)))
            return std::nullopt;
    }
    // The rest is the owner's, which only a superuser does in its place.
    if (!owner && !rights->superuser)
        return DatabaseCreator::GuardStep::OwnerWanted;
    QStringList tables;
    for (const TableDefinition& table : DatabaseSchema::tables())
        tables.append(options.ownerPrefix + table.name);
    QStringList statements = roles->setUpStatements(tables);
    // What a superuser makes is made as the owner, as the owner would.
    if (!owner && rights->superuser)
        statements.prepend(db::GuardRoles::asLoginStatement(roles->schemaOwner));
    if (!runAll(connection, statements))
        return std::nullopt;
    return DatabaseCreator::GuardStep::Done;
}

// Runs work in a transaction of its own: committed when work succeeds, else
// rolled back with work's errors kept.
bool inTransaction(db::Connection& connection, const std::function<bool()>& work)
{
    if (!connection.BeginTrans())
        return false;
    if (!work()) {
        const QList<db::DbError> errors = connection.Errors();
        connection.RollbackTrans();
        connection.SetErrors(errors);
        return false;
    }
    return connection.CommitTrans();
}

// Whether the server has no role of that name; false when it cannot say.
bool isMissingLogin(const db::Connection& connection, const QString& login)
{
    QSqlQuery query(connection.database());
    if (!query.prepare(QStringLiteral("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ?")))
        return false;
    query.addBindValue(login);
    return query.exec() && !query.next();
}

// The program's tables in the schema of the prefix as the catalog lists
// them, which every login may read: a login given no right on the schema
// learns that they are there, and whose they are, rather than failing to
// make them anew.
QStringList catalogTables(const db::Connection& connection, const QString& ownerPrefix)
{
    QSqlQuery query(connection.database());
    if (!query.prepare(QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class AS c JOIN "
                                      "pg_catalog.pg_namespace AS n ON n.oid = c.relnamespace "
                                      "WHERE n.nspname = (%1) AND c.relkind IN ('r', 'p')")
                           .arg(db::GuardRoles::schemaQuery(ownerPrefix))))
        return {};
    if (!ownerPrefix.isEmpty())
        query.addBindValue(ownerPrefix.chopped(1));
    QStringList listed;
    if (!query.exec())
        return {};
    while (query.next())
        listed.append(query.value(0).toString());
    QStringList existing;
    for (const TableDefinition& table : DatabaseSchema::tables()) {
        if (listed.contains(table.name, Qt::CaseInsensitive))
            existing.append(table.name);
    }
    return existing;
}

// The createuser command that makes a login on the data source's server:
// its host and port as the data source names them (a client's defaults are
// another server's), as the server's superuser.
QString createUserCommand(const db::Connection& connection, const QString& login)
{
    const QString source = connection.database().databaseName();
    QStringList words{QStringLiteral("createuser")};
    for (const auto& [key, option] :
         {std::pair{QStringLiteral("Servername"), QStringLiteral("--host")},
          std::pair{QStringLiteral("Port"), QStringLiteral("--port")}}) {
        const QString value = db::OdbcDataSources::setting(source, key);
        if (!value.isEmpty())
            words.append({option, db::CreateDbCommand::shellWord(value)});
    }
    // As the superuser that made the server, whatever account runs it.
    QSqlQuery query(connection.database());
    if (query.exec(QStringLiteral("SELECT pg_catalog.pg_get_userbyid(10)")) && query.next())
        words.append({QStringLiteral("--username"),
                      db::CreateDbCommand::shellWord(query.value(0).toString())});
    words.append({QStringLiteral("--login"), QStringLiteral("--pwprompt"),
                  db::CreateDbCommand::shellWord(login)});
    return words.join(u' ');
}

QString firstError(const db::Connection& connection)
{
    return connection.Errors().isEmpty() ? QString() : connection.Errors().first().description;
}

} // namespace

bool DatabaseCreator::Create(db::Connection& connection, const SchemaOptions& options, bool replace,
                             GuardStep* guardStep)
{
    const SqlDialect dialect = dialectOf(connection);
    const QStringList statements = DatabaseSchema::createStatements(dialect, options);
    const auto guard = [&] {
        if (dialect != SqlDialect::PostgreSQL)
            return true;
        const std::optional<GuardStep> step = grantGuardRoles(connection, options);
        if (step && *step != GuardStep::Done && !guardStep)
            connection.SetErrors({db::DbError{
                -1, QStringLiteral("The login may not create the roles of the tables"), kSource}});
        if (step && guardStep)
            *guardStep = *step;
        return step && (*step == GuardStep::Done || guardStep);
    };
    return inTransaction(connection, [&] {
        return (!replace || runAll(connection, dropStatements(dialect, options))) &&
               runAll(connection, statements) && guard() &&
               (!options.sampleRows ||
                insertSamples(connection, options, SampleData::Set::Reference)) &&
               (!options.sampleForms || insertSamples(connection, options, SampleData::Set::Forms));
    });
}

QStringList DatabaseCreator::ExistingTables(db::Connection& connection, const QString& ownerPrefix)
{
    if (connection.engine() == db::Connection::Engine::PostgreSQL)
        return catalogTables(connection, ownerPrefix);
    const QList<db::DbError> errors = connection.Errors();
    QStringList existing;
    for (const TableDefinition& table : DatabaseSchema::tables()) {
        if (connection.Execute(
                QStringLiteral("SELECT 1 FROM %1%2 WHERE 1 = 0").arg(ownerPrefix, table.name)))
            existing.append(table.name);
    }
    // A table that is missing is no failure of the caller's.
    connection.SetErrors(errors);
    return existing;
}

std::optional<DatabaseCreator::GuardStep>
DatabaseCreator::AddGuardRoles(db::Connection& connection, const SchemaOptions& options)
{
    std::optional<GuardStep> step;
    const bool done = inTransaction(connection, [&] {
        step = grantGuardRoles(connection, options);
        return step.has_value();
    });
    return done ? step : std::nullopt;
}

bool DatabaseCreator::GrantProgramRole(db::Connection& connection, const QString& login)
{
    // The roles by name and membership only: a grant needs no right on the
    // schema of the tables, which a login that may create roles but was
    // given nothing there lacks.
    const std::optional<db::LoginRoles> session = db::LoginRoles::of(connection);
    if (!session) {
        connection.SetErrors({db::DbError{
            -1, QStringLiteral("The server did not say which roles the database has"), kSource}});
        return false;
    }
    const db::GuardRoles* roles = &session->roles;
    if (!roles->existing.contains(roles->program)) {
        connection.SetErrors({db::DbError{
            -1,
            QStringLiteral("The database has no role %1 yet: the login that owns its tables "
                           "makes it with %2 first")
                .arg(roles->program, db::CreateDbCommand::line(connection,
                                                               roles->schemaOwner.isEmpty()
                                                                   ? QStringLiteral("OWNER")
                                                                   : roles->schemaOwner,
                                                               {QStringLiteral("--roles")})),
            kSource}});
        return false;
    }
    if (isMissingLogin(connection, login)) {
        connection.SetErrors({db::DbError{
            -1,
            QStringLiteral("There is no login %1 on the server. An administrator of the server "
                           "creates it first, with %2, which asks for the new login's password "
                           "and sends the server only its hash, or in psql with CREATE ROLE %3 "
                           "LOGIN; and then \\password %3 (a password written into a statement "
                           "reaches the server's log in clear where it logs statements); then "
                           "run this command again")
                .arg(login, createUserCommand(connection, login),
                     u'"' + QString(login).replace(u'"', QStringLiteral("\"\"")) + u'"'),
            kSource}});
        return false;
    }
    return connection.Execute(roles->grantStatement(login)).has_value();
}

std::optional<bool> DatabaseCreator::MayGrantProgramRole(db::Connection& connection)
{
    const std::optional<db::LoginRoles> session = db::LoginRoles::of(connection);
    if (!session || !session->roles.existing.contains(session->roles.program))
        return std::nullopt;
    QSqlQuery query(connection.database());
    if (!query.prepare(
            QStringLiteral("SELECT r.rolsuper OR (r.rolcreaterole AND "
                           "pg_catalog.current_setting('server_version_num')::int < 160000) OR "
                           "pg_catalog.pg_has_role(r.oid, ?, 'MEMBER WITH ADMIN OPTION') FROM "
                           "pg_catalog.pg_roles AS r WHERE r.rolname = CURRENT_USER")))
        return std::nullopt;
    query.addBindValue(session->roles.program);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toBool();
}

std::shared_ptr<db::Connection> DatabaseCreator::CreateSqliteFile(const QString& path,
                                                                  const SchemaOptions& options)
{
    DatabaseSchema::schemaName(options.ownerPrefix); // refuses a malformed prefix first
    if (QFileInfo::exists(path))
        throw RuntimeError(-1, QStringLiteral("%1 exists already").arg(path), kSource);
    std::shared_ptr<db::Connection> connection = db::Connection::Create();
    if (!connection->OpenSqliteFile(path, true) ||
        !connection->SetOwnerPrefix(options.ownerPrefix)) {
        throw RuntimeError(
            -1, QStringLiteral("Cannot create %1: %2").arg(path, firstError(*connection)), kSource);
    }
    if (!Create(*connection, options)) {
        const QString error = firstError(*connection);
        connection->Close();
        QFile::remove(path);
        throw RuntimeError(-1, QStringLiteral("Cannot create %1: %2").arg(path, error), kSource);
    }
    return connection;
}

std::shared_ptr<db::Connection> DatabaseCreator::CreateEmbedded(const QString& dataSourceName,
                                                                const SchemaOptions& options,
                                                                bool replace)
{
    const QString path = db::Connection::EmbeddedDatabasePath(dataSourceName);
    if (path.isEmpty()) {
        throw RuntimeError(
            -1, QStringLiteral("\"%1\" cannot name a database file").arg(dataSourceName), kSource);
    }
    if (replace && QFileInfo::exists(path) && !QFile::remove(path))
        throw RuntimeError(-1, QStringLiteral("Cannot replace %1").arg(path), kSource);
    return CreateSqliteFile(path, options);
}

} // namespace wexo::schema
