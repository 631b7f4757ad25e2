// wexo-createdb: creates the database a data source name stands for.
//
// A name that unixODBC knows is an ODBC data source: the tables are created
// in the schema of the owner prefix there (the login's password comes from
// the environment variable WEXO_DB_PASSWORD, else, when the server asks for
// one, from the terminal without showing it; never from the command line).
// Any other name is the embedded SQLite database the program opens for
// "Data Source=NAME".
//
// On PostgreSQL it also makes the two roles template statements run under,
// the functions they run through, and the program's role that every login
// of the program needs, which it grants to the login; with --roles it adds
// them to a database made before them or by an older version (or makes the
// functions anew) and creates nothing else; --grant LOGIN grants the program's role to another
// login.

#include "AmountCheck.h"
#include "DatabaseCreator.h"
#include "DatabaseSchema.h"
#include "TerminalSecret.h"
#include "platform/base/ElementNumber.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/CreateDbCommand.h"
#include "platform/db/ElementNumberBound.h"
#include "platform/db/GuardRoles.h"
#include "platform/db/LoginRoles.h"
#include "platform/db/OdbcDataSources.h"
#include "platform/db/WriteTextBound.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <optional>
#include <string>
#include <unistd.h>

using namespace wexo;

namespace {

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

QString errorText(const db::Connection& connection)
{
    QStringList lines;
    for (const db::DbError& e : connection.Errors())
        lines.append(
            QStringLiteral("Error #%1 %2 (Source: %3)").arg(e.number).arg(e.description, e.source));
    return lines.join(u'\n');
}

// The login the connection runs as, as the server names it (also when the
// command was given no --user and logged in as the system user).
QString sessionLogin(const db::Connection& connection, const QString& user)
{
    const std::optional<db::LoginRoles> login = db::LoginRoles::of(connection);
    return login ? login->login : user;
}

// Tells the administrator which role other logins of the database need, and
// which login holds it: the one that owns the tables, which may grant it on
// (also when a superuser ran the command, which holds no role of the
// program).
void reportGuardRoles(db::Connection& connection, const QString& user)
{
    if (connection.engine() != db::Connection::Engine::PostgreSQL)
        return;
    const std::optional<db::GuardRoles> roles = db::GuardRoles::of(connection);
    if (!roles)
        return;
    const QString login = sessionLogin(connection, user);
    const QString holder = roles->schemaOwner.isEmpty() ? login : roles->schemaOwner;
    QTextStream(stdout) << "Every login of the program needs the role " << roles->program
                        << " (the program's rights on its tables, and the right to run "
                        << "template statements through the functions of the roles "
                        << roles->reader << " and " << roles->writer << ", which no login holds); "
                        << holder
                        << (holder == login ? QStringLiteral(", this login,")
                                            : QStringLiteral(", the login that owns the tables,"))
                        << " has it. Grant it to another login (LOGIN) with:\n    "
                        << db::CreateDbCommand::line(
                               connection, holder,
                               {QStringLiteral("--grant"), QStringLiteral("LOGIN")})
                        << "\nor in psql: GRANT " << roles->program << " TO LOGIN;" << Qt::endl;
}

// The schema of the tables as every message names it: as the server names
// it (PostgreSQL folds an unquoted prefix to lower case), else by the owner
// prefix.
QString schemaText(db::Connection& connection, const QString& ownerPrefix)
{
    // By name, as the server reads the prefix: a login given no right on
    // the schema learns its name too.
    if (const std::optional<db::LoginRoles> login = db::LoginRoles::of(connection);
        login && !login->roles.schema.isEmpty())
        return QStringLiteral("the schema ") + login->roles.schema;
    return ownerPrefix.isEmpty() ? QStringLiteral("the default schema")
                                 : QStringLiteral("the schema ") + ownerPrefix.chopped(1);
}

// The login that owns the tables when it is not the one the command runs
// as; nothing when it is, or the server does not say.
std::optional<QString> otherOwner(const db::Connection& connection)
{
    const std::optional<db::LoginRoles> login = db::LoginRoles::of(connection);
    if (!login || login->roles.schemaOwner.isEmpty() || login->roles.schemaOwner == login->login)
        return std::nullopt;
    return login->roles.schemaOwner;
}

// What the program's role may do on the tables, the tables that allow the
// same written together: "SELECT, INSERT on A, B; SELECT on C".
QString programRightsText()
{
    QList<std::pair<QString, QStringList>> groups;
    for (const schema::TableDefinition& table : schema::DatabaseSchema::tables()) {
        const QString rights = db::GuardRoles::programRights(table.name).join(QStringLiteral(", "));
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&](const auto& each) { return each.first == rights; });
        if (group == groups.end())
            groups.append({rights, {table.name}});
        else
            group->second.append(table.name);
    }
    QStringList parts;
    for (const auto& [rights, tables] : groups)
        parts.append(rights + QStringLiteral(" on ") + tables.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral("; "));
}

