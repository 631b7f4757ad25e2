#include "ExportFixture.h"
#include "db/DatabaseCreator.h"
#include "import/WexoUImp.h"
#include "main/review/ReviewEngine.h"
#include "main/shell/Wexodb.h"
#include "main/template/F1BookHandler.h"
#include "platform/db/CreateDbCommand.h"
#include "platform/db/ElementNumberBound.h"
#include "platform/db/GuardRoles.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/db/tests/TestDatabase.h"
#include "platform/sheet/Book.h"
#include "platform/ui/ScriptedDialogService.h"
#include "platform/ui/StoredTextRefusal.h"
#include "util/CriteriaValue.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

using wexo::ui::ScopedDialogScript;

const QString Samples = QStringLiteral(WEXO_SAMPLES "/import/");

// A login of the test server of its own for one test, dropped afterwards.
struct ScratchLogin
{
    ScratchLogin(std::shared_ptr<wexo::db::Connection> server, const QString& kind)
        : admin(std::move(server)),
          name(QStringLiteral("%1_%2").arg(kind).arg(QCoreApplication::applicationPid()))
    {
        EXPECT_TRUE(admin->Execute(
            QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(name, password)));
    }
    ~ScratchLogin()
    {
        admin->Execute(QStringLiteral("DROP OWNED BY %1").arg(name));
        admin->Execute(QStringLiteral("DROP ROLE %1").arg(name));
    }
    ScratchLogin(const ScratchLogin&) = delete;
    ScratchLogin& operator=(const ScratchLogin&) = delete;

    std::shared_ptr<wexo::db::Connection> admin;
    QString name;
    QString password = QStringLiteral("scratch-login-password");
};

class RoundTripTest : public ExportFixture
{
protected:
    // The program working as the login on the test database, on the budget
    // period of LEA 12347: its connection, or null when the login failed.
    std::shared_ptr<wexo::db::Connection> workAs(const ScratchLogin& login)
    {
        auto connection = wexo::db::Connection::Create();
        EXPECT_TRUE(connection->SetOwnerPrefix(data->database.owner()));
        if (!connection->Open(wexo::db::test::PgSettings::fromEnvironment().connectionText(),
                              login.name, login.password)) {
            ADD_FAILURE() << connection->Errors().value(0).description.toStdString();
            return nullptr;
        }
        data->db->setDBConnection(connection);
        data->dbu->setDBConnection(connection);
        wexo::shell::AppState& state = data->state;
        setPeriod(QStringLiteral("BD1"));
        state.CurrentLEA = QStringLiteral("12347");
        state.CurrentCounty = QStringLiteral("12");
        state.CurrentActualsColCode = QStringLiteral("BE");
        data->setCommandLine(QStringLiteral("/LOCK"));
        return connection;
    }

    // The work of an officer whose login holds nothing but the program's
    // role of the database: it imports a file (taking its locks), reviews a
    // data set (its check log), explains a result, saves a form (a template
    // statement among its writes) and exports.
    void doTheWorkAs(const ScratchLogin& login)
    {
        const auto second = workAs(login);
        ASSERT_TRUE(second);
        wexo::shell::AppState& state = data->state;

        importFile(*data, Samples + QStringLiteral("1212347.txt"), false);

        const auto reviewDb = std::make_shared<wexo::shell::Wexodb>(state);
        reviewDb->setDBConnection(second);
        wexo::WexoUtilities utils;
        utils.LinkDB(reviewDb);
        wexo::review::ReviewEngine review(state, *reviewDb, utils);
        EXPECT_EQ(review.Start(), wexo::review::ReviewEngine::Outcome::Completed)
            << review.report().plainText().toStdString();
        EXPECT_GT(data->value(QStringLiteral("select count(*) from WEXO.TRCLOG where leaid = "
                                             "'12347'"))
                      .toInt(),
                  0);
        EXPECT_EQ(data->dbu->PutExplanation(QStringLiteral("2003"), QStringLiteral("BB"),
                                            QStringLiteral("GL-1"), QString(), QString(), QString(),
                                            QStringLiteral("Explained")),
                  0);
        EXPECT_EQ(data->value(QStringLiteral("select Explanation from WEXO.EXPLANATION where "
                                             "leaid = '12347' and TRCID = 'GL-1'"))
                      .toString(),
                  QStringLiteral("Explained"));

        wexo::tmpl::F1BookHandler& form = saveExecute(QStringLiteral(
            "insert into {DBOwner}USERELEMENT (leaid, fiscalyear, period, ColCode, elementCODES, "
            "valueDATA) values ('12347', 2003, 'BD1', 'BB', '01ENT.PREPARER', 'Ben')"));
        EXPECT_EQ(form.GetParsedValue(QStringLiteral(
                      "R,,SELECT,\"select valueDATA as v from {DBOwner}USERELEMENT where leaid = "
                      "'12347' and elementCODES = '01ENT.PREPARER'\",v")),
                  QStringLiteral("Ben"));

        QTemporaryDir folder;
        exportAll(*data, folder.path(), false);
        EXPECT_TRUE(files(folder.path()).contains(QStringLiteral("1212347.DAT")));
    }

