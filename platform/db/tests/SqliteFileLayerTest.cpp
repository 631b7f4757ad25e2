#include "SqliteFileLayer.h"

#include "Connection.h"
#include "Recordset.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wexo::db::test {
namespace {

// A file of the library's default file layer, closed at the end unless its
// user closed it.
class OpenFile
{
public:
    OpenFile(int flags, const char* name = nullptr)
        : m_storage(std::make_unique<char[]>(std::size_t(sqlite3_vfs_find(nullptr)->szOsFile))),
          m_file(reinterpret_cast<sqlite3_file*>(m_storage.get()))
    {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        m_opened = vfs->xOpen(vfs, name, m_file, flags, nullptr);
    }
    ~OpenFile()
    {
        if (m_file->pMethods)
            m_file->pMethods->xClose(m_file);
    }
    sqlite3_file* get() const { return m_file; }
    int opened() const { return m_opened; }
    int write(const QByteArray& bytes, sqlite3_int64 offset)
    {
        return m_file->pMethods->xWrite(m_file, bytes.constData(), int(bytes.size()), offset);
    }
    QByteArray read(qsizetype size, sqlite3_int64 offset)
    {
        QByteArray bytes(size, '\0');
        if (m_file->pMethods->xRead(m_file, bytes.data(), int(size), offset) != SQLITE_OK)
            return {};
        return bytes;
    }
    sqlite3_int64 size()
    {
        sqlite3_int64 size = -1;
        m_file->pMethods->xFileSize(m_file, &size);
        return size;
    }

private:
    std::unique_ptr<char[]> m_storage;
    sqlite3_file* m_file;
    int m_opened = SQLITE_ERROR;
};

// A savepoint's journal, whose records the layer holds until they are whole,
// or a temporary database's file, which it writes as it comes, made for a
// test and gone when closed.
constexpr int Temporary =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE;

QByteArray pattern(qsizetype size, int seed = 0)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i + seed) * 7 % 251);
    return bytes;
}

class SqliteFileLayerTest : public ::testing::Test
{
protected:
    // The first connection sets the library up, as the program does.
    void SetUp() override
    {
        ASSERT_TRUE(connection->OpenSqliteFile(path, true));
        ASSERT_STREQ(sqlite3_vfs_find(nullptr)->zName, "wexo-file-layer");
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("layer.db"));
    std::shared_ptr<Connection> connection = Connection::Create();
};

// A savepoint's journal reaches its temporary file in one write as large as
// the memory it may use: each arrives whole, at its place, however large.
TEST_F(SqliteFileLayerTest, WritesOfEverySizeArriveWhole)
{
    const struct
    {
        qsizetype size;
        sqlite3_int64 offset;
    } cases[] = {
        {4096, 0},    {SqliteFileLayer::MaxPiece + 1, 0}, {(128 << 10) - 1, 4096}, {128 << 10, 0},
        {4 << 20, 0}, {(4 << 20) + 3, (1 << 20) + 17}};
    for (const int kind : {SQLITE_OPEN_SUBJOURNAL, SQLITE_OPEN_TEMP_DB}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << kind << ": " << c.size);
            OpenFile file(kind | Temporary);
            ASSERT_EQ(file.opened(), SQLITE_OK);
            const QByteArray written = pattern(c.size);
            ASSERT_EQ(file.write(written, c.offset), SQLITE_OK);
            EXPECT_TRUE(file.read(c.size, c.offset) == written);
        }
    }
}

