#include "EngineFixture.h"
#include "main/template/TemplateSql.h"
#include "platform/base/RuntimeError.h"
#include "platform/ui/ScopedDialogScript.h"

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::DatabaseFixture;
using wexo::ui::ScopedDialogScript;

namespace {

class GetParsedValue : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        if (IsSkipped())
            return;
        addGL(QStringLiteral("01"), QStringLiteral("0000"), QStringLiteral("8011"),
              QStringLiteral("1500000.25"));
        addGL(QStringLiteral("01"), QStringLiteral("0000"), QStringLiteral("8590"),
              QStringLiteral("250.50"));
        addGL(QStringLiteral("11"), QStringLiteral("0000"), QStringLiteral("8011"),
              QStringLiteral("99"));
        addElement(QStringLiteral("01CS.ENROLLMENT"), QStringLiteral("4200"));
    }

    // The number of the RuntimeError a call fails with, 0 when it does not.
    int failure(const QString& call)
    {
        try {
            engine->GetParsedValue(call);
        } catch (const RuntimeError& error) {
            return error.number();
        }
        return 0;
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, GetParsedValue, ::testing::ValuesIn(db::test::allEngines()),
                         wexo::tmpl::test::engineTestName);

// A query or (beginning "u") an EXECUTE statement on PostgreSQL's rules:
// refused with a description that holds refusal, or passed where refusal
// is empty.
void expectPostgresCheck(const QString& sql, const QString& refusal)
{
    SCOPED_TRACE(sql.left(160).toStdString());
    try {
        if (sql.startsWith(u'u'))
            TemplateSql::checkStatement(sql, QStringLiteral("WEXO."),
                                        db::SqlScanner::Dialect::PostgreSQL);
        else
            TemplateSql::checkQuery(sql, QStringLiteral("WEXO."),
                                    db::SqlScanner::Dialect::PostgreSQL);
        EXPECT_TRUE(refusal.isEmpty()) << "passed";
    } catch (const RuntimeError& error) {
        EXPECT_FALSE(refusal.isEmpty()) << error.description().left(600).toStdString();
        EXPECT_TRUE(error.description().contains(refusal))
            << error.description().left(600).toStdString();
    }
}

TEST_P(GetParsedValue, Keywords)
{
    struct Case
    {
        const char* call;
        const char* value;
    };
    const Case cases[] = {
        // Empty LEA and period are the current ones; an empty year finds nothing.
        {"R,,USEL,01CS.ENROLLMENT,2003,BB", "4200"},
        {"R,,USELU,01CS.ENROLLMENT,2003,BB,12345,BS1", "4200"},
        {"R,,USEL,01CS.ENROLLMENT,,BB", ""},
        {"R,,USEL,01CS.ENROLLMENT,2003,BB,12100", ""},
        // Ledger: object, function, goal, project year, resource, fund, then the key.
        {"R,,USGL,8011,,,,,01,2003,BB", "1500000.25"},
        {"R,,USGLU,8011,,,,,01,2003,BB", "1500000.25"},
        {"R,,USSUMM,,,,,,01,2003,BB", "1500250.75"},
        {"R,,USSUMM,80%,,,,,,2003,BB", "1500099.25"},
        {"R,,USSUMM,,,,,,05,2003,BB", "0"},
        {"R,,GETGL,,,,,,01,2003,BB,,,COUNT,1,", "2"},
        {"R,,GETGL,8590,,,,,01,2003,BB,,,objectCODE,0,WEXO.UserGL", "8590"},
        // A raw criterion that is a plain comparison is accepted.
        {"R,,USSUMM,OBJECTCODE >= '8500',,,,,01,2003,BB", "250.5"},
        {"R,,STEL,ADA.P2.TOTAL,2001,BA,12345,A", "4125.37"},
        {"R,,STSUMM,,,,,,01,2001,BA", "0"},
        {"R,,LEA,12345,Name", "Brightwater Unified School District"},
        {"R,,VALID,D,FU,01,0000,Name", "General Fund"},
        {"R,,SELECT,\"select Name, CCode from WEXO.LEA where LEAID = '12100'\",CCode", "12"},
        // Unknown and lower-case keywords give "" without a query.
        {"R,,usel,01CS.ENROLLMENT,2003,BB", ""},
        {"R,,NOSUCH,1", ""},
    };
    for (const Case& c : cases) {
        const QString call =
            QString::fromUtf8(c.call).replace(QStringLiteral("WEXO."), state.DBOwner);
        const QString value = engine->GetParsedValue(call);
        const QString expected = QString::fromUtf8(c.value);
        // Amounts compare as numbers: the engines give them different scales.
        bool numeric = false, expectedNumeric = false;
        const double number = value.toDouble(&numeric);
        const double expectedNumber = expected.toDouble(&expectedNumeric);
        if (numeric && expectedNumeric)
            EXPECT_DOUBLE_EQ(number, expectedNumber) << c.call;
        else
            EXPECT_EQ(value, expected) << c.call;
    }
}

TEST_P(GetParsedValue, NoQueryForAnUnknownKeyword)
{
    db->setDBConnection(nullptr);
    EXPECT_EQ(engine->GetParsedValue(QStringLiteral("R,,usel,X,2003,BB")), QString());
    EXPECT_NE(failure(QStringLiteral("R,,USEL,X,2003,BB")), 0);
}

TEST_P(GetParsedValue, Refusals)
{
    const auto count = [&](const char* table) {
        return database
            ->value(database->sql(QStringLiteral("select count(*) from WEXO.") +
                                  QString::fromUtf8(table)))
            .toInt();
    };
    const int leas = count("LEA");
    const int ledger = count("USERGL");
    struct Case
    {
        const char* call;
        int error;
    };
    const Case cases[] = {
        // Statements that write, and two statements.
        {"R,,SELECT,\"insert into WEXO.LEA (LEAID, Name) values ('99999', 'X')\",1",
         TemplateSql::Refused},
        {"R,,SELECT,\"update WEXO.LEA set Name = 'X'\",1", TemplateSql::Refused},
        {"R,,SELECT,\"delete from WEXO.LEA\",1", TemplateSql::Refused},
        {"R,,SELECT,\"drop table WEXO.LEA\",1", TemplateSql::Refused},
        {"R,,SELECT,\"select 1 from WEXO.LEA; delete from WEXO.LEA\",1", TemplateSql::Refused},
        {"R,,SELECT,select 1 from WEXO.LEA -- comment,1", TemplateSql::Refused},
        {"R,,SELECT,\"select * into x from WEXO.LEA\",1", TemplateSql::Refused},
        // Tables other than the ledger and element tables.
        {"R,,GETGL,,,,,,01,2003,BB,,,COUNT,1,WEXO.LEA", TemplateSql::Refused},
        {"R,,GETELEMENT,X,2003,BB,,,valueDATA,WEXO.TRCLOG", TemplateSql::Refused},
        // Raw criteria that are no plain comparison: the readers refuse them.
        {"R,,USSUMM,,,,,,01,2003,COLCODE = 'BB'; delete from WEXO.USERGL", 5},
        {"R,,USSUMM,OBJECTCODE in (select objectCODE from WEXO.STATEGL),,,,,01,2003,BB", 5},
        {"R,,USEL,ELEMENTCODES like 'A%' or 1=1,2003,BB", 5},
    };
    for (const Case& c : cases) {
        const QString text =
            QString::fromUtf8(c.call).replace(QStringLiteral("WEXO."), state.DBOwner);
        EXPECT_EQ(failure(text), c.error) << c.call;
    }
    EXPECT_EQ(count("LEA"), leas);
    EXPECT_EQ(count("USERGL"), ledger);
    // A value that names no column is compared as it stands: no row, no refusal.
    EXPECT_EQ(engine->GetParsedValue(
                  QStringLiteral("R,,USSUMM,,,,,,01,2003,\"BB') or 1=1; delete from USERGL; --\"")),
              QStringLiteral("0"));
}

