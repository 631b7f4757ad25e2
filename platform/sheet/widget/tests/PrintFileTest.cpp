// The printers of the program, the form printer (SheetPrinter), the report
// printer (ui::RTFPrint) and the logs' (ui::PrintLog), write a PDF file
// through one check (ui::PrintFile): each target that cannot take a printout
// is refused alike.

#include "platform/base/RuntimeError.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/tests/QStringPrinter.h"
#include "platform/sheet/widget/SheetPrinter.h"
#include "platform/ui/FileOverwrite.h"
#include "platform/ui/LogPrint.h"
#include "platform/ui/RTFPrint.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <linux/capability.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace wexo::sheet {
namespace {

// A file-size limit stands in for a disk that fills up: the system refuses
// every byte past it (with SIGXFSZ ignored the write fails instead of ending
// the process). Only the soft limit is lowered, so that it can be raised
// again.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_kept);
        const rlimit limit{bytes, m_kept.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_kept);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_kept{};
    void (*m_signal)(int) = nullptr;
};

// The superuser writes into any folder whatever its permissions say, and
// replaces another's file in a folder that lets each replace only their own;
// while this lives, this thread (which does the printing) does neither: it
// sets aside its rights to override permissions and ownership, and takes
// them up again at the end.
class PermissionsBindTheSuperuser
{
public:
    PermissionsBindTheSuperuser()
    {
        if (geteuid() != 0 || syscall(SYS_capget, &m_header, m_kept) != 0)
            return;
        __user_cap_data_struct bound[2] = {m_kept[0], m_kept[1]};
        bound[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_FOWNER);
        m_dropped = syscall(SYS_capset, &m_header, bound) == 0;
    }
    ~PermissionsBindTheSuperuser()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_kept);
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_kept[2]{};
    bool m_dropped = false;
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QPrinter* pdfPrinter(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return &printer;
}

// What a printer said when its printout to the file could not be made, it
// being expected to say that; empty when it was made.
using Printer = std::function<QString(const QString& path, const QString& expected)>;

QString printReport(const QString& path, const QString& expected)
{
    QTextDocument report;
    QString text;
    for (int line = 1; line <= 200; ++line)
        text += QStringLiteral("Check %1: the ledger balances, fund by fund.\n").arg(line);
    report.setPlainText(text);
    QPrinter printer(QPrinter::HighResolution);
    ui::ScopedDialogScript dialogs;
    if (!expected.isEmpty())
        dialogs->expectMessage(QStringLiteral("Print..."), expected);
    const bool printed = ui::RTFPrint::PrintRTF(report, *pdfPrinter(printer, path), 1440, 1440,
                                                1440, 1440, QStringLiteral("Review"));
    EXPECT_EQ(printer.outputFileName(), path);
    const QString said = dialogs->shown().isEmpty() ? QString() : dialogs->shown().first().text;
    EXPECT_EQ(said.isEmpty(), printed) << said.toStdString();
    return said;
}

// The logs' printer, the printer dialog given the file.
QString printLog(const QString& path, const QString& expected)
{
    QTextEdit box;
    QString text;
    for (int line = 1; line <= 200; ++line)
        text += QStringLiteral("Line %1 imported: fund 01, resource 0000.\n").arg(line);
    box.setPlainText(text);
    ui::ScopedDialogScript dialogs;
    dialogs->expectPrint().printToPdf(path);
    if (!expected.isEmpty())
        dialogs->expectMessage(QStringLiteral("Print..."), expected);
    ui::PrintLog(box, false, nullptr);
    return dialogs->shown().size() < 2 ? QString() : dialogs->shown().at(1).text;
}

QString printForm(const QString& path, const QString&)
{
    Book book;
    for (int row = 1; row <= 200; ++row)
        book.sheet(1).setText(row, 1, QStringLiteral("Revenue line %1").arg(row));
    QPrinter printer(QPrinter::HighResolution);
    try {
        SheetPrinter(book).print(*pdfPrinter(printer, path), {1});
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), SheetPrinter::PrintFailed);
        EXPECT_EQ(error.source(), SheetPrinter::FileSource);
        return error.description();
    }
    EXPECT_EQ(printer.outputFileName(), path);
    return QString();
}

