/*
 * Checks that ExplanationLookup answers find() for every key with the same text that the
 * key-by-key GetExplanation query returns. The fixture writes rows into WEXO.EXPLANATION with
 * store(). It builds the data set handed to find() with dataSet(), and byKey() asks the single-row
 * query with the same LEA, year, period and column. The first test mixes keys that are stored,
 * missing, differently cased, wildcard-like, quoted and period-padded. The second stores more text
 * than HeldCharacters to cover the key-by-key path. Each test runs once per database engine.
 */
#include "main/review/ExplanationLookup.h"

#include "ReviewFixture.h"

using namespace wexo;
using namespace wexo::review;
using namespace wexo::review::test;

namespace {

class ExplanationLookupTest : public ReviewTest
{
protected:
    // Its defaults match dataSet() and byKey(), so a call giving only the key lands in the data
    // set under review. Overriding period, column, LEA or year moves the row into another data
    // set. Parm3 is always '*'.
    void store(const QString& TRCID, const QString& parm1, const QString& parm2,
               const QString& text, const QString& period = QStringLiteral("BD1"),
               const QString& colCode = QStringLiteral("BB"),
               const QString& lea = QStringLiteral("12345"),
               const QString& fiscalYear = QStringLiteral("2003"))
    {
        // Wraps the value in single quotes and doubles each embedded quote, so x'y is written as
        // 'x''y'. A null QString becomes '', so key 03 is stored with an empty text, not SQL null.
        const auto quoted = [](const QString& value) {
            return QLatin1Char('\'') + QString(value).replace(u'\'', QStringLiteral("''")) +
                   QLatin1Char('\'');
        };
        // The fiscal year goes in unquoted, as a number; every other value is a quoted literal.
        database->execute(
            database
                ->sql(QStringLiteral("insert into WEXO.EXPLANATION (leaid, fiscalyear, period, "
                                     "ColCode, TRCID, Parm1, Parm2, Parm3, Explanation) values "
                                     "(%1, %2, %3, %4, %5, %6, %7, '*', %8)"))
                .arg(quoted(lea), fiscalYear, quoted(period), quoted(colCode), quoted(TRCID),
                     quoted(parm1), quoted(parm2), quoted(text)));
    }

    // Holds the schema prefix together with the same LEA, year, period and column that store()
    // writes by default.
    ExplanationLookup::DataSet dataSet() const
    {
        return {QStringLiteral("WEXO."), QStringLiteral("12345"), QStringLiteral("2003"),
                QStringLiteral("BD1"), QStringLiteral("BB")};
    }

