/*
 * Fills the USERELEMENT table of a test database on SQLite and on PostgreSQL, then checks the text
 * that the LEA Custom window puts into its RichTextBox1 box. LEACustomDatabase holds the database,
 * an AppState and a Wexodb bound to the database's connection, and add inserts one Element row.
 * Each ListCase supplies the rows, the current LEA and the expected text, which render turns into
 * one string with bold runs and indented paragraphs marked. Further tests cover a failed query, a
 * very small window, and opening the window from the main window's menu, where they check margins,
 * size after restore and closing.
 */
#include "main/shell/WexoLEACustom.h"

#include "TestWindows.h"
#include "db/tests/TestDatabase.h"
#include "main/shell/AppState.h"
#include "main/shell/WexoMDI.h"
#include "main/shell/Wexodb.h"
#include "main/shell/WindowFactory.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace wexo;
using namespace wexo::shell;
using schema::TestDatabase;
using ui::ScopedDialogScript;
using ui::TextMatch;

namespace {

// One USERELEMENT row; the fiscal year as it is bound (a number, or text that
// the SQLite column keeps as it is).
struct Element
{
    const char* lea;
    // A QVariant, so a case can bind text where the column normally receives a number.
    QVariant fiscalYear;
    const char* period;
    const char* colCode;
    const char* code;
    // std::nullopt stores NULL in valueDATA.
    std::optional<const char*> value;
};

// The box's paragraphs: a bold run between "*", an indented paragraph
// after a tab.
QString render(const QTextEdit& box)
{
    QStringList paragraphs;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        // Any positive left margin counts as indented; the tab records that the margin exists, not
        // how wide it is.
        QString text = block.blockFormat().leftMargin() > 0 ? QStringLiteral("\t") : QString();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A weight at or above QFont::Bold counts as bold. Each bold fragment is wrapped on
            // its own, so two adjacent bold fragments would read "*a**b*".
            const bool bold = fragment.charFormat().fontWeight() >= QFont::Bold;
            text += bold ? u'*' + fragment.text() + u'*' : fragment.text();
        }
        paragraphs << text;
    }
    // A QTextDocument always has at least one block, so an empty box renders as one empty
    // paragraph, that is an empty string, which is what the empty-box cases expect.
    return paragraphs.join(u'\n');
}

class LEACustomDatabase
{
public:
    // CurrentLEA starts as 12345, the LEA of most rows; the list test overwrites it from its case
    // before building the window.
    explicit LEACustomDatabase(TestDatabase::Engine engine) : database(engine)
    {
        state.DBOwner = database.owner();
        state.CurrentLEA = QStringLiteral("12345");
        db = std::make_unique<Wexodb>(state);
        db->setDBConnection(database.connection());
    }

    void add(const Element& e)
    {
        // A missing value becomes a null QVariant, so the column receives NULL rather than an
        // empty string.
        const QVariant value = e.value ? QVariant(QString::fromUtf8(*e.value)) : QVariant();
        // The six placeholders are bound in column order. A failed insert ends only this method
        // through ASSERT_TRUE.
        ASSERT_TRUE(database.connection()->Execute(
            database.sql(QStringLiteral("insert into WEXO.USERELEMENT (leaid, fiscalyear, "
                                        "period, ColCode, elementCODES, valueDATA) values "
                                        "(?, ?, ?, ?, ?, ?)")),
            {QString::fromUtf8(e.lea), e.fiscalYear, QString::fromUtf8(e.period),
             QString::fromUtf8(e.colCode), QString::fromUtf8(e.code), value}));
    }

    TestDatabase database;
    AppState state;
    std::unique_ptr<Wexodb> db;
};

struct ListCase
{
    const char* name;
    std::vector<Element> rows;
    QString expected;
    // A case overrides this to ask for an LEA that matches none of its rows.
    const char* lea = "12345";
    // Marks a case that only SQLite can store; SetUp skips it on every other engine.
    bool sqliteOnly = false;
};

