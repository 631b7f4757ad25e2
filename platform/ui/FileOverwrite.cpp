#include "FileOverwrite.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wexo::ui {

namespace {

constexpr qint64 Chunk = 1 << 16;

// A descriptor closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Copies the whole of from over the start of to and cuts to at its length,
// then, when asked, brings it to the disk; the system's error, 0 when done.
int replaceContents(int from, int to, off_t length, bool toDisk)
{
    if (::lseek(from, 0, SEEK_SET) < 0 || ::lseek(to, 0, SEEK_SET) < 0)
        return errno;
    if (const int error = FileOverwrite::copy(from, to))
        return error;
    if (::ftruncate(to, length) != 0 || (toDisk && ::fsync(to) != 0))
        return errno;
    return 0;
}

// Takes the room the file needs to grow to size, without changing what it
// holds: a disk without that room, or a size the system does not let a
// file grow to, refuses here. The system's error, 0 when taken or when the
// file system takes no room in advance.
int reserve(int fd, off_t earlier, off_t size)
{
    if (size <= earlier)
        return 0;
    const int error = ::posix_fallocate(fd, earlier, size - earlier);
    if (error == EOPNOTSUPP || error == ENOSYS || error == EINVAL)
        return 0;
    return error;
}

// A new file of the folder without a name, for this process alone: nothing
// of it is left behind, whatever ends the process.
int unnamedFile(const QString& folder, int& fd)
{
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".earlier.XXXXXX")));
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::unlink(name.constData());
    return 0;
}

} // namespace

FileOverwrite::Result FileOverwrite::overwrite(const QString& from, const QString& target,
                                               const QString& spare)
{
    const Descriptor in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (in.fd() < 0)
        return {.error = errno};
    const Descriptor out(::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC));
    if (out.fd() < 0)
        return {.error = errno};
    struct stat made
    {
    };
    struct stat was
    {
    };
    if (::fstat(in.fd(), &made) != 0 || ::fstat(out.fd(), &was) != 0)
        return {.error = errno};
    int asideFd = -1;
    if (const int error = unnamedFile(spare, asideFd))
        return {.error = error, .aside = true};
    const Descriptor aside(asideFd);
    if (const int error = replaceContents(out.fd(), aside.fd(), was.st_size, false))
        return {.error = error, .aside = true};
    // A refusal before the first byte of the file changes gives back the
    // room taken for it.
    if (const int error = reserve(out.fd(), was.st_size, made.st_size))
        return {.error = error, .kept = ::ftruncate(out.fd(), was.st_size) == 0};
    const int error = replaceContents(in.fd(), out.fd(), made.st_size, true);
    if (error == 0)
        return {};
    return {.error = error, .kept = replaceContents(aside.fd(), out.fd(), was.st_size, true) == 0};
}

int FileOverwrite::writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

int FileOverwrite::copy(int from, int to)
{
    std::vector<char> buffer(Chunk);
    for (;;) {
        const ssize_t read = ::read(from, buffer.data(), buffer.size());
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (read == 0)
            return 0;
        if (const int error = writeAll(to, buffer.data(), read))
            return error;
    }
}

} // namespace wexo::ui