// Sets an environment variable while it lives.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const QString& value)
        : m_name(name), m_kept(qgetenv(name)), m_was(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnvironment()
    {
        if (m_was)
            qputenv(m_name, m_kept);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_kept;
    bool m_was;
};

// Runs print with the folder read-only to this thread, unless this account
// writes into it anyway.
void withFolderReadOnly(const QString& folder, const std::function<void()>& print)
{
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        const PermissionsBindTheSuperuser bound;
        QFile probe(folder + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly))
            print();
        else
            std::cout << "Left out: this account writes into a read-only folder.\n";
    }
    QFile::remove(folder + QStringLiteral("/probe"));
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Each target through every printer: a missing folder, a folder that may
// not be written, a name longer than a folder takes, a file-size limit and a
// full device are refused in the same words, naming the file and the reason;
// no file is left behind, beside the target or where the printout was made
// first, and an earlier file at the target stays whole. A target that can be
// written takes the whole printout in place of the earlier file: beside it
// where the folder may be written, else in place, where the file may be (an
// own file in a folder that may not be written, another's file in a shared
// folder that lets each replace only their own), keeping its owner.
TEST(PrintFile, BothPrintersRefuseATargetAlikeAndKeepTheEarlierFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folders where a printout is made first when not beside its file.
    const QStringList elsewhere{dir.filePath(QStringLiteral("cache")),
                                dir.filePath(QStringLiteral("tmp"))};
    for (const QString& folder : elsewhere)
        ASSERT_TRUE(QDir().mkpath(folder));
    const ScopedEnvironment cache("XDG_CACHE_HOME", elsewhere[0]);
    const ScopedEnvironment temporary("TMPDIR", elsewhere[1]);
    const QString missing = dir.filePath(QStringLiteral("no such folder"));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    const QString shared = dir.filePath(QStringLiteral("shared"));
    for (const QString& folder : {locked, shared})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray earlier(5000, 'E');
    const auto writeEarlier = [&](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(earlier), earlier.size());
    };
    const QString folderRemedy = QStringLiteral("Choose a folder you may write to.");
    struct Case
    {
        const char* name;
        QString path;
        bool earlier; // an earlier file stands at the target
        QString why;  // empty: the printout is made
        QString remedy;
        std::function<void(const std::function<void()>&)> around;
    };
    const auto plain = [](const std::function<void()>& print) { print(); };
    const auto readOnly = [&](const std::function<void()>& print) {
        withFolderReadOnly(locked, print);
    };
    const QString sharedFile = shared + QStringLiteral("/report.pdf");
    const uid_t other = 65534;
    const QList<Case> cases{
        {"written", dir.filePath(QStringLiteral("report.pdf")), true, QString(), QString(), plain},
        {"missing folder", missing + QStringLiteral("/report.pdf"), false,
         QStringLiteral("its folder \"%1\" does not exist").arg(QDir::toNativeSeparators(missing)),
         folderRemedy, plain},
        {"a new file in a read-only folder", locked + QStringLiteral("/new.pdf"), false,
         QStringLiteral("you may not write to its folder \"%1\"")
             .arg(QDir::toNativeSeparators(locked)),
         folderRemedy, readOnly},
        {"an own file in a read-only folder", locked + QStringLiteral("/report.pdf"), true,
         QString(), QString(), readOnly},
        {"an own file in a read-only folder, a file-size limit",
         locked + QStringLiteral("/limited.pdf"), true,
         QStringLiteral("it grew larger than the system lets a file grow"),
         QStringLiteral("Print fewer pages, or choose a folder on another disk."),
         [&](const std::function<void()>& print) {
             const FileSizeLimit limit(3000);
             withFolderReadOnly(locked, print);
         }},
        {"another's file in a shared folder", sharedFile, true, QString(), QString(),
         [&](const std::function<void()>& print) {
             if (geteuid() != 0) {
                 std::cout << "Left out: only the superuser gives a file to another account.\n";
                 return;
             }
             const QByteArray folder = QFile::encodeName(shared);
             const QByteArray file = QFile::encodeName(sharedFile);
             ASSERT_EQ(::chown(file.constData(), other, other), 0);
             ASSERT_EQ(::chmod(file.constData(), 0666), 0);
             ASSERT_EQ(::chown(folder.constData(), other, other), 0);
             ASSERT_EQ(::chmod(folder.constData(), 01777), 0);
             {
                 const PermissionsBindTheSuperuser bound;
                 print();
             }
             struct stat owned
             {
             };
             ASSERT_EQ(::stat(file.constData(), &owned), 0);
             EXPECT_EQ(owned.st_uid, other);
             ASSERT_EQ(::chown(file.constData(), 0, 0), 0);
         }},
        {"a name of 255 bytes", dir.filePath(QString(251, u'n') + QStringLiteral(".pdf")), true,
         QString(), QString(), plain},
        {"a name of 256 bytes", dir.filePath(QString(252, u'n') + QStringLiteral(".pdf")), false,
         QStringLiteral("its name is 256 bytes long, and its folder takes names of at most 255"),
         QStringLiteral("Choose a shorter name."), plain},
        {"file-size limit", dir.filePath(QStringLiteral("limited.pdf")), true,
         QStringLiteral("it grew larger than the system lets a file grow"),
         QStringLiteral("Print fewer pages, or choose a folder on another disk."),
         [](const std::function<void()>& print) {
             const FileSizeLimit limit(3000);
             print();
         }},
        // A device that is always full stands for a disk that filled up.
        {"full disk", QStringLiteral("/dev/full"), false, QStringLiteral("the disk is full"),
         QStringLiteral("Make room on it, or choose a folder on another disk."), plain},
    };
    const QList<std::pair<const char*, Printer>> printers{
        {"report printer", printReport}, {"log printer", printLog}, {"form printer", printForm}};
    for (const Case& c : cases) {
        for (const auto& printer : printers) {
            const Printer& print = printer.second;
            SCOPED_TRACE(std::string(c.name) + ", " + printer.first);
            const QFileInfo target(c.path);
            if (c.earlier)
                writeEarlier(c.path);
            const QStringList before = entries(target.absolutePath());
            const QString expected =
                c.why.isEmpty()
                    ? QString()
                    : QStringLiteral("The file \"%1\" could not be written (%2), so nothing was "
                                     "printed. %3")
                          .arg(QDir::toNativeSeparators(c.path), c.why, c.remedy);
            QString said;
            bool printed = false;
            c.around([&] {
                said = print(c.path, expected);
                printed = true;
            });
            if (!printed)
                continue;
            EXPECT_EQ(entries(target.absolutePath()), before);
            for (const QString& folder : elsewhere)
                EXPECT_EQ(entries(folder), QStringList()) << folder.toStdString();
            if (c.why.isEmpty()) {
                EXPECT_EQ(said, QString());
                EXPECT_TRUE(contents(c.path).trimmed().endsWith("%%EOF"));
                continue;
            }
            EXPECT_EQ(said, expected);
            if (c.earlier) {
                EXPECT_EQ(contents(c.path), earlier);
            }
        }
    }
}

