/*
 * Sets up the review engine tests. SetUp skips the test when no test data source exists. Otherwise
 * it opens a fresh test database, empties WEXO.TRC, fills the application state with LEA, county,
 * period and column defaults, then links a Wexodb connection and utilities into a new
 * ReviewEngine. The add helpers format SQL through database->sql and insert rows for LEA 12345
 * unless told otherwise. The query helpers read rows back as "|"-joined strings. The engine gets
 * the catalogue only in makeEngine and runStandardChecks, so a test that adds checks or changes
 * app afterwards must build the engine again.
 */
#include "ReviewFixture.h"

#include "platform/db/Recordset.h"

#include <QFile>
#include <QFontMetricsF>

namespace wexo::review::test {

QString Account(const QString& fund, const QString& resource, const QString& goal,
                const QString& function, const QString& object)
{
    // The project year "0" sits between resource and goal, matching the slices in addLedger. For
    // example, Account("01", "0000", "1110", "1000", "1100") gives "0100000111010001100": fund
    // 0-1, resource 2-5, project year 6, goal 7-10, function 11-14, object 15-18.
    return fund + resource + QLatin1Char('0') + goal + function + object;
}

void ReviewTest::SetUp()
{
    // GTEST_SKIP returns from SetUp, so engine and dialogs stay null and TearDown's resets do
    // nothing.
    if (!schema::TestDatabase::available(GetParam()))
        GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
    dialogs = std::make_unique<ui::ScopedDialogScript>();
    database = std::make_unique<schema::TestDatabase>(GetParam());
    // Each test lists the checks it runs.
    database->execute(database->sql(QStringLiteral("delete from WEXO.TRC")));
    // These values must be in place before Wexodb is built from app below and before makeEngine
    // hands app to the engine.
    app.DBOwner = database->owner();
    app.blnFiscalYearExists = true;
    app.CurrentLEA = QStringLiteral("12345");
    app.CurrentCounty = QStringLiteral("12");
    app.CurrentCountyName = QStringLiteral("Marrow");
    app.CurrentPeriod = QStringLiteral("BD1");
    app.CurrentActualsColCode = QStringLiteral("BE");
    app.InterimFY = QStringLiteral("2003");
    db = std::make_shared<shell::Wexodb>(app);
    db->setDBConnection(database->connection());
    utils = std::make_shared<WexoUtilities>();
    utils->LinkDB(db);
    makeEngine();
}

void ReviewTest::TearDown()
{
    // The engine is destroyed while the dialog script still exists.
    engine.reset();
    dialogs.reset();
}

void ReviewTest::makeEngine()
{
    // Replaces any earlier engine; the catalogue it gets is the fixture's catalogue at the time of
    // this call.
    engine = std::make_unique<ReviewEngine>(app, *db, *utils);
    engine->setCatalogue(catalogue);
}

void ReviewTest::addLedger(const QString& fiscalYear, const QString& period, const QString& colCode,
                           const QString& account, const QString& value)
{
    // The first arg call fills %1 to %9 in one pass. The second fills %10 and %11, which are by
    // then the lowest markers left. fiscalYear and value go in unquoted, so they must be numeric
    // text.
    database->execute(
        database
            ->sql(QStringLiteral(
                "insert into WEXO.USERGL (leaid, fiscalyear, period, ColCode, account, fundCODE, "
                "resourceCODE, projectyear, goalCODE, functionCODE, objectCODE, valueDATA, "
                "importflag) values ('12345', %1, '%2', '%3', '%4', '%5', '%6', '%7', '%8', "
                "'%9', '%10', %11, 'Y')"))
            .arg(fiscalYear, period, colCode, account, account.mid(0, 2), account.mid(2, 4),
                 account.mid(6, 1), account.mid(7, 4), account.mid(11, 4))
            .arg(account.mid(15, 4), value));
}

void ReviewTest::addElement(const QString& fiscalYear, const QString& period,
                            const QString& colCode, const QString& code, const QString& value)
{
    // A null value becomes SQL null, while an empty but non-null value is stored as ''.
    database->execute(
        database
            ->sql(QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, "
                                 "ColCode, elementCODES, valueDATA) values ('12345', %1, '%2', "
                                 "'%3', '%4', %5)"))
            .arg(fiscalYear, period, colCode, code,
                 value.isNull() ? QStringLiteral("null")
                                : QLatin1Char('\'') + value + QLatin1Char('\'')));
}

void ReviewTest::addCatalogue(const QString& TRCID, int phase, int sequence, const QString& period,
                              const QString& colCode, const QString& leaType, int fiscalYear)
{
    // The phase goes in as quoted text. sequence and fiscalYear need separate arg calls because
    // the integer overload fills one marker at a time: first %6, then %7.
    database->execute(
        database
            ->sql(QStringLiteral("insert into WEXO.TRC (TRCID, LEATYPE, PERIOD, COLCODE, "
                                 "PHASE, SEQUENCE, fiscalyear) values ('%1', '%2', '%3', "
                                 "'%4', '%5', %6, %7)"))
            .arg(TRCID, leaType, period, colCode, QString::number(phase))
            .arg(sequence)
            .arg(fiscalYear));
}

