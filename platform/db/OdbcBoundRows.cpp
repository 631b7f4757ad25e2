/*
 * Runs one statement through ODBC and reads its rows in blocks bound column by column. Each column
 * gets a buffer of m_blockRows slots and an array of lengths. SQLFetch fills a block, and next()
 * steps through its rows, reading whole any value longer than its slot with SQLSetPos and
 * SQLGetData. Calls go in this order: open() (allocate, run, describe each column, bind), then
 * next() and value, field, bytes or isNull on the current row. execute() runs a prepared statement
 * again over the same bindings, and runWithoutRows serves statements without a result. Runs::Once
 * sends the text with SQLExecDirectW, and otherwise it is prepared once and run with SQLExecute.
 * fail() records the driver's diagnostics and sets m_failed, after which next() returns false.
 */
#include "OdbcBoundRows.h"

#include "DriverErrors.h"

#include <QSqlError>
#include <QSqlField>
#include <algorithm>
#include <cstring>
#include <sql.h>
#include <sqlext.h>

namespace wexo::db {

// The length arrays are qint64 vectors handed to the driver as SQLLEN*, and wide names are decoded
// with fromUtf16, so both sizes must match.
static_assert(sizeof(SQLLEN) == sizeof(qint64), "length indicators are read as qint64");
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver's wide texts are UTF-16");

namespace {

// The buffers of a block stay near this size whatever the row's width: a
// wide row comes in smaller blocks.
constexpr qint64 BlockBytes = 1 << 20;
// Caps a block of a narrow row, however many would fit in BlockBytes.
constexpr qint64 MaxBlockRows = 1000;
// A text's room in the buffer; a longer one is read whole on its own.
constexpr qint64 MaxTextWidth = 256;
// A decimal or float comes as its characters plus a closing zero, so at most 63 characters fit in
// a slot.
constexpr qint64 DecimalWidth = 64;

SQLHSTMT handle(void* statement)
{
    return static_cast<SQLHSTMT>(statement);
}

// The PostgreSQL types whose text the server sends is the text the driver
// gives: a boolean, for one, is "t" on the wire and "1" from the driver.
bool isPlainText(const QString& typeName)
{
    static const QStringList Plain = {QStringLiteral("varchar"), QStringLiteral("text"),
                                      QStringLiteral("bpchar"), QStringLiteral("char"),
                                      QStringLiteral("name")};
    return Plain.contains(typeName, Qt::CaseInsensitive);
}

} // namespace

OdbcBoundRows::OdbcBoundRows(void* connection, const QString& statementText,
                             const QVariantList& params, Runs runs)
    : m_connection(connection), m_text(statementText), m_params(params), m_runs(runs)
{}

OdbcBoundRows::~OdbcBoundRows()
{
    // Cleared by abandon(), in which case the handle is not freed here.
    if (m_statement)
        SQLFreeHandle(SQL_HANDLE_STMT, handle(m_statement));
}

void OdbcBoundRows::abandon()
{
    m_statement = nullptr;
}

// m_statement is set before the parameters are bound, so that fail() reads this handle's
// diagnostics and the destructor frees it on any later failure. Runs::Once skips the prepare, and
// the text is sent by run().
bool OdbcBoundRows::allocate()
{
    SQLHSTMT statement = nullptr;
    if (!SQL_SUCCEEDED(
            SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(m_connection), &statement)))
        return false;
    m_statement = statement;
    if (!m_params.bind(statement))
        return fail();
    if (m_runs == Runs::Once)
        return true;
    // The length is in characters. QChar and SQLWCHAR are both UTF-16 units, as asserted above.
    return SQL_SUCCEEDED(SQLPrepareW(statement,
                                     reinterpret_cast<SQLWCHAR*>(const_cast<QChar*>(m_text.data())),
                                     SQLINTEGER(m_text.size()))) ||
           fail();
}

bool OdbcBoundRows::runWithoutRows()
{
    // allocate() may return false without having called fail(), for instance when SQLAllocHandle
    // fails. fail() is then called here, so an error is recorded just once.
    if (!allocate())
        return m_failed ? false : fail();
    return run();
}

