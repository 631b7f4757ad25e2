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
    ColumnRef(const QString& name) : m_name(name) {}
    ColumnRef(const char* name) : m_name(QString::fromUtf8(name)) {}

    bool isName() const { return !m_name.isNull(); }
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
};

} // namespace wexo
