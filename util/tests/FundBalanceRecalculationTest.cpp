#include "RecalculationFixture.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScopedDialogScript.h"

#include <gtest/gtest.h>
#include <optional>

using namespace wexo;
using namespace wexo::test;
using ui::ScopedDialogScript;
using ui::TextMatch;

namespace {

using Rows = QList<QStringList>;

const QString Stamp = QStringLiteral("07/01/2003 03:05:04 PM");

class FundBalanceRecalculationTest : public RecalculationTest
{
protected:
    int run(const QString& list, QObject* window = nullptr)
    {
        return utils().CEFBCalculation(list, window);
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, FundBalanceRecalculationTest,
                         ::testing::ValuesIn(db::test::allEngines()), engineTestName);

// The copies of 9130 into 9711, in an interim data set, with the balance
// rows the interim pass adds beside them.
TEST_P(FundBalanceRecalculationTest, ReserveCopies)
{
    const QString reserve = account("01", "0000", "9711");
    const QString ending = account("01", "0000", "979Z");
    const QString free = account("01", "0000", "9790");
    struct Case
    {
        const char* name;
        QList<Posting> rows;
        Rows expected;
        Rows expectedElements;
    };
    const Case cases[] = {
        {"sums agree and the reserve exists: nothing is written",
         {{2003, "IA", QStringLiteral("0100000111000009130"), "100", "I1"},
          {2003, "IA", reserve, "100", "I1"},
          {2003, "IA", ending, "0", "I1"},
          {2003, "IA", free, "-100", "I1"}},
         {{reserve, "100", "I"}, {free, "-100", "I"}, {ending, "0", "I"}},
         {}},
        {"a source summing to 0 without a reserve writes a 0 reserve, stamped",
         {{2003, "IA", QStringLiteral("0100000111000009130"), "50", "I1"},
          {2003, "IA", QStringLiteral("0100000222000009130"), "-50", "I1"}},
         {{reserve, "0", "C"}, {ending, "0", "C"}},
         {{"2003", "IA", "01GL.DATETIME.LAST.SAVED", Stamp}, {"2003", "IA", "TRC.VALID", "FALSE"}}},
        {"another sum replaces every reserve row of the fund and resource",
         {{2003, "IA", QStringLiteral("0100000111000009130"), "75.5", "I1"},
          {2003, "IA", QStringLiteral("0100000111000009711"), "5", "I1"},
          {2003, "IA", reserve, "10", "I1"}},
         {{reserve, "75.5", "C"}, {free, "-75.5", "C"}, {ending, "0", "C"}},
         {{"2003", "IA", "01GL.DATETIME.LAST.SAVED", Stamp}, {"2003", "IA", "TRC.VALID", "FALSE"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database->run({QStringLiteral("delete from {P}USERGL"),
                       QStringLiteral("delete from {P}USERELEMENT")});
        post(c.rows);
        queue(2003, "IA", "I1");
        EXPECT_EQ(run(QStringLiteral("12345,2003,I1,IA;")), 0);
        EXPECT_EQ(ledger(2003, "IA", "I1"), c.expected);
        EXPECT_EQ(elements(), c.expectedElements);
        EXPECT_EQ(queued(), Rows());
    }
}

// In the unaudited actuals a reserve without its source goes; in the budget
// data set of the same period it stays.
TEST_P(FundBalanceRecalculationTest, OrphanReserveGoesInTheActualsOnly)
{
    post({{2002, "BA", account("01", "0000", "9711"), "20"},
          {2002, "BA", account("01", "0000", "9712"), "4"},
          {2002, "BA", account("01", "0000", "9320"), "4"},
          {2003, "BB", account("01", "0000", "9712"), "30"}});
    queue(2002, "BA");
    queue(2003, "BB");
    EXPECT_EQ(run(QStringLiteral("12345,2002,A,BA;12345,2003,A,BB;")), 0);
    const QString reserves = QStringLiteral("'9711','9712','9713'");
    EXPECT_EQ(ledger(2002, "BA", "A", reserves), Rows({{account("01", "0000", "9712"), "4", "I"}}));
    EXPECT_EQ(ledger(2003, "BB", "A", reserves),
              Rows({{account("01", "0000", "9712"), "30", "I"}}));
    EXPECT_EQ(queued(), Rows());
}

// Funds 76, 95, 96 and 97 get no reserve or balance; the budget's clearing
// takes the balance rows of every fund, theirs included, while their rows in
// the prior year stay.
TEST_P(FundBalanceRecalculationTest, ExcludedFundsGetNoBalanceButTheBudgetClearingTakesTheirs)
{
    QList<Posting> rows{{2002, "BA", account("01", "0000", "8011"), "10"},
                        {2003, "BB", account("01", "0000", "8011"), "1"}};
    for (const char* fund : {"76", "95", "96", "97"}) {
        rows.append({2002, "BA", account(fund, "0000", "9130"), "100"});
        rows.append({2002, "BA", account(fund, "0000", "8011"), "500"});
        rows.append({2002, "BA", account(fund, "0000", "979Z"), "3"});
        for (const char* object : {"9790", "9791", "979Z"})
            rows.append({2003, "BB", account(fund, "0000", object), "7"});
    }
    post(rows);
    queue(2003, "BB");
    EXPECT_EQ(run(QStringLiteral("12345,2003,A,BB;")), 0);
    EXPECT_EQ(database->rows(QStringLiteral("select fiscalyear, account, valueDATA from {P}USERGL "
                                            "where importflag = 'C' order by fiscalyear, account")),
              Rows({{"2002", account("01", "0000", "9790"), "10"},
                    {"2002", account("01", "0000", "979Z"), "10"},
                    {"2003", account("01", "0000", "9790"), "11"},
                    {"2003", account("01", "0000", "9791"), "10"},
                    {"2003", account("01", "0000", "979Z"), "11"}}));
    EXPECT_EQ(database->rows(QStringLiteral("select fiscalyear, count(*) from {P}USERGL where "
                                            "fundCODE <> '01' and objectCODE in "
                                            "('9790','9791','979Z') group by fiscalyear")),
              Rows({{"2002", "4"}}));
}

// Beginning 100 + revenue 500 - expenditure 300 = 979Z 300; reserves of 50
// leave 9790 at 250.
TEST_P(FundBalanceRecalculationTest, EndingBalanceOfAnInterimDataSet)
{
    struct Case
    {
        const char* reserveSource;
        Rows expected;
    };
    const Case cases[] = {
        {nullptr,
         {{account("01", "0000", "9790"), "300", "C"},
          {account("01", "0000", "9791"), "100", "I"},
          {account("01", "0000", "979Z"), "300", "C"}}},
        {"50",
         {{account("01", "0000", "9711"), "50", "C"},
          {account("01", "0000", "9790"), "250", "C"},
          {account("01", "0000", "9791"), "100", "I"},
          {account("01", "0000", "979Z"), "300", "C"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reserveSource ? c.reserveSource : "no reserves");
        database->run({QStringLiteral("delete from {P}USERGL")});
        QList<Posting> rows{{2003, "IP", account("01", "0000", "9791"), "100", "I2"},
                            {2003, "IP", QStringLiteral("0100000111010008011"), "500", "I2"},
                            {2003, "IP", QStringLiteral("0100000111010001100"), "200.25", "I2"},
                            {2003, "IP", QStringLiteral("0100000111020001100"), "99.75", "I2"}};
        if (c.reserveSource)
            rows.append({2003, "IP", account("01", "0000", "9130"), c.reserveSource, "I2"});
        post(rows);
        queue(2003, "IP", "I2");
        EXPECT_EQ(run(QStringLiteral("12345,2003,I2,IP;")), 0);
        EXPECT_EQ(ledger(2003, "IP", "I2"), c.expected);
    }
}

// The ledger is summed as the database compares its texts: object codes by
// their characters ("85" lies between "8000" and "8999", "8999Z" does not),
// Null amounts left out, and the rows of one account in a padded and an
// unpadded period taken as one row, which the update then sets both of.
// 979Z = 100 + 10 - 200.25; 9790 = 979Z - 20 (9711) - 30 (9719).
TEST_P(FundBalanceRecalculationTest, LedgerIsSummedAsTheDatabaseComparesIt)
{
    post({{2003, "IP", account("01", "0000", "9791"), "100", "I2"},
          {2003, "IP", QStringLiteral("0100000111010001100"), "200.25", "I2"},
          {2003, "IP", QStringLiteral("0100000111010008011"), "NULL", "I2"},
          {2003, "IP", account("01", "0000", "9719"), "30", "I2"},
          {2003, "IP", account("01", "0000", "9130"), "20", "I2"},
          {2003, "IP", QStringLiteral("0100000111000009130"), "NULL", "I2"},
          {2003, "IP", account("01", "0000", "979Z"), "1", "I2"},
          {2003, "IP", account("01", "0000", "979Z"), "2", "I2 "}});
    const auto oddObject = [](const char* accountText, const char* object, const char* value) {
        return QStringLiteral("insert into {P}USERGL (leaid, fiscalyear, period, ColCode, "
                              "account, fundCODE, resourceCODE, objectCODE, valueDATA, importflag) "
                              "values ('12345', 2003, 'I2', 'IP', '%1', '01', '0000', '%2', %3, "
                              "'I')")
            .arg(QLatin1String(accountText), QLatin1String(object), QLatin1String(value));
    };
    database->run({oddObject("0100000111010008500", "85", "10"),
                   oddObject("0100000111010008999", "8999Z", "1000")});
    queue(2003, "IP", "I2");
    ASSERT_EQ(run(QStringLiteral("12345,2003,I2,IP;")), 0);
    EXPECT_EQ(ledger(2003, "IP", "I2"), Rows({{account("01", "0000", "9711"), "20", "C"},
                                              {account("01", "0000", "9790"), "-140.25", "C"},
                                              {account("01", "0000", "9791"), "100", "I"},
                                              {account("01", "0000", "979Z"), "-90.25", "C"}}));
    EXPECT_EQ(ledger(2003, "IP", "I2 "), Rows({{account("01", "0000", "979Z"), "-90.25", "C"}}));
}

// The budget's beginning balance is the prior year's ending balance, the
// unaudited actuals' (1200) before the estimated (1000). The budget year is
// the queued data set's, whatever the shared budget year says.
TEST_P(FundBalanceRecalculationTest, BudgetBeginningBalanceFromThePriorYear)
{
    program.vars->setBudgetFY(QStringLiteral("2004"));
    post({{2002, "BE", account("01", "0000", "8011"), "1000"},
          {2002, "BA", account("01", "0000", "8011"), "1200"},
          {2003, "BB", account("01", "0000", "8011"), "10"},
          {2003, "BB", account("01", "0000", "9791"), "5"},
          {2003, "BB", QStringLiteral("0100000111000009791"), "7"},
          {2004, "BB", account("01", "0000", "979Z"), "9"}});
    queue(2003, "BB");
    EXPECT_EQ(run(QStringLiteral("12345,2003,A,BB;")), 0);
    EXPECT_EQ(ledger(2002, "BE"), Rows({{account("01", "0000", "9790"), "1000", "C"},
                                        {account("01", "0000", "979Z"), "1000", "C"}}));
    EXPECT_EQ(ledger(2002, "BA"), Rows({{account("01", "0000", "9790"), "1200", "C"},
                                        {account("01", "0000", "979Z"), "1200", "C"}}));
    EXPECT_EQ(ledger(2003, "BB"), Rows({{account("01", "0000", "9790"), "1210", "C"},
                                        {account("01", "0000", "9791"), "1200", "C"},
                                        {account("01", "0000", "979Z"), "1210", "C"}}));
    EXPECT_EQ(ledger(2004, "BB"), Rows({{account("01", "0000", "979Z"), "9", "I"}}));
    EXPECT_EQ(elements(), Rows({{"2002", "BA", "01GL.DATETIME.LAST.SAVED", Stamp},
                                {"2002", "BA", "TRC.VALID", "FALSE"},
                                {"2002", "BE", "01GL.DATETIME.LAST.SAVED", Stamp},
                                {"2002", "BE", "TRC.VALID", "FALSE"},
                                {"2003", "BB", "01GL.DATETIME.LAST.SAVED", Stamp},
                                {"2003", "BB", "TRC.VALID", "FALSE"}}));
}

// A computed 9790 of 0 without a 9790 row writes nothing; a second run over
// unchanged data writes nothing at all, not even a stamp. In the budget
// periods the budget's balance rows are rebuilt to the same values.
TEST_P(FundBalanceRecalculationTest, SecondRunOverUnchangedData)
{
    post({{2003, "IO", account("01", "0000", "8011"), "40", "I1"},
          {2003, "IO", account("01", "0000", "9130"), "40", "I1"},
          {2002, "BA", account("01", "0000", "8011"), "12"},
          {2003, "BB", account("01", "0000", "8011"), "3"}});
    queue(2003, "IO", "I1");
    queue(2002, "BA");
    const QString list = QStringLiteral("12345,2003,I1,IO;12345,2002,A,BA;");
    ASSERT_EQ(run(list), 0);
    EXPECT_EQ(ledger(2003, "IO", "I1"), Rows({{account("01", "0000", "9711"), "40", "C"},
                                              {account("01", "0000", "979Z"), "40", "C"}}));
    const Rows first = everything();

    setClock(QDateTime(QDate(2003, 7, 2), QTime(9, 0)));
    queue(2003, "IO", "I1");
    ASSERT_EQ(run(QStringLiteral("12345,2003,I1,IO;")), 0);
    EXPECT_EQ(everything(), first);

    queue(2002, "BA");
    ASSERT_EQ(run(list), 0);
    EXPECT_EQ(ledger(2003, "BB"), Rows({{account("01", "0000", "9790"), "15", "C"},
                                        {account("01", "0000", "9791"), "12", "C"},
                                        {account("01", "0000", "979Z"), "15", "C"}}));
    EXPECT_EQ(queued(), Rows());
}

// Entries are read up to the first blank one (blanks around their parts do
// not count); the data sets of later entries, and queue rows of data sets not
// listed, stay queued.
TEST_P(FundBalanceRecalculationTest, ListUpToTheFirstBlankEntry)
{
    struct Case
    {
        const char* list;
        Rows queuedAfter;
    };
    const Case cases[] = {
        {"", {{"2003", "IA", "I1"}, {"2003", "IA", "I2"}, {"2003", "IA", "I3"}}},
        {" ;12345,2003,I1,IA;", {{"2003", "IA", "I1"}, {"2003", "IA", "I2"}, {"2003", "IA", "I3"}}},
        {"12345,2003,I1,IA;;12345,2003,I2,IA;", {{"2003", "IA", "I2"}, {"2003", "IA", "I3"}}},
        {"12345, 2003, I2 ,IA;12345,2003,I1,IA", {{"2003", "IA", "I3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        database->run({QStringLiteral("delete from {P}IMPORTLOG")});
        for (const char* period : {"I1", "I2", "I3"})
            queue(2003, "IA", period);
        FakeProgress window;
        EXPECT_EQ(run(QString::fromLatin1(c.list), &window), 0);
        EXPECT_EQ(database->rows(QStringLiteral("select fiscalyear, ColCode, period from "
                                                "{P}IMPORTLOG order by period")),
                  c.queuedAfter);
        EXPECT_EQ(window.shown, 1);
        EXPECT_TRUE(window.isHidden());
    }
    EXPECT_EQ(database->rows(QStringLiteral("select count(*) from {P}USERGL")), Rows({{"0"}}));
}

// An entry that is no data set is shown and skipped, never put into a
// statement; the others are recalculated and the call reports the failure.
TEST_P(FundBalanceRecalculationTest, EntriesThatAreNoDataSetAreSkipped)
{
    post({{2003, "IA", account("01", "0000", "8011"), "5", "I1"}});
    queue(2003, "IA", "I1");
    ScopedDialogScript dialogs;
    dialogs
        ->expectMessage("CEFBCalculation",
                        TextMatch::contains("1234,2003,I1,IA; 12345,03,I1,IA; 12345,2003,X9,IA; "
                                            "12345,2003,I1,ZZ; 12345' or ''='',2003,I1,IA; "
                                            "12345,2003,I1,IA,extra\r"))
        .buttons(ui::Buttons::OkCancel);
    EXPECT_EQ(run(QStringLiteral("1234,2003,I1,IA;12345,03,I1,IA;12345,2003,X9,IA;"
                                 "12345,2003,I1,ZZ;12345' or ''='',2003,I1,IA;"
                                 "12345,2003,I1,IA,extra;12345,2003,I1,IA;")),
              5);
    EXPECT_EQ(queued(), Rows());
    EXPECT_EQ(ledger(2003, "IA", "I1"), Rows({{account("01", "0000", "9790"), "5", "C"},
                                              {account("01", "0000", "979Z"), "5", "C"}}));
}

// A data set whose writes fail keeps its queue row and nothing of its work;
// inside the caller's transaction that transaction stays usable.
TEST_P(FundBalanceRecalculationTest, FailedWritesKeepTheQueueRow)
{
    for (const bool callerTransaction : {false, true}) {
        SCOPED_TRACE(callerTransaction ? "inside the caller's transaction" : "alone");
        RecalculationTest::SetUp();
        post({{2003, "IA", account("01", "0000", "8011"), "5", "I1"}});
        queue(2003, "IA", "I1");
        database->run({QStringLiteral("drop table {P}USERELEMENT")});
        ScopedDialogScript dialogs;
        dialogs->expectMessage("Database Error in CEFBCalculation", TextMatch::any());
        if (callerTransaction) {
            ASSERT_EQ(program.dbu->BeginTrans(), 0);
        }
        EXPECT_NE(run(QStringLiteral("12345,2003,I1,IA;")), 0);
        if (callerTransaction) {
            EXPECT_EQ(program.dbu->CommitTrans(), 0);
        }
        EXPECT_EQ(queued(), Rows({{"2003", "IA", "I1"}}));
        EXPECT_EQ(ledger(2003, "IA", "I1"), Rows());
    }
}

// Sums beyond the range of amounts are refused, not wrapped, in one error
// box: the data set keeps its queue row and nothing is written.
TEST_P(FundBalanceRecalculationTest, SumsBeyondTheRangeOfAmountsAreRefused)
{
    post({{2003, "IA", QStringLiteral("0100000111010008011"), "900000000000000", "I1"},
          {2003, "IA", QStringLiteral("0100000111020008011"), "900000000000000", "I1"}});
    queue(2003, "IA", "I1");
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in CEFBCalculation",
                           TextMatch::contains("is not an amount"));
    EXPECT_NE(run(QStringLiteral("12345,2003,I1,IA;")), 0);
    EXPECT_EQ(queued(), Rows({{"2003", "IA", "I1"}}));
    EXPECT_EQ(ledger(2003, "IA", "I1"), Rows());
}

// Each queue row is a unit of its own: a row whose writes the database
// refuses stays queued with nothing written, the other is done.
TEST_P(FundBalanceRecalculationTest, OneFailedDataSetLeavesTheOthersDone)
{
    post({{2003, "IA", account("01", "0000", "8011"), "5", "I1"},
          {2004, "IA", account("01", "0000", "8011"), "6", "I1"}});
    queue(2003, "IA", "I1");
    queue(2004, "IA", "I1");
    if (GetParam() == TestEngine::SQLite) {
        database->run({QStringLiteral("create trigger refuse_2004 before insert on USERGL "
                                      "when new.fiscalyear = 2004 begin "
                                      "select raise(abort, 'refused'); end")});
    } else {
        database->run(
            {QStringLiteral("create function {P}refuse_2004() returns trigger language plpgsql as "
                            "$$ begin if new.fiscalyear = 2004 then raise exception 'refused'; "
                            "end if; return new; end $$"),
             QStringLiteral("create trigger refuse_2004 before insert on {P}USERGL for each row "
                            "execute function {P}refuse_2004()")});
    }
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in CEFBCalculation", TextMatch::contains("refused"));
    EXPECT_NE(run(QStringLiteral("12345,2004,I1,IA;12345,2003,I1,IA;")), 0);
    EXPECT_EQ(queued(), Rows({{"2004", "IA", "I1"}}));
    EXPECT_EQ(ledger(2003, "IA", "I1"), Rows({{account("01", "0000", "9790"), "5", "C"},
                                              {account("01", "0000", "979Z"), "5", "C"}}));
    EXPECT_EQ(ledger(2004, "IA", "I1"), Rows());
    EXPECT_EQ(elements(), Rows({{"2003", "IA", "01GL.DATETIME.LAST.SAVED", Stamp},
                                {"2003", "IA", "TRC.VALID", "FALSE"}}));
}

// No error box waits with the call's own transaction open: while the box of
// a data set whose sums are refused is up, another session updates at once
// the row the data set done before it updated; the refused one stays queued.
TEST_P(FundBalanceRecalculationTest, NothingOfTheCallStaysLockedWhileItsBoxWaits)
{
    post({{2003, "IA", account("01", "0000", "8011"), "5", "I1"},
          {2003, "IA", account("01", "0000", "979Z"), "0", "I1"},
          {2004, "IA", QStringLiteral("0100000111010008011"), "900000000000000", "I1"},
          {2004, "IA", QStringLiteral("0100000111020008011"), "900000000000000", "I1"}});
    queue(2003, "IA", "I1");
    queue(2004, "IA", "I1");
    const std::shared_ptr<db::Connection> other = database->connect().connection;
    ASSERT_TRUE(other);
    // Long enough for a free row, short enough for a locked one to fail.
    other->SetCommandTimeout(3);
    std::optional<int> written;
    QString refusal;
    ScopedDialogScript dialogs;
    dialogs
        ->expectMessage("Database Error in CEFBCalculation",
                        TextMatch::contains("is not an amount"))
        .then([&] {
            written = other->Execute(database->sql(
                QStringLiteral("update {P}USERGL set valueDATA = 7 where fiscalyear = 2003 "
                               "and objectCODE = '979Z'")));
            if (!written)
                refusal = other->Errors().value(0).description;
        });
    EXPECT_NE(run(QStringLiteral("12345,2003,I1,IA;12345,2004,I1,IA;")), 0);
    ASSERT_TRUE(written.has_value()) << refusal.toStdString();
    EXPECT_EQ(*written, 1);
    EXPECT_EQ(queued(), Rows({{"2004", "IA", "I1"}}));
    EXPECT_EQ(ledger(2003, "IA", "I1"), Rows({{account("01", "0000", "9790"), "5", "C"},
                                              {account("01", "0000", "979Z"), "7", "C"}}));
}

// The progress window: caption, no Cancel while it works, one text per queue
// row and pass, the bar full after each row; hidden at the end with its
// Cancel button back for the next user.
TEST_P(FundBalanceRecalculationTest, ProgressWindow)
{
    queue(2002, "BE", "BS1");
    FakeProgress window;
    EXPECT_EQ(run(QStringLiteral("12345,2002,BS1,BE;"), &window), 0);
    const QString text = QStringLiteral("Now processing 1 of 1\r\n12345 Alder Unified \r\n"
                                        "July 1 Budget (Single Adoption) 2002/03 "
                                        "Estimated Actuals");
    EXPECT_EQ(window.windowTitle(),
              QStringLiteral("Recalculating Reserves and Ending Fund Balances"));
    EXPECT_FALSE(window.cancelShownWhileWorking);
    EXPECT_TRUE(window.cancelVisible());
    EXPECT_EQ(window.labels, QStringList({text, text + QStringLiteral("\rActuals EFB Pass"),
                                          text + QStringLiteral("\rBudget BFB Pass"),
                                          text + QStringLiteral("\rBudget EFB Pass")}));
    EXPECT_EQ(window.value(), 100);
    EXPECT_TRUE(window.isHidden());
}

} // namespace
