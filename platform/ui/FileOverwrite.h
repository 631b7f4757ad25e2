#pragma once

#include <QString>
#include <QtGlobal>

namespace wexo::ui {

// Writes the bytes of one file over another in place, for a file that may
// be written in a folder that may not (where no new file can take its
// name): the file keeps its owner, its links and who may use it. As far as
// the system allows, the earlier file stays whole when the write fails: the
// room a longer file needs is taken first, so that a full disk or a size
// limit refuses before a byte of it changes, and its bytes are kept aside
// and put back when a later write fails. Every write is checked, and the
// file reaches the disk before it counts as written.
class FileOverwrite
{
public:
    struct Result
    {
        // The system's error, 0 when the file was written whole.
        int error = 0;
        // The error came from the folder that keeps the earlier bytes aside.
        bool aside = false;
        // After an error: whether the file holds its earlier bytes.
        bool kept = true;
    };

    // Writes the file from over the file target; the earlier bytes are kept
    // aside in a file of the folder spare meanwhile.
    static Result overwrite(const QString& from, const QString& target, const QString& spare);

    // Writes all of data to the descriptor; the system's error, 0 when
    // written.
    static int writeAll(int fd, const char* data, qint64 size);
    // Copies what the descriptor from holds from where it stands to its end
    // to the descriptor to; the system's error, 0 when written.
    static int copy(int from, int to);
};

} // namespace wexo::ui