    // A form of the fixture's program saved with an EXECUTE of the
    // statement as its one directive, which the save must run; the form
    // stays for reads until the next.
    wexo::tmpl::F1BookHandler& saveExecute(const QString& statement)
    {
        form = std::make_unique<wexo::tmpl::F1BookHandler>(data->state, *data->db);
        form->setF1Book(&book);
        form->setFormAbbr(QStringLiteral("01ENT"));
        book.current().setText(3, 2, QStringLiteral("[W,,EXECUTE,\"%1\"]").arg(statement));
        book.setModified(true);
        ScopedDialogScript dialogs;
        EXPECT_TRUE(form->SaveBook());
        return *form;
    }

    // An import of a file into a program's database, as the import window
    // runs it.
    static void importFile(EntryDatabase& program, const QString& path, bool official = true)
    {
        program.vars->setAppVersion(QStringLiteral("1.0.0"));
        wexo::WexoUImp engine;
        QObject::connect(&engine, &wexo::WexoUImp::ControlStatusChange,
                         [&engine] { engine.setControlStatus(QStringLiteral("PROCEED")); });
        QString log;
        QObject::connect(&engine, &wexo::WexoUImp::StatusChange, [&engine, &log] {
            for (QString text = engine.getText(); !text.isEmpty(); text = engine.getText())
                log += text;
        });
        const auto trace = engine.BeginImport(program.dbu, program.vars, program.utilities, path,
                                              official, true, true, {}, nullptr);
        ASSERT_TRUE(trace.has_value()) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Import Completed"))) << log.toStdString();
    }