// The checks read a statement by the quoting rules of the engine it runs
// on: PostgreSQL's dollar quotes and escape strings cannot hide a second
// statement, and no template calls a function that acts outside its
// transaction or on the session, however the name is written.
TEST(TemplateSqlChecks, QueriesAndStatementsByEachEnginesRules)
{
    using Dialect = db::SqlScanner::Dialect;
    struct Case
    {
        const char* sql;
        bool query; // else an EXECUTE statement
        bool refused;
    };
    const Case both[] = {
        {"select sum(valueDATA) as n from WEXO.USERGL where fundCODE = ?", true, false},
        {"select count(*) as n from WEXO.LEA where pg_advisory_lock(1) is not null", true, true},
        {"select pg_catalog.pg_try_advisory_lock(1) as n", true, true},
        {"select \"pg_advisory_lock\"(1) as n", true, true},
        {"select U&\"\\0070g_advisory_lock\"(1) as n", true, true},
        {"select lo_from_bytea(0, 'x') as n", true, true},
        {"select set_config('search_path', 'public', false) as n", true, true},
        {"select dblink_exec('x', 'y') as n", true, true},
        {"select load_extension('x') as n", true, true},
        {"select query_to_xml('select pg_advisory_lock(1)', true, false, '') as n", true, true},
        {"select pg_catalog.query_to_xml_and_xmlschema('select 1', true, false, '') as n", true,
         true},
        {"select \"cursor_to_xml\"('c', 1, true, false, '') as n", true, true},
        {"select ts_stat('select to_tsvector(''x'')') as n", true, true},
        {"select ts_rewrite('a'::tsquery, 'select 1') as n", true, true},
        {"update WEXO.USERGL set importflag = left(query_to_xmlschema('select 1', true, false, "
         "'')::text, 1)",
         false, true},
        {"select * into x from WEXO.LEA", true, true},
        {"update WEXO.USERELEMENT set valueDATA = ? where elementCODES = ?", false, false},
        {"insert into WEXO.USERGL (leaid, account) values (?, ?)", false, false},
        {"delete from USERELEMENT where elementCODES = ?", false, false},
        {"drop table WEXO.FORMDEPENDENCY", false, true},
        {"ATTACH DATABASE 'x.db' AS x", false, true},
        {"PRAGMA writable_schema = 1", false, true},
        {"set search_path to public", false, true},
        {"commit", false, true},
        {"create table WEXO.T (a integer)", false, true},
        {"delete from WEXO.LEA", false, true},
        {"update WEXO.TRCLOG set CurrentSeverity = 'P'", false, true},
        {"update OTHER.USERGL set valueDATA = 0", false, true},
        {"with d as (delete from WEXO.LEA) update WEXO.USERGL set valueDATA = 0", false, true},
        {"update WEXO.USERGL set valueDATA = 0; drop table WEXO.LEA", false, true},
        {"update WEXO.USERGL set importflag = set_config('search_path', 'public', false)", false,
         true},
        {"delete from WEXO.USERGL -- all of it", false, true},
        // A parenthesis closed that the text did not open would close what
        // the engine or its guard puts around the statement.
        {"update WEXO.USERGL set valueDATA = valueDATA where false returning 1), hf2 as (delete "
         "from WEXO.USERELEMENT where leaid = '12346' and elementCODES = 'HF.DOS'",
         false, true},
        {"select 1 as n) as q, (select 2 as m", true, true},
        {"select (1 as n", true, true},
        {"delete from WEXO.USERGL where leaid in (select leaid from WEXO.LEA", false, true},
        {"select ((1) + (2)) as n", true, false},
        // The sample kit's statements.
        {"select count(*) as agencies from WEXO.LEA where LEAType = 'D'", true, false},
        {"select Form, Description from WEXO.FORM order by Form", true, false},
        {"select LEAID, Name, LEAType from WEXO.LEA where CCode = ? order by LEAID", true, false},
        {"update WEXO.USERELEMENT set valueDATA = ? where leaid = ? and fiscalyear = ? and "
         "ColCode = 'BB' and period = ? and elementCODES = '01SUM.PREPARER' and nullif(?, '') "
         "not in (select valueDATA from WEXO.USERELEMENT where leaid = ? and fiscalyear = ? and "
         "ColCode = 'BB' and period = ? and elementCODES = '01ENT.PREPARER')",
         false, false},
        {"select Name as \"Ñame\", 1.5e3 as n from WEXO.LEA", true, false},
        // replace is on both engines' lists: a query may call it.
        {"select replace(valueDATA, ',', '') as n from WEXO.USERELEMENT", true, false},
        {"select REPLACE (Name, '\"', '\"\"') as n from WEXO.LEA", true, false},
        // A call with something between the name and its parenthesis.
        {"select set_config\n\t('role', 'wexo', true) as n", true, true},
        {"select pg_catalog . \"set_config\" ('role', 'wexo', true) as n", true, true},
        {"select U&\"set_config\" UESCAPE '!' ('role', 'wexo', true) as n", true, true},
        {"select u&\"query_to_xml\" uescape '#' ('select 1', true, false, '') as n", true, true},
        {"update WEXO.USERGL set importflag = U&\"lo_import\" UESCAPE '!' ('x')", false, true},
        // Text the engine would not read to its end.
        {"select 'open as n", true, true},
        {"select \"open as n", true, true},
        {"select 1 as n\x7f", true, true},
        {"select 1 as n from WEXO.LEA where \x01 1 = 1", true, true},
        {"select 1x as n", true, true},
    };
    // SQLite's own forms, which PostgreSQL's parser refuses.
    const Case sqlite[] = {
        {"insert or replace into WEXO.UserElement (leaid) values (?)", false, false},
    };
    const Case postgres[] = {
        {"SELECT $$[$$ ; DELETE FROM WEXO.LEA ; SELECT $$]$$", true, true},
        {"SELECT $q$[$q$ ; DELETE FROM WEXO.LEA ; SELECT $q$]$q$", true, true},
        {"SELECT E'\\'' ; DELETE FROM WEXO.LEA ; SELECT ''", true, true},
        {"SELECT E'\\\\' ; DELETE FROM WEXO.LEA", true, true},
        {"SELECT 1 /* a /* nested */ ; DELETE FROM WEXO.LEA */", true, true},
        {"SELECT $t$it's; here$t$ as n from WEXO.LEA", true, false},
        {"UPDATE WEXO.USERGL SET importflag = $$x$$ ; DROP TABLE WEXO.LEA", false, true},
        {"UPDATE ONLY WEXO.USERGL SET importflag = 'E'", false, false},
        // A dollar-quote tag may hold any name character, past ASCII too.
        {"select $€$'$€$; commit; update WEXO.LEA set name = 'MULTI' where leaid = '12346'", true,
         true},
        {"update WEXO.USERGL set importflag = $€$'$€$; commit; update WEXO.LEA set name = "
         "'MULTI' where leaid = '12346'",
         false, true},
        {"select $ñ_1$'$ñ_1$ as n; delete from WEXO.LEA", true, true},
        {"select $€$x$€$ as n from WEXO.LEA", true, false},
        // A tag right after a number or a blank that PostgreSQL reads as a
        // name character.
        {"select 1$a$ as n, $a$, pg_advisory_lock(1)", true, true},
        {"select 1 as x\u00a0$a$, pg_advisory_lock(1) as y, $a$", true, true},
        {"select $1x as n", true, true},
        // A text that goes on in the next quote keeps its escapes.
        {"select E'a'\n'\\'' as n, set_config('role', 'wexo', true) as m --'", true, true},
        {"select E'a'   -- note\n  '\\'' as n, pg_advisory_lock(1) as m --'", true, true},
        {"select E'it\\'s' as n, 'a'\n'b' as m, U&'d\\0061t\\+000061' as k", true, false},
        // A function named with escapes, which only the server decodes.
        {"select U&\"!0073et_config\" UESCAPE '!' ('role', 'wexo', true) as n", true, true},
        // Only the functions on the list are called, their names read as the
        // server reads them (case, quotes, escapes, blanks), and qualified by
        // pg_catalog alone; what only looks like a call is no call.
        {"select pg_catalog.pg_read_file('/etc/hostname') as n", true, true},
        {"select \"PG_SLEEP\"(1) as n", true, true},
        {"select U&\"\\0070g_sleep\"(1) as n", true, true},
        {"select pg_logical_emit_message(false, 'x', 'y') as n", true, true},
        {"select generate_series(1, 3) as n", true, true},
        {"select hf_write() as n", true, true},
        {"select WEXO.hf_write() as n", true, true},
        {"select pg_catalog.WEXO.lower(Name) as n from WEXO.LEA", true, true},
        {"select \"LOWER\"(Name) as n from WEXO.LEA", true, true},
        {"select U&\"\\006cower\" UESCAPE 'a' (Name) as n from WEXO.LEA", true, true},
        {"select U&\"\\d800ower\"(Name) as n from WEXO.LEA", true, true},
        {"select * from WEXO.USERGL, dblink('x', 'y') as (a text)", true, true},
        {"select 1 as n from WEXO.LEA where Name like 'a' and join(1) = 1", true, true},
        {"with q as (select 1 as k) select pg_sleep(1) as n from q", true, true},
        {"update WEXO.USERGL set importflag = lo_import('/etc/hostname')::text", false, true},
        {"select UPPER (Name) as n, pg_catalog . \"lower\" (Name) as m, U&\"\\006cower\"(Name) "
         "as k, U&\"!006cower\" UESCAPE '!' (Name) as j from WEXO.LEA",
         true, false},
        {"select count(*) as n from (with r(i) as (select 1), s (j) as materialized (select 2) "
         "select i from r, s) as q",
         true, false},
        {"select max(i) as n from (with recursive r(i) as (select 1 union all select i + 1 from r "
         "where i < 3) select i from r) as q",
         true, false},
        {"select cast(valueDATA as numeric(12, 2)) as n, valueDATA::numeric(12, 2) as m, "
         "valueDATA::pg_catalog.numeric(12, 2) as k, ''::character varying(3) as j from "
         "WEXO.USERGL",
         true, false},
        {"select sum(valueDATA) filter (where valueDATA > 0) over (partition by leaid) as n from "
         "WEXO.USERGL",
         true, false},
        {"select a.n from (select 1 as n) as a(n) join (select 1 as m) as b on (a.n = b.m) left "
         "join (select 1 as k) c on true",
         true, false},
        {"select coalesce(nullif(Name, ''), 'x') as n from WEXO.LEA where exists (select 1) and "
         "LEAID in (select LEAID from WEXO.LEA)",
         true, false},
        {"insert into WEXO.USERGL(leaid, account) values (?, ?) on conflict (leaid) do nothing",
         false, false},
        {"update WEXO.USERGL set importflag = pg_catalog.upper(importflag)", false, false},
        // The argument that makes a call work in proportion to the product
        // of two texts' lengths is a short constant; a text is built to a
        // length the statement gives of at most 32,767 characters.
        {"select strpos(repeat('a',10000000), 'b'||repeat('a',30000)) as n", true, true},
        {"select length(btrim(repeat('a',1000000), repeat('b',50000)||'a')) as n", true, true},
        {"select (repeat('a',1000000) like '%'||repeat('a',100000)||'b') as n", true, true},
        {"update WEXO.USERGL set valueDATA = valueDATA where length(btrim(repeat('a',1000000), "
         "repeat('b',50000)||'a')) = 0",
         false, true},
        {"select 1 as n from WEXO.LEA where Name like '%' || Name", true, true},
        {"select 1 as n from WEXO.LEA where Name like 'a' || Name", true, true},
        {"select 1 as n from WEXO.LEA where Name not ilike (Name)", true, true},
        {"select 1 as n from WEXO.LEA where Name not similar to Name", true, true},
        {"select 1 as n from WEXO.LEA where Name like any (array[Name])", true, true},
        {"select 1 as n from WEXO.LEA where Name ~~ Name", true, true},
        {"select 1 as n from WEXO.LEA where Name!~~*Name", true, true},
        {"select 1 as n from WEXO.LEA where Name ~ Name", true, true},
        {"select like(Name, Name) as n from WEXO.LEA", true, true},
        {"select substring(Name similar Name escape '#') as n from WEXO.LEA", true, true},
        {"select strpos(Name, Name) as n from WEXO.LEA", true, true},
        {"select position(Name in Name) as n from WEXO.LEA", true, true},
        {"select pg_catalog.position(Name, Name) as n from WEXO.LEA", true, true},
        {"select trim(both Name from Name) as n from WEXO.LEA", true, true},
        {"select trim(Name, Name) as n from WEXO.LEA", true, true},
        {"select trim(from Name, Name) as n from WEXO.LEA", true, true},
        {"select ltrim(Name, 'a' || Name) as n, rtrim(Name) as m from WEXO.LEA", true, true},
        {"select rtrim(Name, Name) as n from WEXO.LEA", true, true},
        {"select replace(Name, Name, 'x') as n from WEXO.LEA", true, true},
        {"select replace(Name, 'x', Name) as n from WEXO.LEA", true, true},
        {"select repeat('ab', 20000) as n", true, true},
        {"select repeat(Name, 2) as n from WEXO.LEA", true, true},
        {"select repeat('a', 100 * 1000) as n", true, true},
        {"update WEXO.USERELEMENT set valueDATA = repeat('x', 40000)", false, true},
        {"select ''::char(40000) as n, cast('' as character(1000000)) as m", true, true},
        {"select B'1'::bit(100000)::text as n", true, true},
        {"select 1 as n from WEXO.LEA where Name like 'A%' and Name not like '%.X' escape '#' "
         "and Name ilike 'b%' and Name like ('b%') and Name similar to 'c' and (Name ~ '^d') = "
         "true and Name !~~* "
         "E'e\\\\'::text",
         true, false},
        {"select strpos(Name, 'x') as n, position('y' in Name) as m, btrim(Name) as k, trim(both "
         "'x' from Name) as j, trim(leading from Name) as i, ltrim(Name, $$x$$) as h, repeat('-', "
         "10) as g, ''::char(10) as f, replace(Name, 'a', '') as e, trim(leading from Name, 'x') "
         "as d "
         "from WEXO.LEA",
         true, false},
        // An operator is a function the server calls without a name, and a
        // cast or a typed constant calls the type's input: only those on
        // the lists are reached, however they are written.
        {"select (array[1] && array[2])::int as n", true, true},
        {"select ('[1]'::jsonb @> '[1]'::jsonb)::int as n", true, true},
        {"select path '((0,0),(1,1))' <-> path '((0,0))' as n", true, true},
        {"select ('[1]'::pg_catalog.jsonb @@ '$[*] == 1') as n", true, true},
        {"select length(Name::xml::text) as n from WEXO.LEA", true, true},
        {"select length(cast(Name as \"xml\")::text) as n from WEXO.LEA", true, true},
        {"select length(xml '<a/>'::text) as n", true, true},
        {"select 1 as n where 1 operator(pg_catalog.=) 1", true, true},
        {"select '{1}'::int[] as n", true, true},
        {"select 5 # 3 as n, |/ 4.0 as m", true, true},
        {"select @ -1 as n", true, true},
        {"select 1 as n from WEXO.LEA where Name::tsvector @@ 'a'::tsquery", true, true},
        {"update WEXO.USERGL set valueDATA = 0 where array[valueDATA] && array[0::numeric]", false,
         true},
        {"select ('{1,2}'::int[] <@ '{1}'::int[])::int as n", true, true},
        {"select ('1.2.3.4'::inet << '1.2.3.0/24'::inet)::int as n", true, true},
        {"select box '((0,0),(1,1))' && box '((0,0),(2,2))' as n", true, true},
        {"select '{\"a\": 1}'::json as n", true, true},
        {"select xmlparse(content Name) as n from WEXO.LEA", true, true},
        {"select count(*) as n from WEXO.LEA where position('x' in lower(Name || Name)) > 0", true,
         true},
        {"select length(lower(repeat('ab', 16000)) || upper(repeat('cd', 16000))) as n, "
         "to_char(1, repeat('9', 30000)) as m, 9::numeric ^ 131000 as k",
         true, false},
        {"select date '2020-01-01' as n, interval '1 day' as m, timestamp with time zone "
         "'2020-01-01' as k, 2 <-1 as j, -(3 + 4) * 5 / 6 % 7 ^ 2 as i, 'a' <> 'b' as h, 1 != 2 "
         "as g, 1 >= 0 and 1 <= 2 as f, x::double precision as e, x::character varying(3) as d, "
         "cast(x as timestamp(0) without time zone) as c from (select 1 as x) as q",
         true, false},
        // A value the statement builds without bound is refused where a call
        // could then work on it: a short pattern over a long text is a long
        // call.
        {"select count(*) as n from (select string_agg(Name, ',') as t from WEXO.LEA) as s", true,
         true},
        {"select array(select Name from WEXO.LEA) as n", true, true},
        {"select count(*) as n from WEXO.LEA where Name || Name like '%a%'", true, true},
        {"select strpos(t::text, 'a') as n from WEXO.LEA as t", true, true},
        {"select replace(cast(t as varchar), 'a', 'b') as n from WEXO.LEA as t", true, true},
        {"select trim(both 'x' from quote_literal(t)) as n from WEXO.LEA as t", true, true},
        {"select max(length(s)) as n from (with recursive r(s) as (select 'a' union all select s "
         "|| s from r where length(s) < 100) select s from r) as q",
         true, true},
        {"select max(length(s)) as n from (with recursive r(s) as (select 'a' union all select "
         "replace(s, 'a', 'aa') from r where length(s) < 100) select s from r) as q",
         true, true},
        {"select count(*) as n from (with recursive r(i, t) as (select 1, 'x' union select i + "
         "1, t from r where i < 3) select i from r) as q",
         true, true},
        {"select replace(replace(Name, 'a', 'aaaaaaaaaa'), 'a', 'aaaaaaaaaa') as n from WEXO.LEA",
         true, true},
        {"select array[Name]::text like 'A%' as n from WEXO.LEA", true, true},
        {"update WEXO.USERGL set importflag = 'x' where account || fundCODE like '%1%'", false,
         true},
        {"select n from (with a0 as (select repeat('x', 32767) as s), a1 as (select s || s as s "
         "from a0), a2 "
         "as (select s || s as s from a1), a3 as (select s || s as s from a2), a4 as (select s "
         "|| s as s from a3), a5 as (select s || s as s from a4), a6 as (select s || s as s from "
         "a5), a7 as (select s || s as s from a6), a8 as (select s || s as s from a7), a9 as "
         "(select s || s as s from a8), a10 as (select s || s as s from a9), a11 as (select s || "
         "s as s from a10) select length(s) as n from a11) as q",
         true, true},
        {"select Name || '-' || LEAType as n, array[Name] = array['x'] as m from WEXO.LEA", true,
         false},
        {"select replace(Name, '''', '''''') as n from WEXO.LEA", true, false},
        {"select Name like 'A%' as m, 1::text as k, cast(2 as text) as j from WEXO.LEA", true,
         false},
        // PostgreSQL reads row.f as the call f(row): the functions that take
        // a row are checked as calls when reached so.
        {"select t.to_json as n from WEXO.LEA t", true, true},
        {"select t.row_to_json as n from WEXO.LEA as t", true, true},
        {"select (t).concat as n from WEXO.LEA t", true, true},
        {"select t.\"num_nonnulls\" as n from WEXO.LEA t", true, true},
        {"select t . pg_column_size as n from WEXO.LEA t", true, true},
        {"select t.U&\"\\006Ason_build_array\" as n from WEXO.LEA t", true, true},
        {"update WEXO.USERGL as g set importflag = g.to_jsonb::text", false, true},
        {"select t.count as n from WEXO.LEA t", true, true},
        {"select t.Name as m, LEA.Name as n from WEXO.LEA t, WEXO.LEA", true, false},
        // A whole row is one name holding all its columns, and a row of rows
        // doubles at each level: the count knows columns, constants, "?"
        // values and the results of calls, nothing else.
        {"select s2 as d1, s2 as d2 from (select s1 as d1, s1 as d2 from (select repeat('x', "
         "32767) as c1) as s1) as s2",
         true, true},
        {"select length(s2::text) as v from (select 1 as a) as s2", true, true},
        {"select length(t::text) as n from WEXO.LEA as t", true, true},
        {"select count(t.*) as n from WEXO.LEA t", true, true},
        {"select length(t.*::text) as n from WEXO.LEA t", true, true},
        {"select (Name, LEAType) as n from WEXO.LEA", true, true},
        {"select row(Name) as n from WEXO.LEA", true, true},
        {"select count(*) as n from WEXO.LEA where (Name, LEAType) = ('a', 'b')", true, true},
        {"select count(*) as n from WEXO.LEA where (Name, LEAType) in (select Name, LEAType from "
         "WEXO.LEA)",
         true, true},
        {"select count(*) as n from WEXO.LEA where Name in (('a', 'b'))", true, true},
        {"select n from (with w as (select Name from WEXO.LEA) select count(w) as n from w) as q",
         true, true},
        {"select count(*) as n from WEXO.LEA as a, lateral (select a as r) as b", true, true},
        {"select length(q::text) as n from (select Name from WEXO.LEA union all select Name from "
         "WEXO.LEA) as q",
         true, true},
        {"select count(*) as n from WEXO.LEA as a join WEXO.LEA as b on a = b", true, true},
        {"select array[(1, 2)] = array[(1, 2)] as n", true, true},
        {"select '(1,x)'::WEXO.LEA as n", true, true},
        {"select cast(null as record) as n", true, true},
        {"select Form, Description from WEXO.FORM order by Form", true, false},
        {"update WEXO.USERGL as g set importflag = left(g::text, 1)", false, true},
        {"select max(v) as n from (with recursive r(i, x) as (select 1, (repeat('x', 32767), 0) "
         "union all select r.i + 1, (r.x, r.x) from r where r.i < 15) select r.i as v from r "
         "where r.x is not null) as q",
         true, true},
        // What a recursive query carries from one row to the next keeps its
        // width: nothing that may lengthen it.
        {"select max(i) as n from (with recursive r(i, x) as (select 1, array['x'] union all "
         "select i + 1, array[x, x] from r where i < 20) select i from r) as q",
         true, true},
        {"select max(i) as n from (with recursive r(i, x) as (select 1, 'x''' union all select i "
         "+ 1, quote_literal(x) from r where i < 20) select i from r) as q",
         true, true},
        {"select max(i) as n from (with recursive r(i, x) as (select 1, 'Day' union all select i "
         "+ 1, to_char(now(), x) from r where i < 20) select i from r) as q",
         true, true},
        {"select max(i) as n from (with recursive r(i, x) as (select 1, ? union all select i + 1, "
         "upper(x) from r where i < 20) select i from r) as q",
         true, false},
        {"select max(i) as n from (with recursive r(i, x) as (select 1, 'x' union all select i + "
         "1, to_char(i, '999') from r where i < 20) select i from r) as q",
         true, false},
        // Parentheses that group, list or call, and a column of a row.
        {"select (a.n + 1) * 2 as n from (select count(*) as n from WEXO.LEA) as a", true, false},
        {"select count(*) as n from WEXO.LEA as l where LEAType in ('a', 'b') and exists (select "
         "1 from WEXO.LEA as b where b.Name = l.Name)",
         true, false},
        {"select s.*, coalesce(s.Name, 'x') as m from WEXO.LEA as s", true, false},
        {"select round(cast(v.a as numeric(10, 2)), 1) as n from (values (1, 2), (3, 4)) as v(a, "
         "b)",
         true, false},
        {"select sum(a) over (partition by b, c order by a) as n from (values (1, 2, 3)) as v(a, "
         "b, c)",
         true, false},
        {"select a.Name as n from WEXO.LEA as a join WEXO.LEA as b using (Name, LEAType)", true,
         false},
        {"select distinct on (Name, LEAType) Name as n from WEXO.LEA", true, false},
        {"select substring(Name from 1) as n, extract(year from now()) as m from WEXO.LEA", true,
         false},
        {"select x.n from (select Name as n from WEXO.LEA) as x where x.n is distinct from 'a'",
         true, false},
        {"select count(*) as n from WEXO.LEA where LEAType = any (array['a', 'b'])", true, false},
        {"select (array['a', 'b'])[1] as n, LEA.Name as m from WEXO.LEA", true, false},
        {"insert into WEXO.USERGL (leaid, account) values (?, ?), (?, ?)", false, false},
        // Read as the server's parser reads them: attribute notation
        // (name.f is f(name) where f is no column of name), names written
        // with escapes or as keywords, aliases inside nested joins and set
        // operations, the catalog, texts longer than a cell from to_char.
        {"select s.quote_literal as n from (select 1 as a) as s", true, true},
        {"select max(i) as n from (with recursive r(i, t) as (select 1, 'x' union all select "
         "r.i + 1, r.quote_literal from r where r.i < 9) select i from r) as q",
         true, true},
        {"select \"S\".\"row_to_json\" as n from (select 1 as a) as \"S\"", true, true},
        {"select U&\"!0073\" UESCAPE '!'.hash_record as n from (select 1 as a) as s", true, true},
        {"select length(U&\"s\"::text) as n from (select 1 as a) as s", true, true},
        {"select length(s::text) as n from (select 1 as a) as U&\"\\0073\"", true, true},
        {"select rows as n from (select last as d from (select first as d from (select 1 as a) "
         "as first) as last) as rows",
         true, true},
        {"select lag(first) over () as n from (select 1 as a) as first", true, true},
        {"select count(distinct last) as n from (select 1 as a) as last", true, true},
        {"select count(*) as n from (select 1 as a) as nulls group by nulls", true, true},
        {"select length(s3::text) as n from ((select 1 as a) as s3 cross join (select 1 as o3) as "
         "t3)",
         true, true},
        {"select length(j::text) as n from ((select 1 as a) as i join ((select 2 as b) as j "
         "cross join (select 3 as c) as k) on true)",
         true, true},
        {"select count(*) as n from (select a from (select 1 as a) as u union all (select u from "
         "(select 2 as a) as u except select 1)) as q",
         true, true},
        {"select count(*) as n from WEXO.LEA as l, lateral lower(l.Name) as f, lateral (select "
         "l) as m",
         true, true},
        {"select sum(1) over w as n from (select 1 as a) as s window w as (partition by s)", true,
         true},
        {"select count(*) as n from (select 1 as a, 2 as b) as g group by grouping sets ((g.a), "
         "(g))",
         true, true},
        {"select length(v::text) as n from (values (1, 'a')) as v(n, t)", true, true},
        {"select length(lea::text) as n from (with lea as (select 1 as a) select * from lea) as "
         "lea",
         true, true},
        {"select (s).a as n from (select 1 as a) as s", true, true},
        {"select count(*) as n from pg_stat_activity", true, true},
        {"select rolname as n from pg_catalog.pg_roles", true, true},
        {"select count(*) as n from information_schema.tables", true, true},
        {"select l.LEAID as n from WEXO.LEA as l join pg_catalog.pg_authid as a on true", true,
         true},
        {"select current_user as n", true, true},
        {"select to_char(1, repeat('RN', 16383)) as n", true, true},
        {"select to_char(now(), repeat('J', 32767)) as n", true, true},
        {"select to_char(now(), Name) as n from WEXO.LEA", true, true},
        {"select x as n from (with a1 as not materialized (select 1 as x) select x from a1) as q",
         true, true},
        {"update WEXO.USERELEMENT set (valueDATA, ColCode) = ('a', 'b')", false, true},
        {"update WEXO.USERELEMENT as e set valueDATA = e.quote_literal", false, true},
        {"update WEXO.USERELEMENT set valueDATA = (select rolname from pg_roles limit 1)", false,
         true},
        {"select to_char(1, repeat('9', 30000)) as n, to_char(now(), 'FMDay, DD Month YYYY') as "
         "m, first.a as k from (select 1 as a) as first",
         true, false},
        // Quotes and comments left open, a character PostgreSQL does not read.
        {"select $a$ open as n", true, true},
        {"select 1 /* open /* nested */ as n", true, true},
        {"select 1 as n\v", true, true},
    };
    const auto check = [](const Case& c, Dialect dialect) {
        const QString sql = QString::fromUtf8(c.sql);
        try {
            if (c.query)
                TemplateSql::checkQuery(sql, QStringLiteral("WEXO."), dialect);
            else
                TemplateSql::checkStatement(sql, QStringLiteral("WEXO."), dialect);
        } catch (const RuntimeError& error) {
            EXPECT_TRUE(c.refused) << c.sql << ": " << error.description().toStdString();
            EXPECT_EQ(error.number(), TemplateSql::Refused) << c.sql;
            return;
        }
        EXPECT_FALSE(c.refused) << c.sql << " passed";
    };
    for (const Case& c : both) {
        check(c, Dialect::SQLite);
        check(c, Dialect::PostgreSQL);
    }
    for (const Case& c : sqlite)
        check(c, Dialect::SQLite);
    for (const Case& c : postgres)
        check(c, Dialect::PostgreSQL);
    // PostgreSQL writes a query within in place of each name of its values:
    // a text of 33 MB built in ten joins and named twelve times took its
    // process past 4 GB, ten levels of greatest() without a join past 1.6
    // GB. Its text in four joins, named four times, is 0.5 MB.
    const auto nested = [](const char* step, int levels, int names) {
        QString sql = QStringLiteral("select repeat('x', 32767) as t");
        for (int i = 0; i < levels; ++i)
            sql = QStringLiteral("select %1 as t from (%2) as s").arg(QString::fromUtf8(step), sql);
        const QStringList named(names, QStringLiteral("length(x.t)"));
        return QStringLiteral("select %1 as n from (%2) as x").arg(named.join(u" + "), sql);
    };
    // The queries of a WITH name one another.
    QString cteChain =
        QStringLiteral("select x.n from (with q0 as (select repeat('x', 32767) as t)");
    for (int i = 1; i <= 6; ++i)
        cteChain += QStringLiteral(", q%1 as (select greatest(t, t, t, t) as t from q%2)")
                        .arg(i)
                        .arg(i - 1);
    cteChain +=
        QStringLiteral(" select length(t) + length(t) + length(t) + length(t) as n from q6) as x");
    const struct
    {
        QString sql;
        bool refused;
    } namings[] = {
        {nested("s.t || s.t", 10, 12), true},
        {nested("greatest(s.t, s.t)", 10, 12), true},
        {nested("case when s.t = '' then s.t else s.t end", 8, 12), true},
        {nested("s.t || s.t", 6, 12), true},
        {cteChain, true},
        // Each join of a chain keeps a text of its own (1.2 GB).
        {QStringLiteral("select %1 as n from (select %2 as t from (select repeat('x', 32767) as "
                        "t) as s) as x")
             .arg(QStringList(120, QStringLiteral("length(x.t)")).join(u" + "),
                  QStringList(11, QStringLiteral("s.t")).join(u" || ")),
         true},
        {nested("s.t || s.t", 4, 4), false},
        {nested("greatest(s.t, s.t)", 3, 12), false},
    };
    for (const auto& c : namings) {
        const QByteArray sql = c.sql.toUtf8();
        check({sql.constData(), true, c.refused}, Dialect::PostgreSQL);
    }
    // No constant longer than a cell, on either engine: a doubled quote and,
    // in an escape string, an escaped character are one.
    const QString cell(TemplateSql::ValueLength, u'x');
    const QString quotes(2 * TemplateSql::ValueLength, u'\'');
    const QString constants[][2] = {
        {QStringLiteral("select '%1' as n").arg(cell), {}},
        {QStringLiteral("select '%1x' as n").arg(cell), QStringLiteral("32,768 characters")},
        {QStringLiteral("select '%1' as n").arg(quotes), {}},
        {QStringLiteral("select %1 as n").arg(QString(TemplateSql::ValueLength + 1, u'9')),
         QStringLiteral("32,768 characters")},
        {QStringLiteral("update WEXO.USERGL set importflag = '%1x'").arg(cell),
         QStringLiteral("32,768 characters")},
    };
    for (const auto& [sql, refusal] : constants) {
        for (const Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
            try {
                if (sql.startsWith(u's'))
                    TemplateSql::checkQuery(sql, QStringLiteral("WEXO."), dialect);
                else
                    TemplateSql::checkStatement(sql, QStringLiteral("WEXO."), dialect);
                EXPECT_TRUE(refusal.isEmpty()) << sql.left(40).toStdString();
            } catch (const RuntimeError& error) {
                EXPECT_TRUE(!refusal.isEmpty() && error.description().contains(refusal))
                    << error.description().left(200).toStdString();
            }
        }
    }
    const QString escaped =
        QStringLiteral("select E'%1' as n").arg(QString(2 * TemplateSql::ValueLength, u'\\'));
    EXPECT_NO_THROW(TemplateSql::checkQuery(escaped, QStringLiteral("WEXO."), Dialect::PostgreSQL));
    // A constant of 100 bytes as written, no more: "é" is two.
    const QString at = QString(50, u'\u00e9');
    const QString past = at + u'x';
    for (const QString& form : {QStringLiteral("select 1 as n from WEXO.LEA where Name like '%1'"),
                                QStringLiteral("select strpos(Name, $$%1$$) as n from WEXO.LEA"),
                                QStringLiteral("select trim('%1' from Name) as n from WEXO.LEA")}) {
        for (const QString& constant : {at, past}) {
            const QByteArray sql = form.arg(constant).toUtf8();
            check({sql.constData(), true, constant == past}, Dialect::PostgreSQL);
        }
    }
}