// Says what --roles made and changed: the roles it made or found, the
// functions it made anew, who may create temporary objects, the rights on
// the tables, the logins that lost rights they held without the program's
// role (taken), and the program's role of the login.
void reportRolesMade(const db::Connection& connection, const std::optional<db::LoginRoles>& before,
                     const QStringList& taken)
{
    const std::optional<db::LoginRoles> after = db::LoginRoles::of(connection);
    if (!after)
        return;
    const db::GuardRoles& roles = after->roles;
    QStringList made;
    QStringList found;
    for (const QString& role : {roles.program, roles.reader, roles.writer})
        (before && before->roles.existing.contains(role) ? found : made).append(role);
    QTextStream out(stdout);
    out << "The roles of the database " << roles.database << " for the tables of the schema "
        << roles.schema << ":\n";
    if (!made.isEmpty())
        out << "    made " << made.join(QStringLiteral(", ")) << "\n";
    if (!found.isEmpty())
        out << "    " << found.join(QStringLiteral(", ")) << (found.size() == 1 ? " was" : " were")
            << " there already: " << (found.size() == 1 ? "its" : "their")
            << " rights on the tables were set again\n";
    out << "    made anew the functions template statements run through: " << roles.readFunction()
        << " (owned by " << roles.reader << ") and " << roles.writeFunction() << " (owned by "
        << roles.writer << ")\n"
        << "    made anew the trigger " << db::WriteTextBound::TriggerName() << " on "
        << db::GuardRoles::writableTables().join(QStringLiteral(" and "))
        << ", which refuses a text longer than "
        << QLocale(QLocale::English, QLocale::UnitedStates).toString(db::WriteTextBound::Length)
        << " characters that " << roles.writer << " writes (a template statement)\n"
        << "    made anew the check " << db::ElementNumberBound::ConstraintName() << " on "
        << db::ElementNumberBound::tables().join(QStringLiteral(" and "))
        << ", which refuses an element value holding more than "
        << QLocale(QLocale::English, QLocale::UnitedStates).toString(ElementNumber::Run)
        << " digits and points in a row, an exponent of more than " << ElementNumber::ExponentDigits
        << " digits after a number, or more than "
        << QLocale(QLocale::English, QLocale::UnitedStates).toString(db::ElementNumberBound::Length)
        << " characters, whoever writes it\n"
        << "    " << roles.reader << " and " << roles.writer
        << " may not create temporary objects in " << roles.database << ", " << roles.program
        << " may\n"
        << "    no role holds " << roles.reader << " or " << roles.writer << "; " << roles.program
        << " may call the two functions\n"
        << "    set the rights on the tables anew: " << roles.program << " may "
        << programRightsText() << "; no other role but their owner has any right on them\n";
    QStringList others;
    for (const QString& login : taken) {
        if (login != after->login)
            others.append(login);
    }
    if (!others.isEmpty()) {
        out << "    took from " << others.join(QStringLiteral(", "))
            << " the rights on the tables or the roles of template statements "
            << (others.size() == 1 ? "it" : "they")
            << " held without the program's role; grant it to each that works with the tables:\n";
        for (const QString& login : others)
            out << "        "
                << db::CreateDbCommand::line(connection, roles.schemaOwner,
                                             {QStringLiteral("--grant"), login})
                << "\n";
    }
    if (roles.schemaOwner != after->login)
        out << "    " << roles.schemaOwner << ", who owns the tables, holds " << roles.program
            << Qt::endl;
    else if (before && before->held.contains(roles.program))
        out << "    " << after->login << " holds " << roles.program << " already" << Qt::endl;
    else
        out << "    granted " << roles.program << " to " << after->login << Qt::endl;
}

