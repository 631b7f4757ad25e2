// wexo-createdb as an administrator runs it against the PostgreSQL test
// server: on a database that has the tables already, without a password in
// the environment on a terminal, and with the commands it prints run as
// printed.

#include "platform/db/CreateDbCommand.h"

#include "db/tests/TestDatabase.h"
#include "platform/db/Connection.h"
#include "platform/db/GuardRoles.h"
#include "platform/db/OdbcDataSources.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace wexo;

namespace {

const QString Command = QStringLiteral(WEXO_CREATEDB);

// What a command said and how it ended.
struct Said
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program with WEXO_DB_PASSWORD set to the password.
Said runWithPassword(const QString& program, const QStringList& arguments, const QString& password)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WEXO_DB_PASSWORD"), password);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed(),
            QString::fromLocal8Bit(process.readAllStandardError()).trimmed()};
}

// A command line as an administrator pastes it into a shell.
Said runInShell(const QString& line, const QString& password)
{
    return runWithPassword(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line}, password);
}

class CreateDbCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!schema::TestDatabase::available(schema::TestDatabase::Engine::PostgreSQL))
            GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
        server.emplace(schema::TestDatabase::Engine::PostgreSQL);
    }

    // The command's arguments for the test data source, its login and the
    // scratch schema, then more.
    QStringList arguments(const QStringList& more,
                          const QString& user = qEnvironmentVariable("WEXO_TEST_PG_USER")) const
    {
        return QStringList{qEnvironmentVariable("WEXO_TEST_PG_DSN"), QStringLiteral("--user"), user,
                           QStringLiteral("--owner"), server->owner()} +
               more;
    }

    Said run(const QStringList& more) const
    {
        return runWithPassword(Command, arguments(more),
                               qEnvironmentVariable("WEXO_TEST_PG_PASSWORD"));
    }

    // A login of the server for this test, dropped with it.
    QString makeLogin(const QString& stem, const QString& password = QString())
    {
        const QString login = stem + QString::number(QCoreApplication::applicationPid());
        const QString quoted = u'"' + QString(login).replace(u'"', QStringLiteral("\"\"")) + u'"';
        server->execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                            .arg(quoted, QString(password).replace(u'\'', QStringLiteral("''"))));
        dropped.push_back(std::unique_ptr<Drop>(new Drop{*server, quoted}));
        return login;
    }

    bool holdsProgramRole(const QString& login) const
    {
        const std::optional<db::GuardRoles> roles = db::GuardRoles::of(*server->connection());
        return roles && server
                            ->value(QStringLiteral("select pg_has_role('%1', '%2', 'MEMBER')")
                                        .arg(QString(login).replace(u'\'', QStringLiteral("''")),
                                             roles->program))
                            .toBool();
    }

    struct Drop
    {
        const schema::TestDatabase& server;
        QString quoted;
        ~Drop() { server.connection()->Execute(QStringLiteral("DROP ROLE %1").arg(quoted)); }
    };
    std::optional<schema::TestDatabase> server;
    std::vector<std::unique_ptr<Drop>> dropped;

    void TearDown() override { dropped.clear(); }
};

// Run again on a database that has its tables, the command says so in one
// sentence that names the commands the administrator may have meant, each
// of which runs as printed, and leaves the data as it was.
TEST_F(CreateDbCommandTest, ADatabaseThatHasTheTablesIsToldApart)
{
    server->execute(QStringLiteral("insert into WEXO.LEA (leaid, Name) values ('01234', 'Kept')"));
    const Said said = run({});
    EXPECT_EQ(said.exitCode, 1);
    EXPECT_EQ(said.err.count(u'\n'), 0) << said.err.toStdString();
    EXPECT_TRUE(said.err.contains(QStringLiteral("has the program's tables")))
        << said.err.toStdString();
    EXPECT_FALSE(said.err.contains(QStringLiteral("already exists"))) << said.err.toStdString();
    EXPECT_EQ(server->value(QStringLiteral("select Name from WEXO.LEA where leaid = '01234'")),
              QVariant(QStringLiteral("Kept")));

    const QString roles = said.err.section(QStringLiteral("nothing was made: "), 1)
                              .section(QStringLiteral(" adds "), 0, 0);
    EXPECT_EQ(roles, db::CreateDbCommand::line(qEnvironmentVariable("WEXO_TEST_PG_DSN"),
                                               qEnvironmentVariable("WEXO_TEST_PG_USER"),
                                               server->owner(), {QStringLiteral("--roles")}));
    const Said rolesRun = runInShell(roles, qEnvironmentVariable("WEXO_TEST_PG_PASSWORD"));
    EXPECT_EQ(rolesRun.exitCode, 0) << rolesRun.err.toStdString();

    const QString login = makeLogin(QStringLiteral("fo_told_"));
    QString grant =
        said.err.section(QStringLiteral(", and "), 1).section(QStringLiteral(" lets "), 0, 0);
    ASSERT_TRUE(grant.endsWith(QStringLiteral(" --grant LOGIN"))) << grant.toStdString();
    grant.replace(QStringLiteral(" --grant LOGIN"), QStringLiteral(" --grant ") + login);
    const Said granted = runInShell(grant, qEnvironmentVariable("WEXO_TEST_PG_PASSWORD"));
    EXPECT_EQ(granted.exitCode, 0) << granted.err.toStdString();
    EXPECT_TRUE(holdsProgramRole(login));
}

