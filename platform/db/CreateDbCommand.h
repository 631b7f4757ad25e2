#pragma once

#include <QString>
#include <QStringList>

namespace wexo::db {

class Connection;

// The wexo-createdb command an administrator runs on a data source, written
// so that it runs as printed in a POSIX shell: the program's path when it
// lies beside the running program, the data source, the login it runs as
// (--user) and the schema of the owner prefix when it is not the command's
// default (--owner, --no-owner), then the further arguments; a word the
// shell would read otherwise is quoted.
class CreateDbCommand
{
public:
    static QString line(const QString& dataSource, const QString& user, const QString& ownerPrefix,
                        const QStringList& arguments);
    // On the data source and schema of an open connection.
    static QString line(const Connection& connection, const QString& user,
                        const QStringList& arguments);
    // A word as the shell takes it back: quoted unless it holds only
    // characters the shell reads as they stand.
    static QString shellWord(const QString& word);
};

} // namespace wexo::db
