/*
 * Builds cell values through static factories and maps error kinds to and from their shown text
 * through one table. number() turns any non-finite input into the "#NUM!" error, so no stored
 * value holds an infinity or NaN. A truth value is kept in the same number slot as a number, which
 * lets toNumber and operator== read one field for both. Both error lookups scan the table in order
 * and stop at the first entry that fits.
 */
#include "CellValue.h"

#include <array>
#include <cmath>

namespace wexo::sheet {

namespace {

// Pairs an error kind with its text; several kinds share a text, so the table's order decides
// which kind a text reads back as.
struct ErrorName
{
    CellValue::Error error;
    const char* text;
};

// An illegal argument and an error in the parameter list come after
// "#VALUE!", an iteration without result after "#N/A", so that the text
// reads back as the error of that name.
constexpr std::array<ErrorName, 11> errorNames{{
    {CellValue::Error::Null, "#NULL!"},
    {CellValue::Error::Div0, "#DIV/0!"},
    {CellValue::Error::Value, "#VALUE!"},
    {CellValue::Error::Ref, "#REF!"},
    {CellValue::Error::Name, "#NAME?"},
    {CellValue::Error::Num, "#NUM!"},
    {CellValue::Error::NA, "#N/A"},
    {CellValue::Error::Circular, "#CIRC!"},
    {CellValue::Error::IllegalArgument, "#VALUE!"},
    {CellValue::Error::ParameterList, "#VALUE!"},
    {CellValue::Error::NoConvergence, "#N/A"},
}};

} // namespace

CellValue CellValue::number(double n)
{
    // An overflow or NaN never becomes a number: for example, number(1e308 * 10) gives the Num
    // error.
    if (!std::isfinite(n))
        return error(Error::Num);
    CellValue v;
    v.m_type = Type::Number;
    v.m_number = n;
    return v;
}

CellValue CellValue::text(const QString& t)
{
    CellValue v;
    v.m_type = Type::Text;
    v.m_text = t;
    return v;
}

CellValue CellValue::boolean(bool b)
{
    CellValue v;
    v.m_type = Type::Boolean;
    // A truth value is stored as 1 or 0, which both toNumber and booleanValue read from m_number.
    v.m_number = b ? 1 : 0;
    return v;
}

CellValue CellValue::error(Error e)
{
    CellValue v;
    v.m_type = Type::Error;
    v.m_error = e;
    return v;
}

double CellValue::toNumber() const
{
    return m_type == Type::Number || m_type == Type::Boolean ? m_number : 0;
}

QString CellValue::errorText(Error e)
{
    for (const ErrorName& n : errorNames) {
        if (n.error == e)
            return QString::fromLatin1(n.text);
    }
    return QStringLiteral("#VALUE!");
}

bool CellValue::errorFromText(const QString& text, Error& e)
{
    // The first matching entry wins, so "#value!" gives Value and never IllegalArgument, and
    // "#n/a" gives NA rather than NoConvergence.
    for (const ErrorName& n : errorNames) {
        if (text.compare(QLatin1String(n.text), Qt::CaseInsensitive) == 0) {
            e = n.error;
            return true;
        }
    }
    return false;
}

bool CellValue::operator==(const CellValue& other) const
{
    // Values of different types are never equal, even when they store the same number, as the
    // number 1 and TRUE do.
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Empty:
        return true;
    case Type::Number:
    case Type::Boolean:
        return m_number == other.m_number;
    case Type::Text:
        return m_text == other.m_text;
    case Type::Error:
        return m_error == other.m_error;
    }
    return false;
}

} // namespace wexo::sheet
