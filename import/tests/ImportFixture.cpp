/*
 * Builds one import host per test on the test database of each engine and runs imports through it.
 * SetUp links the vars, utilities and database helper, fixes both clocks at one moment and
 * connects the engine's signals: a handshake answers `answer`, a status change drains the engine's
 * text into the log, and data records are collected. run clears the log, calls BeginImport and
 * drains the rest. SQL helpers swap "{P}" for the owner.
 */
#include "ImportFixture.h"

#include <QFile>

namespace wexo::test {

void ImportTest::SetUp()
{
    // GTEST_SKIP returns from SetUp, so nothing below is built for a missing engine.
    if (!db::test::TestDatabase::available(GetParam()))
        GTEST_SKIP() << "no " << db::test::engineName(GetParam()) << " test database";
    database = std::make_unique<schema::TestDatabase>(GetParam());
    vars = std::make_shared<WexoVars>();
    vars->setDBOwner(database->owner());
    vars->setCurrentLEA(QStringLiteral("12345"));
    vars->setCurrentPeriod(QStringLiteral("A"));
    vars->setBudgetFY(QStringLiteral("2003"));
    vars->setActualsFY(QStringLiteral("2002"));
    vars->setInterimFY(QStringLiteral("2003"));
    vars->setAppVersion(QStringLiteral("1.0.0"));
    vars->setCurrentUser(QStringLiteral("Tester"));
    dbu = std::make_shared<WexodBU>();
    utils = std::make_shared<WexoUtilities>();
    utils->LinkVars(vars);
    dbu->LinkVars(vars);
    dbu->LinkUtils(utils);
    utils->LinkDB(dbu);
    dbu->setDBConnection(database->connection());
    // One fixed moment for utilities and engine keeps the logged times the same on every run.
    const QDateTime moment(QDate(2003, 6, 30), QTime(17, 10));
    utils->setClock([moment] { return moment; });
    engine = std::make_unique<WexoUImp>();
    engine->setClock([moment] { return moment; });
    // Each handshake is counted and answered with the current `answer`, for example "STOP" to
    // refuse.
    QObject::connect(engine.get(), &WexoUImp::ControlStatusChange, [this] {
        ++handshakes;
        engine->setControlStatus(answer);
    });
    QObject::connect(engine.get(), &WexoUImp::StatusChange, [this] {
        // getText yields pieces until it returns empty text, so one status change may append
        // several.
        for (QString text = engine->getText(); !text.isEmpty(); text = engine->getText())
            m_log += text;
        if (onStatus)
            onStatus();
    });
    QObject::connect(engine.get(), &WexoUImp::DataReady,
                     [this] { dataRecords.append(engine->getData().join(u'|')); });
}

void ImportTest::TearDown()
{
    // The engine goes first and the database last, the reverse of creation.
    engine.reset();
    dbu.reset();
    utils.reset();
    database.reset();
}

ImportResult ImportTest::run(const QString& file, const ImportCall& call)
{
    m_log.clear();
    ImportResult result;
    result.trace = engine->BeginImport(dbu, vars, utils, file, call.official, call.deleteAll,
                                       call.autoRun, call.options, nullptr);
    // Picks up text still queued after BeginImport returns, which no status change drained.
    for (QString text = engine->getText(); !text.isEmpty(); text = engine->getText())
        m_log += text;
    result.log = m_log;
    return result;
}

QString ImportTest::writeFile(const QString& name, const QStringList& lines)
{
    const QString path = m_folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QString& line : lines)
        file.write(line.toLatin1() + "\r\n");
    return path;
}

QString ImportTest::sample(const QString& name)
{
    return QStringLiteral(WEXO_SAMPLES "/import/") + name;
}

QString ImportTest::sql(const QString& text) const
{
    QString statement = text;
    // Replaces every "{P}", so "{P}USERGL" becomes the owner followed by "USERGL".
    return statement.replace(QStringLiteral("{P}"), database->owner());
}

QList<QStringList> ImportTest::rows(const QString& query) const
{
    return db::test::TextRows(database->connection(), sql(query));
}

void ImportTest::execute(const QString& statement) const
{
    database->execute(sql(statement));
}

std::string engineTestName(const ::testing::TestParamInfo<Engine>& info)
{
    return db::test::engineName(info.param);
}

} // namespace wexo::test
