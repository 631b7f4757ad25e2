#pragma once

#include "ArrayText.h"

#include <QStringList>
#include <vector>

namespace wexo::db {

class Connection;
class WriteStatement;

// Rows for one PostgreSQL statement, gathered as one array a column: the
// statement takes them through rowsSource(), each array bound to one "?",
// so that thousands of rows cost the driver a value a column, and the
// server one statement.
class ArrayRows
{
public:
    // Rows a statement carries: each array's text is copied a few times on
    // its way, so it stays a few hundred kilobytes.
    static constexpr qsizetype RowsPerStatement = 5000;

    // The columns' array types as the server names them ("text[]").
    explicit ArrayRows(QStringList arrayTypes);

    // The rows as a FROM item for INSERT ... SELECT * FROM: one "?" a column.
    QString rowsSource() const;

    ArrayText& column(int position) { return m_columns[std::size_t(position)]; }
    // Counts the row whose cells were appended.
    void endRow() { ++m_rows; }
    qsizetype rowCount() const { return m_rows; }

    // Binds the arrays to the statement and runs it; then empties them for
    // the next rows. A text that cannot leave the program is refused as a
    // bound value would be, naming its place among the statement's values;
    // on failure the connection's error list says why.
    bool send(Connection& connection, WriteStatement& statement);
    // Counts the row whose cells were appended and sends the rows once they
    // fill a statement; false when that send failed.
    bool endRowAndSendWhenFull(Connection& connection, WriteStatement& statement)
    {
        endRow();
        return m_rows < RowsPerStatement || send(connection, statement);
    }
    // Sends the rows not yet sent, if any.
    bool sendRest(Connection& connection, WriteStatement& statement)
    {
        return m_rows == 0 || send(connection, statement);
    }

private:
    QStringList m_types;
    std::vector<ArrayText> m_columns;
    qsizetype m_rows = 0;
};

} // namespace wexo::db
