/*
 * Drives UpdateDB::BeginUpdate end to end on each database engine. Each test writes update text
 * files into a temporary folder, scripts the message boxes the run must show, starts the run, and
 * then checks the VALIDATION rows, the status window's log and progress, and the return value.
 * SetUp logs the update object into the test database and gives it a clock that moves on one
 * second per reading, calling onClock first, so log times are fixed and a test can act partway
 * through a run. The status window is gone once begin returns, so anything read from it is
 * captured in a box's then callback or in a queued call.
 */
#include "UpdateTestDatabase.h"
#include "platform/ui/ScopedDialogScript.h"
#include "update/UpdateDB.h"
#include "update/frmStatus.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace wexo;
using namespace wexo::update;
using namespace wexo::update::test;
using ui::Buttons;
using ui::Icon;
using ui::ScopedDialogScript;
using ui::TextMatch;

namespace {

// The status window of the run going on, or null.
frmStatus* status()
{
    // Returns the first top-level frmStatus found; after a run has ended there should be none,
    // which several tests check.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<frmStatus*>(widget))
            return window;
    }
    return nullptr;
}

void pressCancel()
{
    // Fails the calling test, without clicking, when no run is showing its window.
    frmStatus* window = status();
    ASSERT_TRUE(window);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
}

// Runs action at the run's first yield, while its status window is up.
void atFirstYield(std::function<void()> action)
{
    // A queued call waits for the event loop; begin() starts none itself, so the action first runs
    // when the run processes events with its window already shown.
    QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

// A code-name line: the code, the name at position 5 and the three flags at
// positions 85 to 87.
QString nameLine(const QString& code, const QString& name, const QString& flags)
{
    // Pads the code to 4 and the name to 80 characters, so the flags land at 0-based indexes 84 to
    // 86; a name longer than 80 pushes them later, and a longer name or code runs into the flags.
    return code.leftJustified(4) + name.leftJustified(80) + flags;
}

class UpdateRunTest : public UpdateTest
{
protected:
    void SetUp() override
    {
        // The base SetUp leaves database null and marks the test skipped when the engine is not
        // available; the early return below keeps the rest from dereferencing it.
        UpdateTest::SetUp();
        if (!database)
            return;
        ASSERT_TRUE(folder.isValid());
        // The run opens its own connection by data source name, so it needs the same user and
        // password as the test's connection.
        database->login(update);
        // Each reading of the clock is one second after the last.
        update.setClock([this] {
            if (onClock)
                onClock();
            // Calls onClock before reading the time, so a test can press Cancel at a known point.
            // ticks is read, then incremented: the first reading is the start time and the fourth
            // is three seconds later.
            return QDateTime(QDate(2026, 12, 11), QTime(15, 42, 5)).addSecs(ticks++);
        });
    }

    void write(const QString& name, const QStringList& lines) const
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each line ends in CR LF, including the last, and the text is written as Latin-1.
        file.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }

    int begin(const QString& fiscalYear = QStringLiteral("2003"))
    {
        // BeginUpdate returns 0 for a completed run and -1 for a cancelled, refused or unstartable
        // one, as the tests below expect. The default budget year 2003 is the one the year fields
        // in the test files are measured against.
        return update.BeginUpdate(folder.path(), database->dataSourceIn(), fiscalYear);
    }

    // The "Completed" box, which says what the run did, and what the status
    // window shows when it comes.
    void expectCompleted(ScopedDialogScript& dialogs)
    {
        dialogs->expectMessage("Completed", "The validation table has been updated.")
            .buttons(Buttons::Ok)
            .icon(Icon::None)
            .then([this] {
                // The box comes before the window closes, so this is the last point at which the
                // window's log and bar can be read.
                ASSERT_TRUE(status());
                log = status()->log();
                progressAtEnd = status()->progress();
            });
    }

    void expectCancelled(ScopedDialogScript& dialogs)
    {
        dialogs->expectMessage("Completed-Canceled", "The validation table has not been updated.")
            .buttons(Buttons::Ok)
            .icon(Icon::None)
            .then([this] { log = status()->log(); });
    }

    // Rows the table starts with: they must survive a run that does not
    // commit.
    QList<QStringList> seedOldTable() const
    {
        // Rows of LEA types D and J, one a pair row with a begin year. A run that replaces the
        // table must remove them all, and a failed run must leave them exactly as returned here.
        database->addValidation({"D,FU,77,0000,Old Fund,GOV,NULL,NULL",
                                 "D,FURS,77,0000,,,1998,NULL",
                                 "J,OB,8011,0000,Old Object,,NULL,NULL"});
        return database->validation();
    }

    // Records the values the status window's bar takes in the run.
    void recordProgress()
    {
        // The bar only exists once the run has shown its window, so the connection is made at the
        // first yield rather than before begin().
        atFirstYield([this] {
            QObject::connect(status()->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")),
                             &QProgressBar::valueChanged,
                             [this](int value) { progressValues.append(value); });
        });
    }

    // Single-code rows: leatype, type, code, name.
    QList<QStringList> singleCodes() const
    {
        // Leaves out the pair rows such as FURS, so tests can check which single codes and names a
        // run made.
        return database->rows(QStringLiteral(
            "SELECT leatype, validationtype, element1, name FROM {P}VALIDATION WHERE "
            "validationtype IN ('FU', 'RS', 'GO', 'FN', 'OB') ORDER BY leatype, validationtype, "
            "element1"));
    }

    // Holds the update files; the tests rewrite or empty it between runs.
    QTemporaryDir folder;
    UpdateDB update;
    // Seconds added to the fixed clock start; a test resets it to 0 to make a second run log the
    // same times.
    int ticks = 0;
    // Empty unless a test sets it; run on every clock reading during a run.
    std::function<void()> onClock;
    QString log;
    // -1 until expectCompleted records the bar's value at the Completed box.
    double progressAtEnd = -1;
    // Every value the bar was set to, in order, when recordProgress was called before begin().
    QList<int> progressValues;
};

