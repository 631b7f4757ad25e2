#include "PrintFile.h"

#include "FileOverwrite.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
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

// The longest name a file of the folder may have, in bytes.
qint64 longestName(const QString& folder)
{
    const long longest = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return longest > 0 ? longest : NAME_MAX;
}

// The beginning of name that takes at most bytes in a file name.
QString cutToFit(QString name, qint64 bytes)
{
    while (!name.isEmpty() && QFile::encodeName(name).size() > bytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}

// Makes a new empty file of a name of its own, for the file of that name,
// in the folder, that only mode lets others use; the system's error, 0 when
// made. The name begins with the file's, as much of it as fits.
int makeFile(const QString& folder, const QString& fileName, QString& made, mode_t mode = 0666)
{
    const QString ending = QStringLiteral(".%1.pdf");
    const QString start =
        u'.' + cutToFit(fileName, longestName(folder) - 1 - (ending.size() - 2) - 8);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QDir(folder).filePath(
            start + ending.arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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

// Whether the error is a folder's refusal to take a new file or a name.
bool folderRefused(int error)
{
    return error == EACCES || error == EPERM;
}

// Makes the file a printout is made in when none can be made beside the
// file it is for: in a folder of this account's on that file's disk (its
// cache, the temporary folder), so that the printout takes room where the
// file needs it, else in the temporary folder. Only this account may read
// it. The system's error, 0 when made.
int makeSpareFile(const QFileInfo& target, QString& made)
{
    const QString temporary = QDir::tempPath();
    struct stat disk
    {
    };
    if (::stat(QFile::encodeName(target.absolutePath()).constData(), &disk) == 0) {
        for (const QString& folder :
             {QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation), temporary}) {
            struct stat at
            {
            };
            if (!folder.isEmpty() && ::stat(QFile::encodeName(folder).constData(), &at) == 0 &&
                at.st_dev == disk.st_dev && makeFile(folder, target.fileName(), made, 0600) == 0)
                return 0;
        }
    }
    return makeFile(temporary, target.fileName(), made, 0600);
}

// Why a target as it stands takes no printout: it is a folder, a file the
// user may not write, or a name longer than its folder takes; 0 when none.
int refusedAsIs(const QFileInfo& target)
{
    if (target.isDir())
        return EISDIR;
    if (target.exists())
        return target.isWritable() ? 0 : EACCES;
    if (QFileInfo(target.absolutePath()).isDir() &&
        QFile::encodeName(target.fileName()).size() > longestName(target.absolutePath()))
        return ENAMETOOLONG;
    return 0;
}

// The file a printout goes to: the one a link names, else the one asked for.
QString targetOf(const QString& path)
{
    const QFileInfo asked(path);
    return asked.exists() ? asked.canonicalFilePath() : asked.absoluteFilePath();
}

QString nativeFolder(const QString& folder)
{
    return QDir::toNativeSeparators(folder);
}

// Why a file could not be written, from the system's error, and what to do.
// The error came from the folder where, when that is not the file's own:
// the folder the printout is made in first.
std::pair<QString, QString> reasonOf(const QString& targetPath, int error,
                                     const QString& where = QString())
{
    const QFileInfo target(targetPath);
    const bool first = !where.isEmpty() && QDir(where) != QDir(target.absolutePath());
    const QString folder =
        first ? QStringLiteral("the folder \"%1\", where it is printed first")
                    .arg(nativeFolder(where))
              : QStringLiteral("its folder \"%1\"").arg(nativeFolder(target.absolutePath()));
    QString why;
    QString remedy = QStringLiteral("Choose a folder you may write to.");
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        why = QFileInfo(first ? where : target.absolutePath()).isDir()
                  ? QStringLiteral("the system said: %1").arg(qt_error_string(error))
                  : folder + QStringLiteral(" does not exist");
        break;
    case EACCES:
    case EPERM:
        if (!first && target.isFile() && !target.isWritable()) {
            why = QStringLiteral("the file is read-only");
            remedy = QStringLiteral("Choose another name or folder.");
        } else {
            why = QStringLiteral("you may not write to ") + folder;
        }
        break;
    case EROFS:
        why = folder + QStringLiteral(" is on a disk that may only be read");
        break;
    case ENOSPC:
    case EDQUOT:
        if (first) {
            why = QStringLiteral("the disk of ") + folder + QStringLiteral(" is full");
            remedy = QStringLiteral("Make room on it.");
        } else {
            why = QStringLiteral("the disk is full");
            remedy = QStringLiteral("Make room on it, or choose a folder on another disk.");
        }
        break;
    case EFBIG:
        why = QStringLiteral("it grew larger than the system lets a file grow");
        remedy = QStringLiteral("Print fewer pages, or choose a folder on another disk.");
        break;
    case EISDIR:
        why = QStringLiteral("it is a folder");
        remedy = QStringLiteral("Choose another name.");
        break;
    case ENAMETOOLONG: {
        const qint64 length = QFile::encodeName(target.fileName()).size();
        const qint64 longest = longestName(target.absolutePath());
        if (length > longest) {
            why = QStringLiteral("its name is %1 bytes long, and its folder takes names of at "
                                 "most %2")
                      .arg(length)
                      .arg(longest);
            remedy = QStringLiteral("Choose a shorter name.");
        } else {
            why = QStringLiteral("its name with its folders' is longer than the system takes");
            remedy = QStringLiteral("Choose a shorter name, or a folder with a shorter path.");
        }
        break;
    }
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
    if (target.exists() && !target.isFile()) {
        // A device or a pipe takes the bytes of a printout made elsewhere.
        m_put = Put::Copy;
        m_openWhere = QDir::tempPath();
        m_openError = makeFile(m_openWhere, target.fileName(), m_temporary);
    } else {
        // A plain file is replaced by one made beside it, on the same disk.
        m_openError = makeFile(target.absolutePath(), target.fileName(), m_temporary);
        // A file this account may write in a folder it may not (a shared
        // folder of another account's) is written over in place.
        if (target.exists() && folderRefused(m_openError)) {
            m_put = Put::InPlace;
            m_openWhere = QDir::tempPath();
            m_openError = makeSpareFile(target, m_temporary);
        }
    }
    if (m_openError != 0)
        return;
    // An earlier file keeps who may read and write it.
    if (m_put == Put::Rename && target.isFile())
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
        return m_openError ? fileFailure(m_openError, m_openWhere)
                           : fileFailure(probeError(), temporaryFolder());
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
        return fail(m_openError, m_openWhere);
    m_printer.setOutputFileName(m_path);
    const QString made = temporaryFolder();
    if (!ended || m_printer.printerState() == QPrinter::Error || !endsAsPdf(m_temporary))
        return fail(probeError(), made);
    // What the system still holds of the file must reach the disk before
    // the file takes its name: a full disk may refuse it only now.
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const int fd = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno, made);
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (synced != 0)
        return fail(synced, made);
    switch (m_put) {
    case Put::Rename: {
        if (std::rename(temporary.constData(), QFile::encodeName(m_target).constData()) == 0) {
            m_temporary.clear();
            return true;
        }
        // A shared folder that lets each account replace only its own files
        // (its sticky bit) leaves another's file in place: it is written
        // over where it may be written.
        const int renamed = errno;
        if (!folderRefused(renamed) || !QFileInfo(m_target).isWritable())
            return fail(renamed);
        return overwrite();
    }
    case Put::InPlace:
        return overwrite();
    case Put::Copy:
        break;
    }
    const int in = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(errno, made);
    const int out = ::open(QFile::encodeName(m_target).constData(), O_WRONLY | O_CLOEXEC);
    int error = out < 0 ? errno : FileOverwrite::copy(in, out);
    ::close(in);
    if (out >= 0 && ::close(out) != 0 && error == 0)
        error = errno;
    return error == 0 || fail(error);
}

bool PrintFile::overwrite()
{
    const FileOverwrite::Result written =
        FileOverwrite::overwrite(m_temporary, m_target, temporaryFolder());
    if (written.error == 0)
        return true;
    const QString where = written.aside ? temporaryFolder() : QString();
    fail(written.error, where);
    if (!written.kept) {
        const auto [why, remedy] = reasonOf(m_target, written.error, where);
        m_failure = QStringLiteral("The file \"%1\" could not be written (%2), and what it held "
                                   "before could not be put back, so it is damaged: print it "
                                   "again. %3")
                        .arg(shownPath(m_path), why, remedy);
    }
    return false;
}

bool PrintFile::fail(int error, const QString& where)
{
    m_failure = fileFailure(error, where);
    // The room a cut-off printout took on a full disk is given back before
    // the user reads why.
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        m_temporary.clear();
    }
    return false;
}

QString PrintFile::temporaryFolder() const
{
    return QFileInfo(m_temporary).absolutePath();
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
    int error = FileOverwrite::writeAll(fd, zeros.constData(), zeros.size());
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    return error;
}

QString PrintFile::fileFailure(int error, const QString& where) const
{
    const auto [why, remedy] = reasonOf(m_target, error, where);
    return QStringLiteral("The file \"%1\" could not be written (%2), so nothing was printed. %3")
        .arg(shownPath(m_path), why, remedy);
}

} // namespace wexo::ui
