/*
 * Tests for ValidationUpdate, the menu handler that asks whether the default folder holds the
 * update files, lets the user pick another folder when the answer is No, and refuses a folder with
 * no .txt files. Before the update runs it switches the top-level menus off, and it switches them
 * on again afterwards and reports the result in a message box. The fixture builds an AppState and
 * a WexoMDI. driver() passes the handler a callable that records each request and the menus'
 * state, then returns a scripted outcome or throws. ScopedDialogScript lists the boxes each test
 * expects together with their answers, and pick scripts the folder picker before the click. One
 * test runs the real library on an embedded database.
 */
#include "main/shell/ValidationUpdate.h"

#include "ModalScript.h"
#include "TestWindows.h"
#include "db/DatabaseCreator.h"
#include "main/shell/AppState.h"
#include "main/shell/DirBrowse.h"
#include "main/shell/WexoMDI.h"
#include "main/shell/WindowFactory.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <stdexcept>

using namespace wexo::shell;
using wexo::ui::Answer;
using wexo::ui::Buttons;
using wexo::ui::Icon;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

// Object names of the seven top-level menus, checked both during and after a run; the count
// matches QList<bool>(7, false) below.
const char* const TopMenus[] = {"mFile",   "mFormS", "mSetup",  "mTRC",
                                "mWindow", "mHelp",  "mReports"};

// The question names the program's folder, known once the application runs.
QString question()
{
    // The text is built in full, with its \r\n breaks, because the scripted message compares it
    // with the text actually shown.
    return QStringLiteral(
               "Is this the Directory ALL the latest combination and description files are "
               "in? \r\n\r\n") +
           ValidationUpdate::DefaultFolder() +
           QStringLiteral(" \r\nIf not, select a new path by clicking No.");
}

// Each case gives the argument expected from a connection string and an owner. "Data
// Source=District=2;" yields "District=2", so the value runs up to the next ';' even when it
// contains '='. With no "Data Source=" key, "DISTRICTS" is taken from the string's fields, and an
// empty owner leaves only the trailing ';'.
TEST(ValidationUpdateArgumentTest, DataSourceNameOfTheConnectionStringAndTheOwnerPrefix)
{
    const struct
    {
        const char* connectString;
        const char* owner;
        const char* argument;
    } cases[] = {
        {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=WEXOSUITE;DOVIZARE;;WEXO.",
         "WEXO.", "WEXOSUITE;WEXO."},
        // The owner switched off by /DBOWNNONE.
        {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=WEXOSUITE;DOVIZARE;;WEXO.", "",
         "WEXOSUITE;"},
        {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=District=2;U;;", "WEXO.",
         "District=2;WEXO."},
        {"Provider=MSDASQL.1;Persist Security Info=False;DISTRICTS;U;;", "OWN.", "DISTRICTS;OWN."},
    };
    // The connection string is streamed into the failure message to name the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(ValidationUpdate::DataSourceArgument(QLatin1String(c.connectString),
                                                       QLatin1String(c.owner)),
                  QLatin1String(c.argument))
            << c.connectString;
}

class ValidationUpdateTest : public ::testing::Test
{
protected:
    // The connection string carries the data source, the user and the owner that the tests expect
    // in a request. An ASSERT failure here ends the test before any use of mdi.
    void SetUp() override
    {
        state.CurrentConnectString = QStringLiteral(
            "Provider=MSDASQL.1;Persist Security Info=False;Data Source=WEXOSUITE;DOVIZARE;;WEXO.");
        state.DBOwner = QStringLiteral("WEXO.");
        state.AppTitle = QStringLiteral("WEXOSUITE");
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Update Files")));
        chosen = folder.filePath(QStringLiteral("Update Files"));
        mdi = std::make_unique<WexoMDI>(state, windows);
    }

    // The update as the library would run it: records the request and the
    // menus' state, and answers result (or fails as a call).
    ValidationUpdate driver()
    {
        // Snapshots all seven menus at the moment the library is called, before any throw, so a
        // failing call is still recorded as a request.
        return ValidationUpdate(*mdi, state, [this](const ValidationUpdateRequest& request) {
            requests.append(request);
            for (const char* menu : TopMenus)
                menusDuringRun.append(menuEnabled(menu));
            // Throwing stands in for a failing library call; the handler must report it and still
            // switch the menus back on.
            if (failAsCall)
                throw std::runtime_error("the update library is missing");
            return ValidationUpdateOutcome{result, told};
        });
    }

    // Reads the enabled state of the menu's action, which is what the menu bar shows.
    bool menuEnabled(const char* name) const
    {
        return mdi->findChild<QMenu*>(QLatin1String(name))->menuAction()->isEnabled();
    }

    void expectMenusEnabled() const
    {
        for (const char* menu : TopMenus)
            EXPECT_TRUE(menuEnabled(menu)) << menu;
    }

    void expectQuestion(ScopedDialogScript& dialogs, Answer answer)
    {
        // The opening question: Yes keeps the default folder, No opens the picker, and Cancel
        // stops the update.
        dialogs->expectMessage("Confirm...", question())
            .buttons(Buttons::YesNoCancel)
            .icon(Icon::None)
            .answer(answer);
    }