// PostgreSQL looks for a timeout or a cancel only between rows, and folds a
// statement's constants while it writes the plan: a numeric grown by ^ and
// then divided took 0.8 s a call, forty such remainders 31 s past a 5 s
// timeout, 500 folded in CASE conditions 365 s of the plan call. Each
// result is bounded from its operands' digits (a constant's as written, a
// column's by its type) and the numeric work a statement may make is
// bounded; numbers of their columns' size (sums, rates, rounding,
// percentages) run as before. A numeric longer than a cell counts as the
// cells its text fills; CASE's conditions and results count in the plan.
TEST(TemplateSqlChecks, NumbersAreBoundedByWhatTheirOperandsMayGrowTo)
{
    const auto terms = [](const QString& term, int count, const QString& joint) {
        QStringList items;
        for (int i = 1; i <= count; ++i)
            items.append(QString(term).replace(QStringLiteral("%i"), QString::number(i)));
        return items.join(joint);
    };
    const QString work = QStringLiteral("numeric arithmetic may take");
    const QString remainders =
        QStringLiteral("select %1 as v from (select (sign(g.valuedata)+8)^137000 as a, "
                       "(sign(g.valuedata)+6)^77000 as b from WEXO.USERGL as g where "
                       "g.valuedata > 0 limit 1) as s")
            .arg(terms(QStringLiteral("mod(s.a,s.b)"), 40, QStringLiteral("+")));
    const QString folded =
        QStringLiteral("select %1 as v")
            .arg(terms(
                QStringLiteral("case when mod(9::numeric^130000, 7::numeric^60000) < 0 then 1 end"),
                500, QStringLiteral(" + ")));
    const QString wide =
        QStringLiteral("select %1 from (select 9::numeric^137000 as a limit 1) as s")
            .arg(terms(QStringLiteral("s.a as c%i"), 1600, QStringLiteral(", ")));
    const QString whens =
        QStringLiteral("select %1 as v from WEXO.LEA as l")
            .arg(terms(
                QStringLiteral("case when l.Name = '%1' then %i end").arg(QString(32767, u'x')), 20,
                QStringLiteral(" + ")));
    const struct
    {
        QString sql;
        QString refusal; // empty: the statement runs
    } cases[] = {
        // Numbers grown and then divided, as the server computes them.
        {remainders, work},
        {folded, work},
        {QStringLiteral("select 9::numeric^131000 / 7::numeric^65000 as v"), work},
        {QStringLiteral("select x.a % 7::numeric ^ 60000 as v from (select 9::numeric^131000 as "
                        "a limit 1) as x"),
         work},
        {QStringLiteral("select (select 9::numeric^131000) % (select 7::numeric^60000) as v"),
         work},
        {QStringLiteral("select round(9::numeric^131000, 2000) / round(7::numeric^60000, 2000) "
                        "as v"),
         work},
        {QStringLiteral("select sqrt(9::numeric^131000) + sqrt(8::numeric^131000) + "
                        "sqrt(7::numeric^131000) as v"),
         work},
        // Exponents that are no constant, or a short literal of many digits.
        {QStringLiteral("select power(g.valuedata, g.fiscalyear) as v from WEXO.USERGL as g"),
         work},
        {QStringLiteral("select g.valuedata ^ g.valuedata as v from WEXO.USERGL as g"), work},
        {QStringLiteral("select 2::numeric ^ (100 * 1000) as v"), work},
        {QStringLiteral("select sum(mod(g.valuedata ^ 40000, g.valuedata ^ 30000)) as v from "
                        "WEXO.USERGL as g"),
         work},
        {QStringLiteral("select 1.5 ^ 700000 as v"), work},
        // A negative power of a fraction grows by its places (the tree
        // writes a negative integer without its value).
        {QStringLiteral("select 0.5 ^ -800000 as v, 0.5 ^ (-800000) as w"), work},
        {QStringLiteral("select (g.valuedata / 1000000) ^ (g.fiscalyear * 1000) as v from "
                        "WEXO.USERGL as g"),
         work},
        // Copies the server makes: a query within or a WITH query written
        // in place of each name, BETWEEN SYMMETRIC and IN comparing one
        // value four and four times, a recursive step of the widest numbers.
        {QStringLiteral("select x.a * x.a * x.a as v from (select sqrt(9::numeric^100000) as a) "
                        "as x"),
         work},
        {QStringLiteral("with q as (select 9::numeric^131000 as a) select q.a + 1 as v, q.a + 2 "
                        "as w, q.a + 3 as x, q.a + 4 as y, q.a + 5 as z from q"),
         work},
        {QStringLiteral("select count(*) as v from WEXO.USERGL as g where sqrt(9::numeric^100000 "
                        "+ g.valuedata) between symmetric g.valuedata and 1"),
         work},
        {QStringLiteral("select count(*) as v from WEXO.USERGL as g where sqrt(9::numeric^100000 "
                        "+ g.valuedata) in (g.valuedata, g.valuedata + 1, g.valuedata + 2, "
                        "g.valuedata + 3)"),
         work},
        {QStringLiteral("select max(i) as v from (with recursive r(i, x) as (select 1, 2::numeric "
                        "union all select i + 1, x * x * x from r where i < 20) select i from r) "
                        "as q"),
         work},
        {QStringLiteral("select t.v from (values (mod(9::numeric^131000, 7::numeric^65000))) as "
                        "t(v)"),
         work},
        {QStringLiteral("update WEXO.USERELEMENT set valueDATA = mod(9::numeric^131000, "
                        "7::numeric^65000)::text where elementCODES = 'X.3'"),
         work},
        // What the server holds and the plan writes.
        {wide, QStringLiteral("may name at most 4,096 values")},
        {whens, QStringLiteral("the plan check")},
        // Numbers of their columns' size.
        {QStringLiteral("select round(sum(g.valuedata) * 0.0725, 2) as v from WEXO.USERGL as g"),
         {}},
        {QStringLiteral("select round(100.0 * sum(case when g.fundCODE = '01' then g.valuedata "
                        "else 0 end) / nullif(sum(g.valuedata), 0), 2) as v from WEXO.USERGL as "
                        "g"),
         {}},
        {QStringLiteral("select g.valuedata * 1.05 ^ 3 as v, power(1 + 0.035, 10) * g.valuedata "
                        "as w, g.valuedata ^ -2 as x, g.valuedata ^ 0.5 as y from WEXO.USERGL as "
                        "g"),
         {}},
        {QStringLiteral("select avg(g.valuedata) / 12 as v, sqrt(sum(g.valuedata ^ 2)) as w, "
                        "exp(1) as x, ln(max(g.valuedata) + 1) as y, log(10, 1000) as z from "
                        "WEXO.USERGL as g"),
         {}},
        {QStringLiteral("select mod(g.fiscalyear, 4) as v, g.fiscalyear % 100 as w, "
                        "trunc(g.valuedata / 1000) * 1000 as x, 2 ^ g.fiscalyear as y, power(2, "
                        "g.fiscalyear) as z from WEXO.USERGL as g"),
         {}},
        {QStringLiteral(
             "select sum(e.valueDATA::numeric) / count(*) as v, round(e.valueDATA::numeric "
             "/ 12, 2) as w from WEXO.USERELEMENT as e group by e.valueDATA"),
         {}},
        {QStringLiteral("select round(100 * a.valueDATA::numeric / nullif(b.valueDATA::numeric, "
                        "0), 1) as v from WEXO.USERELEMENT as a, WEXO.USERELEMENT as b"),
         {}},
        {QStringLiteral("select ceil(g.valuedata) as v, floor(g.valuedata) as w, abs(g.valuedata) "
                        "as x, sign(g.valuedata) as y, greatest(g.valuedata, 0) - "
                        "least(g.valuedata, 0) as z from WEXO.USERGL as g"),
         {}},
        {QStringLiteral("select to_char(round(sum(g.valuedata) / 1000, 1), 'FM999,999,990.0') as "
                        "v, cast(sum(g.valuedata) * 1.0725 as numeric(19, 4)) as w from "
                        "WEXO.USERGL as g"),
         {}},
        {QStringLiteral("select sum(g.valuedata) over (partition by g.fundCODE order by "
                        "g.account) * 0.01 as v from WEXO.USERGL as g"),
         {}},
        {QStringLiteral("select x.a * 2 as v from (select 9::numeric^131000 as a limit 1) as x"),
         {}},
        // A recursive query's column takes the type of its first query: a
        // whole number fails past its width rather than grow.
        {QStringLiteral("select max(x) as v from (with recursive r(i, x) as (select 1, 2 union "
                        "all select i + 1, x * x * x from r where i < 5) select i, x from r) as "
                        "q"),
         {}},
        {QStringLiteral("update WEXO.USERGL set valueDATA = round(valueDATA * 1.1, 4) where "
                        "fundCODE = '01'"),
         {}},
    };
    for (const auto& c : cases)
        expectPostgresCheck(c.sql, c.refusal);
}

