// The GL-phase checks that interfund transfers net to zero by function, run
// through the engine's dispatcher with the program's own check procedures.
#include "ReviewFixture.h"
#include "platform/ui/ScopedDialogScript.h"

namespace wexo::review::test {

namespace {

struct Member
{
    const char* TRCID;
    const char* object;
    const char* message;
};

const Member Members[] = {
    {"INTERFD-DIR-SUPP-FN", "7380",
     "Transfers of Direct Support Costs - Interfund (7380) do not net to -0- by function."},
    {"INTERFD-INDIRECT-FN", "7350",
     "Transfers of Indirect Costs - Interfund (7350) do not net to -0- by function."},
};

} // namespace

class InterfundFunctionChecksTest : public ReviewTest
{
public:
    // A budget row of BD1 for LEA 12345 (or of the given column).
    void gl(const QString& fund, const QString& function, const QString& object,
            const QString& value, const QString& resource = QStringLiteral("0000"),
            const QString& colCode = QStringLiteral("BB"))
    {
        addLedger(QStringLiteral("2003"), QStringLiteral("BD1"), colCode,
                  fund + resource + QStringLiteral("00000") + function + object, value);
    }

    void clear()
    {
        for (const char* table : {"USERGL", "TRCLOG", "TRC"})
            database->execute(
                database->sql(QStringLiteral("delete from WEXO.") + QLatin1String(table)));
    }

    // Runs the GL phase of the given checks, in that order.
    void run(const QStringList& TRCIDs)
    {
        engine = std::make_unique<ReviewEngine>(app, *db, *utils);
        engine->options().phase = PhaseOption::GeneralLedger;
        engine->SetColumnContext();
        int sequence = 0;
        for (const QString& TRCID : TRCIDs)
            addCatalogue(TRCID, 2, ++sequence, app.CurrentPeriod, engine->state().TRCColCode);
        ASSERT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    }

    // The results of a check as "Parm1|Parm2|Parm3|original|current|Value1|
    // Sequence".
    QStringList results(const QString& TRCID) const
    {
        return rows(QStringLiteral("select Parm1, Parm2, Parm3, OriginalSeverity, "
                                   "CurrentSeverity, Value1, Sequence from WEXO.TRCLOG where "
                                   "TRCID = '%1'")
                        .arg(TRCID));
    }

    QString report() const { return engine->report().plainText(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, InterfundFunctionChecksTest,
                         ::testing::ValuesIn(db::test::allEngines()), EngineName);

TEST_P(InterfundFunctionChecksTest, NetOfEachFunctionAgainstTheTolerance)
{
    struct Case
    {
        const char* name;
        // Amounts of funds 01 and 10 in function 1000 ("" for no row).
        const char* fund01;
        const char* fund10;
        bool reported;
    };
    const Case cases[] = {
        {"no row of the object", "", "", false},
        {"nets to 5", "500", "-495", false},
        {"exactly 10", "510", "-500", false},
        {"exactly -10", "490", "-500", false},
        {"10.01", "510.01", "-500", true},
        {"-10.01", "489.99", "-500", true},
        {"large amounts that cancel", "98765432.10", "-98765432.10", false},
    };
    for (const Member& m : Members) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.TRCID) + ": " + c.name);
            clear();
            // Data in the data set, and 50.00 of the object in another
            // function's other object, which neither check reads.
            gl("01", "2000", "7390", "50");
            if (*c.fund01)
                gl("01", "1000", m.object, c.fund01);
            if (*c.fund10)
                gl("10", "1000", m.object, c.fund10);
            run({m.TRCID});
            EXPECT_EQ(results(m.TRCID), QStringList{c.reported ? QStringLiteral("*|*|*|F|F||0")
                                                               : QStringLiteral("*|*|*|F|P||0")});
            EXPECT_EQ(report().contains(QLatin1String(m.message)), c.reported);
            EXPECT_EQ(
                report().contains(QString::fromLatin1(m.TRCID) + " - (F) - " +
                                  QString::fromLatin1(m.message).replace("do not net", "must net") +
                                  "\tPASSED"),
                !c.reported)
                << report().toStdString();
        }
    }
}

