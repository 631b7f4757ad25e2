#include "GuardRoles.h"

#include "Connection.h"
#include "DriverErrors.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>

namespace wexo::db {

namespace {

// Role names are limited to 63 bytes: a part of each name, in the
// characters an unquoted identifier keeps as written.
QString readablePart(const QString& name)
{
    constexpr qsizetype Length = 16;
    QString part;
    for (const QChar c : name.toLower()) {
        if (part.size() == Length)
            break;
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            part += c;
    }
    return part;
}

} // namespace

const QStringList& GuardRoles::writableTables()
{
    static const QStringList tables{QStringLiteral("USERGL"), QStringLiteral("USERELEMENT")};
    return tables;
}

GuardRoles GuardRoles::named(const QString& database, const QString& schema)
{
    // The digest tells apart the names whose readable parts are alike.
    const QByteArray digest = QCryptographicHash::hash((database + QChar(0) + schema).toUtf8(),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(10);
    const QString stem =
        QStringLiteral("wexo_%1_%2_%3_")
            .arg(readablePart(database), readablePart(schema), QString::fromLatin1(digest));
    return {stem + QStringLiteral("read"), stem + QStringLiteral("write"), schema, {}};
}

std::optional<GuardRoles> GuardRoles::of(Connection& connection)
{
    QSqlQuery query(connection.database());
    const auto failed = [&] {
        connection.SetErrors(
            {DriverErrors::fromSqlError(query.lastError(), connection.ErrorSource())});
        return std::nullopt;
    };
    if (!query.exec(QStringLiteral("SELECT current_database(), current_schema()")) || !query.next())
        return failed();
    GuardRoles roles = named(query.value(0).toString(), query.value(1).toString());
    if (!query.prepare(QStringLiteral("SELECT rolname FROM pg_roles WHERE rolname IN (?, ?)")))
        return failed();
    query.addBindValue(roles.reader);
    query.addBindValue(roles.writer);
    if (!query.exec())
        return failed();
    while (query.next())
        roles.existing.append(query.value(0).toString());
    return roles;
}

} // namespace wexo::db
