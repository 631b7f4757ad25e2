#pragma once

#include "DbError.h"

#include <QMap>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace wexo::db {

class Connection;

// One write statement prepared once and run for many rows: a recordset's
// write-back and the batched writers. On SQLite it goes straight to the
// library: Qt's binding formats a placeholder name for every value bound,
// which costs more than SQLite's own insert. Other engines run through a
// prepared Qt query. Values bind to the "?" markers by zero-based position and
// stay bound until replaced.
class WriteStatement
{
public:
    explicit WriteStatement(Connection& connection);
    ~WriteStatement();
    WriteStatement(const WriteStatement&) = delete;
    WriteStatement& operator=(const WriteStatement&) = delete;

    // A statement or value that Connection::Admits would refuse is refused
    // the same way, by prepare or exec.
    bool prepare(const QString& sql);
    // Binds the value to the 0-based parameter position. The value must stay
    // alive and unchanged until exec has run.
    void bind(int position, const QVariant& value);
    // Plain values, for callers that hold them outside a QVariant.
    void bindNull(int position);
    void bindInteger(int position, qint64 value);
    // An amount in ten-thousandths: SQLite keeps it as a number, other
    // engines read its exact decimal text into their numeric column.
    void bindDecimal(int position, qint64 tenThousandths);
    // UTF-8 text that stays valid until exec has run.
    void bindUtf8(int position, const char* text, qsizetype size);
    bool exec();
    qint64 rowsAffected() const;
    QVariant lastInsertId() const;
    // What the driver reported for the last failing prepare or exec.
    DbError error() const;

private:
    void noteFault(int position, const QString& fault);

    Connection& m_connection;
    QSqlQuery m_query;
    sqlite3_stmt* m_statement = nullptr;
    DbError m_error;
    // Why the text bound at a position cannot be sent (Connection::Admits):
    // exec refuses to run while one is bound.
    QMap<int, QString> m_faults;
};

} // namespace wexo::db