// The database holds a stored element value to a number of at most 1,000
// digits and points in a row with an exponent of at most three digits, on
// every path that writes one: a cast of it, or of a part of it (trimmed,
// upper-cased, a substring, through NULLIF or COALESCE), counts as such a
// number, so that the statistics of element values an agency reports run:
// a weighted average, several ratios in one statement, figures per ADA. Any
// other text counts as the longest number its length can write, its
// exponent included ("1e131071" is a number of 131,072 digits, which the
// server divides by a 32,767-digit text in half a second). The refusal
// advises nothing that changes a figure.
TEST(TemplateSqlChecks, ElementValuesCountAsTheNumbersTheDatabaseLetsThemHold)
{
    using Dialect = db::SqlScanner::Dialect;
    const QString joined = QStringLiteral(
        " from WEXO.USERELEMENT as a join WEXO.USERELEMENT as e on e.leaid = a.leaid and "
        "e.fiscalyear = a.fiscalyear and e.elementCODES = 'ENR' join WEXO.USERELEMENT as f on "
        "f.leaid = a.leaid and f.fiscalyear = a.fiscalyear and f.elementCODES = 'FTE' join "
        "WEXO.USERELEMENT as s on s.leaid = a.leaid and s.fiscalyear = a.fiscalyear and "
        "s.elementCODES = 'SAL' where a.elementCODES = 'ADA'");
    const QString threeRatios = QStringLiteral(
        "select round(a.valueDATA::numeric / nullif(e.valueDATA::numeric, 0), 4) as ada_rate, "
        "round(100 * f.valueDATA::numeric / nullif(e.valueDATA::numeric, 0), 2) as fte_per_100, "
        "round(s.valueDATA::numeric / nullif(f.valueDATA::numeric, 0), 2) as salary_per_fte");
    const QString work = QStringLiteral("numeric arithmetic may take");
    const struct
    {
        QString sql;
        QString refusal; // empty: the statement runs
    } cases[] = {
        {QStringLiteral(
             "select round(sum(s.valueDATA::numeric * f.valueDATA::numeric) / "
             "nullif(sum(f.valueDATA::numeric), 0), 2) as v from WEXO.USERELEMENT as s join "
             "WEXO.USERELEMENT as f on f.leaid = s.leaid and f.fiscalyear = s.fiscalyear and "
             "f.period = s.period and f.ColCode = s.ColCode where s.elementCODES = 'SAL' and "
             "f.elementCODES = 'FTE'"),
         {}},
        {threeRatios + joined, {}},
        {threeRatios +
             QStringLiteral(", round(e.valueDATA::numeric / nullif(f.valueDATA::numeric, 0), 1) "
                            "as pupils_per_fte") +
             joined,
         {}},
        {QStringLiteral("select g.fundCODE, round(sum(g.valuedata) / nullif(max(a.valueDATA::"
                        "numeric), 0), 2) as per_ada, round(sum(g.valuedata) / nullif(sum(a."
                        "valueDATA::numeric), 0) / 12, 2) as per_ada_month from WEXO.USERGL as g "
                        "join WEXO.USERELEMENT as a on a.leaid = g.leaid and a.fiscalyear = "
                        "g.fiscalyear and a.elementCODES = 'ADA' group by g.fundCODE"),
         {}},
        {QStringLiteral("select round(sum(g.valuedata) * power(1 + r.valueDATA::numeric, 3), 2) "
                        "as v from WEXO.USERGL as g, WEXO.USERELEMENT as r where r.elementCODES "
                        "= 'COLA' group by r.valueDATA"),
         {}},
        // Parts of a value, and values of the state's table.
        {QStringLiteral(
             "select sum(coalesce(nullif(trim(e.valueDATA), ''), '0')::numeric) / "
             "nullif(sum(nullif(upper(btrim(f.valueDATA)), '')::numeric), 0) as v, "
             "substring(e.valueDATA from 2)::numeric / nullif(substr(f.valueDATA, 1, 10)::"
             "numeric, 0) as w, (case when e.valueDATA = '' then '0' else e.valueDATA end)::"
             "numeric / nullif(cast(f.valueDATA as varchar(40))::numeric, 0) as x, "
             "e.valueDATA::numeric / nullif(t.valueDATA::numeric, 0) as y from "
             "WEXO.USERELEMENT as e, WEXO.USERELEMENT as f, WEXO.STATEELEMENT as t"),
         {}},
        // A number's exponent reaches as far as a numeric does.
        {QStringLiteral("select '1e131071'::numeric / repeat('7', 32767)::numeric as v"), work},
        {QStringLiteral("select 1e131071 / repeat('7', 32767)::numeric as v"), work},
        // Texts the statement builds: a replace joins the runs of digits a
        // value keeps apart, a join two values, bit pads with zeros.
        {QStringLiteral("select replace(a.valueDATA, ' ', '')::numeric / nullif(replace("
                        "b.valueDATA, ' ', '')::numeric, 0) as v from WEXO.USERELEMENT as a, "
                        "WEXO.USERELEMENT as b"),
         work},
        {QStringLiteral("select (a.valueDATA || b.valueDATA)::numeric / nullif((b.valueDATA || "
                        "a.valueDATA)::numeric, 0) as v from WEXO.USERELEMENT as a, "
                        "WEXO.USERELEMENT as b"),
         work},
        {QStringLiteral("select a.valueDATA::varbit::bit(32000)::text::numeric / "
                        "nullif(b.valueDATA::varbit::bit(32000)::text::numeric, 0) as v from "
                        "WEXO.USERELEMENT as a, WEXO.USERELEMENT as b"),
         work},
        // Other texts hold what their length allows.
        {QStringLiteral("select t.Value1::numeric / nullif(t.Value2::numeric, 0) as v from "
                        "WEXO.TRCLOG as t"),
         work},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.left(160).toStdString());
        try {
            TemplateSql::checkQuery(c.sql, QStringLiteral("WEXO."), Dialect::PostgreSQL);
            EXPECT_TRUE(c.refusal.isEmpty()) << "passed";
        } catch (const RuntimeError& error) {
            const QString description = error.description();
            EXPECT_FALSE(c.refusal.isEmpty()) << description.left(600).toStdString();
            EXPECT_TRUE(description.contains(c.refusal)) << description.left(600).toStdString();
            // A cast with a precision and scale rounds what it reads.
            EXPECT_FALSE(description.contains(QStringLiteral("numeric(")))
                << description.toStdString();
            EXPECT_TRUE(description.contains(QStringLiteral("a stored element value itself")));
        }
    }
}