// A journal's writes, its records held until they are whole, read back as
// the library wrote them, in whatever order it writes and reads.
TEST_F(SqliteFileLayerTest, AJournalReadsBackAsWritten)
{
    OpenFile file(SQLITE_OPEN_SUBJOURNAL | Temporary);
    ASSERT_EQ(file.opened(), SQLITE_OK);
    QByteArray expected;
    const auto write = [&](qsizetype size, qint64 offset, int seed) {
        const QByteArray bytes = pattern(size, seed);
        ASSERT_EQ(file.write(bytes, offset), SQLITE_OK);
        if (expected.size() < offset + size)
            expected.resize(offset + size, '\0');
        expected.replace(offset, size, bytes);
    };
    write(28, 0, 1); // a header
    qint64 end = 512;
    // Pages recorded in three parts, as a rollback journal records them: one
    // part more than a savepoint's records have, so that what the layer
    // holds straddles its records.
    for (int page = 0; page < 40; ++page) {
        write(4, end, page);
        write(4096, end + 4, page + 1);
        write(4, end + 4100, page + 2);
        if (page == 20) { // a rollback to a savepoint reads the journal
            EXPECT_TRUE(file.read(4104, end) == expected.mid(end, 4104));
        }
        end += 4104;
    }
    write(12, 8, 99);          // the header's record count, written again
    write(100, end + 5000, 7); // past a gap
    EXPECT_TRUE(file.read(expected.size(), 0) == expected);
    EXPECT_EQ(file.size(), expected.size());
}