// The login that may make the roles on the owner's behalf on every server:
// the superuser that made the server (a role administrator may run the
// same command in its place); a stand-in word when the server names none.
QString roleAdministrator(const db::Connection& connection)
{
    QSqlQuery query(connection.database());
    if (query.exec(QStringLiteral("SELECT pg_catalog.pg_get_userbyid(10)")) && query.next() &&
        !query.value(0).toString().isEmpty())
        return query.value(0).toString();
    return QStringLiteral("SUPERUSER");
}

// The owner may not create roles: says who makes them, or lends them to it,
// with the command it runs.
void reportRolesWanted(const db::Connection& connection, const QString& owner)
{
    const std::optional<db::LoginRoles> login = db::LoginRoles::of(connection);
    const bool made = login && login->roles.existing.size() == 3;
    QTextStream out(stdout);
    if (made)
        out << "The roles of the tables are there, but the functions that template statements "
            << "run through are made as the roles that own them, " << login->roles.reader << " and "
            << login->roles.writer << ", which no login holds between two runs of --roles "
            << "(the previous version let every login of the program act as them; the run also "
            << "sets the rights on the tables anew). " << owner
            << " may not create roles, so it may not take them for that: the server's "
            << "superuser does it for " << owner;
    else
        out << owner << " may not create roles, so the roles that template statements run under "
            << "and the program's role were not made, and no login can work with the tables "
            << "yet. The server's superuser makes them for " << owner;
    out << " with the command below (a role administrator, a login that may create roles, may "
        << "run it with its own name after --user):\n    "
        << db::CreateDbCommand::line(connection, roleAdministrator(connection),
                                     {QStringLiteral("--roles")})
        << Qt::endl;
}

// A role administrator made the roles: the owner does the rest.
void reportOwnerWanted(const db::Connection& connection)
{
    const std::optional<db::LoginRoles> after = db::LoginRoles::of(connection);
    if (!after)
        return;
    const db::GuardRoles& roles = after->roles;
    QTextStream(stdout) << "The roles of the database " << roles.database
                        << " for the tables of the schema " << roles.schema
                        << " are there: " << roles.program << " (held by " << roles.schemaOwner
                        << ", who owns the tables and may grant it), " << roles.reader << " and "
                        << roles.writer << " (lent to " << roles.schemaOwner
                        << ", who makes the functions theirs and gives them up). The rest is the "
                        << "owner's: " << roles.schemaOwner
                        << " gives the roles their rights and makes the functions with:\n    "
                        << db::CreateDbCommand::line(connection, roles.schemaOwner,
                                                     {QStringLiteral("--roles")})
                        << Qt::endl;
}

// Says why the work on the data source failed; the exit status for it.
int failure(const QString& name, const db::Connection& connection)
{
    err() << "wexo-createdb: " << name << ": " << errorText(connection) << Qt::endl;
    return 1;
}

// Says that the login that owns the tables must run the command, not the
// login it ran as, with the command as the owner runs it.
void tellOwnersToRun(const QString& name, db::Connection& connection, const QString& user,
                     const QString& owner, const QStringList& arguments)
{
    err() << "wexo-createdb: the login that owns the tables of " << name << " in "
          << schemaText(connection, connection.OwnerPrefix()) << " (" << owner
          << ") must run this, not " << sessionLogin(connection, user) << ":\n    "
          << db::CreateDbCommand::line(connection, owner, arguments) << Qt::endl;
}

// Says why --roles or --grant failed. When another login owns the tables,
// that it is that login's to run, with the command as it runs it, comes
// first, and the server's own words after it.
int ownersFailure(const QString& name, db::Connection& connection, const QString& user,
                  const QStringList& arguments)
{
    const QList<db::DbError> errors = connection.Errors();
    const std::optional<QString> owner = otherOwner(connection);
    const QString login = sessionLogin(connection, user);
    if (owner)
        tellOwnersToRun(name, connection, user, *owner, arguments);
    connection.SetErrors(errors);
    if (!owner)
        return failure(name, connection);
    err() << "wexo-createdb: the server refused it to " << login << ": " << errorText(connection)
          << Qt::endl;
    return 1;
}

