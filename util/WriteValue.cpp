#include "WriteValue.h"

#include "BatchStatement.h"
#include "platform/base/Currency.h"
#include "platform/db/SqlText.h"

#include <optional>

namespace wexo {

namespace {

bool isBlank(const QString& value)
{
    for (QChar c : value) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

std::optional<qint64> integerOf(const QString& value)
{
    bool ok = false;
    const qint64 number = value.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace

QString WriteValue::literal(ColumnKind kind, const QString& value)
{
    if (kind != ColumnKind::Text && isBlank(value))
        return QStringLiteral("NULL");
    if (kind == ColumnKind::Integer) {
        if (const auto number = integerOf(value))
            return QString::number(*number);
    } else if (kind == ColumnKind::Amount) {
        if (const auto amount = Currency::tryParse(value))
            return db::QuoteLiteral(amount->toString());
    }
    return db::QuoteLiteral(value);
}

void WriteValue::bind(BatchStatement& statement, int position, ColumnKind kind,
                      const QString& value)
{
    if (kind != ColumnKind::Text && isBlank(value)) {
        statement.bindNull(position);
        return;
    }
    if (kind == ColumnKind::Integer) {
        if (const auto number = integerOf(value)) {
            statement.bindInteger(position, *number);
            return;
        }
    } else if (kind == ColumnKind::Amount) {
        if (const auto amount = Currency::tryParse(value)) {
            // SQLite keeps amounts as numbers; other engines read the exact
            // decimal text into their numeric column.
            if (statement.onSqlite())
                statement.bindDouble(position, amount->toDouble());
            else
                statement.bindText(position, amount->toString());
            return;
        }
    }
    statement.bindText(position, value);
}

} // namespace wexo
