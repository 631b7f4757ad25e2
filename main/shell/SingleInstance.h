#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace wexo::shell {

// One running instance of the program per user: the first instance holds a
// lock file in the user's runtime folder for as long as it runs. A lock left
// by an instance that ended without removing it (a crash) is taken over.
class SingleInstance
{
public:
    // folder: where the lock file lives; empty text means the user's runtime
    // folder, or the temporary folder when the system gives none.
    explicit SingleInstance(const QString& folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock; false when another instance of this user holds it.
    bool acquire();
    void release();

    QString lockFileName() const;
    static QString defaultFolder();

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace wexo::shell
