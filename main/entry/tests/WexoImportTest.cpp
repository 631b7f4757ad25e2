/*
 * Tests the WexoImport window by giving it, through its engine factory, a FakeEngine whose answers
 * each test shapes, plus one run through WexoUImpEngine on a sample file. open() installs a
 * factory that creates the fake, keeps a raw pointer to it in engine and applies configure, so
 * tests set configure before open(). The fake sets ControlStatus to "WAIT-AFTER PRESCAN" and emits
 * ControlStatusChange, and whatever the window has written back by the time the emit returns is
 * recorded as its answer. Tests check that answer, the IMPORT.LOCKED rows seen at that moment and
 * afterwards, the log text, and the six buttons' enabled states as a 0/1 string.
 */
#include "main/entry/WexoImport.h"

#include "EntryDatabase.h"
#include "main/entry/WexoUImpEngine.h"
#include "platform/base/RuntimeError.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace wexo;
using wexo::entry::ImportEngine;
using wexo::entry::WexoImport;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// Packed data-set keys: LEA 8, fiscal year 4, period 4, column code 4.
QString packed(const char* lea, const char* year, const char* period, const char* colCode)
{
    // leftJustified pads without truncating, so packed("12345", "2003", "BS1", "BB") gives "12345
    // 2003BS1 BB  ", which is 20 characters.
    return QString::fromLatin1(lea).leftJustified(8) + QString::fromLatin1(year).leftJustified(4) +
           QString::fromLatin1(period).leftJustified(4) +
           QString::fromLatin1(colCode).leftJustified(4);
}

// An engine that runs the handshake the way the real one does, without
// reading a file: a status text, the handshake, then (unless told to stop)
// one more status text. What each file saw is recorded.
class FakeEngine : public ImportEngine
{
public:
    // One Call is recorded per BeginImport. answer stays empty when the file stops or throws
    // before the handshake, and lockRowsAtAnswer stays 0 unless lockRows is set.
    struct Call
    {
        QString file;
        bool official, deleteAll, autoRun;
        Options options;
        QString answer;
        int lockRowsAtAnswer = 0;
    };

    std::optional<QStringList> BeginImport(std::shared_ptr<WexodBU>, std::shared_ptr<WexoVars>,
                                           std::shared_ptr<WexoUtilities>, const QString& fileName,
                                           bool official, bool deleteAll, bool autoRun,
                                           const Options& options, QObject*) override
    {
        // The call is recorded before anything can throw, so failed files are counted in calls
        // too.
        calls.append({fileName, official, deleteAll, autoRun, options, QString()});
        m_progress = 40;
        m_status = QStringLiteral("Prescanning");
        m_texts << QStringLiteral("Prescanning from: ") + fileName + QStringLiteral("\r\n");
        emit StatusChange();
        // The argument is the number of calls so far, so the first file is 1. Because it runs
        // before the STOP check, a Stop clicked here ends this very file.
        if (duringRun)
            duringRun(int(calls.size()));
        // Throwing here leaves the handshake untried, so no lock can have been taken.
        if (throwNumber)
            throw RuntimeError(throwNumber, QStringLiteral("File not found"),
                               QStringLiteral("fake"));
        // A STOP set before the handshake, for example by a Stop click in duringRun, ends the file
        // without an answer.
        if (m_stop == QLatin1String("STOP"))
            return std::nullopt;
        m_control = QStringLiteral("WAIT-AFTER PRESCAN");
        emit ControlStatusChange();
        // The answer is read right after the emit, so the window has to reply within the signal
        // call itself.
        calls.last().answer = m_control;
        // Counts the locks while the window has answered but has not yet released them.
        if (lockRows)
            calls.last().lockRowsAtAnswer = lockRows();
        // Throws after the locks were taken, to check that an error still releases them.
        if (throwAfterHandshake)
            throw RuntimeError(throwAfterHandshake, QStringLiteral("Overflow"),
                               QStringLiteral("fake"));
        m_texts << QStringLiteral("done\r\n");
        emit StatusChange();
        return QStringList{};
    }

