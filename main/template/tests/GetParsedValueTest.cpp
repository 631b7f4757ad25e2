#include "EngineFixture.h"
#include "main/template/TemplateSql.h"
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
