/*
 * Tests how WexodBU writes rows on each engine. A Put either writes at once through SQL, updating
 * an existing row or else inserting one, or it collects the row into a batch. It joins the batch
 * only between a table's Init and Terminate and only when its LEA and period equal the batch's;
 * Terminate sends the whole batch. The cases pin path choice, batch key matching, account
 * splitting, escaping, number handling, refused values, and transaction behaviour. Tables are read
 * back in a fixed order, so results compare alike on every engine.
 */
#include "ServiceDatabase.h"
#include "platform/base/RuntimeError.h"
#include "platform/ui/ScopedDialogScript.h"

#include <gtest/gtest.h>

using namespace wexo;
using namespace wexo::test;
using ui::ScopedDialogScript;
using ui::TextMatch;

namespace {

// Nineteen characters: fund 01, resource 0000, project year 0, goal 0000, function 0000 and object
// 8011, as the split test shows.
const QString Account = QStringLiteral("0100000000000008011");

class WexodBUPutTest : public ServiceTest
{
protected:
    WexodBU& dbu() { return *program.dbu; }

    // Ordering by account, then LEA and column code, keeps the rows in one order on every engine.
    QList<QStringList> ledger(const QString& columns = QStringLiteral("valueDATA, importflag"))
    {
        return database->rows(QStringLiteral("select ") + columns +
                              QStringLiteral(" from {P}USERGL order by account, leaid, ColCode"));
    }
    QList<QStringList> elements()
    {
        return database->rows(QStringLiteral(
            "select elementCODES, valueDATA from {P}USERELEMENT order by elementCODES"));
    }
    // Writes the value to Account for fiscal year 2003, column BA and import flag I; an empty LEA
    // or period means the current one.
    int putGL(const QString& value, const QString& lea = QString(),
              const QString& period = QString())
    {
        return dbu().PutUserGL(QStringLiteral("2003"), QStringLiteral("BA"), Account, value,
                               QStringLiteral("I"), lea, period);
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, WexodBUPutTest, ::testing::ValuesIn(db::test::allEngines()),
                         engineTestName);

// Which Put calls go into a batch opened for LEA "12345" and period "A" while
// the current LEA and period are the same: only those passing exactly the
// batch's texts. A row in the batch is unseen until Terminate; any other row
// is written at once.
TEST_P(WexodBUPutTest, PathChoice)
{
    struct Case
    {
        const char* lea;
        const char* period;
        bool batched;
    };
    // Only the exact texts 12345 and A join the batch. Empty texts, a trailing blank or another
    // LEA go straight to the table, even though the current LEA and period equal the batch's.
    const Case cases[] = {
        {"12345", "A", true}, {"", "", false},        {"12345", "", false},
        {"", "A", false},     {"12345 ", "A", false}, {"99999", "A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lea) + "/" + c.period);
        // Each case starts from an empty ledger, so the counts below are its own.
        database->run({QStringLiteral("delete from {P}USERGL")});
        ASSERT_EQ(dbu().PutUserGLInit(QStringLiteral("12345"), QStringLiteral("A")), 0);
        ASSERT_EQ(
            putGL(QStringLiteral("7"), QString::fromLatin1(c.lea), QString::fromLatin1(c.period)),
            0);
        EXPECT_EQ(ledger().size(), c.batched ? 0 : 1);
        ASSERT_EQ(dbu().PutUserGLTerminate(), 0);
        EXPECT_EQ(ledger(), QList<QStringList>({{"7", "I"}}));
    }
}

TEST_P(WexodBUPutTest, WithoutBatchWritesAtOnce)
{
    ScopedDialogScript dialogs;
    // The second put on the same key updates the row from the first rather than adding one.
    EXPECT_EQ(putGL(QStringLiteral("1.5")), 0);
    EXPECT_EQ(putGL(QStringLiteral("2.5")), 0);
    // An empty batch opened with no LEA and then terminated leaves later Puts on the direct path.
    ASSERT_EQ(dbu().PutUserGLInit(), 0);
    ASSERT_EQ(dbu().PutUserGLTerminate(), 0);
    EXPECT_EQ(putGL(QStringLiteral("3.5")), 0);
    // The current LEA 12345 and period A fill the key columns of the direct write.
    EXPECT_EQ(ledger(QStringLiteral("leaid, fiscalyear, period, ColCode, valueDATA")),
              QList<QStringList>({{"12345", "2003", "A", "BA", "3.5"}}));
}

TEST_P(WexodBUPutTest, TwoPutsOfOneKeyInABatchGiveOneRow)
{
    ASSERT_EQ(dbu().PutUserGLInit(QStringLiteral("12345"), QStringLiteral("A")), 0);
    // The second put's value 2 and flag E replace the first's, while the stored column code stays
    // BA as the first put wrote it.
    EXPECT_EQ(putGL(QStringLiteral("1"), QStringLiteral("12345"), QStringLiteral("A")), 0);
    // The key compares without regard to case and with codes trimmed.
    EXPECT_EQ(dbu().PutUserGL(QStringLiteral(" 2003 "), QStringLiteral("ba "), Account,
                              QStringLiteral("2"), QStringLiteral("E"), QStringLiteral("12345"),
                              QStringLiteral("A")),
              0);
    ASSERT_EQ(dbu().PutUserGLTerminate(), 0);
    EXPECT_EQ(ledger(QStringLiteral("ColCode, valueDATA, importflag")),
              QList<QStringList>({{"BA", "2", "E"}}));
}

// A stored row whose codes carry blanks is found by the batch key; only its
// value columns change.
TEST_P(WexodBUPutTest, StoredRowWithPaddedCodesIsFoundAndKeepsItsOtherColumns)
{
    database->run({QStringLiteral(
        "insert into {P}USERGL (leaid, fiscalyear, period, ColCode, account, fundCODE, "
        "resourceCODE, projectyear, goalCODE, functionCODE, objectCODE, valueDATA, importflag) "
        "values ('12345', 2003, ' A ', 'BA  ', '0100000000000008011', 'XX', 'YYYY', 'Z', "
        "'GGGG', 'FFFF', 'OOOO', 5, 'I')")});
    // The stored row has period ' A ' and column code 'BA  '; the batch key matches them trimmed.
    // Its segment columns XX, YYYY and so on stay, although Account would split differently.
    ASSERT_EQ(dbu().PutUserGLInit(QStringLiteral("12345"), QStringLiteral("A")), 0);
    EXPECT_EQ(putGL(QStringLiteral("6"), QStringLiteral("12345"), QStringLiteral("A")), 0);
    ASSERT_EQ(dbu().PutUserGLTerminate(), 0);
    EXPECT_EQ(
        ledger(QStringLiteral("period, ColCode, fundCODE, resourceCODE, projectyear, "
                              "goalCODE, functionCODE, objectCODE, valueDATA, importflag")),
        QList<QStringList>({{" A ", "BA  ", "XX", "YYYY", "Z", "GGGG", "FFFF", "OOOO", "6", "I"}}));
}

TEST_P(WexodBUPutTest, AccountSplitIntoSegments)
{
    struct Case
    {
        const char* account;
        QStringList segments;
    };
    // The account is cut into fund 2, resource 4, project year 1, goal 4, function 4 and object 4
    // characters. A short account fills the segments in order, so 01234567 gives 01, 2345, 6, 7
    // and two empty ones.
    const Case cases[] = {
        {"0123", {"01", "23", "", "", "", ""}},
        {"01234567", {"01", "2345", "6", "7", "", ""}},
        {"0100000000000008011", {"01", "0000", "0", "0000", "0000", "8011"}},
        {"130000000000000979Z", {"13", "0000", "0", "0000", "0000", "979Z"}},
    };
    const QString segments =
        QStringLiteral("fundCODE, resourceCODE, projectyear, goalCODE, functionCODE, objectCODE");
    // Each account is written once on the direct path and once through a batch, and both must
    // split alike.
    for (const bool batched : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.account) + (batched ? " batch" : " sql"));
            database->run({QStringLiteral("delete from {P}USERGL")});
            // An empty LEA keeps the direct pass out of any batch.
            const QString lea = batched ? QStringLiteral("12345") : QString();
            if (batched) {
                ASSERT_EQ(dbu().PutUserGLInit(lea), 0);
            }
            ASSERT_EQ(dbu().PutUserGL(QStringLiteral("2003"), QStringLiteral("BA"),
                                      QString::fromLatin1(c.account), QStringLiteral("1"),
                                      QStringLiteral("I"), lea),
                      0);
            if (batched) {
                ASSERT_EQ(dbu().PutUserGLTerminate(), 0);
            }
            const QStringList expected = c.segments;
            QList<QStringList> stored = ledger(segments);
            // An empty segment is empty text; PostgreSQL and SQLite agree.
            EXPECT_EQ(stored, QList<QStringList>({expected}));
        }
    }
}

