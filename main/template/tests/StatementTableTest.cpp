// The statements a form author writes, run through the program on both
// engines: the guide's own statements and those of everyday forms, with the
// cells their "?" markers name holding whole numbers, decimals, figures
// formatted "0.00", codes, texts and nothing. Each gives the figure psql
// gives for the statement with its values written in (a number bare, a
// text quoted), and SQLite the same, as sqlite3 gives it with the values
// bound by their type; those figures were computed so on the test server
// and are asserted here.

#include "EngineFixture.h"
#include "db/tests/TestDatabase.h"
#include "platform/db/ReadBound.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/sheet/CellFormat.h"
#include "platform/ui/ScopedDialogScript.h"
#include "platform/ui/ScriptedDialogService.h"

#include <QStringList>

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::DatabaseFixture;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// A cell a directive binds to a marker: what is typed into it and its
// number format. An entry of nullptr names no cell.
struct Cell
{
    const char* entry = nullptr;
    const char* format = "General";
};

enum class Kind { LoadRows, LoadColumns, Execute, Select, List };

// One statement and what it gives: for a list of rows (LOADRS, CLOADRS, a
// selection list) the rows separated by "|" and their fields by ";"; for an
// EXECUTE what check reads after the save; for a SELECT the value of its
// column. pgRefusal, when given, is what PostgreSQL's refusal says instead
// (and that the value is not pasted into the statement it quotes);
// sqliteToo false leaves out SQLite, for the guide's statements that it
// gives for PostgreSQL alone.
struct Case
{
    Kind kind;
    const char* sql;
    Cell a;
    Cell b;
    const char* figure;
    const char* check = nullptr;
    const char* pgRefusal = nullptr;
    bool sqliteToo = true;
};

const char* const Amount8041 =
    "select valueDATA from WEXO.USERGL where account = '0100000000000008041'";
const char* const Amount6500 =
    "select valueDATA from WEXO.USERGL where account = '0165000000000002100'";
const char* const Preparer =
    "select valueDATA from WEXO.USERELEMENT where elementCODES = '01SUM.PREPARER'";
const char* const GuideAdjustment =
    "update WEXO.USERGL set valueDATA = valueDATA + coalesce(?, 0) where leaid = {LEA} and "
    "fiscalyear = {BudgetFY} and ColCode = 'BB' and account = '0100000000000008041'";
const char* const OverDecimal =
    "select count(*) from WEXO.USERGL where leaid = {LEA} and fiscalyear = {BudgetFY} and "
    "valuedata > coalesce(?, 0)";

