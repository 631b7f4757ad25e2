/*
 * Turns a column's input text into the form it is bound or written in, and into SQL literal text;
 * of() keeps a view of the input, so the source text must outlive the value.
 */
#include "WriteValue.h"

#include "platform/base/Currency.h"
#include "platform/db/SqlText.h"

namespace wexo {

WriteValue WriteValue::of(ColumnKind kind, QStringView value)
{
    WriteValue result;
    result.m_text = value;
    if (kind == ColumnKind::Text) {
        result.m_form = Form::Text;
        return result;
    }
    const QStringView trimmed = value.trimmed();
    // A blank number or amount stays Null; text that fails to parse becomes Text with the
    // untrimmed original, e.g. " 4x" in an Integer column.
    if (trimmed.isEmpty())
        return result;
    result.m_form = Form::Text;
    if (kind == ColumnKind::Integer) {
        bool ok = false;
        result.m_integer = trimmed.toLongLong(&ok);
        if (ok)
            result.m_form = Form::Integer;
    } else if (const auto amount = Currency::tryParse(trimmed)) {
        result.m_integer = amount->raw();
        result.m_form = Form::Decimal;
    }
    return result;
}

QString WriteValue::literal() const
{
    switch (m_form) {
    case Form::Null:
        return QStringLiteral("NULL");
    case Form::Integer:
        return QString::number(m_integer);
    case Form::Decimal:
        return db::QuoteLiteral(decimalText(m_integer));
    case Form::Text:
        break;
    }
    return db::QuoteLiteral(m_text.toString());
}

QString WriteValue::decimalText(qint64 tenThousandths)
{
    return Currency::fromRaw(tenThousandths).toString();
}

} // namespace wexo