// Written through SQL, the escaped columns carry "\x27" and "\x22"; through
// a batch they are stored as given. Columns that are not escaped keep their
// quotes either way, and no quote changes what a statement does.
TEST_P(WexodBUPutTest, EscapesOnTheSqlPathOnly)
{
    const QString quoted = QStringLiteral("O'Brien \"x\"");
    const QString escaped = QStringLiteral("O\\x27Brien \\x22x\\x22");
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batch" : "sql");
        database->run({QStringLiteral("delete from {P}USERELEMENT"),
                       QStringLiteral("delete from {P}EXPLANATION"),
                       QStringLiteral("delete from {P}TRCLOG")});
        const QString lea = batched ? QStringLiteral("12345") : QString();
        if (batched) {
            ASSERT_EQ(dbu().PutUserElementInit(lea), 0);
            ASSERT_EQ(dbu().PutExplanationInit(lea), 0);
            ASSERT_EQ(dbu().PutTRCLogInit(lea), 0);
        }
        // Codes such as E'1 and p'1 are key columns and are never escaped.
        EXPECT_EQ(dbu().PutUserElement(QStringLiteral("2003"), QStringLiteral("BA"),
                                       QStringLiteral("E'1"), quoted, lea),
                  0);
        EXPECT_EQ(dbu().PutExplanation(QStringLiteral("2003"), QStringLiteral("BA"),
                                       QStringLiteral("T1"), QStringLiteral("p'1"), QString(),
                                       QString(), quoted, lea),
                  0);
        EXPECT_EQ(dbu().PutTRCLog(QStringLiteral("2003"), QStringLiteral("BA"),
                                  QStringLiteral("T1"), QStringLiteral("p'1"), QString(), QString(),
                                  quoted, quoted, quoted, quoted, quoted, QStringLiteral("W"),
                                  quoted, quoted, QStringLiteral("1"), QStringLiteral("2"),
                                  QStringLiteral("3"), QStringLiteral("4"), lea),
                  0);
        if (batched) {
            ASSERT_EQ(dbu().PutUserElementTerminate(), 0);
            ASSERT_EQ(dbu().PutExplanationTerminate(), 0);
            ASSERT_EQ(dbu().PutTRCLogTerminate(), 0);
        }
        // On the direct path, the value, explanation, descriptions, error message, Value1 and
        // Value2 carry the escape sequences; OriginalSeverity keeps its plain quotes on both
        // paths.
        const QString stored = batched ? quoted : escaped;
        EXPECT_EQ(elements(), QList<QStringList>({{"E'1", stored}}));
        EXPECT_EQ(database->rows(QStringLiteral("select Parm1, Explanation from {P}EXPLANATION")),
                  QList<QStringList>({{"p'1", stored}}));
        EXPECT_EQ(
            database->rows(
                QStringLiteral("select Parm1Description, Parm2Description, Parm3Description, "
                               "ErrorMessage, OriginalSeverity, CurrentSeverity, Value1, Value2 "
                               "from {P}TRCLOG")),
            QList<QStringList>({{stored, stored, stored, stored, quoted, "W", stored, stored}}));
    }
}