const Case Cases[] = {
    // A decimal beside a whole number constant: PostgreSQL typed the value
    // integer and refused it.
    {Kind::LoadRows, OverDecimal, {"2118399.5"}, {}, "4"},
    {Kind::LoadRows, OverDecimal, {"2118399.5", "0.00"}, {}, "4"},
    {Kind::LoadRows, OverDecimal, {""}, {}, "9"},
    {Kind::LoadColumns,
     "select count(*) from WEXO.USERGL where leaid = {LEA} and fiscalyear = {BudgetFY} and "
     "valuedata > ? * 1000",
     {"2118.5"},
     {},
     "4"},
    // SQLite compared a text with a computed number as greater.
    {Kind::LoadRows,
     "select resourceCODE, sum(valuedata) from WEXO.USERGL where leaid = {LEA} and fiscalyear = "
     "{BudgetFY} group by resourceCODE having sum(valuedata) > ? order by resourceCODE",
     {"5000000"},
     {},
     "0000;6836650.25|3010;5100000|5310;5300000"},
    {Kind::LoadRows,
     "select count(*) from WEXO.USERGL where leaid = {LEA} and coalesce(valuedata, 0) >= ?",
     {"2500000"},
     {},
     "4"},
    {Kind::LoadColumns,
     "select count(*) from WEXO.USERGL where leaid = {LEA} and fiscalyear - 1 = ?",
     {"2002"},
     {},
     "9"},
    {Kind::LoadRows, "select case when ? > 1000 then 'big' else 'small' end", {"500"}, {}, "small"},
    {Kind::LoadRows,
     "select case when ? > 1000 then 'big' else 'small' end",
     {"1250.5"},
     {},
     "big"},
    {Kind::LoadRows, "select count(*) from WEXO.LEA where ? > 0", {"-5"}, {}, "0"},
    // Two values beside each other: PostgreSQL found no one operator.
    {Kind::LoadRows, "select ? + ?", {"1000"}, {"250"}, "1250"},
    // A number where a text belongs is read as a text.
    {Kind::LoadRows, "select length(?), upper(?)", {"8011"}, {"8011"}, "4;8011"},
    {Kind::LoadRows, "select coalesce(?, 'none')", {"5"}, {}, "5"},
    {Kind::LoadRows, "select coalesce(?, 'none')", {""}, {}, "none"},
    {Kind::LoadRows, "select case when ? > 0 then ? else 'none' end", {"5"}, {"7"}, "7"},
    // Whole numbers divide and multiply as whole numbers, as in psql.
    {Kind::LoadRows, "select ? / 4, ? / 4.0", {"10"}, {"10"}, "2;2.5"},
    {Kind::LoadRows, "select ? * 12.0", {"200000000"}, {}, "2400000000"},
    // Whole numbers are 64 bits on both: PostgreSQL's integer stopped at
    // 2,147,483,647 where SQLite went on.
    {Kind::LoadRows,
     "select ? * 12, ? * 1000",
     {"200000000"},
     {"3000000"},
     "2400000000;3000000000"},
    // Codes: a text column compares a code typed in a cell, as a number or
    // as a text, and a code its format writes with leading zeros, byte by
    // byte.
    {Kind::LoadRows, "select count(*) from WEXO.LEA where CCode = ?", {"12"}, {}, "4"},
    {Kind::LoadRows, "select count(*) from WEXO.LEA where CCode = ?", {"12", "@"}, {}, "4"},
    {Kind::LoadRows, "select count(*) from WEXO.USERGL where fundCODE = ?", {"1", "00"}, {}, "7"},
    {Kind::LoadRows, "select count(*) from WEXO.USERGL where fundCODE = ?", {"01"}, {}, "7"},
    {Kind::LoadRows, "select count(*) from WEXO.USERGL where fundCODE = ?", {"1"}, {}, "0"},
    {Kind::LoadRows, "select count(*) from WEXO.USERGL where objectCODE = ?", {"8011"}, {}, "2"},
    {Kind::LoadRows,
     "select count(*) from WEXO.USERGL where resourceCODE in (?, ?)",
     {"3010"},
     {"0000"},
     "6"},
    {Kind::LoadRows,
     "select count(*) from WEXO.USERGL where valuedata between ? and ?",
     {"100000"},
     {"2500000.5"},
     "4"},
    {Kind::LoadRows, "select count(*) from WEXO.USERGL where account like ?", {"0165%"}, {}, "2"},
    // A pattern the statement builds: SQLite runs it, PostgreSQL refuses
    // it and says what runs on both.
    {Kind::LoadRows,
     "select count(*) from WEXO.USERGL where account like ? || '%'",
     {"0165"},
     {},
     "2",
     nullptr,
     "Put the whole pattern in the cell (0165% for the codes that begin with 0165) and write "
     "LIKE ?, which runs on both databases"},
    // The guide's lists of rows.
    {Kind::LoadRows,
     "select LEAID, Name from WEXO.LEA where CCode = {County} order by LEAID",
     {},
     {},
     "12100;Marrow County Office of Education|12345;Brightwater Unified School District|"
     "12346;Fernhollow Elementary School District|12347;Kestrel Valley High School District"},
    {Kind::LoadRows,
     "select LEAID, Name from WEXO.LEA where CCode = ?",
     {"31"},
     {},
     "31100;Quillan County Office of Education|31410;Larkmoor Union Elementary School "
     "District|31420;Sedgewick Valley Administrative Agency"},
    // Selection lists bind their placeholders as the directives do.
    {Kind::List,
     "select LEAID, Name from WEXO.LEA where CCode = {County} order by LEAID",
     {},
     {},
     "12100;Marrow County Office of Education|12345;Brightwater Unified School District|"
     "12346;Fernhollow Elementary School District|12347;Kestrel Valley High School District"},
    {Kind::List,
     "select LEAID, LEAType from WEXO.LEA where CCode = '{County}' and LEAID <> '{LEA}' "
     "order by LEAID",
     {},
     {},
     "12100;C|12346;D|12347;D"},
    {Kind::List,
     "select count(*) from WEXO.USERGL where fiscalyear = {BudgetFY} and leaid = {LEA}",
     {},
     {},
     "9"},
    // The guide's EXECUTE with a decimal, a whole number, a figure formatted
    // "0.00" (sent as "1250.00", an integer to PostgreSQL), a text and
    // nothing.
    {Kind::Execute, GuideAdjustment, {"1250.5"}, {}, "2119650", Amount8041},
    {Kind::Execute, GuideAdjustment, {"1250"}, {}, "2119649.5", Amount8041},
    {Kind::Execute, GuideAdjustment, {"1250", "0.00"}, {}, "2119649.5", Amount8041},
    {Kind::Execute, GuideAdjustment, {"1250", "#,##0.00"}, {}, "2119649.5", Amount8041},
    {Kind::Execute, GuideAdjustment, {"1250", "@"}, {}, "2119649.5", Amount8041},
    {Kind::Execute, GuideAdjustment, {""}, {}, "2118399.5", Amount8041},
    {Kind::Execute,
     "update WEXO.USERGL set valueDATA = ? * 12 where account = '0165000000000002100'",
     {"100.5"},
     {},
     "1206",
     Amount6500},
    {Kind::Execute,
     "update WEXO.USERGL set valueDATA = ? + ? where account = '0165000000000002100'",
     {"1000"},
     {"250"},
     "1250",
     Amount6500},
    // SQLite wrote nothing, and said nothing.
    {Kind::Execute,
     "update WEXO.USERGL set valueDATA = valueDATA + 1 where leaid = {LEA} and "
     "coalesce(valueDATA, 0) >= ?",
     {"3000000"},
     {},
     "17746952.5",
     "select sum(valueDATA) from WEXO.USERGL"},
    {Kind::Execute,
     "update WEXO.USERELEMENT set valueDATA = ? where leaid = ? and elementCODES = "
     "'01SUM.PREPARER'",
     {"Pat O'Neil"},
     {"12345"},
     "Pat O'Neil",
     Preparer},
    {Kind::Execute,
     "update WEXO.USERELEMENT set valueDATA = ? where leaid = {LEA} and elementCODES = "
     "'01SUM.PREPARER'",
     {"2500.75"},
     {},
     "2500.75",
     Preparer},
    {Kind::Execute,
     "update WEXO.USERELEMENT set valueDATA = ? where leaid = {LEA} and elementCODES = "
     "'01SUM.PREPARER'",
     {"1250", "0.00"},
     {},
     "1250",
     Preparer},
    {Kind::Execute,
     "delete from WEXO.USERELEMENT where leaid = {LEA} and elementCODES like 'HM.%' and "
     "valueDATA = '0'",
     {},
     {},
     "1",
     "select count(*) from WEXO.USERELEMENT where elementCODES like 'HM.%'"},
    {Kind::Execute,
     "insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, elementCODES, "
     "valueDATA) values ({LEA}, {BudgetFY}, 'BS1', 'BB', ?, ?)",
     {"NEW.CODE"},
     {"=0.1+0.2"},
     "0.3",
     "select valueDATA from WEXO.USERELEMENT where elementCODES = 'NEW.CODE'"},
    // The guide's other statements.
    {Kind::Select, "select Name, CCode from WEXO.LEA", {}, {}, "12", "CCode"},
    {Kind::Select, "select {BudgetFY} - 1 as y", {}, {}, "2002", "y"},
    {Kind::Select,
     "select count(*) as n from WEXO.USERELEMENT as e where not exists (select 1 from "
     "WEXO.USERELEMENT as s where '01SUM.' || s.elementCODES = e.elementCODES)",
     {},
     {},
     "5",
     "n"},
    {Kind::Select,
     "select count(*) as n from WEXO.LEA where leaid not in (select leaid from WEXO.USERGL "
     "where fiscalyear = {BudgetFY})",
     {},
     {},
     "8",
     "n"},
    {Kind::Select,
     "select round(100.0 * sum(valueDATA) / nullif(sum(valueDATA), 0), 2) as r from "
     "WEXO.USERGL",
     {},
     {},
     "100",
     "r"},
    {Kind::Select, "select count(*) as n from WEXO.LEA where Name like 'B%'", {}, {}, "1", "n"},
    {Kind::Select, "select count(*) as n from WEXO.LEA where Name like '{LEA}'", {}, {}, "0", "n"},
    {Kind::Select,
     "select Name || '-' || LEAType as t from WEXO.LEA where LEAID = {LEA}",
     {},
     {},
     "Brightwater Unified School District-D",
     "t"},
    {Kind::Select,
     "select length(x.t) as n from (select s.t || s.t as t from (select repeat('x', 32767) as "
     "t) as s) as x",
     {},
     {},
     "65534",
     "n",
     nullptr,
     false},
};

