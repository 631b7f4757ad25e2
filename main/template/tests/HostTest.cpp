/*
 * Tests how the engine drives the host's main window. The fixture builds a Print action and a
 * Debug menu of eight hidden items under one widget. It then hands the engine that widget, a fake
 * report window as parent form and a lock recorder. The tests load and unload the menus with and
 * without the debug flag, run the debug items against the current sheet, zoom the view and cancel
 * a book load twice.
 */
#include "EngineFixture.h"
#include "FakeReportWindow.h"
#include "RecordingLocks.h"

#include <QAction>
#include <QMenu>

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::BookFixture;
using wexo::tmpl::test::FakeReportWindow;
using wexo::tmpl::test::RecordingLocks;

namespace {

// The main window's items as the engine finds them, by name.
class Host : public BookFixture
{
protected:
    Host()
    {
        print = new QAction(QStringLiteral("&Print..."), &mainWindow);
        print->setObjectName(QStringLiteral("mPrint"));
        debugMenu = new QMenu(QStringLiteral("DebugMenu"), &mainWindow);
        debugMenu->setObjectName(QStringLiteral("mDebugMenu"));
        // Every debug item starts hidden, so before any load each entry of debugState ends in "-".
        for (int i = 0; i < 8; ++i) {
            items[i] = debugMenu->addAction(QStringLiteral("DebugSubMenu"));
            items[i]->setObjectName(QStringLiteral("mDebugSubMenu_") + QString::number(i));
            items[i]->setVisible(false);
        }
        engine.setMainWindow(&mainWindow);
        engine.setParentForm(&window);
        engine.setLockService(&locks);
    }
    // Encodes the menu as one string per action: text, then 'e' or 'd' for enabled, then '+' or
    // '-' for visible. The menu's own action gets no 'e'/'d'. An item whose text is "Secure Form",
    // enabled and shown, gives "Secure Forme+". A hidden menu with empty text gives "-".
    QStringList debugState()
    {
        QStringList state{debugMenu->menuAction()->text() +
                          (debugMenu->menuAction()->isVisible() ? u'+' : u'-')};
        for (QAction* item : items)
            state << item->text() + (item->isEnabled() ? u'e' : u'd') +
                         (item->isVisible() ? u'+' : u'-');
        return state;
    }

    QWidget mainWindow;
    QAction* print = nullptr;
    QMenu* debugMenu = nullptr;
    std::array<QAction*, 8> items{};
    FakeReportWindow window;
    RecordingLocks locks;
};

TEST_F(Host, MenusWithoutDebugModeTouchOnlyPrint)
{
    const QStringList before = debugState();
    engine.LoadMenu();
    EXPECT_TRUE(print->isEnabled());
    engine.UnloadMenu();
    EXPECT_FALSE(print->isEnabled());
    // Without the debug flag the menu and all eight items are left exactly as they were.
    EXPECT_EQ(debugState(), before);
}

TEST_F(Host, DebugMenuWhileTheWindowIsActive)
{
    engine.setDebugFlag(true);
    engine.LoadMenu();
    EXPECT_EQ(debugState().mid(0, 3),
              (QStringList{QStringLiteral("Debug+"), QStringLiteral("Secure Forme+"),
                           QStringLiteral("Release Forme+")}));
    engine.UnloadMenu();
    // After unloading, the menu's text is empty and the menu is hidden. Item 0 has empty text and
    // is disabled but stays visible. Items 1 to 7 are disabled and hidden.
    QStringList unloaded{QStringLiteral("-"), QStringLiteral("d+")};
    for (int i = 1; i < 8; ++i)
        unloaded << QStringLiteral("d-");
    EXPECT_EQ(debugState(), unloaded);

    // Items 0 and 1 secure and release the current sheet; the rest do nothing.
    engine.DebugMenu0();
    EXPECT_TRUE(sheet().isProtected());
    // Calls only items 2 and 7 through member pointers; the sheet must stay protected after both.
    for (auto item : {&F1BookHandler::DebugMenu2, &F1BookHandler::DebugMenu7})
        (engine.*item)();
    EXPECT_TRUE(sheet().isProtected());
    engine.DebugMenu1();
    EXPECT_FALSE(sheet().isProtected());
}

TEST_F(Host, ZoomKeepsTheModifiedFlagAndShowsTheSlider)
{
    // The slider is set before zooming, and the label later reads 120% rather than 250%. So the
    // label follows the slider, not the ViewScale argument.
    window.findChild<QSlider*>(QStringLiteral("ViewSlider"))->setValue(120);
    // Both flag states are tried, so a zoom that always set or always cleared the modified flag
    // would fail one pass.
    for (const bool modified : {true, false}) {
        book.setModified(modified);
        engine.ViewScale(250);
        EXPECT_EQ(book.viewScale(), 250);
        EXPECT_EQ(book.isModified(), modified);
    }
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblViewSize"))->text(),
              QStringLiteral("View Si&ze: 120%"));
}

TEST_F(Host, CancelLoadBookClosesTheWindowAndReleasesTheFormLockOnce)
{
    window.setProperty("HoldsFormLock", true); // a window that says so
    engine.CancelLoadBook(QStringLiteral("01CS"));
    // The second cancel must not release the lock again: exactly one RELEASE record for form 01CS
    // is expected.
    engine.CancelLoadBook(QStringLiteral("01CS"));
    EXPECT_TRUE(window.closed);
    EXPECT_EQ(locks.calls, QStringList{QStringLiteral("RELEASE|12345|BS1|FORM-01CS||")});
    EXPECT_TRUE(engine.LoadCancelled());
}

} // namespace
