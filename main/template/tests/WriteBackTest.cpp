#include "EngineFixture.h"
#include "main/shell/Progress.h"
#include "main/template/TemplateError.h"
#include "main/template/TemplateSql.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/CreateDbCommand.h"
#include "platform/db/GuardRoles.h"
#include "platform/db/ReadBound.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::DatabaseFixture;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// A progress window that counts the labels it is given.
class LabelCount : public QObject
{
public:
    LabelCount() { setProperty("Label", QString()); }
    int changes = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "Label")
            ++changes;
        return QObject::event(event);
    }
};

TEST(AccountCode, EmptySegmentsAreZeroedAndTokensKeptAsWritten)
{
    struct Case
    {
        const char* call;
        const char* account;
    };
    const Case cases[] = {
        {"W,,USGL,8011,1000,1110,0,6010,01,2003,BB,,BS1", "0160100111010008011"},
        {"W,,USGL,8011,,,,,01,2003,BB", "0100000000000008011"},
        {"W,,USGL,,,,,,,2003,BB", "0000000000000000000"},
        {"W,,USGL,8,1,2,3,4,5", "543218"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(F1BookHandler::AccountCode(QString::fromUtf8(c.call)),
                  QString::fromUtf8(c.account))
            << c.call;
}

// Writing back into the sample data set of LEA 12345, 2003 "BS1" "BB".
class WriteBack : public DatabaseFixture
{
protected:
    QString element(const QString& code, const QString& colCode = QStringLiteral("BB"),
                    const QString& period = QString())
    {
        return db->GetUserElement(QStringLiteral("2003"), colCode, code, QString(), period,
                                  "ValueData");
    }
    QString ledger(const QString& account)
    {
        return db->GetUserGL(QStringLiteral("2003"), QStringLiteral("BB"), QString(), QString(),
                             account, {}, {}, {}, {}, {}, {}, "ValueData");
    }
    int elementRows()
    {
        return db->GetValue(database->sql(QStringLiteral("select count(*) from WEXO.USERELEMENT")))
            .toInt();
    }
    QString owned(const char* sql) const
    {
        return QString::fromUtf8(sql).replace(QStringLiteral("WEXO."), state.DBOwner);
    }
    void addSheet() { book.addSheet(QStringLiteral("Sheet2")); }
    QString backendPid()
    {
        return db::test::TextRows(db->DBConnection(), QStringLiteral("select pg_backend_pid()"))
            .value(0)
            .value(0);
    }
    // PostgreSQL: what counts the statements of the engine's session, and
    // those of any session of the login on this test's schema (tests beside
    // this one share the login), still running.
    QString runningOfLogin()
    {
        return QStringLiteral("select count(*) from pg_stat_activity where usename = session_user "
                              "and state <> 'idle' and pid <> pg_backend_pid() and (pid = %1 or "
                              "strpos(query, %2) > 0)")
            .arg(backendPid(), db::QuoteLiteral(state.DBOwner.chopped(1)));
    }
    // PostgreSQL: the server process pid peaked under 1 GB, or the bound
    // given (where its status can be read), and a second later nothing of
    // the login runs.
    void expectServerWithinBounds(const QString& pid, const std::shared_ptr<db::Connection>& other,
                                  qint64 peakKilobytes = 1024LL * 1024)
    {
        const qint64 peak = db::test::PeakKilobytes(pid);
        if (peak >= 0) {
            EXPECT_LT(peak, peakKilobytes);
        }
        QThread::sleep(1);
        EXPECT_EQ(db::test::TextRows(other, runningOfLogin()), QList<QStringList>{{"0"}});
    }
    // A save of the changed book fails with a message naming cell B3, the
    // statement's cell.
    void expectSaveRefusedAtB3()
    {
        book.setModified(true);
        ScopedDialogScript dialogs;
        dialogs->expectMessage(
            TextMatch::any(),
            TextMatch::contains(QStringLiteral("sheet %1, cell B3").arg(book.current().name())));
        EXPECT_FALSE(engine->SaveBook());
    }
    // A save of the changed book is refused with a message that holds the
    // refusal and names cell B3 of Sheet1.
    void expectSaveRefused(const TextMatch& refusal)
    {
        ScopedDialogScript save;
        save->expectMessage(TextMatch::any(), refusal);
        EXPECT_FALSE(engine->SaveBook());
        save.verify();
        EXPECT_TRUE(save->shown().value(0).text.contains(QStringLiteral("sheet Sheet1, cell B3")))
            << save->shown().value(0).text.left(2000).toStdString();
    }
    // Scans the sheet with the read directive at B3 and returns the texts
    // of the boxes the scan showed.
    QString boxesOfRead(const ui::ScriptedDialogService& dialogs, const QString& directive)
    {
        put(3, 2, directive);
        const qsizetype before = dialogs.shown().size();
        engine->ScanSheet(1, 1);
        QString shown;
        for (qsizetype i = before; i < dialogs.shown().size(); ++i)
            shown += dialogs.shown()[i].text + u'\n';
        return shown;
    }
    void expectRefusedAtB3(const QString& shown, const QString& refusal)
    {
        EXPECT_TRUE(shown.contains(refusal)) << shown.left(2000).toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("sheet Sheet1, cell B3")))
            << shown.left(2000).toStdString();
    }
    // PostgreSQL: each read (its column c1, "WEXO." for the owner prefix)
    // and then the EXECUTE of the statement at B3 are refused at the cell
    // with the words given, within the command timeout plus 3 s; the
    // server's process (pid) stays under 600 MB, nothing of the login runs
    // after each, and the element X.3 keeps its value.
    void expectRefusedBeforeTheServer(const QList<std::pair<QString, QString>>& reads,
                                      const QString& write, const QString& writeRefusal)
    {
        const qint64 bound = 1000LL * db->DBConnection()->CommandTimeout() + 3000;
        const QString pid = backendPid();
        const std::shared_ptr<db::Connection> other = database->connect();
        auto script = std::make_unique<ui::ScriptedDialogService>();
        const ui::ScriptedDialogService& dialogs = *script;
        auto previous = ui::DialogService::install(std::move(script));
        for (const auto& [read, words] : reads) {
            SCOPED_TRACE(read.left(120).toStdString());
            const QString sql = QString(read).replace(QStringLiteral("WEXO."), state.DBOwner);
            QElapsedTimer clock;
            clock.start();
            expectRefusedAtB3(
                boxesOfRead(dialogs, QStringLiteral("[R,,SELECT,\"%1\",c1]").arg(sql)), words);
            EXPECT_LT(clock.elapsed(), bound);
            expectServerWithinBounds(pid, other, 600LL * 1024);
        }
        ui::DialogService::install(std::move(previous));
        addElement(QStringLiteral("X.3"), QStringLiteral("kept"));
        put(3, 2, QStringLiteral("[W,,EXECUTE,\"%1\"]").arg(owned(write.toUtf8().constData())));
        book.setModified(true);
        QElapsedTimer clock;
        clock.start();
        expectSaveRefused(TextMatch::contains(writeRefusal));
        EXPECT_LT(clock.elapsed(), bound);
        expectServerWithinBounds(pid, other, 600LL * 1024);
        EXPECT_EQ(element(QStringLiteral("X.3")), QStringLiteral("kept"));
    }
    // Headings go to the book's own data set, here the sample one.
    void useHeaderDataSet()
    {
        book.defineName(QStringLiteral("HeaderFY"), QStringLiteral("2003"));
        book.defineName(QStringLiteral("HeaderColCode"), QStringLiteral("\"BB\""));
        engine->RetrieveWorkbookValues();
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, WriteBack, ::testing::ValuesIn(db::test::allEngines()),
                         wexo::tmpl::test::engineTestName);

TEST_P(WriteBack, KeywordsWriteTheirTables)
{
    addElement(QStringLiteral("SUM.A"), QStringLiteral("10"));
    addGL(QStringLiteral("01"), QStringLiteral("0000"), QStringLiteral("8011"),
          QStringLiteral("100"));
    EXPECT_EQ(engine->PutParsedValue(QStringLiteral("12"), QStringLiteral("W,,USEL,E.1,2003,BB")),
              0);
    EXPECT_EQ(element(QStringLiteral("E.1")), QStringLiteral("12"));
    struct Sum
    {
        const char* code;
        const char* cell;
        const char* stored;
    };
    // Stored 10 plus the cell; no stored value counts 0; grouping commas
    // are not a stop.
    const Sum sums[] = {{"SUM.A", "5", " 15"},
                        {"SUM.B", "5", " 5"},
                        {"SUM.C", "1,234.00", " 1234"},
                        {"SUM.D", "-7", "-7"}};
    for (const Sum& s : sums) {
        engine->PutParsedValue(QString::fromUtf8(s.cell),
                               QStringLiteral("W,,USELU,%1,2003,BB").arg(s.code));
        EXPECT_EQ(element(QString::fromUtf8(s.code)), QString::fromUtf8(s.stored)) << s.code;
    }
    // An empty cell adds nothing and writes nothing: no 0 where none was.
    const int rows = elementRows();
    engine->PutParsedValue(QString(), QStringLiteral("W,,USELU,SUM.E,2003,BB"));
    engine->PutParsedValue(QStringLiteral(" "), QStringLiteral("W,,USELU,SUM.A,2003,BB"));
    EXPECT_EQ(elementRows(), rows);
    EXPECT_EQ(element(QStringLiteral("SUM.A")), QStringLiteral(" 15"));
    // A ledger write of fund and object only, and an addition to a stored
    // amount; both carry the import flag "E".
    engine->PutParsedValue(QStringLiteral("40"),
                           QStringLiteral("W,,USGL,8012,,,,,01,2003,BB,,BS1"));
    EXPECT_EQ(ledger(QStringLiteral("0100000000000008012")).toDouble(), 40);
    engine->PutParsedValue(QStringLiteral("5"),
                           QStringLiteral("W,,USGLU,8011,,,,,01,2003,BB,,BS1"));
    EXPECT_EQ(ledger(QStringLiteral("0100000000000008011")).toDouble(), 105);
    EXPECT_EQ(db->GetValue(
                  database->sql(QStringLiteral("select importflag from WEXO.USERGL where account = "
                                               "'0100000000000008012'"))),
              QStringLiteral("E"));
}

TEST_P(WriteBack, ReadKeywordsWriteNothing)
{
    const int before = elementRows();
    for (const char* call :
         {"W,,STEL,E.1,2003,BB", "W,,GETGL,8011,,,,,01,2003,BB", "W,,USSUMM,8011,,,,,01,2003,BB",
          "W,,SELECT,\"select 1 from WEXO.LEA\"", "W,,LEA,12345,Name", "W,,usel,E.1,2003,BB"}) {
        EXPECT_EQ(engine->PutParsedValue(QStringLiteral("9"), owned(call)), 0) << call;
    }
    EXPECT_EQ(elementRows(), before);
    EXPECT_TRUE(engine->ChangedKeys().isEmpty());
}

TEST_P(WriteBack, ChangedKeysAreRecordedOnceInFirstWriteOrder)
{
    const char* calls[] = {"W,,USEL,E.1,2003,BB,,BS2",      "W,,USEL,E.2,2003,BB,,BS1",
                           "W,,USEL,E.3,2003,BB,,BS2",      "W,,USGL,8011,,,,,01,2003,BB,,BS1",
                           "W,,USEL,E.4,2003,BB,12345,BS1", "W,,USEL,E.5,2003,BB"};
    for (const char* call : calls)
        engine->PutParsedValue(QStringLiteral("1"), QString::fromUtf8(call));
    EXPECT_EQ(
        engine->ChangedKeys(),
        QStringList({QStringLiteral("2003BB       BS2 "), QStringLiteral("2003BB       BS1 "),
                     QStringLiteral("2003BB  12345BS1 "), QStringLiteral("2003BB           ")}));
    // Cut to width, never longer than 17 characters.
    engine->PutParsedValue(QStringLiteral("1"),
                           QStringLiteral("W,,USEL,E.6,200399,BBBBB,1234567,BS1XX"));
    EXPECT_EQ(engine->ChangedKeys().last(), QStringLiteral("2003BBBB12345BS1X"));
}

TEST_P(WriteBack, ExecuteBindsTheTwoCellTexts)
{
    addElement(QStringLiteral("X.1"), QStringLiteral("old"));
    put(3, 2, QStringLiteral("it's new"));
    put(4, 2, QStringLiteral("X.1"));
    const QString update =
        owned("update WEXO.USERELEMENT set valueDATA = ? where elementCODES = ?");
    EXPECT_EQ(
        engine->PutParsedValue(QString(), QStringLiteral("W,,EXECUTE,\"%1\",3,2,4,2").arg(update)),
        0);
    EXPECT_EQ(element(QStringLiteral("X.1")), QStringLiteral("it's new"));
    EXPECT_TRUE(engine->ChangedKeys().isEmpty());
    // A cell not named (position 0 or not a number) binds nothing; markers
    // and cells must agree, and only one statement runs.
    const QString refused[] = {
        QStringLiteral("W,,EXECUTE,\"%1\",0,2,4,2").arg(update),
        QStringLiteral("W,,EXECUTE,\"%1\",x,2,4,2").arg(update),
        QStringLiteral("W,,EXECUTE,\"%1; delete from T\",3,2,4,2").arg(update),
    };
    for (const QString& call : refused)
        EXPECT_THROW(engine->PutParsedValue(QString(), call), RuntimeError) << call.toStdString();
}

// In debug mode a pass shows the row it is at a few times a second, not once
// a row, which cost a load or save of a long form half a minute: with the
// clock standing still the scan and the save of 600 rows show one row in
// all, with a second passing at every look each row.
TEST_P(WriteBack, DebugModeShowsItsRowAFewTimesASecond)
{
    put(600, 2, QStringLiteral("last"));
    engine->setDebugFlag(true);
    for (const int step : {0, 1000}) {
        SCOPED_TRACE(step);
        LabelCount labels;
        qint64 now = 0;
        engine->setProgressWindow(&labels);
        engine->setClock([&] { return std::chrono::milliseconds(now += step); });
        ASSERT_TRUE(engine->ScanSheet(1, 1));
        book.setModified(true);
        EXPECT_TRUE(engine->SaveBook());
        engine->setClock(nullptr);
        engine->setProgressWindow(nullptr);
        if (step == 0)
            EXPECT_LT(labels.changes, 5);
        else
            EXPECT_GT(labels.changes, 1190);
    }
}

// A cell bound to a "?" marker gives the text it shows, and an empty cell
// NULL, alike on both engines: an adjustment left empty adds nothing where
// the statement says what nothing is, and leaves no amount where it does
// not. PostgreSQL was given an empty text, which failed the whole save.
TEST_P(WriteBack, AnEmptyCellIsBoundAsNull)
{
    addGL(QStringLiteral("01"), QStringLiteral("0000"), QStringLiteral("8041"),
          QStringLiteral("100"));
    const struct
    {
        const char* cell;
        const char* value;
        const char* amount;
    } cases[] = {
        {"12.5", "valueDATA + ?", "112.5"},
        {"", "valueDATA + coalesce(?, 0)", "100"},
        {"", "valueDATA + ?", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        database->execute(database->sql(QStringLiteral(
            "update WEXO.USERGL set valueDATA = 100 where account = '0100000000000008041'")));
        put(3, 2, QString::fromUtf8(c.cell));
        put(2, 2,
            owned("[W,,EXECUTE,\"update WEXO.USERGL set valueDATA = %1 where account = "
                  "'0100000000000008041'\",3,2]")
                .arg(QString::fromUtf8(c.value)));
        book.setModified(true);
        ScopedDialogScript dialogs;
        EXPECT_TRUE(engine->SaveBook());
        dialogs.verify();
        const QString amount = ledger(QStringLiteral("0100000000000008041"));
        if (*c.amount == 0)
            EXPECT_TRUE(amount.isEmpty()) << amount.toStdString();
        else
            EXPECT_DOUBLE_EQ(amount.toDouble(), QString::fromUtf8(c.amount).toDouble());
    }
}

// A value holding half a character never reaches the database, bound or
// written: the save is refused at the statement's cell and writes nothing.
TEST_P(WriteBack, HalfACharacterIsRefusedAtItsCell)
{
    addElement(QStringLiteral("X.3"), QStringLiteral("old"));
    const QString half = QString::fromUtf8("\xF0\x90\x80\x80").left(1);
    const QString directives[] = {
        QStringLiteral("[W,3.3,USEL,X.3,2003,BB]"),
        owned("[W,,EXECUTE,\"update WEXO.USERELEMENT set valueDATA = ? where elementCODES = "
              "'X.3'\",3,3]"),
    };
    for (const QString& directive : directives) {
        SCOPED_TRACE(directive.toStdString());
        put(3, 2, directive);
        put(3, 3, half + QStringLiteral("' x"));
        engine->LoadSheetValues();
        book.setModified(true);
        ScopedDialogScript dialogs;
        dialogs->expectMessage(TextMatch::any(),
                               TextMatch::contains(QStringLiteral("half of a character")));
        EXPECT_FALSE(engine->SaveBook());
        dialogs.verify();
        const QString shown = dialogs->shown().value(0).text;
        EXPECT_TRUE(shown.contains(QStringLiteral("sheet %1, cell ").arg(book.current().name())) &&
                    shown.contains(QStringLiteral("B3")))
            << shown.toStdString();
        EXPECT_EQ(element(QStringLiteral("X.3")), QStringLiteral("old"));
    }
}

// Placeholders in the statement are bound with the cell texts in order, so
// a value from the database is a value whatever it holds.
TEST_P(WriteBack, ExecuteBindsItsPlaceholdersThroughLoadAndSave)
{
    const QString names[] = {QStringLiteral("O'Brien \"North\" District"),
                             QStringLiteral("x'; DELETE FROM WEXO.USERELEMENT; --")};
    addElement(QStringLiteral("X.2"), QStringLiteral("old"));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        state.CurrentLEAName = name;
        engine->LoadAppValues();
        put(3, 2,
            QStringLiteral("[W,,EXECUTE,\"update {DBOwner}USERELEMENT set valueDATA = '{LEAName}' "
                           "where elementCODES = ? and leaid = {LEA}\",4,2]"));
        put(4, 2, QStringLiteral("X.2"));
        engine->LoadSheetValues();
        const int before = elementRows();
        book.setModified(true);
        ScopedDialogScript dialogs;
        EXPECT_TRUE(engine->SaveBook());
        dialogs.verify();
        EXPECT_EQ(element(QStringLiteral("X.2")), name);
        EXPECT_EQ(elementRows(), before);
    }
    // A placeholder inside a longer quoted text cannot be bound: refused.
    EXPECT_THROW(engine->PutParsedValue(
                     QString(), owned("W,,EXECUTE,\"update WEXO.USERELEMENT set valueDATA = "
                                      "'by {LEAName}' where elementCODES = ?\",4,2")),
                 RuntimeError);
    EXPECT_EQ(element(QStringLiteral("X.2")), names[1]);
}

// EXECUTE inserts, updates and deletes rows of the user's ledger and
// element tables and does nothing else: any other statement is refused
// before it runs, the refusal names its cell, and the save stops.
TEST_P(WriteBack, ExecuteChangesOnlyRowsOfTheDataTables)
{
    QTemporaryDir dir;
    const QString attached = dir.filePath(QStringLiteral("x.db"));
    addReachingFunctions();
    addGL(QStringLiteral("01"), QStringLiteral("0000"), QStringLiteral("8011"),
          QStringLiteral("1"));
    const bool postgres = GetParam() == db::test::TestEngine::PostgreSQL;
    const QString login =
        postgres ? database->value(QStringLiteral("select session_user")).toString() : QString();
    const std::shared_ptr<db::Connection> other = database->connect();
    const QString otherSession =
        postgres ? db::test::TextRows(other, QStringLiteral("select pg_backend_pid()"))[0][0]
                 : QStringLiteral("0");
    const QString statements[] = {
        // On PostgreSQL the function's write is the server's to refuse (on
        // SQLite there is no such function).
        QStringLiteral("update WEXO.USERGL set valueDATA = valueDATA where leaid = '12345' and "
                       "WEXO.hf_write() = 1"),
        // Texts the checks of the text once read otherwise than the server:
        // the server holds them all the same.
        QStringLiteral("update WEXO.USERGL set valueDATA = valueDATA where $€$'$€$ = ''; "
                       "commit; update WEXO.LEA set Name = 'Taken' where LEAID = '12345'"),
        QStringLiteral("update WEXO.USERGL set valueDATA = valueDATA where U&\"set_config\" "
                       "UESCAPE '!' ('role', '%1', true) is not null and WEXO.hf_write() = 1")
            .arg(login),
        QStringLiteral("update WEXO.USERGL set valueDATA = valueDATA where "
                       "U&\"pg_terminate_backend\" UESCAPE '!' (%1)")
            .arg(otherSession),
        QStringLiteral("drop table WEXO.FORMDEPENDENCY"),
        QStringLiteral("ATTACH DATABASE '%1' AS x").arg(attached),
        QStringLiteral("delete from WEXO.FORMDEPENDENCY"),
        QStringLiteral("update WEXO.USERELEMENT set valueDATA = 'x'; drop table WEXO.LEA"),
        // One update of USERGL to a reading of its text, whose ")" closed
        // what the guard put around it on PostgreSQL, so that a delete ran
        // beside it.
        QStringLiteral("update WEXO.USERGL set valueDATA = valueDATA where false returning 1), "
                       "hf2 as (delete from WEXO.USERELEMENT where leaid = '12345' and "
                       "elementCODES = 'X.3'"),
        QStringLiteral("set search_path to public"),
        QStringLiteral("PRAGMA writable_schema = 1"),
    };
    const auto count = [&](const char* table) {
        return database
            ->value(database->sql(QStringLiteral("select count(*) from WEXO.") +
                                  QString::fromLatin1(table)))
            .toInt();
    };
    const int dependencies = count("FORMDEPENDENCY");
    addElement(QStringLiteral("X.3"), QStringLiteral("kept"));
    for (const QString& statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        put(3, 2, QStringLiteral("[W,,EXECUTE,\"%1\"]").arg(owned(statement.toUtf8().constData())));
        expectSaveRefusedAtB3();
    }
    EXPECT_EQ(count("FORMDEPENDENCY"), dependencies);
    EXPECT_EQ(element(QStringLiteral("X.3")), QStringLiteral("kept"));
    EXPECT_FALSE(QFile::exists(attached));
    EXPECT_EQ(database->value(QStringLiteral("select count(*) from WEXO.LEA where Name = 'Taken'"))
                  .toInt(),
              0);
    if (postgres) {
        EXPECT_EQ(db::test::TextRows(other, QStringLiteral("select 1")), QList<QStringList>{{"1"}});
    }
    // On PostgreSQL a statement calls only the functions on the list, how
    // ever it names them: the database's own are refused by name.
    if (postgres) {
        const char* calls[] = {
            "WEXO.hf_lock() = 1",
            "pg_catalog.pg_read_file('/etc/hostname') is not null",
            "\"\"PG_SLEEP\"\"(1) is not null",
            "U&\"\"\\0070g_sleep\"\"(1) is not null",
            "lo_from_bytea(0, 'x') > 0",
            "set_config('statement_timeout', '1', false) is not null",
            "query_to_xml('select 1', true, false, '') is not null",
            "pg_logical_emit_message(false, 'x', 'y') is not null",
        };
        for (const char* call : calls) {
            SCOPED_TRACE(call);
            put(3, 2,
                QStringLiteral("[W,,EXECUTE,\"update WEXO.USERGL set valueDATA = valueDATA where "
                               "%1\"]")
                    .arg(QString::fromUtf8(call))
                    .replace(QStringLiteral("WEXO."), state.DBOwner));
            expectSaveRefusedAtB3();
        }
        EXPECT_EQ(sessionLocks(), 0);
    }
    // A row change of an element passes.
    put(3, 2, owned("[W,,EXECUTE,\"delete from WEXO.USERELEMENT where elementCODES = 'X.3'\"]"));
    ScopedDialogScript dialogs;
    EXPECT_TRUE(engine->SaveBook());
    EXPECT_TRUE(element(QStringLiteral("X.3")).isEmpty());
}

// On PostgreSQL a guard function changed while the program runs is seen
// before the next save runs it: one replaced by a body with one more
// statement and its digest computed again (it checks itself by that
// digest), and a plain function of the login's put in its place. The save
// refuses, names the fix, and nothing of either runs.
TEST_P(WriteBack, AGuardChangedWhileTheProgramRunsIsRefusedAtTheNextSave)
{
    if (GetParam() != db::test::TestEngine::PostgreSQL)
        GTEST_SKIP() << "the guard's functions are the PostgreSQL server's";
    addElement(QStringLiteral("X.3"), QStringLiteral("kept"));
    put(3, 2,
        owned("[W,,EXECUTE,\"update WEXO.USERELEMENT set valueDATA = valueDATA where "
              "elementCODES = 'X.3'\"]"));
    {
        ScopedDialogScript dialogs;
        book.setModified(true);
        ASSERT_TRUE(engine->SaveBook());
    }
    const std::optional<db::GuardRoles> roles = db::GuardRoles::of(*database->connection());
    ASSERT_TRUE(roles);
    const QString function = roles->writeFunction();
    const QString marker = owned("INSERT INTO WEXO.USERELEMENT (leaid, fiscalyear, period, "
                                 "ColCode, elementCODES, valueDATA) VALUES ('12345', 2003, "
                                 "'BS1', 'BB', 'X.RAN', 'ran');\n");
    // The body with the marker's statement first and its digest made anew.
    QString body = database
                       ->value(QStringLiteral("select prosrc from pg_proc where oid = "
                                              "'%1(text, text)'::regprocedure")
                                   .arg(function))
                       .toString();
    const QRegularExpression digestOf(QStringLiteral("'([0-9a-f]{32})'\\)"));
    const QString digest = digestOf.match(body).captured(1);
    ASSERT_FALSE(digest.isEmpty()) << body.toStdString();
    body.replace(QStringLiteral("BEGIN\n"), QStringLiteral("BEGIN\n") + marker);
    const QString newDigest = QString::fromLatin1(
        QCryptographicHash::hash(QString(body).remove(digest).toUtf8(), QCryptographicHash::Md5)
            .toHex());
    body.replace(digest, newDigest);
    const QString changes[] = {
        QStringLiteral("CREATE OR REPLACE FUNCTION %1(statement text, checked text) RETURNS "
                       "SETOF record LANGUAGE plpgsql SECURITY DEFINER AS $wexo$%2$wexo$")
            .arg(function, body),
        QStringLiteral("DROP FUNCTION %1(text, text); CREATE FUNCTION %1(statement text, checked "
                       "text) RETURNS SETOF record LANGUAGE plpgsql AS $wexo$BEGIN %2 RETURN "
                       "QUERY SELECT 1::bigint; END$wexo$")
            .arg(function, marker),
    };
    const QString fix =
        db::CreateDbCommand::line(qEnvironmentVariable("WEXO_TEST_PG_DSN"), roles->schemaOwner,
                                  database->owner(), {QStringLiteral("--roles")});
    for (const QString& change : changes) {
        SCOPED_TRACE(change.toStdString());
        // Changed as the function's owner, which no login is: this one may
        // create roles, and takes the role for the change.
        database->execute(QStringLiteral("GRANT %1 TO CURRENT_USER").arg(roles->writer));
        database->execute(change);
        database->execute(QStringLiteral("REVOKE %1 FROM CURRENT_USER").arg(roles->writer));
        put(3, 2,
            owned("[W,,EXECUTE,\"update WEXO.USERELEMENT set valueDATA = 'changed' where "
                  "elementCODES = 'X.3'\"]"));
        book.setModified(true);
        ScopedDialogScript dialogs;
        dialogs->expectMessage(TextMatch::any(), TextMatch::regex(QRegularExpression::escape(fix) +
                                                                  QStringLiteral(".*cell B3")));
        EXPECT_FALSE(engine->SaveBook());
        EXPECT_EQ(element(QStringLiteral("X.3")), QStringLiteral("kept"));
        EXPECT_TRUE(element(QStringLiteral("X.RAN")).isEmpty());
    }
}

// The bound of what a template writes holds only while every table the
// writing role may change carries it: a table without it runs no template
// statement until the fix makes it again.
TEST_P(WriteBack, AWriteBoundTakenAwayIsRefusedAtTheNextSave)
{
    if (GetParam() != db::test::TestEngine::PostgreSQL)
        GTEST_SKIP() << "the bound is the PostgreSQL server's";
    addElement(QStringLiteral("X.3"), QStringLiteral("kept"));
    put(3, 2,
        owned("[W,,EXECUTE,\"update WEXO.USERELEMENT set valueDATA = 'changed' where "
              "elementCODES = 'X.3'\"]"));
    database->execute(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER wexo_write_text_bound")
                          .arg(owned("WEXO.USERGL")));
    {
        book.setModified(true);
        ScopedDialogScript dialogs;
        dialogs->expectMessage(TextMatch::any(), TextMatch::contains(QStringLiteral("--roles")));
        EXPECT_FALSE(engine->SaveBook());
    }
    EXPECT_EQ(element(QStringLiteral("X.3")), QStringLiteral("kept"));
    database->execute(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER wexo_write_text_bound")
                          .arg(owned("WEXO.USERGL")));
    {
        book.setModified(true);
        ScopedDialogScript dialogs;
        EXPECT_TRUE(engine->SaveBook());
    }
    EXPECT_EQ(element(QStringLiteral("X.3")), QStringLiteral("changed"));
}

// The texts of an EXECUTE's cells reach the database where its markers
// stand, joined to nothing written before them: a marker after "$a" once
// made a dollar quote of what followed, and the statements it hid ran.
TEST_P(WriteBack, ACellTextJoinsNothingBeforeItsMarker)
{
    addElement(QStringLiteral("X.4"), QStringLiteral("kept"));
    put(4, 2, QStringLiteral("12345"));
    put(4, 3, QStringLiteral("x"));
    const char* statements[] = {
        "delete from WEXO.USERGL where leaid = ? and leaid = $a? ' $a$ returning 1) select 1; "
        "delete from WEXO.USERELEMENT; prepare hf_left as select 1; with wexo_changed as "
        "(delete from WEXO.USERGL where false -- '",
        "delete from WEXO.USERELEMENT where leaid = ? and valueDATA = $? ",
    };
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        put(3, 2, QStringLiteral("[W,,EXECUTE,\"%1\",4,2,4,3]").arg(owned(statement)));
        expectSaveRefusedAtB3();
    }
    EXPECT_EQ(element(QStringLiteral("X.4")), QStringLiteral("kept"));
    EXPECT_EQ(preparedStatements(), 0);
}

