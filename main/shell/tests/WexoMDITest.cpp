/*
 * Checks WexoMDI's menus, captions, window opening and window arrangement. The fixture fills an
 * AppState and registers window kinds in a WindowFactory whose builders count each creation in
 * created and return a ClosingDialog, ReportWindow or RecordingWindow depending on the kind. open
 * then builds and shows the main window, so menu states reflect whatever was registered by that
 * point. Tests look up items by object name through item, trigger them, and read back
 * AppState.OpenWindowCount, the active child's recorded calls, or the lock calls FakeLocks saw. A
 * closed window is destroyed only once the posted DeferredDelete events are sent, so tests send
 * them before checking lists and counts.
 */
#include "main/shell/WexoMDI.h"

#include "TestWindows.h"
#include "main/shell/AppState.h"
#include "main/shell/GrowInFrame.h"
#include "main/shell/LockService.h"
#include "main/shell/WindowFactory.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <gtest/gtest.h>
#include <map>

using namespace wexo::shell;
using wexo::ui::Buttons;
using wexo::ui::Icon;
using wexo::ui::ScopedDialogScript;

namespace {

// Every kind the menus can open; registerAll registers each one with the counting builder.
const std::vector<WindowKind> AllKinds{
    WindowKind::WexoImport,    WindowKind::WexoExport,    WindowKind::WexoDelete,
    WindowKind::WexoMaintLEA,  WindowKind::DoviZareInput, WindowKind::WexoCEFB,
    WindowKind::WexoLEACustom, WindowKind::WexoTech1,     WindowKind::WexoExpl,
    WindowKind::WexoForms,     WindowKind::WexoReport1,   WindowKind::WexoReport3,
    WindowKind::WexoReport5,   WindowKind::WexoPref,      WindowKind::WexoAbout,
};

// Preferences and About get a ClosingDialog; AboutOpensModallyWithoutCounting expects them not to
// be counted as open windows.
bool isModal(WindowKind kind)
{
    return kind == WindowKind::WexoPref || kind == WindowKind::WexoAbout;
}

// These three kinds get ReportWindow; every other kind that is not modal gets RecordingWindow.
bool isReport(WindowKind kind)
{
    return kind == WindowKind::WexoReport1 || kind == WindowKind::WexoReport3 ||
           kind == WindowKind::WexoReport5;
}

// Answers the lock questions as the test sets them and records the locks taken.
class FakeLocks : public LockService
{
public:
    // Keyed by lock name only. CheckLock ignores the LEA, year, period and column code and returns
    // the lines stored for that name, or an empty string, which the tests treat as unlocked.
    std::map<QString, QString> held; // lock name -> lock lines
    QStringList checks;
    QStringList taken;

    QString CheckLock(const QString& lea, const QString& fy, const QString& period,
                      const QString& colCode, const QString& name) override
    {
        // Arguments are joined with '|' in the order received, so "12345|2003|I1||IMPORT" shows an
        // empty column code.
        checks << QStringList{lea, fy, period, colCode, name}.join(QLatin1Char('|'));
        const auto it = held.find(name);
        return it == held.end() ? QString() : it->second;
    }
    QString SetOrReleaseLock(const QString& type, const QString& lea, const QString& period,
                             const QString& name, const QString& colCode,
                             const QString& fy) override
    {
        // The order here differs from CheckLock: type, lea, period, name, colCode, fy, which gives
        // "SET|12345|I1|EXPLANATION||2003". The empty return lets the lock count as taken.
        taken << QStringList{type, lea, period, name, colCode, fy}.join(QLatin1Char('|'));
        return QString();
    }
};

class WexoMDITest : public ::testing::Test
{
protected:
    // InterimFY 2003 is the year the lock checks receive, and "/tpl" is the folder where the fixed
    // report tests expect their templates.
    WexoMDITest()
    {
        state.AppTitle = QStringLiteral("WEXOSUITE");
        state.CurrentCounty = QStringLiteral("36");
        state.CurrentLEA = QStringLiteral("12345");
        state.CurrentLEAName = QStringLiteral("Unified");
        state.CurrentLEAType = QStringLiteral("D");
        state.CurrentPeriod = QStringLiteral("BS1");
        state.InterimFY = QStringLiteral("2003");
        state.CurrentWorkbookPath = QStringLiteral("/tpl");
    }

    void registerAll()
    {
        for (WindowKind kind : AllKinds)
            registerKind(kind);
    }

    void registerKind(WindowKind kind)
    {
        // The builder captures this and kind, so created counts, per kind, how often the main
        // window asked for a window. Only dialogs receive the parent.
        windows.add(kind, [this, kind](QWidget* parent) -> QWidget* {
            ++created[kind];
            if (isModal(kind))
                return new ClosingDialog(parent);
            if (isReport(kind))
                return new ReportWindow;
            return new RecordingWindow;
        });
    }

