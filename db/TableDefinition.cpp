/*
 * columnsFor copies the definitions in order, leaving out optional ones unless asked; column
 * matches a name without regard to case and returns the first hit, or null.
 */
#include "TableDefinition.h"

namespace wexo::schema {

QList<ColumnDefinition> TableDefinition::columnsFor(bool withOptionalFiscalYear) const
{
    QList<ColumnDefinition> result;
    for (const ColumnDefinition& c : columns) {
        if (!c.optional || withOptionalFiscalYear)
            result.append(c);
    }
    return result;
}

const ColumnDefinition* TableDefinition::column(const QString& columnName) const
{
    for (const ColumnDefinition& c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

} // namespace wexo::schema