    QStringList GetStatusData(int n) const override
    {
        // Throwing here happens during the handshake, because the window reads the status data
        // while it is forming its answer, and the test expects a STOP answer as a result.
        if (throwInStatusData)
            throw RuntimeError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("fake"));
        // QMap::value returns an empty list for any group number that is not set.
        return statusData.value(n);
    }
    // Hands out the queued texts one per call in order, and an empty string once the queue is
    // empty.
    QString getText() override { return m_texts.isEmpty() ? QString() : m_texts.takeFirst(); }
    QStringList getData() override { return {}; }
    int Progress() const override { return m_progress; }
    QString pStatus() const override { return m_status; }
    QString StopSTatus() const override { return m_stop; }
    void setStopSTatus(const QString& value) override { m_stop = value; }
    QString ControlStatus() const override { return m_control; }
    void setControlStatus(const QString& value) override { m_control = value; }

    QMap<int, QStringList> statusData;
    std::function<void(int file)> duringRun;
    std::function<int()> lockRows;
    int throwNumber = 0;
    int throwAfterHandshake = 0;
    bool throwInStatusData = false;
    QList<Call> calls;

private:
    int m_progress = 0;
    QString m_status;
    QString m_stop;
    QString m_control;
    QStringList m_texts;
};

TEST(WexoImportFilesTest, AFileNameTextNamesOneFileOrAFolderAndItsFiles)
{
    // Twelve names go into one text to show that nothing caps the number of files.
    QStringList many{QStringLiteral("/in")};
    QStringList expected;
    for (int i = 1; i <= 12; ++i) {
        many << QStringLiteral("f%1.txt").arg(i);
        expected << QStringLiteral("/in/f%1.txt").arg(i);
    }
    const struct
    {
        QString text;
        QStringList files;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("/data/one.txt"), {QStringLiteral("/data/one.txt")}},
        {QStringLiteral("/data;a.dat;b.txt"),
         {QStringLiteral("/data/a.dat"), QStringLiteral("/data/b.txt")}},
        {QStringLiteral("/data;;a.dat;"), {QStringLiteral("/data/a.dat")}},
        {QStringLiteral(";;"), {}},
        {many.join(u';'), expected}, // no limit on the number of files
    };
    // The first item of a semicolon list is the folder and each later non-empty item is a file in
    // it, so "/data;;a.dat;" gives "/data/a.dat". A text without a semicolon is one file, and
    // empty input or separators only give no files.
    for (const auto& c : cases)
        EXPECT_EQ(WexoImport::fileList(c.text), c.files) << c.text.toStdString();
}

class WexoImportTest : public ::testing::TestWithParam<EntryDatabase::Engine>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE();
        data = std::make_unique<EntryDatabase>(GetParam(), QStringLiteral("/LOCK /IMPAUTO"));
    }

    void open()
    {
        auto context = data->context();
        // Counts openings of the review, so tests can tell whether Close-and-review reached it.
        context.openReview = [this] { ++reviewsOpened; };
        // The window owns the engine and engine only points at it. The error test changes this
        // same engine between clicks, so one window keeps one engine across its runs.
        window = std::make_unique<WexoImport>(context, [this] {
            auto fake = std::make_unique<FakeEngine>();
            engine = fake.get();
            configure(*engine);
            return fake;
        });
    }

    template <class T> T* child(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    QString log() const { return child<QTextEdit>("Text1")->toPlainText(); }

    // Which of Browse, Import, Stop, Print, Close and Close-and-review are on.
    QString buttons() const
    {
        // The characters follow the order Browse, Import, Stop, Print, Close, Close-and-review, so
        // "100011" means Browse and both Close buttons are on.
        QString state;
        for (const char* name :
             {"cmdBrowse", "cmdImport", "cmdStop", "cmdPrint", "cmdClose", "cmdCloseTRC"})
            state += button(name)->isEnabled() ? u'1' : u'0';
        return state;
    }

    int importLocks() const
    {
        return data
            ->value(QStringLiteral("select count(*) from WEXO.USERELEMENT where "
                                   "elementCODES = 'IMPORT.LOCKED'"))
            .toInt();
    }

    void run(const QString& fileNames)
    {
        // The click runs the whole import before it returns, because the tests check its results
        // on the very next line.
        child<QLineEdit>("txtInputFileName")->setText(fileNames);
        button("cmdImport")->click();
    }

    std::unique_ptr<EntryDatabase> data;
    std::unique_ptr<WexoImport> window;
    FakeEngine* engine = nullptr;
    std::function<void(FakeEngine&)> configure = [](FakeEngine&) {};
    int reviewsOpened = 0;
    QString runningButtons;
};