// A template's statements that run without end, and a read of one.
const char* const EndlessWrite =
    "insert into WEXO.USERELEMENT (leaid) select 'Z' from (with recursive r(i) as (select 1 "
    "union all select i + 1 from r) select i from r) x where i < 0";
const char* const EndlessRead = "select count(*) as n from (with recursive r(i) as (select 1 "
                                "union all select i + 1 from r) select i from r) x";

// An EXECUTE runs under a timeout of its own, far below the command
// timeout: past it the statement stops, the message names its cell, and the
// save stops with nothing written. The command timeout holds again for
// what follows.
TEST_P(WriteBack, AnExecuteRunsUnderATimeoutOfItsOwn)
{
    EXPECT_EQ(engine->ExecuteTimeout(), F1BookHandler::DefaultExecuteTimeout);
    db->setCommandTimeout(30);
    engine->setExecuteTimeout(1);
    put(3, 2, QStringLiteral("[W,,EXECUTE,\"%1\"]").arg(owned(EndlessWrite)));
    QElapsedTimer clock;
    clock.start();
    expectSaveRefusedAtB3();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(db->DBConnection()->CommandTimeout(), 30);
    EXPECT_TRUE(db->DBConnection()->Errors().value(0).description.contains(
        GetParam() == db::test::TestEngine::PostgreSQL ? QStringLiteral("statement timeout")
                                                       : QStringLiteral("timeout of 1 seconds")))
        << db->DBConnection()->Errors().value(0).description.toStdString();
}

