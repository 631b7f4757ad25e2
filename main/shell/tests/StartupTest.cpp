/*
 * Drives Module1::Main end to end inside a scratch folder. Each test prepares an embedded
 * database, stored settings and a command line, scripts the boxes and logins it expects through
 * ScopedDialogScript, then checks what start() returns, the shared AppState, the library-side
 * WexoVars, and what ended up in settings and the password store. SetUp points the settings, the
 * data home and the instance lock into the temporary folder. TearDown deletes the main window and
 * terminates, and tests that start twice repeat those steps and reset AppState between starts.
 * Tests that need a PostgreSQL server skip when its environment variables are absent.
 */
#include "ModalScript.h"
#include "TestWindows.h"
#include "db/DatabaseCreator.h"
#include "db/tests/TestDatabase.h"
#include "main/shell/LockService.h"
#include "main/shell/Module1.h"
#include "main/shell/SingleInstance.h"
#include "main/shell/WexoMDI.h"
#include "main/shell/WexoPref.h"
#include "main/shell/Wexodb.h"
#include "main/shell/WindowFactory.h"
#include "platform/base/testing/ScopedEnvironment.h"
#include "platform/db/Connection.h"
#include "platform/db/CreateDbCommand.h"
#include "platform/db/GuardRoles.h"
#include "platform/ui/ScopedDialogScript.h"
#include "platform/ui/SettingsStore.h"
#include "util/PasswordStore.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"
#include "util/tests/StoredConnectStrings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace wexo;
using namespace wexo::shell;
using test::ScopedEnvironment;
using ui::Answer;
using ui::Buttons;
using ui::Icon;
using ui::ScopedDialogScript;
using ui::SettingsStore;
using ui::TextMatch;

namespace {

// Serves as the application name, the settings key and the default data source name; the expected
// box titles and texts repeat it.
const QString Title = QStringLiteral("WEXOSUITE");

// The program started in a scratch world: its settings, its embedded
// database (the default data source "WEXOSUITE") and its instance lock live
// in a folder of the test's own.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path below lives in this folder, so going on without it would touch the real
        // settings.
        ASSERT_TRUE(folder.isValid());
        QCoreApplication::setApplicationName(Title);
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        SettingsStore::setFolder(folder.filePath(QStringLiteral("config")));
        // Redirects XDG_DATA_HOME into the folder so embedded databases are made there. The
        // optional lets TearDown end the override explicitly.
        m_dataHome.emplace("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
        // AppState is process-wide, so each test begins from a default one.
        Module1::state() = AppState();
        // The single-instance lock file lives under "run", so tests never meet a lock held by a
        // real running copy.
        options.instanceFolder = folder.filePath(QStringLiteral("run"));
        // A stand-in for the preferences dialog that closes at once.
        windows.add(WindowKind::WexoPref, [this](QWidget* parent) {
            ++preferencesShown;
            return new ClosingDialog(parent);
        });
    }

    void TearDown() override
    {
        // Deleting a null pointer does nothing, so this also works after a start that never made
        // the main window.
        delete Module1::mainWindow();
        Module1::ApplicationTerminate();
        // Drops the test's own handle on the embedded database only after the program has
        // terminated.
        database.reset();
        m_dataHome.reset();
        // Ends the folder override set in SetUp.
        SettingsStore::setFolder(QString());
    }

    void createDatabase(const schema::SchemaOptions& schema = {})
    {
        // Makes the embedded database named after Title, which the start opens when no connect
        // string is stored. SchemaOptions selects schema variants such as FORM's FiscalYear
        // column.
        database = schema::DatabaseCreator::CreateEmbedded(Title, schema);
    }
    void run(const QString& sql)
    {
        // On failure, prints the statement and the first error's description; value(0) gives a
        // default error if the list is empty.
        ASSERT_TRUE(database->Execute(sql))
            << sql.toStdString() << ": " << database->Errors().value(0).description.toStdString();
    }

