/*
 * Tests the export window by driving its named child widgets, and checks the ExportDestination
 * helpers and how the window opens from the MDI shell. Each parameterized test builds a window
 * from a Context that points at the fixture's state, database and lock wrapper. In that Context,
 * free space is fixed and the official review is scripted. Any modal dialog a click raises must be
 * scripted, through ScopedDialogScript or whenModal, before that click. SetUp moves the process's
 * current folder into the fixture's destination, and TearDown moves it back.
 */
#include "main/export/WexoExport.h"

#include "ExportFixture.h"
#include "main/export/ExportDestination.h"
#include "main/shell/DirBrowse.h"
#include "main/shell/WexoMDI.h"
#include "main/shell/WindowFactory.h"
#include "main/shell/tests/ModalScript.h"
#include "platform/base/UserDataFolder.h"
#include "platform/ui/SettingsStore.h"

#include <QAction>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>

using wexo::exporting::ExportDestination;
using wexo::exporting::ExportEngine;
using wexo::exporting::WexoExport;
using wexo::ui::Answer;
using wexo::ui::ScopedDialogScript;

namespace {

class WexoExportTest : public ExportFixture
{
protected:
    // When the fixture skips the run, this returns before m_startDir is set, so TearDown leaves
    // the current folder untouched.
    void SetUp() override
    {
        ExportFixture::SetUp();
        if (IsSkipped())
            return;
        // Two rows that differ only in the LEA code and the last field, so the list shows two LEAs
        // and each export can write one file per LEA.
        addLine(QStringLiteral("12345"), QStringLiteral("2002"), QStringLiteral("BA"),
                QStringLiteral("0100000000000008011"), QStringLiteral("10"));
        addLine(QStringLiteral("12346"), QStringLiteral("2002"), QStringLiteral("BA"),
                QStringLiteral("0100000000000008011"), QStringLiteral("20"));
        // The current folder is process-wide, so it is saved here and restored in TearDown;
        // otherwise later tests would run inside this test's destination.
        m_startDir = QDir::currentPath();
        // "Other" writes to the current folder until the user browses.
        QDir::setCurrent(destination.path());
    }

    void TearDown() override
    {
        // Restores only when SetUp recorded a folder.
        if (!m_startDir.isEmpty())
            QDir::setCurrent(m_startDir);
    }

    // Builds a fresh Context on each call, so every window or factory callback gets its own copy
    // pointing at the same fixture objects.
    wexo::exporting::ExportRun::Context context()
    {
        wexo::exporting::ExportRun::Context context;
        context.app = &data->state;
        context.db = data->db.get();
        // The lock wrapper is a fixture member, so the pointer stored in the Context stays valid
        // after this returns.
        locks.inner = data->locks.get();
        context.locks = &locks;
        // 1 << 40 is 1099511627776 bytes, so free-space checks never depend on the test machine's
        // disk.
        context.freeSpace = [](const QString&) { return qint64(1) << 40; };
        // Each review the run asks for is a new ScriptedReview bound to the fixture, which is
        // where the reviewed list checked later gets filled.
        context.makeReview = [this]() -> std::unique_ptr<wexo::exporting::OfficialReview> {
            return std::make_unique<ScriptedReview>(*this);
        };
        return context;
    }

    std::unique_ptr<WexoExport> open() { return std::make_unique<WexoExport>(context()); }

