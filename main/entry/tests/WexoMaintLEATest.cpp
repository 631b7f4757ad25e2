/*
 * Tests the LEA maintenance window against a sample database on each entry engine, and the page
 * layout of its printed listing. Each parameterized test starts from SetUp, which opens a fresh
 * database and window and finds the grid DataGrid1 and its LEATableModel. The helpers type into
 * cells through the model's setData, as the grid does, then read back the stored column from
 * WEXO.LEA and find a row by its LEAID. Edits are judged three ways: what setData returns, the
 * status label, and what the table holds. The LEAListingTest cases call LEAListing::pages without
 * a database and compare its output with the lines heading() builds.
 */
#include "main/entry/WexoMaintLEA.h"

#include "EntryDatabase.h"
#include "main/entry/LEAListing.h"
#include "main/entry/LEATableModel.h"
#include "main/shell/WexoMDI.h"
#include "main/shell/WindowFactory.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace wexo;
using wexo::entry::LEAListing;
using wexo::entry::WexoMaintLEA;
using wexo::ui::ScopedDialogScript;

namespace {

// The sample database's LEA table: nine LEAs of the counties 12, 31 and 47.
class WexoMaintLEATest : public ::testing::TestWithParam<EntryDatabase::Engine>
{
protected:
    // Each test gets its own database and window. A test that replaces the window, as the
    // officer's login does, must look up grid and model again, because both belong to the window.
    void SetUp() override
    {
        // The engine check comes before anything is built, so a skipped test never opens a
        // database.
        SKIP_WITHOUT_ENGINE();
        data = std::make_unique<EntryDatabase>(GetParam());
        window = std::make_unique<WexoMaintLEA>(data->context());
        grid = window->findChild<QTableView*>(QStringLiteral("DataGrid1"));
        // qobject_cast gives null when the grid holds some other model, and the assertion then
        // stops the test before any test body uses it.
        model = qobject_cast<entry::LEATableModel*>(grid->model());
        ASSERT_NE(model, nullptr);
    }

    QString status() const
    {
        // This is the window's status line, where ValidateColumn's messages and write errors
        // appear; it is empty after an accepted edit.
        return window->findChild<QLabel*>(QStringLiteral("lblStatusBar"))->text();
    }

    // Types a value into a cell as the grid hands it over.
    bool type(int row, int column, const QString& value)
    {
        // It goes through setData, the same path the grid's commit takes. It returns false when
        // the window refuses the value, and a refused value is neither stored nor shown in the
        // row.
        return model->setData(model->index(row, column), value);
    }

    QString stored(const QString& leaid, const QString& column) const
    {
        // The column and LEAID are pasted into the SQL text, so only the test's own literals
        // belong here. When no row has the key the result is an empty string, which the tests use
        // to show that a key has moved.
        return data
            ->value(QStringLiteral("select %1 from WEXO.LEA where LEAID = '%2'").arg(column, leaid))
            .toString();
    }

    int row(const QString& leaid) const
    {
        // Only stored rows are searched, not the new-row line after them; it returns -1 when no
        // stored row has that LEAID.
        for (int r = 0; r < model->storedRows(); ++r)
            if (model->rowValues(r).value(0) == leaid)
                return r;
        return -1;
    }