    // Every row of the four exported tables of a database, values as text.
    static QStringList tableRows(const EntryDatabase& program)
    {
        const QStringList queries = {
            "select leaid, fiscalyear, period, colcode, account, valuedata, importflag from "
            "WEXO.USERGL order by leaid, fiscalyear, period, colcode, account",
            "select leaid, fiscalyear, period, colcode, elementcodes, valuedata from "
            "WEXO.USERELEMENT order by leaid, fiscalyear, period, colcode, elementcodes",
            "select leaid, fiscalyear, period, colcode, trcid, parm1, parm2, parm3, explanation "
            "from WEXO.EXPLANATION order by leaid, fiscalyear, period, colcode, trcid, parm1",
            "select leaid, fiscalyear, period, colcode, trcid, parm1, parm2, parm3, "
            "parm1description, parm2description, parm3description, errormessage, "
            "originalseverity, currentseverity, value1, value2, exptransuse, difference, "
            "percentage, sequence from WEXO.TRCLOG order by leaid, fiscalyear, period, colcode, "
            "trcid, parm1"};
        QStringList rows;
        for (const QString& query : queries) {
            wexo::db::Recordset rs;
            EXPECT_TRUE(rs.Open(program.sql(query), program.database.connection()));
            for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
                QStringList row;
                for (int i = 0; i < rs.FieldCount(); ++i) {
                    const QVariant value = rs.Value(i);
                    // The file carries a null text and an empty one alike.
                    row << wexo::db::ValueText(value).trimmed();
                }
                rows << row.join(u'|');
            }
        }
        return rows;
    }

    static QMap<QString, QByteArray> files(const QString& folder)
    {
        QMap<QString, QByteArray> contents;
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            contents[name] = file.readAll();
        }
        return contents;
    }

    void exportAll(EntryDatabase& program, const QString& folder, bool official)
    {
        const auto run = makeRun(program, folder, official);
        for (auto& row : selection->ListLEA())
            row.selected = true;
        selection->SelectionSettled();
        ScopedDialogScript dialogs;
        exportConfirmed(*run, dialogs);
        EXPECT_TRUE(run->log().text().contains(QStringLiteral("End of Export Process")))
            << run->log().text().toStdString();
    }

    // An export of the LEAs of the fixture's database into the folder whose
    // run refuses one of them with a box holding the refusal.
    void exportRefusing(const QString& folder, const QStringList& leaids, bool official,
                        const QString& refusal)
    {
        const auto run = makeRun(*data, folder, official);
        select(leaids);
        ScopedDialogScript dialogs;
        expectConfirmation(dialogs);
        dialogs->expectMessage(wexo::ui::TextMatch::exact(QStringLiteral("Export")),
                               wexo::ui::TextMatch::contains(refusal));
        run->cmdExport_Click();
        EXPECT_TRUE(run->log().text().contains(QStringLiteral("Ended With Errors")));
    }

    // The files of every LEA of the fixture's database, imported into an
    // empty database, give the same rows, and exported from there again the
    // same bytes.
    void expectRoundTrip(const QStringList& names, bool official)
    {
        QTemporaryDir first, second;
        exportAll(*data, first.path(), official);
        const QMap<QString, QByteArray> written = files(first.path());
        ASSERT_EQ(written.keys(), names);

        EntryDatabase empty(GetParam(), QStringLiteral("/LOCK"));
        empty.state.CurrentPeriod = data->state.CurrentPeriod;
        empty.state.AppVersion = QStringLiteral("1.0.0");
        empty.state.CurrentWorkbookPath = templates.path();
        empty.setCommandLine(QStringLiteral("/LOCK"));
        for (const QString& name : written.keys())
            importFile(empty, QDir(first.path()).filePath(name), official);
        EXPECT_EQ(tableRows(empty).join(u'\n').toStdString(),
                  tableRows(*data).join(u'\n').toStdString());

        exportAll(empty, second.path(), official);
        EXPECT_EQ(files(second.path()), written);
    }

    wexo::sheet::Book book;
    std::unique_ptr<wexo::tmpl::F1BookHandler> form;
};

TEST_P(RoundTripTest, ExportedSampleImportsIntoAnEmptyDatabaseAndExportsAgainByteForByte)
{
    // The official sample, and a second LEA with what the sample lacks: a
    // budget data set, nulls, quotes, stored escapes, line breaks inside
    // texts and text beyond ASCII.
    importFile(*data, Samples + QStringLiteral("1212345.DAT"));
    const QString lea = QStringLiteral("12346");
    // Each data set was edited, which left it not valid until a review.
    for (const auto& [year, colCode] : {std::pair{"2002", "BA"}, std::pair{"2003", "BB"}})
        addElement(lea, QLatin1String(year), QLatin1String(colCode), QStringLiteral("TRC.VALID"),
                   QStringLiteral("'FALSE'"));
    addLine(lea, QStringLiteral("2002"), QStringLiteral("BA"),
            QStringLiteral("0100000000000008011"), QStringLiteral("1234567.8912"));
    addLine(lea, QStringLiteral("2002"), QStringLiteral("BA"),
            QStringLiteral("0100000000111001100"), QStringLiteral("-0.01"), QStringLiteral("'O'"));
    addLine(lea, QStringLiteral("2003"), QStringLiteral("BB"),
            QStringLiteral("0100000000000008011"), QStringLiteral("0"));
    insert(QStringLiteral("USERELEMENT"),
           {"leaid", "fiscalyear", "period", "ColCode", "elementCODES", "valueDATA"},
           {lea, 2002, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("CAF.NAME"),
            QStringLiteral("Caf\u00E9 \\x22Nord\\x22 O\\x27Hara")});
    // The forms' save stamps travel with the data they stamp.
    addElement(lea, QStringLiteral("2002"), QStringLiteral("BA"),
               QStringLiteral("RL.DATETIME.LAST.SAVED"), QStringLiteral("'06/12/2003 09:05:00 AM'"),
               QStringLiteral("A"));
    addElement(lea, QStringLiteral("2002"), QStringLiteral("BA"),
               QStringLiteral("01GL.DATETIME.LAST.SAVED"),
               QStringLiteral("'06/11/2003 04:30:00 PM'"), QStringLiteral("A"));
    addExplanation(lea, 2002, QStringLiteral("BA"), QStringLiteral("GL-NEG"), QStringLiteral("01"),
                   QStringLiteral("Said \"no\".\r\nThen yes."));
    addExplanation(lea, 2003, QStringLiteral("BB"), QStringLiteral("GL-POS"), QStringLiteral("01"),
                   QStringLiteral("EXPL"));
    // The longest texts the program stores: a form's cell of a preparer's
    // name, an explanation with its line breaks.
    insert(QStringLiteral("USERELEMENT"),
           {"leaid", "fiscalyear", "period", "ColCode", "elementCODES", "valueDATA"},
           {lea, 2002, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("01ENT.PREPARER"),
            QString(32767, u'p')});
    addExplanation(lea, 2002, QStringLiteral("BA"), QStringLiteral("GL-LONG"), QStringLiteral("01"),
                   QString(16000, u'e') + QStringLiteral("\r\n") + QString(16765, u'f'));
    addCheckLog(lea, 2002, QStringLiteral("BA"), QStringLiteral("GL-NEG"), QStringLiteral("01"),
                QStringLiteral("Two\r\nlines"));
    addCheckLog(lea, 2003, QStringLiteral("BB"), QStringLiteral("GL-POS"), QStringLiteral("01"),
                QVariant(QMetaType::fromType<QString>()));
    // The check log's ExpTransUse is a text, not an amount: it goes as stored.
    data->execute(QStringLiteral("update WEXO.TRCLOG set ExpTransUse = '010.50' where leaid = "
                                 "'12346' and fiscalyear = 2002"));
    data->execute(QStringLiteral("update WEXO.TRCLOG set ExpTransUse = '1,234' where leaid = "
                                 "'12346' and fiscalyear = 2003"));

    expectRoundTrip({"1212345.DAT", "1212346.DAT"}, true);
}