    // The answer of one look-up at a time, as the result logger asked before.
    QString byKey(const QString& TRCID, const QString& parm1, const QString& parm2)
    {
        // Every criterion is an exact Equal, Parm3 is '*', and the last argument names the column
        // whose value is returned.
        return db->GetExplanation(Equal(QStringLiteral("2003")), Equal(QStringLiteral("BB")),
                                  Equal(TRCID), Equal(parm1), Equal(parm2),
                                  Equal(QStringLiteral("*")), Equal(QStringLiteral("12345")),
                                  Equal(QStringLiteral("BD1")), QStringLiteral("Explanation"));
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, ExplanationLookupTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

// Plain Latin-1 strings, turned into QString before each look-up.
struct Asked
{
    const char* TRCID;
    const char* parm1;
    const char* parm2;
};

// Each key gets the answer the key-by-key look-up gives: only the data set
// and check under review, keys compared exactly, the first row where stored
// periods differ only by their padding.
TEST_P(ExplanationLookupTest, AnswersAsTheLookUpOfEachKey)
{
    const QString check = QStringLiteral("CHK-FUNDxRESOURCE");
    store(check, QStringLiteral("01"), QStringLiteral("0000"), QStringLiteral("First."));
    // Differs from the row above only in parm2, so the answer must depend on every key part.
    store(check, QStringLiteral("01"), QStringLiteral("0001"), QStringLiteral("It\\x27s."));
    // Stored in lower case and asked both as "AB" and "ab", so the comparison must match case
    // exactly.
    store(check, QStringLiteral("ab"), QStringLiteral("*"), QStringLiteral("Lower case."));
    // Both parts are SQL LIKE wildcards; the key "01","%" must not reach this row by pattern.
    store(check, QStringLiteral("0_"), QStringLiteral("%"), QStringLiteral("Pattern."));
    store(check, QStringLiteral("x'y"), QStringLiteral("*"), QStringLiteral("Quote."));
    // Same key as the next row, but its period has a leading space; the padded row is stored
    // first, and find() must return it.
    store(check, QStringLiteral("02"), QStringLiteral("*"), QStringLiteral("Padded."),
          QStringLiteral(" BD1"));
    store(check, QStringLiteral("02"), QStringLiteral("*"), QStringLiteral("Plain."));
    store(check, QStringLiteral("03"), QStringLiteral("*"), QString());
    // Other data sets and another check.
    store(check, QStringLiteral("04"), QStringLiteral("*"), QStringLiteral("Period."),
          QStringLiteral("BD2"));
    store(check, QStringLiteral("04"), QStringLiteral("*"), QStringLiteral("Column."),
          QStringLiteral("BD1"), QStringLiteral("BE"));
    store(check, QStringLiteral("04"), QStringLiteral("*"), QStringLiteral("LEA."),
          QStringLiteral("BD1"), QStringLiteral("BB"), QStringLiteral("54321"));
    store(check, QStringLiteral("04"), QStringLiteral("*"), QStringLiteral("Year."),
          QStringLiteral("BD1"), QStringLiteral("BB"), QStringLiteral("12345"),
          QStringLiteral("2002"));
    store(QStringLiteral("CHECKFUND"), QStringLiteral("05"), QStringLiteral("*"),
          QStringLiteral("Fund."));

    // Mixes stored keys with absent ones (0002, "01 " with a trailing space, 05). It switches to
    // another check and back, so CHK-FUNDxRESOURCE 05 is asked twice.
    const Asked asked[] = {
        {"CHK-FUNDxRESOURCE", "01", "0000"}, {"CHK-FUNDxRESOURCE", "01", "0001"},
        {"CHK-FUNDxRESOURCE", "01", "0002"}, {"CHK-FUNDxRESOURCE", "01 ", "0000"},
        {"CHK-FUNDxRESOURCE", "AB", "*"},    {"CHK-FUNDxRESOURCE", "ab", "*"},
        {"CHK-FUNDxRESOURCE", "0_", "%"},    {"CHK-FUNDxRESOURCE", "01", "%"},
        {"CHK-FUNDxRESOURCE", "x'y", "*"},   {"CHK-FUNDxRESOURCE", "02", "*"},
        {"CHK-FUNDxRESOURCE", "03", "*"},    {"CHK-FUNDxRESOURCE", "04", "*"},
        {"CHK-FUNDxRESOURCE", "05", "*"},    {"CHECKFUND", "05", "*"},
        {"CHECKFUND", "01", "0000"},         {"CHK-FUNDxRESOURCE", "05", "*"},
    };
    // One lookup serves every key of both checks.
    ExplanationLookup lookup(*db);
    for (const Asked& a : asked) {
        const QString TRCID = QString::fromLatin1(a.TRCID);
        const QString parm1 = QString::fromLatin1(a.parm1);
        const QString parm2 = QString::fromLatin1(a.parm2);
        EXPECT_EQ(lookup.find(dataSet(), TRCID, parm1, parm2, QStringLiteral("*")),
                  byKey(TRCID, parm1, parm2))
            << a.TRCID << " " << a.parm1 << " " << a.parm2;
    }
    // Pins the padded case to its expected text rather than only to byKey().
    EXPECT_EQ(lookup.find(dataSet(), check, QStringLiteral("02"), QStringLiteral("*"),
                          QStringLiteral("*")),
              QStringLiteral("Padded."));
    EXPECT_EQ(lookup.find(dataSet(), check, QStringLiteral("01"), QStringLiteral("0001"),
                          QStringLiteral("*")),
              QStringLiteral("It\\x27s."));

    // An explanation stored since is seen once the lookup reads again, as
    // it does when the next check begins.
    store(check, QStringLiteral("06"), QStringLiteral("*"), QStringLiteral("Later."));
    // Without clear() the lookup would answer from the rows it read before key 06 was stored.
    lookup.clear();
    EXPECT_EQ(lookup.find(dataSet(), check, QStringLiteral("06"), QStringLiteral("*"),
                          QStringLiteral("*")),
              QStringLiteral("Later."));
}

// A check with more explanations than the lookup holds is asked key by key,
// with the same answers.
TEST_P(ExplanationLookupTest, ManyLongExplanationsAreAskedKeyByKey)
{
    const QString check = QStringLiteral("CHK-FUNDxRESOURCE");
    const qint64 length = 32767;
    // Each explanation is 32767 characters, so count rows total more than HeldCharacters by at
    // least part of one row.
    const qint64 count = ExplanationLookup::HeldCharacters / length + 1;
    // Row i has parm1 i padded to four digits, for example "0007", and its text is 32763 'x'
    // followed by the same four digits; four digits suffice only while count stays below 10000.
    for (qint64 i = 0; i < count; ++i)
        store(check, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("*"),
              QString(length - 4, u'x') + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
    ExplanationLookup lookup(*db);
    // Asks the first, middle and last stored rows, plus index count, which was never stored and
    // must come back empty.
    for (const qint64 i : {qint64(0), count / 2, count - 1, count}) {
        const QString parm1 = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString found =
            lookup.find(dataSet(), check, parm1, QStringLiteral("*"), QStringLiteral("*"));
        EXPECT_EQ(found, byKey(check, parm1, QStringLiteral("*"))) << i;
        EXPECT_EQ(found.isEmpty(), i == count) << i;
    }
}

} // namespace
