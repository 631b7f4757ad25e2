#pragma once

#include <QStringList>
#include <memory>

namespace wexo::db {
class Connection;
}

namespace wexo::schema {

// Finds stored amounts that are not numbers within the amount range (rows
// written before the tables checked them): the sums of their data sets
// would count them wrongly or fail.
class AmountCheck
{
public:
    // One line per amount column that holds such values: the table, the
    // column and how many rows. Empty when all are sound. Throws
    // RuntimeError with the database's error when a query fails.
    static QStringList Run(const std::shared_ptr<db::Connection>& connection);
};

} // namespace wexo::schema
