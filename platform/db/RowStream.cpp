#include "RowStream.h"

#include "Connection.h"
#include "DriverErrors.h"
#include "ReadStatement.h"
#include "SqlText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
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
    }

    bool openSqlite(const QString& sql);
    bool openQuery(const QString& sql);
};

bool RowStream::Impl::openSqlite(const QString& sql)
{
    statement = ReadStatement::prepare(connection->SqliteHandle(), connection->AdaptSql(sql));
    if (!statement)
        return openQuery(sql);
    if (!statement->start(params))
        return fail(statement->error());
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
                     const QVariantList& params)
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
    if (!d->query)
        return false;
    if (d->query->next())
        return true;
    const QSqlError error = d->query->lastError();
    if (error.isValid())
        return d->fail(DriverErrors::fromSqlError(error, d->connection->ErrorSource()));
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
    return d->query ? d->query->record().indexOf(name) : -1;
}

QVariant RowStream::Value(int position) const
{
    if (d->statement)
        return d->statement->value(position);
    return d->query ? d->query->value(position) : QVariant();
}

FieldView RowStream::Field(int position) const
{
    if (d->statement)
        return d->statement->field(position);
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