    std::unique_ptr<EntryDatabase> data;
    std::unique_ptr<WexoMaintLEA> window;
    QTableView* grid = nullptr;
    entry::LEATableModel* model = nullptr;
};

TEST_P(WexoMaintLEATest, ValidateColumnChecksEachColumnsRulesInOrder)
{
    // Columns 0 to 4 are LEAID, Name, CountyID, LEAType and DistrictType; column 5 and column -1
    // have no rules. An empty message means the value is accepted and the status is cleared.
    const struct
    {
        int column;
        const char* value;
        const char* message; // empty: accepted
    } cases[] = {
        {0, "", "No Leaid!"},
        {0, "1234", "LEAID not 5 digits!"},
        {0, "123456", "LEAID not 5 digits!"},
        {0, "1234a", "LEAID not 5 digits!"},
        {0, "12345", ""},
        {1, "", "No Name!"},
        {1, "Any Name at all", ""},
        {2, "", "No CountyID!"},
        {2, "9", "CountyId not 2 digits!"},
        {2, "1%", "CountyId not 2 digits!"},
        {2, "99", "Invalid CountyId!"},
        {2, "31", ""},
        {3, "", "No LEAType!"},
        {3, "c", "LEAType not C, D, or J!"},
        {3, "CD", "LEAType not C, D, or J!"},
        {3, "J", ""},
        {4, "", "No DistrictType!"},
        {4, "5", "DistrictType not 2 digits!"},
        {4, "50", "Invalid DistrictType (not 00, 12, 42, 48, 52, 54, or 56)"},
        {4, "12", ""},
        {4, "56", ""},
        {5, "", ""},
        {-1, "", ""},
    };
    // The cases run in order against one window, so each accepted case also checks that the
    // previous case's message gets cleared.
    for (const auto& c : cases) {
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(window->ValidateColumn(c.column, QString::fromUtf8(c.value)), message.isEmpty())
            << c.column << " " << c.value;
        EXPECT_EQ(window->lastMessage(), message) << c.column << " " << c.value;
        EXPECT_EQ(status(), message) << c.column << " " << c.value;
    }
}

TEST_P(WexoMaintLEATest, OpensTheRowsInCountyOrderWithANewRowLine)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("LEA Maintenance"));
    // There are nine stored rows plus the new-row line, which the vertical header marks with "*".
    EXPECT_EQ(window->rowCount(), 9);
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_EQ(model->rowValues(0),
              QStringList({"12100", "Marrow County Office of Education", "12", "C", "00"}));
    EXPECT_EQ(model->rowValues(8).value(0), QStringLiteral("47801"));
    EXPECT_EQ(model->headerData(9, Qt::Vertical).toString(), QStringLiteral("*"));
    EXPECT_EQ(data->progress, nullptr); // unloaded once the rows were read
}

TEST_P(WexoMaintLEATest, AcceptedEditsAreWrittenAtOnce)
{
    // An apostrophe, double quotes and 200 more characters check that the write carries quotes and
    // length through unchanged.
    const QString name =
        QStringLiteral("Fernhollow Elementary District, O'Neil \"annex\" ") + QString(200, u'x');
    EXPECT_TRUE(type(row("12346"), 1, name));
    EXPECT_EQ(stored("12346", "Name"), name);
    // The key may change too, data of the LEA or not.
    EXPECT_TRUE(type(row("12347"), 0, QStringLiteral("12348")));
    // After the key change the row's other columns stay with it: its DistrictType 56 is read under
    // 12348, and nothing remains under 12347.
    EXPECT_EQ(stored("12348", "DistrictType"), QStringLiteral("56"));
    EXPECT_TRUE(stored("12347", "Name").isEmpty());
    EXPECT_EQ(status(), QString());
}

TEST_P(WexoMaintLEATest, ANewRowIsWrittenOnceItsLEAIDIsAccepted)
{
    // The new-row line sits just after the stored rows.
    const int line = model->storedRows();
    EXPECT_TRUE(type(line, 1, QStringLiteral("Newfield Elementary")));
    EXPECT_TRUE(type(line, 2, QStringLiteral("47")));
    EXPECT_TRUE(model->addingNew());
    // Name and CountyID are held in the model while the row is being added and are not written
    // yet, so the table still has nine rows.
    EXPECT_EQ(data->value(QStringLiteral("select count(*) from WEXO.LEA")).toInt(), 9);

    EXPECT_TRUE(type(line, 0, QStringLiteral("47802")));
    EXPECT_EQ(stored("47802", "Name"), QStringLiteral("Newfield Elementary"));
    EXPECT_EQ(stored("47802", "CCode"), QStringLiteral("47"));
    // Once the LEAID is accepted, the row is inserted with the values typed before it, and a fresh
    // new-row line appears at row 10, making eleven rows.
    EXPECT_EQ(model->rowCount(), 11);
    EXPECT_FALSE(model->addingNew());
    EXPECT_EQ(model->headerData(10, Qt::Vertical).toString(), QStringLiteral("*"));

    // Later edits on that row go straight to the stored LEA, like edits on any other row.
    EXPECT_TRUE(type(line, 3, QStringLiteral("D")));
    EXPECT_EQ(stored("47802", "LEAType"), QStringLiteral("D"));
    // Rows added since the window opened are not part of a listing of all.
    EXPECT_EQ(window->listingRows(false).size(), 9);
}

