/*
 * Unit tests, run without a database, for the text helpers the engines rely on. They cover
 * removing the owner qualifier from SQL, splitting a statement into tokens for each dialect,
 * turning a LIKE prefix into a seekable range, finding the single table of a select, spotting
 * refused logins, masking passwords in driver messages, and quoting and printing values. Each test
 * walks a table of inputs with expected outputs and streams the input into any failure message, so
 * a failing row names itself.
 */
#include "SqlText.h"

#include "DriverErrors.h"
#include "LikeRange.h"
#include "SelectStatement.h"
#include "SqlScanner.h"

#include <gtest/gtest.h>

namespace wexo::db {
namespace {

// Only an unquoted owner word, in any case, that starts a dotted name and is followed directly by
// a dot is removed. The same text stays when it is inside a literal, quoted name or comment, part
// of a longer word, a middle part as in X.WEXO.C, or followed by a blank.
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
    // With an empty owner the text is returned unchanged, qualifiers included.
    EXPECT_EQ(SqlScanner::removeQualifier(QStringLiteral("select * from WEXO.T"), QString()),
              QStringLiteral("select * from WEXO.T"));
}

// The tokens as each engine's lexer reads them, written kind:text and
// joined by " | ": w word, n number, l literal, q quoted name, p parameter,
// s symbol, ! unreadable. Comments and blanks are no tokens.
TEST(SqlScanner, ReadsAStatementAsTheEnginesLexerDoes)
{
    using Dialect = SqlScanner::Dialect;
    struct Case
    {
        Dialect dialect;
        const char* sql;
        const char* tokens;
    };
    const Dialect pg = Dialect::PostgreSQL;
    const Dialect lite = Dialect::SQLite;
    // Pairs with the same text show where the dialects part. In select 1\v, PostgreSQL reads the
    // vertical tab as unreadable, while SQLite skips it as a blank.
    const Case cases[] = {
        // Dollar quotes: a tag of any name characters but "$".
        {pg, "select $€$'$€$; commit", "w:select | l:$€$'$€$ | s:; | w:commit"},
        {pg, "select $é_1$x$y$é_1$, $$a$$", "w:select | l:$é_1$x$y$é_1$ | s:, | l:$$a$$"},
        {pg, "select 1$a$;$a$", "w:select | n:1 | l:$a$;$a$"},
        {pg, "select a$b$;", "w:select | w:a$b$ | s:;"},
        {pg, "select $1, $2x", "w:select | p:$1 | s:, | !:$2x"},
        {pg, "select $a$ open", "w:select | !:$a$ open"},
        // Blanks are only the engine's own: a no-break space is a name
        // character.
        {pg, "select x\u00a0$a$, y", "w:select | w:x\u00a0$a$ | s:, | w:y"},
        {pg, "select 1\v", "w:select | n:1 | !:\v"},
        {lite, "select 1\v", "w:select | n:1"},
        // Strings: escapes in E'...' only, a continuation keeps them.
        {pg, "select E'\\'' ; x", "w:select | l:E'\\'' | s:; | w:x"},
        {pg, "select '\\'' ; x'", "w:select | l:'\\'' ; x'"},
        {pg, "select E'a'\n'\\'' , f(1) --'",
         "w:select | l:E'a'\n'\\'' | s:, | w:f | s:( | n:1 | s:)"},
        {pg, "select e'a' -- c\r '\\'' , f", "w:select | l:e'a' -- c\r '\\'' | s:, | w:f"},
        {pg, "select E'a' '\\'' , x'", "w:select | l:E'a' | l:'\\'' , x'"},
        {pg, "select E'a' /* c */\n'b'", "w:select | l:E'a' | l:'b'"},
        {pg, "select B'01', X'1F', N'x'", "w:select | l:B'01' | s:, | l:X'1F' | s:, | w:N | l:'x'"},
        {pg, "select E'open\\'", "w:select | !:E'open\\'"},
        // Unicode escapes in names and texts.
        {pg, "select U&\"set_config\" UESCAPE '!' (",
         "w:select | q:U&\"set_config\" | w:UESCAPE | l:'!' | s:("},
        {pg, "select u&'\\0027' ; x", "w:select | l:u&'\\0027' | s:; | w:x"},
        {pg, "select U& \"x\"", "w:select | w:U | s:& | q:\"x\""},
        {lite, "select U&\"x\"", "w:select | w:U | s:& | q:\"x\""},
        // Comments: PostgreSQL's nest and must close, its line comments end
        // at a carriage return too.
        {pg, "select 1 /* a /* b */ ; */ , 2", "w:select | n:1 | s:, | n:2"},
        {lite, "select 1 /* a /* b */ ; */ , 2", "w:select | n:1 | s:; | s:* | s:/ | s:, | n:2"},
        {pg, "select 1 /* a /* b */", "w:select | n:1 | !:/* a /* b */"},
        {lite, "select 1 /* a", "w:select | n:1"},
        {pg, "select 1 -- x\r; drop", "w:select | n:1 | s:; | w:drop"},
        {lite, "select 1 -- x\r; drop", "w:select | n:1"},
        // SQLite's quotes and parameters.
        {lite, "select [a;b], `a``b`, \"a\"\"b\", X'00'",
         "w:select | q:[a;b] | s:, | q:`a``b` | s:, | q:\"a\"\"b\" | s:, | l:X'00'"},
        {lite, "select $a(x') , f(1) --')", "w:select | p:$a(x') | s:, | w:f | s:( | n:1 | s:)"},
        {lite, "select :x, @y, #z, ?1, $a::b",
         "w:select | p::x | s:, | p:@y | s:, | p:#z | s:, | s:? | n:1 | s:, | p:$a::b"},
        {lite, "select $a(x y)", "w:select | !:$a(x | w:y | s:)"},
        {lite, "select 'open", "w:select | !:'open"},
        // Numbers, and a number run into a name.
        {lite, "select 1.5e3, .5, 1e, 0x1F, 1$",
         "w:select | n:1.5e3 | s:, | n:.5 | s:, | !:1e | "
         "s:, | n:0x1F | s:, | !:1$"},
        {pg, "select 1.5e3, .5, 1e, 0x1F",
         "w:select | n:1.5e3 | s:, | n:.5 | s:, | !:1e | s:, | "
         "!:0x1F"},
    };
    // Indexes the letters by the kind's integer value, so the kind enumeration must keep the order
    // word, number, literal, quoted name, parameter, symbol, unreadable. token.text cuts the token
    // from the text it was read from, so it must get that same string.
    const auto describe = [](const QString& sql, const QList<SqlScanner::Token>& tokens) {
        static const char kinds[] = "wnlqps!";
        QStringList parts;
        for (const auto& token : tokens)
            parts << QLatin1Char(kinds[int(token.kind)]) + QStringLiteral(":") +
                         token.text(sql).toString();
        return parts.join(QStringLiteral(" | ")).toStdString();
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(describe(sql, SqlScanner::tokens(sql, c.dialect)), c.tokens) << c.sql;
    }
    // Nothing after a NUL is read.
    const QString nul = QStringLiteral("select 1") + QChar(u'\0') + QStringLiteral("; drop");
    // "select 1" is 8 characters, so nul.mid(8) starts at the NUL. The NUL and everything after
    // it, "; drop" included, must form one unreadable token.
    EXPECT_EQ(describe(nul, SqlScanner::tokens(nul, lite)),
              (QStringLiteral("w:select | n:1 | !:") + nul.mid(8)).toStdString());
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
    // The upper bound is the prefix with its last character raised by one: 9 gives :, ~ gives
    // 0x7f, Z gives [, and the trailing blank of "1.2-3 " gives !. The prefix ends at the first %
    // or _, so 8__9% gives 8 to 9. A pattern without wildcards, such as 3, still gets 3 to 4.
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
        // The assertion ends the whole test at the first missing range, before range is
        // dereferenced below.
        ASSERT_TRUE(range.has_value()) << pattern.toStdString();
        EXPECT_EQ(range->lower, QString::fromUtf16(c.lower)) << pattern.toStdString();
        EXPECT_EQ(range->upper, QString::fromUtf16(c.upper)) << pattern.toStdString();
    }
}

