/*
 * Turns a list of values into ODBC input parameters and binds them to a statement handle. The
 * constructor converts each value once, after BindableValue, into a C type, an SQL type, a column
 * size, a byte buffer and a length indicator kept in m_values. bind then hands the driver pointers
 * into those buffers, so this object has to live as long as the statement runs with them.
 */
#include "OdbcParameters.h"

#include "SqlText.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <sql.h>
#include <sqlext.h>

namespace wexo::db {

namespace {

// The Qt driver binds a longer text as a long one.
constexpr qint64 ShortTextUnits = 254;

template <typename T> std::vector<char> bytesOf(T value)
{
    // Holds the value's bytes as they lie in memory, the layout the driver reads for the matching
    // C type.
    std::vector<char> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

} // namespace

bool OdbcParameters::binds(const QVariantList& values)
{
    // An empty list binds, since all_of is true for it.
    return std::all_of(values.begin(), values.end(), [](const QVariant& value) {
        switch (BindableValue(value).typeId()) {
        case QMetaType::QString:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
        }
    });
}

OdbcParameters::OdbcParameters(const QVariantList& values)
{
    m_values.reserve(size_t(values.size()));
    for (const QVariant& given : values) {
        const QVariant value = BindableValue(given);
        Value& into = m_values.emplace_back();
        switch (value.typeId()) {
        case QMetaType::Int:
            into = {SQL_C_SLONG, SQL_INTEGER, 0, bytesOf(qint32(value.toInt())), 0};
            break;
        case QMetaType::LongLong:
            into = {SQL_C_SBIGINT, SQL_BIGINT, 0, bytesOf(qint64(value.toLongLong())), 0};
            break;
        case QMetaType::Double:
            into = {SQL_C_DOUBLE, SQL_DOUBLE, 0, bytesOf(value.toDouble()), 0};
            break;
        default: {
            const QString text = value.toString();
            const qint64 units = text.size();
            into.cType = SQL_C_WCHAR;
            // Counted in UTF-16 units: a text of 254 units stays SQL_WVARCHAR, and one of 255
            // becomes SQL_WLONGVARCHAR.
            into.sqlType = units > ShortTextUnits ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            // An empty text reports a column size of 1, never 0.
            into.size = std::max<qint64>(units, 1);
            // With room for a closing zero, which the length makes needless.
            into.data.assign(size_t(units + 1) * sizeof(char16_t), 0);
            std::memcpy(into.data.data(), text.utf16(), size_t(units) * sizeof(char16_t));
            // A null is an SQL null; an empty text, even a null QString held
            // in a variant, is an empty text, as the Qt driver binds them.
            into.length = value.isNull() ? SQL_NULL_DATA : units * qint64(sizeof(char16_t));
            break;
        }
        }
    }
}

bool OdbcParameters::bind(void* statement)
{
    // The length fields are handed to the driver as SQLLEN pointers, which needs the two types to
    // be the same size.
    static_assert(sizeof(SQLLEN) == sizeof(qint64), "length indicators are held as qint64");
    for (size_t i = 0; i < m_values.size(); ++i) {
        Value& value = m_values[i];
        // Markers are numbered from 1. The buffer length is the whole data vector, closing zero
        // included. The first refusal stops binding, and the values before it stay bound.
        if (!SQL_SUCCEEDED(SQLBindParameter(
                static_cast<SQLHSTMT>(statement), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, value.cType,
                value.sqlType, SQLULEN(value.size), 0, value.data.data(), SQLLEN(value.data.size()),
                reinterpret_cast<SQLLEN*>(&value.length))))
            return false;
    }
    return true;
}

} // namespace wexo::db