// An officer's login, which holds the program's role alone, adds and
// changes LEAs; it may delete none, and the window offers no deletion.
TEST_P(WexoMaintLEATest, AnOfficersLoginAddsAndChangesLEAs)
{
    if (GetParam() != EntryDatabase::Engine::PostgreSQL)
        GTEST_SKIP() << "logins and roles are the PostgreSQL server's";
    const db::test::OfficerLogin officer(data->database.connection(),
                                         QStringLiteral("fo_maintaining"));
    data->workAs(officer);
    // The window is opened again after workAs so that its context comes from the officer's login,
    // not the first one.
    window = std::make_unique<WexoMaintLEA>(data->context());
    grid = window->findChild<QTableView*>(QStringLiteral("DataGrid1"));
    model = qobject_cast<entry::LEATableModel*>(grid->model());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(type(row("12346"), 1, QStringLiteral("Fernhollow Union")));
    EXPECT_EQ(stored("12346", "Name"), QStringLiteral("Fernhollow Union"));
    const int line = model->storedRows();
    EXPECT_TRUE(type(line, 1, QStringLiteral("Newfield Elementary")));
    EXPECT_TRUE(type(line, 0, QStringLiteral("47802")));
    EXPECT_EQ(stored("47802", "Name"), QStringLiteral("Newfield Elementary"));
    EXPECT_EQ(status(), QString());
}

TEST_P(WexoMaintLEATest, ARefusedValueIsNotWritten)
{
    // A four-digit LEAID and county 99 are both refused on a stored row, and neither reaches the
    // table or the model's row.
    EXPECT_FALSE(type(row("12345"), 0, QStringLiteral("1234")));
    EXPECT_EQ(status(), QStringLiteral("LEAID not 5 digits!"));
    EXPECT_FALSE(type(row("12345"), 2, QStringLiteral("99")));
    EXPECT_EQ(stored("12345", "CCode"), QStringLiteral("12"));
    EXPECT_EQ(model->rowValues(row("12345")).value(2), QStringLiteral("12"));
    // A non-numeric LEAID on the new-row line adds no row, so the count stays at ten.
    EXPECT_FALSE(type(model->storedRows(), 0, QStringLiteral("abcde")));
    EXPECT_EQ(model->rowCount(), 10);

    // In the grid the refused text stays in its cell, in an open editor.
    window->show();
    // DistrictType 50 goes through a real editor: Return commits it, the window refuses it, and
    // the grid reopens an editor on the same cell, still holding "50".
    const QModelIndex cell = model->index(row("12345"), 4);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("50"));
    QTest::keyClick(editor, Qt::Key_Return);
    // This finds the visible line edit, since the refused editor may have been replaced by a new
    // one; it reports "(no editor)" when none is open.
    const auto reopened = [this] {
        for (QLineEdit* line : grid->findChildren<QLineEdit*>())
            if (line->isVisible())
                return line->text();
        return QStringLiteral("(no editor)");
    };
    // The editor reopens through the event loop, so the test waits up to five seconds for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened() == u"50"; }, 5000))
        << reopened().toStdString();
    EXPECT_EQ(grid->currentIndex(), cell);
    // The stored DistrictType keeps its sample value, 54.
    EXPECT_EQ(stored("12345", "DistrictType"), QStringLiteral("54"));
}