// A printout written over a file in place (for a file that may be written in
// a folder that may not) takes the file's room first: a size the system
// refuses, or no folder for the earlier bytes, leaves the earlier file whole,
// bytes and length; a printout that fits takes the file's place whole, as the
// same file (its owner and links stay).
TEST(PrintFile, APrintoutWrittenInPlaceLeavesTheEarlierFileWholeWhenRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString made = dir.filePath(QStringLiteral("made.pdf"));
    const QString target = dir.filePath(QStringLiteral("report.pdf"));
    const struct
    {
        const char* name;
        qsizetype earlier;
        qsizetype printout;
        rlim_t limit; // 0: none
        QString aside;
        int error;
        bool fromAside;
    } cases[] = {
        {"a longer printout", 1000, 5000, 0, dir.path(), 0, false},
        {"a shorter printout", 5000, 1000, 0, dir.path(), 0, false},
        {"past the file-size limit", 1000, 5000, 3000, dir.path(), EFBIG, false},
        {"no folder for the earlier bytes", 1000, 5000, 0, dir.filePath(QStringLiteral("gone")),
         ENOENT, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray earlier(c.earlier, 'E');
        const QByteArray printout(c.printout, 'P');
        for (const auto& [path, bytes] : {std::pair{target, earlier}, std::pair{made, printout}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        struct stat before
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &before), 0);
        ui::FileOverwrite::Result result;
        {
            std::optional<FileSizeLimit> limit;
            if (c.limit)
                limit.emplace(c.limit);
            result = ui::FileOverwrite::overwrite(made, target, c.aside);
        }
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.aside, c.fromAside);
        EXPECT_TRUE(result.kept);
        EXPECT_EQ(contents(target), c.error ? earlier : printout);
        struct stat after
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(entries(dir.path()), (QStringList{"made.pdf", "report.pdf"}));
    }
}

} // namespace
} // namespace wexo::sheet