    // Builds a new WexoMDI over the current state and factory on every call, and tests that loop
    // reset mdi at the end of each pass. Kinds registered after this call need refreshMenus before
    // their items take notice.
    WexoMDI& open()
    {
        mdi = std::make_unique<WexoMDI>(state, windows);
        mdi->show();
        return *mdi;
    }

    // Falls back to a menu's menuAction when the name belongs to a menu, so menus and items are
    // found the same way. A miss is reported as a test failure and yields null.
    QAction* item(const QString& name) const
    {
        auto* action = mdi->findChild<QAction*>(name);
        if (!action)
            action = menu(name) ? menu(name)->menuAction() : nullptr;
        EXPECT_NE(action, nullptr) << name.toStdString();
        return action;
    }
    QMenu* menu(const QString& name) const { return mdi->findChild<QMenu*>(name); }
    void trigger(const QString& name) { item(name)->trigger(); }

    // Null when the active child is not a RecordingWindow, for example a plain QWidget.
    RecordingWindow* active() const { return qobject_cast<RecordingWindow*>(mdi->activeChild()); }

    AppState state;
    WindowFactory windows;
    std::map<WindowKind, int> created;
    std::unique_ptr<WexoMDI> mdi;
};

// The menu bar's menus and items in display order, "-" for a separator.
const std::vector<std::pair<QString, QStringList>> MenuLayout{
    {"mFile",
     {"mImport", "mExport", "mDataSets", "-", "mMaintLEA", "mLEAMaint", "-", "mUpdateValidation",
      "-", "mPrint", "-", "mExit"}},
    {"mFormS", {"mTC", "-", "mGLInput", "mCEFB", "-", "mFund", "mSupp", "mCS", "-", "mCustom"}},
    {"mReports", {"mRep1", "mRepDTERM", "mRepGov", "mRepSEMOE"}},
    {"mSetup", {"mPreferences"}},
    {"mTRC", {"mTechRev", "mExpl"}},
    {"mChildMenu",
     {"mChildSubMenu_0", "mChildSubMenu_1", "mChildSubMenu_2", "mChildSubMenu_3", "mChildSubMenu_4",
      "mChildSubMenu_5", "mChildSubMenu_6", "mChildSubMenu_7"}},
    {"mDebugMenu",
     {"mDebugSubMenu_0", "mDebugSubMenu_1", "mDebugSubMenu_2", "mDebugSubMenu_3", "mDebugSubMenu_4",
      "mDebugSubMenu_5", "mDebugSubMenu_6", "mDebugSubMenu_7"}},
    {"mWindow", {"mCascade", "mTileHorizontal", "mTileVertical", "mArrangeIcons"}},
    {"mHelp", {"mAbout"}},
    {"mPrintForm", {"mPrintDataForm", "mPrintBlankForm"}},
};

struct ItemAtLoad
{
    const char* name;
    const char* caption;
    bool visible;
    bool enabledWhenAllRegistered; // period BS1, district, no child window
};

// mChildSubMenu_2 to _6 and mDebugSubMenu_2 to _6 are not checked here. mMaintLEA is hidden and
// disabled, while mLEAMaint, which opens the same window, is the visible entry. mPrint and three
// of the reports start disabled when nothing is open and the period is BS1.
const ItemAtLoad ItemsAtLoad[] = {
    {"mFile", "&File", true, true},
    {"mImport", "&Import...", true, true},
    {"mExport", "&Export...", true, true},
    {"mDataSets", "Data &Sets...", true, true},
    {"mMaintLEA", "&Maint LEA...", false, false},
    {"mLEAMaint", "&LEA Maintenance...", true, true},
    {"mUpdateValidation", "Update Validation", true, true},
    {"mPrint", "&Print...", true, false},
    {"mExit", "E&xit", true, true},
    {"mFormS", "Fo&rms", true, true},
    {"mTC", "&Table of Contents/Print Forms", true, true},
    {"mGLInput", "&User Data Input / Review...", true, true},
    {"mCEFB", "&Components of Ending Fund Balance...", true, true},
    {"mFund", "&Funds...", true, true},
    {"mSupp", "&Supplementals...", true, true},
    {"mCS", "&Criteria and Standards...", true, true},
    {"mCustom", "&LEA Custom Info...", true, true},
    {"mReports", "Re&ports", true, true},
    {"mRep1", "Program by &Resource...", true, true},
    {"mRepDTERM", "Determination of &Major Funds", true, false},
    {"mRepGov", "&Government-wide Reporting...", true, false},
    {"mRepSEMOE", "Special Education MOE", true, false},
    {"mSetup", "&Setup", true, true},
    {"mPreferences", "&Preferences...", true, true},
    {"mTRC", "&TRC", true, true},
    {"mTechRev", "&Technical Review...", true, true},
    {"mExpl", "&Explanations...", true, true},
    {"mChildMenu", "ChildMenu", false, false},
    {"mChildSubMenu_0", "ChildSubMenu", true, false},
    {"mChildSubMenu_1", "ChildSubMenu", false, false},
    {"mChildSubMenu_7", "ChildSubMenu", false, false},
    {"mDebugMenu", "DebugMenu", false, false},
    {"mDebugSubMenu_0", "DebugSubMenu", true, false},
    {"mDebugSubMenu_1", "DebugSubMenu", false, false},
    {"mDebugSubMenu_7", "DebugSubMenu", false, false},
    {"mWindow", "&Window", true, true},
    {"mCascade", "&Cascade", true, true},
    {"mTileHorizontal", "Tile &Horizontal", true, true},
    {"mTileVertical", "Tile &Vertical", true, true},
    {"mArrangeIcons", "&Arrange Icons", true, true},
    {"mHelp", "&Help", true, true},
    {"mAbout", "&About WEXOSUITE...", true, true},
    {"mPrintForm", "&Print", false, false}, // a hidden item reads as disabled
    {"mPrintDataForm", "Print Form", true, true},
    {"mPrintBlankForm", "Print Blank Form", true, true},
};

// Items that stay usable when no window at all is registered.
const QStringList WithoutWindows{"mFile",           "mExit",         "mFormS",        "mReports",
                                 "mSetup",          "mTRC",          "mWindow",       "mCascade",
                                 "mTileHorizontal", "mTileVertical", "mArrangeIcons", "mHelp"};

} // namespace

