#include "RowStream.h"

#include "Connection.h"
#include "DriverErrors.h"
#include "OdbcBoundRows.h"
#include "ReadStatement.h"
#include "SqlText.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>
#include <vector>

namespace wexo::db {

struct RowStream::Impl
{
    std::shared_ptr<Connection> connection;
    // SQLite: the statement, and the values bound to it without a copy.
    std::unique_ptr<ReadStatement> statement;
    QVariantList params;
    // Other engines.
    std::unique_ptr<QSqlQuery> query;
    // The texts of Field on other engines, one per column.
    mutable std::vector<QByteArray> texts;
    // PostgreSQL: the server's cursor of the query, read a page at a time,
    // and the rows of the page in hand read so far; its pages come in bound
    // blocks where the result's columns allow.
    QString cursor;
    qint64 pageRows = 0;
    std::unique_ptr<OdbcBoundRows> bound;
    bool failed = false;

    bool fail(const DbError& error)
    {
        failed = true;
        connection->StatementFailed({error});
        reset();
        return false;
    }

    void reset()
    {
        if (statement)
            statement->finish();
        statement.reset();
        params.clear();
        query.reset();
        if (bound && !connection->IsOpen())
            bound->abandon();
        bound.reset();
        closeCursor();
    }

    void closeCursor()
    {
        if (cursor.isEmpty())
            return;
        // A cursor that outlives its read would keep its rows on the server
        // until the session ends; one that cannot be closed is gone already.
        if (connection->IsOpen())
            QSqlQuery(connection->database()).exec(QStringLiteral("CLOSE ") + cursor);
        cursor.clear();
    }