// The command that grants the program's role, as --roles prints it, runs as
// printed with the login put in for LOGIN, also a login with a quote.
TEST_F(CreateDbCommandTest, ThePrintedGrantRunsAsPrinted)
{
    const Said said = run({QStringLiteral("--roles")});
    ASSERT_EQ(said.exitCode, 0) << said.err.toStdString();
    const QStringList lines = said.out.split(u'\n');
    const qsizetype with = lines.indexOf(QRegularExpression(QStringLiteral(".* with:$")));
    ASSERT_GE(with, 0) << said.out.toStdString();
    QString grant = lines.value(with + 1).trimmed();
    EXPECT_TRUE(grant.startsWith(Command + u' ')) << grant.toStdString();
    EXPECT_TRUE(
        grant.contains(QStringLiteral(" --user ") + qEnvironmentVariable("WEXO_TEST_PG_USER")))
        << grant.toStdString();

    const QString login = makeLogin(QStringLiteral("fo_o'brien_"));
    grant.replace(QStringLiteral(" --grant LOGIN"),
                  QStringLiteral(" --grant ") + db::CreateDbCommand::shellWord(login));
    const Said granted = runInShell(grant, qEnvironmentVariable("WEXO_TEST_PG_PASSWORD"));
    EXPECT_EQ(granted.exitCode, 0) << granted.err.toStdString();
    EXPECT_TRUE(granted.out.contains(login + QStringLiteral(" may now work with")))
        << granted.out.toStdString();
    EXPECT_TRUE(holdsProgramRole(login));
}

// A login that works with the tables but does not own them is told the
// commands of the login that owns them, which must run them: printed for
// itself, they fail on the server.
TEST_F(CreateDbCommandTest, TheCommandsForALoginThatDoesNotOwnTheTablesNameTheOwner)
{
    const QString password = QStringLiteral("ann;7");
    const QString ann = makeLogin(QStringLiteral("fo_ann_"), password);
    const std::optional<db::GuardRoles> roles = db::GuardRoles::of(*server->connection());
    ASSERT_TRUE(roles);
    server->execute(QStringLiteral("GRANT %1 TO %2").arg(roles->program, ann));
    const QString owner = qEnvironmentVariable("WEXO_TEST_PG_USER");

    const Said said = runWithPassword(Command, arguments({}, ann), password);
    EXPECT_EQ(said.exitCode, 1);
    EXPECT_TRUE(said.err.contains(QStringLiteral("the login that owns the tables (") + owner +
                                  QStringLiteral(") must run them, not ") + ann))
        << said.err.toStdString();
    EXPECT_FALSE(said.err.contains(QStringLiteral("--user ") + ann)) << said.err.toStdString();
    const QString rolesCommand = said.err.section(QStringLiteral("nothing was made: "), 1)
                                     .section(QStringLiteral(" adds "), 0, 0);
    EXPECT_EQ(rolesCommand,
              db::CreateDbCommand::line(qEnvironmentVariable("WEXO_TEST_PG_DSN"), owner,
                                        server->owner(), {QStringLiteral("--roles")}));
    const Said rolesRun = runInShell(rolesCommand, qEnvironmentVariable("WEXO_TEST_PG_PASSWORD"));
    EXPECT_EQ(rolesRun.exitCode, 0) << rolesRun.err.toStdString();
}

// What --grant and --roles did is said: the schema the login may now work
// in, a login the server does not have by its name with how to make it,
// and the roles and functions --roles made or found.
TEST_F(CreateDbCommandTest, GrantAndRolesSayWhatTheyDid)
{
    const QString login = makeLogin(QStringLiteral("fo_bea_"));
    const Said granted = run({QStringLiteral("--grant"), login});
    EXPECT_EQ(granted.exitCode, 0) << granted.err.toStdString();
    const std::optional<db::GuardRoles> named = db::GuardRoles::of(*server->connection());
    ASSERT_TRUE(named);
    EXPECT_EQ(granted.out, login + QStringLiteral(" may now work with the tables of ") +
                               qEnvironmentVariable("WEXO_TEST_PG_DSN") +
                               QStringLiteral(" in the schema ") + named->schema);

    const QString nobody =
        QStringLiteral("fo_nobody_") + QString::number(QCoreApplication::applicationPid());
    const Said refused = run({QStringLiteral("--grant"), nobody});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("There is no login ") + nobody +
                                     QStringLiteral(" on the server")))
        << refused.err.toStdString();
    // createuser run elsewhere than on the server would make the login on
    // another one: the data source's host and port are given, and the
    // server's superuser, whatever account runs it.
    QSettings odbcIni(qEnvironmentVariable("ODBCINI"), QSettings::IniFormat);
    odbcIni.beginGroup(qEnvironmentVariable("WEXO_TEST_PG_DSN"));
    EXPECT_TRUE(refused.err.contains(
        QStringLiteral("createuser --host %1 --port %2 --username %3 --login --pwprompt %4")
            .arg(odbcIni.value(QStringLiteral("Servername")).toString(),
                 odbcIni.value(QStringLiteral("Port")).toString(),
                 qEnvironmentVariable("WEXO_TEST_PG_SUPERUSER"), nobody)))
        << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(QStringLiteral("does not exist")))
        << refused.err.toStdString();
    // No statement with the password in it, which a server that logs
    // statements would keep in clear: psql's \password sends a hash.
    EXPECT_FALSE(refused.err.contains(QStringLiteral("PASSWORD '"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("\\password "))) << refused.err.toStdString();

    const std::optional<db::GuardRoles> roles = db::GuardRoles::of(*server->connection());
    ASSERT_TRUE(roles);
    const Said said = run({QStringLiteral("--roles")});
    ASSERT_EQ(said.exitCode, 0) << said.err.toStdString();
    EXPECT_TRUE(said.out.contains(QStringLiteral("The roles of the database ") + roles->database +
                                  QStringLiteral(" for the tables of the schema ") + roles->schema))
        << said.out.toStdString();
    EXPECT_TRUE(said.out.contains(roles->program + QStringLiteral(", ") + roles->reader +
                                  QStringLiteral(", ") + roles->writer +
                                  QStringLiteral(" were there already")))
        << said.out.toStdString();
    EXPECT_TRUE(said.out.contains(QStringLiteral("made anew the functions template statements "
                                                 "run through: ") +
                                  roles->readFunction()))
        << said.out.toStdString();
    EXPECT_TRUE(said.out.contains(QStringLiteral("made anew the trigger wexo_write_text_bound "
                                                 "on USERGL and USERELEMENT, which refuses a "
                                                 "text longer than 32,767 characters")))
        << said.out.toStdString();
    EXPECT_TRUE(said.out.contains(qEnvironmentVariable("WEXO_TEST_PG_USER") +
                                  QStringLiteral(" holds ") + roles->program +
                                  QStringLiteral(" already")))
        << said.out.toStdString();
}