// Only visible bar actions are collected, so the hidden ChildMenu, DebugMenu and Print menus drop
// out of the bar list, while the loop below still checks their layouts.
TEST_F(WexoMDITest, MenusAndItemsInDisplayOrder)
{
    open();
    QStringList bar;
    for (QAction* action : mdi->menuBar()->actions())
        if (action->isVisible())
            bar << action->text();
    EXPECT_EQ(bar,
              (QStringList{"&File", "Fo&rms", "Re&ports", "&Setup", "&TRC", "&Window", "&Help"}));

    for (const auto& [menuName, expected] : MenuLayout) {
        SCOPED_TRACE(menuName.toStdString());
        ASSERT_NE(menu(menuName), nullptr);
        QStringList items;
        for (QAction* action : menu(menuName)->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        EXPECT_EQ(items, expected);
    }
}

TEST_F(WexoMDITest, CaptionsAndStatesAtLoad)
{
    registerAll();
    FakeLocks locks;
    open();
    // The lock service and validation update are supplied after open, so the states checked are
    // those at load with both present.
    mdi->setLockService(&locks);
    mdi->setValidationUpdate([] {});
    for (const ItemAtLoad& expected : ItemsAtLoad) {
        SCOPED_TRACE(expected.name);
        QAction* action = item(QLatin1String(expected.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QLatin1String(expected.caption));
        EXPECT_EQ(action->isVisible(), expected.visible);
        EXPECT_EQ(action->isEnabled(), expected.enabledWhenAllRegistered);
    }
}

// With nothing registered, only the items listed in WithoutWindows are enabled.
TEST_F(WexoMDITest, ItemsOfWindowsNotYetBuiltAreDisabled)
{
    open();
    for (const ItemAtLoad& expected : ItemsAtLoad) {
        SCOPED_TRACE(expected.name);
        const QString name = QLatin1String(expected.name);
        EXPECT_EQ(item(name)->isEnabled(), WithoutWindows.contains(name));
    }
    // Choosing one does nothing rather than open an empty window.
    trigger(QStringLiteral("mImport"));
    EXPECT_TRUE(mdi->mdiArea()->subWindowList().isEmpty());
}

TEST_F(WexoMDITest, CaptionNamesLeaYearAndPeriod)
{
    struct Case
    {
        const char* period;
        const char* expected;
    };
    // From the state: BS1 uses BudgetFY 2004, shown as 2004/05; A uses ActualsFY 2002; the interim
    // periods and the unknown code X use InterimFY 2003.
    const Case cases[] = {
        {"BS1", "WEXOSUITE - 36-12345 Unified - 2004/05 July 1 Budget (Single Adoption)"},
        {"A", "WEXOSUITE - 36-12345 Unified - 2002/03 Unaudited Actuals"},
        {"I1", "WEXOSUITE - 36-12345 Unified - 2003/04 First Interim"},
        {"I3", "WEXOSUITE - 36-12345 Unified - 2003/04 End of Year Projection"},
        {"X", "WEXOSUITE - 36-12345 Unified - 2003/04 Unknown Period"},
    };
    state.BudgetFY = QStringLiteral("2004");
    state.ActualsFY = QStringLiteral("2002");
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        state.CurrentPeriod = QLatin1String(c.period);
        // ShowCaption rebuilds the title from the state after each period change.
        mdi->ShowCaption();
        EXPECT_EQ(mdi->windowTitle(), QLatin1String(c.expected));
    }
}

TEST_F(WexoMDITest, ReportsFollowThePeriodAndLeaType)
{
    struct Case
    {
        const char* period;
        const char* leaType;
        bool dterm, gov, semoe, criteria;
    };
    // The Actuals period enables all three period reports, except Special Education MOE for LEA
    // type J. The other periods leave them disabled and enable Criteria and Standards, and Program
    // by Resource stays enabled throughout.
    const Case cases[] = {
        {"A", "D", true, true, true, false},
        {"A", "J", true, true, false, false},
        {"BS1", "D", false, false, false, true},
        {"I2", "C", false, false, false, true},
    };
    registerAll();
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.period) + " " + c.leaType);
        state.CurrentPeriod = QLatin1String(c.period);
        state.CurrentLEAType = QLatin1String(c.leaType);
        // Emitting the Forms menu's aboutToShow is what makes the item states follow the changed
        // period and LEA type here.
        emit menu(QStringLiteral("mFormS"))->aboutToShow();
        EXPECT_EQ(item(QStringLiteral("mRepDTERM"))->isEnabled(), c.dterm);
        EXPECT_EQ(item(QStringLiteral("mRepGov"))->isEnabled(), c.gov);
        EXPECT_EQ(item(QStringLiteral("mRepSEMOE"))->isEnabled(), c.semoe);
        EXPECT_EQ(item(QStringLiteral("mCS"))->isEnabled(), c.criteria);
        EXPECT_TRUE(item(QStringLiteral("mRep1"))->isEnabled());
    }
}