// A batch's texts and amounts come back as written whatever characters they
// hold, and a batch of more rows than one statement carries arrives whole.
TEST_P(WexodBUPutTest, BatchedValuesComeBackAsWritten)
{
    // Texts holding quotes, backslashes, braces, the word NULL, a null text, padding and a
    // character beyond the Basic Multilingual Plane; each must come back unchanged.
    const QStringList texts{
        QStringLiteral("a\"b"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("{x,y}"),
        QStringLiteral("NULL"),
        QString(),
        QStringLiteral("  spaced "),
        QStringLiteral("\\\""),
        QStringLiteral("ü€𐀀"),
        QStringLiteral("(1,2)"),
    };
    const QString lea = QStringLiteral("12345");
    ASSERT_EQ(dbu().PutUserElementInit(lea), 0);
    QList<QStringList> expected;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // The index prefix makes every element code unique, so no row replaces another.
        const QString code = QStringLiteral("E%1").arg(i) + texts[i];
        EXPECT_EQ(
            dbu().PutUserElement(QStringLiteral("2003"), QStringLiteral("BA"), code, texts[i], lea),
            0);
        expected.append({code, texts[i]});
    }
    ASSERT_EQ(dbu().PutUserElementTerminate(), 0);
    // Sorted so the list can be compared with elements(), which orders by element code.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(elements(), expected);

    // Amounts with four decimals and eleven integer digits in both signs, a negative
    // ten-thousandth, and zero.
    const QStringList amounts{QStringLiteral("12345678901.2345"),
                              QStringLiteral("-98765432109.8765"), QStringLiteral("-0.0001"),
                              QStringLiteral("-12.5"), QStringLiteral("0")};
    const int rows = 12001;
    ASSERT_EQ(dbu().PutUserGLInit(lea), 0);
    for (int i = 0; i < rows; ++i) {
        // Fund, resource, project year, goal, function and object.
        const QString account = QStringLiteral("01%1%2%3%4%5")
                                    .arg(i / 10, 4, 10, QChar(u'0'))
                                    .arg(QStringLiteral("0"))
                                    .arg(i % 10, 4, 10, QChar(u'0'))
                                    .arg(QStringLiteral("0000"), QStringLiteral("8100"));
        // The first five rows carry the listed amounts, and the rest carry their own index as
        // value.
        const QString value = i < amounts.size() ? amounts[i] : QString::number(i);
        EXPECT_EQ(dbu().PutUserGL(QStringLiteral("2003"), QStringLiteral("BA"), account, value,
                                  QStringLiteral("I"), lea),
                  0);
    }
    ASSERT_EQ(dbu().PutUserGLTerminate(), 0);
    const QList<QStringList> stored = ledger(QStringLiteral("valueDATA"));
    // Because the accounts rise with i, ledger order is write order: stored[i] is the i-th row and
    // the last holds 12000.
    ASSERT_EQ(stored.size(), rows);
    for (qsizetype i = 0; i < amounts.size(); ++i)
        EXPECT_EQ(stored[i], QStringList{amounts[i]});
    EXPECT_EQ(stored.last(), QStringList{QString::number(rows - 1)});
    EXPECT_EQ(database->rows(QStringLiteral("select count(distinct resourceCODE), "
                                            "min(importflag), max(objectCODE) from {P}USERGL")),
              QList<QStringList>({{QString::number(rows / 10 + 1), "I", "8100"}}));
}