// --roles and --grant run by a login that does not own the tables: one that
// works with them (it holds the program's role), and one that may create
// roles but holds no role of the program and owns nothing, for which the
// search path passes over the schema of the tables. Each is told first that
// the login that owns the tables, named with their schema, must run it, with
// the one command it runs, which runs as printed; what the login may not do
// is not sent, and only what the server refused of what it may try comes
// after. Where the server lets the second grant any role, it is a role
// administrator: it grants, and its --roles does the roles' part and prints
// the owner's command for the rest.
TEST_F(CreateDbCommandTest, RolesAndGrantByALoginThatDoesNotOwnTheTablesNameTheOwner)
{
    const QString password = QStringLiteral("cal;7");
    const QString cal = makeLogin(QStringLiteral("fo_cal_"), password);
    const QString eve = makeLogin(QStringLiteral("fo_eve_"), password);
    const QString other = makeLogin(QStringLiteral("fo_dee_"));
    const std::optional<db::GuardRoles> roles = db::GuardRoles::of(*server->connection());
    ASSERT_TRUE(roles);
    server->execute(QStringLiteral("GRANT %1 TO %2").arg(roles->program, cal));
    server->execute(QStringLiteral("ALTER ROLE %1 CREATEROLE").arg(eve));
    const QString owner = qEnvironmentVariable("WEXO_TEST_PG_USER");
    const QList<QStringList> runs = {{QStringLiteral("--roles")},
                                     {QStringLiteral("--grant"), other}};
    const QString dataSource = qEnvironmentVariable("WEXO_TEST_PG_DSN");
    // Before version 16 the server lets a login that may create roles grant
    // any role that is not a superuser's.
    const bool createRoleGrants =
        server->value(QStringLiteral("select current_setting('server_version_num')::int < 160000"))
            .toBool();
    for (const QString& login : {cal, eve}) {
        for (const QStringList& more : runs) {
            SCOPED_TRACE((login + u' ' + more.first()).toStdString());
            const Said said = runWithPassword(Command, arguments(more, login), password);
            if (login == eve && more.first() == QLatin1String("--grant") && createRoleGrants) {
                EXPECT_EQ(said.exitCode, 0) << said.err.toStdString();
                EXPECT_EQ(said.out, other + QStringLiteral(" may now work with the tables of ") +
                                        dataSource + QStringLiteral(" in the schema ") +
                                        roles->schema);
                continue;
            }
            // Such a login is a role administrator: it does the roles' part
            // (the owner does not hold the roles of the template statements
            // between two runs) and prints the owner's command for the rest.
            if (login == eve && createRoleGrants) {
                EXPECT_EQ(said.exitCode, 0) << said.err.toStdString();
                const QString ownersTurn = said.out.split(u'\n').last().trimmed();
                EXPECT_EQ(ownersTurn,
                          db::CreateDbCommand::line(dataSource, owner, server->owner(), more))
                    << said.out.toStdString();
                const Said ownersRun =
                    runInShell(ownersTurn, qEnvironmentVariable("WEXO_TEST_PG_PASSWORD"));
                EXPECT_EQ(ownersRun.exitCode, 0) << ownersRun.err.toStdString();
                continue;
            }
            EXPECT_EQ(said.exitCode, 1);
            const QString told =
                QStringLiteral("wexo-createdb: the login that owns the tables of ") + dataSource +
                QStringLiteral(" in the schema ") + roles->schema + QStringLiteral(" (") + owner +
                QStringLiteral(") must run this, not ") + login + QStringLiteral(":");
            // A login that may neither make roles nor grant the role sends
            // nothing: the instruction is all it is told. One that may make
            // roles but not grant them sends the roles' part, which the
            // server refuses.
            const bool sent = login == eve && more.first() == QLatin1String("--roles");
            const QStringList lines = said.err.split(u'\n');
            ASSERT_EQ(std::min<qsizetype>(lines.size(), 3), sent ? 3 : 2) << said.err.toStdString();
            EXPECT_EQ(lines.at(0), told);
            EXPECT_EQ(lines.at(1).trimmed(),
                      db::CreateDbCommand::line(dataSource, owner, server->owner(), more));
            if (sent) {
                EXPECT_TRUE(
                    lines.at(2).startsWith(QStringLiteral("wexo-createdb: the server refused it "
                                                          "to ") +
                                           login + QStringLiteral(": Error #")))
                    << lines.at(2).toStdString();
            }
            const Said ownersRun =
                runInShell(lines.at(1).trimmed(), qEnvironmentVariable("WEXO_TEST_PG_PASSWORD"));
            EXPECT_EQ(ownersRun.exitCode, 0) << ownersRun.err.toStdString();
        }
    }
    EXPECT_TRUE(holdsProgramRole(other));
}