// A password typed on the terminal, which does not show it; nothing when
// standard input is no terminal or nothing could be read.
std::optional<QString> passwordFromTerminal(const QString& name, const QString& user)
{
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    err() << "Password of " << (user.isEmpty() ? QStringLiteral("the login") : user) << " on "
          << name << ": " << Qt::flush;
    const std::optional<std::string> line = schema::TerminalSecret::readLine();
    err() << Qt::endl;
    if (!line)
        return std::nullopt;
    return QString::fromStdString(*line);
}

// The data source opened with the login of the command line, its tables
// under the owner prefix; null after saying why it did not open. The
// password comes from WEXO_DB_PASSWORD, or, when that is not set and the
// server wants one, from the terminal.
std::shared_ptr<db::Connection> openSource(const QString& name, const QString& user,
                                           const QString& ownerPrefix)
{
    std::shared_ptr<db::Connection> connection = db::Connection::Create();
    const QString source = QStringLiteral("Data Source=") + name;
    if (!connection->SetOwnerPrefix(ownerPrefix)) {
        failure(name, *connection);
        return nullptr;
    }
    const bool given = qEnvironmentVariableIsSet("WEXO_DB_PASSWORD");
    if (connection->Open(source, user, qEnvironmentVariable("WEXO_DB_PASSWORD")))
        return connection;
    if (!given && connection->Errors().value(0).number == db::Connection::LoginRefused) {
        if (const std::optional<QString> typed = passwordFromTerminal(name, user);
            typed && connection->Open(source, user, *typed))
            return connection;
    }
    failure(name, *connection);
    return nullptr;
}

int createInOdbcSource(const QString& name, const QString& user,
                       const schema::SchemaOptions& options, bool replace, bool rolesOnly)
{
    const std::shared_ptr<db::Connection> connection = openSource(name, user, options.ownerPrefix);
    if (!connection)
        return 1;
    if (!rolesOnly && !replace &&
        !schema::DatabaseCreator::ExistingTables(*connection, options.ownerPrefix).isEmpty()) {
        // The commands are the owner's to run: another login may neither
        // make the roles nor grant them.
        const std::optional<QString> owner = otherOwner(*connection);
        const QString runner = owner.value_or(sessionLogin(*connection, user));
        err() << "wexo-createdb: " << name << " has the program's tables in "
              << schemaText(*connection, options.ownerPrefix) << " already, so nothing was made: "
              << db::CreateDbCommand::line(*connection, runner, {QStringLiteral("--roles")})
              << " adds the roles and functions of a database made before them, and "
              << db::CreateDbCommand::line(*connection, runner,
                                           {QStringLiteral("--grant"), QStringLiteral("LOGIN")})
              << " lets another login (LOGIN) work with it";
        if (owner)
            err() << "; the login that owns the tables (" << *owner << ") must run them, not "
                  << sessionLogin(*connection, user);
        err() << Qt::endl;
        return 1;
    }
    using GuardStep = schema::DatabaseCreator::GuardStep;
    if (!rolesOnly) {
        GuardStep step = GuardStep::Done;
        if (!schema::DatabaseCreator::Create(*connection, options, replace, &step))
            return failure(name, *connection);
        QTextStream(stdout) << "Created the tables of " << name << " in "
                            << schemaText(*connection, options.ownerPrefix) << Qt::endl;
        if (step == GuardStep::RolesWanted)
            reportRolesWanted(*connection, sessionLogin(*connection, user));
        else
            reportGuardRoles(*connection, user);
        return 0;
    }
    // What the login held before --roles, to say afterwards what it changed.
    const std::optional<db::LoginRoles> before = db::LoginRoles::of(*connection);
    const QStringList without =
        before ? before->loginsWithoutProgramRole(*connection) : QStringList();
    const std::optional<GuardStep> step =
        schema::DatabaseCreator::AddGuardRoles(*connection, options);
    if (!step)
        return ownersFailure(name, *connection, user, {QStringLiteral("--roles")});
    if (*step == GuardStep::RolesWanted) {
        reportRolesWanted(*connection, sessionLogin(*connection, user));
        return 1;
    }
    // Nothing was sent: the server would have refused every part of it.
    if (*step == GuardStep::OwnersOnly) {
        tellOwnersToRun(name, *connection, user,
                        otherOwner(*connection).value_or(QStringLiteral("OWNER")),
                        {QStringLiteral("--roles")});
        return 1;
    }
    if (*step == GuardStep::OwnerWanted) {
        reportOwnerWanted(*connection);
        return 0;
    }
    reportRolesMade(*connection, before, without);
    reportGuardRoles(*connection, user);
    return 0;
}