// Whatever a journal was given is in its file before the library syncs it
// (and only then changes the database), reads or measures it, cuts it or
// closes it: the file underneath holds it for any reader.
TEST_F(SqliteFileLayerTest, AJournalIsWrittenOutBeforeItIsUsed)
{
    const QString journal = path + QStringLiteral("-journal");
    const QByteArray name = journal.toUtf8();
    const struct
    {
        const char* name;
        std::function<int(sqlite3_file*)> use;
        qsizetype kept; // of the bytes written; all when negative
    } cases[] = {
        {"synced", [](sqlite3_file* f) { return f->pMethods->xSync(f, SQLITE_SYNC_NORMAL); }, -1},
        {"read",
         [](sqlite3_file* f) {
             char byte = 0;
             return f->pMethods->xRead(f, &byte, 1, 0);
         },
         -1},
        {"measured",
         [](sqlite3_file* f) {
             sqlite3_int64 size = 0;
             return f->pMethods->xFileSize(f, &size);
         },
         -1},
        {"cut", [](sqlite3_file* f) { return f->pMethods->xTruncate(f, 4000); }, 4000},
        {"closed",
         [](sqlite3_file* f) {
             const int rc = f->pMethods->xClose(f);
             f->pMethods = nullptr;
             return rc;
         },
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFile file(SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      name.constData());
        ASSERT_EQ(file.opened(), SQLITE_OK);
        const QByteArray written = pattern(3 * 4104, 5);
        for (qsizetype at = 0; at < written.size(); at += 4104) {
            for (const auto& [from, size] : {std::pair{0, 4}, {4, 4096}, {4100, 4}})
                ASSERT_EQ(file.write(written.mid(at + from, size), at + from), SQLITE_OK);
        }
        EXPECT_EQ(c.use(file.get()), SQLITE_OK);
        QFile onDisk(journal);
        ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
        EXPECT_TRUE(onDisk.readAll() == (c.kept < 0 ? written : written.left(c.kept)));
        QFile::remove(journal);
    }
}

// Whether a file descriptor is open on a file whose name ends so.
bool isNamed(int fd, const char* ending)
{
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = readlink(link.constData(), target, sizeof target);
    return length > 0 && QByteArray(target, length).endsWith(ending);
}

// The platform's write, through which the Unix file layer writes, replaced
// while an object of this class lives through the library's own system-call
// hook: each write is first shown to `allowed`, and one it refuses finds
// the disk full.
using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
using WriteCheck = std::function<bool(int fd, off_t end)>;
Pwrite platformPwrite = nullptr;
WriteCheck allowed;

ssize_t pwriteIfAllowed(int fd, const void* bytes, size_t size, off_t offset)
{
    if (!allowed(fd, offset + off_t(size))) {
        errno = ENOSPC;
        return -1;
    }
    return platformPwrite(fd, bytes, size, offset);
}

class ReplacedPwrite
{
public:
    explicit ReplacedPwrite(WriteCheck check)
        : m_vfs(sqlite3_vfs_find(nullptr)),
          m_name(m_vfs->xGetSystemCall(m_vfs, "pwrite64") ? "pwrite64" : "pwrite")
    {
        platformPwrite = reinterpret_cast<Pwrite>(m_vfs->xGetSystemCall(m_vfs, m_name));
        allowed = std::move(check);
        m_replaced = platformPwrite && m_vfs->xSetSystemCall(m_vfs, m_name,
                                                             reinterpret_cast<sqlite3_syscall_ptr>(
                                                                 pwriteIfAllowed)) == SQLITE_OK;
    }
    ~ReplacedPwrite() { m_vfs->xSetSystemCall(m_vfs, m_name, nullptr); }
    bool replaced() const { return m_replaced; }

private:
    sqlite3_vfs* m_vfs;
    const char* m_name;
    bool m_replaced = false;
};

// A disk with room for a journal's first `room` bytes only.
WriteCheck journalRoom(off_t room)
{
    return [room](int fd, off_t end) { return end <= room || !isNamed(fd, "-journal"); };
}

// A table of rows whose notes a test changes all at once, over many pages.
class SqliteFileLayerTableTest : public SqliteFileLayerTest
{
protected:
    static constexpr int Rows = 30000;

    void SetUp() override
    {
        SqliteFileLayerTest::SetUp();
        ASSERT_TRUE(connection->Execute(
            QStringLiteral("create table t (id integer primary key, note text)")));
        ASSERT_TRUE(connection->Execute(
            QStringLiteral("insert into t (id, note) with recursive n(i) as (select 1 union all "
                           "select i + 1 from n where i < ") +
            QString::number(Rows) + QStringLiteral(") select i, printf('%0100d', i) from n")));
    }

    // The rows whose note is the one `shift` made (0: as written), read as
    // the next user of the file reads them, after the library rolled back
    // what a failed or killed writer left. The file must be whole.
    int rowsShiftedBy(int shift)
    {
        const auto reader = Connection::Create();
        if (!reader->OpenSqliteFile(path))
            return -1;
        Recordset check;
        if (!check.Open(QStringLiteral("pragma integrity_check"), reader))
            return -1;
        EXPECT_EQ(check.Value(0).toString(), QStringLiteral("ok"));
        Recordset rows;
        const QString count =
            QStringLiteral("select count(*) from t where note = printf('%0100d', id + ") +
            QString::number(shift) + QLatin1Char(')');
        return rows.Open(count, reader) ? rows.Value(0).toInt() : -1;
    }

    static constexpr const char* ShiftAll = "update t set note = printf('%0100d', id + 1)";
    // A few pages' worth, which the library's cache holds until the commit.
    static constexpr int FirstRows = 1500;
    const QByteArray shiftFirst =
        QByteArray(ShiftAll) + " where id <= " + QByteArray::number(FirstRows);
    const QString journal = path + QStringLiteral("-journal");
};

// A journal the disk cannot hold fails its transaction, which changes
// nothing.
TEST_F(SqliteFileLayerTableTest, AJournalTheDiskCannotHoldFailsItsTransaction)
{
    bool written = false;
    {
        const ReplacedPwrite full(journalRoom(256 << 10));
        ASSERT_TRUE(full.replaced());
        written = connection->BeginTrans() && connection->Execute(QString::fromLatin1(ShiftAll)) &&
                  connection->CommitTrans();
    }
    EXPECT_FALSE(written);
    connection->Close();
    EXPECT_EQ(rowsShiftedBy(0), Rows);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Wherever the journal runs out of room (also after the library wrote
// pages of the transaction to the database file, from a cache too small to
// hold them), the transaction fails with the full disk and is rolled back
// at once: the database file is as it was and no journal is left behind.
TEST_F(SqliteFileLayerTableTest, AFailedTransactionLeavesTheFileAsItWas)
{
    connection->Close();
    const QByteArray before = contentOf(path);
    ASSERT_FALSE(before.isEmpty());
    for (off_t room = 6 << 10; room < (3 << 20); room += 251 << 10) {
        SCOPED_TRACE(room);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "pragma cache_size = 20", nullptr, nullptr, nullptr), SQLITE_OK);
        {
            const ReplacedPwrite full(journalRoom(room));
            ASSERT_TRUE(full.replaced());
            EXPECT_EQ(sqlite3_exec(db, ShiftAll, nullptr, nullptr, nullptr), SQLITE_FULL);
        }
        EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
        EXPECT_FALSE(QFile::exists(journal));
        EXPECT_TRUE(contentOf(path) == before);
    }
    EXPECT_EQ(rowsShiftedBy(0), Rows);
}

// Not syncing, the library writes a transaction's pages to the database
// file as soon as it journaled them, at its commit here. A writer killed at any
// of its writes to the database file leaves a transaction its next user
// rolls back whole.
TEST_F(SqliteFileLayerTableTest, AnUnsyncedWriterKilledInItsCommitIsRolledBackWhole)
{
    connection->Close();
    const QByteArray name = path.toUtf8();
    for (int killedAt = 1;; ++killedAt) {
        SCOPED_TRACE(killedAt);
        ASSERT_LT(killedAt, 100000);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            int writes = 0;
            const ReplacedPwrite killing([&writes, killedAt](int fd, off_t) {
                if (isNamed(fd, ".db") && ++writes == killedAt)
                    raise(SIGKILL);
                return true;
            });
            sqlite3* db = nullptr;
            const bool done =
                killing.replaced() &&
                sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                    SQLITE_OK &&
                sqlite3_exec(db, "pragma synchronous = off", nullptr, nullptr, nullptr) ==
                    SQLITE_OK &&
                sqlite3_exec(db, shiftFirst.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_close(db) == SQLITE_OK;
            _exit(done ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) { // the commit ended before the write it would die at
            ASSERT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(rowsShiftedBy(1), FirstRows);
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ASSERT_EQ(rowsShiftedBy(0), Rows);
    }
}

// A disk full while the library spills its cache to the database file:
// pages of the transaction reached the file before a write that would grow
// it failed. The failure is reported only once the file is restored, with
// the connection still open: no journal is left and the file is as it was
// (the library's hot journal waited for the next read of the file, which
// alone failed its integrity check until then). Where the disk refused the
// restore too, the connection restores the file when the disk has room
// again: at its rollback of the failed transaction or at its close.
TEST_F(SqliteFileLayerTableTest, AFailedSpillIsRestoredBeforeItsFailureIsReported)
{
    connection->Close();
    const QByteArray before = contentOf(path);
    const off_t size = off_t(before.size());
    const QString growAll = QStringLiteral("update t set note = printf('%0300d', id)");
    // Overwrites find their blocks; nothing may grow the database file.
    const WriteCheck full = [size](int fd, off_t end) {
        return end <= size || !isNamed(fd, ".db");
    };
    // Past the first write that would grow the database file, not even an
    // overwrite of it.
    const auto grew = std::make_shared<bool>(false);
    const WriteCheck fullToo = [size, grew](int fd, off_t end) {
        if (!isNamed(fd, ".db"))
            return true;
        *grew = *grew || end > size;
        return !*grew;
    };
    enum class Ends { AtOnce, AtRollback, AtClose };
    const struct
    {
        WriteCheck disk;
        bool inTransaction;
        Ends restored;
    } cases[] = {
        {full, false, Ends::AtOnce},
        {full, true, Ends::AtRollback},
        {fullToo, false, Ends::AtClose},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.restored));
        const auto writer = Connection::Create();
        ASSERT_TRUE(writer->OpenSqliteFile(path));
        ASSERT_TRUE(writer->Execute(QStringLiteral("pragma cache_size = 20")));
        {
            const ReplacedPwrite disk(c.disk);
            ASSERT_TRUE(disk.replaced());
            ASSERT_TRUE(!c.inTransaction || writer->BeginTrans());
            EXPECT_FALSE(writer->Execute(growAll));
            if (c.restored == Ends::AtOnce) {
                EXPECT_FALSE(QFile::exists(journal));
                EXPECT_TRUE(contentOf(path) == before);
            }
        }
        if (c.inTransaction) {
            EXPECT_TRUE(writer->RollbackTrans());
        }
        if (c.restored != Ends::AtClose) {
            EXPECT_FALSE(QFile::exists(journal));
            EXPECT_TRUE(contentOf(path) == before);
        }
        writer->Close();
        EXPECT_FALSE(QFile::exists(journal));
        EXPECT_TRUE(contentOf(path) == before);
    }
    EXPECT_EQ(rowsShiftedBy(0), Rows);
}

} // namespace
} // namespace wexo::db::test
