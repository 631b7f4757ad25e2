#include "SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace wexo::shell {

SingleInstance::SingleInstance(const QString& folder)
    : m_fileName(QDir(folder.isEmpty() ? defaultFolder() : folder)
                     .filePath(QStringLiteral("wexomain.lock")))
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    // The temporary folder is shared by all users: a folder of the user's own.
    const QString user = qEnvironmentVariable("USER", QStringLiteral("user"));
    const QString own = QDir::temp().filePath(QStringLiteral("wexo-") + user);
    QDir().mkpath(own);
    return own;
}

QString SingleInstance::lockFileName() const
{
    return m_fileName;
}

bool SingleInstance::acquire()
{
    if (m_lock)
        return true;
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    auto lock = std::make_unique<QLockFile>(m_fileName);
    // A lock is stale only when its process is gone, however long it ran.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
}

void SingleInstance::release()
{
    m_lock.reset();
}

} // namespace wexo::shell