TEST_P(WexoImportTest, OptionsNeverDeleteOnlyTheImportedFormsOfAnOfficialImport)
{
    open();
    auto* official = child<QRadioButton>("optOfficial");
    auto* other = child<QRadioButton>("optOther");
    auto* only = child<QRadioButton>("optDeleteFundsImported");
    auto* all = child<QRadioButton>("optDeleteAll");
    EXPECT_TRUE(other->isChecked());
    EXPECT_TRUE(only->isChecked());
    // Official forces Delete-all and disables the delete-only choice.
    official->click();
    EXPECT_TRUE(all->isChecked());
    EXPECT_FALSE(only->isEnabled());
    other->click();
    EXPECT_TRUE(only->isEnabled());
    EXPECT_TRUE(only->isChecked());
    // Going back to Other reselects delete-only even after Delete-all was clicked.
    all->click();
    official->click();
    other->click();
    EXPECT_TRUE(only->isChecked());

    // A window opened with current period "I2" has the Official choice disabled.
    data->state.CurrentPeriod = QStringLiteral("I2");
    open();
    EXPECT_FALSE(child<QRadioButton>("optOfficial")->isEnabled());
}

TEST_P(WexoImportTest, TheHandshakeLocksEachDataSetOnceAndReleasesAfterTheFile)
{
    const QString budget = packed("12345", "2003", "BS1", "BB");
    const QString actuals = packed("12345", "2002", "BS1", "BE");
    // Groups 1, 3 and 5 name the budget key three times and the actuals key three times, with
    // varied suffixes, yet only two distinct data sets, so exactly two locks must exist at the
    // answer.
    configure = [&](FakeEngine& fake) {
        fake.statusData = {{1, {budget + QStringLiteral("01"), budget + QStringLiteral("11")}},
                           {3, {budget + QStringLiteral("CEFB"), actuals + QStringLiteral("CEFB")}},
                           {5, {actuals}}};
        fake.lockRows = [this] { return importLocks(); };
    };
    open();
    EXPECT_EQ(buttons(), QStringLiteral("100011")); // opened
    run(QStringLiteral("/data/gl.txt"));
    ASSERT_EQ(engine->calls.size(), 1);
    const FakeEngine::Call& call = engine->calls.first();
    EXPECT_EQ(call.answer, QStringLiteral("PROCEED"));
    EXPECT_EQ(call.lockRowsAtAnswer, 2);
    // The defaults, Other and delete-only, are passed as official false and deleteAll false.
    EXPECT_FALSE(call.official);
    EXPECT_FALSE(call.deleteAll);
    EXPECT_EQ(call.options.value(QStringLiteral("LOCK")), QStringLiteral("LOCKYES"));
    EXPECT_EQ(call.options.value(QStringLiteral("DATA")), QStringLiteral("TRANSFERDATANO"));
    EXPECT_EQ(call.options.value(QStringLiteral("WEXODB")), QStringLiteral("USEWEXODBYES"));
    EXPECT_EQ(call.options.value(QStringLiteral("DLLVERSIONS")), QStringLiteral("NO"));
    // The locks of the file are gone once the run ends.
    EXPECT_EQ(importLocks(), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("Prescanning from: /data/gl.txt")));
    EXPECT_EQ(child<QLabel>("lblStatusBar")->text(), QStringLiteral("Prescanning"));
    EXPECT_EQ(buttons(), QStringLiteral("110111")); // run ended
}

TEST_P(WexoImportTest, AnyLockOnADataSetStopsTheFileWithTheLogText)
{
    // Locks the 2002 BS1 BE data set, which matches the key in group 4.
    data->addElement(QStringLiteral("2002"), QStringLiteral("BS1"), QStringLiteral("BE"),
                     QStringLiteral("USERDATA.LOCKED"), QStringLiteral("tester : 12/12/2026"));
    configure = [](FakeEngine& fake) {
        fake.statusData = {{1, {packed("12345", "2003", "BS1", "BB")}},
                           {4, {packed("12345", "2002", "BS1", "BE")}}};
    };
    open();
    {
        // The box names the lock and its holder, and the same text goes into the log while the
        // engine is answered STOP.
        ScopedDialogScript dialogs;
        dialogs->expectMessage(QStringLiteral("Data Locked"),
                               TextMatch::contains("USERDATA.LOCKED by tester"));
        run(QStringLiteral("/data/a.txt"));
    }
    EXPECT_EQ(engine->calls.first().answer, QStringLiteral("STOP"));
    EXPECT_TRUE(log().contains(QStringLiteral("Data Locked\n\nUSERDATA.LOCKED by tester")))
        << log().toStdString();
    EXPECT_EQ(importLocks(), 0);

    // An automatic run logs the conflict without a box.
    child<QCheckBox>("ChkAutoRun")->setChecked(true);
    // No box is scripted here, so the automatic run has to finish without showing one.
    ScopedDialogScript none;
    button("cmdImport")->click();
    EXPECT_EQ(engine->calls.last().answer, QStringLiteral("STOP"));
    EXPECT_TRUE(engine->calls.last().autoRun);
}

