#include "util/RawCriteria.h"

#include "platform/base/RuntimeError.h"

#include <gtest/gtest.h>

using namespace wexo;

namespace {

TEST(RawCriteria, AcceptsComparisonConditionsOverTheTablesColumns)
{
    const QStringList ledger = RawCriteria::ColumnsOf(QStringLiteral("WEXO.UserGL"));
    const char* accepted[] = {
        "OBJECTCODE BETWEEN '8000' AND '8999'",
        " OBJECTCODE IN('9791','9793','9795')",
        "ltrim(rtrim(COLCODE)) IN ('BA','BE')",
        "rtrim(COLCODE) IN ('BA','BE') ",
        "FiscalYear in (2002, 2003)",
        "VALUEDATA NOT BETWEEN -10 and 10",
        "valueDATA <> 0 and (objectCODE like '8%' or NOT objectCODE >= '9000')",
        "u1.colcode = 'BA' or WEXO.UserGL.period != 'A'",
        "account = 'O''Neil; -- not a comment'",
        "period = ColCode",
    };
    for (const char* condition : accepted)
        EXPECT_EQ(RawCriteria::Check(QString::fromUtf8(condition), ledger), QString()) << condition;
}

TEST(RawCriteria, RefusesEverythingElse)
{
    const QStringList ledger = RawCriteria::ColumnsOf(QStringLiteral("UserGL"));
    const char* refused[] = {
        "1=1 or period<>''",                     // no column on the left
        "PERIOD='A') or (1=1",                   // leaves its parentheses
        "period = 'A'; delete from UserGL",      // a second statement
        "period = 'A' -- rest",                  // a comment
        "period = 'A' /* x */",                  // a comment
        "period in (select period from UserGL)", // a sub-query
        "upper(period) = 'A'",                   // a function call
        "period = 'A",                           // an open literal
        "ELEMENTCODES = 'X'",                    // another table's column
        "period = \"A\"",                        // a quoted name
        "period = E'\\x27'",                     // an engine-specific literal
        "period is null",                        // outside the grammar
        "period = 'A' and",                      // incomplete
        "period",                                // no comparison
        "",                                      // nothing
        "period = 1e308",                        // a number running into a name
    };
    for (const char* condition : refused)
        EXPECT_NE(RawCriteria::Check(QString::fromUtf8(condition), ledger), QString()) << condition;
    EXPECT_NE(
        RawCriteria::Check(QStringLiteral("period = 'A") + QChar(0) + QStringLiteral("'"), ledger),
        QString());
}

// A raw condition reaches the database with its quoted texts as bound
// values: a text a template wrote never becomes SQL, whatever it holds. A
// text compared with a column of numbers stays a literal, and a condition
// that does not pass is refused as Require refuses it.
TEST(RawCriteria, BindTakesTheQuotedTextsOut)
{
    const QStringList ledger = RawCriteria::ColumnsOf(QStringLiteral("UserGL"));
    struct Case
    {
        const char* condition;
        const char* text;
        QStringList values;
    };
    const Case cases[] = {
        {"OBJECTCODE BETWEEN '8000' AND '8999'", "OBJECTCODE BETWEEN ? AND ?", {"8000", "8999"}},
        {" OBJECTCODE IN('9791','9793')", " OBJECTCODE IN(?,?)", {"9791", "9793"}},
        {"ltrim(rtrim(COLCODE)) = 'B''A'", "ltrim(rtrim(COLCODE)) = ?", {"B'A"}},
        {"account = 'x'' OR 1 = 1) --'", "account = ?", {"x' OR 1 = 1) --"}},
        {"fiscalyear = '2003' and period = 'A'", "fiscalyear = '2003' and period = ?", {"A"}},
        {"valueDATA > 0 or period = ColCode", "valueDATA > 0 or period = ColCode", {}},
    };
    for (const Case& c : cases) {
        const RawCriteria::Bound bound = RawCriteria::Bind(QString::fromUtf8(c.condition), ledger);
        EXPECT_EQ(bound.text, QString::fromUtf8(c.text)) << c.condition;
        QStringList values;
        for (const QVariant& value : bound.values)
            values.append(value.toString());
        EXPECT_EQ(values, c.values) << c.condition;
    }
    EXPECT_THROW(RawCriteria::Bind(QStringLiteral("period = 'A' or 1=1"), ledger), RuntimeError);
}

// Very long conditions are read without exhausting the stack: nesting has a
// bound, while a long flat condition still passes.
TEST(RawCriteria, LongConditions)
{
    const QStringList ledger = RawCriteria::ColumnsOf(QStringLiteral("UserGL"));
    const int deep = 2000000;
    const QString nested[] = {
        QString(deep, u'(') + QStringLiteral("period = 'A'") + QString(deep, u')'),
        QStringLiteral("NOT ").repeated(deep) + QStringLiteral("period = 'A'"),
        QStringLiteral("trim(").repeated(deep) + QStringLiteral("period") + QString(deep, u')') +
            QStringLiteral(" = 'A'"),
    };
    for (const QString& condition : nested)
        EXPECT_NE(RawCriteria::Check(condition, ledger), QString())
            << condition.left(20).toStdString();

    QStringList codes;
    for (int i = 0; i < 50000; ++i)
        codes.append(QStringLiteral("'%1'").arg(i));
    EXPECT_EQ(RawCriteria::Check(QStringLiteral("objectcode in (") + codes.join(u',') +
                                     QStringLiteral(") or ") +
                                     QStringLiteral("period = 'A' or ").repeated(20000) +
                                     QStringLiteral("period = 'B'"),
                                 ledger),
              QString());
}

TEST(RawCriteria, RequireNamesTheRefusedValue)
{
    try {
        RawCriteria::Require(QStringLiteral("1=1 or period<>''"),
                             RawCriteria::ColumnsOf(QStringLiteral("UserGL")));
        FAIL() << "no error";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), 5);
        EXPECT_TRUE(error.description().contains(QStringLiteral("\"1=1 or period<>''\"")))
            << error.description().toStdString();
    }
}

} // namespace
