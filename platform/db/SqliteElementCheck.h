#pragma once

#include <QByteArrayList>
#include <QString>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace wexo::db {

// On SQLite, the element values a template's write statement stores held to
// the numbers an element value may hold (ElementNumber), as PostgreSQL's
// check on the column holds every writer (ElementNumberBound). Such a
// statement computes its values in SQL, where no check of the program's
// sees them, and what it stored the export would write and the import
// refuse. While an object lives it notes the rows of the element tables
// that statements of the connection insert or update (the library's update
// hook, which no other part of the program sets); firstPast then reads
// them back.
//
// Not a trigger: a TEMP trigger lives in the connection's temporary
// database, which the library drops whenever temp_store changes, and once
// it exists the library refuses that change inside a transaction. The
// limits of a template statement (SqliteStepLimits) change it around every
// such statement, and keeping temporary storage in memory for the program's
// own statements too doubled the memory of an import over its data sets.
class SqliteElementCheck
{
public:
    explicit SqliteElementCheck(sqlite3* handle);
    ~SqliteElementCheck();
    SqliteElementCheck(const SqliteElementCheck&) = delete;
    SqliteElementCheck& operator=(const SqliteElementCheck&) = delete;

    // Of the rows noted, what the first whose value holds more than the
    // bounds holds, with its key ("An element value the statement writes
    // (LEA 12345, ...) holds ..."); or why they could not be read back.
    // Empty when every value keeps within them.
    QString firstPast() const;

private:
    static void noted(void* self, int operation, const char* database, const char* table,
                      sqlite3_int64 rowid);
    QString unreadable() const;

    sqlite3* m_handle;
    // ElementNumberBound::tables(), as the library names a table.
    QByteArrayList m_tables;
    // The table's place in ElementNumberBound::tables(), and the row.
    std::vector<std::pair<qsizetype, sqlite3_int64>> m_rows;
};

} // namespace wexo::db
