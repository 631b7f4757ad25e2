#pragma once

#include "db/tests/TestDatabase.h"
#include "main/shell/AppState.h"
#include "main/shell/Module1.h"
#include "main/shell/Wexodb.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace wexo::reports::test {

// A report-window test on a fresh sample database of its engine, signed in as
// district 12345 in the budget period. Skipped where the engine has no test
// data source; fixtures set up more of `state` after calling SetUp.
class ReportDatabaseTest : public ::testing::TestWithParam<schema::TestDatabase::Engine>
{
protected:
    void SetUp() override { openDatabase({}); }
    void TearDown() override { closeWindow(QPointer<QObject>()); }

    void openDatabase(const schema::SchemaOptions& options)
    {
        if (!schema::TestDatabase::available(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test data source";
        database = std::make_unique<schema::TestDatabase>(GetParam(), options);
        state.CurrentLEA = QStringLiteral("12345");
        state.CurrentLEAType = QStringLiteral("D");
        state.CurrentPeriod = QStringLiteral("BS1");
        state.DBOwner = database->owner();
        db = std::make_shared<shell::Wexodb>(state);
        db->setDBConnection(database->connection());
    }

    // The budget of 2003 beside the estimated actuals of 2002, the interim
    // year 2003.
    void useBudgetYears()
    {
        state.BudgetFY = QStringLiteral("2003");
        state.ActualsFY = QStringLiteral("2002");
        state.InterimFY = QStringLiteral("2003");
        state.CurrentActualsColCode = QStringLiteral("BE");
    }

    // The sample kit's database with its forms, signed in as one of its
    // agencies for the 2003 budget and the 2002 actuals, the kit's templates
    // at hand. False where the engine has no test data source.
    bool openSampleKit(const QString& lea, const QString& name, const QString& county)
    {
        schema::SchemaOptions options;
        options.sampleForms = true;
        openDatabase(options);
        if (IsSkipped())
            return false;
        state.CurrentLEA = lea;
        state.CurrentLEAName = name;
        state.CurrentCounty = county;
        state.BudgetFY = QStringLiteral("2003");
        state.ActualsFY = QStringLiteral("2002");
        state.InterimFY = QStringLiteral("2003");
        state.CurrentWorkbookPath = QStringLiteral(WEXO_TEMPLATES_DIR);
        return true;
    }

    // Makes the commit of every later transaction that writes a ledger row
    // fail, as a constraint the database checks at commit does: a deferred
    // foreign key on SQLite, a deferred constraint trigger on PostgreSQL.
    void refuseLedgerCommits()
    {
        const QStringList statements =
            GetParam() == schema::TestDatabase::Engine::SQLite
                ? QStringList{QStringLiteral("PRAGMA foreign_keys = ON"),
                              QStringLiteral("create table commit_parent (id integer primary key)"),
                              QStringLiteral("create table commit_child (id integer references "
                                             "commit_parent (id) deferrable initially deferred)"),
                              QStringLiteral("create trigger refuse_insert after insert on "
                                             "USERGL begin insert into commit_child values (1); "
                                             "end"),
                              QStringLiteral("create trigger refuse_update after update on "
                                             "USERGL begin insert into commit_child values (1); "
                                             "end")}
                : QStringList{
                      QStringLiteral("create function WEXO.refuse_commit() returns trigger "
                                     "language plpgsql as $$begin raise exception 'refused at "
                                     "commit'; end$$"),
                      QStringLiteral("create constraint trigger refuse_commit after insert or "
                                     "update on WEXO.USERGL deferrable initially deferred for each "
                                     "row execute function WEXO.refuse_commit()")};
        for (const QString& statement : statements)
            database->execute(database->sql(statement));
    }

    // Runs the deferred deletes, then deletes the window the test left open
    // (unless those deletes took it) and unloads the progress window.
    template <typename Window> static void closeWindow(const QPointer<Window>& window)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete window.data();
        if (shell::Module1::progressLoaded())
            shell::Module1::unloadProgress();
    }

    std::unique_ptr<schema::TestDatabase> database;
    shell::AppState state;
    std::shared_ptr<shell::Wexodb> db;
};

} // namespace wexo::reports::test