// What the command wrote to its terminal, how it ended, and whether the
// terminal shows what is typed afterwards.
struct TerminalRun
{
    std::string output;
    int status = -1;
    bool hiddenWhileAsked = false;
    bool shownAfter = false;
};

bool echoes(int terminal)
{
    termios settings{};
    return tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

// Runs the command on a terminal of its own, and once it asks for the
// password and has stopped showing the typing, does what leaves the prompt.
// The test keeps the terminal open to read its settings after the command.
TerminalRun runOnTerminal(const QStringList& arguments,
                          const std::function<void(int terminal, pid_t child)>& atPrompt)
{
    std::vector<std::string> words{Command.toStdString()};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    int terminal = -1;
    int commandSide = -1;
    TerminalRun run;
    if (openpty(&terminal, &commandSide, nullptr, nullptr, nullptr) != 0)
        return run;
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        ioctl(commandSide, TIOCSCTTY, 0);
        for (int fd = 0; fd < 3; ++fd)
            dup2(commandSide, fd);
        close(terminal);
        close(commandSide);
        unsetenv("WEXO_DB_PASSWORD");
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    bool asked = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (bool ended = false; !ended && std::chrono::steady_clock::now() < deadline;) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 50) > 0) {
            char buffer[512];
            const ssize_t n = read(terminal, buffer, sizeof buffer);
            if (n > 0)
                run.output.append(buffer, size_t(n));
            continue;
        }
        if (!asked && run.output.find("Password of") != std::string::npos && !echoes(commandSide)) {
            asked = run.hiddenWhileAsked = true;
            atPrompt(terminal, child);
        }
        ended = waitpid(child, &run.status, WNOHANG) == child;
    }
    if (run.status == -1) {
        kill(child, SIGKILL);
        waitpid(child, &run.status, 0);
    }
    run.shownAfter = echoes(commandSide);
    close(terminal);
    close(commandSide);
    return run;
}

void type(int terminal, const std::string& text)
{
    EXPECT_EQ(write(terminal, text.data(), text.size()), ssize_t(text.size()));
}

// Without WEXO_DB_PASSWORD the command asks for the password on the
// terminal when the server wants one, and the terminal does not show what is
// typed; on every way out it gets its settings back.
TEST_F(CreateDbCommandTest, ThePromptGivesTheTerminalBackOnEveryWayOut)
{
    const std::string password = qEnvironmentVariable("WEXO_TEST_PG_PASSWORD").toStdString();
    struct WayOut
    {
        const char* name;
        std::function<void(int, pid_t)> leave;
        std::function<bool(int)> ended;
    };
    const auto exited = [](int code) {
        return [code](int status) { return WIFEXITED(status) && WEXITSTATUS(status) == code; };
    };
    const auto killedBy = [](int signal) {
        return [signal](int status) { return WIFSIGNALED(status) && WTERMSIG(status) == signal; };
    };
    const WayOut ways[] = {
        {"answer", [&](int terminal, pid_t) { type(terminal, password + "\n"); }, exited(0)},
        {"Ctrl-C", [](int terminal, pid_t) { type(terminal, "\x03"); }, killedBy(SIGINT)},
        {"end of input", [](int terminal, pid_t) { type(terminal, "\x04"); }, exited(1)},
        {"kill", [](int, pid_t child) { kill(child, SIGTERM); }, killedBy(SIGTERM)},
        {"hang-up", [](int, pid_t child) { kill(child, SIGHUP); }, killedBy(SIGHUP)},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.name);
        const TerminalRun run = runOnTerminal(arguments({QStringLiteral("--check")}), way.leave);
        EXPECT_TRUE(run.hiddenWhileAsked) << run.output;
        EXPECT_TRUE(way.ended(run.status)) << "status " << run.status << ": " << run.output;
        EXPECT_TRUE(run.shownAfter) << run.output;
        EXPECT_NE(run.output.find("Password of " +
                                  qEnvironmentVariable("WEXO_TEST_PG_USER").toStdString()),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find(password), std::string::npos) << run.output;
    }
}