// Cancel in the progress window stops a template statement that is running,
// a save's EXECUTE and a read alike, within a second of the click; the
// message names the statement's cell or the read.
TEST_P(WriteBack, CancelStopsARunningTemplateStatement)
{
    db->setCommandTimeout(30);
    shell::Progress progress;
    auto* cancel = progress.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    ASSERT_NE(cancel, nullptr);
    engine->setProgressWindow(&progress);
    put(3, 2, QStringLiteral("[W,,EXECUTE,\"%1\"]").arg(owned(EndlessWrite)));
    const auto save = [&] {
        ScopedDialogScript dialogs;
        dialogs->expectMessage(TextMatch::any(),
                               TextMatch::contains(QStringLiteral("sheet Sheet1, cell B3")));
        book.setModified(true);
        EXPECT_FALSE(engine->SaveBook());
    };
    const auto read = [&] {
        ScopedDialogScript dialogs;
        dialogs->expectMessage(TextMatch::contains(QStringLiteral("GetRecordsetA")),
                               TextMatch::contains(QStringLiteral("cancelled")));
        db::Recordset rs;
        EXPECT_FALSE(engine->openQuery(rs, QString::fromLatin1(EndlessRead), {},
                                       QStringLiteral("GetRecordsetA"), db::ReadBound()));
    };
    const std::function<void()> runs[] = {save, read};
    for (const std::function<void()>& run : runs) {
        progress.setCancelRequested(false);
        QElapsedTimer clock;
        qint64 clicked = -1;
        QTimer::singleShot(300, cancel, [&] {
            clicked = clock.elapsed();
            cancel->click();
        });
        clock.start();
        run();
        ASSERT_GE(clicked, 0) << "the statement ended before the click";
        EXPECT_LT(clock.elapsed() - clicked, 1000);
        EXPECT_TRUE(
            db->DBConnection()->Errors().value(0).description.contains(QStringLiteral("cancelled")))
            << db->DBConnection()->Errors().value(0).description.toStdString();
    }
    // Nothing asks the window once the statement is over.
    EXPECT_TRUE(db->DBConnection()->Execute(database->sql(
        QString::fromLatin1("select count(*) from (select 1 union all select 2) x"))));
}

// A call whose work grows with the product of two texts' lengths (a LIKE,
// strpos or btrim of long texts) once ran on PostgreSQL for minutes past the
// command timeout, past Cancel and past the end of the program, the server
// looking for neither inside one call. Each is refused at its cell on both
// engines: the load or save ends within its bound, and five seconds after it
// no statement of the login is still running on the server.
TEST_P(WriteBack, NoCallOfATemplateStatementOutlastsItsBound)
{
    const bool postgres = GetParam() == db::test::TestEngine::PostgreSQL;
    db->setCommandTimeout(5);
    engine->setExecuteTimeout(5);
    const std::shared_ptr<db::Connection> other = database->connect();
    const auto expectNothingRunsAfter = [&](const QElapsedTimer& clock) {
        EXPECT_LT(clock.elapsed(), 10000);
        if (!postgres)
            return;
        QThread::sleep(5);
        EXPECT_EQ(db::test::TextRows(other, runningOfLogin()), QList<QStringList>{{"0"}});
    };
    const char* reads[] = {
        "select strpos(repeat('a',10000000), 'b'||repeat('a',30000)) as n",
        "select length(btrim(repeat('a',1000000), repeat('b',50000)||'a')) as n",
        "select (repeat('a',1000000) like '%'||repeat('a',100000)||'b') as n",
        // Operators and casts over arrays and documents a statement built.
        "select (array(select i from (with recursive r(i) as (select 1 union all select i + 1 "
        "from r where i < 150000) select i from r) as q1) && array(select -i from (with "
        "recursive r(i) as (select 1 union all select i + 1 from r where i < 150000) select i "
        "from r) as q2))::int as n",
        "select (s.d::jsonb @> s.d::jsonb)::int as n from (select '[' || string_agg(i::text, "
        "',') || ']' as d from (with recursive r(i) as (select 1 union all select i + 1 from r "
        "where i < 100000) select i from r) as q) as s",
        "select length(s.t::xml::text) as n from (select '<a ' || string_agg('a' || i || "
        "'=''1''', ' ') || '/>' as t from (with recursive r(i) as (select 1 union all select i + "
        "1 from r where i < 200000) select i from r) as q) as s",
        // Short patterns over a text the statement gathered.
        "select (s.t like '%aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab%' and s.t like "
        "'%aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac%')::int as n from (select "
        "string_agg(repeat('a', 1000), '') as t from (with recursive r(i) as (select 1 union all "
        "select i + 1 from r where i < 64000) select i from r) as q) as s",
        "select (s.t like '%aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab%')::int as n from (with "
        "recursive r(t) as (select repeat('a', 1000) union all select t || t from r where "
        "length(t) < 64000000) select max(t) as t from r) as s",
    };
    // SQLite knows none of these functions: its refusal and the failed
    // query are two messages.
    auto script = std::make_unique<ui::ScriptedDialogService>();
    const ui::ScriptedDialogService& dialogs = *script;
    auto previous = ui::DialogService::install(std::move(script));
    for (const char* read : reads) {
        SCOPED_TRACE(read);
        put(3, 2, QStringLiteral("[R,,SELECT,\"%1\",n]").arg(QString::fromUtf8(read)));
        const qsizetype before = dialogs.shown().size();
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(engine->ScanSheet(1, 1));
        ASSERT_GT(dialogs.shown().size(), before);
        const QString shown = dialogs.shown().last().text;
        EXPECT_TRUE(shown.contains(QStringLiteral("sheet Sheet1, cell B3"))) << shown.toStdString();
        expectNothingRunsAfter(clock);
    }
    ui::DialogService::install(std::move(previous));
    addElement(QStringLiteral("X.3"), QStringLiteral("kept"));
    const char* writes[] = {
        "update WEXO.USERELEMENT set valueDATA = 'changed' where "
        "length(btrim(repeat('a',1000000), repeat('b',50000)||'a')) = 0",
        // Every row it scanned stayed locked while the operator ran.
        "update WEXO.USERELEMENT set valueDATA = 'changed' where (array(select i from (with "
        "recursive r(i) as (select 1 union all select i + 1 from r where i < 150000) select i "
        "from r) as q1) && array(select -i from (with recursive r(i) as (select 1 union all "
        "select i + 1 from r where i < 150000) select i from r) as q2))",
    };
    for (const char* write : writes) {
        SCOPED_TRACE(write);
        put(3, 2,
            owned(QStringLiteral("[W,,EXECUTE,\"%1\"]")
                      .arg(QString::fromUtf8(write))
                      .toUtf8()
                      .constData()));
        QElapsedTimer clock;
        clock.start();
        expectSaveRefusedAtB3();
        expectNothingRunsAfter(clock);
        EXPECT_EQ(element(QStringLiteral("X.3")), QStringLiteral("kept"));
    }
}

// PostgreSQL 15 keeps the hash table of an EXCEPT in memory whatever its
// size, and plans one for rows of a built text it guesses at 32 bytes: this
// set operation took the server's process to 6.3 GB. A template statement
// is planned to sort instead, which spills to temporary files past
// work_mem; a recursive UNION, which always hashes, is refused at its cell.
// So are the values of a hashed subquery (NOT IN over 60,000 built rows of
// 32 KB: 1.9 GB), refused at the cell before anything runs, and a join on
// one key of such rows (1.9 GB in its hash table) is planned to sort. A
// statement that names the values of queries within queries more often
// than the server may hold is refused at its cell before it reaches the
// server.
// Each ends within its bound, the server's process stays under 1 GB
// (judged where its memory can be read), and nothing of the login runs
// after it.
TEST_P(WriteBack, ATemplateStatementsServerMemoryStaysWithinWorkMem)
{
    const bool postgres = GetParam() == db::test::TestEngine::PostgreSQL;
    db->setCommandTimeout(5);
    QStringList values;
    for (int i = 0; i < 100; ++i)
        values.append(QStringLiteral("(%1)").arg(i));
    const QString hundred = values.join(u',');
    const auto series = [](int n) {
        return QStringLiteral("(with recursive r(i) as (select 1 union all select i + 1 from r "
                              "where i < %1) select i from r)")
            .arg(n);
    };
    QString doubled = QStringLiteral("select repeat('x', 32767) as t");
    for (int i = 0; i < 10; ++i)
        doubled = QStringLiteral("select s.t || s.t as t from (%1) as s").arg(doubled);
    const QString doubled12 =
        QStringLiteral("select %1 as n from (%2) as x")
            .arg(QStringList(12, QStringLiteral("length(x.t)")).join(u" + "), doubled);
    struct Read
    {
        QString sql;
        // What the refusal says, when the statement is refused.
        QString refusal;
    };
    const Read reads[] = {
        {QStringLiteral("select count(*) as n from (select (a.i*10000+b.i*100+c.i)::text || "
                        "repeat('x', 32767) as t from (values %1) as a(i), (values %1) as b(i), "
                        "(values (0),(1),(2),(3),(4)) as c(i) except select 'y') as q")
             .arg(hundred),
         {}},
        {QStringLiteral("select count(*) as n from (with recursive r(i, t) as (select 1, "
                        "repeat('x', 32767) union select i + 1, t from r where i < 60000) select "
                        "i from r) as q"),
         {}},
        // The rows of one key, which no batch of a hash join splits.
        {QStringLiteral("select count(length(b.v)) as n from (values %1) as a(i) join (select i "
                        "% 1 as k, repeat('x', 32767) as v from %2 as q offset 0) as b on a.i % 1 "
                        "= b.k")
             .arg(hundred, series(60000)),
         {}},
        {QStringLiteral("select count(*) as n from (select 1 as o) as o where 'a' not in (select "
                        "(a.i*10000+b.i*100+c.i)::text || repeat('x', 32767) from (values %1) as "
                        "a(i), (values %1) as b(i), (values (0),(1),(2),(3),(4),(5)) as c(i))")
             .arg(hundred),
         QStringLiteral("NOT EXISTS")},
        // A text of 33 MB built in ten joins and named twelve times: the
        // server wrote the query within in place of each name and held each
        // text it made on the way (4.2 GB).
        {doubled12, QStringLiteral("at most 4,096 values")},
    };
    const QString pid = postgres ? backendPid() : QString();
    const std::shared_ptr<db::Connection> other = database->connect();
    // Whether refused or stopped, each shows its box.
    auto script = std::make_unique<ui::ScriptedDialogService>();
    const ui::ScriptedDialogService& dialogs = *script;
    auto previous = ui::DialogService::install(std::move(script));
    for (const Read& read : reads) {
        SCOPED_TRACE(read.sql.left(80).toStdString());
        put(3, 2, QStringLiteral("[R,,SELECT,\"%1\"]").arg(read.sql));
        const qsizetype before = dialogs.shown().size();
        QElapsedTimer clock;
        clock.start();
        engine->ScanSheet(1, 1);
        EXPECT_LT(clock.elapsed(), read.refusal.isEmpty() ? 10000 : 2000);
        if (!postgres)
            continue;
        if (!read.refusal.isEmpty()) {
            // The server's refusal, and the failed query at its cell.
            QString shown;
            for (qsizetype i = before; i < dialogs.shown().size(); ++i)
                shown += dialogs.shown()[i].text + u'\n';
            EXPECT_TRUE(shown.contains(read.refusal)) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("sheet Sheet1, cell B3")))
                << shown.toStdString();
        }
        expectServerWithinBounds(pid, other);
    }
    ui::DialogService::install(std::move(previous));
}

// Values the count of built values does not know: a whole row, named by its
// query's alias, holds all its columns and counted as one value (three levels
// of eight took the server's process to 1.7 GB, a row of 300 texts cast to
// text 2.3 GB); a recursive query that nests its row in a row of two doubles
// it at each step (1.6 GB and 1.8 GB of temporary files at 15); and a value
// longer than a cell, bound from a cell or written, made the plan check's
// EXPLAIN fold texts for minutes past the timeout, Cancel and the program's
// end. Each is refused at its cell before it reaches the server, on both
// engines where it applies: the load or save ends within the timeout, the
// server's process stays under 1 GB and nothing of the login runs after it.
TEST_P(WriteBack, RowsAndLongValuesAreRefusedBeforeTheServer)
{
    const bool postgres = GetParam() == db::test::TestEngine::PostgreSQL;
    db->setCommandTimeout(2);
    engine->setExecuteTimeout(2);
    const auto list = [](const QString& item, int count) {
        QStringList items;
        for (int i = 1; i <= count; ++i)
            items.append(item.arg(i));
        return items.join(QStringLiteral(", "));
    };
    const QString rows3 =
        QStringLiteral("select %1 from (select %2 from (select %3 from (select %4) as s1) as s2) "
                       "as s3")
            .arg(list(QStringLiteral("s3 as d%1"), 8), list(QStringLiteral("s2 as d%1"), 8),
                 list(QStringLiteral("s1 as d%1"), 8),
                 list(QStringLiteral("repeat('x', 32767) as c%1"), 8));
    const QString cast = QStringLiteral("select length(s2::text) as v from (select %1 from "
                                        "(select %2) as s1) as s2")
                             .arg(list(QStringLiteral("s1 as d%1"), 30),
                                  list(QStringLiteral("repeat('x', 32767) as c%1"), 300));
    const QString joined = QStringList(11, QStringLiteral("s.t")).join(QStringLiteral(" || "));
    struct Read
    {
        QString sql;
        QString refusal;
        bool postgresOnly;
    };
    const Read reads[] = {
        {rows3, QStringLiteral("whole row of s1"), true},
        {cast, QStringLiteral("whole row of s1"), true},
        {QStringLiteral("select count(*) as v from (with recursive r(i, x) as (select 1, "
                        "(repeat('x', 32767), 0) union all select r.i + 1, (r.x, r.x) from r where "
                        "r.i < 15) select r.i as v from r where r.x is not null) as q"),
         QStringLiteral("row of values"), true},
        {QStringLiteral("select length(%1) as v from (select '%2' as t) as s")
             .arg(joined, QString(3000000, u'x')),
         QStringLiteral("3,000,000 characters"), false},
    };
    const QString pid = postgres ? backendPid() : QString();
    const std::shared_ptr<db::Connection> other = database->connect();
    const auto expectWithinBounds = [&](const QElapsedTimer& clock) {
        EXPECT_LT(clock.elapsed(), 2000 + 3000);
        if (!postgres)
            return;
        expectServerWithinBounds(pid, other);
    };
    auto script = std::make_unique<ui::ScriptedDialogService>();
    const ui::ScriptedDialogService& dialogs = *script;
    auto previous = ui::DialogService::install(std::move(script));
    for (const Read& read : reads) {
        if (read.postgresOnly && !postgres)
            continue;
        SCOPED_TRACE(read.sql.left(80).toStdString());
        QElapsedTimer clock;
        clock.start();
        expectRefusedAtB3(
            boxesOfRead(dialogs, QStringLiteral("[R,,SELECT,\"%1\",v]").arg(read.sql)),
            read.refusal);
        expectWithinBounds(clock);
    }
    ui::DialogService::install(std::move(previous));
    // The text of the cell bound to the statement's marker: the save is
    // refused naming that cell, and the row keeps its value.
    addElement(QStringLiteral("X.3"), QStringLiteral("kept"));
    put(3, 2,
        owned(QStringLiteral("[W,,EXECUTE,\"update WEXO.USERELEMENT set valueDATA = (select "
                             "length(%1) from (select ? as t) as s)::text where elementCODES = "
                             "'X.3'\",3,3]")
                  .arg(joined)
                  .toUtf8()
                  .constData()));
    put(3, 3, QString(3000000, u'x'));
    book.setModified(true);
    QElapsedTimer clock;
    clock.start();
    expectSaveRefused(TextMatch::contains(QStringLiteral("The cell C3, bound to")));
    expectWithinBounds(clock);
    EXPECT_EQ(element(QStringLiteral("X.3")), QStringLiteral("kept"));
}