// A budget period's data sets make the trip too: the budget sample of LEA
// 12346 (imported as the "Other" file it is), budget and estimated actuals,
// with what the sample lacks: elements, an explanation and check log rows,
// which an official file carries for each data set.
TEST_P(RoundTripTest, BudgetPeriodDataSetsMakeTheTripToo)
{
    const QString period = QStringLiteral("BD1");
    setPeriod(period);
    importFile(*data, Samples + QStringLiteral("1212346.txt"), false);
    // The review's verdict is a file's to carry but no import's to take:
    // each import writes the data sets it touched not valid, as the import
    // of the sample did here. The save stamps travel.
    const QString lea = QStringLiteral("12346");
    addElement(lea, QStringLiteral("2003"), QStringLiteral("BB"), QStringLiteral("CAF.NAME"),
               QStringLiteral("'Budget \\x22draft\\x22'"), period);
    addExplanation(lea, 2003, QStringLiteral("BB"), QStringLiteral("GL-NEG"), QStringLiteral("01"),
                   QStringLiteral("Budget note.\r\nSecond line."), period);
    addCheckLog(lea, 2003, QStringLiteral("BB"), QStringLiteral("GL-NEG"), QStringLiteral("01"),
                QStringLiteral("Budget check"), period);
    addCheckLog(lea, 2002, QStringLiteral("BE"), QStringLiteral("GL-POS"), QStringLiteral("01"),
                QVariant(QMetaType::fromType<QString>()), period);
    data->execute(QStringLiteral("update WEXO.TRCLOG set ExpTransUse = ' 007 ' where leaid = "
                                 "'12346' and ColCode = 'BE'"));

    expectRoundTrip({"1212346.DAT"}, true);
}

