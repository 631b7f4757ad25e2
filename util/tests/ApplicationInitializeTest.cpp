// The library's start-up against a database: the connect loop, the version
// check, the fiscal-year probe, the LEA check and load, and the budget view.

#include "ScriptedStartup.h"
#include "ServiceDatabase.h"
#include "db/DatabaseCreator.h"
#include "db/tests/TestDatabase.h"
#include "platform/ui/ScopedDialogScript.h"
#include "platform/ui/SettingsStore.h"
#include "util/HeldLocks.h"
#include "util/WexoVars.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

using namespace wexo;
using namespace wexo::test;
using wexo::db::test::TestDatabase;
using wexo::ui::Answer;
using wexo::ui::ScopedDialogScript;
using wexo::ui::SettingsStore;
using wexo::ui::TextMatch;

namespace {

// Application name under which every test stores its settings.
const QString app = QStringLiteral("WEXOSUITE");
const QString brightwater = QStringLiteral("Brightwater Unified School District");
// Attempt codes fed to the scripted connect loop; a 0 in a script is an attempt that succeeds.
constexpr int refused = db::Connection::LoginRefused;
constexpr int cancelled = db::Connection::LoginCancelled;
constexpr int otherError = db::Connection::ProviderError;

const QString connectErrorText =
    QStringLiteral("Unable to connect to database with current settings. Modify ODBC Database "
                   "Connection string in Preferences and restart.");

// The version box text for a stored version; an unreadable or empty VERSION table gives an empty
// one.
QString versionText(const QString& stored)
{
    return QStringLiteral("The WexoUtil Application version 2002_1 is different than the Database "
                          "version ") +
           stored +
           QStringLiteral("\rPlease contact DVH Customer Support if you cannot resolve the "
                          "problem.");
}

// A database of one engine with the tables start-up reads, a program's
// linked services on it whose connect attempts follow a script (one
// successful attempt unless a test says otherwise), and stored settings
// naming that database's owner and LEA 12345.
class StartupDatabase : public ::testing::TestWithParam<TestEngine>
{
protected:
    void SetUp() override
    {
        database = TestDatabase::createForTest(GetParam());
        if (!database)
            return;
        connection = database->connect();
        build(true);
        // The stored connect string ends with the test database's owner prefix.
        SettingsStore::save(app, "Database", "ConnectString",
                            "Provider=MSDASQL.1;Persist Security Info=False;Data Source=TEST;"
                            "DOVIZARE;QURT;" +
                                database->prefix());
        SettingsStore::save(app, "LEA", "LEA", "12345");
        link();
    }

    // The tables, with the version, two LEAs, their county and one form.
    void build(bool formFiscalYear)
    {
        // sampleRows off leaves only the rows inserted below; formFiscalYear decides whether FORM
        // has a FiscalYear column, which FiscalYearProbe varies.
        schema::SchemaOptions options;
        options.ownerPrefix = database->prefix();
        options.formFiscalYear = formFiscalYear;
        options.sampleRows = false;
        ASSERT_TRUE(schema::DatabaseCreator::Create(*connection, options, true))
            << connection->Errors().value(0).description.toStdString();
        // LEA 12345 lies in county 12, which has a COUNTY row, and 31555 in county 31, which has
        // none; LEAInitialize relies on both.
        run({"insert into {P}VERSION values ('2002_1')",
             "insert into {P}LEA values ('12345', 'Brightwater Unified School District', '12', "
             "'D', '54')",
             "insert into {P}LEA values ('31555', 'Lone Pine Elementary', '31', 'D', '52')",
             "insert into {P}COUNTY values ('12', 'Marrow')",
             formFiscalYear ? "insert into {P}FORM (Form, Description, FiscalYear) values ('01', "
                              "'General Fund', 2003)"
                            : "insert into {P}FORM (Form, Description) values ('01', 'General "
                              "Fund')"});
    }

    // Fresh services on the shared state, as a host links them.
    void link()
    {
        // New service objects each time, so no case sees the attempts or state of the one before;
        // the shared vars are kept.
        utils = std::make_shared<ScriptedStartup>();
        dbu = std::make_shared<WexodBU>();
        utils->LinkVars(vars);
        dbu->LinkVars(vars);
        dbu->LinkUtils(utils);
        utils->LinkDB(dbu);
        utils->connection = connection;
        utils->codes = {0};
    }

