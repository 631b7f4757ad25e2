/*
 * Tests the folder picker DirBrowse: GetPath shows it modally, and the callback given to whenModal
 * acts on the shown dialog. The callback opens folders through the list's activated signal, clicks
 * OK or Cancel by object name, presses Escape or closes the window. Each test starts from a
 * temporary tree holding Templates/Mixed Case. The checks cover the path GetPath answers, the
 * cancelled flag, the current-path label, and where the folder list is scrolled. Waits poll for up
 * to 30 seconds because the file-system model loads folders in the background before rows and
 * indexes exist.
 */
#include "main/shell/DirBrowse.h"

#include "ModalScript.h"
#include "TestWindows.h"
#include "platform/ui/ElidedLabel.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace wexo::shell;
using wexo::ui::ElidedLabel;

namespace {

class DirBrowseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // mkpath creates both levels at once; the space and the mixed case in the child's name
        // test that paths are answered exactly as they exist on disk.
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Templates/Mixed Case")));
        start = root.filePath(QStringLiteral("Templates"));
    }

    // Opens a folder in the folder list as a double click does.
    static void open(DirBrowse& picker, const QString& path)
    {
        auto* list = picker.findChild<QTreeView*>(QStringLiteral("Dir1"));
        auto* model = qobject_cast<QFileSystemModel*>(list->model());
        // The test emits activated itself instead of simulating a double click, so it does not
        // depend on where the row is drawn.
        emit list->activated(model->index(path));
    }

    static void click(DirBrowse& picker, const char* button)
    {
        QTest::mouseClick(picker.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }

    // root is declared before picker, so the dialog is destroyed before the temporary tree is
    // removed.
    QTemporaryDir root;
    QString start;
    DirBrowse picker;
};

TEST_F(DirBrowseTest, OkWithoutChangeAnswersTheStartingFolder)
{
    picker.setWindowTitle(QStringLiteral("Template Path..."));
    whenModal<DirBrowse>([](DirBrowse& shown) {
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Template Path..."));
        click(shown, "cmdOK");
    });
    // The script only runs once GetPath shows the dialog, so registering it first and calling
    // GetPath afterwards is the required order.
    EXPECT_EQ(picker.GetPath(start), start);
    EXPECT_FALSE(picker.cancelled());
}

TEST_F(DirBrowseTest, OpenedFolderIsAnsweredInItsRealCase)
{
    const QString chosen = start + QStringLiteral("/Mixed Case");
    whenModal<DirBrowse>([chosen](DirBrowse& shown) {
        open(shown, chosen);
        click(shown, "cmdOK");
    });
    EXPECT_EQ(picker.GetPath(start), chosen);
}

// Only a folder opened in the list is chosen: one clicked once is merely
// highlighted, and OK answers the folder the list was opened on.
TEST_F(DirBrowseTest, AFolderClickedOnceIsNotChosen)
{
    const QString chosen = start + QStringLiteral("/Mixed Case");
    whenModal<DirBrowse>([this, chosen](DirBrowse& shown) {
        auto* list = shown.findChild<QTreeView*>(QStringLiteral("Dir1"));
        auto* model = qobject_cast<QFileSystemModel*>(list->model());
        // The starting folder is open in the list, its subfolder below it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The row can only be clicked once the start folder is current and expanded and
                // its child has been loaded; before that, visualRect has no valid row to hit.
                return model->filePath(list->currentIndex()) == start &&
                       model->index(chosen).isValid() && list->isExpanded(list->currentIndex());
            },
            30000));
        const QModelIndex folder = model->index(chosen);
        list->scrollTo(folder);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(folder).center());
        EXPECT_EQ(model->filePath(list->currentIndex()), chosen);
        // A single click moves the list's current index but leaves the label on the opened folder.
        // The label shows native separators, which are backslashes on Windows.
        EXPECT_EQ(shown.findChild<ElidedLabel*>(QStringLiteral("lblCurrentPath"))->text(),
                  QDir::toNativeSeparators(start));
        click(shown, "cmdOK");
    });
    EXPECT_EQ(picker.GetPath(start), start);
}

TEST_F(DirBrowseTest, BackslashesSeparateFoldersOfTheStartingFolder)
{
    // A stored value with backslashes and a trailing backslash is answered with forward slashes
    // and no trailing separator, e.g. "…\Mixed Case\" becomes "…/Mixed Case".
    QString stored = start + QStringLiteral("\\Mixed Case\\");
    whenModal<DirBrowse>([](DirBrowse& shown) { click(shown, "cmdOK"); });
    EXPECT_EQ(picker.GetPath(stored), start + QStringLiteral("/Mixed Case"));
}

TEST_F(DirBrowseTest, CancelAnswersTheStartingValueAsGiven)
{
    // A relative stored path is returned exactly as given on Cancel, without being resolved, even
    // though a folder was opened meanwhile.
    const QString stored = QStringLiteral("..\\templates\\");
    whenModal<DirBrowse>([this](DirBrowse& shown) {
        open(shown, start);
        click(shown, "cmdCancel");
    });
    EXPECT_EQ(picker.GetPath(stored), stored);
    EXPECT_TRUE(picker.cancelled());
}

TEST_F(DirBrowseTest, EscapeIsCancel)
{
    whenModal<DirBrowse>([](DirBrowse& shown) { QTest::keyClick(&shown, Qt::Key_Escape); });
    EXPECT_EQ(picker.GetPath(start), start);
    EXPECT_TRUE(picker.cancelled());
}

