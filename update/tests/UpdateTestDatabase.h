#pragma once

#include "platform/db/tests/TestDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

namespace wexo::update {

class UpdateDB;

// Texts in test messages as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace test {

using db::test::TestEngine;

// The program's tables (without reference rows) in a database that the
// update reaches by data source name, as the program passes it: on SQLite
// the embedded database of a name in the test's private data folder, on
// PostgreSQL a scratch schema of the test server's data source.
class UpdateTestDatabase
{
public:
    // Null, with the reason, when the engine is not available.
    // With sampleRows, the sample database's reference rows too.
    static std::unique_ptr<UpdateTestDatabase> create(TestEngine engine, QString& skipReason,
                                                      bool sampleRows = false);
    ~UpdateTestDatabase();

    // The data source name, ";" and the owner prefix, as BeginUpdate takes it.
    QString dataSourceIn() const { return m_dataSource + u';' + m_owner; }
    QString dataSource() const { return m_dataSource; }
    QString owner() const { return m_owner; }
    // Gives the object the login of the data source.
    void login(UpdateDB& update) const;
    // The connection of that login, which owns the tables.
    const std::shared_ptr<db::Connection>& connection() const { return m_connection; }

    // The statement with every "{P}" replaced by the owner prefix.
    QString sql(const QString& text) const;
    // Runs statements, failing the test on the first that fails.
    void run(const QStringList& statements) const;
    // The rows of a query, each value as text ("NULL" for null), or one row
    // with the error text.
    QList<QStringList> rows(const QString& query) const;
    // Every VALIDATION row, ordered by its key.
    QList<QStringList> validation() const;
    // Adds VALIDATION rows given as "leatype,type,element1,element2,name,
    // codegroup,beginuse,enduse" with "NULL" for null.
    void addValidation(const QStringList& rows) const;

private:
    UpdateTestDatabase() = default;

    std::unique_ptr<db::test::TestDatabase> m_scratch;
    std::shared_ptr<db::Connection> m_connection;
    QString m_dataSource;
    QString m_owner;
    QString m_user;
    QString m_password;
};

// A test on one engine with its database ready.
class UpdateTest : public ::testing::TestWithParam<TestEngine>
{
protected:
    void SetUp() override;
    // Whether the database starts with the sample reference rows.
    virtual bool sampleRows() const { return false; }

    std::unique_ptr<UpdateTestDatabase> database;
};

std::string engineTestName(const ::testing::TestParamInfo<TestEngine>& info);

} // namespace test
} // namespace wexo::update
