/*
 * Checks UpdateDB's connection text, its error boxes and the codes they answer, the transaction
 * counter, the count of rows a statement touches, and the record set a read keeps. The first two
 * suites need no database. UpdateDBTest runs once per engine from db::test::allEngines() and gives
 * each test an UpdateDB that has the fixture database's data source, owner prefix and login, but
 * is not yet connected. Each ScopedDialogScript lists the boxes a call must raise, in order, and
 * verify() checks them at that point.
 */
#include "update/UpdateDB.h"

#include "UpdateTestDatabase.h"
#include "platform/ui/ScopedDialogScript.h"

using namespace wexo;
using namespace wexo::update;
using namespace wexo::update::test;
using ui::Buttons;
using ui::Icon;
using ui::ScopedDialogScript;
using ui::TextMatch;

namespace {

TEST(UpdateDBConnectionTextTest, NamesTheDataSourceItIsGiven)
{
    // Each case pairs a data source to set, or null for none, with the name the connection text
    // must end in; the empty case shows that an empty name is kept rather than replaced by the
    // default.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "WEXOSUITE"}, // a new object: the program's own data source
        {"Wexo2001", "Wexo2001"},
        {"DISTRICTS", "DISTRICTS"},
        {"", ""},
    };
    for (const auto& [given, named] : cases) {
        // A fresh object in each pass, so a name set in one case cannot carry into the next.
        UpdateDB update;
        if (given)
            update.setApplicationDataSource(QLatin1String(given));
        EXPECT_EQ(update.ConnectionText(),
                  QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") +
                      QLatin1String(named));
    }
}

TEST(UpdateDBErrorProcTest, OneCriticalBoxPerErrorEntryInOrder)
{
    UpdateDB update;
    ScopedDialogScript dialogs;
    // Three entries, one of them from a second source: each must get its own box, in list order,
    // with its own number and source.
    update.adoDBConnection()->SetErrors({{-3, QStringLiteral("first"), QStringLiteral("ODBC")},
                                         {7, QStringLiteral("second"), QStringLiteral("ODBC")},
                                         {8, QStringLiteral("third"), QStringLiteral("SQLite")}});
    // Each box text is "Error #n", then the description and the source, each indented four blanks,
    // with CR alone ending every line.
    for (const char* text : {"Error #-3\r    first\r    (Source: ODBC)\r",
                             "Error #7\r    second\r    (Source: ODBC)\r",
                             "Error #8\r    third\r    (Source: SQLite)\r"})
        dialogs->expectMessage("Database Error in Execute", text)
            .buttons(Buttons::Ok)
            .icon(Icon::Critical);
    // The answer is the first entry's number, -3 here, not the last one's.
    EXPECT_EQ(update.ErrorProc(QStringLiteral("Execute")), -3);
    dialogs.verify();

    // A first entry without a number answers -1; an empty list shows nothing.
    update.adoDBConnection()->SetErrors({{0, QStringLiteral("no number"), QStringLiteral("ODBC")}});
    dialogs->expectMessage("Database Error in Connect", TextMatch::contains("no number"));
    // A first entry numbered 0 still raises its box but answers -1, so a caller never reads it as
    // success.
    EXPECT_EQ(update.ErrorProc(QStringLiteral("Connect")), -1);
    update.adoDBConnection()->ClearErrors();
    EXPECT_EQ(update.ErrorProc(QStringLiteral("Connect")), 0);
}

class UpdateDBTest : public UpdateTest
{
protected:
    void SetUp() override
    {
        UpdateTest::SetUp();
        // When the base SetUp left no database, the login steps are skipped.
        if (!database)
            return;
        update.setApplicationDataSource(database->dataSource());
        update.setApplicationstrDBOwner(database->owner());
        database->login(update);
    }

    UpdateDB update;
};

TEST_P(UpdateDBTest, ConnectOpensTheDataSourceWithTheProgramsLogin)
{
    EXPECT_EQ(update.Connect(), 0);
    EXPECT_TRUE(update.adoDBConnection()->IsOpen());
    EXPECT_EQ(update.Disconnect(), 0);
    EXPECT_FALSE(update.adoDBConnection()->IsOpen());
}

TEST_P(UpdateDBTest, ConnectRefusesAnOwnerPrefixThatIsNoIdentifier)
{
    ScopedDialogScript dialogs;
    // An owner prefix holding statement text instead of a bare identifier must fail Connect with a
    // box and leave the connection closed.
    update.setApplicationstrDBOwner(QStringLiteral("WEXO.VALIDATION; DROP TABLE x; --"));
    dialogs->expectMessage("Database Error in Connect", TextMatch::any()).icon(Icon::Critical);
    EXPECT_NE(update.Connect(), 0);
    EXPECT_FALSE(update.adoDBConnection()->IsOpen());
}

