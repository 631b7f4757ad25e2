#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace wexo::ui {

namespace {

constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

std::unique_ptr<QSettings> open(const QString& app)
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, app, app);
}

// The spelling under which a group or key is stored, when one matches without
// regard to case; the wanted spelling otherwise.
QString storedName(const QStringList& names, const QString& wanted)
{
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
            return name;
        }
    }
    return wanted;
}

QString storedPath(QSettings& settings, const QString& section, const QString& key)
{
    const QString group = storedName(settings.childGroups(), section);
    settings.beginGroup(group);
    const QString name = storedName(settings.childKeys(), key);
    settings.endGroup();
    return group + QLatin1Char('/') + name;
}

// A new file is created empty and private before anything is written into it,
// so that a login never lies in a file others can read, not even briefly;
// later writes replace the file with one of the same permissions.
void makePrivate(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.setPermissions(ownerOnly);
        return;
    }
    QFile::setPermissions(path, ownerOnly);
}

// A file that others may read or write (an older program, a copy made by
// hand) is made private the moment it is read: it may hold a login.
void tighten(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    constexpr auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions permissions = info.permissions();
    if (permissions & others)
        QFile::setPermissions(path, permissions &
                                        (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace

QString SettingsStore::get(const QString& app, const QString& section, const QString& key,
                           const QString& defaultValue)
{
    const auto settings = open(app);
    tighten(settings->fileName());
    const QVariant value = settings->value(storedPath(*settings, section, key));
    if (!value.isValid()) {
        return defaultValue;
    }
    // A text with unquoted commas, typed into the file by hand, reads as a list.
    if (value.metaType().id() == QMetaType::QStringList) {
        return value.toStringList().join(QLatin1Char(','));
    }
    return value.toString();
}

bool SettingsStore::save(const QString& app, const QString& section, const QString& key,
                         const QString& value)
{
    const auto settings = open(app);
    makePrivate(settings->fileName());
    settings->setValue(storedPath(*settings, section, key), value);
    settings->sync();
    QFile::setPermissions(settings->fileName(), ownerOnly);
    return settings->status() == QSettings::NoError;
}

QString SettingsStore::fileName(const QString& app)
{
    return open(app)->fileName();
}

QString SettingsStore::writeProblem(const QString& app)
{
    const QFileInfo file(fileName(app));
    // The nearest folder on the way to the file that exists: the one that
    // decides whether the file can be made.
    QString nearest = file.absolutePath();
    while (!QFileInfo::exists(nearest)) {
        const QString parent = QFileInfo(nearest).absolutePath();
        if (parent == nearest)
            break;
        nearest = parent;
    }
    const QFileInfo existing(nearest);
    if (existing.exists() && !existing.isDir())
        return QStringLiteral("%1 is a file where a folder is needed").arg(nearest);
    if (!existing.isWritable())
        return QStringLiteral("the folder %1 is read-only").arg(nearest);
    if (file.exists() && !file.isWritable())
        return QStringLiteral("the file is read-only");
    return QStringLiteral("the disk may be full");
}

namespace {
bool ownFolder = false;
}

bool SettingsStore::hasOwnFolder()
{
    return ownFolder;
}

void SettingsStore::setFolder(const QString& folder)
{
    ownFolder = !folder.isEmpty();
    const QString path =
        folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         : folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

} // namespace wexo::ui