TEST_P(WexodBUPutTest, ImportLogQueuesADataSetOnce)
{
    const auto queue = [this] {
        return database->rows(
            QStringLiteral("select leaid, fiscalyear, period, ColCode from {P}IMPORTLOG"));
    };
    const QList<QStringList> one{{"12345", "2003", "A", "BA"}};
    // The second direct put of the same data set adds no row.
    EXPECT_EQ(dbu().PutImportLog(QStringLiteral("2003"), QStringLiteral("BA")), 0);
    EXPECT_EQ(dbu().PutImportLog(QStringLiteral("2003"), QStringLiteral("BA")), 0);
    EXPECT_EQ(queue(), one);

    ASSERT_EQ(dbu().PutImportLogInit(QStringLiteral("12345"), QStringLiteral("A")), 0);
    // In the batch, BA is already stored and BB is sent once though put twice, so the table ends
    // with two rows.
    EXPECT_EQ(dbu().PutImportLog(QStringLiteral("2003"), QStringLiteral("BA"),
                                 QStringLiteral("12345"), QStringLiteral("A")),
              0);
    EXPECT_EQ(dbu().PutImportLog(QStringLiteral("2003"), QStringLiteral("BB"),
                                 QStringLiteral("12345"), QStringLiteral("A")),
              0);
    EXPECT_EQ(dbu().PutImportLog(QStringLiteral("2003"), QStringLiteral("BB"),
                                 QStringLiteral("12345"), QStringLiteral("A")),
              0);
    ASSERT_EQ(dbu().PutImportLogTerminate(), 0);
    EXPECT_EQ(queue().size(), 2);
}

