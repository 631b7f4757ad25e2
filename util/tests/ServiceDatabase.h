#pragma once

#include "platform/db/tests/TestDatabase.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <QStringList>
#include <memory>
#include <ostream>

// Texts in test messages as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace wexo::test {

using db::test::TestEngine;

// The linked service objects of one program on a connection of its own,
// current on LEA 12345, period "A" and the years 2003 (budget), 2002
// (actuals) and 2003 (interim).
struct LinkedServices
{
    std::shared_ptr<db::Connection> connection;
    std::shared_ptr<WexoVars> vars;
    std::shared_ptr<WexodBU> dbu;
    std::shared_ptr<WexoUtilities> utils;
};

// A fresh database with the system's fourteen tables (without reference
// rows) on one engine.
class ServiceDatabase
{
public:
    // Null, with the reason, when the engine is not available.
    static std::unique_ptr<ServiceDatabase> create(TestEngine engine, QString& skipReason);

    TestEngine engine() const { return m_database->engine(); }
    QString prefix() const { return m_database->prefix(); }

    // A program's services on a new connection, working as the given user.
    LinkedServices connect(const QString& user = QStringLiteral("Tester")) const;

    // The statement with every "{P}" replaced by the owner prefix.
    QString sql(const QString& text) const { return m_database->sql(text); }
    // Runs statements on the database's own connection, failing the test on
    // the first that fails.
    void run(const QStringList& statements) const;
    // The rows of a query read on the database's own connection, each value
    // as text ("NULL" for null), or one row with the error text.
    QList<QStringList> rows(const QString& query) const;

private:
    std::unique_ptr<db::test::TestDatabase> m_database;
    std::shared_ptr<db::Connection> m_connection;
};

// A test on one engine; the engine's database and a program on it are ready
// in the fixture. PostgreSQL tests skip without a configured data source.
class ServiceTest : public ::testing::TestWithParam<TestEngine>
{
protected:
    void SetUp() override;

    std::unique_ptr<ServiceDatabase> database;
    LinkedServices program;
};

// The name of an engine parameter in test names.
std::string engineTestName(const ::testing::TestParamInfo<TestEngine>& info);

} // namespace wexo::test
