/*
 * Works out where exports write: the official folder from a stored setting resolved under the
 * documents folder, a writable default for other exports, a folder name for each budget year, and
 * the removable volumes among the mounted ones. Every function is static and keeps no state.
 * removableVolumes filters QStorageInfo's list through isRemovableRoot.
 */
#include "ExportDestination.h"

#include "main/shell/AppState.h"
#include "platform/base/UserDataFolder.h"
#include "platform/ui/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>

namespace wexo::exporting {

QString ExportDestination::officialFolder()
{
    const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    const QString stored =
        ui::SettingsStore::get(shell::AppState::RegAppName, SettingsSection, OfficialFolderKey)
            .trimmed();
    // A stored absolute path stays as it is, because absoluteFilePath leaves absolute paths
    // unchanged; a relative setting, or the default, lies under documents.
    const QString folder = stored.isEmpty() ? QStringLiteral("WEXOSUITE/eTransfer") : stored;
    return QDir::cleanPath(documents.absoluteFilePath(folder));
}

namespace {

// Whether a file can be made in the folder: tried, since the permission bits
// do not tell for every account and file system.
bool canWriteIn(const QString& folder)
{
    // The probe file is removed when probe goes out of scope. A folder that does not exist fails
    // to open as well.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".wexo-export-XXXXXX")));
    return probe.open();
}

} // namespace

QString ExportDestination::otherFolder()
{
    const QString current = QDir::currentPath();
    if (canWriteIn(current))
        return current;
    const QString own = UserDataFolder::path();
    QDir().mkpath(own);
    return own;
}

QString ExportDestination::disketteFolder(const QString& budgetFY)
{
    // For example, " 2003 " trims to "2003" and gives "Wexo_03"; a one-character year is used
    // whole.
    return QStringLiteral("Wexo_") + budgetFY.trimmed().right(2);
}

bool ExportDestination::isRemovableRoot(const QString& root)
{
    const QString path = QDir::cleanPath(root);
    for (const char* place : {"/media/", "/run/media/", "/mnt/"}) {
        // The path must lie below one of the places, not be the place itself: "/mnt" fails and
        // "/mnt/usb" passes.
        if (path.startsWith(QLatin1String(place)) && path.size() > int(qstrlen(place)))
            return true;
    }
    return false;
}

QString ExportDestination::nearestExistingFolder(const QString& folder)
{
    QFileInfo place(QDir(folder).absolutePath());
    // This climbs by parent until it reaches a folder that exists or the root. For a missing
    // /home/u/a/b where /home/u exists, it gives /home/u.
    while (!place.isDir() && !place.isRoot())
        place.setFile(place.absolutePath());
    return place.absoluteFilePath();
}

QStringList ExportDestination::removableVolumes()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !volume.isReadOnly() &&
            isRemovableRoot(volume.rootPath()))
            roots << volume.rootPath();
    }
    return roots;
}

} // namespace wexo::exporting
