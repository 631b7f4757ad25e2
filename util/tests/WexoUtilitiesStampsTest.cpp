/*
 * Exercises the stamp and validity helpers of the program's utilities on each database engine,
 * together with the date text they write. Each engine case fixes the clock, calls a Set, Get or
 * Delete helper, and reads the user element table to see which single row the call left. The
 * DateTimeText tests need no database. They pin the one written stamp form and the looser forms
 * that parseWritten accepts.
 */
#include "ServiceDatabase.h"
#include "platform/ui/ScopedDialogScript.h"
#include "util/DateTimeText.h"

#include <gtest/gtest.h>

using namespace wexo;
using namespace wexo::test;
using ui::ScopedDialogScript;

namespace {

// Fixture over the service test base: every helper works on the program object and its database,
// so a row written by one call is seen by the next within the same test.
class WexoUtilitiesStampsTest : public ServiceTest
{
protected:
    WexoUtilities& utils() { return *program.utils; }

    // Replaces the utilities' clock with one that always returns moment, so a stamp's text is
    // known in advance; the lambda holds its own copy of the moment.
    void setTime(const QDateTime& moment)
    {
        utils().setClock([moment] { return moment; });
    }

    // All user element rows as key columns plus code and value, ordered by element code so that
    // the lists compare the same on every engine.
    QList<QStringList> elements()
    {
        return database->rows(QStringLiteral("select leaid, fiscalyear, period, ColCode, "
                                             "elementCODES, valueDATA from {P}USERELEMENT "
                                             "order by elementCODES"));
    }
};

// Runs each TEST_P below once per engine that allEngines lists.
INSTANTIATE_TEST_SUITE_P(Engines, WexoUtilitiesStampsTest,
                         ::testing::ValuesIn(db::test::allEngines()), engineTestName);

// The one text form of stamps and lock times, on the 12-hour clock.
TEST(DateTimeText, Format)
{
    const struct
    {
        QTime time;
        const char* text;
    } cases[] = {
        {QTime(15, 5, 4), "07/01/2002 03:05:04 PM"},   {QTime(0, 30), "07/01/2002 12:30:00 AM"},
        {QTime(12, 30), "07/01/2002 12:30:00 PM"},     {QTime(0, 0), "07/01/2002 12:00:00 AM"},
        {QTime(23, 59, 59), "07/01/2002 11:59:59 PM"},
    };
    // Each case is checked both ways: format gives the text, and parse of that text gives the
    // moment back; e.g. 15:05:04 becomes 03:05:04 PM and 00:00 becomes 12:00:00 AM.
    for (const auto& c : cases) {
        const QDateTime moment(QDate(2002, 7, 1), c.time);
        EXPECT_EQ(DateTimeText::format(moment), QString::fromLatin1(c.text));
        EXPECT_EQ(DateTimeText::parse(QString::fromLatin1(c.text)), moment);
    }
    // parse reads only the stamp form, so an ISO text gives an invalid moment.
    EXPECT_FALSE(DateTimeText::parse(QStringLiteral("2002-07-01 15:05:04")).isValid());
}

// Dates and times as people write them: month/day/year with or without
// leading zeros and a time of either clock, or ISO 8601; nothing else.
TEST(DateTimeText, WrittenForms)
{
    const QDateTime afternoon(QDate(2003, 3, 5), QTime(14, 30));
    const QDateTime midnight(QDate(2003, 3, 5), QTime(0, 0));
    // The rejected cases are an impossible date (February 30), a 24-hour time followed by PM, a
    // two-digit year, a spelled month and empty text; each expects an invalid moment.
    const struct
    {
        const char* text;
        QDateTime moment; // invalid: not read
    } cases[] = {
        {"03/05/2003 02:30:00 PM", afternoon},
        {"3/5/2003 2:30:00 PM", afternoon},
        {" 3/5/2003 2:30 pm ", afternoon},
        {"03/05/2003 14:30:00", afternoon},
        {"3/5/2003 14:30", afternoon},
        {"3/5/2003", midnight},
        {"2003-03-05T14:30:00", afternoon},
        {"2003-03-05 14:30", afternoon},
        {"2003-03-05", midnight},
        {"02/30/2003", {}},
        {"3/5/2003 14:30:00 PM", {}},
        {"3/5/03", {}},
        {"March 5, 2003", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // Names the failing text, since all cases share one EXPECT.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateTimeText::parseWritten(QString::fromLatin1(c.text)), c.moment);
    }
}

TEST_P(WexoUtilitiesStampsTest, StampTwiceLeavesOneRowWithTheLaterTime)
{
    // The first stamp is taken at 00:30 and the second at 12:30. The second call replaces the
    // value of the same row instead of adding one, and the row takes LEA 12345 and period A though
    // neither is passed.
    setTime(QDateTime(QDate(2002, 7, 1), QTime(0, 30)));
    EXPECT_EQ(utils().SetDateTimeStamp(QStringLiteral("51GL"), QStringLiteral("2003"),
                                       QStringLiteral("BB")),
              0);
    setTime(QDateTime(QDate(2002, 7, 1), QTime(12, 30)));
    EXPECT_EQ(utils().SetDateTimeStamp(QStringLiteral("51GL"), QStringLiteral("2003"),
                                       QStringLiteral("BB")),
              0);
    // The element code is the first argument followed by .DATETIME.LAST.SAVED, so 51GL gives
    // 51GL.DATETIME.LAST.SAVED.
    EXPECT_EQ(elements(),
              QList<QStringList>({{"12345", "2003", "A", "BB", "51GL.DATETIME.LAST.SAVED",
                                   "07/01/2002 12:30:00 PM"}}));
    EXPECT_EQ(utils().GetDateTimeStamp(QStringLiteral("51GL"), QStringLiteral("2003"),
                                       QStringLiteral("BB")),
              QStringLiteral("07/01/2002 12:30:00 PM"));
    // A prefix with no stamp reads back as a null text, not as an error.
    EXPECT_EQ(utils().GetDateTimeStamp(QStringLiteral("ICR"), QStringLiteral("2003"),
                                       QStringLiteral("BB")),
              QString());
}

TEST_P(WexoUtilitiesStampsTest, DeleteStamp)
{
    ScopedDialogScript dialogs;
    utils().SetDateTimeStamp(QStringLiteral("ICR"), QStringLiteral("2003"), QStringLiteral("BB"));
    utils().SetDateTimeStamp(QStringLiteral("DEBT"), QStringLiteral("2003"), QStringLiteral("BB"));
    // Deleting a stamp that is not there still returns 0 and touches no row.
    EXPECT_EQ(utils().DeleteDateTimeStamp(QStringLiteral("NONE"), QStringLiteral("2003"),
                                          QStringLiteral("BB")),
              0);
    EXPECT_EQ(program.dbu->RecordsAffected(), 0);
    // Naming the LEA and period explicitly removes only the ICR row; the DEBT stamp stays.
    EXPECT_EQ(utils().DeleteDateTimeStamp(QStringLiteral("ICR"), QStringLiteral("2003"),
                                          QStringLiteral("BB"), QStringLiteral("12345"),
                                          QStringLiteral("A")),
              0);
    EXPECT_EQ(program.dbu->RecordsAffected(), 1);
    EXPECT_EQ(elements().size(), 1);
    EXPECT_EQ(elements().value(0).value(4), QStringLiteral("DEBT.DATETIME.LAST.SAVED"));
}

TEST_P(WexoUtilitiesStampsTest, TRCValidity)
{
    const auto valid = [this] {
        return utils().TRCIsValid(QStringLiteral("2003"), QStringLiteral("BB"));
    };
    // With no TRC.VALID row the data set counts as not valid.
    EXPECT_FALSE(valid());
    EXPECT_EQ(utils().SetTRCInvalid(QStringLiteral("2003"), QStringLiteral("BB")), 0);
    EXPECT_EQ(elements(), QList<QStringList>({{"12345", "2003", "A", "BB", "TRC.VALID", "FALSE"}}));
    EXPECT_FALSE(valid());
    EXPECT_EQ(utils().SetTRCValid(QStringLiteral("2003"), QStringLiteral("BB")), 0);
    EXPECT_TRUE(valid());
    // Setting it again with an explicit LEA and period rewrites the same row rather than adding a
    // second one.
    EXPECT_EQ(utils().SetTRCInvalid(QStringLiteral("2003"), QStringLiteral("BB"),
                                    QStringLiteral("12345"), QStringLiteral("A")),
              0);
    EXPECT_EQ(elements().size(), 1);
    EXPECT_FALSE(valid());
    // Only the exact word counts.
    program.dbu->PutUserElement(QStringLiteral("2003"), QStringLiteral("BB"),
                                QStringLiteral("TRC.VALID"), QStringLiteral("true"));
    EXPECT_FALSE(valid());
}

// With an element batch open for the data set's LEA and period, a stamp
// travels with the batch.
TEST_P(WexoUtilitiesStampsTest, StampGoesWithAnOpenElementBatch)
{
    // The batch is opened for the same LEA and period that the stamp names, so the stamp waits in
    // the batch until Terminate.
    ASSERT_EQ(program.dbu->PutUserElementInit(QStringLiteral("12345"), QStringLiteral("A")), 0);
    utils().SetDateTimeStamp(QStringLiteral("51GL"), QStringLiteral("2003"), QStringLiteral("BB"),
                             QStringLiteral("12345"), QStringLiteral("A"));
    EXPECT_TRUE(elements().isEmpty());
    ASSERT_EQ(program.dbu->PutUserElementTerminate(), 0);
    EXPECT_EQ(elements().size(), 1);
}

} // namespace
