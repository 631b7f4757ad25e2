// Every form of SQL the system relies on, run on every engine against the
// same sample rows.
#include "EngineTest.h"
#include "Recordset.h"

namespace wexo::db::test {
namespace {

struct SqlForm
{
    // Becomes the test-name suffix after the engine's name and the printed parameter, so it must
    // be unique in the table and hold only letters, digits and underscores.
    const char* name;
    const char* sql;      // "{P}" stands for the owner prefix
    // A null value is expected as the text NULL, as in sum_of_no_rows_is_null and
    // null_reads_as_null.
    const char* expected; // rows joined by ";", values by ","; "" for no row
};

// The cases share one set of sample rows. USERGL holds 7 rows, 6 of them in fiscal year 2003. 6
// rows have the period BS1 once trimmed but only 5 untrimmed, so one stored period carries blanks.
// A having with no group by treats the whole table as one group: 7 > 5 gives the single row 7,
// while 7 > 100 gives no row. Changing a sample row means rechecking the expected texts here.
const SqlForm queries[] = {
    {"ltrim_rtrim_condition", "select count(*) from {P}USERGL where ltrim(rtrim(period)) = 'BS1'",
     "6"},
    {"ltrim_rtrim_value",
     "select ltrim(rtrim(period)) as p from {P}USERGL where account = '0100000000000008012'",
     "BS1"},
    {"untrimmed_condition_misses_blanks", "select count(*) from {P}USERGL where period = 'BS1'",
     "5"},
    {"like_percent", "select account from {P}USERGL where account like '13%'",
     "130000000000000979Z"},
    {"like_underscore",
     "select objectcode from {P}USERGL where objectcode like '979_' order by objectcode",
     "9790;979Z"},
    {"like_is_case_sensitive", "select count(*) from {P}USERGL where objectcode like '979z'", "0"},
    {"exact_sum_with_aliases",
     "select sum(valuedata) as total, count(*) as n from {P}USERGL where leaid = '01234' and "
     "fiscalyear = 2003 and objectcode like '801%'",
     "0,3"},
    {"sum_keeps_four_decimals",
     "select sum(valuedata) as total from {P}USERGL where leaid = '01234'", "5.5499"},
    {"sum_of_no_rows_is_null", "select sum(valuedata) as total from {P}USERGL where 1 = 0", "NULL"},
    {"group_by_order_by_desc",
     "select fundcode, count(*) as n from {P}USERGL group by fundcode order by fundcode desc",
     "13,1;01,6"},
    {"having_with_group_by_keeps_boundaries",
     "select objectcode, sum(valuedata) as total from {P}USERGL group by objectcode having "
     "sum(valuedata) not between -10 and 10 order by objectcode",
     "8011,100.1;9790,-10.0001"},
    {"having_compares_exact_sum_with_zero",
     "select leaid from {P}USERGL where objectcode like '801%' and leaid = '01234' group by "
     "leaid having sum(valuedata) <> 0",
     ""},
    {"having_without_group_by", "select count(*) as n from {P}USERGL having count(*) > 5", "7"},
    {"having_without_group_by_no_row", "select count(*) as n from {P}USERGL having count(*) > 100",
     ""},
    {"in_list", "select leaid from {P}LEA where leatype in ('C', 'J') order by leaid",
     "05678;09999"},
    {"between_on_texts",
     "select objectcode from {P}USERGL where objectcode between '8000' and '8999' and leaid = "
     "'01234' order by objectcode",
     "8011;8012;8013"},
    {"between_on_texts_with_letters",
     "select objectcode from {P}USERGL where objectcode between '9790' and '9799'", "9790"},
    {"exists_with_correlation_names",
     "select L.leaid from {P}LEA L where exists (select * from {P}USERGL G where G.leaid = "
     "L.leaid and G.period = 'I1') order by L.leaid",
     "05678"},
    {"not_exists_with_correlation_names",
     "select LEA.leaid from {P}LEA LEA where not exists (select * from {P}USERGL USERGL where "
     "USERGL.leaid = LEA.leaid) order by LEA.leaid desc",
     "09999;07777"},
    {"fiscal_year_bare_number", "select count(*) from {P}USERGL where fiscalyear = 2003", "6"},
    {"fiscal_year_quoted_text", "select count(*) from {P}USERGL where fiscalyear = '2003'", "6"},
    {"fiscal_year_quoted_with_blank", "select count(*) from {P}USERGL where fiscalyear = ' 2003'",
     "6"},
    {"fiscal_year_empty_text_selects_nothing",
     "select count(*) from {P}USERGL G where G.fiscalyear = '' or G.fiscalyear = '  '", "0"},
    {"fiscal_year_reads_as_number", "select fiscalyear from {P}USERGL where colcode = 'BE'",
     "2002"},
    {"null_reads_as_null", "select name, leatype from {P}LEA where leaid = '07777'", "NULL,D"},
    {"bare_table_name", "select count(*) from USERGL", "7"},
    {"prefixed_column_reference", "select count({P}USERGL.account) from {P}USERGL", "7"},
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing parameter is printed
// as the form's name rather than as the raw bytes of the struct.
void PrintTo(const SqlForm& form, std::ostream* out)
{
    *out << form.name;
}

class SqlFormsTest : public EngineTest,
                     public ::testing::WithParamInterface<std::tuple<TestEngine, SqlForm>>
{
};

// Builds the shape rows() returns, a list of rows of texts: "13,1;01,6" gives [[13, 1], [01, 6]].
// No expected value can hold a comma or semicolon, since both are taken as separators.
QList<QStringList> expectedRows(const char* expected)
{
    QList<QStringList> result;
    const QString text = QString::fromLatin1(expected);
    // Without this return, splitting the empty text would give one row with one empty value, so a
    // query that must select nothing would be expected to return a row.
    if (text.isEmpty())
        return result;
    for (const QString& row : text.split(u';'))
        result.append(row.split(u','));
    return result;
}

TEST_P(SqlFormsTest, SelectsTheSameRows)
{
    const auto& [engine, form] = GetParam();
    open(engine);
    // open reports trouble through GoogleTest's skip or fatal-failure state rather than a return
    // value, so the test stops here instead of querying an engine that did not open.
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_EQ(rows(QString::fromLatin1(form.sql)), expectedRows(form.expected)) << form.sql;
}

// Combine makes the cross product of engines and forms, and the naming lambda joins engine and
// form name, so a duplicated form name would give two tests one name.
INSTANTIATE_TEST_SUITE_P(Engines, SqlFormsTest,
                         ::testing::Combine(::testing::ValuesIn(allEngines()),
                                            ::testing::ValuesIn(queries)),
                         [](const auto& info) {
                             return engineName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

class SqlStatementsTest : public EngineTest, public ::testing::WithParamInterface<TestEngine>
{
protected:
    void SetUp() override { open(GetParam()); }
    // Runs one statement through db->sql's adaptation and returns its row count. On failure it
    // records the first error's description and returns -99, which no expected count, nor the -1
    // of a query, can equal.
    int execute(const QString& sql)
    {
        const auto affected = connection->Execute(db->sql(sql));
        EXPECT_TRUE(affected.has_value())
            << sql.toStdString() << ": " << connection->Errors().value(0).description.toStdString();
        return affected.value_or(-99);
    }
};

TEST_P(SqlStatementsTest, ReportRowsAffected)
{
    // Order matters: the first delete of fiscal year 2002 removes its one row, so the repeat must
    // report 0. The update compares fiscalyear with the text '2003' and matches 5 rows.
    const std::pair<const char*, int> statements[] = {
        {"insert into {P}LEA (leaid, name, leatype) values ('04444', 'Delta', 'D')", 1},
        {"update {P}USERGL set importflag = 'E' where leaid = '01234' and fiscalyear = '2003' "
         "and ltrim(rtrim(period)) = 'BS1'",
         5},
        {"update {P}USERGL set importflag = 'E' where leaid = 'nobody'", 0},
        {"delete from {P}USERGL where fiscalyear = 2002", 1},
        {"delete from {P}USERGL where fiscalyear = 2002", 0},
        {"insert into {P}USERGL (leaid, fiscalyear, period, colcode, account, valuedata) values "
         "('01234', ' 2004', 'A', 'BA', '0100000000000008011', '12.3456')",
         1},
    };
    for (const auto& [sql, affected] : statements)
        EXPECT_EQ(execute(QString::fromLatin1(sql)), affected) << sql;
    // The row inserted from the texts ' 2004' and '12.3456' must read back as the number 2004,
    // blank gone, with all four decimals kept.
    EXPECT_EQ(rows(QStringLiteral("select fiscalyear, valuedata from {P}USERGL where period = "
                                  "'A'")),
              expectedRows("2004,12.3456"));
}

// A statement returning rows reports -1 from Execute, distinct from 0 affected rows.
TEST_P(SqlStatementsTest, QueryThroughExecuteReportsNoRowCount)
{
    EXPECT_EQ(execute(QStringLiteral("select * from {P}LEA")), -1);
}

TEST_P(SqlStatementsTest, CreateAndDropView)
{
    // The result goes unchecked here; execute still records any failure through its own
    // EXPECT_TRUE.
    execute(QStringLiteral("CREATE VIEW {P}FORMDATA AS SELECT * FROM {P}USERGL WHERE COLCODE = "
                           "'IO' AND fiscalyear = '2003'"));
    EXPECT_EQ(rows(QStringLiteral("select leaid from {P}FORMDATA")), expectedRows("05678"));
    execute(QStringLiteral("DROP VIEW {P}FORMDATA"));
    // Once the view is dropped, a query on it must fail, so Execute yields no value.
    EXPECT_FALSE(connection->Execute(db->sql(QStringLiteral("select * from {P}FORMDATA"))));
}

TEST_P(SqlStatementsTest, PrefixedAndBareNamesAreOneTable)
{
    connection->BeginTrans();
    execute(QStringLiteral("insert into {P}LEA (leaid, name) values ('03333', 'Epsilon')"));
    EXPECT_EQ(rows(QStringLiteral("select name from LEA where leaid = '03333'")),
              expectedRows("Epsilon"));
    execute(QStringLiteral("update LEA set name = 'Zeta' where leaid = '03333'"));
    EXPECT_EQ(rows(QStringLiteral("select name from {P}LEA where leaid = '03333'")),
              expectedRows("Zeta"));
    // The rollback must undo both the insert and the update made through the bare name, so the
    // count ends at 0.
    connection->RollbackTrans();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from {P}LEA where leaid = '03333'")),
              expectedRows("0"));
}

TEST_P(SqlStatementsTest, BoundParametersAreValuesNotText)
{
    // The value holds a quote, a statement separator, a delete and a comment marker; bound as a
    // parameter it must be stored exactly as it is.
    const QString hostile = QStringLiteral("x'); delete from LEA; --");
    const auto affected = connection->Execute(
        db->sql(QStringLiteral("insert into {P}LEA (leaid, name) values (?, ?)")),
        {QStringLiteral("06666"), hostile});
    ASSERT_EQ(affected, 1);
    // The count of 5 includes the new row with the sample rows, so the delete inside the value
    // never ran.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from {P}LEA")), expectedRows("5"));
    Recordset recordset;
    ASSERT_TRUE(recordset.Open(db->sql(QStringLiteral("select name from {P}LEA where leaid = ?")),
                               connection, CursorType::ForwardOnly, LockType::ReadOnly,
                               {QStringLiteral("06666")}));
    EXPECT_EQ(recordset.Value(0).toString(), hostile);
}

INSTANTIATE_TEST_SUITE_P(Engines, SqlStatementsTest, ::testing::ValuesIn(allEngines()),
                         [](const auto& info) { return engineName(info.param); });

} // namespace
} // namespace wexo::db::test