TEST_P(WexoImportTest, StopDuringTheSecondOfThreeFilesEndsTheRun)
{
    configure = [this](FakeEngine& fake) {
        fake.statusData = {{1, {packed("12345", "2003", "BS1", "BB")}}};
        // Records the buttons during each file and clicks Stop in the second one, so the second
        // file ends before its handshake and the third never starts.
        fake.duringRun = [this](int file) {
            runningButtons = buttons();
            if (file == 2)
                button("cmdStop")->click();
        };
    };
    open();
    run(QStringLiteral("/in;1.txt;2.txt;3.txt"));
    ASSERT_EQ(engine->calls.size(), 2);
    EXPECT_EQ(engine->calls[0].answer, QStringLiteral("PROCEED"));
    // A stopped run resets the progress bar and shows "Stopped".
    EXPECT_EQ(child<QProgressBar>("ProgressBar1")->value(), 0);
    EXPECT_EQ(child<QLabel>("lblStatusBar")->text(), QStringLiteral("Stopped"));
    EXPECT_EQ(importLocks(), 0);
    // While a file runs, Stop is the only button that is on.
    EXPECT_EQ(runningButtons, QStringLiteral("001000"));
    EXPECT_EQ(buttons(), QStringLiteral("110111"));
}

TEST_P(WexoImportTest, ErrorsEndTheRunWithTheirTextAndReleaseTheLocks)
{
    configure = [](FakeEngine& fake) {
        fake.statusData = {{1, {packed("12345", "2003", "BS1", "BB")}}};
        // The first file fails before its handshake, and the run does not go on to the next file.
        fake.throwNumber = 53;
    };
    open();
    run(QStringLiteral("/in;gone.txt;next.txt"));
    EXPECT_EQ(engine->calls.size(), 1);
    // The log names the whole text of the file name field, not just the file that failed.
    EXPECT_TRUE(
        log().endsWith(QStringLiteral("Could not open Import filename: /in;gone.txt;next.txt\n")))
        << log().toStdString();
    EXPECT_EQ(buttons(), QStringLiteral("110111"));

    // An error after the locks were taken still releases them.
    engine->throwNumber = 0;
    // The file with one data set fails after its handshake, with one lock taken, which the run
    // still releases.
    engine->throwAfterHandshake = 6;
    engine->lockRows = [this] { return importLocks(); };
    button("cmdImport")->click();
    EXPECT_EQ(engine->calls.last().answer, QStringLiteral("PROCEED"));
    EXPECT_EQ(engine->calls.last().lockRowsAtAnswer, 1);
    EXPECT_TRUE(log().contains(QStringLiteral("unknown error\nError #6")));
    EXPECT_EQ(importLocks(), 0);
    EXPECT_EQ(buttons(), QStringLiteral("110111"));

    // An error inside the handshake never lets the engine write.
    engine->throwAfterHandshake = 0;
    // A failure while reading status data turns the answer into STOP.
    engine->throwInStatusData = true;
    button("cmdImport")->click();
    EXPECT_EQ(engine->calls.last().answer, QStringLiteral("STOP"));
    EXPECT_EQ(importLocks(), 0);
}

TEST_P(WexoImportTest, BrowseNamesTheFolderAndEveryChosenFile)
{
    open();
    ScopedDialogScript dialogs;
    // The open-file dialog answers with three paths separated by newlines, and the field joins the
    // folder and the bare names with ';'.
    dialogs->expectOpenFile(QStringLiteral("Import"))
        .answer(QStringLiteral("/in/a.txt\n/in/b.dat\n/in/c.txt"));
    button("cmdBrowse")->click();
    EXPECT_EQ(child<QLineEdit>("txtInputFileName")->text(),
              QStringLiteral("/in;a.txt;b.dat;c.txt"));
    EXPECT_EQ(window->FileList(), (QStringList{"/in/a.txt", "/in/b.dat", "/in/c.txt"}));
    // Print stays off until there is a log to print.
    EXPECT_EQ(buttons(), QStringLiteral("110011")); // Print waits for a log
}