    void run(const QStringList& statements) { database->run(*connection, statements); }

    // Whether start-up let go of the host's database object.
    bool released() { return &utils->DB() != dbu.get(); }

    ScopedSettingsFolder settings;
    std::unique_ptr<TestDatabase> database;
    std::shared_ptr<db::Connection> connection;
    std::shared_ptr<WexoVars> vars = std::make_shared<WexoVars>();
    std::shared_ptr<ScriptedStartup> utils;
    std::shared_ptr<WexodBU> dbu;
};

} // namespace

TEST_P(StartupDatabase, ConnectLoop)
{
    // Each case scripts the attempt codes in order and names the message boxes start-up must show.
    struct Case
    {
        QList<int> codes;
        bool started;
        QStringList titles; // of the boxes shown, in order
    };
    const QStringList connectError = {"Connect Error", "Restart..."};
    // Up to three refusals followed by a success still start; a fourth refusal ends in the connect
    // error and restart boxes. A cancel shows only the cancel box, and any other code, including
    // one with no name here, goes straight to the connect error.
    const QList<Case> cases = {
        {{0}, true, {}},
        {{refused, 0}, true, {}},
        {{refused, refused, refused, 0}, true, {}},
        {{refused, refused, refused, refused}, false, connectError},
        {{cancelled}, false, {"WexoUtil"}},
        {{refused, cancelled}, false, {"WexoUtil"}},
        {{otherError}, false, connectError},
        {{17}, false, connectError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "codes " << QList<int>(c.codes).size() << " first "
                                        << c.codes.first() << " last " << c.codes.last());
        link();
        utils->codes = c.codes;
        {
            ScopedDialogScript dialogs;
            for (const QString& title : c.titles) {
                const QString text = title == "Connect Error" ? connectErrorText
                                     : title == "Restart..."
                                         ? QStringLiteral("Restart WexoUtil with new settings")
                                         : QStringLiteral("Login Cancelled by User");
                // Each box is expected with its text, an Ok button and no icon, in the order
                // listed.
                dialogs->expectMessage(title, text).buttons(ui::Buttons::Ok).icon(ui::Icon::None);
            }
            EXPECT_EQ(utils->Main_Init(), c.started);
            // No box may show the QURT part of the stored connect string.
            for (const ui::ShownDialog& shown : dialogs->shown()) {
                EXPECT_FALSE(shown.text.contains(QLatin1String("QURT")));
            }
        }
        // One attempt per scripted code and the script used up, so start-up neither stops early
        // nor tries again after the last code.
        EXPECT_EQ(utils->attempts.size(), c.codes.size());
        EXPECT_TRUE(utils->codes.isEmpty());
        // Start-up lets go of the host's database object exactly when it fails.
        EXPECT_EQ(released(), !c.started);
        EXPECT_EQ(vars->CurrentLEAName(), c.started ? brightwater : QString());
        // Cleared so a failing next case finds an empty LEA name and not this one's.
        vars->setCurrentLEAName(QString());
    }
}

TEST_P(StartupDatabase, VersionCheck)
{
    struct Case
    {
        QStringList stored; // the rows of VERSION
        Answer answer;      // to the version box, when one comes
        bool boxed;
        bool started;
    };
    // Trailing blanks on the stored version still match and show no box; a leading blank or extra
    // text, an older version or an empty table show the box, where Ok carries on and Cancel ends
    // start-up.
    const QList<Case> cases = {
        {{"2002_1"}, Answer::Ok, false, true},
        {{"2002_1   "}, Answer::Ok, false, true},
        {{"2001_9"}, Answer::Ok, true, true},
        {{"2001_9"}, Answer::Cancel, true, false},
        {{" 2002_1 x"}, Answer::Cancel, true, false},
        {{}, Answer::Ok, true, true},
        {{}, Answer::Cancel, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.join(',').toStdString() << " answer "
                                        << static_cast<int>(c.answer));
        // Emptied first so each case's table holds only its own rows.
        run({"delete from {P}VERSION"});
        for (const QString& version : c.stored)
            run({"insert into {P}VERSION values ('" + version + "')"});
        link();
        vars->setCurrentLEAName(QString());
        {
            ScopedDialogScript dialogs;
            if (c.boxed) {
                // value(0) is empty for the empty table, so the box then names no stored version.
                dialogs->expectMessage("Database Version...", versionText(c.stored.value(0)))
                    .buttons(ui::Buttons::OkCancel)
                    .icon(ui::Icon::None)
                    .answer(c.answer);
            }
            EXPECT_EQ(utils->Main_Init(), c.started);
        }
        EXPECT_EQ(released(), !c.started);
        EXPECT_EQ(vars->CurrentLEAName(), c.started ? brightwater : QString());
    }
}

