#include "main/export/ExportFile.h"

#include "import/submission/SubmissionWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using wexo::exporting::ExportFile;
using wexo::submission::DataKind;
using wexo::submission::SubmissionWriter;

namespace {

// A ledger a little larger than one write buffer of the writer, so that its
// first write is a full buffer and its last one a small rest.
bool writeLedger(QIODevice& out)
{
    SubmissionWriter writer(out, QStringLiteral("1212345"), QStringLiteral("A"));
    writer.beginGroup(DataKind::Ledger, QStringLiteral("2002"), QStringLiteral("BA"));
    for (int i = 0; i < 1700; ++i)
        writer.writeDetail({QStringLiteral("01%1000000000008011").arg(i, 4, 10, QLatin1Char('0')),
                            QString::number(i * 1000 + 0.25, 'f', 2), QStringLiteral("I")});
    writer.endGroup();
    writer.finish();
    return writer.ok();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file-size limit in a child process stands in for a full disk: the system
// refuses every byte past it (with SIGXFSZ ignored the write fails instead of
// ending the process). The child reports on stderr and by its exit code.
[[noreturn]] void exportUnderLimit(const QString& path, qint64 limit)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{rlim_t(limit), rlim_t(limit)};
    setrlimit(RLIMIT_FSIZE, &size);
    ExportFile file(path);
    if (!file.open())
        _exit(2);
    const bool written = writeLedger(file.device()) && file.commit();
    std::fprintf(stderr, "%s\n", qPrintable(file.failure().description()));
    _exit(written ? 1 : 0);
}

TEST(ExportFileDeathTest, AFileTheDiskCannotHoldNeverReplacesTheEarlierFile)
{
    QByteArray whole;
    QBuffer buffer(&whole);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeLedger(buffer));
    ASSERT_GT(whole.size(), 1 << 16);

    struct Case
    {
        const char* name;
        qint64 limit;
    };
    const Case cases[] = {
        {"the first buffer", 100},
        {"the last buffer", whole.size() - 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("1212345.DAT"));
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier file\r\n");
        earlier.close();

        EXPECT_EXIT(exportUnderLimit(path, c.limit), ::testing::ExitedWithCode(0),
                    "Disk full: .*1212345\\.DAT");
        EXPECT_EQ(contents(path), QByteArray("earlier file\r\n"));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"1212345.DAT"});
    }
}

} // namespace
