/*
 * Asks the unixODBC driver manager, through an environment handle made for each call, for the data
 * sources it lists, and reads their settings from the odbc.ini files it would read. find maps a
 * given name to the spelling the driver manager lists, without regard to case. setting then uses
 * that spelling to pick the group in the first of the files that holds it. files picks the user's
 * file and then the system's file from the environment and the account's home folder.
 */
#include "OdbcDataSources.h"

#include <QDir>
#include <QSettings>
#include <pwd.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>
#include <vector>

namespace wexo::db {

QString OdbcDataSources::find(const QString& name)
{
    // Each call lists the data sources anew through names. The first listed name equal to the
    // given one without regard to case wins, so "sales" finds a listed "Sales".
    for (const QString& listed : names()) {
        if (name.compare(listed, Qt::CaseInsensitive) == 0)
            return listed;
    }
    return QString();
}

QStringList OdbcDataSources::names()
{
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return {};
    // ODBC 3 behaviour is asked for before the environment is used. The call's result is not
    // checked.
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                  0);
    QStringList listed;
    SQLCHAR dataSource[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[512];
    SQLSMALLINT dataSourceLength = 0;
    SQLSMALLINT descriptionLength = 0;
    // SQL_FETCH_FIRST starts the listing and every later call asks for the next entry. The loop
    // ends when the driver manager no longer reports success, for instance when no entries are
    // left.
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSources(environment, direction, dataSource, sizeof dataSource,
                                        &dataSourceLength, description, sizeof description,
                                        &descriptionLength))) {
        listed.append(QString::fromLocal8Bit(reinterpret_cast<char*>(dataSource)));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return listed;
}

QString OdbcDataSources::accountHome()
{
    // unixODBC takes the home folder from the system's account entry, never
    // from HOME; without an entry it uses /home.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no bound, and 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return QStringLiteral("/home");
    return QString::fromLocal8Bit(found->pw_dir);
}

QStringList OdbcDataSources::files()
{
    const QString user = qEnvironmentVariable("ODBCINI");
    const QString system = qEnvironmentVariable("ODBCSYSINI");
    // With neither variable set this gives "<home>/.odbc.ini" and then "/etc/odbc.ini". The user's
    // file comes first, so setting prefers it.
    QStringList files{user.isEmpty() ? accountHome() + QStringLiteral("/.odbc.ini") : user,
                      QDir(system.isEmpty() ? QStringLiteral("/etc") : system)
                          .filePath(QStringLiteral("odbc.ini"))};
    files.removeDuplicates(); // both variables may name the same file
    return files;
}

QString OdbcDataSources::setting(const QString& name, const QString& key)
{
    const QString listed = find(name);
    if (listed.isEmpty())
        return QString();
    for (const QString& file : files()) {
        QSettings ini(file, QSettings::IniFormat);
        // childGroups is matched exactly, hence the spelling from find. A file without the group
        // is skipped.
        if (!ini.childGroups().contains(listed))
            continue;
        ini.beginGroup(listed);
        for (const QString& each : ini.childKeys()) {
            if (each.compare(key, Qt::CaseInsensitive) == 0)
                return ini.value(each).toString().trimmed();
        }
        // The first file that holds the group decides. A key missing there is not looked for in
        // the later files.
        return QString();
    }
    return QString();
}

} // namespace wexo::db
