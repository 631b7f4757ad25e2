#pragma once

#include <QString>
#include <QStringList>

namespace wexo::db {

// The data sources unixODBC knows (user and system odbc.ini; ODBCINI and
// ODBCSYSINI choose the files).
class OdbcDataSources
{
public:
    // The data source's name as unixODBC lists it (names compare without
    // regard to case), or empty text when it knows no such data source.
    static QString find(const QString& name);
    // Every data source unixODBC lists, user and system ones.
    static QStringList names();
    // The files unixODBC reads the data sources from, as it chooses them:
    // the user's (ODBCINI, else .odbc.ini in the account's home folder,
    // accountHome) and the system's (odbc.ini in ODBCSYSINI, else in /etc).
    static QStringList files();
    // The home folder of the account that runs the program, as the system's
    // account database gives it (where unixODBC looks): HOME does not move
    // it.
    static QString accountHome();
    // A setting of the data source (its key compared without regard to
    // case) as the first of files() that lists the data source holds it;
    // empty when none does.
    static QString setting(const QString& name, const QString& key);
};

} // namespace wexo::db
