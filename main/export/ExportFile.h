#pragma once

#include "platform/base/RuntimeError.h"

#include <QSaveFile>
#include <QString>

namespace wexo::exporting {

// The submission file of one LEA as the export writes it: under a temporary
// name beside its real name, taking that name only when every byte has
// reached the disk, so that a stop, a full disk or any other failure never
// leaves a cut-off file, and an earlier file of that name stays as it was.
// Every write goes to the system at once: nothing waits in a buffer whose
// failure would show only when the file takes its name.
class ExportFile
{
public:
    explicit ExportFile(const QString& path);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Creates the temporary file; false when it cannot be written.
    bool open();
    // Where the file's bytes go.
    QIODevice& device() { return m_file; }
    // Makes sure the bytes are on the disk and gives the file its real name;
    // false when anything failed (the temporary file is gone then).
    bool commit();
    // Drops the temporary file.
    void cancel();
    // Whether a write, the flush or the naming failed.
    bool failed() const;
    // Why: a full disk as "Disk full" (61), anything else as a file access
    // error (75), each with the file's path and the system's reason.
    RuntimeError failure() const;

private:
    void remember(const QString& reason, bool noRoom);
    void rememberDeviceError();

    QSaveFile m_file;
    QString m_reason;
    bool m_noRoom = false;
};

} // namespace wexo::exporting
