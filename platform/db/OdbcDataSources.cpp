#include "OdbcDataSources.h"

#include <sql.h>
#include <sqlext.h>

namespace wexo::db {

QString OdbcDataSources::find(const QString& name)
{
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return QString();
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                  0);
    QString found;
    SQLCHAR dataSource[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[512];
    SQLSMALLINT dataSourceLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (found.isEmpty() &&
           SQL_SUCCEEDED(SQLDataSources(environment, direction, dataSource, sizeof dataSource,
                                        &dataSourceLength, description, sizeof description,
                                        &descriptionLength))) {
        const QString listed = QString::fromLocal8Bit(reinterpret_cast<char*>(dataSource));
        if (name.compare(listed, Qt::CaseInsensitive) == 0)
            found = listed;
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return found;
}

} // namespace wexo::db