// A line break of any text comes back from a file as it went out, official
// or other, into an empty database: an element's value as the form's
// editors store one (a contact typed over two lines), an explanation's and
// a check's message as CR LF. A text with a character the file's code page
// cannot hold keeps its LEA out of the file: nothing comes back in its place.
TEST_P(RoundTripTest, LineBreaksComeBackAndNoCharacterIsReplaced)
{
    const QString sent = QStringLiteral("12346"), refused = QStringLiteral("12347");
    const QString contact = QStringLiteral("Ann Lee\n12 Main St\nCaf\u00E9 \u2014 \u20AC5");
    const QString explanation =
        QStringLiteral("Caf\u00E9 costs 5% \u2014 approved\r\nby the board");
    const QString message = QStringLiteral("Negative\r\nbalance");
    for (const QString& lea : {sent, refused}) {
        addLine(lea, QStringLiteral("2002"), QStringLiteral("BA"),
                QStringLiteral("0100000000000008011"), QStringLiteral("100"));
        addCheckLog(lea, 2002, QStringLiteral("BA"), QStringLiteral("GL-NEG"), QStringLiteral("01"),
                    message);
        insert(QStringLiteral("USERELEMENT"),
               {"leaid", "fiscalyear", "period", "ColCode", "elementCODES", "valueDATA"},
               {lea, 2002, QStringLiteral("A"), QStringLiteral("BA"), QStringLiteral("CB.CONTACT"),
                contact});
    }
    addExplanation(sent, 2002, QStringLiteral("BA"), QStringLiteral("GL-NEG"), QStringLiteral("01"),
                   explanation);
    addExplanation(refused, 2002, QStringLiteral("BA"), QStringLiteral("GL-NEG"),
                   QStringLiteral("01"),
                   QStringLiteral("Caf\u00E9 costs \u2265 5% \u2014 approved \u2713 \U0001F600"));

    for (const bool official : {true, false}) {
        SCOPED_TRACE(official ? "official" : "other");
        QTemporaryDir folder;
        exportRefusing(folder.path(), {sent, refused}, official,
                       QStringLiteral("holds the characters \"\u2265\" (U+2265), \"\u2713\" "
                                      "(U+2713) and \"\U0001F600\" (U+1F600), which a "
                                      "submission file cannot carry"));
        const QMap<QString, QByteArray> written = files(folder.path());
        ASSERT_EQ(written.keys(), QStringList{"1212346.DAT"});
        EXPECT_FALSE(written.first().contains('?'));

        EntryDatabase empty(GetParam(), QStringLiteral("/LOCK"));
        empty.state.CurrentPeriod = data->state.CurrentPeriod;
        empty.state.CurrentWorkbookPath = templates.path();
        empty.setCommandLine(QStringLiteral("/LOCK"));
        importFile(empty, QDir(folder.path()).filePath(QStringLiteral("1212346.DAT")), official);
        const auto stored = [&empty](const char* column, const char* table,
                                     const char* condition = "") {
            return empty
                .value(
                    QStringLiteral("select %1 from WEXO.%2 where leaid = '12346' and "
                                   "fiscalyear = 2002 and ColCode = 'BA'%3")
                        .arg(QLatin1String(column), QLatin1String(table), QLatin1String(condition)))
                .toString();
        };
        EXPECT_EQ(stored("valueDATA", "USERELEMENT", " and elementCODES = 'CB.CONTACT'"), contact);
        EXPECT_EQ(stored("Explanation", "EXPLANATION"), explanation);
        EXPECT_EQ(stored("ErrorMessage", "TRCLOG"), message);
        EXPECT_EQ(empty
                      .value(QStringLiteral("select count(*) from WEXO.EXPLANATION where leaid "
                                            "= '12347'"))
                      .toInt(),
                  0);
    }
}