TEST_P(StartupDatabase, UnreadableVersionTableIsAMismatch)
{
    // Without the table the read fails: the database error box comes first, then the version box
    // as for an empty table, and cancelling it ends start-up.
    run({"drop table {P}VERSION"});
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in GetRecordset", TextMatch::any())
        .icon(ui::Icon::Critical);
    dialogs->expectMessage("Database Version...", versionText(QString())).answer(Answer::Cancel);
    EXPECT_FALSE(utils->Main_Init());
    EXPECT_TRUE(released());
}

TEST_P(StartupDatabase, FiscalYearProbe)
{
    struct Case
    {
        bool column;
        bool row;
        bool exists;
    };
    // The fiscal year counts as existing only when FORM has both the FiscalYear column and a row.
    const QList<Case> cases = {
        {true, true, true},
        {true, false, false},
        {false, true, false},
        {false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " row " << c.row);
        // Each case rebuilds the tables with or without the column.
        build(c.column);
        if (!c.row)
            run({"delete from {P}FORM"});
        link();
        // Set to the opposite of the expected value, so the check below proves start-up set it.
        vars->setBlnFiscalYearExists(!c.exists);
        ScopedDialogScript dialogs;
        EXPECT_TRUE(utils->Main_Init());
        EXPECT_EQ(vars->blnFiscalYearExists(), c.exists);
        EXPECT_EQ(vars->CurrentLEAName(), brightwater);
    }
}

TEST_P(StartupDatabase, NoLEAChosenEndsStartUp)
{
    // Both 00000 and an empty setting count as no LEA chosen.
    for (const QString& lea : {QStringLiteral("00000"), QString()}) {
        SCOPED_TRACE(lea.toStdString());
        SettingsStore::save(app, "LEA", "LEA", lea);
        link();
        {
            ScopedDialogScript dialogs;
            dialogs->expectMessage("LEA Setting Problem", "LEA not set!")
                .buttons(ui::Buttons::Ok)
                .icon(ui::Icon::None);
            EXPECT_FALSE(utils->Main_Init());
        }
        EXPECT_TRUE(released());
        // The fiscal-year flag is left true when start-up stops at the LEA check.
        EXPECT_TRUE(vars->blnFiscalYearExists());
    }
}

TEST_P(StartupDatabase, LEAInitialize)
{
    // Runs LEAInitialize alone: the database object gets the connection and owner directly instead
    // of through Main_Init.
    dbu->setDBConnection(connection);
    vars->setDBOwner(database->prefix());
    vars->setCurrentCountyName("Kept");

    // A known LEA fills name, type, district type and county, and the county name from COUNTY.
    vars->setCurrentLEA("12345");
    utils->LEAInitialize();
    EXPECT_EQ(vars->CurrentLEAName(), brightwater);
    EXPECT_EQ(vars->CurrentLEAType(), QStringLiteral("D"));
    EXPECT_EQ(vars->CurrentDistrictType(), QStringLiteral("54"));
    EXPECT_EQ(vars->CurrentCounty(), QStringLiteral("12"));
    EXPECT_EQ(vars->CurrentCountyName(), QStringLiteral("Marrow"));

    // A county without a row empties the county name.
    vars->setCurrentLEA("31555");
    utils->LEAInitialize();
    EXPECT_EQ(vars->CurrentCounty(), QStringLiteral("31"));
    EXPECT_EQ(vars->CurrentCountyName(), QString());

    // An LEA without a row keeps the county name.
    vars->setCurrentCountyName("Kept");
    vars->setCurrentLEA("99999");
    utils->LEAInitialize();
    EXPECT_EQ(vars->CurrentLEAName(), QString());
    EXPECT_EQ(vars->CurrentLEAType(), QString());
    EXPECT_EQ(vars->CurrentDistrictType(), QString());
    EXPECT_EQ(vars->CurrentCounty(), QString());
    EXPECT_EQ(vars->CurrentCountyName(), QStringLiteral("Kept"));
}