const ListCase ListCases[] = {
    {"NoCustomElementsLeaveTheBoxEmpty",
     {{"12345", 2001, "A", "BA", "SE.NAME", "other"},
      {"12345", 2001, "A", "BA", "lea.NAME", "lower case"},
      {"12345", 2001, "A", "BA", "XLEA.NAME", "inside"},
      {"12346", 2001, "A", "BA", "LEA.NAME", "other LEA"}},
     ""},
    {"OneDataSetHasOneHeadingAndOneYearLine",
     {{"12345", 2001, "A", "BA", "LEA.PHONE", "555-0100"},
      {"12345", 2001, "A", "BA", "LEA.NAME", "Kestrel"}},
     "*Period: Unaudited Actuals*\n"
     "    2001/02 Unaudited Actuals\n"
     "\tNAME : Kestrel\n\t\n"
     "\tPHONE : 555-0100\n\t\n"},
    {"YearRepeatsUnderEachPeriodAndColumnsShareTheirYear",
     {{"12345", 2002, "BS1", "BB", "LEA.B", "budget"},
      {"12345", 2002, "BS1", "BE", "LEA.E", "estimated"},
      {"12345", 2002, "A", "BA", "LEA.A", "actual"},
      {"12345", 2001, "A", "BA", "LEA.A", "older"}},
     "*Period: Unaudited Actuals*\n"
     "    2001/02 Unaudited Actuals\n"
     "\tA : older\n\t\n"
     "    2002/03 Unaudited Actuals\n"
     "\tA : actual\n\t\n"
     "*Period: July 1 Budget (Single Adoption)*\n"
     "    2002/03 Budget\n"
     "\tB : budget\n\t\n"
     " Estimated Actuals\n"
     "\tE : estimated\n\t\n"},
    {"NamesAndValuesLoseLeadingBlanksOnly",
     {{"12345", 1999, "A", "BA", "LEA.  Spaced  ", "  value  "},
      {"12345", 1999, "A", "BA", "LEA.LEA.TWICE", "x"},
      {"12345", 1999, "A", "BA", "LEA.NULL", std::nullopt}},
     "*Period: Unaudited Actuals*\n"
     "    1999/00 Unaudited Actuals\n"
     "\tSpaced   : value  \n\t\n"
     "\tTWICE : x\n\t\n"
     "\tNULL : \n\t\n"},
    {"UnknownCodesShowTheirUnknownTexts",
     {{"12345", 2001, "Q", "ZZ", "LEA.NAME", "v"}},
     "*Period: Unknown Period*\n"
     "    2001/02 Unknown Type of Data\n"
     "\tNAME : v\n\t\n"},
    {"TheLEAIsAValueNeverSQL",
     {{"12345", 2001, "A", "BA", "LEA.NAME", "v"}},
     "",
     "x' or leaid like '%"},
    {"AYearThatIsNoNumberStandsAsItIs",
     {{"12345", QStringLiteral("FY01"), "A", "BA", "LEA.NAME", "v"}},
     "*Period: Unaudited Actuals*\n"
     "    FY01 Unaudited Actuals\n"
     "\tNAME : v\n\t\n",
     "12345",
     true},
};

// Each instance runs one ListCase on one engine and builds a fresh LEACustomDatabase in SetUp.
class WexoLEACustomTest
    : public ::testing::TestWithParam<std::tuple<TestDatabase::Engine, ListCase>>
{
protected:
    void SetUp() override
    {
        const auto engine = std::get<0>(GetParam());
        if (!TestDatabase::available(engine))
            GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
        // PostgreSQL's integer column takes no text.
        if (std::get<1>(GetParam()).sqliteOnly && engine != TestDatabase::Engine::SQLite)
            GTEST_SKIP() << "SQLite keeps text in an integer column";
        // Built only after both skip checks, so a skipped instance never opens a database.
        data = std::make_unique<LEACustomDatabase>(engine);
    }

    std::unique_ptr<LEACustomDatabase> data;
};