TEST_P(WexoMaintLEATest, AWriteErrorIsShownAndTheChangeDropped)
{
    // A new LEA with a key another row holds.
    const int line = model->storedRows();
    EXPECT_TRUE(type(line, 1, QStringLiteral("Twin")));
    // LEAID 12345 passes validation but is the key of a stored row, so the insert fails. The
    // status starts with "Error: ", the new row is dropped (ten rows remain), and the first LEA is
    // left as it was.
    EXPECT_TRUE(type(line, 0, QStringLiteral("12345")));
    EXPECT_TRUE(status().startsWith(QStringLiteral("Error: "))) << status().toStdString();
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_FALSE(model->addingNew());
    EXPECT_EQ(stored("12345", "Name"), QStringLiteral("Brightwater Unified School District"));

    // After refuseWrites, writes fail on this engine. The edit is still accepted (true is
    // returned), but the model's row and the table keep the old name.
    data->refuseWrites(GetParam());
    EXPECT_TRUE(type(row("12346"), 1, QStringLiteral("Renamed")));
    EXPECT_TRUE(status().startsWith(QStringLiteral("Error: "))) << status().toStdString();
    EXPECT_EQ(model->rowValues(row("12346")).value(1),
              QStringLiteral("Fernhollow Elementary School District"));
    EXPECT_EQ(stored("12346", "Name"), QStringLiteral("Fernhollow Elementary School District"));
}

TEST_P(WexoMaintLEATest, FirstAndLastRowGoToColumnZeroAndClearTheStatus)
{
    // An empty LEAID puts "No Leaid!" in the status, so each click below has a message to clear.
    window->ValidateColumn(0, QString());
    window->findChild<QPushButton*>(QStringLiteral("cmdLast"))->click();
    // cmdLast goes to the last stored row, row 8, not to the new-row line.
    EXPECT_EQ(grid->currentIndex(), model->index(8, 0));
    EXPECT_EQ(status(), QString());
    window->ValidateColumn(0, QString());
    // Starting from column 3 checks that cmdFirstRow resets the column as well as the row.
    grid->setCurrentIndex(model->index(4, 3));
    window->findChild<QPushButton*>(QStringLiteral("cmdFirstRow"))->click();
    EXPECT_EQ(grid->currentIndex(), model->index(0, 0));
    EXPECT_EQ(status(), QString());
}

TEST_P(WexoMaintLEATest, ListsAllRowsOrOneScreenfulFromTheCurrentRow)
{
    EXPECT_EQ(window->listingRows(false).size(), 9);
    // From row 6 of nine, the screenful holds rows 6 to 8: three rows, starting at 31420.
    grid->setCurrentIndex(model->index(6, 2));
    const QList<QStringList> selection = window->listingRows(true);
    ASSERT_EQ(selection.size(), 3);
    EXPECT_EQ(selection.first().value(0), QStringLiteral("31420"));
}

TEST_P(WexoMaintLEATest, PrintsTheListingThroughThePrinterDialog)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("lea.pdf"));
    {
        // ScopedDialogScript answers the print dialog that PrintMe opens. Here it cancels, and no
        // file is made.
        ScopedDialogScript dialogs;
        dialogs->expectPrint().cancel();
        window->PrintMe();
    }
    EXPECT_FALSE(QFile::exists(pdf));

    // With row 7 current and the selection chosen, the PDF holds only the selected part of the
    // listing. pdftotext must be on the path to read it back.
    grid->setCurrentIndex(model->index(7, 0));
    ScopedDialogScript dialogs;
    dialogs->expectPrint().printSelection().printToPdf(pdf);
    window->PrintMe();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("LEA Table"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Tessaly Valley Regional Services JPA")));
    EXPECT_FALSE(printed.contains(QStringLiteral("Marrow County Office"))); // the selection only
}

