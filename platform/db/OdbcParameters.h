#pragma once

#include <QVariantList>
#include <vector>

namespace wexo::db {

// Values bound to the "?" markers of a statement on an ODBC handle, as the
// Qt driver binds them (texts as UTF-16, whole numbers as 32- or 64-bit
// integers, reals as doubles, a null as a null text), held for as long as
// the statement may run with them. Bound so, a statement the driver runs at
// once goes to the server in one round trip with its values apart from its
// text, where one prepared through the Qt driver costs three (prepare,
// execute, and letting go of the prepared statement).
class OdbcParameters
{
public:
    // Whether every value is of a kind bound here; another goes through Qt.
    static bool binds(const QVariantList& values);

    explicit OdbcParameters(const QVariantList& values);
    // Binds the values to the statement handle; false when the driver
    // refuses one (its diagnostics are on the handle).
    bool bind(void* statement);

private:
    struct Value
    {
        short cType = 0;
        short sqlType = 0;
        qint64 size = 0; // the column size the driver is told
        std::vector<char> data;
        qint64 length = 0; // the length indicator
    };
    std::vector<Value> m_values;
};

} // namespace wexo::db
