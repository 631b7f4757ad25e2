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
