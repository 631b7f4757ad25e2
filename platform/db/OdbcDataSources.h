#pragma once

#include <QString>

namespace wexo::db {

// The data sources unixODBC knows (user and system odbc.ini; ODBCINI and
// ODBCSYSINI choose the files).
class OdbcDataSources
{
public:
    // The data source's name as unixODBC lists it (names compare without
    // regard to case), or empty text when it knows no such data source.
    static QString find(const QString& name);
};

} // namespace wexo::db
