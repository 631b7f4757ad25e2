#pragma once

#include "TestDatabase.h"

#include <QList>
#include <QStringList>

namespace wexo::db::test {

// The ledger and LEA tables of the tests, with sample rows.
QStringList sampleSchema();

// A test on one engine with the sample tables in a fresh database.
class EngineTest : public ::testing::Test
{
protected:
    void open(TestEngine engine);
    // The rows of a query, each value as text (null as "NULL").
    QList<QStringList> rows(const QString& sql);

    std::unique_ptr<TestDatabase> db;
    std::shared_ptr<Connection> connection;
};

} // namespace wexo::db::test
