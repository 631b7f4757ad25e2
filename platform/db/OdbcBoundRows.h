#pragma once

#include "DbError.h"
#include "FieldView.h"
#include "OdbcParameters.h"

#include <QByteArray>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <vector>

namespace wexo::db {

// The rows of one statement on an ODBC connection, brought a block of rows
// per driver call into buffers bound to the columns. The Qt driver asks for
// every value on its own, and the driver manager converts each text to
// UTF-16 on the way, which costs far more than the rows' transfer; here a
// text comes as the bytes the server sent (UTF-8), an integer as an integer
// and a decimal as the driver's text of it, and a value longer than its
// buffer is read whole on its own.
//
// Values read as the Qt driver reads them on a connection that reads
// decimals with high precision: texts and decimals as QString, 16- and
// 32-bit integers as int, 64-bit ones as qlonglong; an SQL null as the null
// the Qt driver gives (a null int or qlonglong, else an invalid QVariant). A
// statement whose result has a column of any other kind (dates, booleans,
// bytes…) is not read here: open says so.
//
// A statement that runs once goes to the driver at once, with its values
// bound (OdbcParameters::binds tells which can be): one round trip to the
// server. One that runs again and again (the next page of a cursor) is
// prepared: the server parses it once, and the driver takes each result
// whole, where a statement without values that it runs at once comes a row
// at a time, each row a result of its own.
class OdbcBoundRows
{
public:
    enum class Runs { Once, Repeatedly };

    // statementText runs on the connection of the ODBC handle connection
    // with params bound to its "?" markers in order.
    OdbcBoundRows(void* connection, const QString& statementText, const QVariantList& params = {},
                  Runs runs = Runs::Once);
    ~OdbcBoundRows();
    OdbcBoundRows(const OdbcBoundRows&) = delete;
    OdbcBoundRows& operator=(const OdbcBoundRows&) = delete;

    // Runs the statement and binds the columns of its result; its first row
    // comes with next. False with failed() set when it fails; false without
    // when a column is of a kind read only through Qt (the caller reads it
    // the other way).
    bool open();
    // Runs a statement that gives no rows; false with failed() set when it
    // fails.
    bool runWithoutRows();
    // Runs the statement again, for the rows that follow.
    bool execute();
    // Moves to the next row; false at the end or on a failure.
    bool next();
    bool failed() const { return m_failed; }
    // The driver's report of the failure, as the Qt driver would give it.
    DbError error(const QString& source) const;
    // The rows read since the last execute.
    qint64 rowsRead() const { return m_rowsRead; }
    // Lets go of the statement without a call to the driver: its
    // connection is closed, and the statement went with it.
    void abandon();

    const QSqlRecord& record() const { return m_record; }
    QVariant value(int column) const;
    FieldView field(int column) const;

private:
    enum class Kind { Text, Decimal, Int, LongLong };
    struct Column
    {
        Kind kind = Kind::Text;
        qint64 width = 0; // bytes of one value in the buffer
        std::vector<char> buffer;
        std::vector<qint64> lengths; // the driver's length indicators
        // The whole value of the current row when it outgrew the buffer.
        QByteArray whole;
        bool outgrown = false;
    };

    bool allocate();
    bool run();
    bool describe(int column, Column& into);
    bool bind();
    bool fetchBlock();
    bool readWhole(int column);
    QByteArrayView bytes(int column) const;
    bool isNull(int column) const;
    bool fail();

    void* m_connection;
    void* m_statement = nullptr;
    QString m_text;
    OdbcParameters m_params;
    Runs m_runs;
    QSqlRecord m_record;
    std::vector<Column> m_columns;
    qint64 m_blockRows = 0;
    // Rows in the block in hand, the current one's place in it (-1 before
    // the first), and the rows since execute.
    quint64 m_fetched = 0;
    qint64 m_row = -1;
    qint64 m_rowsRead = 0;
    bool m_ended = true;
    bool m_failed = false;
    DbError m_error;
};

} // namespace wexo::db