    static void store(const char* section, const char* key, const QString& value)
    {
        SettingsStore::save(Title, QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    // A user who works on an LEA in the unaudited actuals.
    void storeLEA(const QString& lea = QStringLiteral("12345"),
                  const QString& period = QStringLiteral("A"))
    {
        store("LEA", "LEA", lea);
        store("LEA", "Period", period);
    }

    // Returns what Main returns. Here, true means the main window came up, and false means
    // start-up ended the program.
    bool start() { return Module1::Main(windows, options); }
    // Each start's connect strings are kept in connectStrings, in order.
    void recordConnects()
    {
        // Wraps the real Connect so each attempted string is recorded in order while the database
        // still opens.
        options.connect = [this](Wexodb& db, const QString& connectString) {
            connectStrings << connectString;
            return db.Connect(connectString);
        };
    }
    static bool connected()
    {
        // True only when the library side holds an open connection; after a refused start the
        // connection is null.
        const auto connection = Module1::wexodBU().DBConnection();
        return connection && connection->IsOpen();
    }

    QTemporaryDir folder;
    WindowFactory windows;
    StartupOptions options;
    std::shared_ptr<db::Connection> database;
    int preferencesShown = 0;
    QStringList connectStrings;

private:
    // Optional so that TearDown can end the environment override before the folder goes.
    std::optional<ScopedEnvironment> m_dataHome;
};

// ---- A clean start ---------------------------------------------------------

TEST_F(StartupTest, CleanStartShowsTheMainWindowOfTheStoredLEA)
{
    createDatabase();
    storeLEA();
    // The switch is only checked for being passed through unchanged to WexoVars::CommandLine.
    options.commandLine = QStringLiteral("/UIAS");
    ScopedDialogScript dialogs;

    ASSERT_TRUE(start());
    WexoMDI* mdi = Module1::mainWindow();
    ASSERT_TRUE(mdi);
    EXPECT_TRUE(mdi->isVisible());
    // Built from the application title, the county-prefixed code "12-12345", the LEA name, the
    // release years 2002/03 and the period text of "A".
    EXPECT_EQ(mdi->windowTitle(), QStringLiteral("WEXOSUITE - 12-12345 Brightwater Unified "
                                                 "School District - 2002/03 Unaudited Actuals"));
    EXPECT_EQ(Module1::state().OpenWindowCount, 1);
    EXPECT_EQ(preferencesShown, 0);

    // The libraries see the same state and run on the same connection.
    const WexoVars& vars = Module1::wexoVars();
    EXPECT_EQ(vars.CurrentLEA(), QStringLiteral("12345"));
    EXPECT_EQ(vars.CurrentLEAName(), QStringLiteral("Brightwater Unified School District"));
    EXPECT_EQ(vars.CurrentCountyName(), QStringLiteral("Marrow"));
    EXPECT_EQ(vars.CurrentPeriod(), QStringLiteral("A"));
    // "2002_1" is the release version the database has to carry; StartupVersionTest checks that
    // other values are refused.
    EXPECT_EQ(vars.DBVersion(), QStringLiteral("2002_1"));
    EXPECT_EQ(vars.RegAppName(), Title);
    EXPECT_EQ(vars.CommandLine(), QStringLiteral("/UIAS"));
    // The owner keeps its trailing dot so it can be put straight before table names, as in
    // "WEXO.FORM".
    EXPECT_EQ(vars.DBOwner(), QStringLiteral("WEXO."));
    EXPECT_EQ(vars.gBudgetFY(), QStringLiteral("2003"));
    EXPECT_EQ(vars.CurrentUser(), QStringLiteral("Wexo_User"));
    EXPECT_EQ(vars.AppTitle(), Title);
    EXPECT_EQ(vars.AppVersion(), QStringLiteral("1.0.0"));
    EXPECT_EQ(vars.DebugMode(), QStringLiteral("False"));
    // Both sides hold the same connection object, not two connections to one database.
    EXPECT_EQ(Module1::wexodBU().DBConnection(), Module1::db().DBConnection());
    EXPECT_TRUE(connected());
}

TEST_F(StartupTest, ClosingTheMainWindowClosesTheOneConnection)
{
    createDatabase();
    storeLEA();
    ASSERT_TRUE(start());
    const auto connection = Module1::wexodBU().DBConnection();
    ASSERT_TRUE(connection->IsOpen());

    Module1::mainWindow()->close();
    // close() only schedules the window's deletion. Delivering DeferredDelete events now runs it,
    // so the effects of the window's end can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Module1::mainWindow());
    EXPECT_TRUE(Module1::Terminated());
    // The handle taken before close stays valid and shows that the connection was closed, not
    // merely dropped.
    EXPECT_FALSE(connection->IsOpen());
}

// ---- Years, switches and the FORM probe ----------------------------------

struct YearCase
{
    // Used as the generated test name. A storedInterimFY of nullopt means no InterimFY is stored;
    // "" means it is stored empty.
    const char* name;
    QString period;
    std::optional<QString> storedInterimFY;
    QString budgetFY, actualsFY, interimFY;
};

class StartupYearsTest : public StartupTest, public ::testing::WithParamInterface<YearCase>
{
};

// A budget period takes BudgetFY from a valid four-digit InterimFY, with ActualsFY one year
// earlier. Other periods keep the release years 2003/2002. A missing, empty or malformed InterimFY
// becomes the budget year.
TEST_P(StartupYearsTest, BudgetPeriodsTakeTheirYearsFromTheInterimYear)
{
    const YearCase& c = GetParam();
    createDatabase();
    storeLEA(QStringLiteral("12345"), c.period);
    if (c.storedInterimFY)
        store("LEA", "InterimFY", *c.storedInterimFY);
    ASSERT_TRUE(start());
    const AppState& s = Module1::state();
    EXPECT_EQ(s.BudgetFY, c.budgetFY);
    EXPECT_EQ(s.ActualsFY, c.actualsFY);
    EXPECT_EQ(s.InterimFY, c.interimFY);
    EXPECT_EQ(Module1::wexoVars().BudgetFY(), c.budgetFY);
    EXPECT_EQ(Module1::wexoVars().ActualsFY(), c.actualsFY);
}

// Traced cases: "BS1" with "2004" gives 2004/2003/2004. "A" with "2004" keeps 2003/2002 but
// InterimFY stays 2004. "BS1" with "204" falls back to 2003 for all three budget-side years.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupYearsTest,
    ::testing::Values(
        YearCase{"BudgetPeriodOfALaterYear", "BS1", "2004", "2004", "2003", "2004"},
        YearCase{"ActualsKeepTheReleaseYears", "A", "2004", "2003", "2002", "2004"},
        YearCase{"NoStoredYearIsTheReleaseYear", "BD1", std::nullopt, "2003", "2002", "2003"},
        YearCase{"EmptyYearBecomesTheBudgetYearFirst", "BD2", "", "2003", "2002", "2003"},
        YearCase{"AYearOfOtherThanFourDigitsIsNone", "BS1", "204", "2003", "2002", "2003"},
        YearCase{"InterimPeriod", "I2", "2005", "2003", "2002", "2005"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, SwitchesHoldForThisRunOnly)
{
    createDatabase();
    storeLEA();
    // "/debug" sets DebugMode, "/DBOWNNONE" empties the owner prefix, and "/TPATH" takes the next
    // word as the workbook path.
    options.commandLine = QStringLiteral("/debug /DBOWNNONE /TPATH /srv/forms /LOCK");
    recordConnects();
    ASSERT_TRUE(start());
    const AppState& s = Module1::state();
    // The default string with nothing after its empty fifth field, because /DBOWNNONE removes the
    // owner.
    const QString withoutOwner = QStringLiteral(
        "Provider=MSDASQL.1;Persist Security Info=False;Data Source=WEXOSUITE;DOVIZARE;;");
    EXPECT_EQ(connectStrings, QStringList{withoutOwner}) << "the password is kept apart";
    EXPECT_EQ(s.DBOwner, QString());
    EXPECT_EQ(s.CurrentWorkbookPath, QStringLiteral("/srv/forms"));
    EXPECT_TRUE(s.DebugMode);
    EXPECT_EQ(Module1::wexoVars().DebugMode(), QStringLiteral("True"));
    EXPECT_EQ(Module1::wexoVars().DBOwner(), QString());
    // Start-up writes no setting.
    EXPECT_EQ(SettingsStore::get(Title, QStringLiteral("Database"), QStringLiteral("WorkbookPath")),
              QString());
}

// A stored string of five fields (no owner prefix, as the preferences
// accept it) and "/DSN": the start connects to the data source named on the
// command line, without a box.
TEST_F(StartupTest, ADataSourceNamedAtTheStartReplacesThatOfAFiveFieldString)
{
    // Only OTHERNAME exists as an embedded database; WEXOSUITE is never made, so a successful
    // start proves the switch's data source was used.
    const std::shared_ptr<db::Connection> other =
        schema::DatabaseCreator::CreateEmbedded(QStringLiteral("OTHERNAME"), {});
    storeLEA();
    store("Database", "ConnectString",
          QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;"
                         "Data Source=WEXOSUITE;DOVIZARE;QURT"));
    options.commandLine = QStringLiteral("/DSN OTHERNAME");
    recordConnects();
    ScopedDialogScript nothingAsked;
    ASSERT_TRUE(start());
    // The stored fifth field is left out of the attempt and no owner follows, which is why DBOwner
    // ends up empty.
    EXPECT_EQ(connectStrings,
              QStringList{QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;"
                                         "Data Source=OTHERNAME;DOVIZARE;")});
    EXPECT_EQ(Module1::state().DBOwner, QString());
    EXPECT_EQ(Module1::state().CurrentLEAName,
              QStringLiteral("Brightwater Unified School District"));
}

// "/DSN" of a string whose persist flag is left out replaces the field
// that names the data source, not the third; a string in which two fields
// name one is refused, and nothing is opened.
TEST_F(StartupTest, ADataSourceNamedAtTheStartOpensThatOneOrNone)
{
    const std::shared_ptr<db::Connection> other =
        schema::DatabaseCreator::CreateEmbedded(QStringLiteral("OTHERNAME"), {});
    createDatabase();
    storeLEA();
    options.commandLine = QStringLiteral("/DSN OTHERNAME /LOCK");
    recordConnects();
    // Without the persist field, "Data Source=" stands second, and the switch replaces that field
    // where it stands.
    store("Database", "ConnectString",
          QStringLiteral("Provider=MSDASQL.1;Data Source=WEXOSUITE;;;;WEXO."));
    {
        ScopedDialogScript nothingAsked;
        ASSERT_TRUE(start());
    }
    EXPECT_EQ(connectStrings,
              QStringList{QStringLiteral("Provider=MSDASQL.1;Data Source=OTHERNAME;;;;WEXO.")});

    // Repeats the fixture's teardown by hand so a second start can run inside the same test.
    delete Module1::mainWindow();
    Module1::ApplicationTerminate();
    Module1::state() = AppState();
    connectStrings.clear();
    store("Database", "ConnectString",
          QStringLiteral("Provider=MSDASQL.1;Data Source=WEXOSUITE;Data Source=OTHERNAME;;;WEXO."));
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Connection String...",
                           TextMatch::contains("cannot say which data source it names"));
    dialogs->expectMessage("Connect Error", TextMatch::contains("Unable to connect"));
    dialogs->expectMessage("Restart...", "Restart WEXOSUITE with new settings");
    EXPECT_FALSE(start());
    EXPECT_TRUE(connectStrings.isEmpty());
    EXPECT_EQ(preferencesShown, 1);
}