// Row keys keep their parts apart: ("AB", "C") and ("A", "BC") are two rows.
TEST_P(WexodBUPutTest, KeysOfDifferentRowsNeverMeet)
{
    ASSERT_EQ(dbu().PutExplanationInit(QStringLiteral("12345")), 0);
    // Both pairs concatenate to ABC, so a key built by plain joining could not tell them apart;
    // each pair must still give its own row.
    for (const auto& [p1, p2] : {std::pair("AB", "C"), std::pair("A", "BC")}) {
        EXPECT_EQ(dbu().PutExplanation(QStringLiteral("2003"), QStringLiteral("BA"),
                                       QStringLiteral("T1"), QString::fromLatin1(p1),
                                       QString::fromLatin1(p2), QString(),
                                       QString::fromLatin1(p1) + p2, QStringLiteral("12345")),
                  0);
    }
    ASSERT_EQ(dbu().PutExplanationTerminate(), 0);
    EXPECT_EQ(
        database->rows(QStringLiteral("select Parm1, Parm2 from {P}EXPLANATION order by Parm1")),
        QList<QStringList>({{"A", "BC"}, {"AB", "C"}}));
}

// Rows stored after the batch was opened (here beside it, through SQL) are
// changed by the batch, not doubled; a stored row deleted meanwhile comes
// back whole.
TEST_P(WexodBUPutTest, RowsStoredOrDeletedSinceInit)
{
    const QString other = QStringLiteral("0100000000000001100");
    // Written before Init, so the batch reads it as a stored row.
    ASSERT_EQ(dbu().PutUserGL(QStringLiteral("2003"), QStringLiteral("BA"), other,
                              QStringLiteral("5"), QStringLiteral("I")),
              0);
    ASSERT_EQ(dbu().PutUserGLInit(QStringLiteral("12345"), QStringLiteral("A")), 0);
    // Empty LEA and period send this put straight to the table after Init; the batched put of 2
    // that follows must change that row, not add one.
    EXPECT_EQ(putGL(QStringLiteral("1")), 0);
    EXPECT_EQ(putGL(QStringLiteral("2"), QStringLiteral("12345"), QStringLiteral("A")), 0);
    // The row stored before Init is deleted beside the batch. The batched put on it then inserts
    // it again with all its columns, objectCODE 1100 included.
    database->run({QStringLiteral("delete from {P}USERGL where account = '") + other + u'\''});
    EXPECT_EQ(dbu().PutUserGL(QStringLiteral("2003"), QStringLiteral("BA"), other,
                              QStringLiteral("6"), QStringLiteral("E"), QStringLiteral("12345"),
                              QStringLiteral("A")),
              0);
    ASSERT_EQ(dbu().PutUserGLTerminate(), 0);
    EXPECT_EQ(ledger(QStringLiteral("account, objectCODE, valueDATA, importflag")),
              QList<QStringList>({{other, "1100", "6", "E"}, {Account, "8011", "2", "I"}}));
}