TEST_P(UpdateDBTest, ConnectToNoDataSourceIsShown)
{
    ScopedDialogScript dialogs;
    update.setApplicationDataSource(QString());
    dialogs->expectMessage("Database Error in Connect", TextMatch::any()).icon(Icon::Critical);
    EXPECT_NE(update.Connect(), 0);
}

TEST_P(UpdateDBTest, TransactionCounterCountsOnlyCallsThatSucceed)
{
    ASSERT_EQ(update.Connect(), 0);
    ScopedDialogScript dialogs;
    struct Step
    {
        const char* call;
        const char* failureTitle; // null when the call succeeds
        int count;                // intTransCount after the call
    };
    // Commit and rollback with no transaction open fail and leave 0. A second BeginTrans while one
    // is open fails and leaves 1. A closing Rollback after the count is back to 0 fails again.
    const Step steps[] = {
        {"CommitTrans", "Database Error in CommitTrans", 0},
        {"Rollback", "Database Error in Rollback", 0},
        {"BeginTrans", nullptr, 1},
        {"BeginTrans", "Database Error in BeginTrans", 1},
        {"CommitTrans", nullptr, 0},
        {"BeginTrans", nullptr, 1},
        {"Rollback", nullptr, 0},
        {"Rollback", "Database Error in Rollback", 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.call);
        if (step.failureTitle)
            dialogs->expectMessage(QString::fromLatin1(step.failureTitle), TextMatch::any())
                .icon(Icon::Critical);
        const QString call = QLatin1String(step.call);
        int result = 0;
        if (call == u"BeginTrans")
            result = update.BeginTrans();
        else if (call == u"CommitTrans")
            result = update.CommitTrans();
        else
            result = update.Rollback();
        // Only a failed BeginTrans answers its error; commit and rollback
        // answer 0 either way.
        EXPECT_EQ(result != 0, step.failureTitle && call == u"BeginTrans");
        EXPECT_EQ(update.intTransCount(), step.count);
        // Checked after every step, so a box that a later step raised is not credited to an
        // earlier one.
        dialogs.verify();
    }
}

TEST_P(UpdateDBTest, ExecuteCountsRowsAndShowsAFailedStatement)
{
    // Five of the six rows have validation type FU (three for D, one for C, one for J), so the
    // update below must count 5.
    database->addValidation({"D,FU,01,0000,a,,NULL,NULL", "D,FU,02,0000,b,,NULL,NULL",
                             "D,FU,03,0000,c,,NULL,NULL", "C,FU,01,0000,d,,NULL,NULL",
                             "J,FU,01,0000,e,,NULL,NULL", "J,RS,0000,0000,f,,NULL,NULL"});
    ASSERT_EQ(update.Connect(), 0);
    EXPECT_EQ(update.Execute(database->sql(
                  "UPDATE {P}VALIDATION SET codegroup = 'X' WHERE validationtype = 'FU'")),
              0);
    EXPECT_EQ(update.RecordsAffected(), 5);

    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in Execute", TextMatch::contains("Error #"))
        .icon(Icon::Critical);
    const int result = update.Execute(database->sql("UPDATE {P}NOSUCHTABLE SET x = 1"));
    EXPECT_NE(result, 0);
    // A failed Execute answers the number of the connection's first error entry.
    EXPECT_EQ(result, update.adoDBConnection()->Errors().value(0).number);
}

TEST_P(UpdateDBTest, GetRecordsetOnARejectedStatementShowsItAndAnswersAnUnopenedSet)
{
    ASSERT_EQ(update.Connect(), 0);
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in GetRecordset", TextMatch::any()).icon(Icon::Critical);
    // A rejected read still answers a record set object, which is unopened, so the caller tests
    // IsOpen rather than null.
    const auto rejected = update.GetRecordset(QStringLiteral("SELECT nothing FROM nowhere"));
    ASSERT_TRUE(rejected);
    EXPECT_FALSE(rejected->IsOpen());
    dialogs.verify();

    const auto read = update.GetRecordset(
        database->sql("SELECT element1 FROM {P}VALIDATION WHERE leatype = ?"), {"D"});
    EXPECT_TRUE(read->IsOpen());
    // The set a read answers is the one the object keeps as its current record set.
    EXPECT_EQ(update.adoDBRecordset(), read);
    // A statement drops the record set of the last read.
    EXPECT_EQ(update.Execute(database->sql("DELETE FROM {P}VALIDATION")), 0);
    EXPECT_FALSE(update.adoDBRecordset());
}

INSTANTIATE_TEST_SUITE_P(Engines, UpdateDBTest, ::testing::ValuesIn(db::test::allEngines()),
                         engineTestName);

} // namespace
