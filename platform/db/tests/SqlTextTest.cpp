#include "SqlText.h"

#include "DriverErrors.h"
#include "LikeRange.h"
#include "SelectStatement.h"
#include "SqlScanner.h"

#include <gtest/gtest.h>

namespace wexo::db {
namespace {

TEST(SqlScanner, RemovesOnlyTheOwnersQualifier)
{
    const std::pair<const char*, const char*> cases[] = {
        {"select * from WEXO.USERGL", "select * from USERGL"},
        {"select * from wexo.UserGL G, WEXO.LEA", "select * from UserGL G, LEA"},
        {"select WEXO.USERGL.leaid from WEXO.USERGL", "select USERGL.leaid from USERGL"},
        {"select 'WEXO.USERGL' from WEXO.X", "select 'WEXO.USERGL' from X"},
        {"select 'it''s WEXO.' from \"WEXO.Q\"", "select 'it''s WEXO.' from \"WEXO.Q\""},
        {"select MYWEXO.A, WEXOS.B, X.WEXO.C from T", "select MYWEXO.A, WEXOS.B, X.WEXO.C from T"},
        {"select WEXO .A -- WEXO.B\nfrom WEXO.T /* WEXO.C */",
         "select WEXO .A -- WEXO.B\nfrom T /* WEXO.C */"},
        {"CREATE VIEW WEXO.FORMDATA AS SELECT * FROM WEXO.USERGL",
         "CREATE VIEW FORMDATA AS SELECT * FROM USERGL"},
    };
    for (const auto& [sql, adapted] : cases)
        EXPECT_EQ(SqlScanner::removeQualifier(QString::fromLatin1(sql), QStringLiteral("WEXO")),
                  QString::fromLatin1(adapted))
            << sql;
    EXPECT_EQ(SqlScanner::removeQualifier(QStringLiteral("select * from WEXO.T"), QString()),
              QStringLiteral("select * from WEXO.T"));
}

// Which patterns get a seekable range, and which must not: a backslash
// (PostgreSQL's escape), a character outside printable ASCII, no fixed
// prefix.
TEST(LikeRange, CoversAFixedPrefixOfCharactersThatMatchOnlyThemselves)
{
    struct Case
    {
        const char16_t* pattern;
        const char16_t* lower; // null: no range
        const char16_t* upper;
    };
    const Case cases[] = {
        {u"3%", u"3", u"4"},
        {u"30_0", u"30", u"31"},
        {u"8__9%", u"8", u"9"},
        {u"1.2-3 %", u"1.2-3 ", u"1.2-3!"},
        {u"9%", u"9", u":"},
        {u"~%", u"~", u"\x7f"},
        {u"3", u"3", u"4"},
        {u"%", nullptr, nullptr},
        {u"_3", nullptr, nullptr},
        {u"%3", nullptr, nullptr},
        {u"", nullptr, nullptr},
        {u"a%", u"a", u"b"},
        {u"SE.N_ME", u"SE.N", u"SE.O"},
        {u"3Z%", u"3Z", u"3["},
        {u"3\\%", nullptr, nullptr},
        {u"\\_%", nullptr, nullptr},
        {u"3\u00e9%", nullptr, nullptr},
        {u"\u20ac%", nullptr, nullptr},
        {u"3\t%", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        const auto range = LikeRange::of(pattern);
        if (!c.lower) {
            EXPECT_FALSE(range.has_value()) << pattern.toStdString();
            continue;
        }
        ASSERT_TRUE(range.has_value()) << pattern.toStdString();
        EXPECT_EQ(range->lower, QString::fromUtf16(c.lower)) << pattern.toStdString();
        EXPECT_EQ(range->upper, QString::fromUtf16(c.upper)) << pattern.toStdString();
    }
}

TEST(SelectStatement, FindsTheOneTableOfAQuery)
{
    const std::tuple<const char*, const char*, const char*> writable[] = {
        {"select * from USERGL", "USERGL", "USERGL"},
        {"SELECT a, b FROM wexo.usergl WHERE x = 1 ORDER BY a", "wexo.usergl", "wexo.usergl"},
        {"select G.* from USERGL G where G.leaid = '1'", "USERGL", "G"},
        {"select * from USERGL as G", "USERGL", "G"},
        {"select ltrim(period) as p, (select 1) from USERGL;", "USERGL", "USERGL"},
    };
    for (const auto& [sql, table, qualifier] : writable) {
        const auto select = SelectStatement::singleTable(QString::fromLatin1(sql));
        ASSERT_TRUE(select.has_value()) << sql;
        EXPECT_EQ(select->table, QString::fromLatin1(table)) << sql;
        EXPECT_EQ(select->qualifier, QString::fromLatin1(qualifier)) << sql;
        EXPECT_EQ(select->listStart, 6) << sql;
    }
    for (const char* sql : {"select * from A, B", "select * from A join B on A.x = B.x",
                            "select * from A inner join B on 1 = 1", "select distinct a from A",
                            "select a, count(*) from A group by a", "select sum(v) from A",
                            "select * from A union select * from B", "select * from (select 1)",
                            "update A set x = 1", "select 1"})
        EXPECT_FALSE(SelectStatement::singleTable(QString::fromLatin1(sql)).has_value()) << sql;
}

TEST(DriverErrors, RecognisesRefusedLogins)
{
    const std::pair<const char*, bool> cases[] = {
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password "
         "authentication failed for user \"wexo\"",
         true},
        {"fe_sendauth: no password supplied", true},
        {"FATAL:  role \"nobody\" does not exist", true},
        {"Invalid user ID or password", true},
        {"FATAL:  database \"x\" does not exist", false},
        {"could not connect to server: Connection refused", false},
        {"[unixODBC][Driver Manager]Can't open lib '/x.so'", false},
    };
    for (const auto& [text, refusal] : cases)
        EXPECT_EQ(DriverErrors::isLoginRefusal(QString::fromLatin1(text)), refusal) << text;
}

TEST(DriverErrors, BlotsOutPasswords)
{
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"DSN=x;UID=u;PWD=hunter2;", "hunter2", "DSN=x;UID=u;PWD=****;"},
        {"DSN=x;PWD={a;b}}c};UID=u", "a;b}c", "DSN=x;PWD=****}c};UID=u"},
        {"login of u with hunter2 failed", "hunter2", "login of u with **** failed"},
        {"pwd=ab; and ab", "ab", "pwd=****; and ab"}, // too short to blot out as plain text
    };
    for (const auto& [text, password, expected] : cases) {
        const QString result =
            DriverErrors::withoutPassword(QString::fromLatin1(text), QString::fromLatin1(password));
        EXPECT_EQ(result, QString::fromLatin1(expected)) << text;
    }
}

TEST(SqlText, QuotesAndPrintsValues)
{
    EXPECT_EQ(QuoteLiteral(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(QuoteLiteral(QString()), QStringLiteral("''"));
    const std::pair<QVariant, const char*> values[] = {
        {QVariant(), ""},
        {QVariant(qlonglong(2003)), "2003"},
        {QVariant(12.34), "12.34"},
        {QVariant(-10.0001), "-10.0001"},
        {QVariant(1e15), "1000000000000000"},
        {QVariant(-0.0), "0"},
        {QVariant(0.1 + 0.2), "0.30000000000000004"},
        {QVariant(QStringLiteral(" BS1 ")), " BS1 "},
    };
    for (const auto& [value, text] : values)
        EXPECT_EQ(ValueText(value), QString::fromLatin1(text)) << text;
}

} // namespace
} // namespace wexo::db