    // Uses EXPECT rather than ASSERT, so a missing widget records a failure naming it and the test
    // goes on.
    template <class T> static T* child(QWidget& window, const char* name)
    {
        T* found = window.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString m_startDir;
};

TEST_P(WexoExportTest, OptionsFollowThePeriod)
{
    struct Case
    {
        const char* period;
        bool official, diskette, note, interimNote;
    };
    // Each row gives, for one period, whether the Official option, the diskette option and the two
    // notes should be enabled.
    const Case cases[] = {
        {"A", true, true, true, false},
        {"BD1", false, true, true, false},
        {"BS1", false, true, true, false},
        {"I3", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        setPeriod(QString::fromLatin1(c.period));
        // A new window is opened for each case, after the period is set, so its option states come
        // from that period.
        const auto window = open();
        EXPECT_EQ(child<QRadioButton>(*window, "optOfficial")->isEnabled(), c.official);
        EXPECT_EQ(child<QRadioButton>(*window, "optOfficialA")->isEnabled(), c.diskette);
        // In every case "Other" stays the default choice, whatever the period enables.
        EXPECT_TRUE(child<QRadioButton>(*window, "optOther")->isChecked());
        EXPECT_EQ(child<QLabel>(*window, "lblType")->isEnabled(), c.note);
        EXPECT_EQ(child<QLabel>(*window, "lblType2")->isEnabled(), c.interimNote);
    }
}

TEST_P(WexoExportTest, LoadListsTheLEAsAndExportsTheSelectedOnesToTheFolder)
{
    const auto window = open();
    auto* list = child<QListWidget>(*window, "ListLEA");
    ASSERT_EQ(list->count(), 2);
    // Each entry is the LEA code, a tab, then the LEA's name; only the first entry starts
    // selected.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("12345\tBrightwater Unified School District"));
    EXPECT_TRUE(list->item(0)->isSelected());
    EXPECT_FALSE(list->item(1)->isSelected());
    // The lists are built: the status line and the bar stand idle, as after an export.
    EXPECT_EQ(child<QLabel>(*window, "lblStatusBar")->text(), QString());
    EXPECT_EQ(child<QProgressBar>(*window, "ProgressBar1")->value(), 0);
    // The folder shown is the destination, because SetUp made it the current folder.
    EXPECT_EQ(child<QLabel>(*window, "lblExportName")->text(), destination.path());
    EXPECT_TRUE(child<QPushButton>(*window, "cmdExport")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*window, "cmdPrint")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*window, "cmdStop")->isEnabled());

    // A click selects at once; Export takes the selection as the list shows.
    list->item(1)->setSelected(true);
    // The script has to exist before the click, because the confirmation dialog appears modally
    // during the click.
    ScopedDialogScript dialogs;
    expectConfirmation(dialogs);
    child<QPushButton>(*window, "cmdExport")->click();
    // One file per selected LEA, named "12" followed by the code: LEA 12345 gives 1212345.DAT.
    EXPECT_EQ(folderEntries(), (QStringList{"1212345.DAT", "1212346.DAT"}));
    EXPECT_TRUE(child<QTextEdit>(*window, "txtData")
                    ->toPlainText()
                    .contains(QStringLiteral("End of Export Process")));
    EXPECT_TRUE(child<QPushButton>(*window, "cmdPrint")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*window, "cmdExport")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*window, "cmdClose")->isEnabled());

    // Nothing selected: nothing to export.
    list->clearSelection();
    // Clearing the selection alone disables Export, with no further action.
    EXPECT_FALSE(child<QPushButton>(*window, "cmdExport")->isEnabled());
}