TEST_P(UpdateRunTest, FundByResourcePairsGiveTheirFundAndResourceCodes)
{
    // The seed rows have other codes than the file's, so the expected table shows they are all
    // replaced rather than merged.
    seedOldTable();
    // The same file under every name that reads as a fund-by-resource file.
    for (const char* name : {"FUNDxRESOURCE.TXT", "FUNDSxRESOURCES.TXT", "fundxresource.txt"}) {
        SCOPED_TRACE(name);
        // Emptied and recreated each pass so that only one of the three names is in the folder at
        // a time.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        write(QLatin1String(name), {QStringLiteral("01  80001999    2003")});
        ScopedDialogScript dialogs;
        expectCompleted(dialogs);
        EXPECT_EQ(begin(), 0);
        // "01  80001999    2003" gives fund 01 and resource 8000 with D's first year 1999 and C's
        // first year 2003. Each LEA type with a year gets a FURS pair row plus FU and RS code
        // rows, and no J rows result.
        EXPECT_EQ(
            database->validation(),
            (QList<QStringList>{{"C", "FU", "01", "0000", "NULL", "NULL", "NULL", "NULL"},
                                {"C", "FURS", "01", "8000", "", "", "2003", "NULL"},
                                {"C", "RS", "8000", "0000", "NULL", "NULL", "NULL", "NULL"},
                                {"D", "FU", "01", "0000", "NULL", "NULL", "NULL", "NULL"},
                                {"D", "FURS", "01", "8000", "", "", "1999", "NULL"},
                                {"D", "RS", "8000", "0000", "NULL", "NULL", "NULL", "NULL"}}));
        // The log names the elements as the file name writes them.
        const QString cut = QString::fromLatin1(name).section(u'.', 0, 0);
        // For "FUNDSxRESOURCES.TXT" the part before the dot is "FUNDSxRESOURCES", so the expected
        // text is "Now processing FUNDS by RESOURCES combinations.     1   ".
        EXPECT_TRUE(log.contains(QStringLiteral("Now processing ") + cut.section(u'x', 0, 0) +
                                 QStringLiteral(" by ") + cut.section(u'x', 1) +
                                 QStringLiteral(" combinations.     1   ")))
            << log.toStdString();
        // No status window is left behind, and the caller need not say
        // again what the box said.
        EXPECT_FALSE(status());
        // The Completed box told the outcome, so OutcomeTold is true; after a trap's error box it
        // is false.
        EXPECT_TRUE(update.OutcomeTold());
    }
}