// What a user types into a form's cell or the explanations window comes
// back from a file as typed, byte for byte, into an empty database: stored
// as it was, and read by the forms and the window as typed. A text that the
// file or the store would give back as another (the file's own mark of a
// line break, a caret just before a line break, the store's escapes of the
// quotes) is refused where it is typed, naming what and why.
TEST_P(RoundTripTest, TypedTextsComeBackAsTypedOrAreRefused)
{
    const struct
    {
        QString typed;   // line breaks as the form's editors type them
        QString refused; // what a refusal names; empty when the text is taken
    } cases[] = {
        {QStringLiteral("x^^y"), QStringLiteral("\"^^\" (two carets)")},
        {QStringLiteral("Ends with caret^\nnext"),
         QStringLiteral("a caret (^) at the end of a line")},
        {QStringLiteral("^\n"), QStringLiteral("a caret (^) at the end of a line")},
        {QStringLiteral("C:\\x27path"), QStringLiteral("\"\\x27\"")},
        {QStringLiteral("say \\x22hi\\x22"), QStringLiteral("\"\\x22\"")},
        {QStringLiteral("2^3 = 8, ^ alone"), QString()},
        {QStringLiteral("Line one\n^caret after a break\nends^"), QString()},
        {QStringLiteral("It's \"quoted\", C:\\path \\x2 7"), QString()},
        {QStringLiteral("Caf\u00E9 \u2014 \u20AC5 \u201Cok\u201D non\u00A0breaking"), QString()},
        {QStringLiteral("two\n\nbreaks"), QString()},
    };
    const QString lea = QStringLiteral("12346");
    const QString year = QStringLiteral("2002"), colCode = QStringLiteral("BA"),
                  period = QStringLiteral("A");
    addLine(lea, year, colCode, QStringLiteral("0100000000000008011"), QStringLiteral("100"));
    // An explanation's line breaks are stored as CR LF, as the window
    // stores them and the import restores them.
    const auto explanationOf = [](QString typed) {
        return typed.replace(u'\n', QStringLiteral("\r\n"));
    };
    QStringList taken;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.typed.toStdString());
        for (const auto& [holder, text] :
             {std::pair{QStringLiteral("A cell"), c.typed},
              std::pair{QStringLiteral("An explanation"), explanationOf(c.typed)}}) {
            const auto refusal = wexo::ui::StoredTextRefusal::of(holder, text);
            if (c.refused.isEmpty())
                EXPECT_FALSE(refusal.refused()) << refusal.reason.toStdString();
            else
                EXPECT_TRUE(
                    refusal.reason.startsWith(holder + QStringLiteral(" cannot hold ") + c.refused))
                    << refusal.reason.toStdString();
        }
        if (!c.refused.isEmpty())
            continue;
        // Written as a form's save and the window's save write them.
        const QString n = QString::number(i);
        ASSERT_EQ(data->db->PutUserElement(year, colCode, QStringLiteral("CB.NOTE.") + n, c.typed,
                                           lea, period),
                  0);
        ASSERT_EQ(data->db->PutExplanation(year, colCode, QStringLiteral("TYPED-") + n,
                                           QStringLiteral("01"), QString(), QString(),
                                           explanationOf(c.typed), lea, period),
                  0);
        taken << n;
    }

    QTemporaryDir folder;
    {
        const auto run = makeRun(*data, folder.path(), false);
        select({lea});
        ScopedDialogScript dialogs;
        exportConfirmed(*run, dialogs);
    }
    EntryDatabase empty(GetParam(), QStringLiteral("/LOCK"));
    empty.state.CurrentPeriod = period;
    empty.state.CurrentWorkbookPath = templates.path();
    empty.setCommandLine(QStringLiteral("/LOCK"));
    importFile(empty, QDir(folder.path()).filePath(QStringLiteral("1212346.DAT")), false);
    for (const QString& n : taken) {
        const QString typed = cases[n.toInt()].typed;
        SCOPED_TRACE(typed.toStdString());
        for (const EntryDatabase* program : {data.get(), &empty}) {
            EXPECT_EQ(program->db->GetUserElement(year, colCode,
                                                  wexo::Equal(QStringLiteral("CB.NOTE.") + n),
                                                  wexo::Equal(lea), wexo::Equal(period)),
                      typed);
            // The window shows the explanation with its quotes unescaped.
            EXPECT_EQ(wexo::WexodBU::QuoteUnEscape(
                          program
                              ->value(QStringLiteral("select Explanation from WEXO.EXPLANATION "
                                                     "where leaid = '12346' and TRCID = '%1'")
                                          .arg(QStringLiteral("TYPED-") + n))
                              .toString()),
                      explanationOf(typed));
        }
    }
    // Stored as they were, byte for byte.
    const auto rows = [](const EntryDatabase& program) {
        QStringList typed;
        for (const QString& row : tableRows(program))
            if (row.startsWith(QStringLiteral("12346|")) &&
                (row.contains(QStringLiteral("|CB.NOTE.")) ||
                 row.contains(QStringLiteral("|TYPED-"))))
                typed << row;
        return typed;
    };
    EXPECT_EQ(rows(empty).size(), 2 * taken.size());
    EXPECT_EQ(rows(empty).join(u'\n').toStdString(), rows(*data).join(u'\n').toStdString());
}