TEST_F(WexoMDITest, PrintReachesPrintMeOfTheActiveChild)
{
    registerAll();
    // Replaces the Export builder with one that returns a plain QWidget, which has no PrintMe, and
    // does not count creations.
    windows.add(WindowKind::WexoExport, [](QWidget*) { return new QWidget; });
    open();
    trigger(QStringLiteral("mPrint")); // nothing open: nothing happens, no message

    trigger(QStringLiteral("mImport"));
    ASSERT_NE(active(), nullptr);
    EXPECT_TRUE(item(QStringLiteral("mPrint"))->isEnabled());
    trigger(QStringLiteral("mPrint"));
    EXPECT_EQ(active()->calls, QStringList{"PrintMe"});

    // A child that cannot print leaves the item off.
    trigger(QStringLiteral("mExport"));
    // Confirms that the plain QWidget is the active child, so the disabled item reflects that
    // child.
    EXPECT_EQ(mdi->activeChild()->metaObject()->className(), QByteArray("QWidget"));
    EXPECT_FALSE(item(QStringLiteral("mPrint"))->isEnabled());
}

TEST_F(WexoMDITest, DebugMenuOnlyInDebugModeAndOnlyForReportWindows)
{
    registerAll();
    open();
    // The window that mTC opens offers the debug menu. DebugMode is still off, so the menu stays
    // hidden until refreshMenus runs with the flag set.
    trigger(QStringLiteral("mTC"));
    EXPECT_FALSE(item(QStringLiteral("mDebugMenu"))->isVisible());

    state.DebugMode = true;
    mdi->refreshMenus();
    QAction* debug = item(QStringLiteral("mDebugMenu"));
    EXPECT_TRUE(debug->isVisible());
    EXPECT_TRUE(debug->isEnabled());
    EXPECT_EQ(debug->text(), QStringLiteral("Debug"));
    EXPECT_EQ(item(QStringLiteral("mDebugSubMenu_0"))->text(), QStringLiteral("Secure Form"));
    EXPECT_EQ(item(QStringLiteral("mDebugSubMenu_1"))->text(), QStringLiteral("Release Form"));
    for (int i = 2; i < 8; ++i)
        EXPECT_FALSE(item(QStringLiteral("mDebugSubMenu_%1").arg(i))->isVisible()) << i;

    trigger(QStringLiteral("mDebugSubMenu_1"));
    trigger(QStringLiteral("mDebugSubMenu_0"));
    // mid(1) skips the first recorded call, the template load the window recorded when it opened.
    EXPECT_EQ(active()->calls.mid(1), (QStringList{"DebugMenu1", "DebugMenu0"}));

    // Another kind of child window has no debug menu.
    trigger(QStringLiteral("mImport"));
    EXPECT_FALSE(item(QStringLiteral("mDebugMenu"))->isVisible());
    EXPECT_EQ(item(QStringLiteral("mDebugSubMenu_0"))->text(), QStringLiteral("DebugSubMenu"));
}