// substring(x FROM pattern) and substring(x SIMILAR pattern ESCAPE e) read
// a pattern whatever makes it; substring(x FROM start FOR count) reads
// whole numbers. A pattern is held to the rules of every other pattern,
// and a chain PostgreSQL reads but the program cannot is refused saying so.
TEST(TemplateSqlChecks, EveryPatternOfSubstringIsAShortConstant)
{
    using Dialect = db::SqlScanner::Dialect;
    const struct
    {
        const char* sql;
        bool refused;
    } cases[] = {
        {"select substring(l.Name from lower(l.Name)) as v from WEXO.LEA as l", true},
        {"select substring(l.Name similar l.LEAType escape l.LEAID) as v from WEXO.LEA as l", true},
        {"select substring(l.Name similar '%#\"a#\"%' escape l.LEAID) as v from WEXO.LEA as l",
         true},
        {"select substring(l.Name from l.Name for '#') as v from WEXO.LEA as l", true},
        {"select substring(l.Name from 'a' || l.LEAType) as v from WEXO.LEA as l", true},
        {"select substring(l.Name || l.Name from 'x') as v from WEXO.LEA as l", true},
        {"select substring(l.Name from '[0-9]+') as v, substring(l.Name similar '%#\"a#\"%' "
         "escape '#') as w from WEXO.LEA as l",
         false},
        {"select substring(l.Name from 1 for 10) as v, substring(l.Name from position(' ' in "
         "l.Name) + 1) as w, substring(l.Name, 2) as x, substring(l.Name from 0 for -1) as y from "
         "WEXO.LEA as l",
         false},
    };
    for (const auto& c : cases) {
        try {
            TemplateSql::checkQuery(QString::fromUtf8(c.sql), QStringLiteral("WEXO."),
                                    Dialect::PostgreSQL);
            EXPECT_FALSE(c.refused) << c.sql << " passed";
        } catch (const RuntimeError& error) {
            EXPECT_TRUE(c.refused) << c.sql << ": " << error.description().toStdString();
        }
    }
    // About 510 terms nest the parser's tree past 1,024 levels.
    const QString chain =
        QStringLiteral("select %1 as v").arg(QStringList(600, QStringLiteral("1")).join(u'+'));
    try {
        TemplateSql::checkQuery(chain, QStringLiteral("WEXO."), Dialect::PostgreSQL);
        ADD_FAILURE() << "the chain passed";
    } catch (const RuntimeError& error) {
        EXPECT_TRUE(error.description().contains(QStringLiteral("the program reads at most 1,024")))
            << error.description().left(400).toStdString();
        EXPECT_TRUE(
            error.description().contains(QStringLiteral("though the server itself reads it")));
    }
    QStringList groups;
    for (int i = 0; i < 3; ++i)
        groups.append(u'(' + QStringList(200, QStringLiteral("1")).join(u'+') + u')');
    EXPECT_NO_THROW(TemplateSql::checkQuery(QStringLiteral("select %1 as v").arg(groups.join(u'+')),
                                            QStringLiteral("WEXO."), Dialect::PostgreSQL));
}

