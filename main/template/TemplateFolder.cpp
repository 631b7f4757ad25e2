/*
 * Resolves a name to a file directly inside one folder, refusing any name that could point
 * elsewhere and falling back to a match that ignores letter case.
 */
#include "TemplateFolder.h"

#include <QDir>
#include <QFileInfo>

namespace wexo::tmpl {

bool TemplateFolder::isBareName(const QString& name)
{
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String(".") && !trimmed.contains(u'/') &&
           !trimmed.contains(u'\\') && !trimmed.contains(QLatin1String("..")) &&
           !trimmed.contains(u':') && !trimmed.contains(QChar(0));
}

QString TemplateFolder::find(const QString& folder, const QString& name)
{
    if (!isBareName(name))
        return QString();
    const QDir dir(folder);
    const QString wanted = name.trimmed();
    // The exact name is tried first, so a folder holding both Form.xls and FORM.XLS gives the one
    // named exactly.
    if (QFileInfo(dir.filePath(wanted)).isFile())
        return dir.filePath(wanted);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return QString();
}

} // namespace wexo::tmpl
