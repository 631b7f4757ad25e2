/*
 * Builds a command line to print for a shell. `line` puts together the program path, the data
 * source, the user and the owner options. It then quotes each word with `shellWord` and joins the
 * words with spaces.
 */
#include "CreateDbCommand.h"

#include "Connection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>

namespace wexo::db {

namespace {

// The owner prefix wexo-createdb takes when it is given none.
const QString DefaultOwnerPrefix = QStringLiteral("WEXO.");

// The command beside the running program (the build's or the
// installation's bin folder), else its bare name.
QString program()
{
    const QString name = QStringLiteral("wexo-createdb");
    if (!QCoreApplication::instance())
        return name;
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
    // When no executable file lies beside the running program, the bare name is used and the shell
    // looks it up on PATH.
    return QFileInfo(beside).isExecutable() ? beside : name;
}

bool plain(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           QStringView(u"_-./=:@%+,").contains(c);
}

} // namespace

QString CreateDbCommand::shellWord(const QString& word)
{
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), plain))
        return word;
    // The word is wrapped in single quotes, and each quote inside it becomes '\'' (close, escaped
    // quote, reopen), so it's gives 'it'\''s' and an empty word gives ''.
    return u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QString CreateDbCommand::line(const QString& dataSource, const QString& user,
                              const QString& ownerPrefix, const QStringList& arguments)
{
    QStringList words{program(), dataSource, QStringLiteral("--user"), user};
    // An empty prefix asks for --no-owner, and the default "WEXO." needs no option, so it adds
    // nothing.
    if (ownerPrefix.isEmpty())
        words.append(QStringLiteral("--no-owner"));
    else if (ownerPrefix != DefaultOwnerPrefix)
        words.append({QStringLiteral("--owner"), ownerPrefix});
    words.append(arguments);
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(shellWord(word));
    return quoted.join(u' ');
}

QString CreateDbCommand::line(const Connection& connection, const QString& user,
                              const QStringList& arguments)
{
    return line(connection.database().databaseName(), user, connection.OwnerPrefix(), arguments);
}

} // namespace wexo::db