int grantInOdbcSource(const QString& name, const QString& user, const QString& ownerPrefix,
                      const QString& login)
{
    const std::shared_ptr<db::Connection> connection = openSource(name, user, ownerPrefix);
    if (!connection)
        return 1;
    // A login that may not grant the role sends nothing the server refuses.
    if (const std::optional<QString> owner = otherOwner(*connection);
        owner && schema::DatabaseCreator::MayGrantProgramRole(*connection) == false) {
        tellOwnersToRun(name, *connection, user, *owner, {QStringLiteral("--grant"), login});
        return 1;
    }
    if (!schema::DatabaseCreator::GrantProgramRole(*connection, login))
        return ownersFailure(name, *connection, user, {QStringLiteral("--grant"), login});
    QTextStream(stdout) << login << " may now work with the tables of " << name << " in "
                        << schemaText(*connection, ownerPrefix) << Qt::endl;
    return 0;
}

// Reports stored amounts that are not numbers within the amount range.
int checkDatabase(const QString& name, const QString& user, const QString& ownerPrefix)
{
    const std::shared_ptr<db::Connection> connection = openSource(name, user, ownerPrefix);
    if (!connection)
        return 1;
    const QStringList findings = schema::AmountCheck::Run(connection);
    for (const QString& line : findings)
        QTextStream(stdout) << line << Qt::endl;
    if (findings.isEmpty())
        QTextStream(stdout) << "All stored amounts of " << name << " are numbers" << Qt::endl;
    return findings.isEmpty() ? 0 : 3;
}

// Why a name is no ODBC data source: what unixODBC knows, and where it
// looked.
QString unknownToOdbc(const QString& name)
{
    const QStringList known = db::OdbcDataSources::names();
    return QStringLiteral("%1 is no ODBC data source that unixODBC knows (it knows %2; it looked "
                          "in %3)")
        .arg(name, known.isEmpty() ? QStringLiteral("none") : known.join(QStringLiteral(", ")),
             db::OdbcDataSources::files().join(QStringLiteral(" and ")));
}

int createEmbedded(const QString& name, const schema::SchemaOptions& options, bool replace)
{
    schema::DatabaseCreator::CreateEmbedded(name, options, replace);
    QTextStream(stdout) << "Created the embedded database of " << name
                        << " on this computer, which the program opens for Data Source=" << name
                        << ": " << db::Connection::EmbeddedDatabasePath(name) << ". "
                        << unknownToOdbc(name) << "." << Qt::endl;
    return 0;
}

// Options given that only a database on a server takes, as typed.
QStringList serverOptionsGiven(const QCommandLineParser& parser,
                               const QList<QCommandLineOption>& serverOnly)
{
    QStringList given;
    for (const QCommandLineOption& option : serverOnly) {
        if (parser.isSet(option))
            given.append(QStringLiteral("--") + option.names().first());
    }
    return given;
}

// The ODBC driver warns of each statement that failed; the command says
// what failed itself, in its place among its own messages.
QtMessageHandler defaultHandler = nullptr;

void withoutDriverWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && (text.startsWith(QLatin1String("QODBCResult::")) ||
                                 text.startsWith(QLatin1String("QODBCDriver::"))))
        return;
    defaultHandler(type, context, text);
}

} // namespace