// A password the server takes, whatever it holds, is taken from the
// environment and from the terminal.
TEST_F(CreateDbCommandTest, APasswordOfAnyCharactersLogsIn)
{
    const QString password = QStringLiteral("p;w}7=");
    const QString login = makeLogin(QStringLiteral("fo_semi_"), password);
    const std::optional<db::GuardRoles> roles = db::GuardRoles::of(*server->connection());
    ASSERT_TRUE(roles);
    server->execute(QStringLiteral("GRANT %1 TO %2").arg(roles->program, login));
    const QStringList check = arguments({QStringLiteral("--check")}, login);

    const Said said = runWithPassword(Command, check, password);
    EXPECT_EQ(said.exitCode, 0) << said.err.toStdString();
    EXPECT_TRUE(said.out.contains(QStringLiteral("are numbers"))) << said.out.toStdString();

    const TerminalRun run = runOnTerminal(
        check, [&](int terminal, pid_t) { type(terminal, password.toStdString() + "\n"); });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_EQ(run.output.find(password.toStdString()), std::string::npos) << run.output;
}

// A database owned by a login that may not create roles, as the server's
// superuser sets it up: the owner makes the tables, and the roles are made
// on its behalf by a login that may create them. Each test works in a
// schema of its own (or in public), dropped with its roles at the end.
class OwnerWithoutCreateRoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("WEXO_TEST_PG_OWNER_DSN").isEmpty())
            GTEST_SKIP() << "no PostgreSQL data source of a CREATEROLE-less owner "
                            "(WEXO_TEST_PG_OWNER_DSN)";
        superuser = db::Connection::Create();
        superuser->SetOwnerPrefix(QString());
        ASSERT_TRUE(superuser->Open(QStringLiteral("Data Source=") + dataSource, login("SUPERUSER"),
                                    password("SUPERUSER")))
            << superuser->Errors().value(0).description.toStdString();
        ASSERT_EQ(text(QStringLiteral("SELECT rolcreaterole::text FROM pg_roles WHERE rolname = "
                                      "'%1'")
                           .arg(owner)),
                  QStringLiteral("false"));
    }

    void TearDown() override
    {
        if (!superuser)
            return;
        for (const QString& prefix : prefixes)
            dropSchema(prefix);
        for (const QString& login : logins)
            superuser->Execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(login));
    }

    static QString login(const char* which)
    {
        return qEnvironmentVariable(
            (QByteArray("WEXO_TEST_PG_") + which + "_USER").constData(),
            qEnvironmentVariable((QByteArray("WEXO_TEST_PG_") + which).constData()));
    }
    static QString password(const char* which)
    {
        return qEnvironmentVariable(
            (QByteArray("WEXO_TEST_PG_") + which + "_PASSWORD").constData());
    }

    QString text(const QString& query) const
    {
        QSqlQuery q(superuser->database());
        return q.exec(query) && q.next() ? q.value(0).toString() : QString();
    }

    // A schema for this test (empty: public, as the server made it).
    QString newPrefix(const QString& stem)
    {
        const QString prefix =
            stem.isEmpty() ? QString()
                           : stem + QString::number(QCoreApplication::applicationPid()) + u'.';
        dropSchema(prefix);
        prefixes.append(prefix);
        return prefix;
    }

    void dropSchema(const QString& prefix)
    {
        const QString schema = prefix.isEmpty() ? QStringLiteral("public") : prefix.chopped(1);
        const db::GuardRoles roles = db::GuardRoles::named(
            text(QStringLiteral("SELECT current_database()")), schema.toLower());
        superuser->Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        if (prefix.isEmpty()) {
            superuser->Execute(
                QStringLiteral("CREATE SCHEMA public AUTHORIZATION pg_database_owner"));
            superuser->Execute(QStringLiteral("GRANT USAGE ON SCHEMA public TO PUBLIC"));
        }
        for (const QString& role : {roles.reader, roles.writer, roles.program}) {
            superuser->Execute(QStringLiteral("DROP OWNED BY %1").arg(role));
            superuser->Execute(QStringLiteral("DROP ROLE %1").arg(role));
        }
    }

    QString makeLogin(const QString& stem)
    {
        const QString name = stem + QString::number(QCoreApplication::applicationPid());
        superuser->Execute(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name));
        superuser->Execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'eve7'").arg(name));
        logins.append(name);
        return name;
    }

    QStringList arguments(const QString& prefix, const QString& user, const QStringList& more) const
    {
        return QStringList{dataSource, QStringLiteral("--user"), user} +
               (prefix.isEmpty() ? QStringList{QStringLiteral("--no-owner")}
                                 : QStringList{QStringLiteral("--owner"), prefix}) +
               more;
    }

    QString command(const QString& prefix, const QString& user, const QStringList& more) const
    {
        return db::CreateDbCommand::line(dataSource, user, prefix, more);
    }

    // The tables made by the owner and the roles by the server's superuser,
    // each through the command the one before printed.
    void setUpAsTheReadmeSays(const QString& prefix)
    {
        const Said made = runWithPassword(Command, arguments(prefix, owner, {}), password("OWNER"));
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        const QString printed = made.out.split(u'\n').last().trimmed();
        ASSERT_EQ(printed, command(prefix, login("SUPERUSER"), {QStringLiteral("--roles")}))
            << made.out.toStdString();
        const Said roles = runInShell(printed, password("SUPERUSER"));
        ASSERT_EQ(roles.exitCode, 0) << roles.err.toStdString();
    }

    const QString dataSource = qEnvironmentVariable("WEXO_TEST_PG_OWNER_DSN");
    const QString owner = login("OWNER");
    std::shared_ptr<db::Connection> superuser;
    QStringList prefixes;
    QStringList logins;
};