TEST_P(StartupDatabase, BudgetViewPicksTheDataSetByInterimLedgerRows)
{
    dbu->setDBConnection(connection);
    vars->setDBOwner(database->prefix());
    vars->setCurrentLEA("12345");
    vars->setBudgetFY("2003");
    // The candidate data sets hold 1, 2 and 3 ledger rows, so that the box
    // tells which one the view shows.
    const auto ledger = [](const QString& period, const QString& colCode, int account) {
        return QStringLiteral("insert into {P}USERGL (leaid, fiscalyear, period, ColCode, "
                              "account, valueDATA) values ('12345', 2003, '%1', '%2', '%3', 1)")
            .arg(period, colCode, QString::number(account));
    };
    run({ledger("I1", "IO", 1), ledger("BS1", "BB", 1), ledger("BS1", "BB", 2),
         ledger("BD1", "BB", 1), ledger("BD1", "BB", 2), ledger("BD1", "BB", 3),
         // Another LEA's interim rows count for nothing.
         "insert into {P}USERGL (leaid, fiscalyear, period, ColCode, account, valueDATA) "
         "values ('31555', 2003, 'I1', 'IP', '1', 1)",
         "create view {P}FORMDATA as select * from {P}USERGL"});
    // Rows are never removed between cases, so I2 is picked while an I3 row exists and I1 while I2
    // and I3 rows exist: a lower interim period wins over a higher one.
    const QList<std::pair<QString, QString>> cases = {
        {"", "0"},   // no interim rows: I3 with IP, empty
        {"I3", "3"}, // BD1 with BB
        {"I2", "2"}, // BS1 with BB
        {"I1", "1"}, // I1 with IO
    };
    for (const auto& [interim, rows] : cases) {
        SCOPED_TRACE(interim.toStdString());
        // Each case adds one interim row with colcode IP; the empty case adds none.
        if (!interim.isEmpty())
            run({ledger(interim, "IP", 9)});
        ScopedDialogScript dialogs;
        // The box text is the count the test reads to tell which data set the view chose.
        dialogs->expectMessage("WexoUtil", rows).icon(ui::Icon::Critical);
        utils->CreateBudgetView();
    }
}

// Runs every StartupDatabase test once per engine from allEngines, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, StartupDatabase, ::testing::ValuesIn(db::test::allEngines()),
                         engineTestName);

// The whole start-up of a host without one of its own, on the embedded
// database that the stored data source names: the database object gets a
// connection of its own and opens it.
TEST(StartupEmbedded, MainInitConnectsLoadsAndChecks)
{
    ScopedSettingsFolder settings;
    // A random eight-character suffix keeps each run's embedded database file apart.
    const QString name =
        QStringLiteral("startup_") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    schema::SchemaOptions options;
    // The owner prefix WEXO. is both the schema's and the connect string's last field.
    options.ownerPrefix = QStringLiteral("WEXO.");
    const auto created = schema::DatabaseCreator::CreateEmbedded(name, options, true);
    ASSERT_TRUE(created);
    ASSERT_TRUE(created->Execute("insert into WEXO.FORM (Form, Description, FiscalYear) values "
                                 "('01', 'General Fund', 2003)"));
    const QString file = db::Connection::EmbeddedDatabasePath(name);
    SettingsStore::save(app, "Database", "ConnectString",
                        "Provider=MSDASQL.1;Persist Security Info=False;Data Source=" + name +
                            ";DOVIZARE;QURT;WEXO.");
    SettingsStore::save(app, "LEA", "LEA", "12345");

    // Counts the files in the held-locks folder before and after start-up.
    const auto records = [] {
        return QDir(HeldLocks::DefaultFolder()).entryList(QDir::Files).size();
    };
    const qsizetype recordsBefore = records();

    WexoUtilities utils;
    ScopedDialogScript dialogs;
    EXPECT_TRUE(utils.Main_Init());
    EXPECT_GT(records(), recordsBefore)
        << "the record that releases this run's locks after a crash";
    // The database object must hold an open connection of its own, with the owner taken from the
    // connect string's last field.
    ASSERT_NE(utils.DB().DBConnection(), nullptr);
    EXPECT_TRUE(utils.DB().DBConnection()->IsOpen());
    EXPECT_EQ(utils.Vars().DBOwner(), QStringLiteral("WEXO."));
    EXPECT_TRUE(utils.Vars().blnFiscalYearExists());
    EXPECT_EQ(utils.Vars().CurrentLEAName(), brightwater);
    EXPECT_EQ(utils.Vars().CurrentCountyName(), QStringLiteral("Marrow"));
    // Terminated before the embedded file is removed.
    utils.ApplicationTerminate();
    QFile::remove(file);
}