// PostgreSQL reads a statement with its own grammar, and so does the check:
// each statement here was read otherwise by a check of its tokens and took
// the server's process past 1.6 GB (attribute notation, s.quote_literal
// being quote_literal(s) on the whole row, nested and in a recursive step;
// aliases written with escapes; keywords that are aliases; an alias inside
// a parenthesised join), wrote a text longer than a cell (to_char's
// format), made the plan check's EXPLAIN walk 3.97 GB (a constant copied to
// 1,580 names) or read the catalog. Each is refused at its cell before it
// reaches the server, naming what it is as PostgreSQL names it: the load or
// save ends within the timeout, the server's process stays under 1 GB and
// nothing of the login runs after it. So are statements aimed at the
// tree's walk: other calls on a row, names in every quoting, nested joins
// and set operations, LATERAL calls, windows, grouping sets, VALUES lists
// and WITH queries named as tables.
TEST_P(WriteBack, TheCheckReadsAStatementAsTheServerDoes)
{
    if (GetParam() != db::test::TestEngine::PostgreSQL)
        GTEST_SKIP() << "the shapes are PostgreSQL's grammar";
    db->setCommandTimeout(5);
    engine->setExecuteTimeout(5);
    const auto list = [](const QString& item, int count) {
        QStringList items;
        for (int i = 1; i <= count; ++i)
            items.append(item.arg(i));
        return items.join(QStringLiteral(", "));
    };
    const QString texts8 = list(QStringLiteral("repeat('x', 32767) as c%1"), 8);
    // Four levels of eight columns, each of the row below it.
    QString nested = QStringLiteral("select %1").arg(texts8);
    for (int level = 1; level <= 4; ++level)
        nested = QStringLiteral("select %1 from (%2) as s%3")
                     .arg(list(QStringLiteral("s%1.quote_literal as d").arg(level) +
                                   QStringLiteral("%1"),
                               8),
                          nested)
                     .arg(level);
    const QString underscores(96, u'_');
    const QString keywords =
        QStringLiteral("select %1 from (select %2 from (select %3 from (select %4) as first) as "
                       "last) as rows")
            .arg(list(QStringLiteral("rows as d%1"), 8), list(QStringLiteral("last as d%1"), 8),
                 list(QStringLiteral("first as d%1"), 8), texts8);
    const QString planned =
        QStringLiteral("select %1, (select l.Name from WEXO.LEA as l where l.LEAID = b.LEAID "
                       "limit 1) as n, random() as r from WEXO.LEA as b, (select repeat('\"', "
                       "32767) as t) as a order by r limit 1")
            .arg(QStringList(1580, QStringLiteral("a.t")).join(QStringLiteral(", ")));
    struct Read
    {
        QString sql;
        QString refusal;
    };
    const Read reads[] = {
        {nested, QStringLiteral("s1.quote_literal, where quote_literal is no column of s1")},
        {QStringLiteral("select count(*) as v from (with recursive r(i, t) as (select 1, 'x' "
                        "union all select r.i + 1, r.quote_literal from r where r.i < 40) select "
                        "r.t from r) as z where z.t like '%''%1#'")
             .arg(underscores),
         QStringLiteral("r.quote_literal, where quote_literal is no column of r")},
        {QStringLiteral("select length(U&\"s\"::text) as v from (select %1) as s")
             .arg(list(QStringLiteral("repeat('x', 32767) as c%1"), 300)),
         QStringLiteral("whole row of s")},
        {QStringLiteral("select length(s::text) as v from (select %1) as U&\"\\0073\"").arg(texts8),
         QStringLiteral("whole row of s")},
        {QStringLiteral("select max(length(t)) as v from (with recursive r(t) as (select 'x' "
                        "union all select U&\"r\"::text from r where length(t) < 600000000) "
                        "select t from r) as q"),
         QStringLiteral("whole row of r")},
        {keywords, QStringLiteral("whole row of first")},
        {QStringLiteral("select lag(first) over () as v from (select 1 as a) as first"),
         QStringLiteral("whole row of first")},
        {QStringLiteral("select count(distinct last) as v from (select 1 as a) as last"),
         QStringLiteral("whole row of last")},
        {QStringLiteral("select count(*) as v from (select 1 as a) as nulls group by nulls"),
         QStringLiteral("whole row of nulls")},
        {QStringLiteral("select length(s3::text) as v from ((select %1) as s3 cross join (select "
                        "1 as o3) as t3)")
             .arg(texts8),
         QStringLiteral("whole row of s3")},
        {planned, QStringLiteral("the plan check")},
        {QStringLiteral("select to_char(1, repeat('RN', 16383)) as v"),
         QStringLiteral("to_char with a format that makes a text of up to 245,745 characters")},
        {QStringLiteral("select to_char(now(), repeat('J', 32767)) as v"),
         QStringLiteral("to_char with a format")},
        {QStringLiteral("select count(*) as v from pg_stat_activity"),
         QStringLiteral("not pg_stat_activity")},
        {QStringLiteral("select rolname as v from pg_catalog.pg_roles"),
         QStringLiteral("not pg_catalog.pg_roles")},
        {QStringLiteral("select datname as v from pg_database"), QStringLiteral("not pg_database")},
        {QStringLiteral("select count(*) as v from information_schema.tables"),
         QStringLiteral("not information_schema.tables")},
        {QStringLiteral("select x as v from (with a1 as not materialized (select 1 as x) select "
                        "x from a1) as q"),
         QStringLiteral("NOT MATERIALIZED")},
        // Aimed at the tree's walk.
        {QStringLiteral("select s.to_jsonb as v from (select 1 as a) as s"),
         QStringLiteral("to_jsonb, where to_jsonb is no column of s")},
        {QStringLiteral("select \"S\".\"row_to_json\" as v from (select 1 as a) as \"S\""),
         QStringLiteral("row_to_json, where row_to_json is no column of S")},
        {QStringLiteral("select U&\"!0073\" UESCAPE '!'.hash_record as v from (select 1 as a) "
                        "as s"),
         QStringLiteral("hash_record, where hash_record is no column of s")},
        {QStringLiteral("select v from (select length(j::text) as v from ((select 1 as a) as i "
                        "join ((select 2 as b) as j cross join (select 3 as c) as k) on true)) "
                        "as q"),
         QStringLiteral("whole row of j")},
        {QStringLiteral("select count(*) as v from (select a from (select 1 as a) as u union all "
                        "(select u from (select 2 as a) as u except select 1)) as q"),
         QStringLiteral("whole row of u")},
        {QStringLiteral("select count(*) as v from WEXO.LEA as l, lateral lower(l.Name) as f, "
                        "lateral (select l) as m"),
         QStringLiteral("whole row of l")},
        {QStringLiteral("select sum(1) over w as v from (select 1 as a) as s window w as "
                        "(partition by s)"),
         QStringLiteral("whole row of s")},
        {QStringLiteral("select count(*) as v from (select 1 as a, 2 as b) as g group by "
                        "grouping sets ((g.a), (g))"),
         QStringLiteral("whole row of g")},
        {QStringLiteral("select length(v::text) as v from (values (1, 'a')) as v(n, t)"),
         QStringLiteral("whole row of v")},
        {QStringLiteral("select length(lea::text) as v from (with lea as (select 1 as a) select "
                        "* from lea) as lea"),
         QStringLiteral("whole row of lea")},
        {QStringLiteral("select count(*) as v from (with usergl as (select Name from WEXO.LEA) "
                        "select usergl.Name from usergl) as q where exists (select usergl from "
                        "WEXO.USERGL)"),
         QStringLiteral("whole row of usergl")},
        {QStringLiteral("select (s).a as v from (select 1 as a) as s"),
         QStringLiteral("whole row of s")},
        {QStringLiteral("select (l.Name, 1) is null as v from WEXO.LEA as l"),
         QStringLiteral("row constructor")},
        {QStringLiteral("select v from (select l.LEAID as v from WEXO.LEA as l join "
                        "pg_catalog.pg_authid as a on true) as q"),
         QStringLiteral("not pg_catalog.pg_authid")},
        {QStringLiteral("select current_user as v"), QStringLiteral("CURRENT_USER")},
        {QStringLiteral("select lpad('x', 100000) as v"), QStringLiteral("may not call lpad")},
        {QStringLiteral("select to_char(now(), l.Name) as v from WEXO.LEA as l"),
         QStringLiteral("to_char with a format")},
        {QStringLiteral("select count(*) as v from WEXO.LEA as l where l.Name like '%%' || "
                        "quote_literal(l.Name)"),
         QStringLiteral("pattern of LIKE")},
        {QStringLiteral("select t.* is null as v from WEXO.LEA as t"),
         QStringLiteral("t.* only as an item of a select list")},
        {QStringLiteral("select 1 as v; select 2 as w"), QStringLiteral("one statement")},
        {QStringLiteral("select 1 as v from (select 1 as a) as s where s = any (select s from "
                        "(select 1 as a) as s)"),
         QStringLiteral("whole row of s")},
    };
    const QString pid = backendPid();
    const std::shared_ptr<db::Connection> other = database->connect();
    auto script = std::make_unique<ui::ScriptedDialogService>();
    const ui::ScriptedDialogService& dialogs = *script;
    auto previous = ui::DialogService::install(std::move(script));
    for (const Read& read : reads) {
        SCOPED_TRACE(read.sql.left(120).toStdString());
        const QString sql = QString(read.sql).replace(QStringLiteral("WEXO."), state.DBOwner);
        QElapsedTimer clock;
        clock.start();
        expectRefusedAtB3(
            boxesOfRead(dialogs, QStringLiteral("[R,,SELECT,\"%1\",v]")
                                     .arg(QString(sql).replace(u'"', QStringLiteral("\"\"")))),
            read.refusal);
        EXPECT_LT(clock.elapsed(), 5000 + 3000);
        expectServerWithinBounds(pid, other);
    }
    ui::DialogService::install(std::move(previous));
    // Near the bound of the constants the plan writes (a cell's text copied
    // to fifteen names), the statement runs, its plan check included, within
    // the bounds.
    QStringList names{QStringLiteral("a.t as v")};
    for (int i = 2; i <= 15; ++i)
        names.append(QStringLiteral("a.t as t%1").arg(i));
    put(3, 2,
        QStringLiteral("[R,,SELECT,\"select %1, random() as r from %2LEA as b, (select "
                       "repeat('x', 32767) as t) as a order by r limit 1\",v]")
            .arg(names.join(QStringLiteral(", ")), state.DBOwner));
    {
        QElapsedTimer clock;
        clock.start();
        ScopedDialogScript none;
        EXPECT_TRUE(engine->ScanSheet(1, 1));
        EXPECT_EQ(shown(3, 2), QString(32767, u'x'));
        EXPECT_LT(clock.elapsed(), 5000);
        expectServerWithinBounds(pid, other);
    }
    // The same shapes as a save's EXECUTE: refused at the cell, the row kept.
    addElement(QStringLiteral("X.3"), QStringLiteral("kept"));
    const QString writes[][2] = {
        {QStringLiteral("update WEXO.USERELEMENT set valueDATA = (select length(q.d1) from (%1) "
                        "as q)::text where elementCODES = 'X.3'")
             .arg(nested),
         QStringLiteral("no column of s1")},
        {QStringLiteral("update WEXO.USERELEMENT set (valueDATA, ColCode) = ('a', 'b') where "
                        "elementCODES = 'X.3'"),
         QStringLiteral("row constructor")},
        {QStringLiteral("update WEXO.USERELEMENT as e set valueDATA = e.quote_literal where "
                        "elementCODES = 'X.3'"),
         QStringLiteral("quote_literal, where quote_literal is no column of e")},
        {QStringLiteral("update WEXO.USERELEMENT set valueDATA = (select rolname from pg_roles "
                        "limit 1) where elementCODES = 'X.3'"),
         QStringLiteral("not pg_roles")},
        {QStringLiteral("update WEXO.USERELEMENT set valueDATA = to_char(1, repeat('RN', 16383)) "
                        "where elementCODES = 'X.3'"),
         QStringLiteral("to_char")},
    };
    for (const auto& [write, refusal] : writes) {
        SCOPED_TRACE(write.left(120).toStdString());
        const QString sql = QString(write).replace(QStringLiteral("WEXO."), state.DBOwner);
        put(3, 2,
            QStringLiteral("[W,,EXECUTE,\"%1\"]")
                .arg(QString(sql).replace(u'"', QStringLiteral("\"\""))));
        book.setModified(true);
        QElapsedTimer clock;
        clock.start();
        expectSaveRefused(TextMatch::contains(refusal));
        EXPECT_LT(clock.elapsed(), 5000 + 3000);
        expectServerWithinBounds(pid, other);
        EXPECT_EQ(element(QStringLiteral("X.3")), QStringLiteral("kept"));
    }
}