// The owner makes the tables and is told who makes the roles, and how; the
// superuser's printed command does all of the rest as the owner would, a
// role administrator's makes the roles and prints the owner's command for
// the rest. Either way the owner can then grant the program's role to an
// officer, whose login then works with the tables.
TEST_F(OwnerWithoutCreateRoleTest, TheRolesAreMadeOnTheOwnersBehalf)
{
    for (const char* administrator : {"SUPERUSER", "ROLEADMIN"}) {
        SCOPED_TRACE(administrator);
        const QString stem = QString::fromLatin1(administrator).toLower() + u'_';
        const QString prefix = newPrefix(QStringLiteral("wexo_o") + stem);
        const Said made = runWithPassword(Command, arguments(prefix, owner, {}), password("OWNER"));
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        EXPECT_TRUE(made.out.contains(owner + QStringLiteral(" may not create roles")))
            << made.out.toStdString();
        const QString printed = made.out.split(u'\n').last().trimmed();
        ASSERT_EQ(printed, command(prefix, login("SUPERUSER"), {QStringLiteral("--roles")}));
        const Said early = runWithPassword(
            Command, arguments(prefix, owner, {QStringLiteral("--roles")}), password("OWNER"));
        EXPECT_EQ(early.exitCode, 1);
        EXPECT_TRUE(early.out.endsWith(printed)) << early.out.toStdString();

        const QString admin = login(administrator);
        const Said roles =
            runInShell(QString(printed).replace(QStringLiteral("--user ") + login("SUPERUSER"),
                                                QStringLiteral("--user ") + admin),
                       password(administrator));
        ASSERT_EQ(roles.exitCode, 0) << roles.err.toStdString();
        if (QLatin1String(administrator) == QLatin1String("ROLEADMIN")) {
            const QString ownersTurn = roles.out.split(u'\n').last().trimmed();
            ASSERT_EQ(ownersTurn, command(prefix, owner, {QStringLiteral("--roles")}))
                << roles.out.toStdString();
            const Said rest = runInShell(ownersTurn, password("OWNER"));
            ASSERT_EQ(rest.exitCode, 0) << rest.err.toStdString();
        }

        const QString officer = makeLogin(QStringLiteral("fo_ann_") + stem);
        const Said granted =
            runWithPassword(Command, arguments(prefix, owner, {QStringLiteral("--grant"), officer}),
                            password("OWNER"));
        EXPECT_EQ(granted.exitCode, 0) << granted.err.toStdString();
        const Said works =
            runWithPassword(Command, arguments(prefix, officer, {QStringLiteral("--check")}),
                            QStringLiteral("eve7"));
        EXPECT_EQ(works.exitCode, 0) << works.err.toStdString();
        auto connection = db::Connection::Create();
        ASSERT_TRUE(connection->SetOwnerPrefix(prefix));
        ASSERT_TRUE(connection->Open(QStringLiteral("Data Source=") + dataSource, officer,
                                     QStringLiteral("eve7")));
        const std::optional<db::GuardRoles> made2 = db::GuardRoles::of(*connection);
        ASSERT_TRUE(made2);
        EXPECT_TRUE(made2->complete());
        EXPECT_EQ(made2->schemaOwner, owner);
    }
}

// On the set-up the README gives, the superuser's --roles says that the
// login that owns the tables holds the program's role, naming it (the
// superuser holds none); an officer's --roles, which only the owner (or a
// login that may create roles) may run, stops at saying so, sends nothing
// the server refuses, and leaves the roles as they were.
TEST_F(OwnerWithoutCreateRoleTest, TheRolesStepNamesTheOwnerAndAnOfficersStopsAtTheInstruction)
{
    const QString prefix = newPrefix(QStringLiteral("wexo_onamed_"));
    const Said made = runWithPassword(Command, arguments(prefix, owner, {}), password("OWNER"));
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const Said roles = runInShell(made.out.split(u'\n').last().trimmed(), password("SUPERUSER"));
    ASSERT_EQ(roles.exitCode, 0) << roles.err.toStdString();
    EXPECT_TRUE(roles.out.contains(
        QStringLiteral("which no login holds); ") + owner +
        QStringLiteral(", the login that owns the tables, has it. Grant it to another login "
                       "(LOGIN) with:\n    ") +
        command(prefix, owner, {QStringLiteral("--grant"), QStringLiteral("LOGIN")})))
        << roles.out.toStdString();
    EXPECT_FALSE(roles.out.contains(QStringLiteral("this login"))) << roles.out.toStdString();

    const QString officer = makeLogin(QStringLiteral("fo_ann_n_"));
    const Said granted = runWithPassword(
        Command, arguments(prefix, owner, {QStringLiteral("--grant"), officer}), password("OWNER"));
    ASSERT_EQ(granted.exitCode, 0) << granted.err.toStdString();
    const db::GuardRoles named = db::GuardRoles::named(
        text(QStringLiteral("SELECT current_database()")), prefix.chopped(1).toLower());
    // Who holds the three roles, and with which option.
    const QString members =
        QStringLiteral("SELECT string_agg(g.rolname || '>' || u.rolname || ':' || m.admin_option, "
                       "',' ORDER BY 1) FROM pg_auth_members AS m JOIN pg_roles AS g ON g.oid = "
                       "m.roleid JOIN pg_roles AS u ON u.oid = m.member WHERE g.rolname IN "
                       "('%1', '%2', '%3')")
            .arg(named.program, named.reader, named.writer);
    const QString membersBefore = text(members);
    const Said officers = runWithPassword(
        Command, arguments(prefix, officer, {QStringLiteral("--roles")}), QStringLiteral("eve7"));
    EXPECT_EQ(officers.exitCode, 1);
    EXPECT_EQ(officers.out, QString());
    const QString schema = prefix.chopped(1).toLower();
    EXPECT_EQ(officers.err,
              QStringLiteral("wexo-createdb: the login that owns the tables of ") + dataSource +
                  QStringLiteral(" in the schema ") + schema + QStringLiteral(" (") + owner +
                  QStringLiteral(") must run this, not ") + officer + QStringLiteral(":\n    ") +
                  command(prefix, owner, {QStringLiteral("--roles")}));
    EXPECT_EQ(text(members), membersBefore);
    EXPECT_TRUE(membersBefore.contains(named.program + u'>' + officer))
        << membersBefore.toStdString();
}