TEST_P(UpdateRunTest, ABackupBesideItsFileStandsForItsFileAndIsNotReadAgain)
{
    // Each backup holds older data: a pair the file dropped, the file's own
    // pair again, and older names.
    write(QStringLiteral("FUNDxRESOURCE.TXT"), {QStringLiteral("01  8000    2003")});
    // The backup's extra pair 01 7000 must not appear, and FUND.2002.TXT's older name must not
    // replace "General Fund"; the log counts below show each element pair and each names file
    // handled once.
    write(QStringLiteral("FUNDxRESOURCE.OLD.TXT"),
          {QStringLiteral("01  7000    2003"), QStringLiteral("01  8000    2003")});
    write(QStringLiteral("FUND.TXT"), {nameLine("01", "General Fund", "YYY")});
    write(QStringLiteral("FUND.2002.TXT"), {nameLine("01", "Old General Fund", "YYY")});
    // Four listed files plus six other steps make ten, so the bar starts at 1 and each step adds
    // 10.
    recordProgress();
    ScopedDialogScript dialogs;
    expectCompleted(dialogs);
    ASSERT_EQ(begin(), 0);
    EXPECT_EQ(singleCodes(),
              (QList<QStringList>{{"D", "FU", "01", "General Fund"}, {"D", "RS", "8000", "NULL"}}));
    EXPECT_EQ(log.count(QStringLiteral("Now processing FUND by RESOURCE combinations.     1   ")),
              1)
        << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Updating FUND names.  1  ")), 1) << log.toStdString();
    // Every listed file is still one step: 4 files and 6 steps of their own.
    EXPECT_EQ(progressValues, (QList<int>{1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

TEST_P(UpdateRunTest, OnlyPairsInUseFromTheYearBeforeTheBudgetYearGiveCodes)
{
    // D years only: first and last year of use.
    write(QStringLiteral("FUNDxOBJECT.TXT"),
          {QStringLiteral("01  1100    2002"),   // ended the year before: a code
           QStringLiteral("01  1200    2001"),   // ended two years before: none
           QStringLiteral("01  13002004"),       // starts after the budget year: none
           QStringLiteral("01  14002003"),       // starts in the budget year: a code
           QStringLiteral("01  150000000000"),   // zero years are no limit: a code
           QStringLiteral("02  1600    2001")}); // fund 02 has no pair in use
    // Pair lines hold the fund in columns 1 to 4, the other element in 5 to 8, then a
    // four-character first and last year for LEA types D, C and J in turn, blank meaning none.
    ScopedDialogScript dialogs;
    expectCompleted(dialogs);
    ASSERT_EQ(begin(), 0);
    // With budget year 2003, lines ending in 2002, starting in 2003 or carrying zero years give
    // codes 1100, 1400 and 1500; fund 02's only pair ended in 2001, so there is no FU 02.
    EXPECT_EQ(singleCodes(), (QList<QStringList>{{"D", "FU", "01", "NULL"},
                                                 {"D", "OB", "1100", "NULL"},
                                                 {"D", "OB", "1400", "NULL"},
                                                 {"D", "OB", "1500", "NULL"}}));
    // The 0000 years of 1500 are stored as null begin and end years, not as zero.
    EXPECT_EQ(database->rows(QStringLiteral(
                  "SELECT beginuse, enduse FROM {P}VALIDATION WHERE element2 = '1500'")),
              (QList<QStringList>{{"NULL", "NULL"}}));
}

TEST_P(UpdateRunTest, NamesGoToTheSingleCodesTheirFlagsNameLastLineWinning)
{
    // Each line gives a last year of 2003 for D, C and J, so both funds get codes of all three LEA
    // types to be named.
    write(QStringLiteral("FUNDxRESOURCE.TXT"),
          {QStringLiteral("01  0000    2003    2003    2003"),
           QStringLiteral("02  0000    2003    2003    2003")});
    write(QStringLiteral("FUND.TXT"),
          {nameLine("01", "General Fund", "Y Y"), nameLine("02", "Special Fund", "yyy"),
           nameLine("01", "General Fund Renamed", "  Y"), nameLine("02", "Children's Fund", " Y"),
           nameLine("99", "No Such Fund", "YYY"),
           QStringLiteral("02  ") + QString(90, u'N')}); // flags inside the name: "NNN"
    ScopedDialogScript dialogs;
    expectCompleted(dialogs);
    ASSERT_EQ(begin(), 0);
    // Flag positions name the D, C and J codes in that order. "Y Y" names D and J, then "  Y"
    // renames J alone. Lower-case "yyy" named nothing for 02, the "NNN" line took no name from C
    // 02, and fund 99 has no code to name.
    EXPECT_EQ(singleCodes(), (QList<QStringList>{{"C", "FU", "01", "NULL"},
                                                 {"C", "FU", "02", "Children's Fund"},
                                                 {"C", "RS", "0000", "NULL"},
                                                 {"D", "FU", "01", "General Fund"},
                                                 {"D", "FU", "02", "NULL"},
                                                 {"D", "RS", "0000", "NULL"},
                                                 {"J", "FU", "01", "General Fund Renamed"},
                                                 {"J", "FU", "02", "NULL"},
                                                 {"J", "RS", "0000", "NULL"}}));
    // Pair rows are never named.
    EXPECT_EQ(
        database->rows(QStringLiteral(
            "SELECT COUNT(*) FROM {P}VALIDATION WHERE validationtype = 'FURS' AND name <> ''")),
        (QList<QStringList>{{"0"}}));
    // All six lines of FUND.TXT are counted, including the ones that named nothing.
    EXPECT_TRUE(log.contains(QStringLiteral("Updating FUND names.  6  ")));
}

// An officer's login, which holds the program's role alone, runs the
// update: the program's role may rebuild VALIDATION and name its codes.
TEST_P(UpdateRunTest, AnOfficersLoginRebuildsTheTable)
{
    // On SQLite there are no logins or roles, so the test is skipped there.
    if (GetParam() != TestEngine::PostgreSQL)
        GTEST_SKIP() << "logins and roles are the PostgreSQL server's";
    // A login that holds only the program's role, so the run below shows that role alone is enough
    // to delete, insert and name rows.
    const db::test::OfficerLogin officer(database->connection(), QStringLiteral("fo_updating"));
    update.setLogin(officer.name(), officer.password());
    seedOldTable();
    write(QStringLiteral("FUNDxRESOURCE.TXT"),
          {QStringLiteral("01  0000    2003    2003    2003")});
    write(QStringLiteral("FUND.TXT"), {nameLine("01", "General Fund", "YYY")});
    ScopedDialogScript dialogs;
    expectCompleted(dialogs);
    ASSERT_EQ(begin(), 0);
    EXPECT_EQ(singleCodes(), (QList<QStringList>{{"C", "FU", "01", "General Fund"},
                                                 {"C", "RS", "0000", "NULL"},
                                                 {"D", "FU", "01", "General Fund"},
                                                 {"D", "RS", "0000", "NULL"},
                                                 {"J", "FU", "01", "General Fund"},
                                                 {"J", "RS", "0000", "NULL"}}));
}

TEST_P(UpdateRunTest, TheLogOfACompletedRunWithTheClocksTimes)
{
    write(QStringLiteral("FUNDxRESOURCE.TXT"),
          {QStringLiteral("01  8000    2003"), QStringLiteral("01  0000    2003")});
    write(QStringLiteral("FUNDxGOAL.TXT"), {QStringLiteral("01  0000    2003")});
    write(QStringLiteral("FUND.TXT"),
          {nameLine("01", "General Fund", "YYY"), nameLine("11", "Adult Education Fund", "YYY"),
           nameLine("13", "Cafeteria Fund", "YYY")});
    ScopedDialogScript dialogs;
    expectCompleted(dialogs);
    // The clock starts at 3:42:05 PM and each line below that shows a time took one more reading,
    // up to 3:42:16 PM for the names pass.
    ASSERT_EQ(begin(), 0);
    const QStringList expected{
        QStringLiteral("Version: ") + UpdateDB::LibraryVersion(),
        QString(),
        QStringLiteral("Searching for Update Files"),
        QStringLiteral("Starting at: 12/11/2026 3:42:05 PM"),
        QStringLiteral("Source: ") + folder.path(),
        QStringLiteral("Deleting Validation Table...Complete at 12/11/2026 3:42:06 PM"),
        QString(),
        QStringLiteral("Now processing FUND by GOAL combinations.     1   12/11/2026 3:42:07 PM"),
        QStringLiteral(
            "Now processing FUND by RESOURCE combinations.     2   12/11/2026 3:42:08 PM"),
        QStringLiteral("Updating batch combos... 12/11/2026 3:42:09 PM"),
        QStringLiteral("Updating years... 12/11/2026 3:42:10 PM"),
        QStringLiteral("12/11/2026 3:42:11 PM  Creating FUnd codes from combos."),
        QStringLiteral("12/11/2026 3:42:12 PM  Creating ReSource codes from combos."),
        QStringLiteral("12/11/2026 3:42:13 PM  Creating GOal codes from combos."),
        QStringLiteral("12/11/2026 3:42:14 PM  Creating FuNction codes from combos."),
        QStringLiteral("12/11/2026 3:42:15 PM  Creating OBject codes from combos."),
        QStringLiteral("Updating FUND names.  3  12/11/2026 3:42:16 PM"),
    };
    // Splitting on CR LF must give exactly these lines, with no trailing empty part, so the log
    // does not end with a line break.
    EXPECT_EQ(log.split(QStringLiteral("\r\n")), expected);
    // Matches a CR not followed by LF or an LF not preceded by CR; there must be no such bare line
    // break.
    EXPECT_FALSE(log.contains(QRegularExpression(QStringLiteral("\r(?!\n)|(?<!\r)\n"))));

    // A second run starts afresh.
    ticks = 0;
    // Cleared so the assertion below reads only the second run's log; the run itself must begin a
    // new log with its version line.
    log.clear();
    expectCompleted(dialogs);
    ASSERT_EQ(begin(), 0);
    EXPECT_EQ(log.split(QStringLiteral("\r\n")), expected);
}

TEST_P(UpdateRunTest, CancelBeforeTheFirstFileKeepsTheTableAsItWas)
{
    const QList<QStringList> before = seedOldTable();
    write(QStringLiteral("FUNDxRESOURCE.TXT"), {QStringLiteral("01  8000    2003")});
    write(QStringLiteral("FUND.TXT"), {nameLine("01", "General Fund", "YYY")});
    // Cancel is pressed at the first yield, before any update file is read.
    atFirstYield(pressCancel);
    ScopedDialogScript dialogs;
    expectCancelled(dialogs);
    // -1 for a cancelled run, yet the Cancelled box counts as telling the outcome.
    EXPECT_EQ(begin(), -1);
    EXPECT_TRUE(update.OutcomeTold());
    // The seed rows are unchanged, so the deletion logged at the start of the run was not
    // committed.
    EXPECT_EQ(database->validation(), before);
    EXPECT_FALSE(log.contains(QStringLiteral("Now processing")));
    EXPECT_FALSE(log.contains(QStringLiteral("Creating")));
    EXPECT_FALSE(status());
}

TEST_P(UpdateRunTest, CancelDuringTheNamesPassRollsBackEveryPass)
{
    const QList<QStringList> before = seedOldTable();
    write(QStringLiteral("FUNDxOBJECT.TXT"), {QStringLiteral("01  8011    2003")});
    write(QStringLiteral("FUND.TXT"), {nameLine("01", "General Fund", "YYY")});
    write(QStringLiteral("OBJECT.TXT"), {nameLine("8011", "State Aid", "YYY")});
    // The user presses Cancel as the first names file ends.
    onClock = [] {
        // Presses Cancel once, at the first clock reading after the FUND names line appears;
        // CancelUpdate being already true stops a second press at later readings.
        if (status() && status()->log().contains(QStringLiteral("Updating FUND names.")) &&
            !status()->CancelUpdate())
            pressCancel();
    };
    ScopedDialogScript dialogs;
    expectCancelled(dialogs);
    // By now codes were created and FUND names written, yet every pass is rolled back to the seed
    // rows.
    EXPECT_EQ(begin(), -1);
    EXPECT_EQ(database->validation(), before);
    // The codes pass finished before the cancel, and the OBJECT names file was never started.
    EXPECT_TRUE(log.contains(QStringLiteral("Creating OBject codes")));
    EXPECT_FALSE(log.contains(QStringLiteral("OBJECT names")));
}

// One folder the run must refuse, with the error number and refusal text its trap is expected to
// show.
struct RefusedFolder
{
    const char* what;
    std::vector<std::pair<const char*, const char*>> files; // name, lines joined by "|"
    // The number shown before the refusal in the error box.
    int number;
    const char* refusal;
};

TEST_P(UpdateRunTest, ABadUpdateFileEndsTheRunNamingItsLineAndChangesNothing)
{
    // Each case must end the run before anything is committed: a malformed year, the same pair
    // read twice over two fund-by-resource files, an over-long line, and backups whose main file
    // is absent.
    const RefusedFolder cases[] = {
        {"a year that is no number",
         {{"FUNDxGOAL.TXT", "01  0000    2003"},
          {"FUNDxRESOURCE.TXT", "01  8000    2003|01  0000        20X3"}},
         13,
         "FUNDxRESOURCE.TXT, line 2: the first year of use for LEA type C, \"20X3\", is not a "
         "year."},
        {"a pair listed twice over two files",
         {{"FUNDSxRESOURCES.TXT", "01  80001999"}, {"FUNDxRESOURCE.TXT", "01  80002001"}},
         62,
         "FUNDxRESOURCE.TXT, line 1: the pair 01 8000 of LEA type D is listed again."},
        {"a line too long to be one",
         {{"FUNDxRESOURCE.TXT", "01  80001999"}, {"OBJECT.TXT", nullptr}},
         62,
         "OBJECT.TXT, line 1: the line is longer than 4096 characters."},
        {"a backup without the file it stands for",
         {{"FUNDxRESOURCE.OLD.TXT", "01  80001999"}},
         53,
         "The update file FUNDxRESOURCE.OLD.TXT is read as FUNDxRESOURCE.TXT, which is not in "
         "the folder."},
        {"a names backup without the file it stands for",
         {{"FUNDxRESOURCE.TXT", "01  80001999"}, {"OBJECT.2002.TXT", "8011"}},
         53,
         "The update file OBJECT.2002.TXT is read as OBJECT.TXT, which is not in the folder."},
    };
    // Seeded once; each case compares against these rows, so a refused run must not have deleted
    // them.
    const QList<QStringList> before = seedOldTable();
    for (const RefusedFolder& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is rebuilt per case so files from an earlier case do not change the outcome.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        // A null line text stands for a single line of 5000 'A's, over the 4096-character limit.
        for (const auto& [name, lines] : c.files)
            write(QLatin1String(name), lines ? QString::fromLatin1(lines).split(u'|')
                                             : QStringList{QString(5000, u'A')});
        ScopedDialogScript dialogs;
        dialogs
            ->expectMessage(QStringLiteral("ErrorHandler in GetUpdateFiles in DLL error: %1: %2")
                                .arg(c.number)
                                .arg(QLatin1String(c.refusal)),
                            QStringLiteral("Enter"))
            .buttons(Buttons::Ok)
            .then([] { EXPECT_TRUE(status()); });
        // The trap's box expects the status window still to be up, while the check after the run
        // expects it gone.
        EXPECT_EQ(begin(), -1);
        // The trap said what failed; what became of the table is the
        // caller's to say.
        EXPECT_FALSE(update.OutcomeTold());
        // Every case leaves the table exactly as seeded.
        EXPECT_EQ(database->validation(), before);
        EXPECT_FALSE(status());
    }
}

TEST_P(UpdateRunTest, AStatementTheDatabaseRefusesEndsTheRunAndChangesNothing)
{
    const QList<QStringList> before = seedOldTable();
    // The database refuses one pair row.
    if (GetParam() == TestEngine::SQLite) {
        // Only the ZZZZ pair is refused, so the first pair row is inserted and the rollback must
        // take it away again.
        database->run({"CREATE TRIGGER refuse BEFORE INSERT ON VALIDATION WHEN NEW.element2 = "
                       "'ZZZZ' BEGIN SELECT RAISE(ABORT, 'pair refused'); END"});
    } else {
        // PostgreSQL triggers need a function; the owner prefix puts both in the test's schema.
        database->run({"CREATE FUNCTION {P}refuse() RETURNS trigger LANGUAGE plpgsql AS "
                       "'BEGIN IF NEW.element2 = ''ZZZZ'' THEN RAISE EXCEPTION ''pair refused''; "
                       "END IF; RETURN NEW; END'",
                       "CREATE TRIGGER refuse BEFORE INSERT ON {P}VALIDATION FOR EACH ROW "
                       "EXECUTE FUNCTION {P}refuse()"});
    }
    write(QStringLiteral("FUNDxRESOURCE.TXT"),
          {QStringLiteral("01  8000    2003"), QStringLiteral("01  ZZZZ    2003")});
    // The refused batch goes through the run's trap, which then shows the
    // database's own errors.
    ScopedDialogScript dialogs;
    dialogs
        ->expectMessage(
            TextMatch::regex(QStringLiteral(
                "^ErrorHandler in GetUpdateFiles in DLL error: -?\\d+: .*pair refused")),
            QStringLiteral("Enter"))
        .buttons(Buttons::Ok)
        .then([] { EXPECT_TRUE(status()); });
    // A second box, after the trap's, shows the database's own error text.
    dialogs->expectMessage("Database Error in GetUpdateFiles", TextMatch::contains("pair refused"))
        .icon(Icon::Critical);
    // The run fails with -1 and rolls back both the inserted pair and the deletion of the seed
    // rows.
    EXPECT_EQ(begin(), -1);
    EXPECT_EQ(database->validation(), before);
}

TEST_P(UpdateRunTest, TenFilesMakeSixteenStepsAndTheBarEndsFull)
{
    write(QStringLiteral("FUNDxRESOURCE.TXT"), {QStringLiteral("01  8000    2003")});
    write(QStringLiteral("FUNDxPROGRAM.TXT"), {QStringLiteral("01  8000    2003")});
    // Differs from FUNDxRESOURCE.TXT only by an upper-case X, so it is not taken as a
    // fund-by-resource file.
    write(QStringLiteral("FUNDXRESOURCE.TXT"), {QStringLiteral("01  8000    2003")});
    write(QStringLiteral("FUND.TXT"), {nameLine("01", "General Fund", "YYY")});
    // Files that are no update files still count as listed files and steps.
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT", "F.TXT"})
        write(QLatin1String(name), {QStringLiteral("not an update file")});
    recordProgress();
    ScopedDialogScript dialogs;
    expectCompleted(dialogs);
    // Ten listed files plus six other steps make sixteen steps of 100 / 16 = 6.25; after two steps
    // the bar is at 12.5, shown as 13.
    ASSERT_EQ(begin(), 0);
    // 1 before the first step, then 6.25 per step, rounded to the bar's
    // whole percent; full when the run has completed.
    EXPECT_EQ(progressValues,
              (QList<int>{1, 6, 13, 19, 25, 31, 38, 44, 50, 56, 63, 69, 75, 81, 88, 94, 100}));
    EXPECT_EQ(progressAtEnd, 100.0);
    // A combination file of no element gives nothing; an upper-case X makes a
    // code-name file of no element, passed over.
    EXPECT_TRUE(log.contains(QStringLiteral("Now processing FUND by PROGRAM combinations.  \r\n")));
    EXPECT_TRUE(log.contains(
        QRegularExpression(QStringLiteral("Updating FUNDXRESOURCE names\\.(\r\n|$)"))));
    // Only FUNDxRESOURCE.TXT gives rows, its D pair plus FU 01 and RS 8000, for three in all.
    EXPECT_EQ(database->rows(QStringLiteral("SELECT COUNT(*) FROM {P}VALIDATION")),
              (QList<QStringList>{{"3"}}));
}

TEST_P(UpdateRunTest, AFolderWithoutTextFilesEmptiesTheTable)
{
    seedOldTable();
    ScopedDialogScript dialogs;
    expectCompleted(dialogs);
    EXPECT_EQ(begin(), 0);
    // With no update files, the run still deletes the old rows and commits an empty table.
    EXPECT_TRUE(database->validation().isEmpty());
}

TEST_P(UpdateRunTest, ARunThatCannotStartChangesNothing)
{
    const QList<QStringList> before = seedOldTable();
    {
        SCOPED_TRACE("a data source that does not open");
        ScopedDialogScript dialogs;
        dialogs->expectMessage("Database Error in Connect", TextMatch::any()).icon(Icon::Critical);
        // The data source does not exist, so connecting fails before any window is shown.
        EXPECT_EQ(update.BeginUpdate(folder.path(), QStringLiteral("NOSUCHSOURCE;WEXO."),
                                     QStringLiteral("2003")),
                  -1);
        EXPECT_FALSE(status());
    }
    {
        SCOPED_TRACE("a folder that does not exist");
        const QString missing = folder.filePath(QStringLiteral("NOSUCHFOLDER"));
        // The refusal names the folder by the path passed in.
        const QString refusal = QStringLiteral("The folder %1 does not exist.").arg(missing);
        ScopedDialogScript dialogs;
        dialogs->expectMessage(QStringLiteral("ErrorHandler in GetUpdateFiles in DLL error: 76: ") +
                                   refusal,
                               QStringLiteral("Enter"));
        EXPECT_EQ(update.BeginUpdate(missing, database->dataSourceIn(), QStringLiteral("2003")),
                  -1);
    }
    {
        SCOPED_TRACE("a budget year that is no year");
        ScopedDialogScript dialogs;
        // The quote in "2003'" makes the budget year invalid, so it is refused before any change.
        dialogs->expectMessage(TextMatch::contains(QStringLiteral("error: 13: The budget fiscal "
                                                                  "year \"2003'\" is not a year.")),
                               TextMatch::any());
        EXPECT_EQ(begin(QStringLiteral("2003'")), -1);
    }
    // None of the three runs touched the seed rows.
    EXPECT_EQ(database->validation(), before);
}

// A state's table of pairs, replaced by the same files twice: the second run
// deletes every row of the first and writes them all again in its one
// transaction.
TEST_P(UpdateRunTest, ALargeTableOfPairsIsReplacedTwice)
{
    // 100,000 fund-resource lines, each in use by LEA types D and C.
    QStringList lines;
    // 10 funds times 10000 resources gives 100,000 lines, each with D and C first years of 2003,
    // so 200,000 pair rows.
    for (int fund = 10; fund < 20; ++fund) {
        for (int resource = 0; resource < 10000; ++resource)
            lines << QStringLiteral("%1  %2%3    %3")
                         .arg(fund)
                         .arg(resource, 4, 10, QLatin1Char('0'))
                         .arg(2003);
    }
    write(QStringLiteral("FUNDxRESOURCE.TXT"), lines);
    const QString count = QStringLiteral(
        "SELECT COUNT(*) FROM {P}VALIDATION WHERE validationtype = 'FURS' AND leatype IN ('D', "
        "'C') AND beginuse = 2003");
    for (const char* run : {"into the empty table", "over the table it wrote"}) {
        SCOPED_TRACE(run);
        ScopedDialogScript dialogs;
        expectCompleted(dialogs);
        ASSERT_EQ(begin(), 0);
        // The second run must give the same count, so the rows it first deleted are not left
        // alongside the ones it inserts.
        EXPECT_EQ(database->rows(count), (QList<QStringList>{{"200000"}}));
    }
}

// Runs each test once per engine, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, UpdateRunTest, ::testing::ValuesIn(db::test::allEngines()),
                         engineTestName);

} // namespace