// PostgreSQL looks for a timeout or a cancel only between rows, never
// inside one call, and folds a statement's constants while it writes the
// plan: forty remainders of numerics grown by ^ ran 31 s against a 5 s
// timeout and the same in an EXECUTE's condition 29.5 s, 500 such
// remainders folded in CASE conditions kept the plan call 365 s, and 1,600
// columns of one numeric of 130,734 digits took the server's process to
// 850 MB. Each is refused at its cell before it reaches the server: the
// load or save ends within the timeout plus 3 s, the server's process stays
// under 600 MB and nothing of the login runs after it. A number of its
// column's size, and one large power kept apart, still run.
TEST_P(WriteBack, NumbersThatMayGrowPastTheTimeoutAreRefusedBeforeTheServer)
{
    if (GetParam() != db::test::TestEngine::PostgreSQL)
        GTEST_SKIP() << "numeric's growth is PostgreSQL's";
    db->setCommandTimeout(5);
    engine->setExecuteTimeout(5);
    addGL(QStringLiteral("01"), QStringLiteral("0000"), QStringLiteral("8011"),
          QStringLiteral("1500000.25"));
    const auto terms = [](const QString& term, int count, const QString& joint) {
        QStringList items;
        for (int i = 1; i <= count; ++i)
            items.append(QString(term).replace(QStringLiteral("%i"), QString::number(i)));
        return items.join(joint);
    };
    const QString grown = QStringLiteral("(select (sign(g.valuedata)+8)^137000 as a, "
                                         "(sign(g.valuedata)+6)^77000 as b from WEXO.USERGL as g "
                                         "where g.valuedata > 0 limit 1) as s");
    const QString refusal = QStringLiteral("numeric arithmetic may take");
    // The remainders in a query, in CASE conditions, 1,600 columns, and in
    // an EXECUTE's condition.
    const QList<std::pair<QString, QString>> reads = {
        {QStringLiteral("select %1 as v from %2")
             .arg(terms(QStringLiteral("mod(s.a,s.b)"), 40, QStringLiteral("+")), grown),
         refusal},
        {QStringLiteral("select %1 as v")
             .arg(terms(QStringLiteral("case when mod(9::numeric^130000, 7::numeric^60000) < 0 "
                                       "then 1 end"),
                        500, QStringLiteral(" + "))),
         refusal},
        {QStringLiteral("select %1 from (select 9::numeric^137000 as a limit 1) as s")
             .arg(terms(QStringLiteral("s.a as c%i"), 1600, QStringLiteral(", "))),
         QStringLiteral("may name at most 4,096 values")},
        // An exponent moves the point as far as a numeric reaches: twelve
        // quotients of a number of 131,072 digits written in eight
        // characters, folded while the plan is written (6.2 s).
        {QStringLiteral("select %1 as v")
             .arg(terms(QStringLiteral("'1e131071'::numeric / repeat('7', 32767)::numeric"), 12,
                        QStringLiteral(" + "))),
         refusal},
    };
    expectRefusedBeforeTheServer(
        reads,
        QStringLiteral("update WEXO.USERELEMENT set valueDATA = 'changed' where elementCODES = "
                       "'X.3' and exists (select 1 from %1 where %2 > 0)")
            .arg(grown, terms(QStringLiteral("mod(s.a,s.b)"), 40, QStringLiteral("+"))),
        refusal);
    const QString pid = backendPid();
    const std::shared_ptr<db::Connection> other = database->connect();
    // What runs: rates and rounding of amounts, one power of 125,023 digits
    // kept apart and named twice, and 200 columns of the numeric of 130,734
    // digits (written with the 16 places numeric's ^ keeps).
    put(3, 2,
        QStringLiteral("[R,,SELECT,\"select round(sum(g.valuedata) * 0.0725, 2) as v from "
                       "%1USERGL as g where g.valuedata = 1500000.25\",v]")
            .arg(state.DBOwner));
    put(4, 2,
        QStringLiteral("[R,,SELECT,\"select length(s.a::text) + length((s.a * 2)::text) as v "
                       "from (select 9::numeric^131000 as a limit 1) as s\",v]"));
    put(5, 2,
        QStringLiteral("[R,,SELECT,\"select length(s.a::text) as v, %1 from (select "
                       "9::numeric^137000 as a limit 1) as s\",v]")
            .arg(terms(QStringLiteral("s.a as c%i"), 200, QStringLiteral(", "))));
    {
        ScopedDialogScript none;
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(engine->ScanSheet(1, 1));
        EXPECT_LT(clock.elapsed(), 3 * 5000);
    }
    EXPECT_EQ(shown(3, 2), QStringLiteral("108750.02"));
    EXPECT_EQ(shown(4, 2), QStringLiteral("250047"));
    EXPECT_EQ(shown(5, 2), QStringLiteral("130749"));
    expectServerWithinBounds(pid, other, 600LL * 1024);
}

// PostgreSQL writes a VALUES list of one row out in place of each name of
// its values, as it does a query within, whether it stands in FROM, in a
// WITH or after LATERAL, and pushes a condition on a grouped query's value
// down into the query, writing the value out again: 200 names of one power
// ran 16.9 s against a 5 s timeout (the same in an EXECUTE's condition
// 17.0 s), and 1,600 names of a text of a cell took the server's process
// to 1 GB. Each is refused at its cell before it reaches the server: the
// load or save ends within the timeout plus 3 s, the server's process
// stays under 600 MB and nothing of the login runs after it.
TEST_P(WriteBack, CopiesOfAValuesListAreCountedBeforeTheServer)
{
    if (GetParam() != db::test::TestEngine::PostgreSQL)
        GTEST_SKIP() << "the copies are PostgreSQL's planner's";
    db->setCommandTimeout(5);
    engine->setExecuteTimeout(5);
    const QString x200 = test::numberedTerms(QStringLiteral("s.x"), 200, QStringLiteral(" and "));
    const QString power = QStringLiteral("9e0 ^ 137000 > 0");
    const QString work = QStringLiteral("numeric arithmetic may take");
    expectRefusedBeforeTheServer(
        {
            {QStringLiteral("select %1 as c1 from (values (%2)) as s(x)").arg(x200, power), work},
            {QStringLiteral("with s(x) as (values (%2)) select %1 as c1 from s").arg(x200, power),
             work},
            {QStringLiteral("select %1 as c1 from WEXO.LEA as l cross join lateral (values (%2)) "
                            "as s(x)")
                 .arg(x200, power),
             work},
            {QStringLiteral("select 1 as c1 from (select %2 as x group by 1) as s where %1")
                 .arg(x200, power),
             work},
            {QStringLiteral("select %1 from (values (repeat(E'\\x01', 32767))) as s(x)")
                 .arg(
                     test::numberedTerms(QStringLiteral("s.x as c%i"), 1600, QStringLiteral(", "))),
             QStringLiteral("the plan check")},
        },
        QStringLiteral("update WEXO.USERELEMENT set valueDATA = 'changed' where elementCODES = "
                       "'X.3' and exists (select 1 from (values (%1)) as s(x) where %2)")
            .arg(power, x200),
        work);
}

// What an agency reports of its element values (texts cast to numbers): a
// weighted average, three and four ratios in one statement, figures per
// ADA, a cost-of-living projection at a rate of seven places. On PostgreSQL
// the check counts a stored element value as the number the database lets
// it hold, so each runs and gives the server's own figure (psql's, written
// here); SQLite gives the same. Only the first two ratios ran before; a
// cast to numeric(19,4), which the refusal advised, made the projection
// 34,508.64 more.
TEST_P(WriteBack, StatisticsOfElementValuesGiveTheServersFigures)
{
    const char* const values[][3] = {
        {"12345", "ADA", "1234.56"},    {"12345", "ENR", "1302"},
        {"12345", "FTE", "61.5"},       {"12345", "SALAVG", "67000.50"},
        {"12345", "SAL", "4123456.78"}, {"12345", "COLA", " 0.0325675 "},
        {"12346", "ADA", "987.65"},     {"12346", "ENR", "1040"},
        {"12346", "FTE", "48.25"},      {"12346", "SALAVG", "66500.25"},
        {"12347", "FTE", "17.75"},      {"12347", "SALAVG", "64807.35"},
    };
    for (const auto& [lea, code, value] : values)
        database->execute(database->sql(
            QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                           "elementCODES, valueDATA) values ('%1', 2003, 'BS1', 'BB', '%2', '%3')")
                .arg(QString::fromLatin1(lea), QString::fromLatin1(code),
                     QString::fromLatin1(value))));
    addGL(QStringLiteral("13"), QStringLiteral("5310"), QStringLiteral("8290"),
          QStringLiteral("200000000.00"));
    addGL(QStringLiteral("13"), QStringLiteral("5310"), QStringLiteral("8590"),
          QStringLiteral("131950000.00"));
    const QString element = QStringLiteral(
        "join WEXO.USERELEMENT as %1 on %1.leaid = a.leaid and %1.fiscalyear = a.fiscalyear and "
        "%1.elementCODES = '%2' ");
    const QString ratios =
        QStringLiteral(
            "select round(cast(a.valueDATA as numeric) / nullif(cast(n.valueDATA as numeric), 0), "
            "4) as ada_rate, round(100 * cast(f.valueDATA as numeric) / nullif(cast(n.valueDATA "
            "as numeric), 0), 2) as fte_per_100, round(cast(s.valueDATA as numeric) / "
            "nullif(cast(f.valueDATA as numeric), 0), 2) as salary_per_fte%1 from "
            "WEXO.USERELEMENT as a ") +
        element.arg(QStringLiteral("n"), QStringLiteral("ENR")) +
        element.arg(QStringLiteral("f"), QStringLiteral("FTE")) +
        element.arg(QStringLiteral("s"), QStringLiteral("SAL")) +
        QStringLiteral("where a.elementCODES = 'ADA' and a.leaid = '12345'");
    const QString four =
        ratios.arg(QStringLiteral(", round(cast(n.valueDATA as numeric) / nullif(cast("
                                  "f.valueDATA as numeric), 0), 1) as pupils_per_fte"));
    const QString perAda = QStringLiteral(
        "select round(sum(g.valuedata) / nullif(max(cast(a.valueDATA as numeric)), 0), 2) as v "
        "from WEXO.USERGL as g join WEXO.USERELEMENT as a on a.leaid = g.leaid and a.fiscalyear = "
        "g.fiscalyear and a.elementCODES = 'ADA' where g.fundCODE = '13'");
    const struct
    {
        QString sql;
        const char* column;
        const char* figure; // psql's
    } reads[] = {
        {QStringLiteral(
             "select round(sum(cast(s.valueDATA as numeric) * cast(f.valueDATA as numeric)) / "
             "nullif(sum(cast(f.valueDATA as numeric)), 0), 2) as v from WEXO.USERELEMENT as s "
             "join WEXO.USERELEMENT as f on f.leaid = s.leaid and f.fiscalyear = s.fiscalyear and "
             "f.period = s.period and f.ColCode = s.ColCode where s.elementCODES = 'SALAVG' and "
             "f.elementCODES = 'FTE'"),
         "v", "66505.87"},
        {ratios.arg(QString()), "salary_per_fte", "67048.08"},
        {four, "ada_rate", "0.9482"},
        {four, "fte_per_100", "4.72"},
        {four, "salary_per_fte", "67048.08"},
        {four, "pupils_per_fte", "21.2"},
        {perAda, "v", "268881.22"},
        {QStringLiteral("select round(sum(g.valuedata) * power(1 + cast(trim(r.valueDATA) as "
                        "numeric), 3), 2) as v from WEXO.USERGL as g join WEXO.USERELEMENT as r "
                        "on r.leaid = g.leaid and r.fiscalyear = g.fiscalyear and r.elementCODES "
                        "= 'COLA' where g.fundCODE = '13' group by r.valueDATA"),
         "v", "365450051.64"},
    };
    int row = 3;
    for (const auto& read : reads)
        put(row++, 2,
            QStringLiteral("[R,,SELECT,\"%1\",%2]")
                .arg(QString(read.sql).replace(QStringLiteral("WEXO."), state.DBOwner),
                     QString::fromLatin1(read.column)));
    {
        ScopedDialogScript none;
        EXPECT_TRUE(engine->ScanSheet(1, 1));
    }
    row = 3;
    for (const auto& read : reads) {
        SCOPED_TRACE(read.sql.left(120).toStdString());
        const QString figure = QString::fromLatin1(read.figure);
        EXPECT_EQ(sheet().number(row++, 2), figure.toDouble());
        if (GetParam() != db::test::TestEngine::PostgreSQL)
            continue;
        db::Recordset server;
        ASSERT_TRUE(server.Open(database->sql(read.sql), database->connection()));
        EXPECT_EQ(server.Value(QString::fromLatin1(read.column)).toString(), figure);
    }
}

// A template's write stores no text longer than 32,767 characters on either
// engine, however the statement builds it (here 80,000 joined from 5,000 in
// one statement): the save is refused at the cell and the row keeps its
// value. The program's own writes are not bound so.
TEST_P(WriteBack, AnExecuteStoresNoTextPastTheBound)
{
    addElement(QStringLiteral("X.3"), QStringLiteral("kept"));
    const QString joined =
        QStringLiteral("(select x||x||x||x from (select x||x||x||x as x from (select '%1' as x) "
                       "as a) as b)")
            .arg(QString(5000, u'x'));
    const QString statements[] = {
        QStringLiteral("update WEXO.USERELEMENT set valueDATA = %1 where elementCODES = 'X.3'")
            .arg(joined),
        QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
                       "elementCODES, valueDATA) values ('12345', 2003, 'BS1', 'BB', 'X.4', %1)")
            .arg(joined),
    };
    for (const QString& statement : statements) {
        put(3, 2, QStringLiteral("[W,,EXECUTE,\"%1\"]").arg(owned(statement.toUtf8().constData())));
        expectSaveRefusedAtB3();
        EXPECT_TRUE(
            db->DBConnection()->Errors().value(0).description.contains(QStringLiteral("32,767")))
            << db->DBConnection()->Errors().value(0).description.toStdString();
    }
    EXPECT_EQ(element(QStringLiteral("X.3")), QStringLiteral("kept"));
    EXPECT_TRUE(element(QStringLiteral("X.4")).isEmpty());
    addElement(QStringLiteral("X.5"), QString(40000, u'y'));
    EXPECT_EQ(element(QStringLiteral("X.5")).size(), 40000);
}

// On SQLite a template's write may make the database at most 64 MiB larger:
// an insert of generated rows, which filled the disk at 240 MB a second
// until the command timeout, stops at the bound; the save names the cell
// and fails, the file has not grown past the bound and the database's page
// limit is its own again. The program's own writes have no such bound.
TEST_P(WriteBack, AnExecuteMayGrowTheDatabaseByItsBoundOnly)
{
    if (GetParam() != db::test::TestEngine::SQLite)
        GTEST_SKIP() << "PostgreSQL's disk is its administrator's to bound";
    db->setCommandTimeout(30);
    const auto number = [&](const char* sql) {
        return database->value(QString::fromLatin1(sql)).toLongLong();
    };
    const QString file = database
                             ->value(QStringLiteral("select file from "
                                                    "pragma_database_list where name = "
                                                    "'main'"))
                             .toString();
    const qint64 limit = number("pragma max_page_count");
    const qint64 bound = QFileInfo(file).size() + 64 * 1024 * 1024 + number("pragma page_size");
    put(3, 2,
        owned("[W,3,EXECUTE,\"insert into WEXO.USERGL(leaid,fiscalyear,period,ColCode,account,"
              "valueDATA) select 'Z', i, 'A', 'C', hex(randomblob(16000)), 1 from (with recursive "
              "r(i) as (select 1 union all select i+1 from r) select i from r)\"]"));
    ASSERT_EQ(db->BeginTrans(), 0);
    QElapsedTimer clock;
    clock.start();
    {
        book.setModified(true);
        ScopedDialogScript dialogs;
        dialogs->expectMessage(
            TextMatch::any(),
            TextMatch::regex(
                QStringLiteral("(?s)64 MiB.*sheet Sheet1, cell B3|sheet Sheet1, cell B3.*64 MiB")));
        EXPECT_FALSE(engine->SaveBook());
        dialogs.verify();
    }
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_LE(QFileInfo(file).size(), bound);
    db->Rollback();
    EXPECT_TRUE(book.isModified());
    EXPECT_LE(QFileInfo(file).size(), bound);
    EXPECT_EQ(number("pragma max_page_count"), limit);
    EXPECT_EQ(number("select count(*) from USERGL where leaid = 'Z'"), 0);
    // A write within the bound runs, and leaves the limit as it was.
    put(3, 2, owned("[W,,EXECUTE,\"delete from WEXO.USERGL where leaid = 'Z'\"]"));
    ScopedDialogScript dialogs;
    EXPECT_TRUE(engine->SaveBook());
    EXPECT_EQ(number("pragma max_page_count"), limit);
}

TEST_P(WriteBack, SaveWithoutDirectivesWritesNothing)
{
    put(2, 2, QStringLiteral("just text"));
    book.setModified(true);
    const int before = elementRows();
    EXPECT_TRUE(engine->SaveBook());
    EXPECT_EQ(elementRows(), before);
    EXPECT_FALSE(book.isModified());
}