// singleTable accepts only a plain select from one table. It returns the table as written, the
// qualifier that columns use (the alias if any, else the table), and where the select list starts.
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
        // Each accepted case begins with the six letters of select, so the list starts at index 6,
        // just past the keyword.
        EXPECT_EQ(select->listStart, 6) << sql;
    }
    // Rejected: several tables, joins, distinct, grouping, aggregates, unions, a subquery in from,
    // a statement other than select, and a select with no from.
    for (const char* sql : {"select * from A, B", "select * from A join B on A.x = B.x",
                            "select * from A inner join B on 1 = 1", "select distinct a from A",
                            "select a, count(*) from A group by a", "select sum(v) from A",
                            "select * from A union select * from B", "select * from (select 1)",
                            "update A set x = 1", "select 1"})
        EXPECT_FALSE(SelectStatement::singleTable(QString::fromLatin1(sql)).has_value()) << sql;
}

TEST(DriverErrors, RecognisesRefusedLogins)
{
    // A failed or missing password, an unknown role or a bad user or password count as refusals. A
    // missing database, a refused connection or a driver library that will not load do not.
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
    // A PWD value is masked whatever the key's case. A braced value ends at a lone closing brace,
    // with }} standing for one brace, so {a;b}}c} is the password a;b}c and is replaced whole,
    // braces included. The password is masked in plain text too.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"DSN=x;UID=u;PWD=hunter2;", "hunter2", "DSN=x;UID=u;PWD=****;"},
        {"DSN=x;PWD={a;b}}c};UID=u", "a;b}c", "DSN=x;PWD=****;UID=u"},
        {"DSN=x;UID=u;PWD={p;w}}7=}", "p;w}7=", "DSN=x;UID=u;PWD=****"},
        {"DSN=x;PWD={ab}}}", "ab}", "DSN=x;PWD=****"},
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
    // QuoteLiteral doubles each single quote and wraps the text in quotes; a null string gives the
    // empty literal ''.
    EXPECT_EQ(QuoteLiteral(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(QuoteLiteral(QString()), QStringLiteral("''"));
    // A null prints as nothing and numbers print without exponent (1e15 gives 16 digits). Negative
    // zero prints as 0, and a double gets enough digits to read back the same: 0.1 + 0.2 gives
    // 0.30000000000000004. Texts keep their blanks.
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
