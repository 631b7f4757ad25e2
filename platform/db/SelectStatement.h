#pragma once

#include <QString>
#include <optional>

namespace wexo::db {

// What write-back needs to know of a query: the one table it reads. Only a
// plain "SELECT list FROM table [[AS] alias] [WHERE ...] [ORDER BY ...]"
// qualifies; joins, several tables, grouping, DISTINCT, set operations and
// aggregates in the select list do not.
struct SelectStatement
{
    QString table;       // as written, with its qualifier if any
    QString qualifier;   // the alias, else the table: what names its columns
    qsizetype listStart; // where the select list begins in the text

    static std::optional<SelectStatement> singleTable(const QString& sql);
};

} // namespace wexo::db