// A form saved with nothing typed for a data set the agency does not have
// (2002 "BE" here) writes no empty element or line, creates no data set and
// stamps none; a value the user empties where one is stored is still
// written, as an edit of that data set.
TEST_P(WriteBack, EmptyCellsOverNothingStoredWriteNothing)
{
    const auto rows = [&](const char* table) {
        return db
            ->GetValue(database->sql(
                QStringLiteral("select count(*) from WEXO.%1").arg(QString::fromLatin1(table))))
            .toInt();
    };
    const char* const directives[] = {
        "[W,2.3,USEL,R.TEXT,2002,BE]",       "[RW,3.3,USEL,R.AMOUNT,2002,BE]",
        "[W,4.3,USELU,R.COUNT,2002,BE]",     "[W,5.3,USGL,8011,,,,,01,2002,BE]",
        "[W,6.3,USGLU,8590,,,,,01,2002,BE]", "[W,7.3,USEL,SUM.X,2003,BB]",
    };
    int row = 2;
    for (const char* directive : directives)
        put(row++, 2, QString::fromUtf8(directive));
    const int elements = rows("USERELEMENT"), lines = rows("USERGL");
    book.setModified(true);
    ASSERT_EQ(db->BeginTrans(), 0);
    EXPECT_TRUE(engine->SaveBook());
    ASSERT_EQ(db->CommitTrans(), 0);
    EXPECT_EQ(rows("USERELEMENT"), elements);
    EXPECT_EQ(rows("USERGL"), lines);
    EXPECT_TRUE(engine->ChangedKeys().isEmpty()) << engine->ChangedKeys().join(u'|').toStdString();

    // Emptied over a stored value: written, and its data set stamped.
    addElement(QStringLiteral("SUM.X"), QStringLiteral("12"));
    book.setModified(true);
    ASSERT_EQ(db->BeginTrans(), 0);
    EXPECT_TRUE(engine->SaveBook());
    ASSERT_EQ(db->CommitTrans(), 0);
    EXPECT_TRUE(element(QStringLiteral("SUM.X")).isEmpty());
    EXPECT_EQ(engine->ChangedKeys(), QStringList{QStringLiteral("2003BB           ")});
}

TEST_P(WriteBack, SaveWritesEveryFormOfDirectiveOnceAndStamps)
{
    addElement(QStringLiteral("ROW.SUM"), QStringLiteral("10"));
    addElement(QStringLiteral("COL.SUM"), QStringLiteral("10"));
    // Whole directives with their positions: own cell, row.col, a part that
    // is not a number keeps the own row or column.
    struct Position
    {
        const char* position;
        const char* code;
        const char* expected;
    };
    put(5, 3, QStringLiteral("53"));
    put(5, 5, QStringLiteral("55"));
    put(5, 6, QStringLiteral("56"));
    put(20, 7, QStringLiteral("207"));
    const Position positions[] = {
        {"5.3", "P.1", "53"}, {"x.7", "P.2", "207"}, {"5.x", "P.3", "55"}, {"5", "P.4", "56"}};
    int col = 3;
    for (const Position& p : positions)
        put(20, col++, QStringLiteral("[W,%1,USEL,%2,2003,BB]").arg(p.position, p.code));
    // A row directive (value in column 4) and a column directive (value in
    // row 9) add once however many cells their line has.
    put(8, 1, QStringLiteral("[W,4,USELU,ROW.SUM,2003,BB]"));
    put(8, 4, QStringLiteral("5"));
    put(1, 9, QStringLiteral("[W,9,USELU,COL.SUM,2003,BB]"));
    put(9, 9, QStringLiteral("7"));
    // A split directive; a read row directive with a word for its position.
    put(10, 1, QStringLiteral("[W,,USEL,SPLIT."));
    put(1, 10, QStringLiteral("A,2003,BB]"));
    put(10, 10, QStringLiteral("split"));
    put(11, 1, QStringLiteral("[R,x,USEL,NONE,2003,BB]"));
    // A directive the load replaced by its value, kept in a name with "~"
    // for its quotes.
    put(12, 3, QStringLiteral("named"));
    book.defineName(QStringLiteral("R12__C3__S1"),
                    QStringLiteral("\"W,,USEL,~NAMED,1~,2003,BB,,BS2\""));
    book.setModified(true);

    ScopedDialogScript dialogs;
    EXPECT_TRUE(engine->SaveBook());
    dialogs.verify();
    for (const Position& p : positions)
        EXPECT_EQ(element(QString::fromUtf8(p.code)), QString::fromUtf8(p.expected)) << p.code;
    EXPECT_EQ(element(QStringLiteral("ROW.SUM")), QStringLiteral(" 15"));
    EXPECT_EQ(element(QStringLiteral("COL.SUM")), QStringLiteral(" 17"));
    EXPECT_EQ(element(QStringLiteral("SPLIT.A")), QStringLiteral("split"));
    EXPECT_EQ(element(QStringLiteral("NAMED,1"), QStringLiteral("BB"), QStringLiteral("BS2")),
              QStringLiteral("named"));
    EXPECT_FALSE(book.isModified());
    // Both data sets are stamped and no longer valid.
    for (const char* period : {"BS1", "BS2"}) {
        EXPECT_FALSE(element(QStringLiteral("01CS.DATETIME.LAST.SAVED"), QStringLiteral("BB"),
                             QString::fromUtf8(period))
                         .isEmpty())
            << period;
        EXPECT_EQ(
            element(QStringLiteral("TRC.VALID"), QStringLiteral("BB"), QString::fromUtf8(period)),
            QStringLiteral("FALSE"));
    }
}

// What a save added is spent once the save is committed, and only then: a
// typed amount is emptied, a formula's result adds only what it has grown
// (or shrunk) since; the cell showing the stored sum is read again. A save
// rolled back spends nothing.
TEST_P(WriteBack, AnAdditionIsSpentOnceItsSaveIsCommitted)
{
    addElement(QStringLiteral("ROW.SUM"), QStringLiteral("10"));
    put(8, 1, QStringLiteral("[W,4,USELU,ROW.SUM,2003,BB]"));
    put(8, 3, QStringLiteral("[R,,USEL,ROW.SUM,2003,BB]"));
    put(10, 1, QStringLiteral("[W,3,USELU,FORMULA.SUM,2003,BB]"));
    put(10, 3, QStringLiteral("=E10*2"));
    engine->ScanSheet(1, 1);
    struct Step
    {
        std::vector<std::pair<std::pair<int, int>, const char*>> typed;
        bool committed;
        const char* rowSum;     // stored
        const char* formulaSum; // stored
        const char* shown;      // C8|D8|C10
    };
    const Step steps[] = {
        {{{{8, 4}, "5"}, {{10, 5}, "3"}}, true, "15", "6", "15||6"},
        {{}, true, "15", "6", "15||6"},
        {{{{10, 5}, "4"}}, true, "15", "8", "15||8"},
        {{{{8, 4}, "7"}}, false, "15", "8", "15|7|8"},
        {{}, true, "22", "8", "22||8"},
        {{{{10, 5}, ""}}, true, "22", "0", "22||0"},
    };
    int number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++number);
        for (const auto& [cell, text] : step.typed)
            put(cell.first, cell.second, QString::fromLatin1(text));
        ASSERT_EQ(db->BeginTrans(), 0);
        EXPECT_TRUE(engine->SaveBook());
        if (step.committed) {
            ASSERT_EQ(db->CommitTrans(), 0);
            engine->ShowSavedBook();
        } else {
            ASSERT_EQ(db->Rollback(), 0);
        }
        EXPECT_EQ(element(QStringLiteral("ROW.SUM")).trimmed().toStdString(), step.rowSum);
        EXPECT_EQ(element(QStringLiteral("FORMULA.SUM")).trimmed().toStdString(), step.formulaSum);
        EXPECT_EQ((sheet().shownText(8, 3) + u'|' + sheet().shownText(8, 4) + u'|' +
                   sheet().shownText(10, 3))
                      .toStdString(),
                  step.shown);
        EXPECT_EQ(sheet().formula(10, 3), QStringLiteral("E10*2"));
    }
}

// Stored texts come into their cells as texts, also when they begin with
// "=" (never as live formulas), and go back unchanged; stored figures come
// in as numbers and codes keep their leading zeros.
TEST_P(WriteBack, StoredTextsStayTextsThroughLoadAndSave)
{
    // Read and written back by an own-cell, a row and a split directive.
    struct Case
    {
        const char* code;
        const char* text;
        int row, col;
    };
    const Case cases[] = {
        {"EQ.OWN", "=2+3", 5, 3}, {"EQ.ROW", "=1+1", 8, 4}, {"EQ.SPLIT", "=4+4", 10, 10}};
    for (const Case& c : cases)
        addElement(QString::fromUtf8(c.code), QString::fromUtf8(c.text));
    put(5, 3, QStringLiteral("[RW,,USEL,EQ.OWN,2003,BB]"));
    put(8, 1, QStringLiteral("[RW,4,USEL,EQ.ROW,2003,BB]"));
    put(10, 1, QStringLiteral("[RW,,USEL,EQ.SP"));
    put(1, 10, QStringLiteral("LIT,2003,BB]"));
    addElement(QStringLiteral("EQ.AMOUNT"), QStringLiteral("1000.5"));
    addElement(QStringLiteral("EQ.CODE"), QStringLiteral("01"));
    put(12, 3, QStringLiteral("[R,,USEL,EQ.AMOUNT,2003,BB]"));
    put(13, 3, QStringLiteral("[R,,USEL,EQ.CODE,2003,BB]"));
    engine->LoadSheetValues();
    ASSERT_TRUE(engine->ScanSheet(1, 1));

    for (const Case& c : cases) {
        EXPECT_TRUE(sheet().formula(c.row, c.col).isEmpty()) << c.code;
        EXPECT_EQ(shown(c.row, c.col), QString::fromUtf8(c.text)) << c.code;
    }
    EXPECT_TRUE(sheet().value(12, 3).isNumber());
    EXPECT_EQ(sheet().value(13, 3).textValue(), QStringLiteral("01"));

    book.setModified(true);
    ScopedDialogScript dialogs;
    EXPECT_TRUE(engine->SaveBook());
    dialogs.verify();
    for (const Case& c : cases)
        EXPECT_EQ(element(QString::fromUtf8(c.code)), QString::fromUtf8(c.text)) << c.code;
}

// A write directive without a position is kept in a name at load, for when
// its cell is typed over; it is written once per save all the same, by its
// cell while the cell still holds it, else by its name.
TEST_P(WriteBack, DirectivesWithoutPositionAreWrittenOncePerSave)
{
    addElement(QStringLiteral("HF.TWO"), QStringLiteral("x"));
    addElement(QStringLiteral("HF.SUM"), QStringLiteral("10"));
    addGL(QStringLiteral("01"), QStringLiteral("0000"), QStringLiteral("8012"),
          QStringLiteral("100"));
    put(2, 2,
        owned("[W,,EXECUTE,\"insert into WEXO.USERELEMENT (leaid, fiscalyear, period, ColCode, "
              "elementCODES, valueDATA) values ('12345', 2003, 'BS1', 'BB', 'HF.ONE', 'one')\"]"));
    put(3, 2,
        owned("[W,,EXECUTE,\"update WEXO.USERELEMENT set valueDATA = valueDATA || 'a' where "
              "elementCODES = 'HF.TWO'\"]"));
    put(4, 2, QStringLiteral("[W,,USELU,HF.SUM,2003,BB]"));
    put(5, 2, QStringLiteral("[W,,USGLU,8012,,,,,01,2003,BB]"));
    put(6, 2, QStringLiteral("[W,,USEL,HF.KEPT,2003,BB]"));
    engine->LoadSheetValues();
    // The adding directives' cells are typed over, as a user gives them.
    put(4, 2, QStringLiteral("5"));
    put(5, 2, QStringLiteral("7"));
    book.setModified(true);

    ScopedDialogScript dialogs;
    EXPECT_TRUE(engine->SaveBook());
    dialogs.verify();
    EXPECT_EQ(element(QStringLiteral("HF.ONE")), QStringLiteral("one"));
    EXPECT_EQ(element(QStringLiteral("HF.TWO")), QStringLiteral("xa"));
    EXPECT_EQ(element(QStringLiteral("HF.SUM")), QStringLiteral(" 15"));
    EXPECT_DOUBLE_EQ(ledger(QStringLiteral("0100000000000008012")).toDouble(), 107);
    // A cell that still holds its own directive holds nothing the user
    // typed: the directive's text is never stored.
    EXPECT_TRUE(element(QStringLiteral("HF.KEPT")).isEmpty());
}

// An EXECUTE takes no value from a cell: a failure names the cell it stands
// in, whatever its position says.
TEST_P(WriteBack, ARefusedExecuteNamesItsOwnCell)
{
    put(3, 2, owned("[W,8,EXECUTE,\"drop table WEXO.LEA\"]"));
    book.setModified(true);
    ScopedDialogScript dialogs;
    dialogs->expectMessage(
        TextMatch::any(),
        TextMatch::contains(QStringLiteral("(sheet %1, cell B3)").arg(book.current().name())));
    EXPECT_FALSE(engine->SaveBook());
    dialogs.verify();
}

// One cell shows one value. A directive whose position reads into the cell
// another directive stands in, or two that read into one cell where either
// writes back, are listed in debug mode with both cells and refused at load,
// and the save writes through neither rather than store one value twice.
TEST_P(WriteBack, DirectivesSharingACellAreRefused)
{
    const char* codes[][2] = {{"HM.AMT2", "2"}, {"HM.AMT5", "5"}, {"HM.AMT7", "7"}};
    for (const auto& [code, value] : codes)
        addElement(QString::fromUtf8(code), QString::fromUtf8(value));
    put(6, 3, QStringLiteral("[RW,9.3,USEL,HM.AMT2,2003,BB]"));
    put(9, 3, QStringLiteral("[RW,,USEL,HM.AMT5,2003,BB]"));
    // Two directives reading into D9, one met after the other has read
    // into it.
    put(7, 4, QStringLiteral("[RW,9.4,USEL,HM.AMT7,2003,BB]"));
    put(8, 4, QStringLiteral("[R,9.4,USEL,HM.AMT2,2003,BB]"));
    engine->setDebugFlag(true);
    engine->LoadSheetValues();
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage(
            TextMatch::exact(QStringLiteral("Loading Workbook...Row 6 Col 3")),
            TextMatch::contains(QStringLiteral(
                "Two directives share one cell: the directive in C6 reads into and writes from "
                "C9, the cell the directive in C9 stands in. One cell holds the value of one "
                "directive, so this directive reads nothing and neither is written back at "
                "save; give each directive a cell of its own (sheet Sheet1, cell C6)")));
        dialogs->expectMessage(
            TextMatch::exact(QStringLiteral("Loading Workbook...Row 8 Col 4")),
            TextMatch::contains(QStringLiteral(
                "the directive in D8 reads into D9, which the directive in D7 reads into and "
                "writes from too")));
        ASSERT_TRUE(engine->ScanSheet(1, 1));
        dialogs.verify();
    }
    // Item 5's value stays in its cell; item 2's directive read nothing.
    EXPECT_EQ(shown(9, 3), QStringLiteral("5"));
    EXPECT_EQ(shown(6, 3), QStringLiteral("[RW,9.3,USEL,HM.AMT2,2003,BB]"));
    EXPECT_EQ(shown(9, 4), QStringLiteral("7"));
    const QStringList mistakes = engine->Mistakes();
    for (const char* both : {"Sheet Sheet1, cell C6: the directive in C6 reads into and writes "
                             "from C9, the cell the directive in C9 stands in",
                             "Sheet Sheet1, cell D8: the directive in D8 reads into D9"})
        EXPECT_TRUE(mistakes.join(u'\n').contains(QString::fromUtf8(both)))
            << mistakes.join(u'\n').toStdString();

    // Typed into C9, the value is stored neither as item 2 nor as item 5.
    put(9, 3, QStringLiteral("777"));
    book.setModified(true);
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage(
            TextMatch::any(),
            TextMatch::contains(QStringLiteral(
                "Neither the directive in C6 nor the one in C9 is written back: the directive in "
                "C6 reads into and writes from C9, the cell the directive in C9 stands in")));
        EXPECT_FALSE(engine->SaveBook());
        dialogs.verify();
    }
    EXPECT_EQ(element(QStringLiteral("HM.AMT2")), QStringLiteral("2"));
    EXPECT_EQ(element(QStringLiteral("HM.AMT5")), QStringLiteral("5"));
}