// A number every door takes (a run of 1,000 digits, an exponent of three
// digits, texts around them) comes back from the file as it was stored by a
// form's EXECUTE and its save. A value holding a longer number, stored as an
// earlier version stored one, keeps its LEA out of the file, naming the
// element: the import would refuse the whole file.
TEST_P(RoundTripTest, NumbersEveryDoorTakesComeBackAndNoLongerOneLeaves)
{
    const QString sent = QStringLiteral("12346"), refused = QStringLiteral("12347");
    const QString year = QStringLiteral("2002"), colCode = QStringLiteral("BA"),
                  period = QStringLiteral("A");
    for (const QString& lea : {sent, refused})
        addLine(lea, year, colCode, QStringLiteral("0100000000000008011"), QStringLiteral("100"));
    const QString values[] = {QString(1000, u'9'), QStringLiteral("1.5e999"),
                              QStringLiteral(" -0.0325675 "),
                              QStringLiteral("E12345 and 1 e1000 and 3.25E-999"),
                              QStringLiteral("Budget 2003-04: 1,234,567.89")};
    for (int i = 0; i < int(std::size(values)); ++i)
        ASSERT_EQ(data->db->PutUserElement(year, colCode, QStringLiteral("N.SAVED.%1").arg(i),
                                           values[i], sent, period),
                  0);
    data->state.CurrentLEA = sent;
    saveExecute(QStringLiteral("insert into {DBOwner}USERELEMENT (leaid, fiscalyear, period, "
                               "ColCode, elementCODES, valueDATA) values ('12346', 2002, 'A', "
                               "'BA', 'N.EXECUTED', 'Total %1' || '9')")
                    .arg(QString(999, u'9')));
    if (GetParam() == EntryDatabase::Engine::PostgreSQL)
        data->database.execute(
            data->sql(QStringLiteral("alter table WEXO.USERELEMENT drop constraint %1")
                          .arg(wexo::db::ElementNumberBound::ConstraintName())));
    insert(QStringLiteral("USERELEMENT"),
           {"leaid", "fiscalyear", "period", "ColCode", "elementCODES", "valueDATA"},
           {refused, 2002, period, colCode, QStringLiteral("N.PAST"),
            QStringLiteral("Total ") + QString(1001, u'9')});

    QTemporaryDir folder;
    exportRefusing(folder.path(), {sent, refused}, false,
                   QStringLiteral("The value of element \"N.PAST\" of 2002/03 Unaudited Actuals "
                                  "holds 1,001 digits and points in a row, and a number an "
                                  "element value holds has at most 1,000. LEA 12-12347 is not "
                                  "exported: change the value and export again."));
    const QMap<QString, QByteArray> written = files(folder.path());
    ASSERT_EQ(written.keys(), QStringList{"1212346.DAT"});

    EntryDatabase empty(GetParam(), QStringLiteral("/LOCK"));
    empty.state.CurrentPeriod = period;
    empty.state.CurrentWorkbookPath = templates.path();
    empty.setCommandLine(QStringLiteral("/LOCK"));
    importFile(empty, QDir(folder.path()).filePath(QStringLiteral("1212346.DAT")), false);
    const auto numbers = [](const EntryDatabase& program) {
        QStringList rows;
        for (const QString& row : tableRows(program))
            if (row.startsWith(QStringLiteral("12346|")) && row.contains(QStringLiteral("|N.")))
                rows << row;
        return rows;
    };
    EXPECT_EQ(numbers(empty).size(), int(std::size(values)) + 1);
    EXPECT_EQ(numbers(empty).join(u'\n').toStdString(), numbers(*data).join(u'\n').toStdString());
    EXPECT_EQ(empty.db->GetUserElement(year, colCode, wexo::Equal(QStringLiteral("N.EXECUTED")),
                                       wexo::Equal(sent), wexo::Equal(period)),
              QStringLiteral("Total ") + QString(1000, u'9'));
}

EXPORT_ENGINES(RoundTripTest);

// On a shared PostgreSQL server a login that holds nothing but the program's
// role of the database does the work.
TEST_P(RoundTripTest, ALoginWithOnlyTheProgramsRoleDoesTheWork)
{
    if (GetParam() != EntryDatabase::Engine::PostgreSQL)
        GTEST_SKIP() << "logins and roles are the PostgreSQL server's";
    const auto admin = data->database.connection();
    const ScratchLogin login(admin, QStringLiteral("wexo_second"));
    ASSERT_TRUE(wexo::schema::DatabaseCreator::GrantProgramRole(*admin, login.name))
        << admin->Errors().value(0).description.toStdString();
    doTheWorkAs(login);
}