// A stored string without its data source takes the one "/DSN" names in
// the third field, and the user, password and owner after it stand in their
// places: the start opens it with the stored user and owner prefix, keeps
// no field as a password and leaves the setting as it was. Without its
// persist flag the user stands in the third field, "/DSN" or not: the string
// is refused before a connect, and the preferences open.
TEST_F(StartupTest, AStoredStringOutOfPlaceIsReadAfterTheSwitchesOrRefused)
{
    const std::shared_ptr<db::Connection> shared =
        schema::DatabaseCreator::CreateEmbedded(QStringLiteral("wexo_shared"), {});
    storeLEA();
    const QString head = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;");
    // The third field, where the data source belongs, holds the stored user instead.
    const QString noDataSource = head + QStringLiteral("fo_bob;;WEXO.");
    store("Database", "ConnectString", noDataSource);
    options.commandLine = QStringLiteral("/DSN wexo_shared");
    recordConnects();
    {
        ScopedDialogScript nothingAsked;
        ASSERT_TRUE(start());
    }
    // The switch's data source is inserted as the third field, and the stored fields shift after
    // it unchanged.
    EXPECT_EQ(connectStrings,
              QStringList{head + QStringLiteral("Data Source=wexo_shared;fo_bob;;WEXO.")});
    EXPECT_EQ(Module1::state().DBOwner, QStringLiteral("WEXO."));
    // The setting is not rewritten with the switch's data source.
    EXPECT_EQ(SettingsStore::get(Title, "Database", "ConnectString"), noDataSource);
    // The empty field after the user is not taken as a password, so no password file is made.
    EXPECT_FALSE(QFileInfo::exists(PasswordStore::fileName(Title)));

    delete Module1::mainWindow();
    Module1::ApplicationTerminate();
    Module1::state() = AppState();
    connectStrings.clear();
    // Without the persist field, the user lands in field 3, where the data source should be; the
    // box names that field.
    const QString noPersistFlag =
        QStringLiteral("Provider=MSDASQL.1;Data Source=wexo_shared;fo_bob;;WEXO.");
    store("Database", "ConnectString", noPersistFlag);
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Connection String...",
                           TextMatch::contains("The connection string cannot be read: field 3"));
    dialogs->expectMessage("Connect Error", TextMatch::contains("Unable to connect"));
    dialogs->expectMessage("Restart...", "Restart WEXOSUITE with new settings");
    EXPECT_FALSE(start());
    EXPECT_TRUE(connectStrings.isEmpty());
    EXPECT_EQ(preferencesShown, 1);
    EXPECT_EQ(SettingsStore::get(Title, "Database", "ConnectString"), noPersistFlag);
    EXPECT_FALSE(QFileInfo::exists(PasswordStore::fileName(Title)));
}

// The program's start reads a stored string as the library's does, with
// "/DSN", "/DBOWNER" or neither: passwords that begin as a data source's
// field, in braces or not, and a ";" after the owner prefix are taken, the
// password kept apart; a password split at a ";" outside braces is refused
// by every start before a connect, and nothing of it is kept.
TEST_F(StartupTest, EveryStartReadsAStoredStringOneWay)
{
    // The data sources of the strings exist: the connect, which the login
    // box ends, opens neither.
    for (const char* name : {"WEXOSUITE", "wexo_shared"}) {
        // Empty files at the embedded paths make both data sources exist, so no "Data Source..."
        // box is asked. The connect below then cancels before anything is opened.
        const QString path = db::Connection::EmbeddedDatabasePath(QLatin1String(name));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Records each attempt and answers LoginCancelled, so each case ends right after its one
    // connect.
    options.connect = [this](Wexodb&, const QString& connectString) {
        connectStrings << connectString;
        return int(db::Connection::LoginCancelled);
    };
    int n = 0;
    for (const test::StoredConnectString& c : test::storedConnectStrings()) {
        SCOPED_TRACE((c.stored + QStringLiteral(" with \"") + c.commandLine + u'"').toStdString());
        // A fresh settings folder per case keeps one case's stored string from being seen by the
        // next.
        SettingsStore::setFolder(folder.filePath(QStringLiteral("config-%1").arg(++n)));
        storeLEA();
        store("Database", "ConnectString", c.stored);
        options.commandLine = c.commandLine;
        Module1::state() = AppState();
        connectStrings.clear();
        preferencesShown = 0;
        {
            ScopedDialogScript dialogs;
            // An empty attempt marks a string that has to be refused before connecting: three
            // boxes, then the preferences once. Otherwise the only box is the cancel notice.
            if (c.attempt.isEmpty()) {
                dialogs->expectMessage("Connection String...", TextMatch::contains("cannot"))
                    .icon(Icon::Critical);
                dialogs->expectMessage("Connect Error", TextMatch::contains("Unable to connect"));
                dialogs->expectMessage("Restart...", "Restart WEXOSUITE with new settings");
            } else {
                dialogs->expectMessage("WEXOSUITE", "Login Cancelled by User");
            }
            EXPECT_FALSE(start());
        }
        // No main window exists after these failed starts, so terminating alone resets the
        // program.
        Module1::ApplicationTerminate();
        EXPECT_EQ(connectStrings, c.attempt.isEmpty() ? QStringList() : QStringList{c.attempt});
        EXPECT_EQ(preferencesShown, c.attempt.isEmpty() ? 1 : 0);
        EXPECT_EQ(SettingsStore::get(Title, "Database", "ConnectString"), c.setting);
        // The password is kept under the string's user. Where the expected password is empty, the
        // password file must not exist at all.
        EXPECT_EQ(PasswordStore::read(Title, c.user), c.password);
        if (c.password.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(PasswordStore::fileName(Title)));
        } else if (!c.attempt.isEmpty()) {
            // LoginPassword finds the kept password from the attempted string, so the connect can
            // log in even though the string carries none.
            EXPECT_EQ(WexoUtilities::LoginPassword(Title, c.attempt), c.password);
        }
    }
}