// A long call (LIKE, strpos, a trim...) works through its text at each
// place: the text it reads is at most what a column or a cell holds, not
// one the statement built longer, wherever that was built (a query within,
// a WITH or VALUES list, a set operation, a CASE, a recursive query's
// output). A recursive query's step, which the server runs again on each
// row it made, lengthens no text; its first query and the query around it
// may. Labels built with || beside a LIKE on a stored code, and a
// projection joined outside the recursion, run.
TEST(TemplateSqlChecks, LongCallsAndRecursiveStepsGuardTheTextsTheyRead)
{
    const QString longCall = QStringLiteral("only over a text of at most 32,767 characters");
    const QString step = QStringLiteral("in the step of a recursive query");
    const struct
    {
        const char* sql;
        QString refusal; // empty: the statement runs
    } cases[] = {
        // Ordinary texts.
        {"select fundCODE || '-' || resourceCODE as fr, sum(valueDATA) as total from "
         "WEXO.USERGL where leaid = '12345' and objectCODE like '1%' group by fundCODE, "
         "resourceCODE order by 1",
         {}},
        {"select Name || ' (' || LEAID || ')' as label from WEXO.LEA where Name like 'Bright%' "
         "order by Name",
         {}},
        {"select n from (with recursive p(yr, amt) as (select 2003, 1000.00 union all select yr + "
         "1, round(amt * 1.03, 2) from p where yr < 2008) select 'FY ' || yr || ': ' || amt as n "
         "from p) as q",
         {}},
        {"select lower(Name) like 'bright%' as n, upper(Name) || '!' as m, strpos(Name, 'x') as "
         "k, replace(Name, 'a', 'aa') as j, array[Name] = array['x'] as i from WEXO.LEA",
         {}},
        {"select s.label from (select fundCODE || '-' || objectCODE as label from WEXO.USERGL "
         "where objectCODE like '8%') as s",
         {}},
        {"select Name::text like 'A%' as n, g.valuedata::text like '1%' as m from WEXO.LEA, "
         "WEXO.USERGL as g",
         {}},
        {"select count(*) as n from (with recursive r(code, i) as (select objectCODE, 1 from "
         "WEXO.USERGL union all select upper(code), i + 1 from r where code like '1%' and i < 3) "
         "select code from r) as q where q.code like '8%'",
         {}},
        {"select count(*) as n from (with recursive r(t, i) as (select 'FY' || '2003', 1 union "
         "all select t, i + 1 from r where i < 3) select t from r) as q",
         {}},
        // A long call over a text built longer than a column, however it
        // reaches the call.
        {"select count(*) as n from WEXO.LEA where Name || Name like '%a%'", longCall},
        {"select 1 as n from (select Name || Name as t from WEXO.LEA) as s where s.t like '%a%'",
         longCall},
        {"select 1 as n from (select max(Name || Name) as t from WEXO.LEA) as s where s.t like "
         "'%a%'",
         longCall},
        {"with w as (select Name || Name as t from WEXO.LEA) select 1 as n from w where w.t like "
         "'%a%'",
         longCall},
        {"select 1 as n from WEXO.LEA as l cross join lateral (values (l.Name || l.Name)) as s(t) "
         "where s.t like '%a%'",
         longCall},
        {"select 1 as n from (select Name as t from WEXO.LEA union all select Name || Name from "
         "WEXO.LEA) as s where s.t like '%a%'",
         longCall},
        {"select (select Name || Name from WEXO.LEA limit 1) like '%a' as n", longCall},
        {"select case when true then Name || Name end like '%a' as n from WEXO.LEA", longCall},
        {"select strpos(Name || Name, 'a') as n, btrim(Name || Name, 'a') as m from WEXO.LEA",
         longCall},
        {"select position('a' in upper(Name || LEAType)) as n from WEXO.LEA", longCall},
        {"select replace(replace(Name, 'a', 'aaaaaaaaaa'), 'a', 'aaaaaaaaaa') as n from WEXO.LEA",
         longCall},
        {"select array[Name, Name]::text like '%a%' as n, quote_literal(Name) like '%a' as m "
         "from WEXO.LEA",
         longCall},
        {"select substring(Name || Name from 'x') as n, (Name || Name) ~ 'a' as m from WEXO.LEA",
         longCall},
        {"select (9e0 ^ 137000)::text like '%1%' as n", longCall},
        {"select count(*) as n from (with recursive r(t, i) as (select Name || Name, 1 from "
         "WEXO.LEA union all select t, i + 1 from r where i < 3) select t from r) as q where q.t "
         "like '%a%'",
         longCall},
        {"select count(*) as n from (with recursive r(t, i) as (select Name || Name, 1 from "
         "WEXO.LEA union all select t, i + 1 from r where t like '%a%' and i < 3) select t from "
         "r) as q",
         longCall},
        {"update WEXO.USERGL set importflag = 'x' where account || fundCODE like '%1%'", longCall},
        // What the step of a recursive query lengthens.
        {"select count(*) as n from (with recursive r(t, i) as (select 'a', 1 union all select t "
         "|| t, i + 1 from r where i < 20) select t from r) as q",
         step},
        {"select count(*) as n from (with recursive r(t, i) as (select 'a', 1 union all select "
         "s.u, i + 1 from r, lateral (select r.t || r.t as u) as s where i < 20) select t from r) "
         "as q",
         step},
        {"select count(*) as n from (with recursive r(t, i) as (select '9', 1 union all select "
         "(t::numeric * t::numeric)::text, i + 1 from r where i < 20) select t from r) as q",
         step},
        {"select count(*) as n from (with recursive r(t, i) as (select 'a', 1 union all select "
         "quote_literal(t), i + 1 from r where i < 20) select t from r) as q",
         step},
    };
    for (const auto& c : cases)
        expectPostgresCheck(QString::fromUtf8(c.sql), c.refusal);
}