bool OdbcBoundRows::open()
{
    if (!allocate() || !run())
        return false;
    SQLHSTMT statement = handle(m_statement);
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)) || columns <= 0)
        return false;
    // Columns are described in order, and each appends its field to m_record, so the record's
    // field i is column i.
    m_columns.resize(size_t(columns));
    for (int i = 0; i < columns; ++i) {
        if (!describe(i, m_columns[size_t(i)]))
            return false;
    }
    return bind();
}

bool OdbcBoundRows::describe(int column, Column& into)
{
    SQLWCHAR name[256];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLHSTMT statement = handle(m_statement);
    if (!SQL_SUCCEEDED(SQLDescribeColW(statement, SQLUSMALLINT(column + 1), name,
                                       SQLSMALLINT(std::size(name)), &nameLength, &type, &size,
                                       &digits, nullptr)))
        return false;
    SQLLEN isUnsigned = SQL_FALSE;
    SQLWCHAR typeName[64];
    SQLSMALLINT typeNameBytes = 0;
    if (!SQL_SUCCEEDED(SQLColAttributeW(statement, SQLUSMALLINT(column + 1), SQL_DESC_UNSIGNED,
                                        nullptr, 0, nullptr, &isUnsigned)) ||
        !SQL_SUCCEEDED(SQLColAttributeW(statement, SQLUSMALLINT(column + 1), SQL_DESC_TYPE_NAME,
                                        typeName, SQLSMALLINT(sizeof typeName), &typeNameBytes,
                                        nullptr)))
        return false;
    // nameLength counts characters and is capped at 255 to stay inside the 256-unit buffer. The
    // type name's length comes in bytes, hence the halving at 544.
    const QString fieldName = QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                                 std::min<qsizetype>(nameLength, 255));
    const QString pgType =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(typeName),
                           std::min<qsizetype>(typeNameBytes / 2, std::size(typeName) - 1));
    QMetaType metaType;
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        // Only text types whose driver text is the server's own text are accepted. Any other type,
        // including unsigned integers, makes describe, and so open(), fail.
        if (!isPlainText(pgType))
            return false;
        into.kind = Kind::Text;
        // A character takes at most four bytes.
        into.width = std::clamp<qint64>(qint64(size) * 4, 16, MaxTextWidth);
        metaType = QMetaType::fromType<QString>();
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        // Floats are also read as text, so value() returns a QString for them although the record
        // declares double.
        into.kind = Kind::Decimal;
        into.width = DecimalWidth;
        metaType = QMetaType::fromType<double>();
        break;
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        if (isUnsigned != SQL_FALSE)
            return false;
        // Both integer kinds use an 8-byte slot filled as SQL_C_SBIGINT. Int is narrowed only when
        // read.
        into.kind = type == SQL_BIGINT ? Kind::LongLong : Kind::Int;
        into.width = sizeof(qint64);
        metaType =
            type == SQL_BIGINT ? QMetaType::fromType<qlonglong>() : QMetaType::fromType<int>();
        break;
    default:
        return false;
    }
    m_record.append(QSqlField(fieldName, metaType));
    return true;
}

bool OdbcBoundRows::bind()
{
    qint64 rowWidth = 0;
    for (const Column& column : m_columns)
        rowWidth += column.width + qint64(sizeof(qint64));
    // The row width adds an 8-byte length to each column. A 256-byte text plus a bigint give 264 +
    // 16 = 280, and 1048576 / 280 = 3744 is clamped to 1000. Twenty such texts give 5280, so 198
    // rows.
    m_blockRows = std::clamp<qint64>(BlockBytes / rowWidth, 1, MaxBlockRows);
    SQLHSTMT statement = handle(m_statement);
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE,
                                      reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE,
                                      reinterpret_cast<SQLPOINTER>(SQLULEN(m_blockRows)), 0)) ||
        !SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &m_fetched, 0)))
        return false;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column& column = m_columns[i];
        // Row r of a column lies at offset width * r in its buffer, and its length at lengths[r].
        column.buffer.assign(size_t(column.width * m_blockRows), 0);
        column.lengths.assign(size_t(m_blockRows), 0);
        // Text is bound as binary so its bytes arrive unconverted and fill the whole slot with no
        // closing zero. A decimal is bound as characters, which end in a zero.
        const SQLSMALLINT cType = column.kind == Kind::Text      ? SQL_C_BINARY
                                  : column.kind == Kind::Decimal ? SQL_C_CHAR
                                                                 : SQL_C_SBIGINT;
        if (!SQL_SUCCEEDED(SQLBindCol(statement, SQLUSMALLINT(i + 1), cType, column.buffer.data(),
                                      SQLLEN(column.width),
                                      reinterpret_cast<SQLLEN*>(column.lengths.data()))))
            return false;
    }
    return true;
}