TEST_P(WexoImportTest, ClosingDuringARunStopsItFirst)
{
    configure = [this](FakeEngine& fake) {
        // Trying to close during the first file is refused, but it stops the run, so the second
        // file never starts.
        fake.duringRun = [this](int) { EXPECT_FALSE(window->close()); };
    };
    open();
    window->show();
    run(QStringLiteral("/in;1.txt;2.txt"));
    EXPECT_EQ(engine->calls.size(), 1);
    EXPECT_TRUE(window->isVisible());
    // Once the run is over, closing works.
    EXPECT_TRUE(window->close());
}

TEST_P(WexoImportTest, PrintsTheLogOrItsSelection)
{
    open();
    window->MessageOutput(QStringLiteral("first line\r\nsecond line\r\n"));
    run(QStringLiteral("/data/a.txt")); // a run enables Print
    QTemporaryDir folder;
    // Prints through a scripted print dialog to a PDF and reads the text back with pdftotext,
    // which must be on the path.
    const auto printed = [&](const QString& name) {
        const QString pdf = folder.filePath(name);
        ScopedDialogScript dialogs;
        dialogs->expectPrint().printToPdf(pdf);
        window->PrintMe();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        text.waitForFinished();
        return QString::fromUtf8(text.readAllStandardOutput());
    };
    EXPECT_TRUE(printed(QStringLiteral("all.pdf")).contains(QStringLiteral("second line")));

    auto* log = child<QTextEdit>("Text1");
    QTextCursor cursor = log->textCursor();
    // The selection runs from the start to the end of the first line, so only that line must be
    // printed.
    cursor.setPosition(0);
    cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    log->setTextCursor(cursor);
    const QString selection = printed(QStringLiteral("selection.pdf"));
    EXPECT_TRUE(selection.contains(QStringLiteral("rst line"))) << selection.toStdString();
    EXPECT_FALSE(selection.contains(QStringLiteral("second line")));
}

TEST_P(WexoImportTest, CloseAndGoToTheReviewOpensItAfterTheWindowClosed)
{
    open();
    window->show();
    // A plain Close does not open the review.
    button("cmdClose")->click();
    EXPECT_EQ(reviewsOpened, 0);
    open();
    window->show();
    // Close-and-review hides the window and opens the review exactly once.
    button("cmdCloseTRC")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(reviewsOpened, 1);
}

TEST_P(WexoImportTest, ImportsASampleFileThroughTheEngine)
{
    data->state.CurrentPeriod = QStringLiteral("A");
    data->setCommandLine(QStringLiteral("/LOCK"));
    auto context = data->context();
    // Copies the test's state into the engine's variables with "/LOCK", so the engine works on
    // 12345's actuals of period A.
    context.copyStateIntoVars = [this](WexoVars& vars) {
        vars.setCurrentLEA(data->state.CurrentLEA);
        vars.setCurrentPeriod(data->state.CurrentPeriod);
        vars.setBudgetFY(data->state.BudgetFY);
        vars.setActualsFY(data->state.ActualsFY);
        vars.setInterimFY(data->state.InterimFY);
        vars.setDBOwner(data->state.DBOwner);
        vars.setCurrentUser(data->state.CurrentUser);
        vars.setCommandLine(QStringLiteral("/LOCK"));
    };
    window = std::make_unique<WexoImport>(
        context, [] { return std::make_unique<wexo::entry::WexoUImpEngine>(); });
    ScopedDialogScript dialogs;
    run(QStringLiteral(WEXO_SAMPLES "/import/1212345.txt"));
    // Seven ledger lines, one of them a zero amount the engine skips (the
    // recalculations' own rows, flag "C", left out).
    EXPECT_EQ(data->value(QStringLiteral("select count(*) from WEXO.USERGL where leaid = '12345' "
                                         "and fiscalyear = 2002 and period = 'A' and ColCode = "
                                         "'BA' and importflag <> 'C'"))
                  .toInt(),
              6)
        << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Import Completed")));
    EXPECT_EQ(importLocks(), 0);
    // Browse, Import, Print and Close are on afterwards, and Close-and-review is off.
    EXPECT_EQ(buttons(), QStringLiteral("110110"));
}

ENTRY_ENGINES(WexoImportTest);

} // namespace