// A database the last version set up, whose program's role held the roles
// that own the guard's functions and every right on every table: after
// --roles (run by the owner, which may create roles here) an officer's login
// granted the program's role then still does all of the work, with only the
// new rights.
TEST_P(RoundTripTest, AnOfficerOfTheLastVersionsDatabaseDoesTheWorkAfterRoles)
{
    if (GetParam() != EntryDatabase::Engine::PostgreSQL)
        GTEST_SKIP() << "logins and roles are the PostgreSQL server's";
    const auto admin = data->database.connection();
    const ScratchLogin login(admin, QStringLiteral("wexo_upgraded"));
    ASSERT_TRUE(wexo::schema::DatabaseCreator::GrantProgramRole(*admin, login.name))
        << admin->Errors().value(0).description.toStdString();
    const std::optional<wexo::db::GuardRoles> roles = wexo::db::GuardRoles::of(*admin);
    ASSERT_TRUE(roles);
    for (const QString& statement :
         {QStringLiteral("REVOKE EXECUTE ON FUNCTION %1(text, boolean, bigint, text), %2(text, "
                         "text) FROM %3")
              .arg(roles->readFunction(), roles->writeFunction(), roles->program),
          QStringLiteral("GRANT %1, %2 TO %3").arg(roles->reader, roles->writer, roles->program),
          QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2")
              .arg(roles->schema, roles->program)})
        ASSERT_TRUE(admin->Execute(statement))
            << admin->Errors().value(0).description.toStdString();
    wexo::schema::SchemaOptions options;
    options.ownerPrefix = data->database.owner();
    const auto step = wexo::schema::DatabaseCreator::AddGuardRoles(*admin, options);
    ASSERT_TRUE(step) << admin->Errors().value(0).description.toStdString();
    EXPECT_EQ(*step, wexo::schema::DatabaseCreator::GuardStep::Done);
    doTheWorkAs(login);
}

// A login given only the two roles that template statements run under (what
// an older set-up granted) cannot import: the import's error box names the
// login, the data source and the grant of the program's role it lacks, as a
// command that runs as printed.
TEST_P(RoundTripTest, ALoginWithOnlyTheGuardRolesIsToldWhatItLacks)
{
    if (GetParam() != EntryDatabase::Engine::PostgreSQL)
        GTEST_SKIP() << "logins and roles are the PostgreSQL server's";
    const auto admin = data->database.connection();
    const ScratchLogin login(admin, QStringLiteral("wexo_guarded"));
    const std::optional<wexo::db::GuardRoles> roles = wexo::db::GuardRoles::of(*admin);
    ASSERT_TRUE(roles);
    ASSERT_TRUE(admin->Execute(
        QStringLiteral("GRANT %1, %2 TO %3").arg(roles->reader, roles->writer, login.name)));
    ASSERT_TRUE(workAs(login));

    auto scripted = std::make_unique<wexo::ui::ScriptedDialogService>();
    const wexo::ui::ScriptedDialogService& boxes = *scripted;
    auto previous = wexo::ui::DialogService::install(std::move(scripted));
    data->vars->setAppVersion(QStringLiteral("1.0.0"));
    wexo::WexoUImp engine;
    QObject::connect(&engine, &wexo::WexoUImp::ControlStatusChange,
                     [&engine] { engine.setControlStatus(QStringLiteral("PROCEED")); });
    engine.BeginImport(data->dbu, data->vars, data->utilities,
                       Samples + QStringLiteral("1212347.txt"), false, true, true, {}, nullptr);
    const QString fix = wexo::db::CreateDbCommand::line(
        qEnvironmentVariable("WEXO_TEST_PG_DSN"), qEnvironmentVariable("WEXO_TEST_PG_USER"),
        data->database.owner(), {QStringLiteral("--grant"), login.name});
    const QList<wexo::ui::ShownDialog> shown = boxes.shown();
    wexo::ui::DialogService::install(std::move(previous));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const wexo::ui::ShownDialog& box) {
        return box.text.contains(QStringLiteral("permission denied")) && box.text.contains(fix);
    })) << shown.first().text.toStdString();
}

} // namespace
