// Settings, command-line words and switches of the library's start-up, and
// what start-up does before it reaches the database.

#include "ScriptedStartup.h"
#include "ServiceDatabase.h"
#include "StoredConnectStrings.h"
#include "platform/base/testing/RuntimeErrorNumber.h"
#include "platform/ui/ScopedDialogScript.h"
#include "platform/ui/SettingsStore.h"
#include "util/PasswordStore.h"
#include "util/WexoVars.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wexo;
using namespace wexo::test;
using wexo::ui::Answer;
using wexo::ui::ScopedDialogScript;
using wexo::ui::SettingsStore;
using wexo::ui::TextMatch;

namespace {

const QString app = QStringLiteral("WEXOSUITE");
const QString storedConnect =
    QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=WEXOSUITE;"
                   "DOVIZARE;QURT;WEXO.");

// Services on shared state of their own, the budget year set as a host sets
// it, in a settings store of their own.
class SettingsTest : public ::testing::Test
{
protected:
    SettingsTest()
    {
        vars->setBudgetFY(QStringLiteral("2004"));
        utils.LinkVars(vars);
    }

    ScopedSettingsFolder settings;
    std::shared_ptr<WexoVars> vars = std::make_shared<WexoVars>();
    WexoUtilities utils;
};

} // namespace

// The default login is the installation's, from the defaults file beside
// the program; without the file it is empty: the program holds none. Its
// password is not part of the string.
TEST(DefaultConnectString, LoginComesFromTheDefaultsFile)
{
    const QString head =
        QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=WEXOSUITE;");
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("defaults.ini"));
    {
        QSettings defaults(file, QSettings::IniFormat);
        defaults.setValue(QStringLiteral("Database/User"), QStringLiteral("admin"));
        defaults.setValue(QStringLiteral("Database/Password"), QStringLiteral("s3cret"));
    }
    EXPECT_EQ(WexoUtilities::DefaultConnectString(app, file),
              head + QStringLiteral("admin;;WEXO."));
    EXPECT_EQ(WexoUtilities::DefaultConnectString(app, folder.filePath(QStringLiteral("none"))),
              head + QStringLiteral(";;WEXO."));
    EXPECT_TRUE(QFileInfo::exists(WexoUtilities::DefaultsFile()))
        << "the build puts the shipped defaults beside the program";
}