// A login typed into the login box of a server, refused once and then
// accepted: the library's start-up keeps it as the program's does, its user
// in the connection string in use and stored, its password apart.
TEST(StartupOnServer, MainInitKeepsTheAcceptedLogin)
{
    // Skips unless a PostgreSQL test data source is set up.
    if (!schema::TestDatabase::available(TestEngine::PostgreSQL))
        GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
    ScopedSettingsFolder settings;
    const schema::TestDatabase server(TestEngine::PostgreSQL);
    const QString user = qEnvironmentVariable("WEXO_TEST_PG_USER");
    const QString head = "Provider=MSDASQL.1;Persist Security Info=False;Data Source=" +
                         qEnvironmentVariable("WEXO_TEST_PG_DSN") + ";";
    // The stored login no_such_login_h4 is refused first, which brings up the login box.
    SettingsStore::save(app, "Database", "ConnectString",
                        head + "no_such_login_h4;;" + server.owner());
    SettingsStore::save(app, "LEA", "LEA", "12345");

    WexoUtilities utils;
    ScopedDialogScript dialogs;
    // The first box answers with the real user and a wrong password, which the server refuses in
    // turn; the second gives the right password.
    dialogs->expectLogin("Login", TextMatch::contains("refused the login")).login(user, "wrong");
    dialogs->expectLogin("Login", TextMatch::contains("server refused the login of " + user))
        .login(user, qEnvironmentVariable("WEXO_TEST_PG_PASSWORD"));
    EXPECT_TRUE(utils.Main_Init());
    // The accepted user replaces the stored login while the password field between the semicolons
    // stays empty, both in the connect string in use and in the settings.
    const QString kept = head + user + ";;" + server.owner();
    EXPECT_EQ(utils.Vars().CurrentConnectString(), kept);
    EXPECT_EQ(SettingsStore::get(app, "Database", "ConnectString"), kept);
    utils.ApplicationTerminate();
}

// A data source that does not exist: the database object shows the
// database's error, then start-up tells the user to mend the settings and
// restart; no box shows the password.
TEST(StartupEmbedded, UnknownDataSourceEndsWithRestart)
{
    ScopedSettingsFolder settings;
    SettingsStore::save(app, "Database", "ConnectString",
                        "Provider=MSDASQL.1;Persist Security Info=False;Data Source=NoSuchSource;"
                        "DOVIZARE;QURT;WEXO.");
    SettingsStore::save(app, "LEA", "LEA", "12345");
    WexoUtilities utils;
    ScopedDialogScript dialogs;
    // Three boxes in order: the database error naming the source, the connect error, then the
    // restart notice.
    dialogs->expectMessage("Database Error in Connect", TextMatch::contains("NoSuchSource"))
        .icon(ui::Icon::Critical);
    dialogs->expectMessage("Connect Error", connectErrorText);
    dialogs->expectMessage("Restart...", "Restart WexoUtil with new settings");
    EXPECT_FALSE(utils.Main_Init());
    for (const ui::ShownDialog& shown : dialogs->shown())
        EXPECT_FALSE(shown.text.contains(QLatin1String("QURT")));
    // A failed connect leaves the database object with no connection.
    EXPECT_EQ(utils.DB().DBConnection(), nullptr);
}
