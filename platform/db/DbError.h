#pragma once

#include <QString>

namespace wexo::db {

// One entry of a connection's error list: what the database driver reported
// for the last failing call. `number` is the driver's native error code when
// it gives one, else one of the numbers of Connection (never 0).
struct DbError
{
    int number = 0;
    QString description;
    QString source;

    bool operator==(const DbError&) const = default;
};

} // namespace wexo::db
