/*
 * Checks MakeList, which reads one column of a recordset from its current row to the end and
 * writes the values as a parenthesised, comma-separated list of quoted literals. Each test opens a
 * fresh SQLite file in a temporary folder holding four rows, one with a quote in its text and one
 * with a null code.
 */
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "util/WexoUtilities.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wexo;

namespace {

class MakeListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_connection = db::Connection::Create();
        ASSERT_TRUE(m_connection->OpenSqliteFile(m_dir.filePath("list.sqlite"), true));
        ASSERT_TRUE(m_connection->Execute("create table F (pos integer, code text)"));
        ASSERT_TRUE(m_connection->Execute(
            "insert into F values (1, '01'), (2, 'O''Brien'), (3, null), (4, '10')"));
    }

    std::unique_ptr<db::Recordset> open(const QString& where)
    {
        auto rs = std::make_unique<db::Recordset>();
        // Ordering by pos fixes the order of the values, which every expected list depends on.
        EXPECT_TRUE(rs->Open("select pos, code from F " + where + " order by pos", m_connection));
        return rs;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<db::Connection> m_connection;
};

} // namespace

TEST_F(MakeListTest, EmptyRecordsetGivesEmptyText)
{
    auto rs = open("where pos > 9");
    EXPECT_EQ(WexoUtilities::MakeList(*rs, "code"), QString());
}

TEST_F(MakeListTest, OneRowKeepsItsText)
{
    auto rs = open("where pos = 1");
    // The column name matches regardless of letter case, and the call leaves the recordset at its
    // end.
    EXPECT_EQ(WexoUtilities::MakeList(*rs, "CODE"), QStringLiteral("('01')"));
    EXPECT_TRUE(rs->Eof());
}

TEST_F(MakeListTest, RowsFromTheCurrentOneQuotedAsLiterals)
{
    auto rs = open(QString());
    // Stepping past row 1 shows the list starts at the current row; the null code of row 3 comes
    // out as an empty literal.
    rs->MoveNext();
    // A quote in a value is doubled, so the list stays a list of literals.
    EXPECT_EQ(WexoUtilities::MakeList(*rs, "code"), QStringLiteral("('O''Brien','','10')"));
    EXPECT_TRUE(rs->Eof());
}

TEST_F(MakeListTest, ColumnByPosition)
{
    auto rs = open("where pos in (1, 4)");
    // Column 0 is pos, so the numbers come out quoted as text too.
    EXPECT_EQ(WexoUtilities::MakeList(*rs, 0), QStringLiteral("('1','4')"));
}

TEST_F(MakeListTest, UnknownColumnFails)
{
    auto rs = open(QString());
    EXPECT_THROW(WexoUtilities::MakeList(*rs, "nothing"), RuntimeError);
}