TEST_F(WexoMDITest, PreferencesAndUpdateRefusedWhileAnyChildIsLoaded)
{
    registerAll();
    int updates = 0;
    open();
    mdi->setValidationUpdate([&updates] { ++updates; });

    // A loaded child counts even when it is hidden.
    mdi->addChild(new QWidget);
    // The main window counts as 1 and the hidden added child brings the count to 2.
    EXPECT_EQ(state.OpenWindowCount, 2);
    {
        // Both messages are scripted in the order the two items are triggered.
        ScopedDialogScript dialogs;
        dialogs
            ->expectMessage("WEXOSUITE",
                            "All windows must be closed before preferences may be changed")
            .buttons(Buttons::Ok)
            .icon(Icon::None);
        dialogs
            ->expectMessage(
                "WEXOSUITE",
                "All windows must be closed before running the update of Validation tables. ")
            .buttons(Buttons::Ok)
            .icon(Icon::None);
        trigger(QStringLiteral("mPreferences"));
        trigger(QStringLiteral("mUpdateValidation"));
    }
    EXPECT_EQ(created[WindowKind::WexoPref], 0);
    EXPECT_EQ(updates, 0);

    // Closing every sub-window and then sending the deferred deletes brings the count back to 1
    // before the second attempt.
    mdi->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(state.OpenWindowCount, 1);
    {
        ScopedDialogScript dialogs; // no box this time
        trigger(QStringLiteral("mPreferences"));
        trigger(QStringLiteral("mUpdateValidation"));
    }
    // With no child loaded, the preferences window is built and the update callback runs exactly
    // once.
    EXPECT_EQ(created[WindowKind::WexoPref], 1);
    EXPECT_EQ(updates, 1);
}

TEST_F(WexoMDITest, SingleWindowsOpenOnceAndCountWhileLoaded)
{
    registerAll();
    open();
    EXPECT_EQ(state.OpenWindowCount, 1);
    trigger(QStringLiteral("mImport"));
    QPointer<QWidget> import = mdi->activeChild();
    trigger(QStringLiteral("mTechRev"));
    // Import and Technical Review each add one to the main window's 1.
    EXPECT_EQ(state.OpenWindowCount, 3);

    // A second trigger brings the loaded Import window forward instead of building another.
    trigger(QStringLiteral("mImport"));
    EXPECT_EQ(created[WindowKind::WexoImport], 1);
    EXPECT_EQ(mdi->activeChild(), import.data());
    EXPECT_EQ(state.OpenWindowCount, 3);

    // Both LEA maintenance entries share one window.
    trigger(QStringLiteral("mLEAMaint"));
    trigger(QStringLiteral("mLEAMaint"));
    EXPECT_EQ(created[WindowKind::WexoMaintLEA], 1);

    // The current sub-window is the LEA maintenance one, so closing it takes the count from 4 back
    // to 3, and the next trigger builds a second window.
    mdi->mdiArea()->currentSubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(state.OpenWindowCount, 3);
    trigger(QStringLiteral("mLEAMaint"));
    EXPECT_EQ(created[WindowKind::WexoMaintLEA], 2);
}

TEST_F(WexoMDITest, FixedReportsLoadTheirTemplate)
{
    struct Case
    {
        const char* item;
        const char* period;
        const char* expected;
    };
    // Each expected call is the template load the opened window records: title, code, 1, the
    // template path under CurrentWorkbookPath, and four flags. The period picks the Table of
    // Contents template: I2 gives TCI and BD1 gives TC.
    const Case cases[] = {
        {"mTC", "I2", "LoadBook Table of Contents|TCI|1|/tpl/TCI.vts|false|false|true|true"},
        {"mTC", "BD1", "LoadBook Table of Contents|TC|1|/tpl/TC.vts|false|false|true|true"},
        {"mRepDTERM", "A",
         "LoadBook Determination of Major Funds|DTERM|1|/tpl/DTERM.vts|false|false|true|true"},
        {"mRepSEMOE", "A",
         "LoadBook Special Education Maintenance of Effort|SEMOE|1|/tpl/SEMOE.vts|false|false|"
         "true|true"},
    };
    registerAll();
    open();
    // Unlike single windows, each report opening adds a window, and none is closed between cases,
    // so the count rises by one per case.
    int windowsOpen = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        state.CurrentPeriod = QLatin1String(c.period);
        mdi->refreshMenus();
        trigger(QLatin1String(c.item));
        EXPECT_EQ(state.OpenWindowCount, ++windowsOpen) << "a new window per opening";
        ASSERT_NE(active(), nullptr);
        EXPECT_EQ(active()->calls, QStringList{QLatin1String(c.expected)});
    }
}

TEST_F(WexoMDITest, StoredTemplateFolderWithBackslashes)
{
    // A relative Windows-style folder, with backslashes and a trailing separator.
    state.CurrentWorkbookPath = QStringLiteral("..\\templates\\");
    registerAll();
    open();
    trigger(QStringLiteral("mTC"));
    ASSERT_NE(active(), nullptr);
    // A relative folder is the program's, wherever the program was started from.
    const QString file = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                         QStringLiteral("/../templates/TC.vts"));
    // The cleaned absolute path must appear between '|' separators inside the first recorded call.
    EXPECT_TRUE(active()->calls.value(0).contains(u'|' + file + u'|'))
        << active()->calls.value(0).toStdString();
}

