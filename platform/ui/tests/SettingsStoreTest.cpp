/*
 * Tests SettingsStore, which keeps texts per application under sections and keys, with each test
 * pointed at its own temporary folder. They check that an absent key gives the caller's default
 * and that a read creates no file. They check that awkward texts come back unchanged and that
 * section and key names ignore case while applications stay apart. They also check that the file
 * is kept owner-only on save and made so again on read, and that writeProblem names the cause of a
 * failed write.
 */
#include "platform/ui/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace wexo::ui;

namespace {

// The mode (owner read and write only) expected of the settings file after every save and every
// read.
constexpr auto ownerReadWrite =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

class SettingsStoreTest : public ::testing::Test
{
protected:
    // setFolder is static, so the folder chosen here holds for every SettingsStore call the test
    // makes.
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works against a folder
        // that was never made.
        ASSERT_TRUE(m_dir.isValid());
        SettingsStore::setFolder(m_dir.path());
    }
    // Cleared so no later code reaches this folder, which QTemporaryDir removes with its content
    // when the fixture is destroyed.
    void TearDown() override { SettingsStore::setFolder(QString()); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SettingsStoreTest, AbsentKeyGivesTheDefault)
{
    EXPECT_EQ(SettingsStore::get("WEXOSUITE", "LEA", "Period", "I1"), QStringLiteral("I1"));
    EXPECT_EQ(SettingsStore::get("WEXOSUITE", "LEA", "Period"), QString());
    // Reading an absent key must not create the application's file.
    EXPECT_FALSE(QFile::exists(SettingsStore::fileName("WEXOSUITE")));
}

TEST_F(SettingsStoreTest, SavedTextsComeBackUnchanged)
{
    // Each text holds something a settings file could misread: semicolons, backslashes, commas,
    // edge spaces, quotes, an empty text (which must not turn into "default") and a word that
    // reads as a boolean.
    const QString texts[] = {
        "Provider=MSDASQL.1;Persist Security Info=False;Data Source=WEXO;DOVIZARE;QURT;WEXO.",
        "..\\templates\\",
        "a, b, c",
        " leading and trailing ",
        "\"quoted\"",
        "",
        "False",
    };
    for (const QString& text : texts) {
        EXPECT_TRUE(SettingsStore::save("WEXOSUITE", "Database", "ConnectString", text));
        EXPECT_EQ(SettingsStore::get("WEXOSUITE", "Database", "ConnectString", "default"), text);
    }
}

TEST_F(SettingsStoreTest, SectionsAndKeysIgnoreCaseAndApplicationsAreSeparate)
{
    SettingsStore::save("WEXOSUITE", "LEA", "CurrentUser", "alice");
    EXPECT_EQ(SettingsStore::get("WEXOSUITE", "lea", "CURRENTUSER"), QStringLiteral("alice"));
    // A second spelling of the same section and key overwrites the first entry rather than adding
    // another.
    SettingsStore::save("WEXOSUITE", "Lea", "currentuser", "bob");
    EXPECT_EQ(SettingsStore::get("WEXOSUITE", "LEA", "CurrentUser"), QStringLiteral("bob"));
    // Same section and key under another application name find nothing, so the caller's default
    // comes back.
    EXPECT_EQ(SettingsStore::get("OTHERAPP", "LEA", "CurrentUser", "none"), QStringLiteral("none"));
}

TEST_F(SettingsStoreTest, FileIsReadableByItsUserOnly)
{
    SettingsStore::save("WEXOSUITE", "Database", "ConnectString", "x;y;z;user;secret;WEXO.");
    const QString file = SettingsStore::fileName("WEXOSUITE");
    EXPECT_TRUE(file.startsWith(m_dir.path()));
    EXPECT_EQ(std::filesystem::status(file.toStdString()).permissions(), ownerReadWrite);
    SettingsStore::save("WEXOSUITE", "LEA", "LEA", "12345");
    // A later save to the existing file must keep the owner-only mode too.
    EXPECT_EQ(std::filesystem::status(file.toStdString()).permissions(), ownerReadWrite);

    // A file others can read is made private when it is read.
    std::filesystem::permissions(file.toStdString(), ownerReadWrite |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);
    // The read both returns the value and takes group and others' read rights away.
    EXPECT_EQ(SettingsStore::get("WEXOSUITE", "LEA", "LEA"), QStringLiteral("12345"));
    EXPECT_EQ(std::filesystem::status(file.toStdString()).permissions(), ownerReadWrite);
}

TEST_F(SettingsStoreTest, WriteProblemSaysWhyInPlainWords)
{
    const QString app = QStringLiteral("WEXOSUITE");
    // Nothing in the way: only a full disk is left to blame.
    EXPECT_EQ(SettingsStore::writeProblem(app), QStringLiteral("the disk may be full"));

    // A file where a folder of the way should be: the save says it failed.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The folder path runs through a regular file, so the store cannot create it.
    SettingsStore::setFolder(blocked + QStringLiteral("/deeper/config"));
    EXPECT_FALSE(SettingsStore::save(app, "LEA", "LEA", "12345"));
    EXPECT_EQ(SettingsStore::writeProblem(app),
              blocked + QStringLiteral(" is a file where a folder is needed"));

    // Read-only folders and files hold back all but the superuser.
    if (::geteuid() == 0)
        return;
    // Skipped for the superuser, whom permission bits do not stop, so the read-only case would not
    // hold.
    const QString readOnly = m_dir.filePath(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    SettingsStore::setFolder(readOnly + QStringLiteral("/config"));
    // Owner read and search only: the config folder inside cannot be created.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(SettingsStore::writeProblem(app),
              QStringLiteral("the folder %1 is read-only").arg(readOnly));
    // Write right given back so the temporary folder and its content can be removed at teardown.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