TEST_P(WexodBUPutTest, InitDiscardsAnUnsentBatch)
{
    ASSERT_EQ(dbu().PutUserGLInit(QStringLiteral("12345")), 0);
    EXPECT_EQ(putGL(QStringLiteral("1"), QStringLiteral("12345")), 0);
    // A second Init drops the row put after the first one, so Terminate writes nothing.
    ASSERT_EQ(dbu().PutUserGLInit(QStringLiteral("12345")), 0);
    ASSERT_EQ(dbu().PutUserGLTerminate(), 0);
    EXPECT_TRUE(ledger().isEmpty());
}

TEST_P(WexodBUPutTest, TerminateWithoutABatchFails)
{
    // An Init with no arguments opens a batch that Terminate closes; the second Terminate has no
    // batch and throws error 91.
    ASSERT_EQ(dbu().PutUserElementInit(), 0);
    ASSERT_EQ(dbu().PutUserElementTerminate(), 0);
    try {
        dbu().PutUserElementTerminate();
        FAIL() << "no failure";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), 91);
    }
}

// The batch becomes permanent with the caller's transaction.
TEST_P(WexodBUPutTest, TerminateSendsInsideTheCallersTransaction)
{
    ASSERT_EQ(dbu().BeginTrans(), 0);
    ASSERT_EQ(dbu().PutUserGLInit(QStringLiteral("12345")), 0);
    EXPECT_EQ(putGL(QStringLiteral("1"), QStringLiteral("12345")), 0);
    ASSERT_EQ(dbu().PutUserGLTerminate(), 0);
    // Rollback undoes the rows that Terminate sent, so the batch joined the open transaction.
    ASSERT_EQ(dbu().Rollback(), 0);
    EXPECT_TRUE(ledger().isEmpty());
}

// A batch that the database refuses writes nothing, leaves the caller's
// transaction usable, and is reported with a non-zero code.
TEST_P(WexodBUPutTest, RefusedBatchWritesNothing)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in PutUserGLTerminate", TextMatch::any());
    ASSERT_EQ(dbu().BeginTrans(), 0);
    ASSERT_EQ(dbu().PutUserGLInit(QStringLiteral("12345")), 0);
    EXPECT_EQ(putGL(QStringLiteral("1"), QStringLiteral("12345")), 0);
    // No fiscal year: the key column refuses NULL.
    EXPECT_EQ(dbu().PutUserGL(QString(), QStringLiteral("BA"), Account, QStringLiteral("2"),
                              QStringLiteral("I"), QStringLiteral("12345")),
              0);
    EXPECT_NE(dbu().PutUserGLTerminate(), 0);
    // After the refusal the transaction still takes a direct put, and the commit leaves only that
    // row.
    EXPECT_EQ(putGL(QStringLiteral("3")), 0);
    ASSERT_EQ(dbu().CommitTrans(), 0);
    EXPECT_EQ(ledger(), QList<QStringList>({{"3", "I"}}));
}

TEST_P(WexodBUPutTest, FailedPutReportsNonZero)
{
    ScopedDialogScript dialogs;
    // The update fails: no insert follows it.
    dialogs->expectMessage("Database Error in Execute", TextMatch::any());
    // Dropping the table makes the direct path's update fail.
    database->run({QStringLiteral("drop table {P}USERELEMENT")});
    EXPECT_NE(dbu().PutUserElement(QStringLiteral("2003"), QStringLiteral("BA"),
                                   QStringLiteral("E1"), QStringLiteral("v")),
              0);

    dialogs->expectMessage("PutUserGL", TextMatch::contains("Error #91"));
    // A WexodBU with no connection fails the put with error 91, shown under the PutUserGL title.
    WexodBU unconnected;
    EXPECT_NE(unconnected.PutUserGL(QStringLiteral("2003"), QStringLiteral("BA"), Account,
                                    QStringLiteral("1"), QStringLiteral("I")),
              0);
}