void ReviewTest::addExplanation(const QString& fiscalYear, const QString& period,
                                const QString& colCode, const QString& TRCID, const QString& parm1,
                                const QString& text, const QString& lea)
{
    // Parm2 and Parm3 are always '*', so an explanation is keyed by TRCID and Parm1 alone.
    database->execute(
        database
            ->sql(QStringLiteral("insert into WEXO.EXPLANATION (leaid, fiscalyear, period, "
                                 "ColCode, TRCID, Parm1, Parm2, Parm3, Explanation) values "
                                 "('%1', %2, '%3', '%4', '%5', '%6', '*', '*', '%7')"))
            .arg(lea, fiscalYear, period, colCode, TRCID, parm1, text));
}

void ReviewTest::addLogRow(const QString& fiscalYear, const QString& period, const QString& colCode,
                           const QString& TRCID, const QString& parm1, const QString& original,
                           const QString& current, const QString& lea)
{
    // ExpTransUse, Difference, Percentage and Sequence are all stored as 0.
    database->execute(
        database
            ->sql(QStringLiteral(
                "insert into WEXO.TRCLOG (leaid, fiscalyear, period, ColCode, TRCID, "
                "Parm1, Parm2, Parm3, OriginalSeverity, CurrentSeverity, ExpTransUse, "
                "Difference, Percentage, Sequence) values ('%1', %2, '%3', '%4', "
                "'%5', '%6', '*', '*', '%7', '%8', 0, 0, 0, 0)"))
            .arg(lea, fiscalYear, period, colCode, TRCID, parm1, original, current));
}

void ReviewTest::addCheck(ReviewPhase phase, const QString& TRCID, CheckProcedure check)
{
    // The stored procedure first appends the TRCID to calls, then runs the check, so calls lists
    // checks in the order they ran. It captures this, so the catalogue must not outlive the
    // fixture.
    catalogue.add(phase, TRCID,
                  {QStringLiteral("TRC_") + TRCID, [this, TRCID, check](ReviewEngine& e) {
                       calls << TRCID;
                       check(e);
                   }});
}

void ReviewTest::addPassingCheck(ReviewPhase phase, const QString& TRCID)
{
    // The state is shared across checks, so both headings are cleared to keep an earlier check's
    // headings from carrying over. All fields are set before BeginCheck, and the status is set
    // before CheckPassed.
    addCheck(phase, TRCID, [TRCID](ReviewEngine& e) {
        ReviewState& s = e.state();
        s.CheckTRCID = TRCID;
        s.CheckRequirement = TRCID + QStringLiteral(" must hold.");
        s.CheckSeverity = QStringLiteral("W");
        s.CheckMessage = TRCID + QStringLiteral(" does not hold.");
        s.CheckHeading1.clear();
        s.CheckHeading2.clear();
        e.TRCManager(ReviewEngine::BeginCheck);
        s.CheckStatus = QStringLiteral("P");
        TRCArgs args;
        args.Sequence = QString::number(s.CheckSequence);
        e.TRCManager(ReviewEngine::CheckPassed, args);
        e.TRCManager(ReviewEngine::EndCheck);
    });
}

void ReviewTest::addFailingCheck(ReviewPhase phase, const QString& TRCID, const QString& severity,
                                 const QStringList& parm1s, const QString& status)
{
    // Reports one CheckException per Parm1. With an empty parm1s, only BeginCheck and EndCheck are
    // called.
    addCheck(phase, TRCID, [TRCID, severity, parm1s, status](ReviewEngine& e) {
        ReviewState& s = e.state();
        s.CheckTRCID = TRCID;
        s.CheckRequirement = TRCID + QStringLiteral(" must hold.");
        s.CheckSeverity = severity;
        s.CheckMessage = TRCID + QStringLiteral(" does not hold.");
        s.CheckHeading1 = QStringLiteral("FUND");
        s.CheckHeading2.clear();
        e.TRCManager(ReviewEngine::BeginCheck);
        for (const QString& parm1 : parm1s) {
            // An empty status leaves whatever CheckStatus the engine already holds.
            if (!status.isEmpty())
                s.CheckStatus = status;
            TRCArgs args;
            args.DetailErrorMsg = QStringLiteral("Fund ") + parm1;
            args.Parm1 = parm1;
            args.Parm1Description = QStringLiteral("FUND");
            args.ErrorMessage = s.CheckMessage;
            args.Value1 = QStringLiteral("12.5");
            args.Sequence = QString::number(s.CheckSequence);
            e.TRCManager(ReviewEngine::CheckException, args);
        }
        e.TRCManager(ReviewEngine::EndCheck);
    });
}