TEST_F(WexoMDITest, FormChooserItemsAndTheirCheckMarks)
{
    registerAll();
    open();
    // mFund, mSupp and mRep1 all reuse one WexoForms window, passing F, S and R to Display.
    // Afterwards mSupp keeps its check mark and mFund has lost its own.
    trigger(QStringLiteral("mFund"));
    RecordingWindow* chooser = active();
    ASSERT_NE(chooser, nullptr);
    trigger(QStringLiteral("mSupp"));
    trigger(QStringLiteral("mRep1"));
    EXPECT_EQ(created[WindowKind::WexoForms], 1);
    EXPECT_EQ(chooser->calls, (QStringList{"Display F", "Display S", "Display R"}));
    EXPECT_FALSE(item(QStringLiteral("mFund"))->isChecked());
    EXPECT_TRUE(item(QStringLiteral("mSupp"))->isChecked());

    trigger(QStringLiteral("mPrintDataForm"));
    trigger(QStringLiteral("mPrintBlankForm"));
    // The data form gives "GetForm false true" and the blank form gives "GetForm true true".
    EXPECT_EQ(chooser->calls.mid(3), (QStringList{"GetForm false true", "GetForm true true"}));

    // With a child window active the marks stay; with none they are cleared.
    emit menu(QStringLiteral("mFormS"))->aboutToShow();
    EXPECT_TRUE(item(QStringLiteral("mSupp"))->isChecked());
    // Once every sub-window is closed there is no active child, and the next aboutToShow clears
    // the mark.
    mdi->mdiArea()->closeAllSubWindows();
    emit menu(QStringLiteral("mFormS"))->aboutToShow();
    EXPECT_FALSE(item(QStringLiteral("mSupp"))->isChecked());
}

TEST_F(WexoMDITest, ExplanationsCheckLocksBeforeOpening)
{
    struct Case
    {
        const char* lockName;
        bool opens;
    };
    // A lock on IMPORT or on EXPLANATION blocks opening with a "Sorry..." box showing the lock
    // lines. With neither lock held, both are checked in that order and an EXPLANATION lock is
    // set.
    const Case cases[] = {{"IMPORT", false}, {"EXPLANATION", false}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lockName);
        registerAll();
        // Counts are cleared for each pass, a new FakeLocks and WexoMDI are used, and mdi is reset
        // at the end so the next open starts afresh.
        created.clear();
        state.CurrentPeriod = QStringLiteral("I1");
        FakeLocks locks;
        const QString lines = QStringLiteral("\r\n12345.LOCKED by someone");
        // An empty lock name means the case holds no lock at all.
        if (*c.lockName)
            locks.held[QLatin1String(c.lockName)] = lines;
        open();
        mdi->setLockService(&locks);
        {
            ScopedDialogScript dialogs;
            if (!c.opens)
                dialogs->expectMessage("Sorry...", lines).buttons(Buttons::Ok).icon(Icon::None);
            trigger(QStringLiteral("mExpl"));
        }
        EXPECT_EQ(created[WindowKind::WexoExpl], c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(locks.checks,
                      (QStringList{"12345|2003|I1||IMPORT", "12345|2003|I1||EXPLANATION"}));
            EXPECT_EQ(locks.taken, QStringList{"SET|12345|I1|EXPLANATION||2003"});
        } else {
            EXPECT_TRUE(locks.taken.isEmpty());
        }
        mdi.reset();
    }
}