// A batch whose stored rows cannot be read reports it once at Init; its
// Puts fail without a box each, and so does its Terminate.
TEST_P(WexodBUPutTest, BatchThatFailedToOpen)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage("Database Error in PutUserGLInit", TextMatch::any());
    database->run({QStringLiteral("drop table {P}USERGL")});
    // Init cannot read the dropped table and shows its one box.
    EXPECT_NE(dbu().PutUserGLInit(QStringLiteral("12345")), 0);
    // The put returns -1 and shows no box; verify confirms that only the Init box appeared.
    EXPECT_EQ(putGL(QStringLiteral("1"), QStringLiteral("12345")), -1);
    dialogs.verify();
    dialogs->expectMessage("Database Error in PutUserGLTerminate", TextMatch::any());
    EXPECT_NE(dbu().PutUserGLTerminate(), 0);
}

// Codes given by data are compared as values: a "%" in an LEA or a quote in
// a code neither widens the update nor breaks the statement.
TEST_P(WexodBUPutTest, DataNeverChangesWhatAStatementDoes)
{
    ASSERT_EQ(putGL(QStringLiteral("1")), 0);
    // LEA % is stored as its own row instead of matching 12345, and column code B' is stored as
    // written.
    ASSERT_EQ(putGL(QStringLiteral("2"), QStringLiteral("%")), 0);
    ASSERT_EQ(dbu().PutUserGL(QStringLiteral("2003"), QStringLiteral("B'"), Account,
                              QStringLiteral("3"), QStringLiteral("I")),
              0);
    EXPECT_EQ(ledger(QStringLiteral("leaid, ColCode, valueDATA")),
              QList<QStringList>({{"%", "BA", "2"}, {"12345", "B'", "3"}, {"12345", "BA", "1"}}));
}

// Numbers go into number columns: amounts rounded to four decimals, blank
// text stored as no value (read back empty); a check's blank amounts are 0.
TEST_P(WexodBUPutTest, NumberColumns)
{
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batch" : "sql");
        database->run(
            {QStringLiteral("delete from {P}USERGL"), QStringLiteral("delete from {P}TRCLOG")});
        const QString lea = batched ? QStringLiteral("12345") : QString();
        if (batched) {
            ASSERT_EQ(dbu().PutUserGLInit(lea), 0);
            ASSERT_EQ(dbu().PutTRCLogInit(lea), 0);
        }
        // Thousands separators are read, and the amount is rounded to four decimals: 1,234.56789
        // is stored as 1234.5679.
        EXPECT_EQ(putGL(QStringLiteral("1,234.56789"), lea), 0);
        EXPECT_EQ(dbu().PutTRCLog(QStringLiteral("2003"), QStringLiteral("BA"),
                                  QStringLiteral("T1"), QString(), QString(), QString(), QString(),
                                  QString(), QString(), QString(), QStringLiteral("W"),
                                  QStringLiteral("W"), QString(), QString(), QString(),
                                  QStringLiteral("-0.5"), QString(), QString(), lea),
                  0);
        if (batched) {
            ASSERT_EQ(dbu().PutUserGLTerminate(), 0);
            ASSERT_EQ(dbu().PutTRCLogTerminate(), 0);
        }
        EXPECT_EQ(ledger(QStringLiteral("valueDATA")), QList<QStringList>({{"1234.5679"}}));
        // The blank Value1 reads back empty, the blank ExpTransUse and Percentage read 0, and
        // Difference keeps -0.5.
        EXPECT_EQ(database->rows(QStringLiteral("select Value1, ExpTransUse, Difference, "
                                                "Percentage, Sequence from {P}TRCLOG")),
                  QList<QStringList>({{"", "0", "-0.5", "0", "NULL"}}));
    }
}

