#include "RowStream.h"

#include "Connection.h"
#include "DriverErrors.h"
#include "SqlText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace wexo::db {

struct RowStream::Impl
{
    std::shared_ptr<Connection> connection;
    std::unique_ptr<QSqlQuery> query;
    bool failed = false;

    bool fail(const DbError& error)
    {
        failed = true;
        connection->StatementFailed({error});
        query.reset();
        return false;
    }
};

RowStream::RowStream() : d(std::make_unique<Impl>()) {}

RowStream::~RowStream() = default;

bool RowStream::Open(const QString& sql, const std::shared_ptr<Connection>& connection,
                     const QVariantList& params)
{
    Close();
    if (!connection || !connection->IsOpen())
        throw Connection::ClosedError(QStringLiteral("RowStream"));
    d->connection = connection;
    d->failed = false;
    if (sql.contains(QChar(0)) || std::any_of(params.begin(), params.end(), HoldsNul))
        return d->fail(Connection::NulTextError());
    d->query = std::make_unique<QSqlQuery>(connection->database());
    QSqlQuery& query = *d->query;
    query.setForwardOnly(true);
    bool ran = query.prepare(connection->AdaptSql(sql));
    if (ran) {
        for (qsizetype i = 0; i < params.size(); ++i)
            query.bindValue(int(i), BindableValue(params[i]));
        ran = query.exec();
    }
    if (!ran)
        return d->fail(DriverErrors::fromSqlError(query.lastError(), connection->ErrorSource()));
    return true;
}

bool RowStream::Next()
{
    if (!d->query)
        return false;
    if (d->query->next())
        return true;
    const QSqlError error = d->query->lastError();
    if (error.isValid())
        return d->fail(DriverErrors::fromSqlError(error, d->connection->ErrorSource()));
    d->query.reset();
    return false;
}

bool RowStream::failed() const
{
    return d->failed;
}

void RowStream::Close()
{
    d->query.reset();
}

int RowStream::FieldIndex(const QString& name) const
{
    return d->query ? d->query->record().indexOf(name) : -1;
}

QVariant RowStream::Value(int position) const
{
    return d->query ? d->query->value(position) : QVariant();
}

} // namespace wexo::db