class StatementTable : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        if (IsSkipped())
            return;
        engine->LoadAppValues();
        fill();
    }

    // The figures of the data set: nine ledger lines of LEA 12345 in 2003
    // and five element values.
    void fill()
    {
        database->execute(database->sql(QStringLiteral("delete from WEXO.USERGL")));
        database->execute(database->sql(QStringLiteral("delete from WEXO.USERELEMENT")));
        const char* lines[][4] = {
            {"01", "0000", "8011", "3200000.00"}, {"01", "0000", "8041", "2118399.50"},
            {"01", "0000", "1100", "1500000.25"}, {"01", "3010", "1100", "2500000.00"},
            {"01", "3010", "2100", "2600000.00"}, {"01", "6500", "1100", "412300.25"},
            {"01", "6500", "2100", "98000.00"},   {"13", "0000", "8011", "18250.50"},
            {"13", "5310", "4700", "5300000.00"},
        };
        for (const auto& line : lines)
            addGL(QString::fromLatin1(line[0]), QString::fromLatin1(line[1]),
                  QString::fromLatin1(line[2]), QString::fromLatin1(line[3]));
        const char* elements[][2] = {{"ADA.P2.TOTAL", "4125.37"},
                                     {"ENROLLMENT", "4380"},
                                     {"01SUM.PREPARER", "old"},
                                     {"HM.AMT1", "0"},
                                     {"HM.AMT2", "150"}};
        for (const auto& element : elements)
            addElement(QString::fromLatin1(element[0]), QString::fromLatin1(element[1]));
    }

    QString owned(const char* sql) const
    {
        return QString::fromUtf8(sql).replace(QStringLiteral("WEXO."), state.DBOwner);
    }

    // A fresh sheet: the block group's counter in C2 and its base in C3
    // (rows or columns from 11), the cells A and B in B4 and C4.
    void prepareSheet(const Case& c)
    {
        for (int row = sheet().lastRow(); row >= 1; --row) {
            for (int col = sheet().lastCol(); col >= 1; --col)
                sheet().clearCell(row, col);
        }
        put(2, 3, QStringLiteral("0"));
        put(3, 3, QStringLiteral("10"));
        book.defineName(QStringLiteral("Found"), QStringLiteral("\"x;C2;C3;5;N;2;1\""));
        for (const auto& [cell, col] : {std::pair{c.a, 2}, std::pair{c.b, 3}}) {
            if (!cell.entry)
                continue;
            sheet::CellFormat format = sheet().format(4, col);
            format.numberFormat = QString::fromLatin1(cell.format);
            sheet().setFormat(4, col, format);
            put(4, col, QString::fromUtf8(cell.entry));
        }
    }

    // The cells' parts of the directive: row and column of A, then of B.
    static QString cellParts(const Case& c)
    {
        QString parts;
        if (c.a.entry)
            parts += QStringLiteral(",4,2");
        if (c.b.entry)
            parts += QStringLiteral(",4,3");
        return parts;
    }

    // The fields of the records a list loaded: rows from 11 (fields across
    // from column B), or columns from K (fields down from row 3).
    QString loaded(bool columns, int fields)
    {
        QStringList records;
        const int count = int(sheet().number(2, 3));
        for (int k = 0; k < count; ++k) {
            QStringList values;
            for (int f = 0; f < fields; ++f)
                values << (columns ? shown(3 + f, 11 + k) : shown(11 + k, 2 + f));
            records << values.join(u';');
        }
        return records.join(u'|');
    }

    QString listed(const QString& sql)
    {
        db::Recordset rows;
        if (!engine->openQuery(rows, sql, {}, QStringLiteral("GetRecordset"),
                               db::ReadBound::templateRows()))
            return QStringLiteral("(failed)");
        QStringList records;
        if (rows.RecordCount() > 0)
            rows.MoveFirst();
        for (; !rows.Eof(); rows.MoveNext()) {
            QStringList values;
            for (int k = 0; k < rows.FieldCount(); ++k)
                values << db::ValueText(rows.Value(k));
            records << values.join(u';');
        }
        return records.join(u'|');
    }

    // What the statement gives, run as the program runs it.
    QString run(const Case& c)
    {
        fill();
        prepareSheet(c);
        const QString sql = owned(c.sql);
        const QString quoted = u'"' + sql + u'"';
        const int fields = int(QString::fromUtf8(c.figure).section(u'|', 0, 0).count(u';')) + 1;
        switch (c.kind) {
        case Kind::LoadRows:
        case Kind::LoadColumns: {
            const bool columns = c.kind == Kind::LoadColumns;
            put(3, 2,
                QStringLiteral("[I,,%1,%2,Found%3]")
                    .arg(columns ? QStringLiteral("CLOADRS") : QStringLiteral("LOADRS"), quoted,
                         QStringLiteral(",") + cellParts(c)));
            engine->ScanSheet(1, 1);
            return loaded(columns, fields);
        }
        case Kind::Execute: {
            put(2, 2, QStringLiteral("[W,,EXECUTE,%1%2]").arg(quoted, cellParts(c)));
            book.setModified(true);
            if (!engine->SaveBook())
                return QStringLiteral("(failed)");
            return db::ValueText(db->GetValue(owned(c.check)));
        }
        case Kind::Select:
            return engine->GetParsedValue(
                QStringLiteral("R,,SELECT,%1,%2").arg(quoted, QString::fromLatin1(c.check)));
        case Kind::List:
            return listed(sql);
        }
        return {};
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, StatementTable, ::testing::ValuesIn(db::test::allEngines()),
                         wexo::tmpl::test::engineTestName);