    void* odbcHandle() const;
    bool openSqlite(const QString& sql);
    bool openQuery(const QString& sql);
    std::optional<bool> openBound(std::unique_ptr<OdbcBoundRows> rows);
    bool openWhole(const QString& sql);
    bool openCursor(const QString& sql);
    bool declare(const QString& sql);
    bool fetchPage();
    bool fetchBoundPage();
    bool nextBound();
};

namespace {

// Rows a read on a server brings over at a time.
constexpr qint64 PageRows = 1000;

} // namespace

bool RowStream::Impl::openSqlite(const QString& sql)
{
    statement = ReadStatement::prepare(connection->SqliteHandle(), connection->AdaptSql(sql));
    if (!statement)
        return openQuery(sql);
    if (!statement->start(params))
        return fail(statement->error());
    return true;
}

// The connection's ODBC handle, where its rows can be read in bound blocks
// as the Qt driver would read them; null elsewhere.
void* RowStream::Impl::odbcHandle() const
{
    const QVariant handle = connection->database().driver()->handle();
    if (handle.metaType() != QMetaType::fromType<void*>() ||
        connection->database().numericalPrecisionPolicy() != QSql::HighPrecision)
        return nullptr;
    return *static_cast<void* const*>(handle.constData());
}

// Runs the rows' statement and keeps them; none when a column of the result
// is of a kind read only through the Qt driver (the statement is let go of
// on return), so that the caller reads it that way.
std::optional<bool> RowStream::Impl::openBound(std::unique_ptr<OdbcBoundRows> rows)
{
    if (rows->open()) {
        bound = std::move(rows);
        return true;
    }
    if (rows->failed())
        return fail(rows->error(connection->ErrorSource()));
    return std::nullopt;
}

bool RowStream::Impl::openWhole(const QString& sql)
{
    void* handle = odbcHandle();
    if (!handle || !OdbcParameters::binds(params))
        return openQuery(sql);
    if (const std::optional<bool> opened =
            openBound(std::make_unique<OdbcBoundRows>(handle, connection->AdaptSql(sql), params)))
        return *opened;
    return openQuery(sql);
}

// On PostgreSQL the driver takes a whole result into the program before the
// first row: the query runs as a cursor of the server, which keeps its rows
// (past the transaction that opened it), and the rows come a page at a time.
bool RowStream::Impl::openCursor(const QString& sql)
{
    if (!declare(sql))
        return false;
    void* handle = odbcHandle();
    if (!handle)
        return fetchPage();
    if (const std::optional<bool> opened = openBound(std::make_unique<OdbcBoundRows>(
            handle, QStringLiteral("FETCH FORWARD %1 FROM ").arg(PageRows) + cursor, QVariantList(),
            OdbcBoundRows::Runs::Repeatedly)))
        return *opened;
    // A column of a kind the Qt driver reads: the first page went with the
    // bound statement, so the cursor starts again.
    closeCursor();
    return declare(sql) && fetchPage();
}

bool RowStream::Impl::declare(const QString& sql)
{
    static quint64 cursors = 0;
    const QString name = QStringLiteral("wexo_rows_%1").arg(++cursors);
    const QString statement = QStringLiteral("DECLARE ") + name +
                              QStringLiteral(" NO SCROLL CURSOR WITH HOLD FOR ") +
                              connection->AdaptSql(sql);
    if (void* handle = odbcHandle(); handle && OdbcParameters::binds(params)) {
        OdbcBoundRows declare(handle, statement, params);
        if (!declare.runWithoutRows())
            return fail(declare.error(connection->ErrorSource()));
        cursor = name;
        return true;
    }
    QSqlQuery declare(connection->database());
    declare.setForwardOnly(true);
    bool ran = declare.prepare(statement);
    if (ran) {
        for (qsizetype i = 0; i < params.size(); ++i)
            declare.bindValue(int(i), BindableValue(params[i]));
        ran = declare.exec();
    }
    if (!ran)
        return fail(DriverErrors::fromSqlError(declare.lastError(), connection->ErrorSource()));
    cursor = name;
    return true;
}

bool RowStream::Impl::fetchBoundPage()
{
    if (!bound->execute())
        return fail(bound->error(connection->ErrorSource()));
    return true;
}

bool RowStream::Impl::nextBound()
{
    if (bound->next())
        return true;
    if (bound->failed())
        return fail(bound->error(connection->ErrorSource()));
    // A full page may have more after it.
    if (!cursor.isEmpty() && bound->rowsRead() == PageRows) {
        if (!fetchBoundPage())
            return false;
        return nextBound();
    }
    reset();
    return false;
}

bool RowStream::Impl::fetchPage()
{
    query = std::make_unique<QSqlQuery>(connection->database());
    query->setForwardOnly(true);
    if (!query->exec(QStringLiteral("FETCH FORWARD %1 FROM ").arg(PageRows) + cursor))
        return fail(DriverErrors::fromSqlError(query->lastError(), connection->ErrorSource()));
    texts.assign(size_t(query->record().count()), QByteArray());
    pageRows = 0;
    return true;
}

bool RowStream::Impl::openQuery(const QString& sql)
{
    query = std::make_unique<QSqlQuery>(connection->database());
    query->setForwardOnly(true);
    bool ran = query->prepare(connection->AdaptSql(sql));
    if (ran) {
        for (qsizetype i = 0; i < params.size(); ++i)
            query->bindValue(int(i), BindableValue(params[i]));
        ran = query->exec();
    }
    if (!ran)
        return fail(DriverErrors::fromSqlError(query->lastError(), connection->ErrorSource()));
    texts.assign(size_t(query->record().count()), QByteArray());
    return true;
}

RowStream::RowStream() : d(std::make_unique<Impl>()) {}

RowStream::~RowStream()
{
    Close();
}

bool RowStream::Open(const QString& sql, const std::shared_ptr<Connection>& connection,
                     const QVariantList& params, Rows rows)
{
    Close();
    if (!connection || !connection->IsOpen())
        throw Connection::ClosedError(QStringLiteral("RowStream"));
    d->connection = connection;
    d->failed = false;
    d->params = params;
    if (!connection->Admits(sql, params)) {
        d->failed = true;
        return false;
    }
    // A statement that does not compile here, or a value of a kind bound
    // only through Qt, goes the driver's way, which also reports the error.
    if (connection->SqliteHandle() && ReadStatement::binds(params))
        return d->openSqlite(sql);
    if (connection->engine() == Connection::Engine::PostgreSQL)
        return rows == Rows::Few ? d->openWhole(sql) : d->openCursor(sql);
    return d->openQuery(sql);
}

bool RowStream::Next()
{
    if (d->statement) {
        if (d->statement->next())
            return true;
        if (d->statement->failed())
            return d->fail(d->statement->error());
        d->reset();
        return false;
    }
    if (d->bound)
        return d->nextBound();
    if (!d->query)
        return false;
    if (d->query->next()) {
        ++d->pageRows;
        return true;
    }
    const QSqlError error = d->query->lastError();
    if (error.isValid())
        return d->fail(DriverErrors::fromSqlError(error, d->connection->ErrorSource()));
    // A full page may have more after it.
    if (!d->cursor.isEmpty() && d->pageRows == PageRows) {
        if (!d->fetchPage())
            return false;
        return Next();
    }
    d->reset();
    return false;
}

bool RowStream::failed() const
{
    return d->failed;
}

void RowStream::Close()
{
    d->reset();
}

int RowStream::FieldIndex(const QString& name) const
{
    if (d->statement)
        return d->statement->fields().indexOf(name);
    if (d->bound)
        return d->bound->record().indexOf(name);
    return d->query ? d->query->record().indexOf(name) : -1;
}

QVariant RowStream::Value(int position) const
{
    if (d->statement)
        return d->statement->value(position);
    if (d->bound)
        return d->bound->value(position);
    return d->query ? d->query->value(position) : QVariant();
}

FieldView RowStream::Field(int position) const
{
    if (d->statement)
        return d->statement->field(position);
    if (d->bound)
        return d->bound->field(position);
    FieldView view;
    const QVariant value = Value(position);
    if (value.isNull() || position < 0 || size_t(position) >= d->texts.size())
        return view;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        view.kind = FieldView::Kind::Integer;
        view.integer = value.toLongLong();
        return view;
    case QMetaType::Double:
        view.kind = FieldView::Kind::Real;
        view.real = value.toDouble();
        return view;
    default:
        break;
    }
    QByteArray& text = d->texts[size_t(position)];
    text =
        value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    view.kind = FieldView::Kind::Text;
    view.text = text;
    return view;
}

} // namespace wexo::db
