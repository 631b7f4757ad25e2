#include "SqlText.h"

#include <charconv>
#include <cmath>

namespace wexo::db {

QString QuoteLiteral(const QString& value)
{
    QString quoted = value;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString ValueText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return value.toString();
        char buffer[400];
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
        QString text = QString::fromLatin1(buffer, result.ptr - buffer);
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    return value.toString();
}

QVariant BindableValue(const QVariant& value)
{
    return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : value;
}

bool HoldsNul(const QVariant& value)
{
    return value.typeId() == QMetaType::QString &&
           static_cast<const QString*>(value.constData())->contains(QChar(0));
}

} // namespace wexo::db