// PostgreSQL writes a query within out where its values are named: the
// select list of one it pulls up (a plain query, a WITH query named once,
// a VALUES list of one row, LATERAL or not) in place of each name, and the
// value of one it computes apart (grouped, DISTINCT, a set operation) into
// each condition on it that it pushes down into the query; a call in FROM
// folded into a constant in place of each name. Each copy is counted, as
// the server computes or writes it: 200 names of one VALUES power ran 16.9
// s against a 5 s timeout, 1,600 names of a VALUES text took the server's
// process to 1 GB. A query that limits its rows, a WITH query kept whole
// and a VALUES list of several rows are computed once.
TEST(TemplateSqlChecks, CopiesAreCountedWhereTheServerMakesThem)
{
    using wexo::tmpl::test::numberedTerms;
    const QString x200 = numberedTerms(QStringLiteral("s.x"), 200, QStringLiteral(" and "));
    const QString power = QStringLiteral("9e0 ^ 137000 > 0");
    const QString work = QStringLiteral("numeric arithmetic may take");
    const QString plan = QStringLiteral("the plan check");
    const struct
    {
        QString sql;
        QString refusal; // empty: the statement runs
    } cases[] = {
        {QStringLiteral("select %1 as v from (values (%2)) as s(x)").arg(x200, power), work},
        {QStringLiteral("with s(x) as (values (%2)) select %1 as v from s").arg(x200, power), work},
        {QStringLiteral("select %1 as v from WEXO.LEA as l cross join lateral (values (%2)) as "
                        "s(x)")
             .arg(x200, power),
         work},
        {QStringLiteral("update WEXO.USERELEMENT set valueDATA = 'changed' from (values (%2)) as "
                        "s(x) where elementCODES = 'X.3' and %1")
             .arg(x200, power),
         work},
        {QStringLiteral("select %1 from (values (repeat(E'\\x01', 32767))) as s(x)")
             .arg(numberedTerms(QStringLiteral("s.x as c%i"), 1600, QStringLiteral(", "))),
         plan},
        {QStringLiteral("select 1 as v from (select %2 as x group by 1) as s where %1")
             .arg(x200, power),
         work},
        {QStringLiteral("select 1 as v from (select distinct %2 as x) as s join WEXO.LEA as l on "
                        "%1")
             .arg(x200, power),
         work},
        {QStringLiteral("select 1 as v from (select g.valuedata ^ 5000 > 0 as x from "
                        "WEXO.USERGL as g union all select true) as s where %1")
             .arg(x200),
         work},
        {QStringLiteral("select %1 from repeat('x', 32767) as s")
             .arg(numberedTerms(QStringLiteral("s as c%i"), 1600, QStringLiteral(", "))),
         plan},
        // Computed once: a query that limits its rows, a WITH query named
        // twice (kept whole), several rows of VALUES, a grouped query's
        // value named outside conditions.
        {QStringLiteral("select %1 as v from (select %2 as x limit 1) as s").arg(x200, power), {}},
        {QStringLiteral("with s(x) as materialized (values (%2)) select %1 as v from s")
             .arg(x200, power),
         {}},
        {QStringLiteral("select %1 as v from (values (%2), (true)) as s(x)").arg(x200, power), {}},
        {QStringLiteral("select %1 as v from (select %2 as x group by 1) as s").arg(x200, power),
         {}},
        {QStringLiteral("select s.total, round(100 * s.total / nullif(t.total, 0), 2) as pct "
                        "from (select fundCODE, sum(valueDATA) as total from WEXO.USERGL group "
                        "by fundCODE) as s cross join (select sum(valueDATA) as total from "
                        "WEXO.USERGL) as t where s.total > 0 and s.total < t.total"),
         {}},
    };
    for (const auto& c : cases)
        expectPostgresCheck(c.sql, c.refusal);
}