TEST_F(WexoMDITest, ExplanationsSeeEveryYearOfThePeriodAndGiveBackALockTakenInVain)
{
    // A budget period's data sets lie in the budget and the actuals year.
    class YearLocks : public FakeLocks
    {
    public:
        QString CheckLock(const QString& lea, const QString& fy, const QString& period,
                          const QString& colCode, const QString& name) override
        {
            FakeLocks::CheckLock(lea, fy, period, colCode, name);
            // Reports a lock only for IMPORT in the chosen year, so a check made with any other
            // year passes.
            return fy == importYear && name == u"IMPORT" ? QStringLiteral("\r\nIMPORT.LOCKED by x")
                                                         : QString();
        }
        QString SetOrReleaseLock(const QString& type, const QString& lea, const QString& period,
                                 const QString& name, const QString& colCode,
                                 const QString& fy) override
        {
            FakeLocks::SetOrReleaseLock(type, lea, period, name, colCode, fy);
            // Only SET answers with takenBy; a release always returns an empty string.
            return type == u"SET" ? takenBy : QString();
        }
        QString importYear;
        QString takenBy;
    };
    struct Case
    {
        const char* importYear;
        const char* takenBy;
        const char* message;
        QStringList taken;
    };
    // First case: IMPORT is locked only in 2002 while InterimFY is 2003, so the check has to reach
    // 2002, and no lock is taken. Second case: nothing is locked, but setting the EXPLANATION lock
    // returns text, so that text is shown and the lock is released again.
    const Case cases[] = {
        {"2002", "", "\r\nIMPORT.LOCKED by x", {}},
        {"",
         "\r\nEXPLANATION.LOCKED by y",
         "\r\nEXPLANATION.LOCKED by y",
         {"SET|12345|BD1|EXPLANATION||2003", "RELEASE|12345|BD1|EXPLANATION||2003"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        registerAll();
        created.clear();
        state.CurrentPeriod = QStringLiteral("BD1");
        state.InterimFY = QStringLiteral("2003");
        YearLocks locks;
        locks.importYear = QString::fromLatin1(c.importYear);
        locks.takenBy = QString::fromLatin1(c.takenBy);
        open();
        mdi->setLockService(&locks);
        {
            ScopedDialogScript dialogs;
            dialogs->expectMessage("Sorry...", c.message).buttons(Buttons::Ok).icon(Icon::None);
            trigger(QStringLiteral("mExpl"));
        }
        EXPECT_EQ(created[WindowKind::WexoExpl], 0);
        // In both cases an IMPORT check for 2002 must appear among the checks, besides those for
        // InterimFY.
        EXPECT_TRUE(locks.checks.contains(QStringLiteral("12345|2002|BD1||IMPORT")));
        EXPECT_EQ(locks.taken, c.taken);
        mdi.reset();
    }
}

TEST_F(WexoMDITest, ExitStopsWhenAChildRefusesToClose)
{
    // Each answer is tried on a new main window, and mdi is reset at the end of each pass.
    for (const bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "refuses" : "agrees");
        registerAll();
        open();
        trigger(QStringLiteral("mImport"));
        active()->refuseClose = refuse;
        trigger(QStringLiteral("mExit"));
        // A refusing child keeps the main window shown, the child listed and the count at 2. An
        // agreeing child lets the exit close everything, which leaves the count at 1.
        EXPECT_EQ(mdi->isVisible(), refuse);
        EXPECT_EQ(mdi->mdiArea()->subWindowList().size(), refuse ? 1 : 0);
        EXPECT_EQ(state.OpenWindowCount, refuse ? 2 : 1);
        mdi.reset();
    }
}

TEST_F(WexoMDITest, TilingFillsTheFrame)
{
    registerAll();
    open();
    mdi->resize(900, 700);
    for (const char* name : {"mImport", "mExport", "mDataSets"})
        trigger(QLatin1String(name));
    // Geometry is compared with the viewport's rect, the area where the sub-windows are placed.
    const QRect area = mdi->mdiArea()->viewport()->rect();
    const QList<QMdiSubWindow*> children = mdi->mdiArea()->subWindowList();

    trigger(QStringLiteral("mTileHorizontal"));
    // Starting at -1 lets the first child's top of 0 pass the strictly increasing check.
    int top = -1;
    for (QMdiSubWindow* child : children) {
        EXPECT_EQ(child->geometry().left(), 0);
        EXPECT_EQ(child->geometry().width(), area.width());
        EXPECT_GT(child->geometry().top(), top);
        top = child->geometry().top();
    }

    trigger(QStringLiteral("mTileVertical"));
    int left = -1;
    for (QMdiSubWindow* child : children) {
        EXPECT_EQ(child->geometry().top(), 0);
        EXPECT_EQ(child->geometry().height(), area.height());
        EXPECT_GT(child->geometry().left(), left);
        left = child->geometry().left();
    }
}

// A child that grows to show its content takes its frame with it, never
// past the area of the frames, and stays inside that area.
TEST_F(WexoMDITest, AChildGrowsInsideTheArea)
{
    open();
    mdi->resize(900, 700);
    auto* child = new QWidget;
    child->resize(300, 200);
    QMdiSubWindow* frame = mdi->addChild(child);
    frame->show();
    frame->move(400, 300);
    const QSize area = mdi->mdiArea()->viewport()->size();

    // The width grows to 500, while the smaller requested height of 100 leaves the height at 200.
    // The frame, placed at x 400, must still end by the area's last column.
    growInFrame(child, QSize(500, 100));
    EXPECT_EQ(child->size(), QSize(500, 200));
    EXPECT_LE(frame->geometry().right(), area.width() - 1);

    growInFrame(child, QSize(5000, 5000));
    // A request far larger than the area leaves the frame filling the whole area from its origin.
    EXPECT_EQ(frame->geometry(), QRect(QPoint(0, 0), area));
}

TEST_F(WexoMDITest, WindowMenuListsTheOpenChildren)
{
    registerAll();
    open();
    trigger(QStringLiteral("mImport"));
    active()->setWindowTitle(QStringLiteral("Import"));
    trigger(QStringLiteral("mExport"));
    active()->setWindowTitle(QStringLiteral("Export"));

    QMenu* window = menu(QStringLiteral("mWindow"));
    emit window->aboutToShow();
    emit window->aboutToShow(); // the list is rebuilt, not appended to
    QStringList entries;
    // The child entries start at the sixth action. The active child, Export, carries the check
    // mark, and the second aboutToShow must not duplicate the entries.
    for (QAction* action : window->actions().mid(5))
        entries << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
    EXPECT_EQ(entries, (QStringList{"Import", "Export*"}));

    // Triggering the first child entry makes Import the active child.
    window->actions().at(5)->trigger();
    EXPECT_EQ(mdi->activeChild()->windowTitle(), QStringLiteral("Import"));
}

TEST_F(WexoMDITest, AChildThatClosesItselfIsUnloaded)
{
    registerAll();
    open();
    trigger(QStringLiteral("mImport"));
    QPointer<QWidget> import = mdi->activeChild();
    import->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(import.isNull());
    EXPECT_TRUE(mdi->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(state.OpenWindowCount, 1);
}

TEST_F(WexoMDITest, ReportsFollowThePeriodWhenTheFrameIsActivated)
{
    registerAll();
    open();
    QWidget other;
    other.show();
    // Changing the period while another window is active leaves the item disabled until the main
    // window becomes active again.
    QApplication::setActiveWindow(&other);
    state.CurrentPeriod = QStringLiteral("A");
    EXPECT_FALSE(item(QStringLiteral("mRepDTERM"))->isEnabled());
    QApplication::setActiveWindow(mdi.get());
    ASSERT_TRUE(mdi->isActiveWindow());
    EXPECT_TRUE(item(QStringLiteral("mRepDTERM"))->isEnabled());
}

TEST_F(WexoMDITest, AboutOpensModallyWithoutCounting)
{
    registerAll();
    open();
    trigger(QStringLiteral("mAbout"));
    EXPECT_EQ(created[WindowKind::WexoAbout], 1);
    // About is built once, yet the count stays at the main window's 1.
    EXPECT_EQ(state.OpenWindowCount, 1);
}

TEST_F(WexoMDITest, OpensNoLargerThanTheScreen)
{
    registerAll();
    open();
    // availableGeometry leaves out reserved screen areas such as task bars, so the window is
    // checked against the usable screen.
    const QRect screen = mdi->screen()->availableGeometry();
    EXPECT_LE(mdi->width(), screen.width());
    EXPECT_LE(mdi->height(), screen.height());
    // Designed larger than the screen (with room for a frame), it opens
    // maximized, so that its status bar shows.
    const bool fits = screen.width() >= 1024 + 2 * WexoMDI::FrameAllowance &&
                      screen.height() >= 740 + 3 * WexoMDI::FrameAllowance;
    EXPECT_EQ(mdi->isMaximized(), !fits) << screen.width() << "x" << screen.height();
    EXPECT_TRUE(screen.contains(mdi->frameGeometry()));
}

TEST_F(WexoMDITest, AChildOpensWhollyInsideTheAreaBesideTheOthers)
{
    registerAll();
    open();
    mdi->resize(1024, 740);
    QApplication::processEvents();
    const QRect area = mdi->mdiArea()->viewport()->rect();
    // A window already open on the left makes the area place the next one
    // beside it.
    auto* first = new QWidget;
    // A window a third of the area in size is opened first, so that later ones are placed beside
    // it.
    first->resize(area.width() / 3, area.height() / 3);
    mdi->addChild(first)->show();
    // Half the area, nine tenths of it, and far more than it: each frame must lie entirely inside
    // the area's rect.
    for (const QSize designed :
         {QSize(area.width() / 2, area.height() / 2),
          QSize(area.width() * 9 / 10, area.height() * 9 / 10), QSize(4000, 3000)}) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2").arg(designed.width()).arg(designed.height()).toStdString());
        auto* child = new QWidget;
        child->resize(designed);
        QMdiSubWindow* frame = mdi->addChild(child);
        frame->show();
        EXPECT_TRUE(area.contains(frame->geometry()))
            << frame->geometry().x() << "," << frame->geometry().y() << " " << frame->width() << "x"
            << frame->height() << " in " << area.width() << "x" << area.height();
        frame->close();
    }
}

TEST_F(WexoMDITest, AChildOpensAtItsDesignedSizeWithinTheArea)
{
    registerAll();
    open();
    QApplication::processEvents();
    const QSize area = mdi->mdiArea()->viewport()->size();
    for (const QSize designed : {QSize(300, 200), QSize(4000, 3000)}) {
        auto* child = new QWidget;
        child->resize(designed);
        QMdiSubWindow* frame = mdi->addChild(child);
        frame->show();
        EXPECT_LE(frame->width(), area.width());
        EXPECT_LE(frame->height(), area.height());
        // A child narrower than half the area keeps at least its designed size; a wider one may be
        // reduced but stays wider than half the area.
        if (designed.width() < area.width() / 2) {
            EXPECT_GE(child->width(), designed.width());
            EXPECT_GE(child->height(), designed.height());
        } else
            EXPECT_GT(child->width(), area.width() / 2);
        frame->close();
    }
}
