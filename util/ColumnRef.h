#pragma once

#include "platform/db/Recordset.h"

#include <QString>
#include <QVariant>

namespace wexo {

// The Column argument of the readers: a column name (compared without regard
// to case) or a zero-based position, position 0 being the first column.
class ColumnRef
{
public:
    ColumnRef(int position) : m_position(position) {}
    ColumnRef(const QString& name) : m_name(name), m_isName(true) {}
    ColumnRef(const char* name) : ColumnRef(QString::fromUtf8(name)) {}

    bool isName() const { return m_isName; }
    const QString& name() const { return m_name; }
    int position() const { return m_position; }

    // The column's value in the current row; throws as the recordset does for
    // an unknown column or no current row.
    QVariant valueIn(const db::Recordset& rs) const
    {
        return isName() ? rs.Value(m_name) : rs.Value(m_position);
    }

private:
    int m_position = 0;
    QString m_name;
    // An empty name is still a name (of no column), never position 0.
    bool m_isName = false;
};

} // namespace wexo