// A database the last version set up, whose program's role held the roles
// that own the guard's functions and every right on every table: an
// officer could act as those roles and empty the check catalogue. The
// owner's --roles names the superuser's command, which gives the new
// rights: the officer may no longer act as them nor write TRC, and its
// template statements run through the guard.
TEST_F(OwnerWithoutCreateRoleTest, TheSuperusersRolesGivesALastVersionsDatabaseTheNewRights)
{
    const QString prefix = newPrefix(QStringLiteral("wexo_oupgrade_"));
    setUpAsTheReadmeSays(prefix);
    const QString officer = makeLogin(QStringLiteral("fo_ann_u_"));
    // A login an older set-up gave the guard's roles and rights of its own.
    const QString older = makeLogin(QStringLiteral("fo_old_u_"));
    const Said granted = runWithPassword(
        Command, arguments(prefix, owner, {QStringLiteral("--grant"), officer}), password("OWNER"));
    ASSERT_EQ(granted.exitCode, 0) << granted.err.toStdString();
    const db::GuardRoles roles = db::GuardRoles::named(text(QStringLiteral("SELECT "
                                                                           "current_database()")),
                                                       prefix.chopped(1).toLower());
    const QString schema = prefix.chopped(1);
    for (const QString& statement :
         {QStringLiteral("REVOKE EXECUTE ON FUNCTION %1.wexo_guarded_read(text, boolean, bigint, "
                         "text), %1.wexo_guarded_write(text, text) FROM %2")
              .arg(schema, roles.program),
          QStringLiteral("GRANT %1, %2 TO %3").arg(roles.reader, roles.writer, roles.program),
          QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2")
              .arg(schema, roles.program),
          QStringLiteral("GRANT %1, %2 TO %3").arg(roles.reader, roles.writer, older),
          QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, older),
          QStringLiteral("GRANT SELECT, DELETE ON %1.TRC TO %2").arg(schema, older)})
        ASSERT_TRUE(superuser->Execute(statement))
            << superuser->Errors().value(0).description.toStdString();
    const auto officersRun = [&](const QString& statement) {
        auto connection = db::Connection::Create();
        EXPECT_TRUE(connection->SetOwnerPrefix(prefix));
        EXPECT_TRUE(connection->Open(QStringLiteral("Data Source=") + dataSource, officer,
                                     QStringLiteral("eve7")));
        EXPECT_TRUE(connection->BeginTrans());
        const bool ran = connection->Execute(statement).has_value();
        connection->RollbackTrans();
        return ran;
    };
    const QString takeTheGuard = QStringLiteral("SET ROLE ") + roles.reader;
    const QString emptyTheChecks = QStringLiteral("DELETE FROM %1.TRC").arg(schema);
    EXPECT_TRUE(officersRun(takeTheGuard));
    EXPECT_TRUE(officersRun(emptyTheChecks));

    const Said ownersRun = runWithPassword(
        Command, arguments(prefix, owner, {QStringLiteral("--roles")}), password("OWNER"));
    EXPECT_EQ(ownersRun.exitCode, 1);
    EXPECT_TRUE(ownersRun.out.contains(QStringLiteral("which no login holds")))
        << ownersRun.out.toStdString();
    const QString printed = ownersRun.out.split(u'\n').last().trimmed();
    ASSERT_EQ(printed, command(prefix, login("SUPERUSER"), {QStringLiteral("--roles")}))
        << ownersRun.out.toStdString();
    const Said superusersRun = runInShell(printed, password("SUPERUSER"));
    ASSERT_EQ(superusersRun.exitCode, 0) << superusersRun.err.toStdString();
    EXPECT_TRUE(superusersRun.out.contains(QStringLiteral("no role holds ") + roles.reader))
        << superusersRun.out.toStdString();
    EXPECT_TRUE(superusersRun.out.contains(QStringLiteral("took from ") + older))
        << superusersRun.out.toStdString();
    EXPECT_TRUE(
        superusersRun.out.contains(command(prefix, owner, {QStringLiteral("--grant"), older})))
        << superusersRun.out.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT has_table_privilege('%1', '%2.trc', 'SELECT')::text || "
                                  "pg_has_role('%1', '%3', 'MEMBER')::text")
                       .arg(older, schema, roles.reader)),
              QStringLiteral("falsefalse"));

    EXPECT_FALSE(officersRun(takeTheGuard));
    EXPECT_FALSE(officersRun(emptyTheChecks));
    EXPECT_TRUE(officersRun(QStringLiteral("DELETE FROM %1.USERGL").arg(schema)));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM pg_auth_members AS m JOIN pg_roles AS g "
                                  "ON g.oid = m.roleid WHERE g.rolname IN ('%1', '%2')")
                       .arg(roles.reader, roles.writer)),
              QStringLiteral("0"));
    auto connection = db::Connection::Create();
    ASSERT_TRUE(connection->SetOwnerPrefix(prefix));
    ASSERT_TRUE(connection->Open(QStringLiteral("Data Source=") + dataSource, officer,
                                 QStringLiteral("eve7")));
    const std::optional<int> changed = connection->ExecuteGuarded(
        db::GuardRoles::writableTables(),
        QStringLiteral("UPDATE %1.USERGL SET importflag = 'X' WHERE leaid = 'none'").arg(schema));
    EXPECT_EQ(changed, std::optional<int>(0))
        << connection->Errors().value(0).description.toStdString();
}