// Browse opens the folder picker on the folder shown, without a caption of
// its own; OK takes the folder the picker answers.
TEST_P(WexoExportTest, BrowseOpensThePickerOnTheFolderShown)
{
    const auto window = open();
    ASSERT_TRUE(QDir(destination.path()).mkdir(QStringLiteral("Chosen")));
    const QString chosen = QDir(destination.path()).filePath(QStringLiteral("Chosen"));
    QString caption = QStringLiteral("(not shown)");
    // The handler is registered before Browse is clicked and runs while the picker is modal.
    whenModal<wexo::shell::DirBrowse>([&](wexo::shell::DirBrowse& picker) {
        caption = picker.windowTitle();
        auto* list = picker.findChild<QTreeView*>(QStringLiteral("Dir1"));
        // Activates the tree row for the new folder, as a user's double-click would, before OK is
        // pressed.
        emit list->activated(qobject_cast<QFileSystemModel*>(list->model())->index(chosen));
        picker.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    child<QPushButton>(*window, "cmdBrowse")->click();
    // An empty title shows the picker set no caption of its own.
    EXPECT_EQ(caption, QString());
    EXPECT_EQ(child<QLabel>(*window, "lblExportName")->text(), chosen);
}

// An account that may not write the current folder (a checkout another
// account owns) exports "Other" into its own data folder until it browses,
// and the log names the file written there.
TEST_P(WexoExportTest, OtherExportsIntoTheUsersDataFolderWhenTheCurrentOneCannotBeWritten)
{
    // A data folder of the test's own, fresh for each engine, so that no
    // file of an earlier run stands in the way.
    QTemporaryDir data;
    // The variable is saved and restored by the guard; an empty saved value is restored as unset.
    const QByteArray kept = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        if (kept.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", kept);
    });
    // No account, an administrator's neither, may make a file here.
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("/proc")));
    const auto window = open();
    // With XDG_DATA_HOME pointed at the temporary folder, the user's data folder resolves inside
    // it, so the file checked below is new.
    const QString own = wexo::UserDataFolder::path();
    EXPECT_EQ(child<QLabel>(*window, "lblExportName")->text(), own);
    ScopedDialogScript dialogs;
    expectConfirmation(dialogs);
    child<QPushButton>(*window, "cmdExport")->click();
    const QString written = QDir(own).filePath(QStringLiteral("1212345.DAT"));
    // A missing file has size 0, so this fails both when nothing was written and when the file is
    // empty.
    EXPECT_TRUE(QFileInfo(written).size() > 0) << written.toStdString();
    const QString log = child<QTextEdit>(*window, "txtData")->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("Exported to file: ") + written)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("End of Export Process"))) << log.toStdString();
}

TEST_P(WexoExportTest, ClosingDuringARunStopsItAndClosesWhenItHasEnded)
{
    const auto window = open();
    window->show();
    bool closedDuringRun = true;
    // Asks to close the window at the moment the run reports the USER General Ledger step, and
    // records what close() returns.
    QObject::connect(&window->run().engine(), &ExportEngine::statusChanged,
                     [&](const QString& status) {
                         if (status == u"Exporting USER General Ledger")
                             closedDuringRun = window->close();
                     });
    ScopedDialogScript dialogs;
    expectConfirmation(dialogs);
    child<QPushButton>(*window, "cmdExport")->click();
    // close() returns false while the run is going; the window hides only once the stopped run has
    // ended.
    EXPECT_FALSE(closedDuringRun);
    EXPECT_FALSE(window->isVisible());
    // Stopping leaves no files in the destination, the log ends with "Exports Stopped", and no
    // export locks remain held.
    EXPECT_TRUE(folderEntries().isEmpty());
    EXPECT_TRUE(window->run().log().text().contains(QStringLiteral("Exports Stopped")));
    EXPECT_EQ(exportLocks(), 0);
}