TEST_P(WexoMaintLEATest, TheMenuItemOpensTheWindow)
{
    window.reset();
    shell::WindowFactory windows;
    const entry::EntryContext context = data->context();
    // The factory builds the window for the menu's kind. The lambda holds context by reference,
    // and context is declared before mdi, so it outlives every window made.
    windows.add(shell::WindowKind::WexoMaintLEA,
                [&context](QWidget* parent) { return new WexoMaintLEA(context, parent); });
    shell::WexoMDI mdi(data->state, windows);
    mdi.show();
    auto* item = mdi.findChild<QAction*>(QStringLiteral("mLEAMaint"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    auto* opened = qobject_cast<WexoMaintLEA*>(mdi.activeChild());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->rowCount(), 9);
    auto* print = opened->findChild<QPushButton*>(QStringLiteral("cmdPrint"));
    EXPECT_TRUE(mdi.findChild<QAction*>(QStringLiteral("mPrint"))->isEnabled());
    EXPECT_TRUE(print->isEnabled());
    // Print acts on the active window only.
    QMdiSubWindow* other = mdi.addChild(new QWidget);
    other->show();
    mdi.findChild<QMdiArea*>()->setActiveSubWindow(other);
    // Activating another child turns off this window's Print button and the mPrint action;
    // reactivating the LEA window turns the button back on.
    EXPECT_FALSE(print->isEnabled());
    EXPECT_FALSE(mdi.findChild<QAction*>(QStringLiteral("mPrint"))->isEnabled());
    mdi.findChild<QMdiArea*>()->setActiveSubWindow(
        qobject_cast<QMdiSubWindow*>(opened->parentWidget()));
    EXPECT_TRUE(print->isEnabled());
    opened->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
    // Closing defers the window's deletion, and flushing DeferredDelete events lets the next check
    // see it gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mdi.findChild<WexoMaintLEA*>(), nullptr);
}

ENTRY_ENGINES(WexoMaintLEATest);

// This builds the ten lines expected at the top of each page: five blank lines, the title with the
// date padded to 30 characters and the page number, a blank line, two column-heading lines, and a
// blank line.
QStringList heading(const QString& date, int page)
{
    return {QString(),
            QString(),
            QString(),
            QString(),
            QString(),
            QStringLiteral("       LEA Table ") + QString(20, u' ') + date +
                QString(30 - date.size(), u' ') + QStringLiteral("Page: ") + QString::number(page),
            QString(),
            QStringLiteral("       LEA       Name") + QString(41, u' ') +
                QStringLiteral("County    LEA    District"),
            QStringLiteral("        ID") + QString(52, u' ') +
                QStringLiteral("  ID      Type   Type"),
            QString()};
}

TEST(LEAListingTest, AnEmptyTablePrintsOneHeadingBlock)
{
    const QString date = QStringLiteral("12/13/2026 1:30 AM");
    // An empty row list still yields one page that holds only the heading.
    EXPECT_EQ(LEAListing::pages({}, date), QList<QStringList>{heading(date, 1)});
}

TEST(LEAListingTest, FortyNineRowsGoOnAPage)
{
    QList<QStringList> rows;
    // With fifty rows, 49 fill page one after its 10 heading lines, and the 50th row makes page
    // two 11 lines long.
    for (int i = 1; i <= 50; ++i)
        rows << QStringList{QString::number(10000 + i), QStringLiteral("District %1").arg(i),
                            QStringLiteral("12"), QStringLiteral("D"), QStringLiteral("54")};
    const QList<QStringList> pages = LEAListing::pages(rows, QStringLiteral("now"));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].mid(0, 10), heading(QStringLiteral("now"), 1));
    EXPECT_EQ(pages[0].size(), 10 + 49);
    // A detail line is seven spaces, the LEAID, five spaces, then the name padded so that the
    // county code starts at character 62 (17 + 10 + 35 here), then the LEA type and district type
    // at fixed gaps.
    EXPECT_EQ(pages[0][10], QStringLiteral("       10001     District 1") + QString(35, u' ') +
                                QStringLiteral("12        D      54"));
    EXPECT_EQ(pages[1].mid(0, 10), heading(QStringLiteral("now"), 2));
    ASSERT_EQ(pages[1].size(), 11);
    EXPECT_TRUE(pages[1][10].startsWith(QStringLiteral("       10050     District 50")));
}

TEST(LEAListingTest, ANameTooLongForItsColumnPushesTheRestToANewLine)
{
    // A 50-character name runs past character 62, so the line breaks after it, and the rest of the
    // row continues on a new line indented 62 spaces, all within the same list entry.
    const QStringList row{"12345", QString(50, u'N'), "12", "D", "54"};
    const QList<QStringList> pages = LEAListing::pages({row}, QStringLiteral("now"));
    EXPECT_EQ(pages[0].value(10), QStringLiteral("       12345     ") + QString(50, u'N') +
                                      QStringLiteral("\n") + QString(62, u' ') +
                                      QStringLiteral("12        D      54"));
}

} // namespace