TEST_F(DirBrowseTest, ClosingTheWindowIsNoCancel)
{
    // The picker is preset to cancelled, so the later EXPECT_FALSE shows that GetPath clears the
    // flag when the dialog opens.
    picker.setCancelled(true); // a caller's earlier value does not count
    const QString chosen = start + QStringLiteral("/Mixed Case");
    whenModal<DirBrowse>([chosen](DirBrowse& shown) {
        EXPECT_FALSE(shown.cancelled());
        open(shown, chosen);
        // Closing the window keeps the folder opened in the list, unlike Cancel, which answers the
        // starting value.
        shown.close();
    });
    EXPECT_EQ(picker.GetPath(start), chosen);
    EXPECT_FALSE(picker.cancelled());
}

TEST_F(DirBrowseTest, MissingStartingFolderOpensOnTheCurrentFolder)
{
    whenModal<DirBrowse>([](DirBrowse& shown) { click(shown, "cmdOK"); });
    // The expected value is cleaned with cleanPath, so it carries no trailing or doubled
    // separators.
    EXPECT_EQ(picker.GetPath(root.filePath(QStringLiteral("gone"))),
              QDir::cleanPath(QDir::currentPath()));
}

TEST_F(DirBrowseTest, ChoosingADriveMovesToItsRoot)
{
    whenModal<DirBrowse>([](DirBrowse& shown) {
        auto* drives = shown.findChild<QComboBox*>(QStringLiteral("Drive1"));
        // The drive combo's item data holds each root path; findData finds the row for the
        // filesystem root, and activated by that index switches the list to it.
        const int rootDrive = drives->findData(QDir::rootPath());
        EXPECT_GE(rootDrive, 0);
        emit drives->activated(rootDrive);
        click(shown, "cmdOK");
    });
    EXPECT_EQ(picker.GetPath(start), QDir::rootPath());
}

TEST_F(DirBrowseTest, StartingFolderIsSelectedInViewAndShownAsText)
{
    // More folders than the list shows at once; the wanted one far down.
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(QDir(start).mkdir(QStringLiteral("Folder %1").arg(i, 2, 10, QLatin1Char('0'))));
    const QString wanted = start + QStringLiteral("/Folder 71");
    whenModal<DirBrowse>([wanted](DirBrowse& shown) {
        auto* list = shown.findChild<QTreeView*>(QStringLiteral("Dir1"));
        auto* model = qobject_cast<QFileSystemModel*>(list->model());
        const auto inView = [list, model, wanted] {
            const QModelIndex current = list->currentIndex();
            return model->filePath(current) == wanted &&
                   list->selectionModel()->isSelected(current) &&
                   list->viewport()->rect().contains(list->visualRect(current));
        };
        EXPECT_TRUE(QTest::qWaitFor(inView, 30000));
        // And there it stays while the rest of the tree is read: a batch of
        // rows may have just moved it, and the list follows it on the next
        // turn of the event loop.
        QTest::qWait(1000);
        EXPECT_TRUE(QTest::qWaitFor(inView, 5000));
        EXPECT_EQ(shown.findChild<ElidedLabel*>(QStringLiteral("lblCurrentPath"))->text(),
                  QDir::toNativeSeparators(wanted));
        click(shown, "cmdOK");
    });
    EXPECT_EQ(picker.GetPath(wanted), wanted);
}

TEST_F(DirBrowseTest, TheListStaysWhereTheUserMovedIt)
{
    const QString wanted = start + QStringLiteral("/Mixed Case");
    whenModal<DirBrowse>([this, wanted](DirBrowse& shown) {
        auto* list = shown.findChild<QTreeView*>(QStringLiteral("Dir1"));
        auto* model = qobject_cast<QFileSystemModel*>(list->model());
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->filePath(list->currentIndex()) == wanted; },
                                    30000));
        // Home makes the first row current, standing in for the user moving away from the folder
        // the list opened on.
        QTest::keyClick(list, Qt::Key_Home);
        const QString first = model->filePath(list->currentIndex());
        ASSERT_NE(first, wanted);
        // Folders that appear meanwhile move rows; the list does not jump
        // back to the folder it opened on.
        for (int i = 0; i < 20; ++i)
            QDir(start).mkdir(QStringLiteral("New %1").arg(i));
        QTest::qWait(1000);
        EXPECT_EQ(model->filePath(list->currentIndex()), first);
        EXPECT_EQ(list->verticalScrollBar()->value(), 0);
        click(shown, "cmdCancel");
    });
    // The answer is not checked; the call only serves to show the dialog so the script runs.
    picker.GetPath(wanted);
}

TEST_F(DirBrowseTest, OpeningAFolderShowsItsPath)
{
    const QString chosen = start + QStringLiteral("/Mixed Case");
    whenModal<DirBrowse>([chosen](DirBrowse& shown) {
        open(shown, chosen);
        // The label follows an opened folder at once, before OK is pressed.
        EXPECT_EQ(shown.findChild<ElidedLabel*>(QStringLiteral("lblCurrentPath"))->text(),
                  QDir::toNativeSeparators(chosen));
        click(shown, "cmdCancel");
    });
    picker.GetPath(start);
}

} // namespace
