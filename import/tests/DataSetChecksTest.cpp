#include "ImportFixture.h"
#include "platform/ui/ScopedDialogScript.h"

using namespace wexo;
using namespace wexo::test;
using ui::Answer;
using ui::ScopedDialogScript;
using ui::TextMatch;

namespace {

class DataSetChecksTest : public ImportTest
{
protected:
    // A file of one ledger group per key (fiscal year, county-LEA code,
    // period, column code), each with one detail.
    QString groupsFile(const QList<QStringList>& keys)
    {
        QStringList lines;
        for (const QStringList& key : keys) {
            lines << "\"" + key.join("\",\"") + "\""
                  << R"("0100000000000008011","1.00")"
                  << QStringLiteral("\"-1\",\"EOD\",\"%1\",\"%2\",\"%3\",\"1\"")
                         .arg(key[1], key[2], key[3]);
        }
        return writeFile(QStringLiteral("groups.txt"), lines);
    }
    // Runs the prescan and refuses the handshake, so nothing is written.
    ImportResult prescan(const QString& file, bool autoRun = true)
    {
        answer = QStringLiteral("STOP");
        return run(file, {false, false, autoRun, {{"LOCK", "LOCKYES"}}});
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, DataSetChecksTest, ::testing::ValuesIn(db::test::allEngines()),
                         engineTestName);

// Period, type of data and fiscal year of a group against each other and the
// program's years (budget 2003, actuals 2002).
TEST_P(DataSetChecksTest, PeriodTypeAndYear)
{
    struct Case
    {
        const char* period;
        const char* colCode;
        const char* year;
        bool periodError;
        bool yearError;
    };
    const Case cases[] = {
        {"A", "BA", "2002", false, false},
        {"A", "BB", "2003", false, false},
        {"A", "BE", "2002", true, false},
        {"A", "BB", "2002", false, true},
        {"BS1", "BE", "2002", false, false},
        {"BD1", "BA", "2002", true, false},
        {"BD2", "BA", "2002", false, false},
        {"I1", "BB", "2002", true, true},
        {"I2", "IA", "2002", false, false},
        {"I3", "IP", "2013", false, false},
        {"I3", "IO", "2014", false, true},
        {"I1", "IB", "2001", false, true},
        // A period or type of data of no list is one of these conflicts.
        {"XX", "BA", "2002", true, false},
        {"A", "ZZ", "2002", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.period) + " " + c.colCode + " " + c.year);
        const QString label = QString::fromLatin1(c.year) + "/xx";
        const ImportResult result = prescan(groupsFile(
            {{label, "1212345", QString::fromLatin1(c.period), QString::fromLatin1(c.colCode)}}));
        EXPECT_EQ(result.log.contains("*** Error:  Period and Type of Data conflict.\r\n"),
                  c.periodError);
        EXPECT_EQ(result.log.contains("*** Error:  Type of Data and Fiscal year conflict.\r\n"),
                  c.yearError);
        EXPECT_EQ(result.log.contains("*** Warning: Period to be imported does NOT match"),
                  QString::fromLatin1(c.period) != "A");
        EXPECT_FALSE(result.log.contains("Invalid")) << result.log.toStdString();
    }
}

// A header of an unknown LEA with period "XX": the LEA checks, the period
// question and the conflicts, in that order.
TEST_P(DataSetChecksTest, UnknownPeriodFollowsTheLEAChecksAndTheQuestion)
{
    const ImportResult result = prescan(groupsFile({{"2002/03", "1299999", "XX", "BA"}}));
    const QStringList expected = {"*** Error: LEA 99999 is not a valid LEA.\r\n",
                                  "*** Error: The County (12) for LEA 99999 is not valid.\r\n",
                                  "*** Warning: Period to be imported does NOT match Current "
                                  "Settings. Import Continuing.\r\n",
                                  "*** Error:  Period and Type of Data conflict.\r\n"};
    qsizetype at = 0;
    for (const QString& text : expected) {
        const qsizetype found = result.log.indexOf(text, at);
        EXPECT_GE(found, at) << text.toStdString() << result.log.toStdString();
        at = std::max(at, found);
    }
    EXPECT_EQ(result.finalStatus(), WexoUImp::StatusDiscontinued);
}

// An LEA of other than five characters, or one holding a quote, is named by
// the LEA checks (looked up as a value, never part of a statement): not a
// valid LEA, its county not valid, then the LEA question, in that order.
TEST_P(DataSetChecksTest, AMisshapenLEAIsNamedByTheLEAChecks)
{
    for (const char* countyLea : {"121234", "12O'Br"}) {
        const QString lea = QString::fromUtf8(countyLea).mid(2);
        SCOPED_TRACE(countyLea);
        ScopedDialogScript dialogs;
        dialogs
            ->expectMessage(QStringLiteral("LEA %1 does not match current LEA 12345").arg(lea),
                            "Ok to Import?")
            .buttons(ui::Buttons::YesNo)
            .answer(Answer::No);
        const ImportResult result =
            prescan(groupsFile({{"2002/03", QString::fromUtf8(countyLea), "A", "BA"}}), false);
        dialogs.verify();
        EXPECT_TRUE(result.log.contains(
            QStringLiteral("*** Error: LEA %1 is not a valid LEA.\r\n*** Error: The County (12) "
                           "for LEA %1 is not valid.\r\nPrescan stopped due to mismatched LEA.")
                .arg(lea)))
            << result.log.toStdString();
        EXPECT_FALSE(result.log.contains("Invalid")) << result.log.toStdString();
        EXPECT_EQ(result.finalStatus(), WexoUImp::StatusDiscontinued);
    }
}

// Another LEA's groups ask once per LEA, the period once per LEA and period;
// the answers let the run go on.
TEST_P(DataSetChecksTest, QuestionsAskedOnce)
{
    ScopedDialogScript dialogs;
    dialogs->expectMessage("LEA 12346 does not match current LEA 12345", "Ok to Import?")
        .buttons(ui::Buttons::YesNo)
        .answer(Answer::Yes);
    dialogs
        ->expectMessage("Mismatched Periods",
                        "Current Period: Unaudited Actuals\r\nPeriod to Import: July 1 Budget "
                        "(Single Adoption)\r\nContinue Import?")
        .answer(Answer::Yes);
    const ImportResult result = prescan(groupsFile({{"2002/03", "1212346", "BS1", "BE"},
                                                    {"2003/04", "1212346", "BS1", "BB"},
                                                    {"2003/04", "1212346", "BS1", "BB"}}),
                                        false);
    EXPECT_FALSE(result.log.contains("*** Error")) << result.log.toStdString();
}

TEST_P(DataSetChecksTest, AnswersNoStopThePrescan)
{
    struct Case
    {
        const char* name;
        QString title;
        QStringList key;
        QString stop;
    };
    const QList<Case> cases = {
        {"LEA",
         "LEA 12346 does not match current LEA 12345",
         {"2002/03", "1212346", "A", "BA"},
         "Prescan stopped due to mismatched LEA.\r\n"},
        {"period",
         "Mismatched Periods",
         {"2002/03", "1212345", "BS1", "BE"},
         "*** Error: Period to be imported does NOT match Current Settings. Import Stopped.\r\n"
         "Prescan stopped due to mismatched Period.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDialogScript dialogs;
        dialogs->expectMessage(c.title, TextMatch::any()).answer(Answer::No);
        const ImportResult result = prescan(groupsFile({c.key, c.key}), false);
        EXPECT_TRUE(result.log.contains(c.stop)) << result.log.toStdString();
        EXPECT_EQ(result.finalStatus(), WexoUImp::StatusDiscontinued);
        // The prescan ended there: the closing counts name one group.
        EXPECT_TRUE(result.log.contains(" records prescanned with 1 groups of 0 detail"));
    }
}

TEST_P(DataSetChecksTest, LEAAndCountyOfTheTable)
{
    // A county office imports its districts' files without the question.
    vars->setCurrentLEA(QStringLiteral("12100"));
    ScopedDialogScript dialogs;
    const ImportResult result = prescan(groupsFile({{"2002/03", "1212346", "A", "BA"},
                                                    {"2002/03", "3112345", "A", "BA"},
                                                    {"2002/03", "1299999", "A", "BA"},
                                                    {"2002/03", "12LEAID", "A", "BA"}}),
                                        false);
    EXPECT_TRUE(result.log.contains("*** Error: The County (31) for LEA 12345 is not valid.\r\n"));
    EXPECT_TRUE(result.log.contains("*** Error: LEA 99999 is not a valid LEA.\r\n"));
    EXPECT_TRUE(result.log.contains("*** Error: The County (12) for LEA 99999 is not valid.\r\n"));
    // An LEA that reads like a column name is a value like any other.
    EXPECT_TRUE(result.log.contains("*** Error: LEA LEAID is not a valid LEA.\r\n"));
}

TEST_P(DataSetChecksTest, SecondActualsOfADualBudget)
{
    execute("insert into {P}USERGL (leaid, fiscalyear, period, ColCode, account, fundCODE, "
            "resourceCODE, projectyear, goalCODE, functionCODE, objectCODE, valueDATA, importflag) "
            "values ('12345', 2002, 'BD2', 'BE', '0100000000000008011', '01', '0000', '0', '0000', "
            "'0000', '8011', 5, 'I')");
    const ImportResult result = prescan(
        groupsFile({{"2002/03", "1212345", "BD2", "BA"}, {"2002/03", "1212345", "BD2", "BE"}}));
    EXPECT_EQ(result.log.count("*** Error: Conflicting Data already present in General Ledger."),
              1);
    EXPECT_EQ(result.log.count("*** Error: Conflicting Data to be Imported."), 1);
    EXPECT_EQ(result.log.count("*** Data already present."), 1);
}

// Stored rows of any table count, ledger first: a data set with only
// explanations stored is found after the other counts came back 0. A No to
// the question stops the import, and the log says that the user chose so,
// an official import too (no fault of the file is named); a file with a
// fatal error before the stored data set writes nothing, so nothing is
// asked.
TEST_P(DataSetChecksTest, DataAlreadyStored)
{
    execute("insert into {P}EXPLANATION (leaid, fiscalyear, period, ColCode, TRCID, Parm1, "
            "Parm2, Parm3, Explanation) values ('12345', 2002, 'A', 'BA', 'T', '', '', '', 'x')");
    const QString declined = QStringLiteral(
        "*** Data already present.\r\nPrescan stopped due to existing Data: the import stopped "
        "because you chose not to overwrite it.\r\n");
    struct Case
    {
        const char* name;
        QString file;
        bool official;
        QString question; // empty: no box may show
        QString logged;
    };
    const QString sound =
        groupsFile({{"2002/03", "1212345", "A", "BA"}, {"2002/03", "1212345", "A", "BA"}});
    const QList<Case> cases = {
        {"ordinary", sound, false,
         "For this LEA, Period, Fiscal Year, and Type of Data\r\nContinue with Import "
         "(overwriting any existing data of the same type and fund)?",
         declined},
        {"official", sample(QStringLiteral("1212345.DAT")), true,
         "For this LEA, Period, Fiscal Year, and Type of Data\r\nContinue with Import "
         "(Overwriting existing data)?",
         declined},
        {"after a fatal error",
         writeFile(QStringLiteral("fatal.txt"),
                   {R"("20x2/03","1212345","A","BA")", R"("0100000000000008011","1.00")",
                    R"("-1","EOD","1212345","A","BA","1")", R"("2002/03","1212345","A","BA")",
                    R"("0100000000000008011","1.00")", R"("-1","EOD","1212345","A","BA","1")"}),
         false, QString(), QStringLiteral("*** Data already present.\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDialogScript dialogs;
        if (!c.question.isEmpty())
            dialogs->expectMessage("Data Already Exists", c.question).answer(Answer::No);
        answer = QStringLiteral("STOP");
        const ImportResult result = run(c.file, {c.official, false, false, {{"LOCK", "LOCKYES"}}});
        dialogs.verify();
        EXPECT_TRUE(result.log.contains(c.logged)) << result.log.toStdString();
        EXPECT_FALSE(result.log.contains("Import file invalid")) << result.log.toStdString();
        EXPECT_EQ(result.log.contains("you chose not to overwrite"), !c.question.isEmpty());
        EXPECT_TRUE(result.log.endsWith(
            c.question.isEmpty()
                ? QStringLiteral("Import DISCONTINUED due to errors in Prescan.\r\n")
                : QStringLiteral("Import DISCONTINUED as you chose in the Prescan: nothing was "
                                 "imported.\r\n")))
            << result.log.toStdString();
        EXPECT_EQ(result.finalStatus(), WexoUImp::StatusDiscontinued);
    }

    // Another user's lock on the data set stops the import after the prescan
    // whatever the answer: nothing is asked, and the lock handshake refuses.
    execute("insert into {P}USERELEMENT (leaid, fiscalyear, period, ColCode, ELEMENTCODES, "
            "VALUEDATA) values ('12345', 2002, 'A', 'BA', 'FORM-01.LOCKED', "
            "'Ann : 12/13/2002 09:14:02 AM')");
    ScopedDialogScript nothingAsked;
    answer = QStringLiteral("STOP");
    const ImportResult locked = run(sound, {false, false, false, {{"LOCK", "LOCKYES"}}});
    EXPECT_TRUE(locked.log.contains("*** Data already present.\r\n")) << locked.log.toStdString();
    EXPECT_TRUE(locked.log.contains("Import DISCONTINUED due to Lock Failure after Prescan."))
        << locked.log.toStdString();
    EXPECT_EQ(locked.finalStatus(), WexoUImp::StatusDiscontinued);
}

TEST_P(DataSetChecksTest, NoActualsForTheCurrentLEA)
{
    vars->setCurrentNoActuals(QStringLiteral("True"));
    const ImportResult result =
        prescan(groupsFile({{"2002/03", "1212345", "A", "BA"}, {"2003/04", "1212345", "A", "BB"}}));
    EXPECT_EQ(result.log.count("*** Attempting to Import Actuals Data.\r\n    CHANGE "
                               "PREFERENCES to permit this. \r\n"),
              1);
}

} // namespace
