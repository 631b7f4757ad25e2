#include "PrintFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace wexo::ui {

namespace {

// Bytes written after a failed printout to learn what the system says:
// more than a full disk's last scraps hold.
constexpr qint64 ProbeBytes = 1 << 16;

// Whether the file ends as a whole PDF file does: with its end-of-file mark.
bool endsAsPdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16 ||
        !file.seek(std::max<qint64>(0, file.size() - 1024)))
        return false;
    return file.readAll().contains("%%EOF");
}

// Writes all of data to the descriptor; the system's error, 0 when written.
int writeAll(int fd, const char* data, qint64 size)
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

// Makes a new empty file of a name of its own, for the file of that name,
// in the folder; the system's error, 0 when made.
int makeFile(const QString& folder, const QString& fileName, QString& made)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QDir(folder).filePath(
            QStringLiteral(".%1.%2.pdf")
                .arg(fileName)
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        ::close(fd);
        made = name;
        return 0;
    }
    return EEXIST;
}

// Why a target as it stands takes no printout: it is a folder, or a file
// the user may not write; 0 when neither.
int refusedAsIs(const QFileInfo& target)
{
    if (target.isDir())
        return EISDIR;
    if (target.exists() && !target.isWritable())
        return EACCES;
    return 0;
}

// The file a printout goes to: the one a link names, else the one asked for.
QString targetOf(const QString& path)
{
    const QFileInfo asked(path);
    return asked.exists() ? asked.canonicalFilePath() : asked.absoluteFilePath();
}

// Why a file could not be written, from the system's error, and what to do.
std::pair<QString, QString> reasonOf(const QString& targetPath, int error)
{
    const QFileInfo target(targetPath);
    const QString folder = QDir::toNativeSeparators(target.absolutePath());
    QString why;
    QString remedy = QStringLiteral("Choose a folder you may write to.");
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        why = QFileInfo(target.absolutePath()).isDir()
                  ? QStringLiteral("the system said: %1").arg(qt_error_string(error))
                  : QStringLiteral("its folder \"%1\" does not exist").arg(folder);
        break;
    case EACCES:
    case EPERM:
        if (target.isFile() && !target.isWritable()) {
            why = QStringLiteral("the file is read-only");
            remedy = QStringLiteral("Choose another name or folder.");
        } else {
            why = QStringLiteral("you may not write to its folder \"%1\"").arg(folder);
        }
        break;
    case EROFS:
        why = QStringLiteral("its folder \"%1\" is on a disk that may only be read").arg(folder);
        break;
    case ENOSPC:
    case EDQUOT:
        why = QStringLiteral("the disk is full");
        remedy = QStringLiteral("Make room on it, or choose a folder on another disk.");
        break;
    case EFBIG:
        why = QStringLiteral("it grew larger than the system lets a file grow");
        remedy = QStringLiteral("Print fewer pages, or choose a folder on another disk.");
        break;
    case EISDIR:
        why = QStringLiteral("it is a folder");
        remedy = QStringLiteral("Choose another name.");
        break;
    case 0:
        why = QStringLiteral("the system did not say why");
        break;
    default:
        why = QStringLiteral("the system said: %1").arg(qt_error_string(error));
        break;
    }
    return {why, remedy};
}

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString PrintFile::refusal(const QString& path)
{
    const QString target = targetOf(path);
    int error = refusedAsIs(QFileInfo(target));
    if (error == 0 && !QFileInfo::exists(target)) {
        QString made;
        error = makeFile(QFileInfo(target).absolutePath(), QFileInfo(target).fileName(), made);
        if (!made.isEmpty())
            QFile::remove(made);
    }
    if (error == 0)
        return QString();
    const auto [why, remedy] = reasonOf(target, error);
    return QStringLiteral("The file \"%1\" cannot be written (%2). %3")
        .arg(shownPath(path), why, remedy);
}

