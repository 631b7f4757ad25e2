/*
 * Turns stored folder texts into local paths; HasFiles goes through LocalPath, so relative or
 * backslashed folders are searched from the program's folder.
 */
#include "StoredPath.h"

#include <QCoreApplication>
#include <QDir>

namespace wexo::shell {

QString StoredPath::LocalPath(const QString& stored)
{
    if (stored.isEmpty())
        return stored;
    const QString path = QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // cleanPath folds "..", so "..\templates\" becomes a templates folder beside the program's
    // folder; an absolute path stays as it is.
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(path));
}

bool StoredPath::HasFiles(const QString& storedFolder, const QString& pattern)
{
    if (storedFolder.isEmpty())
        return false;
    // Without QDir::CaseSensitive the name filter ignores letter case.
    const QDir folder(LocalPath(storedFolder), pattern, QDir::NoSort, QDir::Files);
    return folder.exists() && !folder.entryList().isEmpty();
}

} // namespace wexo::shell