// A login that owns nothing, in a schema it was given no right on and in
// public (owned by the server's pg_database_owner, not by the login that
// made the tables): the plain command says the tables are there and whose
// they are, and the commands it and --grant print name the tables' owner,
// who runs them as printed.
TEST_F(OwnerWithoutCreateRoleTest, ALoginThatOwnsNothingIsToldTheTablesOwner)
{
    const QString eve = makeLogin(QStringLiteral("fo_eve_o_"));
    const QString other = makeLogin(QStringLiteral("fo_dee_o_"));
    for (const QString& stem : {QStringLiteral("wexo_oeve_"), QString()}) {
        const QString prefix = newPrefix(stem);
        SCOPED_TRACE(prefix.toStdString());
        setUpAsTheReadmeSays(prefix);
        const QString schema =
            prefix.isEmpty() ? QStringLiteral("public") : prefix.chopped(1).toLower();

        const Said plain =
            runWithPassword(Command, arguments(prefix, eve, {}), QStringLiteral("eve7"));
        EXPECT_EQ(plain.exitCode, 1);
        EXPECT_TRUE(
            plain.err.contains(QStringLiteral("has the program's tables in the schema ") + schema))
            << plain.err.toStdString();
        EXPECT_TRUE(plain.err.contains(QStringLiteral("the login that owns the tables (") + owner +
                                       QStringLiteral(") must run them, not ") + eve))
            << plain.err.toStdString();

        const QStringList grant{QStringLiteral("--grant"), other};
        const Said refused =
            runWithPassword(Command, arguments(prefix, eve, grant), QStringLiteral("eve7"));
        EXPECT_EQ(refused.exitCode, 1);
        const QStringList lines = refused.err.split(u'\n');
        ASSERT_GE(lines.size(), 2) << refused.err.toStdString();
        EXPECT_TRUE(lines.at(0).contains(u'(' + owner + QStringLiteral(") must run this")))
            << lines.at(0).toStdString();
        EXPECT_EQ(lines.at(1).trimmed(), command(prefix, owner, grant));
        const Said granted = runInShell(lines.at(1).trimmed(), password("OWNER"));
        EXPECT_EQ(granted.exitCode, 0) << granted.err.toStdString();

        const Said again =
            runWithPassword(Command, arguments(prefix, owner, {}), password("OWNER"));
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_FALSE(again.err.contains(QStringLiteral("pg_database_owner")))
            << again.err.toStdString();
        EXPECT_TRUE(again.err.contains(command(prefix, owner, {QStringLiteral("--roles")})))
            << again.err.toStdString();
    }
}

// A name unixODBC does not know is no server's: the options only a server
// takes are refused with the data sources unixODBC knows and where it
// looked, and nothing is made; without them the embedded database is made,
// and the command says that it is one.
TEST(CreateDbUnknownName, ServerOptionsAreRefusedAndAnEmbeddedDatabaseIsNamed)
{
    const QString name =
        QStringLiteral("wexo_shraed_") + QString::number(QCoreApplication::applicationPid());
    const QString file = db::Connection::EmbeddedDatabasePath(name);
    const QStringList known = db::OdbcDataSources::names();
    for (const QStringList& options :
         {QStringList{QStringLiteral("--user"), QStringLiteral("fo_admin")},
          QStringList{QStringLiteral("--grant"), QStringLiteral("fo_ann")},
          QStringList{QStringLiteral("--roles")},
          QStringList{QStringLiteral("--owner"), QStringLiteral("FIN.")}}) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        const Said said = runWithPassword(Command, QStringList{name} + options, QString());
        EXPECT_EQ(said.exitCode, 2) << said.err.toStdString();
        EXPECT_TRUE(said.err.contains(name + QStringLiteral(" is no ODBC data source that "
                                                            "unixODBC knows")))
            << said.err.toStdString();
        EXPECT_TRUE(said.err.contains(options.first() + QStringLiteral(" is only for a database "
                                                                       "on a server")))
            << said.err.toStdString();
        for (const QString& looked : db::OdbcDataSources::files())
            EXPECT_TRUE(said.err.contains(looked)) << said.err.toStdString();
        for (const QString& source : known)
            EXPECT_TRUE(said.err.contains(source)) << said.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
    }

    const Said made = runWithPassword(Command, {name, QStringLiteral("--no-sample")}, QString());
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.startsWith(QStringLiteral("Created the embedded database of ") + name +
                                    QStringLiteral(" on this computer")))
        << made.out.toStdString();
    EXPECT_TRUE(made.out.contains(file)) << made.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    QFile::remove(file);
}

} // namespace