struct FormCase
{
    const char* name;
    bool fiscalYearColumn;
    bool formRow;
    bool expected;
};

class StartupFormProbeTest : public StartupTest, public ::testing::WithParamInterface<FormCase>
{
};

// The flag is true only when FORM has a FiscalYear column and a CEFB row; the column alone or a
// row alone leaves it false.
TEST_P(StartupFormProbeTest, FiscalYearExistsOnlyWithTheColumnAndARow)
{
    const FormCase& c = GetParam();
    schema::SchemaOptions schema;
    schema.formFiscalYear = c.fiscalYearColumn;
    createDatabase(schema);
    // Without the column, the insert cannot name FiscalYear, so the row-only case uses the shorter
    // statement.
    if (c.formRow && c.fiscalYearColumn)
        run(QStringLiteral("insert into WEXO.FORM (Form, Description, FiscalYear) values "
                           "('CEFB', 'x', 2003)"));
    else if (c.formRow)
        run(QStringLiteral("insert into WEXO.FORM (Form, Description) values ('CEFB', 'x')"));
    storeLEA();
    ScopedDialogScript dialogs;
    ASSERT_TRUE(start());
    EXPECT_EQ(Module1::state().blnFiscalYearExists, c.expected);
    EXPECT_EQ(Module1::wexoVars().blnFiscalYearExists(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupFormProbeTest,
                         ::testing::Values(FormCase{"ColumnAndRow", true, true, true},
                                           FormCase{"ColumnWithoutRow", true, false, false},
                                           FormCase{"RowWithoutColumn", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Refusals ----------------------------------------------------------------

TEST_F(StartupTest, SecondInstanceIsRefusedBeforeAnythingOpens)
{
    createDatabase();
    storeLEA();
    // Takes the same lock file the program would take in its instance folder. mkpath runs before
    // tryLock so the folder exists for the lock.
    QLockFile running(SingleInstance(options.instanceFolder).lockFileName());
    QDir().mkpath(options.instanceFolder);
    ASSERT_TRUE(running.tryLock(0));

    ScopedDialogScript dialogs;
    dialogs->expectMessage(Title, "WEXOSUITE 1.0.0 is already running.")
        .buttons(Buttons::Ok)
        .icon(Icon::None);
    // The refusal comes before any connect: no main window, and no open connection.
    EXPECT_FALSE(start());
    EXPECT_FALSE(Module1::mainWindow());
    EXPECT_FALSE(connected());

    // Once the other instance has ended the program starts.
    running.unlock();
    // After unlock, the same fixture starts normally, so the refusal left nothing behind that
    // blocks a later start.
    EXPECT_TRUE(start());
}

TEST_F(StartupTest, InstanceLockIsHeldWhileTheProgramRuns)
{
    createDatabase();
    storeLEA();
    ASSERT_TRUE(start());
    QLockFile other(SingleInstance(options.instanceFolder).lockFileName());
    // While the program runs, a second lock attempt fails. After the window closes and its
    // deletion runs, the attempt succeeds, so the lock ends with the main window.
    EXPECT_FALSE(other.tryLock(0));
    Module1::mainWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(other.tryLock(0));
}

TEST_F(StartupTest, LoginCancelledEndsTheProgram)
{
    createDatabase();
    storeLEA();
    int attempts = 0;
    options.connect = [&attempts](Wexodb&, const QString&) {
        ++attempts;
        return db::Connection::LoginCancelled;
    };
    ScopedDialogScript dialogs;
    dialogs->expectMessage(Title, "Login Cancelled by User").buttons(Buttons::Ok).icon(Icon::None);
    EXPECT_FALSE(start());
    // A cancel is tried exactly once. Unlike a connect error, it does not open the preferences.
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(Module1::Terminated());
    EXPECT_FALSE(Module1::mainWindow());
    EXPECT_EQ(preferencesShown, 0);
}

// How many refused logins precede a real connect, and whether start-up
// gets through.
class StartupRetryTest : public StartupTest, public ::testing::WithParamInterface<int>
{
};

// Refusals of 0, 1 or 3 still start, because the next attempt opens. With 4 refusals the start
// gives up without a fifth try, so attempts is min(refusals + 1, 4): 3 gives 4, and 4 also gives
// 4.
TEST_P(StartupRetryTest, RefusedLoginIsTriedAgainAtMostThreeTimes)
{
    const int refusals = GetParam();
    createDatabase();
    storeLEA();
    int attempts = 0;
    options.connect = [&attempts, refusals](Wexodb& db, const QString& connectString) {
        // Returns LoginRefused for the first attempts, then the real connect.
        return ++attempts <= refusals ? db::Connection::LoginRefused : db.Connect(connectString);
    };
    ScopedDialogScript dialogs;
    const bool gives = refusals <= 3;
    if (!gives) {
        dialogs->expectMessage("Connect Error", TextMatch::contains("Unable to connect"));
        dialogs->expectMessage("Restart...", "Restart WEXOSUITE with new settings");
    }
    EXPECT_EQ(start(), gives);
    EXPECT_EQ(attempts, std::min(refusals + 1, 4));
    EXPECT_EQ(preferencesShown, gives ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Refusals, StartupRetryTest, ::testing::Values(0, 1, 3, 4));

// A login typed into the login box of a shared server: a refused answer
// comes back with its user name and the server's refusal, an accepted one is
// kept (its user in the settings, its password apart), and the next start
// asks for nothing.
TEST_F(StartupTest, AcceptedLoginIsKeptForTheNextStart)
{
    if (!schema::TestDatabase::available(schema::TestDatabase::Engine::PostgreSQL))
        GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
    const schema::TestDatabase server(schema::TestDatabase::Engine::PostgreSQL);
    const QString user = qEnvironmentVariable("WEXO_TEST_PG_USER");
    const QString password = qEnvironmentVariable("WEXO_TEST_PG_PASSWORD");
    const QString head = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;"
                                        "Data Source=") +
                         qEnvironmentVariable("WEXO_TEST_PG_DSN") + QLatin1Char(';');
    // The stored user does not exist on the server, so the first connect is refused and the login
    // box opens.
    store("Database", "ConnectString",
          head + QStringLiteral("no_such_login_h4;;") + server.owner());
    storeLEA();
    {
        ScopedDialogScript dialogs;
        // The first box offers the stored user, and the script types a wrong password. The second
        // box names the refused user, and the script types the right one.
        dialogs->expectLogin("Login", TextMatch::contains("refused the login"))
            .login(user, QStringLiteral("wrong"));
        dialogs->expectLogin("Login", TextMatch::contains("server refused the login of " + user))
            .login(user, password);
        ASSERT_TRUE(start());
        ASSERT_EQ(dialogs->shown().size(), 2);
        EXPECT_EQ(dialogs->shown().at(0).offered, QStringLiteral("no_such_login_h4"));
        EXPECT_EQ(dialogs->shown().at(1).offered, user);
    }
    // The typed user replaces the stored one; the password field stays empty, and the server owner
    // stays last.
    const QString kept = head + user + QStringLiteral(";;") + server.owner();
    EXPECT_EQ(Module1::state().CurrentConnectString, kept);
    EXPECT_EQ(Module1::wexoVars().CurrentConnectString(), kept);
    EXPECT_EQ(SettingsStore::get(Title, "Database", "ConnectString"), kept);
    EXPECT_EQ(PasswordStore::read(Title, user), password);

    delete Module1::mainWindow();
    Module1::ApplicationTerminate();
    Module1::state() = AppState();
    // With user and password kept, the next start asks nothing and connects.
    ScopedDialogScript nothingAsked;
    ASSERT_TRUE(start());
    EXPECT_TRUE(connected());
}

// A stored string of five fields whose fifth is an owner prefix: that field
// is read as the password, which replaces the one kept for the user only
// once a login with it succeeds; the stored string stays as it is. When the
// user's own login then finds no tables outside a schema, the version box
// says how the string's fields were read and what names the schema.
TEST_F(StartupTest, AFieldReadAsThePasswordReplacesNoKeptOne)
{
    if (!schema::TestDatabase::available(schema::TestDatabase::Engine::PostgreSQL))
        GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
    const schema::TestDatabase server(schema::TestDatabase::Engine::PostgreSQL);
    const QString user = qEnvironmentVariable("WEXO_TEST_PG_USER");
    const QString password = qEnvironmentVariable("WEXO_TEST_PG_PASSWORD");
    const QString source = qEnvironmentVariable("WEXO_TEST_PG_DSN");
    const QString stored = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;"
                                          "Data Source=") +
                           source + u';' + user + u';' + server.owner();
    // The right password is kept beforehand, so a change to it would be visible below.
    ASSERT_TRUE(PasswordStore::save(Title, user, password));
    store("Database", "ConnectString", stored);
    storeLEA();
    {
        ScopedDialogScript dialogs;
        dialogs->expectLogin("Login", TextMatch::contains("refused the login")).cancel();
        dialogs->expectMessage(Title, "Login Cancelled by User");
        EXPECT_FALSE(start());
    }
    // The login with the field as password was refused and then cancelled, so the kept password
    // stays.
    EXPECT_EQ(PasswordStore::read(Title, user), password);
    EXPECT_EQ(SettingsStore::get(Title, "Database", "ConnectString"), stored);

    Module1::ApplicationTerminate();
    Module1::state() = AppState();
    options.commandLine = QStringLiteral("/DSN ") + source + QStringLiteral(" /LOCK");
    ScopedDialogScript dialogs;
    // With /DSN the login succeeds. The lookups that follow fail, first with a GetRecordset box
    // and then with a version box that explains how the fields were read.
    dialogs->expectLogin("Login", TextMatch::contains("refused the login")).login(user, password);
    dialogs->expectMessage("Database Error in GetRecordset", TextMatch::any());
    dialogs->expectMessage(
        "Database Version...",
        TextMatch::contains(QStringLiteral("the user \"") + user +
                            QStringLiteral("\" (field 4), a password (field 5) and no owner "
                                           "prefix (field 6 missing)")));
    EXPECT_FALSE(start());
    ASSERT_EQ(dialogs->shown().size(), 3);
    // The box suggests an owner switch and never prints the field that was read as the password.
    EXPECT_TRUE(dialogs->shown().at(2).text.contains(QStringLiteral("/DBOWNER WEXO.")));
    EXPECT_FALSE(dialogs->shown().at(2).text.contains(server.owner()));
    EXPECT_EQ(PasswordStore::read(Title, user), password);
    EXPECT_EQ(SettingsStore::get(Title, "Database", "ConnectString"), stored);
}

// A login typed at a start whose data source came from the command line is
// kept with that data source, not in the stored string of the settings' own:
// the next start with "/DSN" asks nothing, and a start without it opens the
// settings' data source as its own login.
TEST_F(StartupTest, ALoginAtAStartWithADataSourceNamedIsKeptWithThatDataSource)
{
    if (!schema::TestDatabase::available(schema::TestDatabase::Engine::PostgreSQL))
        GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
    const schema::TestDatabase server(schema::TestDatabase::Engine::PostgreSQL);
    const QString user = qEnvironmentVariable("WEXO_TEST_PG_USER");
    createDatabase();
    storeLEA();
    const QString stored = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;"
                                          "Data Source=WEXOSUITE;no_such_login_h4;;WEXO.");
    store("Database", "ConnectString", stored);
    options.commandLine = QStringLiteral("/DSN ") + qEnvironmentVariable("WEXO_TEST_PG_DSN") +
                          QStringLiteral(" /DBOWNER ") + server.owner();
    {
        ScopedDialogScript dialogs;
        dialogs->expectLogin("Login", TextMatch::contains("refused the login"))
            .login(user, qEnvironmentVariable("WEXO_TEST_PG_PASSWORD"));
        ASSERT_TRUE(start());
    }
    // Field 4 of the current string holds the typed user.
    EXPECT_EQ(
        WexoUtilities::GetToken(Module1::state().CurrentConnectString, 4, QStringLiteral(";")),
        user);
    // The settings' own string is left as stored.
    EXPECT_EQ(SettingsStore::get(Title, "Database", "ConnectString"), stored);

    // Repeats the teardown and starts with no boxes scripted.
    const auto again = [this] {
        delete Module1::mainWindow();
        Module1::ApplicationTerminate();
        Module1::state() = AppState();
        ScopedDialogScript nothingAsked;
        return start();
    };
    ASSERT_TRUE(again());
    // With /DSN the kept login opens the server, and the owner comes from /DBOWNER.
    EXPECT_EQ(Module1::state().DBOwner, server.owner());
    options.commandLine.clear();
    ASSERT_TRUE(again());
    // Without the switch, the stored string and its own owner prefix are used.
    EXPECT_EQ(Module1::state().CurrentConnectString, stored);
    EXPECT_EQ(Module1::state().DBOwner, QStringLiteral("WEXO."));
}

// A login of the server that was not given the program's role is told so at
// the start, whether it can read nothing or the tables still answer it (a
// login given the roles of the template statements alone, as an earlier
// set-up did): the box names the login, the role, the data source and the
// one command that grants the role, the program ends, and the command run as
// printed lets the login start.
TEST_F(StartupTest, ALoginWithoutTheProgramsRoleIsToldAtTheStart)
{
    if (!schema::TestDatabase::available(schema::TestDatabase::Engine::PostgreSQL))
        GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
    const schema::TestDatabase server(schema::TestDatabase::Engine::PostgreSQL);
    // Reads the server's program, reader and writer role names, which the grants and box checks
    // below use.
    const std::optional<db::GuardRoles> roles = db::GuardRoles::of(*server.connection());
    ASSERT_TRUE(roles);
    const QString dataSource = qEnvironmentVariable("WEXO_TEST_PG_DSN");
    const QString owner = qEnvironmentVariable("WEXO_TEST_PG_USER");
    // One login has no role at all; the other has only the reader and writer roles. Both have to
    // be told of the missing program role.
    const std::pair<const char*, QString> logins[] = {
        {"wexo_bare_%1", QString()},
        {"wexo_tmpl_%1", QStringLiteral("GRANT %1, %2 TO %3").arg(roles->reader, roles->writer)},
    };
    for (const auto& [stem, grant] : logins) {
        // The process id keeps logins distinct when runs share one server.
        const QString login = QString::fromLatin1(stem).arg(QCoreApplication::applicationPid());
        SCOPED_TRACE(login.toStdString());
        const QString password = QStringLiteral("bare-login-password");
        server.execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(login, password));
        // The destructor drops the role even when an ASSERT below returns early.
        struct Drop
        {
            const schema::TestDatabase& server;
            QString login;
            ~Drop() { server.connection()->Execute(QStringLiteral("DROP ROLE %1").arg(login)); }
        } drop{server, login};
        if (!grant.isEmpty())
            server.execute(grant.arg(login));
        store("Database", "ConnectString",
              QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") +
                  dataSource + QLatin1Char(';') + login + QStringLiteral(";;") + server.owner());
        ASSERT_TRUE(PasswordStore::save(Title, login, password));
        storeLEA();
        // The exact command expected in the box; running it as printed is checked below.
        const QString command = db::CreateDbCommand::line(dataSource, owner, server.owner(),
                                                          {QStringLiteral("--grant"), login});
        {
            ScopedDialogScript dialogs;
            dialogs->expectMessage("Database Role...", TextMatch::contains(command))
                .icon(Icon::Critical);
            EXPECT_FALSE(start());
            EXPECT_TRUE(Module1::Terminated());
            EXPECT_FALSE(Module1::mainWindow());
            ASSERT_EQ(dialogs->shown().size(), 1);
            const QString said = dialogs->shown().at(0).text;
            for (const QString& named : {login, roles->program, dataSource})
                EXPECT_TRUE(said.contains(named)) << said.toStdString();
            // The command ends the text, so a user can copy it whole.
            EXPECT_TRUE(said.endsWith(command)) << said.toStdString();
        }

        QProcess administrator;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Hands the administrator's password to the command through the environment rather than on
        // its line.
        environment.insert(QStringLiteral("WEXO_DB_PASSWORD"),
                           qEnvironmentVariable("WEXO_TEST_PG_PASSWORD"));
        administrator.setProcessEnvironment(environment);
        // Runs the printed line as it stands through /bin/sh.
        administrator.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        ASSERT_TRUE(administrator.waitForFinished(60000));
        EXPECT_EQ(administrator.exitCode(), 0)
            << administrator.readAllStandardError().toStdString();

        Module1::state() = AppState();
        ScopedDialogScript nothingAsked;
        // Once the grant is made, the same login starts with no box.
        EXPECT_TRUE(start());
        delete Module1::mainWindow();
        Module1::ApplicationTerminate();
        Module1::state() = AppState();
    }
}

TEST_F(StartupTest, ConnectErrorOpensPreferencesThenAsksForARestart)
{
    storeLEA();
    store("Database", "ConnectString",
          QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=NOSUCHDB;"
                         "DOVIZARE;QURT;WEXO."));
    int shownBeforeRestart = -1;
    ScopedDialogScript dialogs;
    // Answering No declines making NOSUCHDB, which leads to the connect error.
    dialogs->expectMessage("Data Source...", TextMatch::contains("NOSUCHDB")).answer(Answer::No);
    dialogs
        ->expectMessage("Connect Error",
                        "Unable to connect to database with current settings. Modify ODBC "
                        "Database Connection string in Preferences and restart.")
        .buttons(Buttons::Ok)
        .icon(Icon::None);
    dialogs->expectMessage("Restart...", "Restart WEXOSUITE with new settings")
        .buttons(Buttons::Ok)
        .icon(Icon::None)
        .then([&] { shownBeforeRestart = preferencesShown; });
    EXPECT_FALSE(start());
    EXPECT_EQ(shownBeforeRestart, 1);
    EXPECT_TRUE(Module1::Terminated());
    EXPECT_FALSE(Module1::mainWindow());
}

// A data source name that is neither an ODBC data source nor an embedded
// database (a mistyped name, a shared server's that this account cannot see)
// is no database made silently: start-up says so and where a new one would
// be, and makes it only when the user agrees.
TEST_F(StartupTest, AMissingDataSourceIsMadeOnlyWhenTheUserAgrees)
{
    storeLEA();
    store("Database", "ConnectString",
          QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=wexo_shrd;"
                         "DOVIZARE;;WEXO."));
    const QString path = db::Connection::EmbeddedDatabasePath(QStringLiteral("wexo_shrd"));
    {
        ScopedDialogScript dialogs;
        dialogs
            ->expectMessage("Data Source...",
                            TextMatch::contains("No data source named \"wexo_shrd\" exists"))
            .buttons(Buttons::YesNoDefaultNo)
            .icon(Icon::Question)
            .answer(Answer::No);
        dialogs->expectMessage("Connect Error", TextMatch::contains("Unable to connect"));
        dialogs->expectMessage("Restart...", "Restart WEXOSUITE with new settings");
        EXPECT_FALSE(start());
        ASSERT_EQ(dialogs->shown().size(), 3);
        // The first box names the path where a new database would be made.
        EXPECT_TRUE(dialogs->shown().at(0).text.contains(path));
    }
    // After No, nothing was made on disk.
    EXPECT_FALSE(QFileInfo::exists(path));

    Module1::ApplicationTerminate();
    Module1::state() = AppState();
    {
        ScopedDialogScript dialogs;
        // After Yes, the database is made and filled enough for the stored LEA's name to resolve.
        dialogs->expectMessage("Data Source...", TextMatch::contains(path)).answer(Answer::Yes);
        ASSERT_TRUE(start());
    }
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(connected());
    EXPECT_EQ(Module1::wexoVars().CurrentLEAName(),
              QStringLiteral("Brightwater Unified School District"));

    // Once made, it is the data source: the next start asks nothing.
    delete Module1::mainWindow();
    Module1::ApplicationTerminate();
    Module1::state() = AppState();
    ScopedDialogScript nothingAsked;
    ASSERT_TRUE(start());
}