    // The picker opens the folder and answers it (or is cancelled).
    static void pick(const QString& path)
    {
        // Registered before mUpdateValidation_Click, because the picker is modal and the click
        // does not return until the picker closes. An empty path means the picker is cancelled.
        whenModal<DirBrowse>([path](DirBrowse& picker) {
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("Update Path..."));
            if (path.isEmpty()) {
                QTest::mouseClick(picker.findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                                  Qt::LeftButton);
                return;
            }
            auto* list = picker.findChild<QTreeView*>(QStringLiteral("Dir1"));
            auto* model = qobject_cast<QFileSystemModel*>(list->model());
            // Activating the folder's index selects it as a user would before OK is pressed.
            emit list->activated(model->index(path));
            QTest::mouseClick(picker.findChild<QPushButton*>(QStringLiteral("cmdOK")),
                              Qt::LeftButton);
        });
    }

    // Only the file name matters to the folder check; the content is a single line.
    void writeFile(const QString& name) const
    {
        QFile file(QDir(chosen).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("01  80001999\r\n");
    }

    AppState state;
    WindowFactory windows;
    std::unique_ptr<WexoMDI> mdi;
    QTemporaryDir folder;
    QString chosen;
    QList<ValidationUpdateRequest> requests;
    QList<bool> menusDuringRun;
    // The outcome the fake returns: 0 reads as updated, -1 as not updated. told says whether the
    // library already showed its own result box.
    int result = 0;
    bool told = false;
    bool failAsCall = false;
};

TEST_F(ValidationUpdateTest, YesUpdatesFromTheDefaultFolderWithTheProgramsDataSource)
{
    // The default folder beside the program holds the sample update files.
    ASSERT_TRUE(QDir(ValidationUpdate::DefaultFolder()).exists());
    ScopedDialogScript dialogs;
    expectQuestion(dialogs, Answer::Yes);
    dialogs->expectMessage("WEXOSUITE", "The validation table has been updated.")
        .buttons(Buttons::Ok)
        .icon(Icon::None);
    driver().mUpdateValidation_Click();
    ASSERT_EQ(requests.size(), 1);
    // Yes keeps the default folder beside the program.
    EXPECT_EQ(requests[0].PathIn, QCoreApplication::applicationDirPath() + "/UPDATE");
    EXPECT_EQ(requests[0].DataSourceIn, QStringLiteral("WEXOSUITE;WEXO."));
    EXPECT_EQ(requests[0].FiscalYearIn, QStringLiteral("2003"));
    EXPECT_EQ(requests[0].user, QStringLiteral("DOVIZARE"));
    // Every top-level menu was off while the update ran, and is on again.
    EXPECT_EQ(menusDuringRun, QList<bool>(7, false));
    expectMenusEnabled();
}

TEST_F(ValidationUpdateTest, NoLetsTheUserPickAFolderWhoseTextFilesAreFoundWithoutRegardToCase)
{
    // A lower-case .txt name still counts as a text file, and clearing the owner leaves the data
    // source argument as "WEXOSUITE;".
    writeFile(QStringLiteral("fundxresource.txt"));
    state.DBOwner.clear();
    ScopedDialogScript dialogs;
    expectQuestion(dialogs, Answer::No);
    dialogs->expectMessage("WEXOSUITE", "The validation table has been updated.");
    pick(chosen);
    driver().mUpdateValidation_Click();
    ASSERT_EQ(requests.size(), 1);
    // The picked folder keeps its real case.
    EXPECT_EQ(requests[0].PathIn, chosen);
    EXPECT_EQ(requests[0].DataSourceIn, QStringLiteral("WEXOSUITE;"));
}

// Cancelling at either step shows no box beyond the question, sends no request and leaves the
// menus on.
TEST_F(ValidationUpdateTest, CancelInTheQuestionOrThePickerEndsWithoutAWord)
{
    {
        ScopedDialogScript dialogs;
        expectQuestion(dialogs, Answer::Cancel);
        driver().mUpdateValidation_Click();
    }
    {
        ScopedDialogScript dialogs;
        expectQuestion(dialogs, Answer::No);
        pick(QString());
        driver().mUpdateValidation_Click();
    }
    EXPECT_TRUE(requests.isEmpty());
    expectMenusEnabled();
}

TEST_F(ValidationUpdateTest, AFolderWithoutTextFilesIsRefused)
{
    // A .DOC file does not count, so the folder is refused before any request is made.
    writeFile(QStringLiteral("FUNDxRESOURCE.DOC"));
    ScopedDialogScript dialogs;
    expectQuestion(dialogs, Answer::No);
    dialogs
        ->expectMessage("Sorry...", QStringLiteral("The directory \r\n") + chosen +
                                        QStringLiteral("\r\n does not contain any .TXT files for "
                                                       "the update."))
        .buttons(Buttons::Ok)
        .icon(Icon::None);
    pick(chosen);
    driver().mUpdateValidation_Click();
    EXPECT_TRUE(requests.isEmpty());
    expectMenusEnabled();
}