TEST_P(WexoExportTest, OfficialDestinationsAreTheSettingAndRemovableMedia)
{
    QTemporaryDir settings;
    // Redirects the settings store to a temporary folder, so the official folder saved below
    // replaces nothing real; the last line resets it.
    wexo::ui::SettingsStore::setFolder(settings.path());
    const QString official = QDir(destination.path()).filePath(QStringLiteral("eTransfer"));
    wexo::ui::SettingsStore::save(wexo::shell::AppState::RegAppName,
                                  ExportDestination::SettingsSection,
                                  ExportDestination::OfficialFolderKey, official);
    const auto window = open();
    child<QRadioButton>(*window, "optOfficial")->click();
    EXPECT_EQ(child<QLabel>(*window, "lblExportName")->text(), official);
    EXPECT_EQ(child<QLabel>(*window, "lblExportFile")->text(), QStringLiteral("Export Drive"));
    EXPECT_FALSE(child<QPushButton>(*window, "cmdBrowse")->isEnabled());
    // Choosing Official fixes the folder to the saved setting, relabels the field and disables
    // Browse.
    EXPECT_TRUE(window->target().official);

    // The official export creates its folder.
    ScopedDialogScript dialogs;
    expectConfirmation(dialogs);
    // The official folder does not exist yet; the export must create it before writing.
    child<QPushButton>(*window, "cmdExport")->click();
    QFile written(QDir(official).filePath(QStringLiteral("1212345.DAT")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The LEA has ledger rows only: its trailer is still the official one.
    EXPECT_TRUE(written.readAll().endsWith("\"15\",\"OFFICIAL\",\"\"\r\n"));
    // Only the default-selected LEA, 12345, was exported, so it is the only one reviewed.
    EXPECT_EQ(reviewed, QStringList{"12345"});

    // Runs only when no removable volume is mounted: choosing the diskette then raises a Drive
    // Error, and Cancel falls back to "Other" with Browse enabled again.
    if (ExportDestination::removableVolumes().isEmpty()) {
        // No medium: the user may insert one or go back to another folder.
        dialogs->expectMessage("Drive Error", "Please Insert floppy disk and press 'Retry' ")
            .answer(Answer::Cancel);
        child<QRadioButton>(*window, "optOfficialA")->click();
        EXPECT_TRUE(child<QRadioButton>(*window, "optOther")->isChecked());
        EXPECT_EQ(child<QLabel>(*window, "lblExportFile")->text(),
                  QStringLiteral("Export Drive and Directory"));
        EXPECT_TRUE(child<QPushButton>(*window, "cmdBrowse")->isEnabled());
    }
    wexo::ui::SettingsStore::setFolder(QString());
}

TEST(ExportDestinationTest, DisketteFolderAndRemovableRoots)
{
    // The folder takes the last two digits of the year: "2003" gives "Wexo_03".
    EXPECT_EQ(ExportDestination::disketteFolder(QStringLiteral("2003")), QStringLiteral("Wexo_03"));
    // A root is a named volume directly under /media/<user> or /run/media/<user>; "/", bare
    // "/media/" and a path that only contains "media" further down do not count.
    EXPECT_TRUE(ExportDestination::isRemovableRoot(QStringLiteral("/media/ann/STICK")));
    EXPECT_TRUE(ExportDestination::isRemovableRoot(QStringLiteral("/run/media/ann/CARD")));
    EXPECT_FALSE(ExportDestination::isRemovableRoot(QStringLiteral("/")));
    EXPECT_FALSE(ExportDestination::isRemovableRoot(QStringLiteral("/media/")));
    EXPECT_FALSE(ExportDestination::isRemovableRoot(QStringLiteral("/home/ann/media/x")));
}

// From the menu the window opens maximized in the main window's frame, as
// the import window does, and File > Print follows its Print button.
TEST_P(WexoExportTest, OpensMaximizedAndFilePrintFollowsTheWindowsPrintButton)
{
    // Registers a creator that builds the window with this fixture's Context, so the menu opens a
    // window backed by the test data.
    wexo::shell::WindowFactory windows;
    windows.add(wexo::shell::WindowKind::WexoExport,
                [this](QWidget* parent) { return new WexoExport(context(), parent); });
    wexo::shell::WexoMDI main(data->state, windows);
    main.show();
    QAction* print = main.findChild<QAction*>(QStringLiteral("mPrint"));
    ASSERT_NE(print, nullptr);
    auto* window = qobject_cast<WexoExport*>(main.showSingle(wexo::shell::WindowKind::WexoExport));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(main.mdiArea()->currentSubWindow()->isMaximized());
    // File > Print mirrors the window's Print button, so it stays disabled until an export has
    // produced a log.
    EXPECT_FALSE(print->isEnabled());

    ScopedDialogScript dialogs;
    expectConfirmation(dialogs);
    child<QPushButton>(*window, "cmdExport")->click();
    EXPECT_TRUE(print->isEnabled());
    // The print dialog is scripted to be cancelled before the menu action triggers it, so the test
    // does not block.
    dialogs->expectPrint().cancel();
    print->trigger();
}

// Instantiates the parameterized tests above for the fixture's engines; without an instantiation,
// gtest runs none of the TEST_P cases.
EXPORT_ENGINES(WexoExportTest);

} // namespace
