#pragma once

#include <QString>

namespace wexo::db {

// The data sources unixODBC knows (user and system odbc.ini; ODBCINI and
// ODBCSYSINI choose the files).
class OdbcDataSources
{
public:
    static bool contains(const QString& name);
};

} // namespace wexo::db