TEST_P(WexoLEACustomTest, ListsTheLEAsCustomElements)
{
    const ListCase& c = std::get<1>(GetParam());
    for (const Element& row : c.rows)
        data->add(row);
    // Set after the rows are stored and before the window is built. The box is read straight after
    // construction, so the window must have filled it from what the constructor found.
    data->state.CurrentLEA = QString::fromUtf8(c.lea);

    // No message is scripted here, so listing is expected to raise none.
    ScopedDialogScript dialogs;
    const WexoLEACustom window(data->state, *data->db);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("LEA Custom Information"));
    const auto* box = window.findChild<QTextEdit*>(QStringLiteral("RichTextBox1"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(render(*box), c.expected);
}

// Each instance is named from the engine's name, an underscore and the case name.
INSTANTIATE_TEST_SUITE_P(Cases, WexoLEACustomTest,
                         ::testing::Combine(::testing::Values(TestDatabase::Engine::SQLite,
                                                              TestDatabase::Engine::PostgreSQL),
                                            ::testing::ValuesIn(ListCases)),
                         [](const auto& info) {
                             return db::test::engineName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST(WexoLEACustomFailure, AFailedQueryShowsItsErrorAndAnEmptyBox)
{
    LEACustomDatabase data(TestDatabase::Engine::SQLite);
    // Dropping the table makes the window's query fail. The script expects a box whose first text
    // is exactly "Database Error in GetRecordset", with any message text, and the box must then be
    // empty.
    data.database.execute(data.database.sql(QStringLiteral("drop table WEXO.USERELEMENT")));

    ScopedDialogScript dialogs;
    dialogs->expectMessage(TextMatch::exact(QStringLiteral("Database Error in GetRecordset")),
                           TextMatch::any());
    const WexoLEACustom window(data.state, *data.db);
    EXPECT_EQ(window.findChild<QTextEdit*>(QStringLiteral("RichTextBox1"))->toPlainText(),
              QString());
}

TEST(WexoLEACustomLayout, ALowWindowKeepsItsButtonInReach)
{
    LEACustomDatabase data(TestDatabase::Engine::SQLite);
    ScopedDialogScript dialogs;
    WexoLEACustom window(data.state, *data.db);
    // 300 by 100 pixels is far below the 640 by 480 the window has when restored. Even so, the
    // close button must end inside the window and the box height must not go negative.
    window.resize(300, 100);
    window.show();
    // Lets the show and resize events run, so the layout is applied before any geometry is read.
    QCoreApplication::processEvents();
    const auto* close = window.findChild<QPushButton*>(QStringLiteral("cmdClose"));
    EXPECT_LE(close->geometry().bottom(), window.rect().bottom());
    EXPECT_GE(window.findChild<QTextEdit*>(QStringLiteral("RichTextBox1"))->height(), 0);
}

// The window as the main window's menu opens it.
TEST(WexoLEACustomMenu, OpensMaximizedLaysOutByMarginsAndClosesWithItsButton)
{
    LEACustomDatabase data(TestDatabase::Engine::SQLite);
    data.add({"12345", 2001, "A", "BA", "LEA.NAME", "Kestrel"});
    AppState& state = data.state;
    state.AppTitle = QStringLiteral("WEXOSUITE");
    state.CurrentPeriod = QStringLiteral("BS1");
    WindowFactory windows;
    ScopedDialogScript dialogs;
    WexoMDI mdi(state, windows);
    auto* item = mdi.findChild<QAction*>(QStringLiteral("mCustom"));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled()) << "nothing to open yet";

    // The kind is registered only now, after the menu was found disabled; refreshMenus is what
    // makes the item notice it.
    windows.add(WindowKind::WexoLEACustom, [&data](QWidget* parent) {
        return new WexoLEACustom(data.state, *data.db, parent);
    });
    mdi.refreshMenus();
    mdi.show();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();

    auto* window = qobject_cast<WexoLEACustom*>(mdi.activeChild());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(mdi.mdiArea()->currentSubWindow()->isMaximized());
    // The main window counts as 1 and the new child brings the count to 2.
    EXPECT_EQ(state.OpenWindowCount, 2);
    auto* box = window->findChild<QTextEdit*>(QStringLiteral("RichTextBox1"));
    EXPECT_TRUE(box->toPlainText().contains(QStringLiteral("NAME : Kestrel")));

    // The box keeps 500 twips around it and 80 % of the height; the button is
    // centred 200 twips below it.
    auto* close = window->findChild<QPushButton*>(QStringLiteral("cmdClose"));
    // 1440 twips make an inch, so at 96 dpi 500 twips give qRound(33.33) = 33 pixels and 200 twips
    // give 13.
    const auto pixels = [window](int twips) {
        return qRound(twips * window->logicalDpiY() / 1440.0);
    };
    // Two frame sizes show that the layout follows the window's client area rather than fixed
    // positions.
    for (const QSize size : {QSize(1000, 700), QSize(700, 520)}) {
        mdi.resize(size);
        QCoreApplication::processEvents();
        SCOPED_TRACE(size.width());
        const QRect client = window->rect();
        // At 96 dpi this is left and top 33, width equal to the client width less 66, and height
        // 80 % of the client height, rounded.
        EXPECT_EQ(box->geometry(), QRect(pixels(500), pixels(500), client.width() - 2 * pixels(500),
                                         qRound(client.height() * 0.8)));
        // QRect::bottom() is top plus height minus one, hence the + 1 before the 200-twip gap.
        EXPECT_EQ(close->y(), box->geometry().bottom() + 1 + pixels(200));
        // A difference of one pixel is allowed for centring in odd widths.
        EXPECT_LE(std::abs(close->geometry().center().x() - client.center().x()), 1);
    }
    // Restored from maximized, it has the size it was designed at.
    mdi.resize(1000, 700);
    // After showNormal the sub-window is expected at 640 by 480, whatever size it had while
    // maximized.
    mdi.mdiArea()->currentSubWindow()->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(640, 480));

    close->click();
    // Sending the deferred deletes lets the closed window be destroyed before the sub-window list
    // and the count are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mdi.mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(state.OpenWindowCount, 1);

    // Triggering again after the close must build a new window, not reach the destroyed one.
    item->trigger();
    EXPECT_NE(qobject_cast<WexoLEACustom*>(mdi.activeChild()), nullptr) << "opens again";
}

} // namespace