TEST_F(StartupTest, ConnectionStringTooShortToSplitIsAConnectError)
{
    storeLEA();
    // A string of one field cannot be split: an "Error #9" box with OK and Cancel, then the usual
    // connect error, restart notice and preferences.
    store("Database", "ConnectString", QStringLiteral("Data Source=WEXOSUITE"));
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Connect", TextMatch::contains("Error #9")).buttons(Buttons::OkCancel);
    dialogs->expectMessage("Connect Error", TextMatch::contains("Unable to connect"));
    dialogs->expectMessage("Restart...", "Restart WEXOSUITE with new settings");
    EXPECT_FALSE(start());
    EXPECT_EQ(preferencesShown, 1);
}

struct VersionCase
{
    const char* name;
    QString statement; // what is done to the VERSION table first
    bool accepted;
    bool unreadable;
};

class StartupVersionTest : public StartupTest, public ::testing::WithParamInterface<VersionCase>
{
};

// Only "2002_1" passes, with trailing blanks trimmed. A missing row is refused, and a dropped
// table adds a GetRecordset error before the version box.
TEST_P(StartupVersionTest, OnlyTheReleaseVersionIsAccepted)
{
    const VersionCase& c = GetParam();
    createDatabase();
    run(c.statement);
    storeLEA();
    ScopedDialogScript dialogs;
    if (c.unreadable)
        dialogs->expectMessage("Database Error in GetRecordset", TextMatch::any());
    if (!c.accepted)
        dialogs
            ->expectMessage("Database Version...",
                            "The WEXOSUITE Application version is different than the Database "
                            "version \rPlease contact DVH Customer Support if you cannot resolve "
                            "the problem.")
            .buttons(Buttons::Ok)
            .icon(Icon::None);
    EXPECT_EQ(start(), c.accepted);
    EXPECT_EQ(Module1::mainWindow() != nullptr, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupVersionTest,
    ::testing::Values(
        VersionCase{"Release", "update WEXO.VERSION set VersionNumber = '2002_1'", true, false},
        VersionCase{"TrailingBlanks", "update WEXO.VERSION set VersionNumber = '2002_1   '", true,
                    false},
        VersionCase{"Other", "update WEXO.VERSION set VersionNumber = '2001_9'", false, false},
        VersionCase{"NoRow", "delete from WEXO.VERSION", false, false},
        VersionCase{"NoTable", "drop table WEXO.VERSION", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- No LEA chosen, and locks ----------------------------------------------

class StartupPreferencesTest : public StartupTest
{
protected:
    void SetUp() override
    {
        // Calls the base first so the folders and state are set before the database is made. No
        // LEA is stored, so each start opens the preferences.
        StartupTest::SetUp();
        createDatabase();
    }

    // The real dialog, and what its user does in it once it is modal. The
    // action is queued as the dialog is made: the splash screen lets queued
    // work run as it shows.
    void whenPreferences(std::function<void(WexoPref&)> action)
    {
        // Builds the real WexoPref; the action is queued before construction and runs once the
        // dialog is the active modal.
        windows.add(WindowKind::WexoPref, [action](QWidget* parent) {
            whenModal<WexoPref>(action);
            return new WexoPref(Module1::PreferencesContext(), parent);
        });
    }
};

TEST_F(StartupPreferencesTest, WithoutAnLEAThePreferencesComeBeforeTheMainWindow)
{
    // Starts true so that a callback that never ran cannot pass.
    bool mainWindowBefore = true;
    whenPreferences([&mainWindowBefore](WexoPref& shown) {
        mainWindowBefore = Module1::mainWindow() != nullptr;
        auto* list = shown.findChild<QComboBox*>(QStringLiteral("LEAList"));
        // findData picks the entry whose data is the LEA code.
        list->setCurrentIndex(list->findData(QStringLiteral("31410")));
        QTest::mouseClick(shown.findChild<QPushButton*>(QStringLiteral("cmdClose")),
                          Qt::LeftButton);
    });
    ScopedDialogScript dialogs;
    ASSERT_TRUE(start());
    EXPECT_FALSE(mainWindowBefore);
    EXPECT_EQ(Module1::state().CurrentLEA, QStringLiteral("31410"));
    EXPECT_EQ(Module1::wexoVars().CurrentCountyName(), QStringLiteral("Quillan"));
    EXPECT_EQ(Module1::mainWindow()->windowTitle(),
              QStringLiteral("WEXOSUITE - 31-31410 Larkmoor Union Elementary School District - "
                             "2002/03 Unaudited Actuals"));
    // The LEA chosen in the dialog is saved to settings.
    EXPECT_EQ(SettingsStore::get(Title, QStringLiteral("LEA"), QStringLiteral("LEA")),
              QStringLiteral("31410"));
}

// An officer's first start, with a lock held on the LEA chosen in the
// preferences: the preferences tell of it, and start-up does not tell again.
TEST_F(StartupPreferencesTest, AFirstStartTellsOfALockOnce)
{
    // A held lock on the LEA the dialog will choose, in the release year 2002.
    run(QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                       "elementCODES, valueDATA) values ('31410', 2002, 'A', 'BA', "
                       "'FORM-CEFB.LOCKED', 'Pat : 01/02/2003 10:00:00 AM')"));
    whenPreferences([](WexoPref& shown) {
        auto* list = shown.findChild<QComboBox*>(QStringLiteral("LEAList"));
        list->setCurrentIndex(list->findData(QStringLiteral("31410")));
        QTest::mouseClick(shown.findChild<QPushButton*>(QStringLiteral("cmdClose")),
                          Qt::LeftButton);
    });
    ScopedDialogScript dialogs;
    dialogs->expectMessage("LEA In Use", TextMatch::contains("FORM-CEFB.LOCKED by Pat"))
        .buttons(Buttons::Ok);
    ASSERT_TRUE(start());
    // All scripted boxes appeared; a size of 1 shows start-up did not show the lock box a second
    // time.
    dialogs.verify();
    EXPECT_EQ(Module1::state().CurrentLEA, QStringLiteral("31410"));
    EXPECT_EQ(dialogs->shown().size(), 1);
}

TEST_F(StartupPreferencesTest, LeavingThePreferencesWithoutAnLEAEndsTheProgram)
{
    // Rejecting leaves no LEA, so start-up asks whether to stay; No ends the program.
    whenPreferences([](WexoPref& shown) { shown.reject(); });
    ScopedDialogScript dialogs;
    dialogs->expectMessage("No LEA selected", TextMatch::contains("Do you wish to stay in"))
        .answer(Answer::No);
    EXPECT_FALSE(start());
    EXPECT_TRUE(Module1::Terminated());
    EXPECT_FALSE(Module1::mainWindow());
}

TEST_F(StartupPreferencesTest, LeavingThePreferencesAfterAFailedConnectEndsTheProgramAtOnce)
{
    store("Database", "ConnectString",
          QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=NOSUCHDB;"
                         "DOVIZARE;QURT;WEXO."));
    whenPreferences([](WexoPref& shown) { shown.reject(); });
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Data Source...", TextMatch::any()).answer(Answer::No);
    dialogs->expectMessage("Connect Error", TextMatch::any());
    // No restart notice follows: the user has left.
    dialogs->expectMessage("No LEA selected", TextMatch::contains("Do you wish to stay in"))
        .answer(Answer::No);
    EXPECT_FALSE(start());
    EXPECT_TRUE(Module1::Terminated());
    EXPECT_FALSE(Module1::mainWindow());
}

// After No to a mistyped "/DSN" name the preferences show the settings' own
// data source, and Save / Close writes nothing of the typed name: the next
// plain start asks nothing.
TEST_F(StartupPreferencesTest, NoToAMistypedDataSourceKeepsTheSettingsOwn)
{
    storeLEA();
    const QString stored = QStringLiteral(
        "Provider=MSDASQL.1;Persist Security Info=False;Data Source=WEXOSUITE;DOVIZARE;;WEXO.");
    store("Database", "ConnectString", stored);
    options.commandLine = QStringLiteral("/DSN wexo_sahred /DBOWNNONE");
    QString shown;
    whenPreferences([&shown](WexoPref& preferences) {
        // The label shows the settings' own string, not the mistyped name.
        shown = preferences.findChild<QLabel*>(QStringLiteral("lblConnectString"))->text();
        QTest::mouseClick(preferences.findChild<QPushButton*>(QStringLiteral("cmdClose")),
                          Qt::LeftButton);
    });
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage("Data Source...", TextMatch::contains("wexo_sahred"))
            .answer(Answer::No);
        dialogs->expectMessage("Connect Error", TextMatch::any());
        dialogs->expectMessage("Restart...", TextMatch::any());
        EXPECT_FALSE(start());
    }
    EXPECT_EQ(shown, stored);
    EXPECT_EQ(SettingsStore::get(Title, "Database", "ConnectString"), stored);
    // The mistyped name was not made as an embedded database.
    EXPECT_FALSE(
        QFileInfo::exists(db::Connection::EmbeddedDatabasePath(QStringLiteral("wexo_sahred"))));

    Module1::ApplicationTerminate();
    Module1::state() = AppState();
    options.commandLine.clear();
    ScopedDialogScript nothingAsked;
    EXPECT_TRUE(start());
}

TEST_F(StartupPreferencesTest, AFirstStartWithUnwritableSettingsGoesOn)
{
    // A file where the settings folder should be.
    const QString blocked = folder.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder under a regular file cannot be made, so saving the preferences fails. After the
    // box, the chosen LEA is still used for this run.
    SettingsStore::setFolder(blocked + QStringLiteral("/config"));

    whenPreferences([](WexoPref& shown) {
        auto* list = shown.findChild<QComboBox*>(QStringLiteral("LEAList"));
        list->setCurrentIndex(list->findData(QStringLiteral("12346")));
        QTest::mouseClick(shown.findChild<QPushButton*>(QStringLiteral("cmdClose")),
                          Qt::LeftButton);
    });
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Saving Preferences...", TextMatch::contains("could not be saved"))
        .buttons(Buttons::Ok);
    ASSERT_TRUE(start());
    EXPECT_EQ(Module1::state().CurrentLEA, QStringLiteral("12346"));
    EXPECT_TRUE(Module1::mainWindow()->windowTitle().contains(
        QStringLiteral("Fernhollow Elementary School District")));
}

TEST_F(StartupTest, LocksOfTheCurrentLEAAreShownAndTheProgramGoesOn)
{
    createDatabase();
    storeLEA();
    // Inserts a lock row in fiscal year 2003; an empty holder stands for a released lock.
    const auto lock = [this](const char* lea, const char* period, const char* colCode,
                             const char* element, const char* holder) {
        run(QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                           "elementCODES, valueDATA) values ('%1', 2003, '%2', '%3', '%4', '%5')")
                .arg(QLatin1String(lea), QLatin1String(period), QLatin1String(colCode),
                     QLatin1String(element), QLatin1String(holder)));
    };
    const char* pat = "Pat : 01/02/2003 10:00:00 AM";
    lock("12345", "A", "BA", "FORM-CEFB.LOCKED", pat);
    lock("12345", "A", "BB", "FORM-CEFB.LOCKED", pat);   // the same lock: one line
    lock("12345", "A ", "BB ", "FORM-CEFB.LOCKED", pat); // stored padded: the same data set
    lock("12345", "A", "BA", "USERDATA.LOCKED", "");     // released: no lock
    lock("12346", "A", "BA", "EXPORT.LOCKED", pat);      // another LEA
    lock("12345", "I1", "IO", "IMPORT.LOCKED", pat);     // another period

    ScopedDialogScript dialogs;
    // One line for the CEFB lock, listing the data sets of BA and BB, with the padded row folded
    // into BB. The released, other-LEA and other-period rows are left out.
    dialogs
        ->expectMessage("LEA In Use",
                        QStringLiteral("\r\nFORM-CEFB.LOCKED by ") + QLatin1String(pat) +
                            QStringLiteral(" (Unaudited Actuals 2003, Budget 2003)\r\n Use "
                                           "Cautiously or Change Preferences or Exit"))
        .buttons(Buttons::Ok)
        .icon(Icon::None);
    ASSERT_TRUE(start());
    EXPECT_TRUE(Module1::mainWindow()->isVisible());
}

