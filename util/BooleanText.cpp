/*
 * Turns the system's Boolean text into a bool and back. After trimming, the words True and False
 * are tried first, in any letter case. Only then is the text read as a plain decimal number, whose
 * value alone decides the answer, so "0.0" and "-0" read false and "2e3" reads true.
 */
#include "BooleanText.h"

#include "platform/base/RuntimeError.h"

#include <QRegularExpression>

namespace wexo {

std::optional<bool> BooleanFromText(const QString& text)
{
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    // Plain decimal numbers only: no locale separators, no "inf" or "nan".
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(word).hasMatch()) {
        return std::nullopt;
    }
    return word.toDouble() != 0.0;
}

bool BooleanFromTextOrThrow(const QString& text)
{
    const auto value = BooleanFromText(text);
    if (!value) {
        throw RuntimeError(13, QStringLiteral("Type mismatch"), QStringLiteral("WexoUtil"));
    }
    return *value;
}

QString BooleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace wexo
