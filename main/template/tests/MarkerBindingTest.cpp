#include "EngineFixture.h"
#include "main/template/MarkerValue.h"
#include "main/template/PostgresQuotedMarkers.h"
#include "platform/sheet/CellFormat.h"

#include <QVariant>

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::BookFixture;

namespace {

using MarkerValues = BookFixture;

// A cell gives its marker what it holds: a number whatever format shows it,
// a code or a text as the text it shows, nothing as NULL.
TEST_F(MarkerValues, ACellGivesWhatItHolds)
{
    const struct
    {
        const char* entry;
        const char* format;
        QVariant value;
    } cases[] = {
        {"1250", "General", qlonglong(1250)},
        {"1250", "0.00", qlonglong(1250)},
        {"1250.5", "#,##0.00", 1250.5},
        {"-5", "General", qlonglong(-5)},
        {"5%", "0%", 0.05},
        {"$1,950.50", "$#,##0.00", 1950.5},
        {"=0.1+0.2", "General", 0.3},
        {"=1/3", "0.00", 0.333333333333333},
        {"12", "General", qlonglong(12)},
        // Codes and texts: as they show.
        {"0165", "General", QStringLiteral("0165")},
        {"165", "0000", QStringLiteral("0165")},
        {"0", "00", QStringLiteral("00")},
        {"12", "@", QStringLiteral("12")},
        {"Pat O'Neil", "General", QStringLiteral("Pat O'Neil")},
        {"=\"a\"&\"b\"", "General", QStringLiteral("ab")},
        {"TRUE", "General", QStringLiteral("TRUE")},
        {"=1/0", "General", QStringLiteral("#DIV/0!")},
        // Nothing: NULL.
        {"", "General", QVariant()},
        {"=\"\"", "General", QVariant()},
    };
    int row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        sheet::CellFormat format = sheet().format(row, 1);
        format.numberFormat = QString::fromLatin1(c.format);
        sheet().setFormat(row, 1, format);
        put(row, 1, QString::fromUtf8(c.entry));
        const QVariant value = MarkerValue::ofCell(sheet(), row, 1);
        EXPECT_EQ(value.typeId(), c.value.typeId()) << value.typeName();
        if (c.value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(value.toDouble(), c.value.toDouble());
        else
            EXPECT_EQ(value, c.value) << value.toString().toStdString();
        ++row;
    }
}

// Where PostgreSQL gives a quoted number the type of what stands beside it,
// as SQLite reads a number compared with a column or where a text belongs;
// elsewhere a number stays one.
TEST(PostgresQuotedMarkers, WhereTheServerTypesAValueByWhatStandsBesideIt)
{
    const struct
    {
        const char* sql;
        QList<bool> quoted;
    } cases[] = {
        {"select 1 from t where CCode = ? and ? <> leaid", {true, true}},
        {"select 1 from t where valuedata > coalesce(?, 0) and valuedata > ? * 1000",
         {false, false}},
        {"select ? + ?", {false, false}},
        {"select case when ? > 1000 then 1 end from t where ? > 0", {false, false}},
        {"select 1 from t where fund in (?, '01') and v between ? and ? and ? in (a, b)",
         {true, true, true, true}},
        {"select 1 from t where account like ? || '%' and Name ilike ? and x like ? escape '!'",
         {false, true, true}},
        {"select 1 from t where c similar to ? and d ~ ?", {true, true}},
        {"select case fund when ? then 1 end, nullif(a, ?), a is distinct from ? from t",
         {true, true, true}},
        {"select 1 from t where x::text = ? and ? = (select y from u) and ? in (select z from "
         "u) and a collate \"C\" = ?",
         {true, true, true, true}},
        {"update t set v = ? * 12, w = ? where k = ? and upper(n) = ?",
         {false, false, true, false}},
        {"insert into t (a, b) values (?, ?)", {false, false}},
        // Where a text belongs: a text function's text, a text beside it.
        {"select length(?), upper(?), substr(?, ?, 2), repeat(?, ?), to_char(?, ?), abs(?)",
         {true, true, true, false, true, false, false, true, false}},
        {"select strpos(?, 'x'), replace(?, 'a', ?), position(? in Name), trim(both ? from n)",
         {true, true, true, true, true}},
        {"select coalesce(?, 0), coalesce(?, 'none'), coalesce(name, ?), greatest(?, 1)",
         {false, true, true, false}},
        {"select case when x then ? else 0 end, case when x then ? else 'none' end, case when x "
         "then ? when y then n end",
         {false, true, true}},
        // Not read: none compared.
        {"select from where ? = a", {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(PostgresQuotedMarkers::of(QString::fromLatin1(c.sql)), c.quoted);
    }
}

} // namespace