TEST_F(ValidationUpdateTest, AnUpdateNotDoneIsToldAndTheMenusComeBack)
{
    writeFile(QStringLiteral("FUNDxRESOURCE.TXT"));
    {
        SCOPED_TRACE("the library answers -1");
        result = -1;
        ScopedDialogScript dialogs;
        expectQuestion(dialogs, Answer::No);
        dialogs->expectMessage("WEXOSUITE", "The validation table has not been updated.")
            .buttons(Buttons::Ok)
            .icon(Icon::None);
        pick(chosen);
        driver().mUpdateValidation_Click();
        expectMenusEnabled();
    }
    {
        SCOPED_TRACE("the library's call fails");
        // The failing call shows a Critical box with the exception text, then the "not updated"
        // box.
        failAsCall = true;
        ScopedDialogScript dialogs;
        expectQuestion(dialogs, Answer::No);
        dialogs->expectMessage("WEXOSUITE", TextMatch::contains("the update library is missing"))
            .icon(Icon::Critical);
        dialogs->expectMessage("WEXOSUITE", "The validation table has not been updated.");
        pick(chosen);
        driver().mUpdateValidation_Click();
        expectMenusEnabled();
    }
    // Two requests, because the throwing fake records its request before it throws.
    EXPECT_EQ(requests.size(), 2);
}

// The library's box over its log said what became of the table (a run
// completed or cancelled): no second box says it again. After a failure,
// whose boxes said what failed, the driver's box says the table was not
// updated.
TEST_F(ValidationUpdateTest, OneBoxSaysWhatTheUpdateDid)
{
    writeFile(QStringLiteral("FUNDxRESOURCE.TXT"));
    // When the library has told the user itself, whether the result was 0 or -1, no box follows
    // the question.
    for (const int answered : {0, -1}) {
        SCOPED_TRACE(answered);
        result = answered;
        told = true;
        ScopedDialogScript dialogs;
        expectQuestion(dialogs, Answer::No);
        pick(chosen);
        driver().mUpdateValidation_Click();
        expectMenusEnabled();
    }
    told = false;
    result = -1;
    ScopedDialogScript dialogs;
    expectQuestion(dialogs, Answer::No);
    dialogs->expectMessage("WEXOSUITE", "The validation table has not been updated.");
    pick(chosen);
    driver().mUpdateValidation_Click();
}

// The update library itself, on an embedded database: its "Completed" box,
// over the log of the run, is the one box that says the table was updated.
TEST_F(ValidationUpdateTest, TheLibrarysCompletedBoxSaysTheTableWasUpdated)
{
    QTemporaryDir data;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Points the embedded database at a temporary data directory; the scope guard puts the old
    // value back on every exit, ASSERT failures included.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    const auto restore = qScopeGuard([&dataHome] { qputenv("XDG_DATA_HOME", dataHome); });
    wexo::schema::SchemaOptions options;
    options.sampleRows = false;
    const std::shared_ptr<wexo::db::Connection> database =
        wexo::schema::DatabaseCreator::CreateEmbedded(QStringLiteral("WEXOUPDATE"), options);
    state.CurrentConnectString = QStringLiteral(
        "Provider=MSDASQL.1;Persist Security Info=False;Data Source=WEXOUPDATE;DOVIZARE;;WEXO.");
    writeFile(QStringLiteral("FUNDxRESOURCE.TXT"));
    ScopedDialogScript dialogs;
    expectQuestion(dialogs, Answer::No);
    dialogs->expectMessage("Completed", "The validation table has been updated.")
        .buttons(Buttons::Ok)
        .icon(Icon::None);
    pick(chosen);
    // Built without a callable, so the real update library runs against the embedded database.
    ValidationUpdate(*mdi, state).mUpdateValidation_Click();
    // Two boxes: the question and the library's "Completed" box.
    EXPECT_EQ(dialogs->shown().size(), 2);
    wexo::db::Recordset pairs;
    // The row written from the update file must now be in the table.
    ASSERT_TRUE(pairs.Open(
        QStringLiteral("SELECT element2 FROM WEXO.VALIDATION WHERE validationtype = 'FURS'"),
        database));
    ASSERT_FALSE(pairs.Eof());
    EXPECT_EQ(pairs.Value(QStringLiteral("element2")).toString(), QStringLiteral("8000"));
    expectMenusEnabled();
}

TEST_F(ValidationUpdateTest, TheMainWindowStaysOpenWhileTheUpdateRuns)
{
    // Starts as true so that the test fails if the update callback never runs.
    bool closed = true;
    // Replaces the update with a callback that tries to close the main window while the action is
    // still running.
    mdi->setValidationUpdate([this, &closed] { closed = mdi->close(); });
    mdi->findChild<QAction*>(QStringLiteral("mUpdateValidation"))->trigger();
    EXPECT_FALSE(closed);
    // Once the action has returned, the same close succeeds.
    EXPECT_TRUE(mdi->close());
}

} // namespace