// An amount that is no finite number within the amount range, or a NUL in
// a text, is refused on both paths with the database-error box: nothing is
// stored, and the batch goes on without it.
TEST_P(WexodBUPutTest, RefusedValues)
{
    // 1e308 and 922337203685477.5808 are finite but out of range. The second is one ten-thousandth
    // above 922337203685477.5807, the largest count of ten-thousandths a signed 64-bit integer
    // holds.
    const char* amounts[] = {"12abc", "abc", "NaN", "inf", "1e308", "922337203685477.5808"};
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batch" : "sql");
        const QString lea = batched ? QStringLiteral("12345") : QString();
        if (batched) {
            ASSERT_EQ(dbu().PutUserGLInit(lea), 0);
            ASSERT_EQ(dbu().PutUserElementInit(lea), 0);
        }
        // Created after the Inits, so only the boxes expected below count.
        ScopedDialogScript dialogs;
        for (const char* amount : amounts) {
            dialogs->expectMessage("Database Error in PutUserGL",
                                   TextMatch::contains("is not an amount"));
            EXPECT_NE(putGL(QString::fromLatin1(amount), lea), 0) << amount;
        }
        dialogs->expectMessage("Database Error in PutUserElement", TextMatch::contains("NUL"));
        EXPECT_NE(dbu().PutUserElement(QStringLiteral("2003"), QStringLiteral("BA"),
                                       QStringLiteral("E1"), nul, lea),
                  0);
        dialogs.verify();
        // A valid amount after the refusals is still accepted, thousands separator included, and
        // it is the only stored row.
        EXPECT_EQ(putGL(QStringLiteral("-1,000.5"), lea), 0);
        if (batched) {
            ASSERT_EQ(dbu().PutUserGLTerminate(), 0);
            ASSERT_EQ(dbu().PutUserElementTerminate(), 0);
        }
        EXPECT_EQ(ledger(QStringLiteral("valueDATA")), QList<QStringList>({{"-1000.5"}}));
        EXPECT_TRUE(
            database->rows(QStringLiteral("select valueDATA from {P}USERELEMENT")).isEmpty());
        // Clears the ledger for the next pass.
        database->run({QStringLiteral("delete from {P}USERGL")});
    }
}

} // namespace

// Puts that keep their statements prepared across a run write what Puts
// preparing them anew write, and a refused one still fails and leaves the
// kept statements usable after the rollback.
TEST_P(WexodBUPutTest, KeptStatementsWriteAlikeAndStillFail)
{
    ScopedDialogScript dialogs;
    // kept lives to the end of the test, so every Put below runs with its statements kept
    // prepared.
    const WexodBU::KeptWrites kept(dbu());
    ASSERT_EQ(dbu().BeginTrans(), 0);
    EXPECT_EQ(putGL(QStringLiteral("1")), 0);
    EXPECT_EQ(putGL(QStringLiteral("2")), 0);
    // Another LEA writes its own row; the two puts before it share one key, so 2 replaces 1.
    EXPECT_EQ(putGL(QStringLiteral("3"), QStringLiteral("99999")), 0);
    EXPECT_EQ(dbu().PutUserElement(QStringLiteral("2003"), QStringLiteral("BA"),
                                   QStringLiteral("E1"), QStringLiteral("it's")),
              0);
    ASSERT_EQ(dbu().CommitTrans(), 0);
    EXPECT_EQ(ledger(QStringLiteral("leaid, valueDATA")),
              QList<QStringList>({{"12345", "2"}, {"99999", "3"}}));
    // The direct path escapes the quote in it's.
    EXPECT_EQ(elements(), QList<QStringList>({{"E1", "it\\x27s"}}));

    // No fiscal year: the key column refuses NULL, and the save rolls back.
    dialogs->expectMessage("Database Error in Execute", TextMatch::any());
    ASSERT_EQ(dbu().BeginTrans(), 0);
    EXPECT_EQ(putGL(QStringLiteral("4")), 0);
    // The refused put shows the Execute box and returns non-zero; Rollback then also undoes the
    // put of 4.
    EXPECT_NE(dbu().PutUserGL(QString(), QStringLiteral("BA"), Account, QStringLiteral("5"),
                              QStringLiteral("I")),
              0);
    ASSERT_EQ(dbu().Rollback(), 0);
    dialogs.verify();
    // The kept statements still work after the rollback: value 6 updates the 12345 row, and 99999
    // keeps 3.
    EXPECT_EQ(putGL(QStringLiteral("6")), 0);
    EXPECT_EQ(ledger(QStringLiteral("leaid, valueDATA")),
              QList<QStringList>({{"12345", "6"}, {"99999", "3"}}));
}