// The program's locks run on its own state: its user, its years and its
// command line reach the library's lock writer.
TEST_F(StartupTest, LocksTakenByTheProgramCarryItsUserAndYears)
{
    createDatabase();
    // With BS1 and an InterimFY of 2004, BudgetFY becomes 2004 and ActualsFY 2003, as in
    // StartupYearsTest.
    storeLEA(QStringLiteral("12345"), QStringLiteral("BS1"));
    store("LEA", "InterimFY", QStringLiteral("2004"));
    store("LEA", "CurrentUser", QStringLiteral("Robin"));
    options.commandLine = QStringLiteral("/LOCK");
    ASSERT_TRUE(start());

    LockService& locks = Module1::locks();
    // An empty return means the lock was set.
    EXPECT_EQ(locks.SetOrReleaseLock(QStringLiteral("SET"), QStringLiteral("12345"),
                                     QStringLiteral("BS1"), QStringLiteral("FORM-CEFB"), QString(),
                                     QString()),
              QString());
    const auto count = [](const char* year, const char* colCode) {
        const auto rows = Module1::db().GetValue(
            QStringLiteral("select count(*) from WEXO.USERELEMENT where leaid = '12345' and "
                           "period = 'BS1' and fiscalyear = %1 and ColCode = '%2' and "
                           "elementCODES = 'FORM-CEFB.LOCKED' and valueDATA like 'Robin : %'")
                .arg(QLatin1String(year), QLatin1String(colCode)));
        return rows.toInt();
    };
    // One SET writes two rows: the budget column in 2004 and the actuals column in 2003, both held
    // by the stored CurrentUser.
    EXPECT_EQ(count("2004", "BB"), 1);
    EXPECT_EQ(count("2003", "BE"), 1);
    // CheckLock with the budget year finds the lock just set.
    EXPECT_TRUE(locks
                    .CheckLock(QStringLiteral("12345"), QStringLiteral("2004"),
                               QStringLiteral("BS1"), QString(), QString())
                    .startsWith(QStringLiteral("\r\nFORM-CEFB.LOCKED by Robin : ")));

    locks.SetOrReleaseLock(QStringLiteral("RELEASE"), QStringLiteral("12345"),
                           QStringLiteral("BS1"), QStringLiteral("FORM-CEFB"), QString(),
                           QString());
    // RELEASE removes both rows.
    EXPECT_EQ(count("2004", "BB") + count("2003", "BE"), 0);
}

} // namespace