TEST_P(InterfundFunctionChecksTest, FailingFunctionsAreListedAsGroupsWithTheirNets)
{
    for (const Member& m : Members) {
        SCOPED_TRACE(m.TRCID);
        clear();
        const QString object = QLatin1String(m.object);
        // 1000 nets to 5: no line. 2000 nets to 100 over two funds (one of
        // them in two resources). 3000 nets to zero. 4000, the last function,
        // nets to -20.
        gl("01", "1000", object, "500");
        gl("10", "1000", object, "-495");
        gl("01", "2000", object, "500");
        gl("10", "2000", object, "-300", "0001");
        gl("10", "2000", object, "-100", "0002");
        gl("01", "3000", object, "1234.56");
        gl("03", "3000", object, "-1234.56");
        gl("12", "4000", object, "-20");
        // Another object of a failing function, and the same function and
        // object in another data set: neither counts in a net.
        gl("01", "2000", "7390", "1000");
        gl("10", "2000", object, "-100", "0000", "BE");
        run({m.TRCID});

        EXPECT_EQ(results(m.TRCID), QStringList{"*|*|*|F|F||0"});
        const QString expected = QString::fromLatin1(m.TRCID) + " - (F) - " +
                                 QLatin1String(m.message) +
                                 "\tEXCEPTION\r\n\r\nFUNCTION\tFUND\t   OBJECT " + object +
                                 "__\r\n"
                                 "2000\t01\t          500.00\r\n"
                                 "2000\t10\t         -300.00\r\n"
                                 "2000\t10\t         -100.00\r\n"
                                 "Net for 2000:\t\t          100.00\r\n\r\n"
                                 "4000\t12\t          -20.00\r\n"
                                 "Net for 4000:\t\t          -20.00\r\n\r\n";
        EXPECT_TRUE(report().contains(expected)) << report().toStdString();
        EXPECT_FALSE(report().contains("1000\t")) << report().toStdString();
        EXPECT_FALSE(report().contains("3000\t")) << report().toStdString();
    }
}

TEST_P(InterfundFunctionChecksTest, GroupFollowedOnlyByBalancedFunctionsIsClosedOnce)
{
    gl("01", "1000", "7350", "30");
    gl("01", "5000", "7350", "40");
    gl("10", "5000", "7350", "-40");
    run({"INTERFD-INDIRECT-FN"});
    const QString text = report();
    const QString net = QStringLiteral("Net for 1000:\t\t           30.00\r\n");
    EXPECT_TRUE(text.contains(QStringLiteral("1000\t01\t           30.00\r\n") + net))
        << text.toStdString();
    EXPECT_EQ(text.count(net), 1);
    EXPECT_FALSE(text.contains("5000\t"));
}

TEST_P(InterfundFunctionChecksTest, QueryThatFailsEndsTheCheckAndTheRunGoesOn)
{
    gl("01", "1000", "7380", "500");
    // The ledger loses the column the check lists by.
    database->execute(database->sql(
        QStringLiteral("alter table WEXO.USERGL rename column functionCODE to fnCODE")));
    for (const char* procedure : {"TRC_INTERFD_DIR_SUPP_FN", "TRC_INTERFD_INDIRECT_FN"}) {
        (*dialogs)->expectMessage(QStringLiteral("Database Error in GetRecordsetA"),
                                  ui::TextMatch::contains(QStringLiteral("Error #")));
        (*dialogs)
            ->expectMessage(QString::fromLatin1(procedure),
                            ui::TextMatch::contains(QStringLiteral("Error #3704")))
            .buttons(ui::Buttons::OkCancel);
    }
    run({"INTERFD-DIR-SUPP-FN", "INTERFD-INDIRECT-FN"});
    EXPECT_TRUE(results("INTERFD-DIR-SUPP-FN").isEmpty());
    EXPECT_TRUE(results("INTERFD-INDIRECT-FN").isEmpty());
    EXPECT_FALSE(report().contains("PASSED"));
}

TEST_P(InterfundFunctionChecksTest, BothRunInTheLedgerPhaseOfAFullReview)
{
    // The sample catalogue holds both for the 21 data sets of the seven
    // periods of each of the three LEA types.
    const schema::TestDatabase sample(GetParam());
    EXPECT_EQ(sample
                  .value(sample.sql(QStringLiteral(
                      "select count(*) from WEXO.TRC where TRCID in ('INTERFD-DIR-SUPP-FN', "
                      "'INTERFD-INDIRECT-FN') and PHASE = '2'")))
                  .toInt(),
              126);
    for (const char* TRCID : {"INTERFD-DIR-SUPP-FN", "INTERFD-INDIRECT-FN"})
        addCatalogue(QLatin1String(TRCID), 2, 31, QStringLiteral("BD1"), QStringLiteral("BB"));
    gl("01", "1000", "7380", "11");
    gl("01", "1000", "7350", "-9");
    engine = std::make_unique<ReviewEngine>(app, *db, *utils);
    ASSERT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
    // (The sequence is the import phase's count, which a full run moves.)
    EXPECT_EQ(results("INTERFD-DIR-SUPP-FN").value(0).section(u'|', 0, 5), "*|*|*|F|F|");
    EXPECT_EQ(results("INTERFD-INDIRECT-FN").value(0).section(u'|', 0, 5), "*|*|*|F|P|");
    EXPECT_LT(report().indexOf("GENERAL LEDGER CHECKS"), report().indexOf("INTERFD-DIR-SUPP-FN"));
}

} // namespace wexo::review::test