PrintFile::PrintFile(QPrinter& printer) : m_printer(printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    m_path = printer.outputFileName();
    // A link is followed, so that the file it names gets the printout.
    m_target = targetOf(m_path);
    const QFileInfo target(m_target);
    m_openError = refusedAsIs(target);
    if (m_openError != 0)
        return;
    // A device or a pipe takes the bytes of a printout made elsewhere; a
    // plain file is replaced by one made beside it, on the same disk.
    m_copy = target.exists() && !target.isFile();
    const QString folder = m_copy ? QDir::tempPath() : target.absolutePath();
    m_openError = makeFile(folder, target.fileName(), m_temporary);
    if (m_openError != 0)
        return;
    // An earlier file keeps who may read and write it.
    if (target.isFile())
        QFile::setPermissions(m_temporary, QFile::permissions(m_target));
    printer.setOutputFileName(m_temporary);
}

PrintFile::~PrintFile()
{
    if (m_temporary.isEmpty())
        return;
    QFile::remove(m_temporary);
    if (m_printer.printerState() != QPrinter::Active)
        m_printer.setOutputFileName(m_path);
}

QString PrintFile::openFailure() const
{
    if (isFile())
        return fileFailure(m_openError ? m_openError : probeError());
    // Without a printer the system offers none to open: say so, rather
    // than that one failed.
    if (QPrinterInfo::availablePrinters().isEmpty())
        return QStringLiteral("The printer could not be opened: no printer is set up on this "
                              "computer, so nothing was printed.");
    return QStringLiteral("The printer \"%1\" could not be opened, so nothing was printed; check "
                          "that it is switched on and can be reached, or choose another.")
        .arg(m_printer.printerName());
}

bool PrintFile::commit(bool ended)
{
    if (!isFile()) {
        if (ended && m_printer.printerState() != QPrinter::Error)
            return true;
        m_failure = QStringLiteral("The printer \"%1\" did not take the whole printout; check "
                                   "that it is switched on and can be reached, and print again.")
                        .arg(m_printer.printerName());
        return false;
    }
    if (m_temporary.isEmpty())
        return fail(m_openError);
    m_printer.setOutputFileName(m_path);
    if (!ended || m_printer.printerState() == QPrinter::Error || !endsAsPdf(m_temporary))
        return fail(probeError());
    // What the system still holds of the file must reach the disk before
    // the file takes its name: a full disk may refuse it only now.
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const int fd = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (synced != 0)
        return fail(synced);
    if (!m_copy) {
        if (std::rename(temporary.constData(), QFile::encodeName(m_target).constData()) != 0)
            return fail(errno);
        m_temporary.clear();
        return true;
    }
    QFile made(m_temporary);
    if (!made.open(QIODevice::ReadOnly))
        return fail(EIO);
    const QByteArray bytes = made.readAll();
    const int out = ::open(QFile::encodeName(m_target).constData(), O_WRONLY | O_CLOEXEC);
    if (out < 0)
        return fail(errno);
    int error = writeAll(out, bytes.constData(), bytes.size());
    if (::close(out) != 0 && error == 0)
        error = errno;
    return error == 0 || fail(error);
}

bool PrintFile::fail(int error)
{
    m_failure = fileFailure(error);
    // The room a cut-off printout took on a full disk is given back before
    // the user reads why.
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        m_temporary.clear();
    }
    return false;
}

int PrintFile::probeError() const
{
    if (m_temporary.isEmpty())
        return 0;
    const int fd =
        ::open(QFile::encodeName(m_temporary).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const QByteArray zeros(ProbeBytes, '\0');
    int error = writeAll(fd, zeros.constData(), zeros.size());
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    return error;
}

QString PrintFile::fileFailure(int error) const
{
    const auto [why, remedy] = reasonOf(m_target, error);
    return QStringLiteral("The file \"%1\" could not be written (%2), so nothing was printed. %3")
        .arg(shownPath(m_path), why, remedy);
}

} // namespace wexo::ui