// Without a keyring the password lives in a file only its user can read; an
// empty password forgets it.
TEST(PasswordStoreFile, KeepsReadsAndForgets)
{
    ScopedSettingsFolder settings;
    ASSERT_FALSE(PasswordStore::keyringRuns());
    EXPECT_EQ(PasswordStore::read(app, QStringLiteral("ann")), QString());
    ASSERT_TRUE(PasswordStore::save(app, QStringLiteral("ann"), QStringLiteral("s3;cr=t")));
    ASSERT_TRUE(PasswordStore::save(app, QStringLiteral("bo/b"), QStringLiteral("other")));
    EXPECT_EQ(PasswordStore::read(app, QStringLiteral("ann")), QStringLiteral("s3;cr=t"));
    EXPECT_EQ(PasswordStore::read(app, QStringLiteral("bo/b")), QStringLiteral("other"));
    EXPECT_EQ(QFile::permissions(PasswordStore::fileName(app)) &
                  ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(PasswordStore::save(app, QStringLiteral("ann"), QString()));
    EXPECT_EQ(PasswordStore::read(app, QStringLiteral("ann")), QString());
}

// The password is the fifth field as the connection reads it: a quoted field
// may hold a ";", and the field kept apart is the one the login would send.
TEST(PasswordStoreFile, PasswordFieldIsReadAsTheConnectionReadsIt)
{
    ScopedSettingsFolder settings;
    const struct
    {
        QString connectString;
        QString withoutPassword;
        QString user;
        QString password;
    } cases[] = {
        {QStringLiteral("P;S;Data Source=A;ann;pw;WEXO."),
         QStringLiteral("P;S;Data Source=A;ann;;WEXO."), QStringLiteral("ann"),
         QStringLiteral("pw")},
        {QStringLiteral("P;S;\"Data Source=A;B\";ann;pw;WEXO."),
         QStringLiteral("P;S;\"Data Source=A;B\";ann;;WEXO."), QStringLiteral("ann"),
         QStringLiteral("pw")},
        {QStringLiteral("P;S;Data Source=A;ann;\"p;w\";WEXO."),
         QStringLiteral("P;S;Data Source=A;ann;;WEXO."), QStringLiteral("ann"),
         QStringLiteral("p;w")},
        {QStringLiteral("P;S;Data Source=A;ann"), QStringLiteral("P;S;Data Source=A;ann"),
         QStringLiteral("ann"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connectString.toStdString());
        EXPECT_EQ(WexoUtilities::WithoutPassword(c.connectString), c.withoutPassword);
        EXPECT_EQ(WexoUtilities::KeepPasswordApart(app, c.connectString), c.withoutPassword);
        EXPECT_EQ(PasswordStore::read(app, c.user), c.password);
        EXPECT_EQ(WexoUtilities::LoginPassword(app, c.withoutPassword), c.password);
        PasswordStore::save(app, c.user, QString());
    }
}

// The user of an accepted login replaces the user of the string in use and
// is kept with the data source it logged in to: in the stored string when
// that names it, else under the data source's name, where a later start
// with that data source finds it; the stored string of another data source
// (a start with "/DSN") keeps its own. A user the tokenizer would split is
// quoted, and no password is stored.
TEST(KeepLoginUser, KeepsTheUserWithItsDataSource)
{
    ScopedSettingsFolder settings;
    const QString head = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;");
    const QString inUse = QStringLiteral("P;S;Data Source=other;DOVIZARE;;WEXO.");
    EXPECT_EQ(WexoUtilities::KeepLoginUser(app, inUse, QString()), inUse);
    EXPECT_EQ(WexoUtilities::KeepLoginUser(app, inUse, QStringLiteral("DOVIZARE")), inUse);
    EXPECT_EQ(SettingsStore::get(app, "Database", "ConnectString", "(absent)"),
              QStringLiteral("(absent)"));

    SettingsStore::save(app, "Database", "ConnectString", storedConnect);
    EXPECT_EQ(WexoUtilities::KeepLoginUser(app, inUse, QStringLiteral("he_user")),
              QStringLiteral("P;S;Data Source=other;he_user;;WEXO."));
    EXPECT_EQ(SettingsStore::get(app, "Database", "ConnectString"), storedConnect);
    EXPECT_EQ(WexoUtilities::WithKeptLogin(app, inUse),
              QStringLiteral("P;S;Data Source=other;he_user;;WEXO."));
    EXPECT_EQ(WexoUtilities::WithKeptLogin(app, QStringLiteral("P;S;Data Source=third;U;;X.")),
              QStringLiteral("P;S;Data Source=third;U;;X."));

    const QString own = head + QStringLiteral("Data Source=WEXOSUITE;DOVIZARE;;WEXO.");
    EXPECT_EQ(WexoUtilities::KeepLoginUser(app, own, QStringLiteral("fo_ann")),
              head + QStringLiteral("Data Source=WEXOSUITE;fo_ann;;WEXO."));
    EXPECT_EQ(SettingsStore::get(app, "Database", "ConnectString"),
              head + QStringLiteral("Data Source=WEXOSUITE;fo_ann;;WEXO."));
    EXPECT_EQ(WexoUtilities::WithKeptLogin(app, own), own);
    EXPECT_EQ(WexoUtilities::WithKeptLogin(app, inUse),
              QStringLiteral("P;S;Data Source=other;he_user;;WEXO."));

    const QString odd = QStringLiteral("a;\"b");
    const QString kept = WexoUtilities::KeepLoginUser(app, own, odd);
    EXPECT_EQ(WexoUtilities::GetToken(kept, 4, QStringLiteral(";")), odd);
    EXPECT_EQ(WexoUtilities::GetToken(kept, 6, QStringLiteral(";")), QStringLiteral("WEXO."));
    EXPECT_EQ(WexoUtilities::GetToken(SettingsStore::get(app, "Database", "ConnectString"), 4,
                                      QStringLiteral(";")),
              odd);
}

// A keyring that runs but holds no entry, or does not answer, leaves the
// password that save put in the file (when the keyring refused it) in force.
TEST(PasswordStoreFile, KeyringWithoutTheEntryFallsBackToTheFile)
{
    ScopedSettingsFolder settings;
    ASSERT_TRUE(PasswordStore::save(app, QStringLiteral("ann"), QStringLiteral("filed")));
    const struct
    {
        std::optional<QString> keyring;
        QString expected;
    } cases[] = {
        {QString(), QStringLiteral("filed")},
        {std::nullopt, QStringLiteral("filed")},
        {QStringLiteral("kept"), QStringLiteral("kept")},
    };
    for (const auto& c : cases) {
        const auto keyring = [&c](const QString& user) {
            EXPECT_EQ(user, QStringLiteral("ann"));
            return c.keyring;
        };
        EXPECT_EQ(PasswordStore::read(app, QStringLiteral("ann"), keyring), c.expected)
            << c.keyring.value_or(QStringLiteral("<no answer>")).toStdString();
    }
}

TEST_F(SettingsTest, NothingStoredGivesTheDefaults)
{
    utils.GetRegistry();
    EXPECT_EQ(vars->CurrentConnectString(),
              QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;") +
                  QStringLiteral("Data Source=") + QStringLiteral("WEXOSUITE") +
                  QStringLiteral(";DOVIZARE;;WEXO."));
    // Nobody typed the installation's default password: it is not stored,
    // only read when its login is made.
    EXPECT_EQ(PasswordStore::read(app, QStringLiteral("DOVIZARE")), QString());
    EXPECT_FALSE(QFileInfo::exists(PasswordStore::fileName(app)));
    EXPECT_EQ(WexoUtilities::LoginPassword(app, vars->CurrentConnectString()),
              QStringLiteral("QURT"));
    EXPECT_EQ(vars->DBOwner(), QStringLiteral("WEXO."));
    EXPECT_EQ(vars->CurrentWorkbookPath(), QStringLiteral("..\\templates\\"));
    EXPECT_EQ(vars->CurrentLEA(), QStringLiteral("00000"));
    EXPECT_EQ(vars->InterimFY(), QStringLiteral("2004"));
    EXPECT_EQ(vars->CurrentPeriod(), QStringLiteral("I1"));
    EXPECT_EQ(vars->PrevInterimPeriod(), QStringLiteral("I1"));
    EXPECT_EQ(vars->CurrentActualsColCode(), QStringLiteral("BE"));
    EXPECT_EQ(vars->CurrentAdoptionType(), QStringLiteral("S"));
    EXPECT_EQ(vars->CurrentNoActuals(), QStringLiteral("False"));
    EXPECT_EQ(vars->CurrentUser(), QStringLiteral("Wexo_User"));
}

TEST_F(SettingsTest, DefaultDataSourceIsNamedAfterTheApplication)
{
    vars->setRegAppName(QStringLiteral("OTHERSUITE"));
    utils.GetRegistry();
    EXPECT_TRUE(vars->CurrentConnectString().contains(QLatin1String(";Data Source=OTHERSUITE;")));
}

TEST_F(SettingsTest, StoredValuesAreReadAsStored)
{
    const QList<std::array<QString, 3>> stored = {
        {"Database", "ConnectString", "P;F;Data Source=Here;me;secret;OWN."},
        {"Database", "WorkbookPath", "..\\Templates\\Mixed Case\\"},
        {"LEA", "LEA", "12345"},
        {"LEA", "InterimFY", "2005"},
        {"LEA", "Period", "A"},
        {"LEA", "ActualsColCode", "BA"},
        {"LEA", "AdoptionType", "D"},
        {"LEA", "NoActuals", "true"},
        {"LEA", "CurrentUser", "Pat"},
    };
    for (const auto& [section, key, value] : stored) {
        SettingsStore::save(app, section, key, value);
    }
    utils.GetRegistry();
    // The password leaves the setting for the password store.
    EXPECT_EQ(vars->CurrentConnectString(), QStringLiteral("P;F;Data Source=Here;me;;OWN."));
    EXPECT_EQ(SettingsStore::get(app, "Database", "ConnectString"),
              QStringLiteral("P;F;Data Source=Here;me;;OWN."));
    EXPECT_EQ(PasswordStore::read(app, QStringLiteral("me")), QStringLiteral("secret"));
    QFile settingsFile(SettingsStore::fileName(app));
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settingsFile.readAll().contains("secret"));
    EXPECT_EQ(vars->DBOwner(), QStringLiteral("OWN."));
    EXPECT_EQ(vars->CurrentWorkbookPath(), QStringLiteral("..\\Templates\\Mixed Case\\"));
    EXPECT_EQ(vars->CurrentLEA(), QStringLiteral("12345"));
    EXPECT_EQ(vars->InterimFY(), QStringLiteral("2005"));
    EXPECT_EQ(vars->CurrentPeriod(), QStringLiteral("A"));
    EXPECT_EQ(vars->CurrentActualsColCode(), QStringLiteral("BA"));
    EXPECT_EQ(vars->CurrentAdoptionType(), QStringLiteral("D"));
    EXPECT_EQ(vars->CurrentNoActuals(), QStringLiteral("True"));
    EXPECT_EQ(vars->CurrentUser(), QStringLiteral("Pat"));
}

TEST_F(SettingsTest, OwnerIsTheSixthFieldOrEmpty)
{
    const QList<std::pair<QString, QString>> cases = {
        {"P;F;Data Source=X;U;W;OWN.", "OWN."},
        {"P;F;Data Source=X;U;W;", ""},
        {"P;F;Data Source=X;U;W", ""},
        {"P;F;\"Data Source=a;b\";U;W;OWN.", "OWN."},
    };
    for (const auto& [connect, owner] : cases) {
        SettingsStore::save(app, "Database", "ConnectString", connect);
        utils.GetRegistry();
        EXPECT_EQ(vars->DBOwner(), owner) << connect.toStdString();
    }
}

TEST_F(SettingsTest, PreviousInterimPeriodFollowsTheStoredPeriod)
{
    const QList<std::pair<QString, QString>> cases = {
        {"I3", "I2"},  {"I2", "I1"}, {"I1", "I1"},  {"A", "I1"},
        {"BS1", "I1"}, {"i3", "I1"}, {"I3 ", "I1"},
    };
    for (const auto& [period, previous] : cases) {
        SettingsStore::save(app, "LEA", "Period", period);
        utils.GetRegistry();
        EXPECT_EQ(vars->PrevInterimPeriod(), previous) << period.toStdString();
    }
}

TEST_F(SettingsTest, StoredNoActualsThatIsNoBooleanFails)
{
    SettingsStore::save(app, "LEA", "NoActuals", "perhaps");
    EXPECT_EQ(errorNumber([&] { utils.GetRegistry(); }), 13);
}

TEST_F(SettingsTest, SaveWritesTheEightUserSettingsOnly)
{
    vars->setCurrentConnectString("P;F;Data Source=Saved;me;pw;S.");
    vars->setCurrentWorkbookPath("..\\Forms\\");
    vars->setCurrentLEA("54321");
    vars->setInterimFY("2006");
    vars->setCurrentPeriod("I3");
    vars->setCurrentActualsColCode("BA");
    vars->setCurrentAdoptionType("D");
    vars->setCurrentNoActuals("-1");
    vars->setCurrentUser("Not Saved");
    vars->setDBOwner("NOTSAVED.");
    utils.SaveRegistry();

    const QList<std::array<QString, 3>> expected = {
        {"Database", "ConnectString", "P;F;Data Source=Saved;me;;S."},
        {"Database", "WorkbookPath", "..\\Forms\\"},
        {"LEA", "LEA", "54321"},
        {"LEA", "InterimFY", "2006"},
        {"LEA", "Period", "I3"},
        {"LEA", "ActualsColCode", "BA"},
        {"LEA", "AdoptionType", "D"},
        {"LEA", "NoActuals", "True"},
        {"LEA", "CurrentUser", "(absent)"},
        {"LEA", "DBOwner", "(absent)"},
        {"Database", "DBOwner", "(absent)"},
    };
    for (const auto& [section, key, value] : expected) {
        EXPECT_EQ(SettingsStore::get(app, section, key, "(absent)"), value) << key.toStdString();
    }
    EXPECT_EQ(PasswordStore::read(app, QStringLiteral("me")), QStringLiteral("pw"));
    EXPECT_EQ(vars->CurrentConnectString(), QStringLiteral("P;F;Data Source=Saved;me;;S."));
}

TEST(ParseLine, WordsEndAtBlanksAndTabs)
{
    struct Case
    {
        QString line;
        int maxArgs;
        QStringList words;
    };
    const QStringList eleven(11);
    const QList<Case> cases = {
        {"a  \t  b", 10, {"", "a", "b"}},
        {"  lead trail\t", 10, {"", "lead", "trail"}},
        {"", 10, eleven},
        {" \t  ", 10, eleven},
        {"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12",
         10,
         {"", "w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9", "w10"}},
        {"a b c", 2, {"", "a", "b"}},
        {"a", 0, {""}},
        {"", 2, {"", "", ""}},
        {"/TPATH C:\\My Forms", 10, {"", "/TPATH", "C:\\My", "Forms"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WexoUtilities::ParseLine(c.line, c.maxArgs), c.words)
            << c.line.toStdString() << " / " << c.maxArgs;
    }
}

TEST(ParseLine, WordsEndAtTheSeparatorOnly)
{
    struct Case
    {
        QString line;
        QString separator;
        QStringList words;
    };
    const QList<Case> cases = {
        {"a,b,,c,", ",", {"", "a", "b", "c"}},
        {"a b\tc", " ", {"", "a", "b\tc"}},
        {"a,,b", ",,", {"", "a,,b"}},
        {"a;b", "", {"", "a;b"}},
        {",,,", ",", QStringList(11)},
        {"1,2,3,4,5,6,7,8,9,10,11", ",", {"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WexoUtilities::ParseLineA(c.line, c.separator), c.words)
            << c.line.toStdString() << " / " << c.separator.toStdString();
    }
    EXPECT_EQ(WexoUtilities::ParseLineA("a,b,c", ",", 1), QStringList({"", "a"}));
}

TEST(ParseLine, NegativeCountFails)
{
    EXPECT_EQ(errorNumber([] { WexoUtilities::ParseLine("a", -1); }), 9);
    EXPECT_EQ(errorNumber([] { WexoUtilities::ParseLineA("a", ",", -1); }), 9);
}

TEST(ParseLine, CommandLineComesFromTheSharedState)
{
    auto vars = std::make_shared<WexoVars>();
    vars->setCommandLine("prog /DSN x");
    WexoUtilities utils;
    utils.LinkVars(vars);
    EXPECT_EQ(utils.GetCommandLine(), QStringList({"", "prog", "/DSN", "x"}));
    EXPECT_EQ(utils.GetCommandLine(1), QStringList({"", "prog"}));
}

TEST(StartupSwitches, ConnectionSwitchesRebuildTheConnectionString)
{
    struct Case
    {
        QString commandLine;
        QString dataSource; // field 3 afterwards
        QString owner;      // field 6 and DBOwner afterwards
    };
    const QString stored = QStringLiteral("Data Source=WEXOSUITE");
    const QList<Case> cases = {
        {"/DSN other", "Data Source=other", "WEXO."},
        {"/DSN \t spaced", "Data Source=spaced", "WEXO."},
        {"/DSN first /DSN second", "Data Source=second", "WEXO."},
        {"/DBOWNER x /DSN", stored, "x"},
        {"/DBOWNNONE", stored, ""},
        {"/DBOWNNONE /DBOWNER", stored, "WEXO."},
        // The word after the switch is its value, whatever it is.
        {"/DBOWNER /DBOWNNONE", stored, "/DBOWNNONE"},
        {"/DBOWNNONE /DBOWNER SCH.", stored, "SCH."},
        {"/DBOWNER SCH.", stored, "SCH."},
        {"/DBOWNER", stored, "WEXO."},
        // The text counts anywhere, the value only after an exact word.
        {"x/DSNy other", stored, "WEXO."},
        {"/DSN=other", stored, "WEXO."},
        {"w1 w2 w3 w4 w5 w6 w7 w8 w9 /DSN far", stored, "WEXO."},
        {"w1 w2 w3 w4 w5 w6 w7 w8 /DSN near", "Data Source=near", "WEXO."},
        {"w1 w2 w3 w4 w5 w6 w7 w8 w9 /DBOWNNONE", stored, ""},
        {"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 /DBOWNNONE /DBOWNER far", stored, "WEXO."},
    };
    for (const Case& c : cases) {
        const auto switched = WexoUtilities::ConnectionSwitches(
            c.commandLine, WexoUtilities::ParseLine(c.commandLine), storedConnect);
        ASSERT_TRUE(switched.has_value()) << c.commandLine.toStdString();
        EXPECT_EQ(switched->ConnectString,
                  QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;") + c.dataSource +
                      QStringLiteral(";DOVIZARE;QURT;") + c.owner)
            << c.commandLine.toStdString();
        EXPECT_EQ(switched->Owner, c.owner) << c.commandLine.toStdString();
    }
}

TEST(StartupSwitches, WithoutConnectionSwitchNothingChanges)
{
    for (const QString& line : {QString(), QStringLiteral("/dsn other /dbowner x /dbownnone"),
                                QStringLiteral("/TPATH forms /LOCK /debug")}) {
        EXPECT_FALSE(
            WexoUtilities::ConnectionSwitches(line, WexoUtilities::ParseLine(line), storedConnect)
                .has_value())
            << line.toStdString();
    }
    // Without a switch even a short string passes unchanged.
    EXPECT_FALSE(WexoUtilities::ConnectionSwitches("", WexoUtilities::ParseLine(""), "a;b;c"));
}

// A stored string of other than six fields takes the switches too: the data
// source named on the command line replaces the stored one, and only a
// switch of the owner adds the owner's field.
TEST(StartupSwitches, AStringOfOtherThanSixFieldsTakesTheSwitches)
{
    struct Case
    {
        QString stored;
        QString commandLine;
        QString connectString;
        QString owner;
    };
    const QString five = QStringLiteral(
        "Provider=MSDASQL.1;Persist Security Info=False;Data Source=WEXOSUITE;DOVIZARE;QURT");
    const QList<Case> cases = {
        {five, "/DSN OTHERNAME",
         "Provider=MSDASQL.1;Persist Security Info=False;Data Source=OTHERNAME;DOVIZARE;QURT", ""},
        {five, "/DSN", five, ""},
        {"P;F;Data Source=X;U;W", "/DBOWNER SCH.", "P;F;Data Source=X;U;W;SCH.", "SCH."},
        {"P;F;Data Source=X;U;W", "/DBOWNNONE /DSN y", "P;F;Data Source=y;U;W;", ""},
        {"P;F;Data Source=X", "/DSN y", "P;F;Data Source=y", ""},
        {"P;F", "/DSN y", "P;F;Data Source=y", ""},
        // A ";" after the owner prefix ends the string.
        {"P;F;Data Source=X;U;W;O.;", "/DSN y", "P;F;Data Source=y;U;W;O.", "O."},
        // A password that begins as a data source's field names none.
        {"P;F;U;DSN=W;O.", "/DSN y", "P;F;Data Source=y;U;DSN=W;O.", "O."},
        // The field that names the data source is replaced wherever it
        // stands, and one is put in as the third where none does.
        {"Provider=MSDASQL.1;Data Source=WEXOSUITE;DOVIZARE;;WEXO.", "/DSN wexo_shared /LOCK",
         "Provider=MSDASQL.1;Data Source=wexo_shared;DOVIZARE;;WEXO.", ""},
        {"P;F;dsn = X;U;W;O.", "/DSN y", "P;F;Data Source=y;U;W;O.", "O."},
        {"P;F;U;W;O.", "/DSN y", "P;F;Data Source=y;U;W;O.", "O."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.stored + QStringLiteral(" with ") + c.commandLine).toStdString());
        const auto switched = WexoUtilities::ConnectionSwitches(
            c.commandLine, WexoUtilities::ParseLine(c.commandLine), c.stored);
        ASSERT_TRUE(switched.has_value());
        EXPECT_EQ(switched->ConnectString, c.connectString);
        EXPECT_EQ(switched->Owner, c.owner);
    }
}

// A string whose fields cannot say which data source they name is refused
// by "/DSN", never opened on one of them.
TEST(StartupSwitches, AStringThatNamesNoOneDataSourceIsRefused)
{
    for (const QString& stored :
         {QStringLiteral("P;Data Source=WEXOSUITE;Data Source=other;U;W;O."),
          QStringLiteral("DSN=WEXOSUITE;F;Data Source=other;U;W;O.")}) {
        SCOPED_TRACE(stored.toStdString());
        try {
            WexoUtilities::ConnectionSwitches("/DSN wexo_shared",
                                              WexoUtilities::ParseLine("/DSN wexo_shared"), stored);
            ADD_FAILURE() << "not refused";
        } catch (const RuntimeError& error) {
            EXPECT_TRUE(error.description().contains(
                QStringLiteral("cannot say which data source it names")))
                << error.description().toStdString();
        }
        // Without "/DSN" the string is the user's to correct.
        EXPECT_NO_THROW(WexoUtilities::ConnectionSwitches(
            "/DBOWNNONE", WexoUtilities::ParseLine("/DBOWNNONE"), stored));
    }
}

TEST(StartupSwitches, TemplatePathSwitch)
{
    const QString stored = QStringLiteral("..\\templates\\");
    const QList<std::pair<QString, QString>> cases = {
        {"/TPATH /srv/Forms", "/srv/Forms"},
        {"/TPATH", stored},
        {"/TPATH C:\\My Forms", "C:\\My"},
        {"/TPATH a /TPATH b", "b"},
        {"/TPATH a /TPATH", "a"},
        {"/tpath lower", stored},
        {"x/TPATHy other", stored},
        {"", stored},
        {"w1 w2 w3 w4 w5 w6 w7 w8 w9 /TPATH far", stored},
    };
    for (const auto& [line, folder] : cases) {
        EXPECT_EQ(WexoUtilities::TemplatePathSwitch(line, WexoUtilities::ParseLine(line), stored),
                  folder)
            << line.toStdString();
    }
}

TEST(StartupPaths, StoredFoldersResolveAgainstTheProgramFolder)
{
    const QDir program(QCoreApplication::applicationDirPath());
    const QList<std::pair<QString, QString>> cases = {
        {"..\\templates\\", QDir::cleanPath(program.filePath("../templates"))},
        {"..\\Templates\\Mixed Case\\",
         QDir::cleanPath(program.filePath("../Templates/Mixed Case"))},
        {"forms\\sub", program.filePath("forms/sub")},
        {"", QDir::cleanPath(program.path())},
        {"/srv/Forms/", "/srv/Forms"},
    };
    for (const auto& [stored, path] : cases) {
        EXPECT_EQ(WexoUtilities::FolderPath(stored), path) << stored.toStdString();
    }
}

TEST(StartupViews, StatementsUseTheOwnerAndQuoteTheirValues)
{
    auto vars = std::make_shared<WexoVars>();
    vars->setBudgetFY("2003");
    vars->setCurrentLEA("12345");
    vars->setDBOwner("SCH.");
    WexoUtilities utils;
    utils.LinkVars(vars);
    EXPECT_EQ(utils.CreateInterimSupplementalView(),
              QStringLiteral("CREATE VIEW SCH.FORMDATA AS SELECT * FROM SCH.USERELEMENT WHERE "
                             "COLCODE = 'IO' AND PERIOD = 'I1' AND fiscalyear = '2003' AND "
                             "leaid = '12345'"));
    vars->setDBOwner("");
    vars->setCurrentLEA("12'45");
    EXPECT_EQ(utils.FormDataViewStatement("USERGL", "BB", "BS1"),
              QStringLiteral("CREATE VIEW FORMDATA AS SELECT * FROM USERGL WHERE COLCODE = 'BB' "
                             "AND PERIOD = 'BS1' AND fiscalyear = '2003' AND leaid = '12''45'"));
}

// Start-up before the database: what Main_Init sets, and what the settings
// and switches hand to the connect loop.
class StartupBeforeConnect : public SettingsTest
{
protected:
    StartupBeforeConnect()
    {
        scripted->LinkVars(vars);
        scripted->codes = {db::Connection::LoginCancelled};
    }

    std::shared_ptr<ScriptedStartup> scripted = std::make_shared<ScriptedStartup>();
    ScopedDialogScript dialogs;
};

TEST_F(StartupBeforeConnect, MainInitSetsTheReleaseValues)
{
    vars->setCommandLine("prog /debug");
    vars->setGBudgetFY("2010");
    vars->setGActualsFY("2009");
    vars->setBudgetPeriodUsed("BS1");
    dialogs->expectMessage("WexoUtil", "Login Cancelled by User")
        .buttons(ui::Buttons::Ok)
        .icon(ui::Icon::None);
    EXPECT_FALSE(scripted->Main_Init());
    EXPECT_EQ(scripted->UtilitiesVersion(), QStringLiteral("1.30"));
    EXPECT_EQ(vars->BudgetFY(), QStringLiteral("2010"));
    EXPECT_EQ(vars->ActualsFY(), QStringLiteral("2009"));
    EXPECT_EQ(vars->InterimFY(), QStringLiteral("2010"));
    EXPECT_EQ(vars->BudgetPeriodUsed(), QString());
    EXPECT_EQ(vars->DebugMode(), QStringLiteral("True"));
    EXPECT_EQ(vars->AppTitle(), QStringLiteral("WexoUtil"));
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(vars->AppVersion()).hasMatch())
        << vars->AppVersion().toStdString();
}

TEST_F(StartupBeforeConnect, DebugIsLowerCaseOnly)
{
    vars->setCommandLine("prog /DEBUG");
    dialogs->expectMessage("WexoUtil", "Login Cancelled by User");
    EXPECT_FALSE(scripted->Main_Init());
    EXPECT_EQ(vars->DebugMode(), QStringLiteral("False"));
}

TEST_F(StartupBeforeConnect, SwitchesHoldForThisRunOnly)
{
    SettingsStore::save(app, "Database", "ConnectString", storedConnect);
    SettingsStore::save(app, "LEA", "InterimFY", "");
    vars->setCommandLine("prog /DSN other /DBOWNER SCH. /TPATH /srv/forms");
    dialogs->expectMessage("WexoUtil", "Login Cancelled by User");
    EXPECT_FALSE(scripted->ApplicationInitialize());
    const QString switched = QStringLiteral(
        "Provider=MSDASQL.1;Persist Security Info=False;Data Source=other;DOVIZARE;;SCH.");
    EXPECT_EQ(scripted->attempts, QStringList{switched});
    EXPECT_EQ(vars->CurrentConnectString(), switched);
    EXPECT_EQ(vars->DBOwner(), QStringLiteral("SCH."));
    EXPECT_EQ(vars->CurrentWorkbookPath(), QStringLiteral("/srv/forms"));
    EXPECT_EQ(vars->InterimFY(), QStringLiteral("2004"));
    EXPECT_EQ(SettingsStore::get(app, "Database", "ConnectString"),
              WexoUtilities::WithoutPassword(storedConnect));
    EXPECT_EQ(SettingsStore::get(app, "Database", "WorkbookPath", "(absent)"),
              QStringLiteral("(absent)"));
}

namespace {

// The library's start from a stored string with a command line: the string
// it connected with, the setting and the password store afterwards, and the
// password the login was made with.
void expectStart(const StoredConnectString& c)
{
    SCOPED_TRACE((c.stored + QStringLiteral(" with \"") + c.commandLine + u'"').toStdString());
    ScopedSettingsFolder settings;
    SettingsStore::save(app, "Database", "ConnectString", c.stored);
    auto vars = std::make_shared<WexoVars>();
    vars->setBudgetFY(QStringLiteral("2003"));
    vars->setCommandLine(c.commandLine);
    ScriptedStartup scripted;
    scripted.LinkVars(vars);
    ScopedDialogScript dialogs;
    if (c.attempt.isEmpty()) {
        dialogs->expectMessage("Connection String...", TextMatch::contains("cannot"))
            .icon(ui::Icon::Critical);
    } else {
        scripted.codes = {db::Connection::LoginCancelled};
        dialogs->expectMessage("WexoUtil", "Login Cancelled by User");
    }
    EXPECT_FALSE(scripted.ApplicationInitialize());
    EXPECT_EQ(scripted.attempts, c.attempt.isEmpty() ? QStringList() : QStringList{c.attempt});
    EXPECT_EQ(SettingsStore::get(app, "Database", "ConnectString"), c.setting);
    EXPECT_EQ(PasswordStore::read(app, c.user), c.password);
    EXPECT_EQ(PasswordStore::read(app, QString()), QString()) << "kept under no user";
    if (c.password.isEmpty()) {
        EXPECT_FALSE(QFileInfo::exists(PasswordStore::fileName(app)));
    } else if (!c.attempt.isEmpty()) {
        EXPECT_EQ(WexoUtilities::LoginPassword(app, c.attempt), c.password);
    }
}

} // namespace

// Stored strings with and without "/DSN": the switches are applied before
// any field is read as a login, an empty data-source field is filled where
// it stands, and a string whose fields are out of place is refused before a
// connect, with nothing of it kept as a password and the setting as it was.
TEST(StartupConnectionStrings, StoredStringsWithAndWithoutADataSourceNamed)
{
    const QString head = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;");
    const QList<StoredConnectString> cases = {
        // An empty data-source field, filled in place.
        {head + ";DOVIZARE;QURT;WEXO.", "/DSN OTHERDB",
         head + "Data Source=OTHERDB;DOVIZARE;;WEXO.", head + ";DOVIZARE;;WEXO.", "DOVIZARE",
         "QURT"},
        {head + ";DOVIZARE;;WEXO.", "", head + ";DOVIZARE;;WEXO.", head + ";DOVIZARE;;WEXO.",
         "DOVIZARE", ""},
        // No data source: "/DSN" puts it in, and the fields after it are in
        // place; without it the string is refused.
        {head + "fo_bob;;WEXO.", "/DSN wexo_shared", head + "Data Source=wexo_shared;fo_bob;;WEXO.",
         head + "fo_bob;;WEXO.", "fo_bob", ""},
        {head + "fo_bob;;WEXO.", "", "", head + "fo_bob;;WEXO.", "fo_bob", ""},
        {head + "fo_bob;secret;WEXO.", "", "", head + "fo_bob;secret;WEXO.", "fo_bob", ""},
        // No persist flag: the user stands in the third field, with "/DSN"
        // or without.
        {"Provider=MSDASQL.1;Data Source=wexo_shared;fo_bob;;WEXO.", "/DSN wexo_shared", "",
         "Provider=MSDASQL.1;Data Source=wexo_shared;fo_bob;;WEXO.", "fo_bob", ""},
        {"Provider=MSDASQL.1;Data Source=wexo_shared;fo_bob;;WEXO.", "", "",
         "Provider=MSDASQL.1;Data Source=wexo_shared;fo_bob;;WEXO.", "fo_bob", ""},
        // Another setting where the data source belongs.
        {head + "Extra=1;fo_bob;;WEXO.", "/DSN wexo_shared", "", head + "Extra=1;fo_bob;;WEXO.",
         "fo_bob", ""},
        // Fields in place: the password goes to the store, the data source
        // of "/DSN" is used for this run only.
        {head + "Data Source=WEXOSUITE;fo_ann;s3cret;WEXO.", "/DSN wexo_shared",
         head + "Data Source=wexo_shared;fo_ann;;WEXO.",
         head + "Data Source=WEXOSUITE;fo_ann;;WEXO.", "fo_ann", "s3cret"},
    };
    for (const StoredConnectString& c : cases)
        expectStart(c);
}

// Passwords that begin as a data source's field and strings that end in
// ";" are read one way by every start, with "/DSN", "/DBOWNER" or neither.
TEST(StartupConnectionStrings, EveryStartReadsAStoredStringOneWay)
{
    for (const StoredConnectString& c : storedConnectStrings())
        expectStart(c);
}

TEST_F(StartupBeforeConnect, TerminateReleasesTheDatabaseObjectOnly)
{
    auto dbu = std::make_shared<WexodBU>();
    dbu->Post_Init();
    scripted->LinkDB(dbu);
    vars->setCurrentLEA("12345");
    scripted->ApplicationTerminate();
    EXPECT_EQ(dbu.use_count(), 1);
    WexodBU& fresh = scripted->DB();
    EXPECT_NE(&fresh, dbu.get());
    EXPECT_EQ(fresh.DBConnection(), nullptr);
    // The new object reads the same shared state.
    EXPECT_TRUE(fresh.KeyString("select * from T where ", "2003", "BB").contains("'12345'"));
    EXPECT_EQ(vars->CurrentLEA(), QStringLiteral("12345"));
}
