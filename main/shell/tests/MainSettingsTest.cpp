/*
 * Tests how MainSettings reads and saves the program's settings, with SettingsStore pointed at a
 * temporary folder for each test. The cases cover the defaults when nothing is stored, a save read
 * back into a fresh AppState, and the table of previous interim periods. They also cover two saves
 * that must throw RuntimeError: one where the settings folder cannot be created, and one where an
 * existing settings file can no longer be replaced. Passwords are checked through PasswordStore
 * because they are kept apart from the connection string.
 */
#include "main/shell/MainSettings.h"

#include "TestWindows.h"
#include "main/shell/AppState.h"
#include "platform/base/RuntimeError.h"
#include "platform/ui/SettingsStore.h"
#include "util/PasswordStore.h"
#include "util/WexoUtilities.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wexo::shell;
using wexo::ui::SettingsStore;

namespace {

class MainSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Every store read and write in a test then goes to this temporary folder, so stored()
        // sees exactly what SaveRegistry wrote.
        SettingsStore::setFolder(folder.path());
    }
    void TearDown() override { SettingsStore::setFolder(QString()); }

    QString stored(const QString& section, const QString& key) const
    {
        return SettingsStore::get(AppState::RegAppName, section, key, QStringLiteral("<none>"));
    }

    QTemporaryDir folder;
};

TEST_F(MainSettingsTest, DefaultsWithoutStoredSettings)
{
    AppState state;
    // BudgetFY is set before the read because the default InterimFY follows it: 2003 in, 2003 out.
    state.BudgetFY = QStringLiteral("2003");
    MainSettings::GetRegistry(state);
    EXPECT_EQ(state.CurrentConnectString,
              QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data "
                             "Source=WEXOSUITE;DOVIZARE;;WEXO."));
    // The installation's default password is nobody's typing: not stored,
    // only read for its login.
    EXPECT_EQ(wexo::PasswordStore::read(AppState::RegAppName, QStringLiteral("DOVIZARE")),
              QString());
    // Nothing is stored for the default user, yet LoginPassword still answers a password for the
    // default connection string.
    EXPECT_EQ(wexo::WexoUtilities::LoginPassword(AppState::RegAppName, state.CurrentConnectString),
              QStringLiteral("QURT"));
    EXPECT_EQ(state.CurrentWorkbookPath, QStringLiteral("..\\templates\\"));
    EXPECT_EQ(state.CurrentLEA, QStringLiteral("00000"));
    EXPECT_EQ(state.InterimFY, QStringLiteral("2003"));
    EXPECT_EQ(state.CurrentPeriod, QStringLiteral("BS1"));
    EXPECT_EQ(state.CurrentActualsColCode, QStringLiteral("BE"));
    EXPECT_EQ(state.CurrentAdoptionType, QStringLiteral("S"));
    EXPECT_FALSE(state.CurrentNoActuals);
    EXPECT_EQ(state.CurrentUser, QStringLiteral("Wexo_User"));
    EXPECT_EQ(state.DBOwner, QStringLiteral("WEXO."));
    EXPECT_EQ(state.PrevInterimPeriod, QStringLiteral("I1"));
}