// Any number of write directives may store one cell's value, each under its
// own element: two beside a total, one beside what a read-only directive
// shows in its own cell and one beside what an entry directive shows there,
// whichever of the two the scan meets first.
TEST_P(WriteBack, SeveralWritesMayStoreOneCell)
{
    addElement(QStringLiteral("HM.SHOWN"), QStringLiteral("41"));
    addElement(QStringLiteral("HM.ALSO"), QStringLiteral("42"));
    addElement(QStringLiteral("HM.ENTRY"), QStringLiteral("43"));
    put(6, 4, QStringLiteral("[W,9.3,USEL,AUD.ONE,2003,BB]"));
    put(7, 4, QStringLiteral("[W,9.3,USEL,AUD.TWO,2003,BB]"));
    put(8, 3, QStringLiteral("4.5"));
    put(9, 3, QStringLiteral("=C8*2"));
    put(12, 2, QStringLiteral("[W,12.3,USEL,HM.COPY,2003,BB]"));
    put(12, 3, QStringLiteral("[R,,USEL,HM.SHOWN,2003,BB]"));
    put(13, 3, QStringLiteral("[R,,USEL,HM.ALSO,2003,BB]"));
    put(13, 4, QStringLiteral("[W,13.3,USEL,HM.COPY2,2003,BB]"));
    put(14, 2, QStringLiteral("[W,14.3,USEL,HM.ENTRYCOPY,2003,BB]"));
    put(14, 3, QStringLiteral("[RW,,USEL,HM.ENTRY,2003,BB]"));
    put(14, 4, QStringLiteral("[W,14.3,USEL,HM.ENTRYCOPY2,2003,BB]"));
    engine->setDebugFlag(true);
    engine->LoadSheetValues();
    ScopedDialogScript dialogs;
    ASSERT_TRUE(engine->ScanSheet(1, 1));
    EXPECT_TRUE(engine->Mistakes().isEmpty()) << engine->Mistakes().join(u'\n').toStdString();
    put(14, 3, QStringLiteral("44"));
    book.setModified(true);
    EXPECT_TRUE(engine->SaveBook());
    dialogs.verify();
    const std::pair<const char*, const char*> stored[] = {
        {"AUD.ONE", "9"},       {"AUD.TWO", "9"},        {"HM.COPY", "41"},  {"HM.COPY2", "42"},
        {"HM.ENTRYCOPY", "44"}, {"HM.ENTRYCOPY2", "44"}, {"HM.ENTRY", "44"},
    };
    for (const auto& [code, value] : stored)
        EXPECT_EQ(element(QString::fromUtf8(code)), QString::fromUtf8(value)) << code;
}

// Figures are not formatted to look for directives, unless their format's
// own text can show a bracket: then what the cell shows still counts.
TEST_P(WriteBack, FiguresShowingBracketsAreStillDirectives)
{
    const auto showAs = [&](int row, int col, double figure, const QString& shown) {
        sheet().setNumber(row, col, figure);
        sheet::CellFormat format = sheet().format(row, col);
        format.numberFormat = u'"' + shown + u'"';
        sheet().setFormat(row, col, format);
    };
    showAs(2, 2, 1, QStringLiteral("[W,6.2,USEL,FIG.CELL,2003,BB]"));
    put(6, 2, QStringLiteral("cell value"));
    showAs(3, 1, 2, QStringLiteral("[W,2,USEL,FIG.ROW,2003,BB]"));
    put(3, 2, QStringLiteral("row value"));
    // A bracket on one side only joins a heading.
    showAs(4, 1, 3, QStringLiteral("[W,,USEL,FIG."));
    put(1, 3, QStringLiteral("JOIN,2003,BB]"));
    sheet().setNumber(4, 3, 44);
    put(5, 2, QStringLiteral("[W,7.2,USEL,PLAIN,2003,BB]"));
    put(7, 2, QStringLiteral("plain value"));
    book.setModified(true);

    EXPECT_TRUE(engine->SaveBook());
    EXPECT_EQ(element(QStringLiteral("FIG.CELL")), QStringLiteral("cell value"));
    EXPECT_EQ(element(QStringLiteral("FIG.ROW")), QStringLiteral("row value"));
    EXPECT_EQ(element(QStringLiteral("FIG.JOIN")), QStringLiteral("44"));
    EXPECT_EQ(element(QStringLiteral("PLAIN")), QStringLiteral("plain value"));
}

TEST_P(WriteBack, HeadingsOfInsertedLinesNeedTitles)
{
    struct Case
    {
        const char* name;
        const char* colHeading;
        const char* allowEmpty;
        const char* disable;
        const char* rowHeading;
        const char* message; // null: the save succeeds
    };
    const Case cases[] = {
        {"titled", "Col A", nullptr, nullptr, "Row A", nullptr},
        {"empty column", "", nullptr, nullptr, "Row A", "All columns must have titles"},
        {"empty column allowed", "", "TRUE", nullptr, "Row A", nullptr},
        {"column save off in any case", "", nullptr, "true", "Row A", nullptr},
        {"empty row", "Col A", "TRUE", nullptr, "", "Inserted rows must have titles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        book.clear();
        useHeaderDataSet();
        book.defineName(QStringLiteral("InsertColHeadRowNum"), QStringLiteral("3"));
        book.defineName(QStringLiteral("InsertRowHeadColNum"), QStringLiteral("2"));
        if (c.allowEmpty)
            book.defineName(QStringLiteral("AllowEmptyColTitle"), QString::fromUtf8(c.allowEmpty));
        if (c.disable)
            book.defineName(QStringLiteral("DisableColHeaderSave"), QString::fromUtf8(c.disable));
        put(1, 5, QStringLiteral(".C.002,2003,BB]"));
        put(3, 5, QString::fromUtf8(c.colHeading));
        put(7, 1, QStringLiteral("[RW,,USEL,01CS.1.R.004"));
        put(7, 2, QString::fromUtf8(c.rowHeading));
        ScopedDialogScript dialogs;
        if (c.message)
            dialogs->expectMessage(TextMatch::exact(state.AppTitle),
                                   TextMatch::exact(QString::fromUtf8(c.message)));
        EXPECT_EQ(engine->SaveBook(), c.message == nullptr);
        dialogs.verify();
    }
    // The headings are stored under the header data set.
    EXPECT_EQ(element(QStringLiteral("01CS.1.R.004.HEADING")), QStringLiteral("Row A"));
}

// Only the lines the user inserted on this form carry a heading to store:
// a designation row that another form's data inserted (a read directive of
// its own code), a row code of another form or a column directive whose
// code merely holds ".C." store nothing.
TEST_P(WriteBack, HeadingsOnlyOfLinesTheUserInsertedOnThisForm)
{
    useHeaderDataSet();
    book.defineName(QStringLiteral("InsertColHeadRowNum"), QStringLiteral("3"));
    book.defineName(QStringLiteral("InsertRowHeadColNum"), QStringLiteral("2"));
    const std::pair<const char*, const char*> rows[] = {
        {"[R,7,USEL,CEFB:01:2000.1.R.001,2003,BB]", "Reserve for textbooks"},
        {"[RW,,USEL,CEFB:01:2000.1.R.002", "Another form's row"},
        {"[RW,,USEL,01CSX.1.R.003", "A longer form code"},
        {"[RW,,USEL,01CS.1.R.004", "Row A"},
    };
    int row = 7;
    for (const auto& [code, heading] : rows) {
        put(row, 1, QString::fromUtf8(code));
        put(row++, 2, QString::fromUtf8(heading));
    }
    const std::pair<const char*, const char*> cols[] = {
        {"[R,3,USEL,X.C.001,2003,BB]", "A column directive"},
        {"01.C.005,2003,BB]", "Not a column code"},
        {".C.002,2003,BB]", "Col A"},
    };
    int col = 5;
    for (const auto& [code, heading] : cols) {
        put(1, col, QString::fromUtf8(code));
        put(3, col++, QString::fromUtf8(heading));
    }
    ScopedDialogScript dialogs;
    EXPECT_TRUE(engine->SaveBook());
    dialogs.verify();
    QStringList stored;
    const auto rs = db->GetRecordset(database->sql(QStringLiteral(
        "select elementCODES, valueDATA from WEXO.USERELEMENT where elementCODES like "
        "'%.HEADING' order by elementCODES")));
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        stored << rs->Value(0).toString() + u'=' + rs->Value(1).toString();
    EXPECT_EQ(stored, (QStringList{"01CS.1.C.002.HEADING=Col A", "01CS.1.R.004.HEADING=Row A"}));
}

TEST_P(WriteBack, NamesAreReadAnewOnEverySheet)
{
    // Sheet 1 sets the heading column; sheet 2 does not define it, so its
    // row code with an empty heading is no inserted row to save.
    useHeaderDataSet();
    book.defineName(QStringLiteral("InsertRowHeadColNum"), QStringLiteral("2"), 1);
    put(7, 1, QStringLiteral("[RW,,USEL,01CS.1.R.001"));
    put(7, 2, QStringLiteral("Row"));
    addSheet();
    book.setCurrentSheet(2);
    put(7, 1, QStringLiteral("[RW,,USEL,01CS.2.R.001"));
    book.setCurrentSheet(1);
    ScopedDialogScript dialogs;
    EXPECT_TRUE(engine->SaveBook());
    dialogs.verify();
    EXPECT_EQ(element(QStringLiteral("01CS.1.R.001.HEADING")), QStringLiteral("Row"));
    EXPECT_EQ(book.currentSheet(), 1);
}

TEST_P(WriteBack, CancelOnTheSecondSheetStopsTheSave)
{
    put(2, 2, QStringLiteral("[W,3.2,USEL,S1,2003,BB]"));
    put(3, 2, QStringLiteral("x"));
    addSheet();
    book.setCurrentSheet(2);
    put(2, 2, QStringLiteral("[W,3.2,USEL,S2,2003,BB]"));
    put(3, 2, QStringLiteral("x"));
    book.setCurrentSheet(1);
    book.setModified(true);
    shell::Progress progress;
    auto* bar = progress.findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    ASSERT_NE(bar, nullptr);
    QObject::connect(bar, &QProgressBar::valueChanged, &progress, [&](int value) {
        if (value >= 45) // the last row of sheet 1
            progress.setCancelRequested(true);
    });
    engine->setProgressWindow(&progress);
    EXPECT_FALSE(engine->SaveBook());
    EXPECT_TRUE(book.isModified());
    EXPECT_FALSE(element(QStringLiteral("S1")).isEmpty());
    EXPECT_TRUE(element(QStringLiteral("S2")).isEmpty());
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Saving Template..."));
}

TEST_P(WriteBack, AFailedWriteFailsTheSaveAndRollsBack)
{
    put(2, 2, QStringLiteral("[W,,USEL,FIRST,2003,BB]"));
    put(3, 2, QStringLiteral("[W,3.4,USGL,8011,,,,,01,2003,BB]"));
    put(3, 3, QStringLiteral("[W,,USEL,LAST,2003,BB]"));
    put(3, 4, QStringLiteral("12"));
    book.setModified(true);
    database->execute(database->sql(QStringLiteral("drop table WEXO.USERGL")));
    ScopedDialogScript dialogs;
    // The database's own box names the cell and the directive too.
    dialogs->expectMessage(
        TextMatch::contains(QStringLiteral("Database Error")),
        TextMatch::contains(QStringLiteral("sheet Sheet1, cell D3, directive in B3")));
    ASSERT_EQ(db->BeginTrans(), 0);
    EXPECT_FALSE(engine->SaveBook());
    db->Rollback();
    dialogs.verify();
    EXPECT_TRUE(book.isModified());
    EXPECT_TRUE(element(QStringLiteral("FIRST")).isEmpty());
    EXPECT_TRUE(element(QStringLiteral("LAST")).isEmpty());
    EXPECT_TRUE(element(QStringLiteral("TRC.VALID")).isEmpty());
}

// A ledger write's account parts are codes of their widths, as the
// account is stored and read: anything else would store a shifted account
// ("one" as a fund gave fund "on", resource "e000"). Refused before a write.
TEST_P(WriteBack, LedgerWritesRefuseAccountPartsThatAreNotCodes)
{
    struct Case
    {
        const char* call;
        const char* refusal;
    };
    const Case cases[] = {
        {"W,,USGL,8590,,,,,one,2003,BB", "The fund \"one\" (part 9 of the USGL directive) is not "
                                         "2 digits"},
        {"W,,USGLU,859,,,,,01,2003,BB", "The object \"859\" (part 4"},
        {"W,,USGL,8590,,,,00A0,01,2003,BB", "The resource \"00A0\""},
        {"W,,USGL,8590,,,12,,01,2003,BB", "The project year \"12\" (part 7 of the USGL directive) "
                                          "is not 1 digit"},
        {"W,,USGL,8590,1000,,,,0%,2003,BB", "The fund \"0%\""},
        {"W,,USGL,8590, 100,,,,01,2003,BB", "The function \" 100\""},
    };
    const auto ledgerRows = [&] {
        return db->GetValue(database->sql(QStringLiteral("select count(*) from WEXO.USERGL")))
            .toInt();
    };
    const int before = ledgerRows();
    for (const Case& c : cases) {
        try {
            engine->PutParsedValue(QStringLiteral("25"), QString::fromUtf8(c.call));
            ADD_FAILURE() << "not refused: " << c.call;
        } catch (const TemplateError& error) {
            EXPECT_EQ(error.number(), TemplateError::AccountPart) << c.call;
            EXPECT_TRUE(error.description().contains(QString::fromUtf8(c.refusal)))
                << error.description().toStdString();
        }
    }
    EXPECT_EQ(ledgerRows(), before);
    EXPECT_TRUE(engine->ChangedKeys().isEmpty());
}

// An amount is read as the cell shows it; text that is no amount ("25OO"
// with letter O's) is refused instead of being stored as its leading digits.
TEST_P(WriteBack, AmountsAreReadWholeOrRefused)
{
    addGL(QStringLiteral("01"), QStringLiteral("0000"), QStringLiteral("8590"),
          QStringLiteral("100"));
    struct Case
    {
        const char* keyword;
        const char* cell;
        const char* stored; // null: refused
    };
    // Stored 100 first; additions, then amounts written over it.
    const Case cases[] = {
        {"USGLU", "5", "105"},      {"USGLU", "", "105"},           {"USGLU", "25OO", nullptr},
        {"USELU", "25OO", nullptr}, {"USGL", "1,234.50", "1234.5"}, {"USGL", "(12.00)", "-12"},
        {"USGL", "$1,000", "1000"}, {"USGL", "25OO", nullptr},      {"USGL", "1,2,3", nullptr},
        {"USGL", "12abc", nullptr},
    };
    for (const Case& c : cases) {
        const QString keyword = QString::fromUtf8(c.keyword);
        const QString call = keyword == QLatin1String("USELU")
                                 ? QStringLiteral("W,,USELU,SUM.X,2003,BB")
                                 : QStringLiteral("W,,%1,8590,,,,,01,2003,BB,,BS1").arg(keyword);
        const QString account = QStringLiteral("0100000000000008590");
        const QString old = ledger(account);
        SCOPED_TRACE(std::string(c.keyword) + " " + c.cell);
        if (c.stored) {
            engine->PutParsedValue(QString::fromUtf8(c.cell), call);
            EXPECT_EQ(ledger(account).toDouble(), QString::fromUtf8(c.stored).toDouble());
        } else {
            try {
                engine->PutParsedValue(QString::fromUtf8(c.cell), call);
                ADD_FAILURE() << "not refused";
            } catch (const TemplateError& error) {
                EXPECT_EQ(error.number(), TemplateError::NotAnAmount);
                EXPECT_EQ(error.description(), QStringLiteral("The text \"%1\" is not an amount")
                                                   .arg(QString::fromUtf8(c.cell)));
            }
            EXPECT_EQ(ledger(account), old);
            EXPECT_TRUE(element(QStringLiteral("SUM.X")).isEmpty());
        }
    }
}

// The save that meets a mistyped amount fails, names the sheet, the cell
// and its text, and leaves the book modified.
TEST_P(WriteBack, SaveNamesTheCellOfAMistypedAmount)
{
    put(1, 4, QStringLiteral("[W,9,USGLU,8590,,,,,01,2003,BB]"));
    put(9, 4, QStringLiteral("25OO"));
    put(12, 2, QStringLiteral("[W,12.3,USGL,8590,,,,,one,2003,BB]"));
    struct Case
    {
        const char* cell; // D9's text
        const char* message;
    };
    const Case cases[] = {
        {"25OO", "The text \"25OO\" is not an amount (sheet Sheet1, cell D9, directive in D1)"},
        {"25", "The fund \"one\" (part 9 of the USGL directive) is not 2 digits (sheet Sheet1, "
               "cell C12, directive in B12)"},
    };
    for (const Case& c : cases) {
        put(9, 4, QString::fromUtf8(c.cell));
        book.setModified(true);
        ScopedDialogScript dialogs;
        dialogs->expectMessage(TextMatch::exact(QStringLiteral("Saving Workbook...")),
                               TextMatch::contains(QString::fromUtf8(c.message)));
        ASSERT_EQ(db->BeginTrans(), 0);
        EXPECT_FALSE(engine->SaveBook());
        db->Rollback();
        dialogs.verify();
        EXPECT_TRUE(book.isModified());
        EXPECT_EQ(shown(9, 4), QString::fromUtf8(c.cell));
        EXPECT_TRUE(ledger(QStringLiteral("0100000000000008590")).isEmpty());
    }
}

// A cell its template formats as a figure takes a number or nothing: text
// typed there is refused by the save, which names the cell; text in a cell
// of any other format is the user's to store.
TEST_P(WriteBack, TextInAFigureCellIsRefused)
{
    put(2, 2, QStringLiteral("[W,6.3,USEL,A.K12.TOTAL.RL,2003,BB]"));
    struct Case
    {
        const char* format;
        const char* typed;
        const char* stored; // null: refused
    };
    const Case cases[] = {
        {"###,##0.00;-###,##0.00;;\\(\\N\\O\\ \\V\\A\\L\\U\\E\\)", "nine forty", nullptr},
        {"0.00", "12abc", nullptr},
        {"0.00", "940", "940.00"},
        {"#,##0.00", "", ""},
        {"General", "nine forty", "nine forty"},
        {"@", "nine forty", "nine forty"},
        {"m/d/yyyy", "June 30", "June 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.typed);
        sheet::CellFormat format = sheet().format(6, 3);
        format.numberFormat = QString::fromUtf8(c.format);
        sheet().setFormat(6, 3, format);
        put(6, 3, QString::fromUtf8(c.typed));
        book.setModified(true);
        ScopedDialogScript dialogs;
        if (!c.stored)
            dialogs->expectMessage(
                TextMatch::exact(QStringLiteral("Saving Workbook...")),
                TextMatch::contains(
                    QStringLiteral("Error #20205\r    The entry \"%1\" must be a "
                                   "number (sheet Sheet1, cell C6, directive in B2)")
                        .arg(QString::fromUtf8(c.typed))));
        ASSERT_EQ(db->BeginTrans(), 0);
        EXPECT_EQ(engine->SaveBook(), c.stored != nullptr);
        db->CommitTrans();
        dialogs.verify();
        if (c.stored)
            EXPECT_EQ(element(QStringLiteral("A.K12.TOTAL.RL")), QString::fromUtf8(c.stored));
        else
            EXPECT_TRUE(book.isModified());
    }
}

// Every way a form's save stores an element value holds the number it holds
// to what an element value may hold, on both engines: a write directive's
// cell, an EXECUTE's value bound or built in its statement (which no check
// of the cell sees: on SQLite it stored it), the title of an inserted row
// or column (a fund-balance designation's name), which was stored on both.
// Each refuses a run of 1,001 digits and an exponent of four digits naming
// the cell, stores nothing and keeps what was stored; each stores a run of
// 1,000 and any ordinary text, which the export writes and the import takes
// back.
TEST_P(WriteBack, EveryDoorOfTheSaveStoresOnlyNumbersAnElementValueHolds)
{
    const auto updateBy = [this](const QString& value) {
        return owned("[W,,EXECUTE,\"update WEXO.USERELEMENT set valueDATA = %1 where leaid = "
                     "'12345' and elementCODES = 'R.N'\",3,3]")
            .arg(value);
    };
    // An EXECUTE's refusal comes from the database, which names the row;
    // PostgreSQL's does not say which bound the value passed.
    const QString row = QStringLiteral("An element value the statement writes (LEA 12345, fiscal "
                                       "year 2003, period BS1, column code BB, element R.N) holds");
    const struct
    {
        const char* name;
        // Puts the value where the door reads it; the place a refusal names.
        std::function<QString(const QString&)> put;
        QString element;
        bool statement = false;
    } doors[] = {
        {"write directive",
         [this](const QString& value) {
             put(2, 4, QStringLiteral("[W,2.5,USEL,R.N,2003,BB]"));
             put(2, 5, value);
             return QStringLiteral("(sheet Sheet1, cell E2, directive in D2)");
         },
         QStringLiteral("R.N")},
        {"EXECUTE, the value bound",
         [&](const QString& value) {
             put(3, 2, updateBy(QStringLiteral("?")));
             put(3, 3, value);
             return QStringLiteral("sheet Sheet1, cell B3");
         },
         QStringLiteral("R.N"), true},
        {"EXECUTE, the value built",
         [&](const QString& value) {
             put(3, 2, updateBy(QStringLiteral("? || '%1'").arg(value.back())));
             put(3, 3, value.chopped(1));
             return QStringLiteral("sheet Sheet1, cell B3");
         },
         QStringLiteral("R.N"), true},
        {"title of an inserted row",
         [this](const QString& value) {
             book.defineName(QStringLiteral("InsertRowHeadColNum"), QStringLiteral("2"));
             put(7, 1, QStringLiteral("[RW,,USEL,01CS.1.R.004"));
             put(7, 2, value);
             return QStringLiteral("(sheet Sheet1, cell B7)");
         },
         QStringLiteral("01CS.1.R.004.HEADING")},
        {"title of an inserted column",
         [this](const QString& value) {
             book.defineName(QStringLiteral("InsertColHeadRowNum"), QStringLiteral("3"));
             put(1, 5, QStringLiteral(".C.002,2003,BB]"));
             put(3, 5, value);
             return QStringLiteral("(sheet Sheet1, cell E3)");
         },
         QStringLiteral("01CS.1.C.002.HEADING")},
    };
    const QString run = QStringLiteral("holds 1,001 digits and points in a row, and a number an "
                                       "element value holds has at most 1,000");
    const QString exponent =
        QStringLiteral("holds the exponent \"e1000\" of 4 digits after a number, and a number an "
                       "element value holds has an exponent of at most 3");
    const struct
    {
        QString value;
        QString refusal; // empty: stored
    } values[] = {
        {QStringLiteral("Budget ") + QString(1001, u'9'), run},
        {QStringLiteral("Rate 3.25e1000"), exponent},
        {QStringLiteral("Budget ") + QString(1000, u'9'), {}},
        {QStringLiteral("Rate 1.5e999 or E12345"), {}},
        {QStringLiteral("Budget 2003-04: 1,234,567.89"), {}},
    };
    for (const auto& door : doors) {
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(door.name) + ": " + v.value.left(20).toStdString());
            addElement(door.element, QStringLiteral("kept"));
            book.clear();
            useHeaderDataSet();
            const QString place = door.put(v.value);
            engine->LoadSheetValues();
            book.setModified(true);
            ScopedDialogScript dialogs;
            if (!v.refusal.isEmpty())
                dialogs->expectMessage(TextMatch::any(),
                                       TextMatch::contains(door.statement ? row : v.refusal));
            EXPECT_EQ(engine->SaveBook(), v.refusal.isEmpty());
            dialogs.verify();
            if (!v.refusal.isEmpty()) {
                const QString shown = dialogs->shown().value(0).text;
                EXPECT_TRUE(shown.contains(place)) << shown.left(600).toStdString();
            }
            EXPECT_EQ(element(door.element),
                      v.refusal.isEmpty() ? v.value : QStringLiteral("kept"));
            database->execute(database->sql(
                QStringLiteral("delete from WEXO.USERELEMENT where elementCODES = '%1'")
                    .arg(door.element)));
        }
    }
}

