#pragma once

#include "db/tests/TestDatabase.h"
#include "main/shell/AppState.h"
#include "main/shell/Wexodb.h"
#include "main/template/F1BookHandler.h"
#include "platform/sheet/Book.h"

#include <gtest/gtest.h>
#include <memory>

namespace wexo::tmpl::test {

// An engine on a book of one sheet and the program's database object, for
// tests that need no database (context only).
class BookFixture : public ::testing::Test
{
protected:
    BookFixture();

    sheet::Sheet& sheet() { return book.current(); }
    // Enters a text as a user types it.
    void put(int row, int col, const QString& text) { sheet().setText(row, col, text); }
    QString shown(int row, int col) { return sheet().shownText(row, col); }

    shell::AppState state;
    shell::Wexodb db{state};
    sheet::Book book;
    F1BookHandler engine{state, db};
};

// The same on a fresh sample database of each engine, with a small ledger
// and element data set of LEA 12345 for 2003 "BS1" "BB".
class DatabaseFixture : public ::testing::TestWithParam<schema::TestDatabase::Engine>
{
protected:
    void SetUp() override;

    sheet::Sheet& sheet() { return book.current(); }
    void put(int row, int col, const QString& text) { sheet().setText(row, col, text); }
    QString shown(int row, int col) { return sheet().shownText(row, col); }
    // Adds a ledger row of the data set.
    void addGL(const QString& fund, const QString& resource, const QString& object,
               const QString& amount, const QString& colCode = QStringLiteral("BB"));
    void addElement(const QString& code, const QString& value);
    // PostgreSQL: functions of the test schema that reach beyond the
    // statement calling them: hf_lock() takes the session-level advisory
    // lock 4242 and returns 1, hf_write() renames every LEA and returns 1,
    // hf_end(pid) ends that session; hf_secret is a table of the login's
    // that no template statement may read. SQLite has none.
    void addReachingFunctions();
    // The advisory locks the engine's session holds (PostgreSQL).
    int sessionLocks();
    // The prepared statements made by SQL that the engine's session holds
    // (PostgreSQL; none on SQLite).
    int preparedStatements();

    // How the database is made; a test may change it before SetUp.
    schema::SchemaOptions options;
    std::unique_ptr<schema::TestDatabase> database;
    shell::AppState state;
    std::unique_ptr<shell::Wexodb> db;
    sheet::Book book;
    std::unique_ptr<F1BookHandler> engine;
};

std::string engineTestName(const ::testing::TestParamInfo<schema::TestDatabase::Engine>& info);

// count copies of term, each with "%i" made its number (from 1), joined by
// joint: the long statements the bounds are tried with.
QString numberedTerms(const QString& term, int count, const QString& joint);

} // namespace wexo::tmpl::test
