/*
 * Gives the entry-window tests a scratch sample database and the program objects wired to it. The
 * constructor fills AppState first, builds Wexodb on the test connection, then links WexoVars,
 * WexodBU and WexoUtilities to each other, and finally builds MainLocks. context() hands windows
 * pointers into these members, so an EntryDatabase must outlive every window made from it.
 * Progress is built on first request, and recalculation and pauses are only recorded into
 * recalculated and paused, so tests can check them without waiting.
 */
#pragma once

#include "db/tests/TestDatabase.h"
#include "main/entry/EntryContext.h"
#include "main/shell/AppState.h"
#include "main/shell/MainLocks.h"
#include "main/shell/Progress.h"
#include "main/shell/Wexodb.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

// The program as the data-entry windows see it, on a scratch sample database:
// LEA 12345 (type D), period BS1, budget year 2003 and actuals year 2002.
class EntryDatabase
{
public:
    using Engine = wexo::schema::TestDatabase::Engine;

    // The state fields are set before Wexodb is built from them, and before setCommandLine copies
    // them into vars.
    explicit EntryDatabase(Engine engine, const QString& commandLine = QString()) : database(engine)
    {
        state.DBOwner = database.owner();
        state.CurrentLEA = QStringLiteral("12345");
        state.CurrentLEAType = QStringLiteral("D");
        state.CurrentPeriod = QStringLiteral("BS1");
        state.InterimFY = QStringLiteral("2003");
        state.CurrentUser = QStringLiteral("tester");
        db = std::make_unique<wexo::shell::Wexodb>(state);
        db->setDBConnection(database.connection());

        vars = std::make_shared<wexo::WexoVars>();
        dbu = std::make_shared<wexo::WexodBU>();
        utilities = std::make_shared<wexo::WexoUtilities>();
        dbu->setDBConnection(database.connection());
        dbu->LinkVars(vars);
        dbu->LinkUtils(utilities);
        utilities->LinkVars(vars);
        utilities->LinkDB(dbu);
        setCommandLine(commandLine);
        // The lambda reads utilities at each call, so the locks always reach the object this
        // fixture holds.
        locks = std::make_unique<wexo::shell::MainLocks>(
            [this]() -> wexo::WexoUtilities& { return *utilities; });
    }

    // The program's command line, as the windows and the lock service see it.
    void setCommandLine(const QString& commandLine)
    {
        // Every state field is copied into vars again on each call, so state changed after
        // construction reaches vars on the next call. m_commandLine reaches windows only through a
        // later context().
        m_commandLine = commandLine;
        vars->setDBOwner(state.DBOwner);
        vars->setBudgetFY(state.BudgetFY);
        vars->setActualsFY(state.ActualsFY);
        vars->setInterimFY(state.InterimFY);
        vars->setCurrentUser(state.CurrentUser);
        vars->setCurrentLEA(state.CurrentLEA);
        vars->setCurrentPeriod(state.CurrentPeriod);
        vars->setCommandLine(commandLine);
    }

    wexo::entry::EntryContext context()
    {
        wexo::entry::EntryContext context;
        context.state = &state;
        context.db = db.get();
        context.locks = locks.get();
        context.utilities = utilities.get();
        // One Progress is shared by every request until unloadProgress resets it; the next request
        // then builds a fresh one.
        context.progress = [this]() -> wexo::shell::Progress& {
            if (!progress)
                progress = std::make_unique<wexo::shell::Progress>();
            return *progress;
        };
        context.unloadProgress = [this] { progress.reset(); };
        // Only records the data sets asked for, so a test can compare the list against what a
        // window should recalculate.
        context.recalculate = [this](const QString& dataSets, wexo::shell::Progress&) {
            recalculated << dataSets;
        };
        context.commandLine = m_commandLine;
        context.pause = [this](double seconds) { paused << seconds; };
        return context;
    }

    // PostgreSQL: from now on the program works as an officer's login,
    // which holds the program's role and nothing else; the test's own
    // statements (sql, value, execute) stay the owner's.
    std::shared_ptr<wexo::db::Connection> workAs(const wexo::db::test::OfficerLogin& officer)
    {
        // Only Wexodb and WexodBU switch to the officer's connection; database keeps its own,
        // which is why sql, value and execute still run as the owner.
        std::shared_ptr<wexo::db::Connection> connection = officer.connect();
        db->setDBConnection(connection);
        dbu->setDBConnection(connection);
        return connection;
    }

    QString sql(const QString& statement) const { return database.sql(statement); }
    // value and execute pass the statement through sql first, so the test's statements get the
    // same rewriting as any other statement sent to database.
    QVariant value(const QString& statement) const { return database.value(sql(statement)); }
    void execute(const QString& statement) const { database.execute(sql(statement)); }

    // From now on the program's connection may only read, as for a user who
    // cannot write the database file.
    void refuseWrites(Engine engine) const
    {
        execute(engine == Engine::SQLite
                    ? QStringLiteral("PRAGMA query_only = ON")
                    : QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    }

    // A ledger line of LEA 12345.
    void addLine(const QString& year, const QString& period, const QString& colCode,
                 const QString& account, const QString& amount, const QString& flag) const
    {
        // Splits the 19-character account into fund (2), resource (4), project year (1), goal (4),
        // function (4) and object (4). For example, "1300000000000008011" gives 13, 0000, 0, 0000,
        // 0000 and 8011. Year and amount go in unquoted, and placeholders %10 to %12 are filled by
        // the second arg call.
        execute(QStringLiteral("insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, "
                               "account, fundCODE, resourceCODE, projectyear, goalCODE, "
                               "functionCODE, objectCODE, valueDATA, importflag) values ('12345', "
                               "%1, '%2', '%3', '%4', '%5', '%6', '%7', '%8', '%9', '%10', %11, "
                               "'%12')")
                    .arg(year, period, colCode, account, account.mid(0, 2), account.mid(2, 4),
                         account.mid(6, 1), account.mid(7, 4), account.mid(11, 4))
                    .arg(account.mid(15, 4), amount, flag));
    }

    // A supplemental element value of LEA 12345, with the value quoted as text.
    void addElement(const QString& year, const QString& period, const QString& colCode,
                    const QString& code, const QString& value) const
    {
        execute(QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                               "elementCODES, valueDATA) values ('12345', %1, '%2', '%3', '%4', "
                               "'%5')")
                    .arg(year, period, colCode, code, value));
    }

    // Each member below is reachable from a test, so a test can inspect or replace it directly.
    wexo::schema::TestDatabase database;
    wexo::shell::AppState state;
    std::unique_ptr<wexo::shell::Wexodb> db;
    std::shared_ptr<wexo::WexoVars> vars;
    std::shared_ptr<wexo::WexodBU> dbu;
    std::shared_ptr<wexo::WexoUtilities> utilities;
    std::unique_ptr<wexo::shell::MainLocks> locks;
    std::unique_ptr<wexo::shell::Progress> progress;
    QStringList recalculated;
    QList<double> paused;

private:
    QString m_commandLine;
};

// The engines every database test of the entry windows runs on.
#define ENTRY_ENGINES(suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, suite,                                                                            \
        ::testing::Values(EntryDatabase::Engine::SQLite, EntryDatabase::Engine::PostgreSQL),       \
        [](const auto& info) { return wexo::db::test::engineName(info.param); })

// Skips a test of an engine that has no scratch database here.
#define SKIP_WITHOUT_ENGINE()                                                                      \
    if (!wexo::schema::TestDatabase::available(GetParam())) {                                      \
        GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";                       \
    }
