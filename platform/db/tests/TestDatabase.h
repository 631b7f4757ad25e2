#pragma once

#include "Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace wexo::db::test {

enum class TestEngine { SQLite, PostgreSQL };

// The engines a database test runs on: SQLite always; PostgreSQL when
// WEXO_TEST_PG_DSN names its data source, else the test reports itself
// skipped with the reason.
const std::vector<TestEngine>& allEngines();

// The engine's name as test parameter names and messages show it.
std::string engineName(TestEngine engine);
// How GoogleTest names the parameter in test names and messages.
void PrintTo(TestEngine engine, std::ostream* out);

// The rows of a query, each value as text ("NULL" for null), or one row with
// the error text when the query fails.
QList<QStringList> TextRows(const std::shared_ptr<Connection>& connection, const QString& query);

// The peak memory (VmHWM) of a process of this machine, in kB, such as the
// server's process of a PostgreSQL session (pg_backend_pid()); -1 where its
// status cannot be read (a server elsewhere, or another user's process).
qint64 PeakKilobytes(const QString& pid);

// The connection text, user and password of the PostgreSQL test data source
// (WEXO_TEST_PG_DSN, WEXO_TEST_PG_USER, WEXO_TEST_PG_PASSWORD); empty DSN when
// none is configured.
struct PgSettings
{
    QString dataSource;
    QString user;
    QString password;

    static PgSettings fromEnvironment();
    QString connectionText() const;
};

// A login of the PostgreSQL test server for one test that holds the
// program's role of the admin connection's database and schema and nothing
// else, as an officer's login on a shared server (granted as
// wexo-createdb --grant grants it); dropped again afterwards.
class OfficerLogin
{
public:
    OfficerLogin(std::shared_ptr<Connection> admin, const QString& stem);
    ~OfficerLogin();
    OfficerLogin(const OfficerLogin&) = delete;
    OfficerLogin& operator=(const OfficerLogin&) = delete;

    const QString& name() const { return m_name; }
    const QString& password() const { return m_password; }
    // A new connection of the login, its tables under the admin connection's
    // owner prefix; fails the test when it does not open.
    std::shared_ptr<Connection> connect() const;

private:
    std::shared_ptr<Connection> m_admin;
    QString m_name;
    QString m_password = QStringLiteral("officer-login-password");
};

// A fresh, empty database on one engine for one test: an SQLite file in a
// scratch folder, or a schema of its own on the PostgreSQL test server
// (dropped afterwards). Its owner prefix names that database's schema.
class TestDatabase
{
public:
    // Whether the tests can use the engine: SQLite always, PostgreSQL when
    // its data source is configured.
    static bool available(TestEngine engine);
    // Null, with the reason, when the engine is not available (skip the
    // test); failed when it is configured but does not work (fail the test).
    static std::unique_ptr<TestDatabase> create(TestEngine engine, QString& reason, bool& failed);
    // The same for the running test: null after marking the test skipped or
    // failed (fatally, so a test set-up that returns on null ends the test).
    static std::unique_ptr<TestDatabase> createForTest(TestEngine engine);
    ~TestDatabase();

    TestEngine engine() const { return m_engine; }
    QString prefix() const { return m_prefix; }
    // A new connection to this database.
    std::shared_ptr<Connection> connect() const;
    // The statement with every "{P}" replaced by the owner prefix.
    QString sql(const QString& text) const;
    // PostgreSQL: the roles and functions statements from outside the
    // program run through (GuardRoles), for the given tables of this
    // database (bare names); nothing on SQLite.
    void addGuard(Connection& connection, const QStringList& tables) const;
    // Runs statements, failing the test on the first that fails.
    void run(Connection& connection, const QStringList& statements) const;

private:
    explicit TestDatabase(TestEngine engine) : m_engine(engine) {}

    bool createSqliteFile(QString& reason);
    bool createPostgresSchema(QString& reason);

    TestEngine m_engine;
    QString m_prefix;
    QTemporaryDir m_folder;
    QString m_file;
    PgSettings m_pg;
    std::shared_ptr<Connection> m_admin;
};

} // namespace wexo::db::test