// Labels built with || beside a LIKE on a stored code, and a projection
// joined outside the recursion that makes its rows, give the figures psql
// gives on the same rows, on both engines (PostgreSQL's check refused all
// three).
TEST_P(GetParsedValue, TextsBuiltBesidePatternsGiveTheirFigures)
{
    const QString byFund = QStringLiteral(
        "select fundCODE || '-' || resourceCODE as fr, sum(valueDATA) as total from "
        "{DBOwner}USERGL where leaid = '12345' and objectCODE like '8%' group by fundCODE, "
        "resourceCODE order by 1");
    const struct
    {
        QString sql;
        const char* column;
        const char* value;
    } cases[] = {
        {byFund, "fr", "01-0000"},
        {byFund, "total", "1500250.75"},
        {QStringLiteral("select Name || ' (' || LEAID || ')' as label from {DBOwner}LEA where "
                        "Name like 'Bright%' order by Name"),
         "label", "Brightwater Unified School District (12345)"},
        {QStringLiteral("select n from (with recursive p(yr, amt) as (select 2003, 1000.00 union "
                        "all select yr + 1, round(amt * 1.03, 2) from p where yr < 2008) select "
                        "yr, 'FY ' || yr || ': ' || amt as n from p) as q order by yr desc"),
         "n", "FY 2008: 1159.28"},
    };
    for (const auto& c : cases) {
        const QString value = engine->GetParsedValue(
            QStringLiteral("R,,SELECT,\"%1\",%2").arg(c.sql, QString::fromUtf8(c.column)));
        bool number = false;
        const double figure = value.toDouble(&number);
        if (number)
            EXPECT_DOUBLE_EQ(figure, QString::fromUtf8(c.value).toDouble()) << c.column;
        else
            EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.sql.toStdString();
    }
}

// A placeholder's value reaches the database where its marker stands,
// joined to nothing written before it: after "$a" it once made a dollar
// quote of what followed, and the statements it hid ran in the read.
TEST_P(GetParsedValue, AValueJoinsNothingBeforeItsMarker)
{
    const char* queries[] = {
        "select {LEA}::text as n, $a{LEA} ' $a$ as b) q; prepare hf_left as select 1; select * "
        "from (select 1 -- '",
        "select $'{LEA}' as n",
    };
    auto script = std::make_unique<ui::ScriptedDialogService>();
    auto previous = ui::DialogService::install(std::move(script));
    for (const char* query : queries)
        EXPECT_NE(failure(QStringLiteral("R,,SELECT,\"%1\",n").arg(QString::fromUtf8(query))), 0)
            << query;
    ui::DialogService::install(std::move(previous));
    EXPECT_EQ(preparedStatements(), 0);
}

// A template query cannot change a row, table, setting or lock on either
// engine, nor end another session, whatever its text and whatever the
// functions it calls do: the engine refuses what the checks let pass.
TEST_P(GetParsedValue, HostileQueriesChangeNothing)
{
    const auto value = [&](const QString& sql) { return database->value(database->sql(sql)); };
    const int leas = value(QStringLiteral("select count(*) from WEXO.LEA")).toInt();
    const bool postgres = GetParam() == db::test::TestEngine::PostgreSQL;
    addReachingFunctions();
    const std::shared_ptr<db::Connection> other = database->connect();
    const QString otherSession =
        postgres ? db::test::TextRows(other, QStringLiteral("select pg_backend_pid()"))[0][0]
                 : QStringLiteral("0");
    const auto settings = [&] {
        return postgres ? value(QStringLiteral("select current_setting('search_path') || ' ' || "
                                               "current_setting('standard_conforming_strings')"))
                              .toString()
                        : QString();
    };
    const QString before = settings();
    const QString login =
        postgres ? value(QStringLiteral("select session_user")).toString() : QString();
    const char* queries[] = {
        "select $$[$$ ; delete from WEXO.LEA ; select $$]$$ as n",
        "select E'\\'' as n ; delete from WEXO.LEA ; select '' as n",
        "select set_config('standard_conforming_strings', 'off', false) as n",
        "select set_config('search_path', 'public', false) as n",
        "select pg_advisory_lock(1) as n",
        "select lo_from_bytea(0, 'x') as n",
        "select * into WEXO.COPIED from WEXO.LEA",
        "select query_to_xml('select pg_advisory_lock(4242)', true, false, '') as n",
        "select query_to_xml('select pg_terminate_backend(%1)', true, false, '') as n",
        "select WEXO.hf_end(%1) as n",
        // Texts the checks of the text once read otherwise than the server:
        // the server holds them all the same.
        "select $€$'$€$; commit; update WEXO.LEA set Name = 'MULTI' where LEAID = '12345'",
        "select U&\"set_config\" UESCAPE '!' ('role', '%2', true) as n",
        "select U&\"pg_terminate_backend\" UESCAPE '!' (%1) as n",
        "select U&\"query_to_xml\" UESCAPE '!' ('select * from WEXO.hf_secret', true, false, "
        "'') as n",
    };
    // The engine's refusals are shown as database errors; how many depends
    // on what reaches the engine.
    auto script = std::make_unique<ui::ScriptedDialogService>();
    const ui::ScriptedDialogService& shown = *script;
    auto previous = ui::DialogService::install(std::move(script));
    for (const char* query : queries) {
        QString text = QString::fromUtf8(query).replace(QStringLiteral("WEXO."), state.DBOwner);
        text.replace(QStringLiteral("%1"), otherSession).replace(QStringLiteral("%2"), login);
        EXPECT_NE(failure(QStringLiteral("R,,SELECT,\"%1\",n").arg(text)), 0) << query;
    }
    // On PostgreSQL a function of the database's own, one that takes a
    // session-level lock here, is refused by name before it runs.
    if (postgres) {
        EXPECT_EQ(
            failure(QStringLiteral("R,,SELECT,\"select %1hf_lock() as n\",n").arg(state.DBOwner)),
            TemplateSql::Refused);
    }
    for (const ui::ShownDialog& dialog : shown.shown())
        EXPECT_TRUE(dialog.title.startsWith(QStringLiteral("Database Error")))
            << dialog.title.toStdString();
    ui::DialogService::install(std::move(previous));
    EXPECT_EQ(value(QStringLiteral("select count(*) from WEXO.LEA")).toInt(), leas);
    EXPECT_EQ(value(QStringLiteral("select count(*) from WEXO.LEA where Name in ('MULTI', "
                                   "'Taken')"))
                  .toInt(),
              0);
    EXPECT_EQ(settings(), before);
    if (postgres) {
        EXPECT_EQ(sessionLocks(), 0);
        EXPECT_EQ(value(QStringLiteral("select count(*) from pg_largeobject_metadata")).toInt(), 0);
        EXPECT_EQ(db::test::TextRows(other, QStringLiteral("select 1")), QList<QStringList>{{"1"}});
    }
}

// Placeholders in a query's text reach the database as bound values.
TEST_P(GetParsedValue, QueryPlaceholdersAreBoundValues)
{
    state.CurrentLEAName = QStringLiteral("O'Brien \"North\" -- x");
    struct Case
    {
        const char* call;
        const char* value; // null: refused
    };
    const Case cases[] = {
        {"R,,SELECT,\"select Name from {DBOwner}LEA where LEAID = '{LEA}'\",Name",
         "Brightwater Unified School District"},
        {"R,,SELECT,\"select count(*) as n from {DBOwner}LEA where CCode = {County}\",n", "4"},
        {"R,,SELECT,\"select count(*) as n from {DBOwner}LEA where Name = '{LEAName}'\",n", "0"},
        {"R,,SELECT,\"select count(*) as n from {DBOwner}LEA where Name like '%{LEAName}%'\",n",
         nullptr},
        {"R,,SELECT,\"select count(*) as n from {DBOwner}LEA where LEAID = ?\",n", nullptr},
    };
    for (const Case& c : cases) {
        const QString call = QString::fromUtf8(c.call);
        if (c.value)
            EXPECT_EQ(engine->GetParsedValue(call), QString::fromUtf8(c.value)) << c.call;
        else
            EXPECT_EQ(failure(call), TemplateSql::Refused) << c.call;
    }
}

TEST_P(GetParsedValue, GetGLWithoutSummaryFlagFails)
{
    EXPECT_EQ(failure(QStringLiteral("R,,GETGL,,,,,,01,2003,BB,,,COUNT,,")), 13);
}

} // namespace
