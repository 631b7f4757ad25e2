// wexo-createdb as an administrator runs it against the PostgreSQL test
// server: on a database that has the tables already, and without a password
// in the environment on a terminal.

#include "db/tests/TestDatabase.h"
#include "platform/db/Connection.h"

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace wexo;

namespace {

const QString Command = QStringLiteral(WEXO_CREATEDB);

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
    QStringList arguments(const QStringList& more) const
    {
        return QStringList{qEnvironmentVariable("WEXO_TEST_PG_DSN"), QStringLiteral("--user"),
                           qEnvironmentVariable("WEXO_TEST_PG_USER"), QStringLiteral("--owner"),
                           server->owner()} +
               more;
    }

    std::optional<schema::TestDatabase> server;
};

// Run again on a database that has its tables, the command says so in one
// sentence that names what the administrator may have meant, and leaves the
// data as it was.
TEST_F(CreateDbCommandTest, ADatabaseThatHasTheTablesIsToldApart)
{
    server->execute(QStringLiteral("insert into WEXO.LEA (leaid, Name) values ('01234', 'Kept')"));
    QProcess command;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WEXO_DB_PASSWORD"),
                       qEnvironmentVariable("WEXO_TEST_PG_PASSWORD"));
    command.setProcessEnvironment(environment);
    command.start(Command, arguments({}));
    ASSERT_TRUE(command.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(command.readAllStandardError()).trimmed();
    EXPECT_EQ(command.exitCode(), 1);
    EXPECT_EQ(said.count(u'\n'), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("has the program's tables"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("--roles"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("--grant LOGIN"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("already exists"))) << said.toStdString();
    EXPECT_EQ(server->value(QStringLiteral("select Name from WEXO.LEA where leaid = '01234'")),
              QVariant(QStringLiteral("Kept")));
}

// What the command wrote to its terminal, with the password typed when it
// asked for one.
struct TerminalRun
{
    std::string output;
    int status = -1;
};

TerminalRun runOnTerminal(const QStringList& arguments, const std::string& typed)
{
    std::vector<std::string> words{Command.toStdString()};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        unsetenv("WEXO_DB_PASSWORD");
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    TerminalRun run;
    if (child < 0)
        return run;
    bool answered = false;
    char buffer[512];
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, size_t(n));
        if (!answered && run.output.find("Password of") != std::string::npos) {
            const std::string line = typed + "\n";
            answered = write(terminal, line.data(), line.size()) == ssize_t(line.size());
        }
    }
    close(terminal);
    waitpid(child, &run.status, 0);
    return run;
}

// Without WEXO_DB_PASSWORD the command asks for the password on the terminal
// when the server wants one, and the terminal does not show what is typed.
TEST_F(CreateDbCommandTest, ThePasswordIsAskedOnTheTerminalWithoutShowingIt)
{
    const std::string password = qEnvironmentVariable("WEXO_TEST_PG_PASSWORD").toStdString();
    const TerminalRun run = runOnTerminal(arguments({QStringLiteral("--check")}), password);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_NE(
        run.output.find("Password of " + qEnvironmentVariable("WEXO_TEST_PG_USER").toStdString()),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("are numbers"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(password), std::string::npos) << run.output;
}

} // namespace