int main(int argc, char* argv[])
{
    defaultHandler = qInstallMessageHandler(withoutDriverWarnings);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("wexo-createdb"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates the database of a data source name: the embedded SQLite file, "
                       "or the tables in an ODBC data source."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("name"), QStringLiteral("Data source name"));
    const QCommandLineOption owner(QStringLiteral("owner"),
                                   QStringLiteral("Owner prefix (default WEXO.)"),
                                   QStringLiteral("prefix"), QStringLiteral("WEXO."));
    const QCommandLineOption noOwner(QStringLiteral("no-owner"),
                                     QStringLiteral("Create the tables without an owner prefix"));
    const QCommandLineOption noSample(
        QStringLiteral("no-sample"),
        QStringLiteral("Leave out the sample reference rows and the sample forms' rows"));
    const QCommandLineOption noFormYear(
        QStringLiteral("no-form-fiscal-year"),
        QStringLiteral("Create FORM, FORMDEPENDENCY and TRC without the fiscal-year column"));
    const QCommandLineOption replace(
        QStringLiteral("replace"),
        QStringLiteral("Replace an existing database (its data is lost)"));
    const QCommandLineOption ifMissing(
        QStringLiteral("if-missing"),
        QStringLiteral("Create the embedded database only when it does not exist yet; leave an "
                       "ODBC data source alone"));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("Login of an ODBC data source"),
                                  QStringLiteral("user"));
    const QCommandLineOption check(
        QStringLiteral("check"),
        QStringLiteral("Create nothing: report stored amounts that are not numbers within the "
                       "amount range (exit status 3 when there are any)"));
    const QCommandLineOption roles(
        QStringLiteral("roles"),
        QStringLiteral("PostgreSQL: add the roles template statements run under and the "
                       "functions they run through to a database made without them or by an "
                       "older version (or make them anew), take the right to create temporary "
                       "objects from every role but the program's, and grant the program's role "
                       "to the login; create nothing else"));
    const QCommandLineOption grant(
        QStringLiteral("grant"),
        QStringLiteral("PostgreSQL: grant the program's role of the database, all a login needs "
                       "to work with it, to another login; create nothing"),
        QStringLiteral("login"));
    parser.addOptions(
        {owner, noOwner, noSample, noFormYear, replace, ifMissing, user, check, roles, grant});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const QString name = parser.positionalArguments().first();
    schema::SchemaOptions options;
    options.ownerPrefix = parser.isSet(noOwner) ? QString() : parser.value(owner);
    options.sampleRows = !parser.isSet(noSample);
    options.sampleForms = options.sampleRows;
    options.formFiscalYear = !parser.isSet(noFormYear);
    try {
        const bool odbc = db::Connection::IsOdbcDataSource(name);
        // The program's first start: make the sample database once, and never
        // touch one that an administrator or an earlier start made.
        if (parser.isSet(ifMissing) &&
            (odbc || QFileInfo::exists(db::Connection::EmbeddedDatabasePath(name))))
            return 0;
        // A name unixODBC does not know would be an embedded database: one
        // that was meant for a server (a typo, or an account that does not
        // see the data source) is refused rather than made on this computer.
        if (const QStringList given = serverOptionsGiven(parser, {user, grant, roles, owner});
            !odbc && !given.isEmpty()) {
            err() << "wexo-createdb: " << unknownToOdbc(name) << ", and " << given.join(", ")
                  << (given.size() == 1 ? " is" : " are")
                  << " only for a database on a server: nothing was made. Add " << name
                  << " to one of those files (or correct the name), or leave out "
                  << given.join(", ") << " to make the embedded database "
                  << db::Connection::EmbeddedDatabasePath(name) << " on this computer" << Qt::endl;
            return 2;
        }
        if (parser.isSet(check))
            return checkDatabase(name, parser.value(user), options.ownerPrefix);
        if (parser.isSet(grant))
            return grantInOdbcSource(name, parser.value(user), options.ownerPrefix,
                                     parser.value(grant));
        if (odbc)
            return createInOdbcSource(name, parser.value(user), options, parser.isSet(replace),
                                      parser.isSet(roles));
        return createEmbedded(name, options, parser.isSet(replace));
    } catch (const RuntimeError& e) {
        err() << "wexo-createdb: " << e.description() << Qt::endl;
        return 1;
    }
}