bool OdbcBoundRows::execute()
{
    // Closes the cursor of the last run while keeping the prepared statement and its bindings.
    // run() then resets the row counters.
    SQLFreeStmt(handle(m_statement), SQL_CLOSE);
    return run();
}

bool OdbcBoundRows::run()
{
    m_fetched = 0;
    m_row = -1;
    m_rowsRead = 0;
    m_ended = false;
    const SQLRETURN ran =
        m_runs == Runs::Once
            ? SQLExecDirectW(handle(m_statement),
                             reinterpret_cast<SQLWCHAR*>(const_cast<QChar*>(m_text.data())),
                             SQLINTEGER(m_text.size()))
            : SQLExecute(handle(m_statement));
    // An execution that returns SQL_NO_DATA counts as success with no rows, so next() returns
    // false at once.
    if (ran == SQL_NO_DATA) {
        m_ended = true;
        return true;
    }
    return SQL_SUCCEEDED(ran) || fail();
}

bool OdbcBoundRows::next()
{
    if (m_failed || m_ended)
        return false;
    // m_row starts at -1. Passing the last fetched row fetches the next block, which resets m_row
    // to 0.
    if (++m_row >= qint64(m_fetched) && !fetchBlock())
        return false;
    ++m_rowsRead;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column& column = m_columns[i];
        const qint64 length = column.lengths[size_t(m_row)];
        // A text's buffer holds its bytes; a decimal's, its characters and
        // a closing zero.
        const qint64 room = column.kind == Kind::Text ? column.width : column.width - 1;
        // The driver reports a value's full length even when it was cut to the slot. With a
        // 40-byte text slot, a length of 50 marks the value outgrown and readWhole fetches it. A
        // null or an integer is never outgrown.
        column.outgrown = (column.kind == Kind::Text || column.kind == Kind::Decimal) &&
                          length != SQL_NULL_DATA && (length == SQL_NO_TOTAL || length > room);
        if (column.outgrown && !readWhole(int(i)))
            return false;
    }
    return true;
}

bool OdbcBoundRows::fetchBlock()
{
    const SQLRETURN fetched = SQLFetch(handle(m_statement));
    // A successful fetch that delivers no rows also ends the rows.
    if (fetched == SQL_NO_DATA || (SQL_SUCCEEDED(fetched) && m_fetched == 0)) {
        m_ended = true;
        return false;
    }
    if (!SQL_SUCCEEDED(fetched))
        return fail();
    m_row = 0;
    return true;
}

