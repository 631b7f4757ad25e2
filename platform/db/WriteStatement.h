#pragma once

#include "DbError.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace wexo::db {

class Connection;

// One prepared write statement of a recordset's write-back, run once per row.
// On SQLite it goes straight to the library: Qt's binding formats a
// placeholder name for every value bound, which costs more than SQLite's own
// insert. Other engines run through Qt.
class WriteStatement
{
public:
    explicit WriteStatement(Connection& connection);
    ~WriteStatement();
    WriteStatement(const WriteStatement&) = delete;
    WriteStatement& operator=(const WriteStatement&) = delete;

    bool prepare(const QString& sql);
    // Binds the value to the 0-based parameter position. The value must stay
    // alive and unchanged until exec has run.
    void bind(int position, const QVariant& value);
    bool exec();
    qint64 rowsAffected() const;
    QVariant lastInsertId() const;
    // What the driver reported for the last failing prepare or exec.
    DbError error() const;

private:
    Connection& m_connection;
    QSqlQuery m_query;
    sqlite3_stmt* m_statement = nullptr;
    DbError m_error;
};

} // namespace wexo::db
