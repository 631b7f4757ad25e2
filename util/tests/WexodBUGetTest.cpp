/*
 * Tests how WexodBU builds and runs its read queries. The KeyString cases need no connection and
 * pin the exact condition text built from fiscal year, column code, LEA and period. That text
 * falls back on the linked WexoVars for the current LEA and period. The GetFamily cases run on
 * SQLite and PostgreSQL against a TestDatabase seeded with four ledger rows and three user
 * elements, plus the reference rows the test database holds. They check the readers, their sums,
 * their pattern handling and how raw conditions are kept apart from data values.
 */
#include "db/tests/TestDatabase.h"
#include "platform/base/Currency.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/ScopedDialogScript.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <gtest/gtest.h>

// Readable failure output for texts.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace wexo;
using namespace wexo::schema;
using Engine = TestDatabase::Engine;

namespace {

// ---- Condition text ------------------------------------------------------

class KeyStringText : public ::testing::Test
{
protected:
    // The current LEA and period are set before LinkVars; KeyString uses them whenever its own LEA
    // or period argument is empty.
    void SetUp() override
    {
        vars->setCurrentLEA(QStringLiteral("12345"));
        vars->setCurrentPeriod(QStringLiteral("A"));
        db.LinkVars(vars);
    }
    // Shared with db, so a change made after LinkVars, as in the second test, is what the next
    // call sees.
    std::shared_ptr<WexoVars> vars = std::make_shared<WexoVars>();
    // Never connected: KeyString and PutInitKeyString only build text.
    WexodBU db;
};

TEST_F(KeyStringText, AppendsTheFourConditionsByTheCriterionRules)
{
    struct Case
    {
        const char* name;
        const char* fy;
        const char* colCode;
        const char* lea;
        const char* period;
        const char* expected;
    };
    // The cases follow these rules. An empty LEA or period takes the current value. A value
    // holding % or _ is compared with like, and any other with =. A value naming its column is a
    // raw condition in parentheses, with " and (" before it unless it comes first, and the next
    // "and" joined directly after it. A quote inside a literal is doubled, so 1' or '1'='1 becomes
    // '1'' or ''1''=''1'.
    const Case cases[] = {
        {"current LEA and period", "2003", "BA", "", "",
         "leaid = '12345' and fiscalyear = '2003' and ltrim(rtrim(period)) = 'A' "
         "and ltrim(rtrim(ColCode)) = 'BA' "},
        {"no default fiscal year", "", "BA", "", "",
         "leaid = '12345' and fiscalyear = '' and ltrim(rtrim(period)) = 'A' "
         "and ltrim(rtrim(ColCode)) = 'BA' "},
        {"given LEA, like period", "2003", "IA", "54321", "I%",
         "leaid = '54321' and fiscalyear = '2003' and ltrim(rtrim(period)) like 'I%' "
         "and ltrim(rtrim(ColCode)) = 'IA' "},
        {"raw column code", "2002", "ltrim(rtrim(COLCODE)) IN ('BA','BE')", "", "",
         "leaid = '12345' and fiscalyear = '2002' and ltrim(rtrim(period)) = 'A' "
         " and (ltrim(rtrim(COLCODE)) IN ('BA','BE'))"},
        {"raw fiscal year, next condition follows the parenthesis", "FiscalYear in (2002, 2003)",
         "B_", "", "",
         "leaid = '12345'  and (FiscalYear in (2002, 2003))and ltrim(rtrim(period)) = 'A' "
         "and ltrim(rtrim(ColCode)) like 'B_' "},
        {"raw LEA keeps the statement valid", "2003", "BA", "leaid in ('12345','12346')", "",
         "(leaid in ('12345','12346'))and fiscalyear = '2003' and ltrim(rtrim(period)) = 'A' "
         "and ltrim(rtrim(ColCode)) = 'BA' "},
        {"a quote stays inside its literal", "2003", "BA", "1' or '1'='1", "",
         "leaid = '1'' or ''1''=''1' and fiscalyear = '2003' and ltrim(rtrim(period)) = 'A' "
         "and ltrim(rtrim(ColCode)) = 'BA' "},
    };
    // The first argument is put in front of the conditions exactly as given.
    for (const Case& c : cases) {
        EXPECT_EQ(db.KeyString(QStringLiteral("where "), QString::fromUtf8(c.fy),
                               QString::fromUtf8(c.colCode), QString::fromUtf8(c.lea),
                               QString::fromUtf8(c.period)),
                  QStringLiteral("where ") + QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST_F(KeyStringText, CurrentValuesAreComparedForEqualityAsTheyStand)
{
    // Current values go in unchanged, even a % or a leading blank, and always with =; only the
    // column side is trimmed.
    vars->setCurrentLEA(QStringLiteral("12%"));
    vars->setCurrentPeriod(QStringLiteral(" A"));
    EXPECT_EQ(db.KeyString(QString(), QStringLiteral("2003"), QStringLiteral("BA")),
              QStringLiteral("leaid = '12%' and fiscalyear = '2003' and ltrim(rtrim(period)) = ' "
                             "A' and ltrim(rtrim(ColCode)) = 'BA' "));
}

TEST_F(KeyStringText, PutInitKeyStringSelectsOneLeaAndPeriod)
{
    // Only the LEA and period conditions follow the given table and column list; empty arguments
    // use the current values.
    EXPECT_EQ(db.PutInitKeyString(QString(), QString(), QStringLiteral("WEXO.UserGL"),
                                  {QStringLiteral("LEAID"), QStringLiteral("Account")}),
              QStringLiteral("select LEAID, Account from WEXO.UserGL where leaid = '12345' and "
                             "ltrim(rtrim(period)) = 'A' "));
    // A % in the LEA makes the whole text a like pattern, quoted with its inner quotes doubled,
    // instead of a raw condition.
    EXPECT_EQ(db.PutInitKeyString(QStringLiteral("LEAID like '1%'"), QStringLiteral("I_"),
                                  QStringLiteral("UserElement"), {QStringLiteral("LEAID")}),
              QStringLiteral("select LEAID from UserElement where leaid like 'LEAID like ''1%''' "
                             "and ltrim(rtrim(period)) like 'I_' "))
        << "no raw form: the value is a pattern, quoted";
}

// ---- Readers on a database -----------------------------------------------

class GetFamily : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        // Without the engine's connection the whole case is skipped rather than failed.
        if (!TestDatabase::available(GetParam()))
            GTEST_SKIP() << "WEXO_TEST_PG_DSN is not set";
        base = std::make_unique<TestDatabase>(GetParam());
        vars->setCurrentLEA(QStringLiteral("12345"));
        vars->setCurrentPeriod(QStringLiteral("A"));
        // The readers put this owner prefix before table names; a wrong one makes every query
        // fail, as the last test shows.
        vars->setDBOwner(base->owner());
        vars->setBlnFiscalYearExists(true);
        db.LinkVars(vars);
        db.setDBConnection(base->connection());

        // The second row's period is padded to show that period is compared trimmed; 979Z is an
        // object code that is not a number.
        const char* ledger[][4] = {
            // period, object, resource, value
            {"A", "8011", "0000", "1000.25"},
            {" A ", "8091", "0000", "-200.5"},
            {"A", "979Z", "0000", "0.1"},
            {"A", "1100", "6500", "0.2"},
        };
        for (const auto& row : ledger) {
            // The account joins fund 01, the resource, nine zeros and the object; resource 0000
            // and object 8011 give 0100000000000008011, the key read below.
            const QString account = QStringLiteral("01") + QLatin1String(row[2]) +
                                    QStringLiteral("000000000") + QLatin1String(row[1]);
            base->execute(QStringLiteral("insert into WEXO.UserGL values ('12345', 2003, '%1', "
                                         "'BA', '%2', '01', '%3', '0', '0000', '0000', '%4', "
                                         "%5, 'I')")
                              .arg(QLatin1String(row[0]), account, QLatin1String(row[2]),
                                   QLatin1String(row[1]), QLatin1String(row[3])));
        }
        // SE.NAME is stored in the escaped form the SQL write path produces, so the readers'
        // unescaping shows; SE.BLANK holds only blanks.
        const char* elements[][2] = {
            {"SE.NAME", "O\\x27Neil \\x22Jr\\x22"},
            {"SE.BLANK", "   "},
            {"SE.COUNT", "42"},
        };
        for (const auto& row : elements) {
            base->execute(QStringLiteral("insert into WEXO.UserElement values ('12345', 2003, "
                                         "'A', 'BA', '%1', '%2')")
                              .arg(QLatin1String(row[0]), QLatin1String(row[1])));
        }
    }

    // Amounts compare by value: the engines write them in different exact forms.
    static Currency amount(const QString& text) { return Currency::parse(text); }

    // Any database error box is a failure, not a wait on a real dialog.
    ui::ScopedDialogScript noDialogs;
    // Created in SetUp only when the engine is available, so a skipped case never touches it.
    std::unique_ptr<TestDatabase> base;
    std::shared_ptr<WexoVars> vars = std::make_shared<WexoVars>();
    WexodBU db;
};

TEST_P(GetFamily, LedgerReadersAndSummaries)
{
    const QString none;
    // With only the account given, the reader returns the value column; the last argument of the
    // next calls names another column to read.
    EXPECT_EQ(amount(db.GetUserGL("2003", "BA", none, none, "0100000000000008011")),
              amount("1000.25"));
    EXPECT_EQ(db.GetUserGL("2003", "BA", none, none, "0100000000000009999"), QString());
    EXPECT_EQ(db.GetUserGL("2003", "BA", none, none, "0100000000000008011", none, none, none, none,
                           none, none, "importflag"),
              QStringLiteral("I"));
    EXPECT_EQ(db.GetUserGL("2003", "BA", none, none, none, none, none, none, none, none, "8%",
                           "objectCODE"),
              QStringLiteral("8091"))
        << "the first row by key: the padded period \" A \" sorts before \"A\"";

    struct Case
    {
        const char* name;
        const char* fund;
        const char* resource;
        const char* object;
        const char* sum;
    };
    // Worked sums: all rows give 1000.25 - 200.5 + 0.1 + 0.2 = 800.05. Both 80__ and the 8000-8999
    // range keep only 8011 and 8091, which is 799.75. The range 9700-9799 misses 979Z because Z
    // sorts after 9 as text. 0.1 + 0.2 compares exactly as 0.3.
    const Case sums[] = {
        {"whole data set, padded period included", "", "", "", "800.05"},
        {"equal fund", "01", "", "", "800.05"},
        {"like object", "", "", "80__", "799.75"},
        {"raw object range", "", "", "OBJECTCODE BETWEEN '8000' AND '8999'", "799.75"},
        {"text range excludes 979Z", "", "", "OBJECTCODE BETWEEN '9700' AND '9799'", "0"},
        {"exact cents", "", "", "OBJECTCODE IN ('979Z','1100')", "0.3"},
        {"resource", "", "6500", "", "0.2"},
        {"no rows", "99", "", "", "0"},
    };
    for (const Case& c : sums) {
        EXPECT_EQ(
            amount(db.GetUserGLSummary("2003", "BA", none, none, none, QString::fromUtf8(c.fund),
                                       QString::fromUtf8(c.resource), none, none, none,
                                       QString::fromUtf8(c.object))),
            amount(QString::fromUtf8(c.sum)))
            << c.name;
    }
    // An empty sum is the text 0, not empty text.
    EXPECT_EQ(db.GetUserGLSummary("2002", "BA"), QStringLiteral("0"));
    // COUNT with true counts the matching rows: all four seeded rows belong to fund 01, none to
    // fund 99.
    EXPECT_EQ(db.GetGL("2003", "BA", none, none, none, "01", none, none, none, none, none, "COUNT",
                       true, base->owner() + "UserGL"),
              QStringLiteral("4"));
    EXPECT_EQ(db.GetGL("2003", "BA", none, none, none, "99", none, none, none, none, none, "COUNT",
                       true, base->owner() + "UserGL"),
              QStringLiteral("0"));
    EXPECT_THROW(db.GetGL("2003", "BA", none, none, none, "01", none, none, none, none, none,
                          "COUNT", false, base->owner() + "UserGL"),
                 RuntimeError)
        << "a plain read has no TOTALCOUNT";
}

TEST_P(GetFamily, StateLedgerAndElementsFromTheReferenceRows)
{
    const QString none;
    // These values come from the fiscal year 2001 reference rows of the test database, not from
    // the rows seeded above.
    EXPECT_EQ(amount(db.GetStateGLSummary("2001", "BA", none, none, none, "01", none, none, none,
                                          none, "979Z")),
              amount("1684250.75"));
    EXPECT_EQ(amount(db.GetStateGL("2001", "BA", "12100", none, none, none, none, none, none, none,
                                   "979Z")),
              amount("-1250.33"));
    EXPECT_EQ(db.GetStateElement("2001", "BA", "ADA.P2.TOTAL"), QStringLiteral("4125.37"));
    // The numeric reader turns a missing element into 0.
    EXPECT_EQ(db.GetStateElementNumeric("2001", "BA", "NO.SUCH.ELEMENT"), QStringLiteral("0"));
    EXPECT_EQ(db.GetStateElement("2001", "BA", "ELEMENTCODES like 'TRANS.%'"),
              QStringLiteral("86420"))
        << "an element naming its column is a raw condition";
}

TEST_P(GetFamily, DataValuesNeverBecomeConditions)
{
    const QString none;
    const QString tautology = QStringLiteral("1=1 or period<>''");
    // A raw condition must fit the accepted grammar; an or-tautology throws instead of running.
    EXPECT_THROW(db.GetUserGLSummary("2003", "BA", none, tautology), RuntimeError)
        << "a raw condition outside the grammar is refused";

    struct Case
    {
        const char* name;
        CriteriaValue period;
        CriteriaValue object;
        const char* sum;
    };
    // Equal marks a value as data compared with =, so a condition, pattern or column name inside
    // it has no effect. An empty CriteriaValue adds no condition. A plain text keeps the criterion
    // rules, so 8% stays a pattern.
    const Case cases[] = {
        {"a condition as data matches nothing", Equal(tautology), {}, "0"},
        {"equal period, compared trimmed", Equal("A"), {}, "800.05"},
        {"a pattern as data matches nothing", {}, Equal("8%"), "0"},
        {"a column name as data matches nothing", {}, Equal("OBJECTCODE IN ('8011')"), "0"},
        {"the criteria form keeps its pattern", {}, "8%", "799.75"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(amount(db.GetUserGLSummary("2003", "BA", none, c.period, none, none, none, none,
                                             none, none, c.object)),
                  amount(QString::fromUtf8(c.sum)))
            << c.name;
    }
    // Equal on all three arguments turns the like text into a literal element code, which matches
    // no row.
    EXPECT_EQ(db.GetUserElement(Equal("2003"), Equal("BA"), Equal("ELEMENTCODES like 'SE.%'")),
              QString());
    EXPECT_EQ(db.GetUserElement("2003", "BA", "ELEMENTCODES = 'SE.NAME' or ELEMENTCODES <> ''",
                                "99999", "", "elementCODES"),
              QString())
        << "a raw element condition stays inside its parentheses: no other LEA's row";
}

// A bound like pattern with a fixed prefix is read through an added range
// (db::LikeRange) so that the engine seeks it: the rows found are those the
// pattern alone finds, with the object-code index and without it (a
// database made before the index). The values hold letters of both cases,
// wildcards, a backslash, blanks and characters beyond ASCII around the
// prefixes' bounds.
TEST_P(GetFamily, PatternRangesFindWhatTheLikeAloneFinds)
{
    // Object codes placed around the bounds of the pattern prefixes below. They include the
    // characters just around 3 and ~, both letter cases, like wildcards, a backslash, blanks, DEL,
    // empty text and characters beyond ASCII.
    const char16_t* objects[] = {
        u"3",  u"30", u"3000", u"3999", u"3:",      u"3/",    u"4",   u"2999",    u"3a",      u"3A",
        u"3_", u"3%", u"3\\9", u"3 5",  u"3~",      u"3\x7f", u"",    u"\u00e93", u"3\u00e9", u"~",
        u"a3", u"A3", u"_3",   u"%",    u"\u20ac1", u"30a",   u"3.5", u"3-5",
    };
    // Numbers the accounts L1, L2 and so on, so every inserted row has its own key.
    int line = 0;
    for (const char16_t* object : objects) {
        ASSERT_TRUE(base->connection()->Execute(
            base->sql(QStringLiteral("insert into WEXO.UserGL (leaid, fiscalyear, period, "
                                     "ColCode, account, fundCODE, objectCODE, valueDATA) values "
                                     "('12345', 2004, 'A', 'BA', ?, '01', ?, 1)")),
            {QStringLiteral("L%1").arg(++line), QString::fromUtf16(object)}));
    }
    const char16_t* patterns[] = {
        u"3%",  u"30%", u"3_",  u"3_%",  u"%",     u"_%",      u"%3",       u"3a%",
        u"3A%", u"a%",  u"A%",  u"3\\%", u"3\\9%", u"\u00e9%", u"3\u00e9%", u"3 %",
        u"3~%", u"~%",  u"3:%", u"3.%",  u"3-%",   u"\u20ac%", u"30_",      u"3%0",
    };
    // The reference count: the same rows read with a bound like and no added range.
    const auto likeAlone = [&](const QString& pattern) {
        db::Recordset rs;
        EXPECT_TRUE(rs.Open(
            base->sql(QStringLiteral("select count(*) from WEXO.UserGL where leaid = '12345' and "
                                     "fiscalyear = 2004 and objectCODE like ?")),
            base->connection(), db::CursorType::ForwardOnly, db::LockType::ReadOnly, {pattern}));
        return db::ValueText(rs.Value(0));
    };
    // GetGL's COUNT must equal the reference count for every pattern; the argument labels the pass
    // in failure output.
    const auto readAll = [&](const char* when) {
        for (const char16_t* p : patterns) {
            const QString pattern = QString::fromUtf16(p);
            EXPECT_EQ(db.GetGL("2004", "BA", {}, {}, {}, {}, {}, {}, {}, {}, pattern, "COUNT", true,
                               base->owner() + "UserGL"),
                      likeAlone(pattern))
                << when << " " << pattern.toStdString();
        }
    };
    readAll("with the index");
    // The second pass runs on a table without the object-code index.
    base->execute(QStringLiteral("drop index WEXO.UserGL_trimmed_object"));
    readAll("without the index");
}

TEST_P(GetFamily, UserElementsUnescapeOnlyTheValueColumn)
{
    struct Case
    {
        const char* element;
        const char* column;
        const char* plain;
        const char* numeric;
    };
    // GetUserElement unescapes only the value column, whatever the case of its name. The numeric
    // reader returns the stored text unchanged and gives 0 for a blank or missing value. SE.N_ME
    // holds an underscore, so it is a pattern that matches SE.NAME.
    const Case cases[] = {
        {"SE.NAME", "ValueDATA", "O'Neil \"Jr\"", "O\\x27Neil \\x22Jr\\x22"},
        {"SE.NAME", "ValueData", "O'Neil \"Jr\"", "O\\x27Neil \\x22Jr\\x22"},
        {"SE.NAME", "elementCODES", "SE.NAME", "SE.NAME"},
        {"SE.BLANK", "ValueDATA", "   ", "0"},
        {"SE.COUNT", "ValueDATA", "42", "42"},
        {"SE.MISSING", "ValueDATA", "", "0"},
        {"SE.N_ME", "ValueDATA", "O'Neil \"Jr\"", "O\\x27Neil \\x22Jr\\x22"},
    };
    for (const Case& c : cases) {
        const QString element = QString::fromUtf8(c.element);
        const QString column = QString::fromUtf8(c.column);
        EXPECT_EQ(db.GetUserElement("2003", "BA", element, QString(), QString(), column),
                  QString::fromUtf8(c.plain))
            << c.element << " " << c.column;
        EXPECT_EQ(db.GetUserElementNumeric("2003", "BA", element, QString(), QString(), column),
                  QString::fromUtf8(c.numeric))
            << c.element << " " << c.column;
    }
    // SE.% matches all three elements, and SE.BLANK sorts first.
    EXPECT_EQ(
        db.GetElement("2003", "BA", "SE.%", "", "", "ElementCODES", base->owner() + "UserElement"),
        QStringLiteral("SE.BLANK"))
        << "the first element by key, default column ElementCODES";
}

TEST_P(GetFamily, CheckResultReadersMatchEmptyParametersAsEmptyText)
{
    // The two explanations differ only in their first parameter: empty and 01.
    base->execute(QStringLiteral("insert into WEXO.Explanation values ('12345', 2003, 'A', 'BA', "
                                 "'CHK', '', '', '', 'none')"));
    base->execute(QStringLiteral("insert into WEXO.Explanation values ('12345', 2003, 'A', 'BA', "
                                 "'CHK', '01', '', '', 'fund one')"));
    EXPECT_EQ(db.GetExplanation("2003", "BA", "CHK", "", "", ""), QStringLiteral("none"));
    EXPECT_EQ(db.GetExplanation("2003", "BA", "CHK", "01", "", ""), QStringLiteral("fund one"));
    // % as the fund parameter is a pattern matching both rows; the row with the empty parameter
    // comes first by key, so none is returned.
    EXPECT_EQ(db.GetExplanation("2003", "BA", "CHK", "%", "", ""), QStringLiteral("none"));

    base->execute(QStringLiteral(
        "insert into WEXO.TRCLog (leaid, fiscalyear, period, ColCode, TRCID, Parm1, Parm2, Parm3, "
        "OriginalSeverity, CurrentSeverity, Difference, Sequence) values ('12345', 2003, 'A', "
        "'BA', 'CHK', '01', '', '', 'W', 'P', 12.5, 1)"));
    EXPECT_EQ(db.GetTRCLog("2003", "BA", "CHK", "01", "", ""), QString())
        << "empty severities match only empty severities";
    // With both severities given the row matches, and the returned 12.5 is its Difference.
    EXPECT_EQ(amount(db.GetTRCLog("2003", "BA", "CHK", "01", "", "", "", "", "W", "P")),
              amount("12.5"));
    EXPECT_EQ(db.GetTRCLog("2003", "BA", "CHK", "01", "", "", "", "", "W", "W"), QString());
    EXPECT_EQ(db.GetTRCLog("2003", "BA", "CHK", "01", "", "", "", "", "W", "%", "Sequence"),
              QStringLiteral("1"));
}

TEST_P(GetFamily, ReferenceReaders)
{
    EXPECT_EQ(db.GetLEA("12345"), QStringLiteral("Brightwater Unified School District"));
    // DBRecordset exposes the row the last reader fetched.
    ASSERT_NE(db.DBRecordset(), nullptr);
    EXPECT_EQ(db.DBRecordset()->Value(QStringLiteral("CCode")).toString(), QStringLiteral("12"))
        << "the row stays readable until the next read";
    EXPECT_EQ(db.GetLEA("12'345"), QString()) << "a quote is part of the compared value";
    // 4% is a pattern, and LEAID names the column to return.
    EXPECT_EQ(db.GetLEA("4%", "LEAID"), QStringLiteral("47100"));
    EXPECT_EQ(db.GetCounty("31"), QStringLiteral("Quillan"));
    EXPECT_EQ(db.GetValidation("D", "OB", "979Z", "0000"), QStringLiteral("Ending Fund Balance"));
    EXPECT_EQ(db.GetValidation("D", "FUOB", "01", "979Z", "beginuse"), QStringLiteral("2002"));
    EXPECT_EQ(db.GetValidation("D", "OB", "8590", "0000", "beginuse"), QString());
    // Patterns work in the validation readers too, here FU__ and %.
    EXPECT_EQ(db.GetValidation("J", "FU__", "01", "%", "element2"), QStringLiteral("0000"));

    // TRC is emptied first, so only the two rows inserted here can match.
    base->execute(QStringLiteral("delete from WEXO.TRC"));
    base->execute(QStringLiteral("insert into WEXO.TRC values ('CHECKFUND', 'D', 'A', 'BA', '1', "
                                 "10, 2003)"));
    base->execute(QStringLiteral("insert into WEXO.TRC values ('CHECKFUND', 'D', 'A', 'BE', '2', "
                                 "20, 2003)"));
    EXPECT_EQ(db.GetTRC("CHECKFUND", "D", "A"), QStringLiteral("10")) << "no phase condition";
    EXPECT_EQ(db.GetTRC("CHECKFUND", "D", "A", "2"), QStringLiteral("20"));
    EXPECT_EQ(db.GetTRC("CHECKFUND", "D", "A", "3"), QString());

    // The import log row has period ' A', which matches the current period A once trimmed.
    base->execute(QStringLiteral("insert into WEXO.ImportLog values ('12345', 2003, ' A', 'BB')"));
    EXPECT_EQ(db.GetImportLog("2003", "BB"), QStringLiteral("12345"));
    EXPECT_EQ(db.GetImportLog("2003", "BB", "", "", "ColCode"), QStringLiteral("BB"));
    EXPECT_EQ(db.GetImportLog("2003", "BA"), QString());
}

TEST_P(GetFamily, FormReadsTheBudgetYearWhenTheColumnExists)
{
    base->execute(QStringLiteral("insert into WEXO.Form (Form, Description, FiscalYear) values "
                                 "('01CS', 'Old title', 2002), ('01CS', 'Fund title', 2003)"));
    // The budget year starts as 2003, so the 2003 title is read; after setGBudgetFY on the shared
    // vars, the 2002 row is read.
    EXPECT_EQ(db.GetForm("01CS"), QStringLiteral("Fund title"));
    vars->setGBudgetFY(QStringLiteral("2002"));
    EXPECT_EQ(db.GetForm("01CS"), QStringLiteral("Old title"));
    EXPECT_EQ(db.GetForm("01C_", "FiscalYear"), QStringLiteral("2002"));
}

TEST_P(GetFamily, AFailedQueryShowsItsErrorsAndFails)
{
    // The failed query must show exactly this error box, and the reader throws after it.
    noDialogs->expectMessage(ui::TextMatch::exact("Database Error in GetRecordsetA"),
                             ui::TextMatch::any());
    // An owner prefix naming no schema makes every table name unknown.
    vars->setDBOwner(QStringLiteral("nosuchowner."));
    EXPECT_THROW(db.GetCounty("12"), RuntimeError);
}

// Both engines are listed; SetUp skips PostgreSQL when it is not configured.
INSTANTIATE_TEST_SUITE_P(Engines, GetFamily, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });

TEST(GetFamilyWithoutFormFiscalYear, FormHasNoYearCondition)
{
    SchemaOptions options;
    // A schema whose Form table has no FiscalYear column: the reader must then add no year
    // condition.
    options.formFiscalYear = false;
    TestDatabase base(Engine::SQLite, options);
    base.execute(QStringLiteral("insert into WEXO.Form (Form, Description) values ('01CS', 'x')"));
    auto vars = std::make_shared<WexoVars>();
    vars->setDBOwner(base.owner());
    WexodBU db;
    db.LinkVars(vars);
    db.setDBConnection(base.connection());
    EXPECT_EQ(db.GetForm("01CS"), QStringLiteral("x"));
}

TEST(GetFamilyOnSQLite, AnEmptyFiscalYearMatchesNothing)
{
    TestDatabase base(Engine::SQLite);
    auto vars = std::make_shared<WexoVars>();
    vars->setDBOwner(base.owner());
    WexodBU db;
    db.LinkVars(vars);
    db.setDBConnection(base.connection());
    // An empty fiscal year matches no row: the sum reads 0 and the element reads empty.
    EXPECT_EQ(db.GetStateGLSummary("", "BA", "12345", "A"), QStringLiteral("0"));
    EXPECT_EQ(db.GetStateElement("", "BA", "ADA.P2.TOTAL", "12345", "A"), QString());
}

} // namespace