void ReviewTest::runStandardChecks(PhaseOption phase, const QStringList& TRCIDs,
                                   ColumnOption column, const QString& leaType,
                                   const CheckCatalogue& checks,
                                   const std::function<void(ReviewEngine&)>& prepare)
{
    // The options Import to ExportValidation are the phases 1 to 4.
    const int phaseNumber = int(phase);
    database->execute(database->sql(
        QStringLiteral("update WEXO.LEA set LEATYPE = '%1' where LEAID = '12345'").arg(leaType)));
    // A new engine is built here with the given checks instead of the fixture's catalogue.
    engine = std::make_unique<ReviewEngine>(app, *db, *utils);
    engine->setCatalogue(checks);
    progress.clear();
    // The connection belongs to the engine as sender and ends when the engine is destroyed.
    QObject::connect(engine.get(), &ReviewEngine::progressChanged,
                     [this](int percent, const QString&) { progress << percent; });
    engine->options().phase = phase;
    engine->options().column = column;
    // The column context must be set first, because the catalogue rows below take their column
    // code from state().TRCColCode.
    engine->SetColumnContext();
    int sequence = 0;
    for (const QString& TRCID : TRCIDs)
        addCatalogue(TRCID, phaseNumber, ++sequence, app.CurrentPeriod, engine->state().TRCColCode,
                     leaType);
    if (prepare)
        prepare(*engine);
    // ASSERT_EQ ends this helper on failure; the calling test then needs HasFatalFailure to stop.
    ASSERT_EQ(engine->Start(), ReviewEngine::Outcome::Completed);
}

QStringList ReviewTest::rows(const QString& query) const
{
    return QueryRows(*database, query);
}

QStringList QueryRows(const schema::TestDatabase& database, const QString& query)
{
    db::Recordset rs;
    // A failed open is recorded but not fatal; the IsOpen guard then yields an empty list.
    EXPECT_TRUE(rs.Open(database.sql(query), database.connection()));
    QStringList rows;
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.FieldCount(); ++i)
            fields << rs.Value(i).toString();
        rows << fields.join(u'|');
    }
    return rows;
}

QStringList ReviewTest::logRows() const
{
    return rows(QStringLiteral("select TRCID, Parm1, Parm2, Parm3, OriginalSeverity, "
                               "CurrentSeverity, fiscalyear, period, ColCode from WEXO.TRCLOG "
                               "where leaid = '12345' order by TRCID, Parm1, fiscalyear, ColCode"));
}

QStringList ReviewTest::explanationRows() const
{
    return rows(
        QStringLiteral("select leaid, fiscalyear, ColCode, TRCID, Parm1 from "
                       "WEXO.EXPLANATION order by leaid, fiscalyear, ColCode, TRCID, Parm1"));
}

QStringList ReviewTest::results(const QString& TRCID) const
{
    return rows(QStringLiteral("select Parm1, Parm2, Parm3, OriginalSeverity, CurrentSeverity "
                               "from WEXO.TRCLOG where TRCID = '%1' order by Parm1, Parm2")
                    .arg(TRCID));
}

QString ReviewTest::validity(const QString& fiscalYear, const QString& period,
                             const QString& colCode) const
{
    // The fiscal year goes in unquoted, and the first column of the result is returned as text.
    return database
        ->value(database
                    ->sql(QStringLiteral("select valueDATA from WEXO.USERELEMENT where "
                                         "leaid = '12345' and fiscalyear = %1 and period = "
                                         "'%2' and ColCode = '%3' and elementCODES = "
                                         "'TRC.VALID'"))
                    .arg(fiscalYear, period, colCode))
        .toString();
}

void ExpectGoldenText(const QString& name, const QString& text)
{
    // REVIEW_GOLDEN_DIR is joined to "/" at compile time as adjacent string literals.
    QFile golden(QStringLiteral(REVIEW_GOLDEN_DIR "/") + name);
    // In update mode the file is written and then read back, so the comparison checks what was
    // written.
    if (qEnvironmentVariableIntValue("WEXO_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(text.toUtf8());
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The streamed text shows the full actual output when the comparison fails.
    EXPECT_EQ(text, QString::fromUtf8(golden.readAll())) << text.toStdString();
}

std::string EngineName(const ::testing::TestParamInfo<Engine>& info)
{
    // Names each parameterized instance after its database engine.
    return db::test::engineName(info.param);
}

QList<qreal> TabStopCharacters(const ReviewReport& report, const QTextBlock& block)
{
    // The width of '0' in the document's default font serves as one character.
    const qreal character = QFontMetricsF(report.document().defaultFont()).horizontalAdvance(u'0');
    QList<qreal> stops;
    for (const QTextOption::Tab& tab : block.blockFormat().tabPositions())
        stops << qRound(tab.position / character * 100) / 100.0;
    return stops;
}

} // namespace wexo::review::test