// A formula that fails shows an error value: no write directive stores
// it, over an element as over a ledger line; the save fails naming the
// cell and stores nothing of the book.
TEST_P(WriteBack, ErrorValuesAreNeverStored)
{
    addElement(QStringLiteral("R.ERR"), QStringLiteral("7"));
    put(2, 2, QStringLiteral("[W,2.3,USEL,R.TEXT,2003,BB]"));
    put(2, 3, QStringLiteral("typed"));
    struct Case
    {
        const char* directive; // in D2, its value cell E2
        const char* entry;     // E2
        const char* message;
    };
    const Case cases[] = {
        {"[W,2.5,USEL,R.ERR,2003,BB]", "=1/0",
         "Error #20210\r    The cell shows the error value \"#DIV/0!\", which is never stored; "
         "correct its formula or entry (sheet Sheet1, cell E2, directive in D2)"},
        {"[W,2.5,USEL,R.ERR,2003,BB]", "=SUMM(1)", "error value \"#NAME?\", which is never stored"},
        {"[W,2.5,USEL,R.ERR,2003,BB]", "=NA()", "error value \"#N/A\""},
        {"[W,2.5,USELU,R.ERR,2003,BB]", "=1/0", "The text \"#DIV/0!\" is not an amount"},
        {"[W,2.5,USGL,8590,,,,,01,2003,BB]", "=1/0", "The text \"#DIV/0!\" is not an amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        put(2, 4, QString::fromUtf8(c.directive));
        put(2, 5, QString::fromUtf8(c.entry));
        book.recalc();
        book.setModified(true);
        ScopedDialogScript dialogs;
        dialogs->expectMessage(TextMatch::exact(QStringLiteral("Saving Workbook...")),
                               TextMatch::contains(QString::fromUtf8(c.message)));
        ASSERT_EQ(db->BeginTrans(), 0);
        EXPECT_FALSE(engine->SaveBook());
        db->Rollback();
        dialogs.verify();
        EXPECT_TRUE(book.isModified());
        EXPECT_EQ(element(QStringLiteral("R.ERR")), QStringLiteral("7"));
        EXPECT_TRUE(element(QStringLiteral("R.TEXT")).isEmpty());
        EXPECT_TRUE(ledger(QStringLiteral("0100000000000008590")).isEmpty());
    }
}

// A cell's value may be longer than any typed entry (a formula's text): an
// element write holds it to what a row stores, counted as stored and written
// (a quote as the four characters it is stored as, a line break as two), so
// that no save stores what the import of its export would refuse; and the
// number it holds, as stored, to what the database lets an element value
// hold. The save fails naming the cell; a value of the longest length is
// stored.
TEST_P(WriteBack, ElementValuesLongerAsStoredThanARowHoldsAreNeverStored)
{
    addElement(QStringLiteral("R.LONG"), QStringLiteral("7"));
    put(2, 4, QStringLiteral("[W,2.5,USEL,R.LONG,2003,BB]"));
    const QString place = QStringLiteral(" (sheet Sheet1, cell E2, directive in D2)");
    const QString tooLong = QStringLiteral("An element value holds at most 32,767 characters; ");
    const QString counted =
        QStringLiteral(" as stored, where each apostrophe or double quote counts four "
                       "characters and each line break two") +
        place;
    const QString run = QStringLiteral(
        "An element value holds 1,001 digits and points in a row, and a number an element value "
        "holds has at most 1,000");
    const struct
    {
        const char* formula;
        QString message; // empty: stored
        QString stored;  // as the element reads back
    } cases[] = {
        {"=REPT(\"'\",8192)", tooLong + QStringLiteral("this entry has 32,768") + counted, {}},
        {"=REPT(\"a\",32766)&CHAR(10)",
         tooLong + QStringLiteral("this entry has 32,768") + counted,
         {}},
        {"=REPT(\"a\",32000)&REPT(CHAR(34),200)",
         tooLong + QStringLiteral("this entry has 32,800") + counted,
         {}},
        // Numbers as stored: an apostrophe is "\x27", whose digits join a run.
        {"=REPT(\"9\",1001)", run + place, {}},
        {"=REPT(\"9\",500)&\"'\"&REPT(\"9\",999)", run + place, {}},
        {"=\"Rate 3.25e\"&\"1000\"",
         QStringLiteral("An element value holds the exponent \"e1000\" of 4 digits after a "
                        "number, and a number an element value holds has an exponent of at most "
                        "3") +
             place,
         {}},
        {"=REPT(\"a\",32763)&\"'\"", {}, QString(32763, u'a') + u'\''},
        {"=REPT(\"a\",32765)&CHAR(10)", {}, QString(32765, u'a') + u'\n'},
        {"=REPT(\"9\",500)&\"'\"&REPT(\"9\",998)",
         {},
         QString(500, u'9') + u'\'' + QString(998, u'9')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        put(2, 5, QString::fromUtf8(c.formula));
        book.recalc();
        book.setModified(true);
        ScopedDialogScript dialogs;
        if (!c.message.isEmpty())
            dialogs->expectMessage(
                TextMatch::exact(QStringLiteral("Saving Workbook...")),
                TextMatch::contains(QStringLiteral("Error #20215\r    ") + c.message));
        ASSERT_EQ(db->BeginTrans(), 0);
        EXPECT_EQ(engine->SaveBook(), c.message.isEmpty());
        if (c.message.isEmpty())
            db->CommitTrans();
        else
            db->Rollback();
        dialogs.verify();
        EXPECT_EQ(element(QStringLiteral("R.LONG")),
                  c.message.isEmpty() ? c.stored : QStringLiteral("7"));
    }
}

// The hidden template line of a block still holds its "{LINE}" after the
// load: its directives belong to no line and write nothing, on every save.
TEST_P(WriteBack, KeysHoldingAPlaceholderAreNeverWritten)
{
    const int before = elementRows();
    for (const char* call :
         {"W,,USEL,F.STAFF.{LINE},2003,BB", "W,,USELU,F.ITEM.{LINE}.NAME,2003,BB",
          "W,,USGL,8590,,,,{Unknown},01,2003,BB", "W,,USEL,F.X,{BudgetFY},BB"}) {
        EXPECT_EQ(engine->PutParsedValue(QStringLiteral("5"), QString::fromUtf8(call)), 0) << call;
    }
    EXPECT_EQ(elementRows(), before);
    EXPECT_TRUE(engine->ChangedKeys().isEmpty());
    // A brace that is no placeholder is part of the code.
    engine->PutParsedValue(QStringLiteral("5"), QStringLiteral("W,,USEL,F.{1},2003,BB"));
    EXPECT_EQ(element(QStringLiteral("F.{1}")), QStringLiteral("5"));
}

} // namespace