TEST_F(MainSettingsTest, SavedSettingsReadBack)
{
    AppState saved;
    saved.CurrentConnectString = QStringLiteral("P;S;Data Source=X;user;pw;");
    saved.CurrentWorkbookPath = QStringLiteral("/srv/templates");
    saved.CurrentLEA = QStringLiteral("01234");
    saved.InterimFY = QStringLiteral("2005");
    saved.CurrentPeriod = QStringLiteral("I3");
    saved.CurrentActualsColCode = QStringLiteral("BA");
    saved.CurrentAdoptionType = QStringLiteral("D");
    saved.CurrentNoActuals = true;
    saved.CurrentUser = QStringLiteral("clerk");
    MainSettings::SaveRegistry(saved);

    // The boolean is stored as the text "True", not as a number.
    EXPECT_EQ(stored(QStringLiteral("LEA"), QStringLiteral("NoActuals")), QStringLiteral("True"));
    EXPECT_EQ(stored(QStringLiteral("LEA"), QStringLiteral("LEA")), QStringLiteral("01234"));
    EXPECT_EQ(stored(QStringLiteral("Database"), QStringLiteral("WorkbookPath")),
              QStringLiteral("/srv/templates"));

    AppState read;
    MainSettings::GetRegistry(read);
    // The password is kept apart from the string.
    EXPECT_EQ(read.CurrentConnectString, QStringLiteral("P;S;Data Source=X;user;;"));
    EXPECT_EQ(wexo::PasswordStore::read(AppState::RegAppName, QStringLiteral("user")),
              QStringLiteral("pw"));
    EXPECT_EQ(read.CurrentLEA, saved.CurrentLEA);
    EXPECT_EQ(read.InterimFY, saved.InterimFY);
    EXPECT_EQ(read.CurrentPeriod, saved.CurrentPeriod);
    EXPECT_EQ(read.CurrentActualsColCode, saved.CurrentActualsColCode);
    EXPECT_EQ(read.CurrentAdoptionType, saved.CurrentAdoptionType);
    EXPECT_TRUE(read.CurrentNoActuals);
    EXPECT_EQ(read.CurrentUser, saved.CurrentUser);
    EXPECT_EQ(read.DBOwner, QString()); // field 6 is empty
    // The value is derived from the saved period I3, one interim period back.
    EXPECT_EQ(read.PrevInterimPeriod, QStringLiteral("I2"));
}

TEST_F(MainSettingsTest, PrevInterimPeriod)
{
    // Only I2 and I3 step back one period; I1, BS1, A and the empty period all give I1.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"I1", "I1"}, {"I2", "I1"}, {"I3", "I2"}, {"BS1", "I1"}, {"A", "I1"}, {"", "I1"}};
    for (const auto& [period, previous] : cases)
        EXPECT_EQ(MainSettings::PrevInterimPeriod(QString::fromLatin1(period)),
                  QString::fromLatin1(previous))
            << period;
}

TEST_F(MainSettingsTest, AStoreThatKeepsNothingFailsTheSave)
{
    // A file where the settings folder should be: nothing can be written.
    const QString blocked = folder.filePath(QStringLiteral("blocked"));
    // An ordinary file at the folder's path means the settings subfolder under it can never be
    // created.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    SettingsStore::setFolder(blocked + QStringLiteral("/settings"));

    AppState state;
    state.CurrentLEA = QStringLiteral("12345");
    // The save must throw, not quietly keep the values only in memory.
    EXPECT_THROW(MainSettings::SaveRegistry(state), wexo::RuntimeError);
}

TEST_F(MainSettingsTest, AStoreThatCanNoLongerBeReplacedFailsTheSave)
{
    AppState state;
    state.CurrentLEA = QStringLiteral("12345");
    MainSettings::SaveRegistry(state);
    // The program has read and written the file before; now it cannot be
    // replaced, and what the program remembers of it must not pass for saved.
    const QString file = SettingsStore::fileName(AppState::RegAppName);
    // The file is replaced by a folder of the same name, so writing fails even though the earlier
    // save to that path succeeded.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    state.CurrentLEA = QStringLiteral("31410");
    try {
        MainSettings::SaveRegistry(state);
        ADD_FAILURE() << "the save passed";
    } catch (const wexo::RuntimeError& error) {
        // The failure carries NotWritten, and its description starts with the file's path followed
        // by ": " and the reason.
        EXPECT_EQ(error.number(), MainSettings::NotWritten);
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("The settings could not be "
                                                                  "written to ") +
                                                   file + QStringLiteral(": ")))
            << error.description().toStdString();
    }
}

} // namespace
