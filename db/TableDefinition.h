#pragma once

#include "ColumnType.h"

#include <QList>
#include <QString>

namespace wexo::schema {

struct ColumnDefinition
{
    QString name;
    ColumnType type = ColumnType::Text;
    bool key = false;      // part of the row's identity (NOT NULL, primary key)
    bool optional = false; // the fiscal-year column that a database may lack
};

// One table as the system reads and writes it: columns in the order the
// writers list them.
struct TableDefinition
{
    QString name;
    QList<ColumnDefinition> columns;

    // The columns present in a database built with or without the optional
    // fiscal-year column.
    QList<ColumnDefinition> columnsFor(bool withOptionalFiscalYear) const;
    const ColumnDefinition* column(const QString& columnName) const;
};

} // namespace wexo::schema