bool OdbcBoundRows::readWhole(int column)
{
    SQLHSTMT statement = handle(m_statement);
    // Positions the cursor on the current row within the block, 1-based, so that SQLGetData reads
    // that row's value.
    if (!SQL_SUCCEEDED(
            SQLSetPos(statement, SQLSETPOSIROW(m_row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
        return fail();
    Column& into = m_columns[size_t(column)];
    const qint64 total = into.lengths[size_t(m_row)];
    // The block told the value's length: it comes in one read, with room for
    // the closing zero a driver may add even to bytes. A length the driver
    // does not know comes in parts, each the room less that zero.
    const qint64 room = total == SQL_NO_TOTAL ? 4096 : total + 1;
    // whole is reused from row to row, so it is emptied first.
    into.whole.resize(0);
    QByteArray part(room, Qt::Uninitialized);
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN read = SQLGetData(statement, SQLUSMALLINT(column + 1),
                                          into.kind == Kind::Text ? SQL_C_BINARY : SQL_C_CHAR,
                                          part.data(), SQLLEN(room), &length);
        if (read == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(read))
            return fail();
        // More parts follow while the length is unknown or fills the buffer. SQL_NO_DATA after the
        // last part ends the loop.
        const bool more = length == SQL_NO_TOTAL || length >= room;
        into.whole.append(part.constData(), more ? room - 1 : length);
        if (!more)
            return true;
    }
}

bool OdbcBoundRows::fail()
{
    m_failed = true;
    // The driver's records, as the Qt driver joins them.
    QString text;
    int native = 0;
    SQLWCHAR state[6];
    SQLWCHAR message[1024];
    // Reads diagnostic records until the driver has no more. Only the first record's native code
    // is kept, and each message is capped at 1023 characters.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLINTEGER code = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, handle(m_statement), record, state,
                                          &code, message, SQLSMALLINT(std::size(message)),
                                          &length)))
            break;
        if (record == 1)
            native = code;
        if (!text.isEmpty())
            text += u' ';
        text += QString::fromUtf16(reinterpret_cast<const char16_t*>(message),
                                   std::min<qsizetype>(length, std::size(message) - 1));
    }
    // The source is left empty here, and error(source) fills it in.
    m_error = DriverErrors::fromSqlError(
        QSqlError(QStringLiteral("Unable to fetch"), text, QSqlError::StatementError,
                  native != 0 ? QString::number(native) : QString()),
        QString());
    return false;
}

DbError OdbcBoundRows::error(const QString& source) const
{
    DbError error = m_error;
    error.source = source;
    return error;
}

bool OdbcBoundRows::isNull(int column) const
{
    // A column out of range, or no current row, counts as null.
    return column < 0 || size_t(column) >= m_columns.size() || m_row < 0 ||
           m_columns[size_t(column)].lengths[size_t(m_row)] == SQL_NULL_DATA;
}

QByteArrayView OdbcBoundRows::bytes(int column) const
{
    // No bounds check is made, so callers first check isNull. The view points into the block
    // buffer or into whole, and it holds only until the next row.
    const Column& from = m_columns[size_t(column)];
    if (from.outgrown)
        return from.whole;
    return {from.buffer.data() + from.width * m_row, from.lengths[size_t(m_row)]};
}

QVariant OdbcBoundRows::value(int column) const
{
    if (isNull(column)) {
        if (column < 0 || size_t(column) >= m_columns.size())
            return {};
        switch (m_columns[size_t(column)].kind) {
        case Kind::Int:
            // Integer columns give a typed null. Text and decimal columns give an invalid
            // QVariant.
            return QVariant(QMetaType::fromType<int>());
        case Kind::LongLong:
            return QVariant(QMetaType::fromType<qlonglong>());
        default:
            return {};
        }
    }
    const Column& from = m_columns[size_t(column)];
    switch (from.kind) {
    case Kind::Text:
    case Kind::Decimal:
        return QString::fromUtf8(bytes(column));
    case Kind::Int:
    case Kind::LongLong:
        break;
    }
    qint64 integer = 0;
    // The 8-byte slot is copied with memcpy and narrowed to int for Int columns.
    std::memcpy(&integer, from.buffer.data() + from.width * m_row, sizeof integer);
    return from.kind == Kind::Int ? QVariant(int(integer)) : QVariant(qlonglong(integer));
}

FieldView OdbcBoundRows::field(int column) const
{
    FieldView view;
    if (isNull(column))
        return view;
    const Column& from = m_columns[size_t(column)];
    if (from.kind == Kind::Int || from.kind == Kind::LongLong) {
        view.kind = FieldView::Kind::Integer;
        // Both integer kinds come out as a 64-bit integer. Text and decimals are given as a view
        // of their bytes, not copied.
        std::memcpy(&view.integer, from.buffer.data() + from.width * m_row, sizeof view.integer);
        return view;
    }
    view.kind = FieldView::Kind::Text;
    view.text = bytes(column);
    return view;
}

} // namespace wexo::db
