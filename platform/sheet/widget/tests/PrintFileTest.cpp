// The printers of the program, the form printer (SheetPrinter), the report
// printer (ui::RTFPrint) and the logs' (ui::PrintLog), write a PDF file
// through one check (ui::PrintFile): each target that cannot take a printout
// is refused alike.

#include "platform/base/RuntimeError.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/tests/QStringPrinter.h"
#include "platform/sheet/widget/SheetPrinter.h"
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
#include <sys/resource.h>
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

// The superuser writes into any folder whatever its permissions say; while
// this lives, this thread (which does the printing) does not: it sets aside
// its right to override them, and takes it up again at the end.
class PermissionsBindTheSuperuser
{
public:
    PermissionsBindTheSuperuser()
    {
        if (geteuid() != 0 || syscall(SYS_capget, &m_header, m_kept) != 0)
            return;
        __user_cap_data_struct bound[2] = {m_kept[0], m_kept[1]};
        bound[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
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

// Each target through every printer: a missing folder, a folder that may
// not be written, a file-size limit and a full device are refused in the
// same words, naming the file and the reason; no file is left behind and an
// earlier file at the target stays whole. A target that can be written
// takes the whole printout in place of the earlier file.
TEST(PrintFile, BothPrintersRefuseATargetAlikeAndKeepTheEarlierFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("no such folder"));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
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
        QString why; // empty: the printout is made
        QString remedy;
        std::function<void(const std::function<void()>&)> around;
    };
    const auto plain = [](const std::function<void()>& print) { print(); };
    const QList<Case> cases{
        {"written", dir.filePath(QStringLiteral("report.pdf")), QString(), QString(), plain},
        {"missing folder", missing + QStringLiteral("/report.pdf"),
         QStringLiteral("its folder \"%1\" does not exist").arg(QDir::toNativeSeparators(missing)),
         folderRemedy, plain},
        {"read-only folder", locked + QStringLiteral("/report.pdf"),
         QStringLiteral("you may not write to its folder \"%1\"")
             .arg(QDir::toNativeSeparators(locked)),
         folderRemedy,
         [&](const std::function<void()>& print) {
             QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
             {
                 const PermissionsBindTheSuperuser bound;
                 QFile probe(locked + QStringLiteral("/probe"));
                 if (!probe.open(QIODevice::WriteOnly))
                     print();
                 else
                     std::cout << "Left out: this account writes into a read-only folder.\n";
             }
             QFile::remove(locked + QStringLiteral("/probe"));
             QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
         }},
        {"file-size limit", dir.filePath(QStringLiteral("limited.pdf")),
         QStringLiteral("it grew larger than the system lets a file grow"),
         QStringLiteral("Print fewer pages, or choose a folder on another disk."),
         [](const std::function<void()>& print) {
             const FileSizeLimit limit(3000);
             print();
         }},
        // A device that is always full stands for a disk that filled up.
        {"full disk", QStringLiteral("/dev/full"), QStringLiteral("the disk is full"),
         QStringLiteral("Make room on it, or choose a folder on another disk."), plain},
    };
    const QList<std::pair<const char*, Printer>> printers{
        {"report printer", printReport}, {"log printer", printLog}, {"form printer", printForm}};
    for (const Case& c : cases) {
        for (const auto& printer : printers) {
            const Printer& print = printer.second;
            SCOPED_TRACE(std::string(c.name) + ", " + printer.first);
            const QFileInfo target(c.path);
            const bool plainFile = !target.exists() || target.isFile();
            if (plainFile && target.dir().exists())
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
            const QStringList after = entries(target.absolutePath());
            if (c.why.isEmpty()) {
                EXPECT_EQ(said, QString());
                EXPECT_TRUE(contents(c.path).trimmed().endsWith("%%EOF"));
                EXPECT_EQ(after, before);
                continue;
            }
            EXPECT_EQ(said, expected);
            EXPECT_EQ(after, before);
            if (plainFile && target.dir().exists()) {
                EXPECT_EQ(contents(c.path), earlier);
            }
        }
    }
}

} // namespace
} // namespace wexo::sheet
