#include "ExportFile.h"

#include <QDir>
#include <cerrno>
#include <unistd.h>

namespace wexo::exporting {

namespace {

// The system's reasons that mean the disk cannot take the bytes: no space
// left, the user's quota spent, or a file beyond the largest the file
// system (or the process) allows.
bool meansNoRoom(const QString& reason)
{
    for (const int error : {ENOSPC, EDQUOT, EFBIG}) {
        if (reason == qt_error_string(error))
            return true;
    }
    return false;
}

} // namespace

ExportFile::ExportFile(const QString& path) : m_file(path) {}

ExportFile::~ExportFile()
{
    cancel();
}

bool ExportFile::open()
{
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    rememberDeviceError();
    return false;
}

bool ExportFile::commit()
{
    rememberDeviceError();
    if (failed() || !m_file.isOpen()) {
        cancel();
        return false;
    }
    // What the system still holds of the file must reach the disk before the
    // file takes its name: a full disk may refuse it only now.
    if (::fsync(m_file.handle()) != 0) {
        remember(qt_error_string(errno), false);
        cancel();
        return false;
    }
    if (m_file.commit())
        return true;
    rememberDeviceError();
    return false;
}

void ExportFile::cancel()
{
    if (!m_file.isOpen())
        return;
    rememberDeviceError();
    // A cancelled file's commit removes the temporary file and leaves the
    // earlier file of that name alone.
    m_file.cancelWriting();
    m_file.commit();
}

bool ExportFile::failed() const
{
    return !m_reason.isEmpty() || m_file.error() != QFileDevice::NoError;
}

void ExportFile::rememberDeviceError()
{
    if (m_file.error() != QFileDevice::NoError)
        remember(m_file.errorString(), m_file.error() == QFileDevice::ResourceError);
}

void ExportFile::remember(const QString& reason, bool noRoom)
{
    if (!m_reason.isEmpty())
        return;
    m_reason = reason;
    m_noRoom = noRoom || meansNoRoom(reason);
}

RuntimeError ExportFile::failure() const
{
    const QString path = QDir::toNativeSeparators(m_file.fileName());
    const bool deviceError = m_reason.isEmpty();
    const QString reason = deviceError ? m_file.errorString() : m_reason;
    const bool noRoom = deviceError
                            ? m_file.error() == QFileDevice::ResourceError || meansNoRoom(reason)
                            : m_noRoom;
    if (noRoom)
        return RuntimeError(61,
                            QStringLiteral("Disk full: there is no room on the disk for ") + path +
                                QStringLiteral(" (") + reason + QLatin1Char(')'),
                            QStringLiteral("Export"));
    return RuntimeError(75,
                        QStringLiteral("Path/File access error: ") + path +
                            QStringLiteral(" could not be written (") + reason + QLatin1Char(')'),
                        QStringLiteral("Export"));
}

} // namespace wexo::exporting