// Fields, amounts and values compared as figures where both read as numbers
// (PostgreSQL gives 2119650.0000 where SQLite gives 2119650), else as texts.
bool sameFigure(const QString& actual, const QString& expected)
{
    const QStringList got = actual.split(u'|');
    const QStringList want = expected.split(u'|');
    if (got.size() != want.size())
        return false;
    for (qsizetype r = 0; r < got.size(); ++r) {
        const QStringList gotFields = got[r].split(u';');
        const QStringList wantFields = want[r].split(u';');
        if (gotFields.size() != wantFields.size())
            return false;
        for (qsizetype f = 0; f < gotFields.size(); ++f) {
            bool gotNumber = false;
            bool wantNumber = false;
            const double g = gotFields[f].toDouble(&gotNumber);
            const double w = wantFields[f].toDouble(&wantNumber);
            if (gotNumber && wantNumber ? g != w : gotFields[f] != wantFields[f])
                return false;
        }
    }
    return true;
}

TEST_P(StatementTable, EachGivesPsqlsFigureOnBothEngines)
{
    const bool postgres = GetParam() == db::test::TestEngine::PostgreSQL;
    for (const Case& c : Cases) {
        SCOPED_TRACE(QStringLiteral("%1 with %2 (%3), %4 (%5)")
                         .arg(QString::fromUtf8(c.sql),
                              c.a.entry ? QString::fromUtf8(c.a.entry) : QStringLiteral("-"),
                              QString::fromLatin1(c.a.format),
                              c.b.entry ? QString::fromUtf8(c.b.entry) : QStringLiteral("-"),
                              QString::fromLatin1(c.b.format))
                         .toStdString());
        if (!postgres && !c.sqliteToo)
            continue;
        ScopedDialogScript dialogs;
        if (postgres && c.pgRefusal) {
            dialogs->expectMessage(TextMatch::any(),
                                   TextMatch::contains(QString::fromUtf8(c.pgRefusal)));
            run(c);
            dialogs.verify();
            // The refusal quotes the statement as written, never with the
            // cell's value pasted into it.
            const QString shown = dialogs->shown().value(0).text;
            EXPECT_TRUE(shown.contains(QStringLiteral("like ? || '%'")) &&
                        !shown.contains(QStringLiteral("'0165'")))
                << shown.toStdString();
            continue;
        }
        const QString figure = run(c);
        dialogs.verify();
        EXPECT_TRUE(sameFigure(figure, QString::fromUtf8(c.figure)))
            << figure.toStdString() << " where psql gives " << c.figure;
    }
}

} // namespace
