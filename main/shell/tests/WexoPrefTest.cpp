/*
 * Tests for the preferences dialog WexoPref, written with GoogleTest and driven through Qt's
 * QTest. The fixture points the settings store at a temporary folder and builds a test database,
 * which is SQLite for plain tests and each engine in turn for the parameterized suite. It then
 * links the database, utilities and variables objects to each other, seeds an AppState, and
 * registers the dialog's creator in a WindowFactory. Each test opens the dialog over a lazily
 * shown WexoMDI and drives it with real clicks and keys. Any message or input box must be scripted
 * beforehand, through ScopedDialogScript or whenModal, in the scope around the click that raises
 * it. Results are judged by comparing ordered snapshots of AppState and WexoVars, values in the
 * settings and password stores, and the main window's caption.
 */
#include "main/shell/WexoPref.h"

#include "ModalScript.h"
#include "TestWindows.h"
#include "db/tests/TestDatabase.h"
#include "main/shell/AppState.h"
#include "main/shell/DirBrowse.h"
#include "main/shell/LockService.h"
#include "main/shell/WexoMDI.h"
#include "main/shell/WindowFactory.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/QtDialogService.h"
#include "platform/ui/ScopedDialogScript.h"
#include "platform/ui/SettingsStore.h"
#include "util/PasswordStore.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"
#include "util/tests/StoredConnectStrings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <functional>

using namespace wexo;
using namespace wexo::shell;
using ui::Answer;
using ui::Buttons;
using ui::ElidedLabel;
using ui::Icon;
using ui::ScopedDialogScript;
using ui::SettingsStore;
using ui::TextMatch;

namespace {

// Six fields separated by ";". The fifth is the field the dialog hides (see PasswordNeverShows)
// and the last is the owner prefix. The value serves as the seeded connection string and as the
// baseline that decides whether a restart notice is expected.
const QString Connect =
    QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=WEXOSUITE;"
                   "DOVIZARE;QURT;WEXO.");

// The lock listing of the shared-services library over the test database,
// as the program's windows ask for it.
class LibraryLocks : public LockService
{
public:
    // Holds the same WexoUtilities that SetUp links to the variables and database objects, so
    // forwarded lock calls query the seeded test database.
    explicit LibraryLocks(std::shared_ptr<WexoUtilities> utils) : m_utils(std::move(utils)) {}

    // One entry per CheckLock call, in call order, made of the five arguments joined by "|". Empty
    // arguments show as adjacent bars, e.g. "12346|2003|BS1||" when only the LEA, year and period
    // are given.
    QStringList checks;

    QString CheckLock(const QString& lea, const QString& fy, const QString& period,
                      const QString& colCode, const QString& name) override
    {
        // The arguments are recorded before forwarding, so a call is listed even when the library
        // reports no lock.
        checks << QStringList{lea, fy, period, colCode, name}.join(QLatin1Char('|'));
        // The library's answer is returned unchanged, so the dialog builds its "LEA In Use" text
        // from the real rows inserted by a test.
        return m_utils->CheckLock(lea, fy, period, colCode, name);
    }
    QString SetOrReleaseLock(const QString& type, const QString& lea, const QString& period,
                             const QString& name, const QString& colCode,
                             const QString& fy) override
    {
        // Set and release calls are forwarded without being recorded; no test here inspects them.
        return m_utils->SetOrReleaseLock(type, lea, period, name, colCode, fy);
    }

private:
    std::shared_ptr<WexoUtilities> m_utils;
};

// What the dialog may change, as text, for before-and-after comparisons.
QStringList snapshot(const AppState& s)
{
    // The order is fixed: index 13 is the no-actuals flag turned into text by yesNo. The expected
    // list in the save test depends on these positions, and it swaps index 13 for the WexoVars
    // spelling.
    return {s.CurrentLEA,
            s.CurrentLEAName,
            s.CurrentCounty,
            s.CurrentCountyName,
            s.CurrentLEAType,
            s.CurrentDistrictType,
            s.InterimFY,
            s.BudgetFY,
            s.ActualsFY,
            s.CurrentPeriod,
            s.PrevInterimPeriod,
            s.CurrentActualsColCode,
            s.CurrentAdoptionType,
            yesNo(s.CurrentNoActuals),
            s.CurrentConnectString,
            s.CurrentWorkbookPath,
            s.CurrentUser};
}

// Same seventeen fields, in the same order as the AppState snapshot, read through the WexoVars
// getters. The two lists therefore compare index by index with one expected list, except for the
// flag at index 13, which WexoVars already holds as text.
QStringList snapshot(const WexoVars& v)
{
    return {v.CurrentLEA(),          v.CurrentLEAName(),    v.CurrentCounty(),
            v.CurrentCountyName(),   v.CurrentLEAType(),    v.CurrentDistrictType(),
            v.InterimFY(),           v.BudgetFY(),          v.ActualsFY(),
            v.CurrentPeriod(),       v.PrevInterimPeriod(), v.CurrentActualsColCode(),
            v.CurrentAdoptionType(), v.CurrentNoActuals(),  v.CurrentConnectString(),
            v.CurrentWorkbookPath(), v.CurrentUser()};
}

// Owns everything a test touches. Members are destroyed in reverse order of declaration, so the
// dialog goes first, then the main window, then the context's targets.
class WexoPrefTest : public ::testing::Test
{
protected:
    // The order matters. The settings folder is redirected before anything can read it, the
    // database exists before the utilities are linked to it, and the state is copied into the
    // variables before the creator captures the context.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Keeps every settings write inside the temporary folder; TearDown clears the redirection
        // again.
        SettingsStore::setFolder(folder.filePath(QStringLiteral("config")));
        // GTEST_SKIP returns from SetUp, so a skipped PostgreSQL run leaves the context and
        // factory unset and its test body never runs.
        if (!schema::TestDatabase::available(engine()))
            GTEST_SKIP() << "no PostgreSQL test data source (WEXO_TEST_PG_DSN)";
        database = std::make_unique<schema::TestDatabase>(engine());
        // A JPA whose identifier starts with a zero.
        run(QStringLiteral("insert into WEXO.LEA (LEAID, Name, CCode, LEAType, DistrictType) "
                           "values ('01234', 'Tessaly Learning JPA', '47', 'J', '42')"));
        // The database object, utilities and variables point at each other; these links must be in
        // place before the dialog's load and save query through them.
        dbu->setDBConnection(database->connection());
        dbu->LinkVars(vars);
        dbu->LinkUtils(utils);
        utils->LinkVars(vars);
        utils->LinkDB(dbu);

        // AppTitle is the caption's first part and appears in the "stay in" question and in the
        // settings messages checked below.
        state.AppTitle = QStringLiteral("WEXOSUITE");
        state.CurrentConnectString = Connect;
        state.DBOwner = database->owner();
        state.CurrentWorkbookPath = QStringLiteral("..\\templates\\");
        state.CurrentUser = QStringLiteral("Wexo_User");
        // With county "12", this LEA appears in the list as "1212345 - ...", which is the text
        // ShowsTheStoredPreferences expects selected.
        state.CurrentLEA = QStringLiteral("12345");
        state.CurrentLEAName = QStringLiteral("Brightwater Unified School District");
        state.CurrentCounty = QStringLiteral("12");
        state.CurrentCountyName = QStringLiteral("Marrow");
        state.CurrentLEAType = QStringLiteral("D");
        state.CurrentDistrictType = QStringLiteral("54");
        // Period "BS1" with InterimFY "2003" is what makes the dialog check option 1, show "2003"
        // and derive "/04" as the following year's last two digits.
        state.CurrentPeriod = QStringLiteral("BS1");
        state.PrevInterimPeriod = QStringLiteral("I1");
        state.InterimFY = QStringLiteral("2003");
        state.CurrentActualsColCode = QStringLiteral("BE");
        state.CurrentAdoptionType = QStringLiteral("S");
        // WexoVars must match the state before the dialog opens, so the before-and-after snapshots
        // start equal.
        copyIntoVars();

        // The context holds raw pointers into this fixture. The dialog is declared last and
        // destroyed first, so the pointers outlive it.
        context.state = &state;
        context.vars = vars.get();
        context.db = dbu.get();
        context.locks = &locks;
        // Counts terminations instead of ending the process; the first-start test expects exactly
        // one after answering "No".
        context.ApplicationTerminate = [this] { ++terminated; };
        // Both the Preferences menu and ChooseLEAWhenNone build the dialog through this factory,
        // with this context.
        windows.add(WindowKind::WexoPref, WexoPref::Creator(context));
    }

    // The empty folder undoes the redirection, so nothing outside the test writes into the removed
    // temporary folder.
    void TearDown() override { SettingsStore::setFolder(QString()); }

    // Copies field by field from the state. The no-actuals flag is always written as "False",
    // whatever state.CurrentNoActuals holds, so a test that sets it only changes the state.
    // DBOwner is copied but is not part of either snapshot.
    void copyIntoVars()
    {
        vars->setCurrentLEA(state.CurrentLEA);
        vars->setCurrentLEAName(state.CurrentLEAName);
        vars->setCurrentCounty(state.CurrentCounty);
        vars->setCurrentCountyName(state.CurrentCountyName);
        vars->setCurrentLEAType(state.CurrentLEAType);
        vars->setCurrentDistrictType(state.CurrentDistrictType);
        vars->setInterimFY(state.InterimFY);
        vars->setBudgetFY(state.BudgetFY);
        vars->setActualsFY(state.ActualsFY);
        vars->setCurrentPeriod(state.CurrentPeriod);
        vars->setPrevInterimPeriod(state.PrevInterimPeriod);
        vars->setCurrentActualsColCode(state.CurrentActualsColCode);
        vars->setCurrentAdoptionType(state.CurrentAdoptionType);
        vars->setCurrentNoActuals(QStringLiteral("False"));
        vars->setCurrentConnectString(state.CurrentConnectString);
        vars->setCurrentWorkbookPath(state.CurrentWorkbookPath);
        vars->setCurrentUser(state.CurrentUser);
        vars->setDBOwner(state.DBOwner);
    }

    // The engine the test runs on.
    virtual schema::TestDatabase::Engine engine() const
    {
        return schema::TestDatabase::Engine::SQLite;
    }
    // A statement written for the owner "WEXO.", run on the test's database.
    void run(const QString& sql) { database->execute(database->sql(sql)); }

    // Created and shown only on the first call; later calls return the same window, so caption
    // checks before and after a save look at one window.
    WexoMDI& mainWindow()
    {
        if (!mdi) {
            mdi = std::make_unique<WexoMDI>(state, windows);
            mdi->show();
        }
        return *mdi;
    }

    // The dialog as the main window opens it, shown but not waited for.
    WexoPref& open()
    {
        dialog.reset(new WexoPref(context, &mainWindow()));
        dialog->show();
        return *dialog;
    }

    // A wrong name is reported with the name attached, but null is still returned to the caller.
    template <class Control> Control* control(const char* name) const
    {
        auto* found = dialog->findChild<Control*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // A click where the user would click: an option on its indicator, a
    // System button after choosing the System page.
    void click(const char* name)
    {
        auto* button = control<QAbstractButton>(name);
        // Buttons named "cmdChange..." sit on the System page (index 1); without switching to it
        // they stay hidden and the visibility assertion below stops the helper.
        if (QByteArray(name).startsWith("cmdChange"))
            showPage(1);
        ASSERT_TRUE(button->isVisible()) << name;
        const QPoint at = qobject_cast<QPushButton*>(button) ? button->rect().center()
                                                             : QPoint(6, button->height() / 2);
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
    }
    // Clicks the tab's centre rather than setting the index, so the tab bar's own signal path runs
    // as it would for a user.
    void showPage(int index)
    {
        auto* tabs = control<QTabBar>("tbsOptions");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        ASSERT_EQ(tabs->currentIndex(), index);
    }
    // Selecting everything first makes the keys replace the year instead of appending to it. On a
    // read-only field the keys change nothing.
    void typeYear(const QString& year)
    {
        auto* fy = control<QLineEdit>("txtFY");
        fy->selectAll();
        QTest::keyClicks(fy, year);
    }
    // Chooses by the item's data (the LEA identifier), not its text. findData returns -1 for an
    // unknown identifier, which selects nothing and fails the assertion.
    void chooseLEA(const QString& leaid)
    {
        auto* list = control<QComboBox>("LEAList");
        list->setCurrentIndex(list->findData(leaid));
        ASSERT_GE(list->currentIndex(), 0) << leaid.toStdString();
    }
    QString stored(const char* section, const char* key) const
    {
        return SettingsStore::get(AppState::RegAppName, QLatin1String(section), QLatin1String(key),
                                  QStringLiteral("<none>"));
    }
    // Neither shared state nor the settings store has changed.
    void expectNothingApplied(const QStringList& stateBefore, const QStringList& varsBefore)
    {
        EXPECT_EQ(snapshot(state), stateBefore);
        EXPECT_EQ(snapshot(*vars), varsBefore);
        EXPECT_EQ(stored("LEA", "LEA"), QStringLiteral("<none>"));
    }

    QTemporaryDir folder;
    std::unique_ptr<schema::TestDatabase> database;
    // Held by shared pointers because SetUp links these three objects to one another.
    std::shared_ptr<WexoVars> vars = std::make_shared<WexoVars>();
    std::shared_ptr<WexodBU> dbu = std::make_shared<WexodBU>();
    std::shared_ptr<WexoUtilities> utils = std::make_shared<WexoUtilities>();
    // Initialized from utils, which is declared earlier and therefore already constructed.
    LibraryLocks locks{utils};
    AppState state;
    WexoPrefContext context;
    WindowFactory windows;
    int terminated = 0;
    std::unique_ptr<WexoMDI> mdi;
    std::unique_ptr<WexoPref> dialog;
};

// The tests that read and write the database, on every engine.
class WexoPrefEngineTest : public WexoPrefTest,
                           public ::testing::WithParamInterface<schema::TestDatabase::Engine>
{
protected:
    // Each instantiated engine becomes the fixture's engine, so SetUp builds that database.
    schema::TestDatabase::Engine engine() const override { return GetParam(); }
};

// ---- Load ------------------------------------------------------------------

TEST_F(WexoPrefTest, ShowsTheStoredPreferences)
{
    // Set only in the state, since copyIntoVars always writes "False". The box shows it checked
    // but hidden for this period.
    state.CurrentNoActuals = true;
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Preferences"));
    EXPECT_TRUE(control<QPushButton>("cmdCancel")->isEnabled());
    EXPECT_TRUE(control<QRadioButton>("optPeriod_1")->isChecked());
    EXPECT_EQ(control<QLineEdit>("txtFY")->text(), QStringLiteral("2003"));
    EXPECT_EQ(control<QLabel>("lblFY2")->text(), QStringLiteral("/04"));
    EXPECT_TRUE(control<QRadioButton>("optActualsColCode_1")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chkNoActuals")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkNoActuals")->isVisible());
    // An item's text is county code plus LEA identifier, then " - " and the name.
    EXPECT_EQ(control<QComboBox>("LEAList")->currentText(),
              QStringLiteral("1212345 - Brightwater Unified School District"));
    EXPECT_EQ(control<QLabel>("lblWorkbookPath")->text(), QStringLiteral("..\\templates\\"));
    EXPECT_EQ(control<QLabel>("lblCurrentUserString")->text(), QStringLiteral("Wexo_User"));
    EXPECT_EQ(control<QTabBar>("tbsOptions")->currentIndex(), 0);
    // The dialog opens on the first page; the second tab is the System page that click() switches
    // to.
    EXPECT_EQ(control<QTabBar>("tbsOptions")->tabText(1), QStringLiteral("System"));
}

TEST_P(WexoPrefEngineTest, LEAListIsOrderedByCountyThenIdentifier)
{
    open();
    auto* list = control<QComboBox>("LEAList");
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    // Sorting by county first puts county "12" at the top. Within county "47" the leading-zero
    // identifier "01234" comes before "47100" and "47801".
    EXPECT_EQ(items.first(), QStringLiteral("1212100 - Marrow County Office of Education"));
    EXPECT_EQ(items.mid(items.size() - 3),
              (QStringList{QStringLiteral("4701234 - Tessaly Learning JPA"),
                           QStringLiteral("4747100 - Tessaly County Office of Education"),
                           QStringLiteral("4747801 - Tessaly Valley Regional Services JPA")}));
}

TEST_F(WexoPrefTest, LongValuesAreCutShortInsteadOfWideningTheDialog)
{
    // The width with the seeded values, before any long value exists, is the width every later
    // check holds the dialog to.
    const int usualWidth = open().width();
    const QString longUser = QString(300, QLatin1Char('u'));
    state.CurrentUser = QStringLiteral("Dr. ") + longUser;
    state.CurrentWorkbookPath = QStringLiteral("/srv/") + QString(40, QLatin1Char('f')).repeated(8);
    state.CurrentConnectString = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;"
                                                "Data Source=") +
                                 QString(400, QLatin1Char('d')) + QStringLiteral(";u;p;WEXO.");
    // The inserted name is the base text repeated twenty times plus " JPA", far wider than the
    // dialog.
    run(QStringLiteral("insert into WEXO.LEA (LEAID, Name, CCode, LEAType, DistrictType) "
                       "values ('47900', '%1 JPA', '47', 'J', '42')")
            .arg(QStringLiteral("Tessaly Valley ").repeated(20)));
    open();
    chooseLEA(QStringLiteral("47900"));
    // Cursor at 0 keeps the start of the long name visible in the combo's edit line.
    EXPECT_EQ(control<QComboBox>("LEAList")->lineEdit()->cursorPosition(), 0);
    showPage(1);
    const QRect screen = dialog->screen()->availableGeometry();
    // Re-run after the user is changed, to confirm the buttons and the tab bar still lie inside
    // the dialog.
    const auto expectWithinReach = [&] {
        EXPECT_LE(dialog->width(), screen.width());
        for (const char* name : {"cmdChangeODBC", "cmdChangeWorkbookPath", "cmdChangeCurrentUser",
                                 "cmdClose", "cmdCancel"}) {
            auto* button = control<QPushButton>(name);
            const QRect place(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog->rect().contains(place)) << name;
        }
        EXPECT_TRUE(
            dialog->rect().contains(control<QTabBar>("tbsOptions")
                                        ->geometry()
                                        .translated(control<QTabBar>("tbsOptions")
                                                        ->parentWidget()
                                                        ->mapTo(dialog.get(), QPoint(0, 0)))));
    };
    expectWithinReach();
    const int width = dialog->width();
    EXPECT_EQ(width, usualWidth);

    // The label holds the whole value and offers it as a tooltip.
    for (const char* name : {"lblConnectString", "lblWorkbookPath", "lblCurrentUserString"}) {
        SCOPED_TRACE(name);
        auto* label = control<ElidedLabel>(name);
        EXPECT_TRUE(label->isElided());
        // U+2026 is the horizontal ellipsis that marks where the text was cut.
        EXPECT_TRUE(label->shownText().contains(QChar(0x2026)));
        // Sending the help event directly shows the tooltip at once, without waiting for a hover
        // delay.
        QHelpEvent help(QEvent::ToolTip, label->rect().center(),
                        label->mapToGlobal(label->rect().center()));
        QApplication::sendEvent(label, &help);
        EXPECT_EQ(QToolTip::text(), label->text());
        // Hidden before the next label, so each comparison reads that label's own tooltip.
        QToolTip::hideText();
    }
    EXPECT_EQ(control<QLabel>("lblCurrentUserString")->text(), state.CurrentUser);

    // A longer value typed in does not widen it either, nor does a short one
    // leave it wide.
    {
        // The two scripted answers are consumed in order: the first click gets a name three times
        // the 300-character user, the second gets "clerk".
        ScopedDialogScript dialogs;
        dialogs->expectInput("Current User...", TextMatch::any()).answer(longUser.repeated(3));
        dialogs->expectInput("Current User...", TextMatch::any()).answer(QStringLiteral("clerk"));
        click("cmdChangeCurrentUser");
        EXPECT_EQ(dialog->width(), width);
        click("cmdChangeCurrentUser");
    }
    // Lets the layout settle after the short name before geometry is measured again.
    QApplication::processEvents();
    expectWithinReach();
    EXPECT_FALSE(control<ElidedLabel>("lblCurrentUserString")->isElided());
    EXPECT_EQ(control<ElidedLabel>("lblCurrentUserString")->shownText(), QStringLiteral("clerk"));
}

// The password field shows empty: neither the password nor its length
// shows.
TEST_F(WexoPrefTest, PasswordNeverShows)
{
    open();
    const QString shown = control<QLabel>("lblConnectString")->text();
    // The fifth field is dropped from the shown text, leaving ";;" between the user and the owner
    // prefix.
    EXPECT_EQ(shown, QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data "
                                    "Source=WEXOSUITE;DOVIZARE;;WEXO."));
}

// A password typed into the string that the login has already changes
// nothing: no restart notice; another one does, and neither shows.
TEST_F(WexoPrefTest, RetypingTheKeptPasswordChangesNothing)
{
    const QString head =
        QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=WEXOSUITE;");
    // The string names the login "clerk" with an empty password field; the password itself is kept
    // in the password store saved below.
    state.CurrentConnectString = head + QStringLiteral("clerk;;WEXO.");
    copyIntoVars();
    ASSERT_TRUE(PasswordStore::save(AppState::RegAppName, QStringLiteral("clerk"),
                                    QStringLiteral("Kept7")));
    // One dialog per typed value. Typing the kept password back leaves the effective string the
    // same, so no restart notice is scripted. "Other8" differs, so the notice must appear.
    for (const char* typed : {"Kept7", "Other8"}) {
        SCOPED_TRACE(typed);
        open();
        {
            ScopedDialogScript dialogs;
            dialogs
                ->expectSecretInput("ODBC Connection Parameters...",
                                    "Current Value: " + head + "clerk;;WEXO.")
                .answer(head + QStringLiteral("clerk;") + QLatin1String(typed) +
                        QStringLiteral(";WEXO."));
            click("cmdChangeODBC");
        }
        // Even right after typing, the label still shows the password field empty.
        EXPECT_EQ(control<QLabel>("lblConnectString")->text(),
                  head + QStringLiteral("clerk;;WEXO."));
        {
            ScopedDialogScript dialogs;
            if (QLatin1String(typed) != QLatin1String("Kept7"))
                dialogs->expectMessage("ODBC Connection String has been Changed", TextMatch::any());
            click("cmdClose");
        }
        EXPECT_EQ(state.CurrentConnectString, head + QStringLiteral("clerk;;WEXO."));
        // The password store holds whichever value was typed, while the connection string in use
        // never holds it.
        EXPECT_EQ(PasswordStore::read(AppState::RegAppName, QStringLiteral("clerk")),
                  QLatin1String(typed));
    }
}

TEST_F(WexoPrefTest, FirstStartProposesUnauditedActualsAndInsistsOnAnLEA)
{
    // "00000" is the value this suite uses for "no LEA chosen yet".
    state.CurrentLEA = QStringLiteral("00000");
    state.CurrentPeriod = QStringLiteral("I2");
    copyIntoVars();
    const QStringList stateBefore = snapshot(state);
    const QStringList varsBefore = snapshot(*vars);
    open();
    // Cancel is disabled, because leaving without an LEA would leave the program without one.
    EXPECT_FALSE(control<QPushButton>("cmdCancel")->isEnabled());
    EXPECT_TRUE(control<QRadioButton>("optPeriod_4")->isChecked());
    // The proposed year is read-only and one below the seeded "2003", with "/03" as its following
    // year.
    EXPECT_EQ(control<QLineEdit>("txtFY")->text(), QStringLiteral("2002"));
    EXPECT_TRUE(control<QLineEdit>("txtFY")->isReadOnly());
    EXPECT_EQ(control<QLabel>("lblFY2")->text(), QStringLiteral("/03"));
    // Before an LEA is chosen the box is blank, not showing its own name.
    EXPECT_EQ(control<QComboBox>("LEAList")->currentText(), QString());

    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage("Saving Preferences...", "You must select an LEA from the list")
            .buttons(Buttons::Ok);
        click("cmdClose");
    }
    expectNothingApplied(stateBefore, varsBefore);
    EXPECT_TRUE(dialog->isVisible());

    // Esc does nothing while Cancel is off; closing asks whether to stay.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    {
        ScopedDialogScript dialogs;
        // "Yes" keeps the dialog open and does not count a termination; the second close answers
        // "No" and terminate runs once.
        dialogs->expectMessage("No LEA selected", "Do you wish to stay in WEXOSUITE?\r\n")
            .buttons(Buttons::YesNo)
            .answer(Answer::Yes);
        dialog->close();
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(terminated, 0);
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage("No LEA selected", TextMatch::any()).answer(Answer::No);
        dialog->close();
    }
    EXPECT_EQ(terminated, 1);
}

// ---- Period rule -----------------------------------------------------------

TEST_F(WexoPrefTest, PeriodRuleSetsYearActualsTypeAndEnabling)
{
    // One row per period option; the fields are the year shown, whether it is read-only, which
    // actuals option ends up checked, and the enabled states.
    struct Case
    {
        const char* option;
        const char* year;
        bool yearLocked;
        const char* actualsChecked; // "" none
        bool actualsEnabled;
        bool noActualsEnabled;
    };
    const std::vector<Case> cases{
        {"optPeriod_1", "2003", true, "optActualsColCode_1", false, true},
        {"optPeriod_2", "2003", true, "optActualsColCode_1", false, true},
        {"optPeriod_4", "2002", true, "optActualsColCode_2", false, true},
        {"optPeriod_3", "2003", true, "optActualsColCode_2", true, true}, // keeps BA from A
        {"optPeriod_5", "2003", false, "optActualsColCode_1", false, false},
        {"optPeriod_7", "2003", false, "optActualsColCode_1", false, false},
    };
    // A single dialog serves every row, so each row starts from the previous row's choices and the
    // row order matters.
    open();
    for (const Case& c : cases) {
        click(c.option);
        SCOPED_TRACE(c.option);
        EXPECT_EQ(control<QLineEdit>("txtFY")->text(), QLatin1String(c.year));
        EXPECT_EQ(control<QLineEdit>("txtFY")->isReadOnly(), c.yearLocked);
        EXPECT_TRUE(control<QRadioButton>(c.actualsChecked)->isChecked());
        EXPECT_EQ(control<QGroupBox>("fraActualsColCode")->isEnabled(), c.actualsEnabled);
        EXPECT_EQ(control<QRadioButton>("optActualsColCode_1")->isEnabled(), c.actualsEnabled);
        EXPECT_EQ(control<QLabel>("lblDualUA")->isEnabled(), c.actualsEnabled);
        EXPECT_EQ(control<QCheckBox>("chkNoActuals")->isEnabled(), c.noActualsEnabled);
    }
}

TEST_F(WexoPrefTest, AllPeriodsSwitchLeavesBudgetYearsEditable)
{
    // The /ALLPERIODS switch leaves the year editable for option 2, where the rule table above
    // locks it.
    context.commandLine = QStringLiteral("wexomain /ALLPERIODS");
    open();
    click("optPeriod_2");
    EXPECT_EQ(control<QLineEdit>("txtFY")->text(), QStringLiteral("2003"));
    EXPECT_FALSE(control<QLineEdit>("txtFY")->isReadOnly());
}

TEST_F(WexoPrefTest, UnknownStoredPeriodSelectsNoOption)
{
    state.CurrentPeriod = QStringLiteral("X9");
    // The script must exist before open(), because the unknown period is reported while the dialog
    // loads.
    ScopedDialogScript dialogs;
    dialogs->expectMessage("WEXOSUITE", "Unknown Period passed to PeriodIndex");
    open();
    for (const char* option : {"optPeriod_1", "optPeriod_4", "optPeriod_7"})
        EXPECT_FALSE(control<QRadioButton>(option)->isChecked()) << option;
}

TEST_F(WexoPrefTest, TextThatIsNoNumberKeepsTheLastYearTyped)
{
    open();
    // Option 6 leaves the year editable, so typing reaches it.
    click("optPeriod_6");
    typeYear(QStringLiteral("20a"));
    // After "2" and "0" the year reads as 20 and the label becomes "/21". "20a" is no number, so
    // the label keeps "/21".
    EXPECT_EQ(control<QLabel>("lblFY2")->text(), QStringLiteral("/21"));
}

// ---- Checks ----------------------------------------------------------------

TEST_F(WexoPrefTest, RefusedSaveChangesNothing)
{
    struct Case
    {
        const char* option;
        const char* typed;
        bool chooseLEA;
        const char* message;
    };
    // Interim periods accept 2003 to 2013 and the others 2002 to 2013. Text that is no number
    // fails the same range message.
    const std::vector<Case> cases{
        {"optPeriod_5", "2002", true, "Interim Fiscal Year must be 2003 - 2013"},
        {"optPeriod_5", "2014", true, "Interim Fiscal Year must be 2003 - 2013"},
        {"optPeriod_6", "20a", true, "Interim Fiscal Year must be 2003 - 2013"},
        {"optPeriod_1", "2014", true, "Fiscal Year must be 2002 - 2013"},
        {"optPeriod_2", "20a", true, "Fiscal Year must be 2002 - 2013"},
        // the year is checked before the LEA
        {"optPeriod_1", "2001", false, "Fiscal Year must be 2002 - 2013"},
        {"optPeriod_7", "2004", false, "You must select an LEA from the list"},
    };
    // The switch keeps the year editable for every option, so each typed year reaches the check.
    context.commandLine = QStringLiteral("/ALLPERIODS");
    const QStringList stateBefore = snapshot(state);
    const QStringList varsBefore = snapshot(*vars);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.typed);
        open();
        click(c.option);
        typeYear(QLatin1String(c.typed));
        // Rows without a chosen LEA type "x" into the editable combo, so its text matches no item.
        if (c.chooseLEA)
            chooseLEA(QStringLiteral("12346"));
        else
            QTest::keyClicks(control<QComboBox>("LEAList")->lineEdit(), QStringLiteral("x"));
        {
            ScopedDialogScript dialogs;
            dialogs->expectMessage("Saving Preferences...", c.message).buttons(Buttons::Ok);
            click("cmdClose");
        }
        EXPECT_TRUE(dialog->isVisible());
        // Cancelling closes this dialog before the next row opens a fresh one; the state must stay
        // as it was before the loop.
        click("cmdCancel");
        expectNothingApplied(stateBefore, varsBefore);
    }
}

TEST_F(WexoPrefTest, WarningsComeBeforeTheChecksAndRepeat)
{
    // A lock row for LEA "12346" in the same year, period and column code that this test selects,
    // so choosing it triggers the lock warning.
    run(QStringLiteral("insert into WEXO.USERELEMENT values ('12346', 2002, 'I1', 'IB', "
                       "'IMPORT.LOCKED', 'someone : 07/01/2002 03:05:04 PM')"));
    open();
    chooseLEA(QStringLiteral("12346"));
    click("optPeriod_5");
    typeYear(QStringLiteral("2002"));
    {
        ScopedDialogScript dialogs;
        dialogs->expectSecretInput("ODBC Connection Parameters...", TextMatch::any())
            .answer(QStringLiteral("Provider=X;;Data Source=Other;DOVIZARE;********;WEXO."));
        click("cmdChangeODBC");
    }
    // Both attempts show the same three boxes in this order: lock warning, restart notice, then
    // the refusal. The warnings come before the checks and run again on each try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ScopedDialogScript dialogs;
        dialogs->expectMessage("LEA In Use", TextMatch::contains("IMPORT.LOCKED by someone"));
        dialogs->expectMessage("ODBC Connection String has been Changed", TextMatch::any());
        dialogs->expectMessage("Saving Preferences...", "Interim Fiscal Year must be 2003 - 2013");
        click("cmdClose");
    }
    // The refused save leaves the seeded string in place, despite the notice about the changed
    // one.
    EXPECT_EQ(state.CurrentConnectString, Connect);
}

// ---- Saving ----------------------------------------------------------------

TEST_P(WexoPrefEngineTest, SaveWritesStateWexoVarsSettingsAndCaption)
{
    open();
    chooseLEA(QStringLiteral("01234"));
    // Option 6 saves period "I2", as the expected list below shows.
    click("optPeriod_6");
    typeYear(QStringLiteral("2004"));
    {
        ScopedDialogScript dialogs;
        dialogs->expectInput("Current User...", "Current Value: Wexo_User")
            .answer(QStringLiteral("clerk"));
        click("cmdChangeCurrentUser");
        click("cmdClose");
    }
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());

    // For this choice, BudgetFY and ActualsFY come out as "2003" and "2002" although the typed
    // interim year is "2004"; DerivedYearsOfEachPeriod covers the same pattern for options 5 and
    // 7.
    const QStringList expected{QStringLiteral("01234"),
                               QStringLiteral("Tessaly Learning JPA"),
                               QStringLiteral("47"),
                               QStringLiteral("Tessaly"),
                               QStringLiteral("J"),
                               QStringLiteral("42"),
                               QStringLiteral("2004"),
                               QStringLiteral("2003"),
                               QStringLiteral("2002"),
                               QStringLiteral("I2"),
                               QStringLiteral("I1"),
                               QStringLiteral("BE"),
                               QStringLiteral("S"),
                               QStringLiteral("false"),
                               WexoUtilities::WithoutPassword(Connect),
                               QStringLiteral("..\\templates\\"),
                               QStringLiteral("clerk")};
    EXPECT_EQ(snapshot(state), expected);
    QStringList expectedVars = expected;
    // WexoVars spells the no-actuals flag "False", while the AppState snapshot holds "false".
    expectedVars[13] = QStringLiteral("False");
    EXPECT_EQ(snapshot(*vars), expectedVars);

    EXPECT_EQ(stored("LEA", "LEA"), QStringLiteral("01234"));
    EXPECT_EQ(stored("LEA", "InterimFY"), QStringLiteral("2004"));
    EXPECT_EQ(stored("LEA", "Period"), QStringLiteral("I2"));
    EXPECT_EQ(stored("LEA", "CurrentUser"), QStringLiteral("clerk"));
    EXPECT_EQ(stored("LEA", "NoActuals"), QStringLiteral("False"));
    // The password is kept apart from the stored string.
    EXPECT_EQ(stored("Database", "ConnectString"), WexoUtilities::WithoutPassword(Connect));

    // The caption joins the app title, county and LEA, the year as "2004/05", and the period's
    // name.
    EXPECT_EQ(mainWindow().windowTitle(),
              QStringLiteral("WEXOSUITE - 47-01234 Tessaly Learning JPA - 2004/05 Second Interim"));
}

TEST_F(WexoPrefTest, DerivedYearsOfEachPeriod)
{
    struct Case
    {
        const char* option;
        const char* typed; // "" keeps the proposed year
        const char* interim;
        const char* budget;
        const char* actuals;
        const char* previous;
    };
    // Option 1 makes the budget year follow the typed year and puts actuals one year before it,
    // e.g. 2005 gives 2005 and 2004. Only option 7 sets the previous interim period to "I2".
    const std::vector<Case> cases{
        {"optPeriod_1", "2005", "2005", "2005", "2004", "I1"},
        {"optPeriod_3", "", "2003", "2003", "2002", "I1"},
        {"optPeriod_4", "", "2002", "2003", "2002", "I1"},
        {"optPeriod_5", "2013", "2013", "2003", "2002", "I1"},
        {"optPeriod_7", "2004", "2004", "2003", "2002", "I2"},
    };
    context.commandLine = QStringLiteral("/ALLPERIODS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        open();
        click(c.option);
        // An empty typed value keeps the year the period proposed.
        if (*c.typed)
            typeYear(QLatin1String(c.typed));
        click("cmdClose");
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(state.InterimFY, QLatin1String(c.interim));
        EXPECT_EQ(state.BudgetFY, QLatin1String(c.budget));
        EXPECT_EQ(state.ActualsFY, QLatin1String(c.actuals));
        EXPECT_EQ(state.PrevInterimPeriod, QLatin1String(c.previous));
        EXPECT_EQ(vars->BudgetFY(), QLatin1String(c.budget));
        EXPECT_EQ(vars->ActualsFY(), QLatin1String(c.actuals));
    }
}

TEST_F(WexoPrefTest, CancelAppliesNothing)
{
    const QStringList stateBefore = snapshot(state);
    const QStringList varsBefore = snapshot(*vars);
    // The caption is read before opening, so a change from a wrongly applied cancel would show.
    const QString caption = mainWindow().windowTitle();
    open();
    // LEA, period, year and user are all changed before Cancel, so every kind of edit is shown not
    // to leak.
    chooseLEA(QStringLiteral("31410"));
    click("optPeriod_5");
    typeYear(QStringLiteral("2006"));
    {
        ScopedDialogScript dialogs;
        dialogs->expectInput("Current User...", TextMatch::any()).answer(QStringLiteral("x"));
        click("cmdChangeCurrentUser");
    }
    click("cmdCancel");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    expectNothingApplied(stateBefore, varsBefore);
    EXPECT_EQ(mainWindow().windowTitle(), caption);
}

TEST_F(WexoPrefTest, ChangedConnectionStringGivesTheRestartNotice)
{
    open();
    {
        ScopedDialogScript dialogs;
        // The box offers the string with the password field empty; left
        // empty, it keeps the password.
        dialogs
            ->expectSecretInput(
                "ODBC Connection Parameters...",
                "Current Value: Provider=MSDASQL.1;Persist Security Info=False;Data "
                "Source=WEXOSUITE;DOVIZARE;;WEXO.")
            .answer(QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data "
                                   "Source=Central;DOVIZARE;;WEXO."));
        // The answer changes only the data source and leaves the password field empty, so the
        // saved string keeps the existing password.
        click("cmdChangeODBC");
    }
    EXPECT_FALSE(control<QLabel>("lblConnectString")->text().contains(QStringLiteral("QURT")));
    {
        ScopedDialogScript dialogs;
        dialogs
            ->expectMessage("ODBC Connection String has been Changed",
                            "The Application must be closed and reopened\r\nfor the modified "
                            "connection to take effect.")
            .buttons(Buttons::Ok);
        click("cmdClose");
    }
    // The kept password, taken from Connect, fills the field the answer left empty; each store
    // then holds only the string without it.
    const QString changed = QStringLiteral(
        "Provider=MSDASQL.1;Persist Security Info=False;Data Source=Central;DOVIZARE;QURT;WEXO.");
    // The password is kept apart: the string holds none, here or saved.
    EXPECT_EQ(state.CurrentConnectString, WexoUtilities::WithoutPassword(changed));
    EXPECT_EQ(vars->CurrentConnectString(), WexoUtilities::WithoutPassword(changed));
    EXPECT_EQ(stored("Database", "ConnectString"), WexoUtilities::WithoutPassword(changed));
}

// A connection string of five fields (no owner prefix) is taken as typed:
// the connection takes it with an empty owner.
TEST_F(WexoPrefTest, AConnectionStringWithoutTheOwnerPrefixIsTakenAsTyped)
{
    open();
    // Five fields, ending at the password, with no owner prefix.
    const QString typed = QStringLiteral(
        "Provider=MSDASQL.1;Persist Security Info=False;Data Source=Central;DOVIZARE;QURT");
    {
        ScopedDialogScript dialogs;
        dialogs->expectSecretInput("ODBC Connection Parameters...", TextMatch::any()).answer(typed);
        click("cmdChangeODBC");
    }
    EXPECT_EQ(control<QLabel>("lblConnectString")->text(), WexoUtilities::WithoutPassword(typed));
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage("ODBC Connection String has been Changed", TextMatch::any());
        click("cmdClose");
    }
    EXPECT_EQ(state.CurrentConnectString, WexoUtilities::WithoutPassword(typed));
    EXPECT_EQ(stored("Database", "ConnectString"), WexoUtilities::WithoutPassword(typed));
}

// The line of the connection string's box; none fails the test and closes
// the box.
QLineEdit* lineToTypeInto(QDialog& box)
{
    // Without a line edit the box is rejected, so its modal loop ends instead of waiting forever.
    auto* edit = box.findChild<QLineEdit*>();
    if (!edit) {
        ADD_FAILURE() << "the box has no line to type into";
        box.reject();
    }
    return edit;
}

// Typed into the connection string's box, the password shows masked at every
// keystroke, also when a ";" typed before it moves it to another field for a
// moment; the save keeps it apart from the string, as any password.
TEST_F(WexoPrefTest, PasswordTypedIntoTheConnectionStringNeverShows)
{
    const QString password = QStringLiteral("Zq9#Yv");
    // The user is "clerk", and the owner prefix follows the password.
    const QString typed =
        QStringLiteral("P;S;Data Source=Central;clerk;") + password + QStringLiteral(";WEXO.");
    open();
    QStringList shown;
    {
        // The real Qt dialog service replaces any scripted one, so actual keystrokes reach a real
        // line edit; the old service is put back afterwards.
        auto previous = ui::DialogService::install(std::make_unique<ui::QtDialogService>());
        whenModal<QDialog>([&](QDialog& box) {
            QLineEdit* edit = lineToTypeInto(box);
            if (!edit)
                return;
            edit->selectAll();
            // The display text is recorded after every single key, so any moment at which a
            // password character shows is caught.
            for (const QChar c : typed) {
                QTest::keyClicks(edit, QString(c));
                shown << edit->displayText();
            }
            // Position 2 is inside the first fields. A ";" typed there shifts every later field
            // one place, so the password briefly sits in another field; Backspace undoes the
            // shift.
            edit->setCursorPosition(2);
            QTest::keyClick(edit, ';');
            shown << edit->displayText();
            QTest::keyClick(edit, Qt::Key_Backspace);
            shown << edit->displayText() << edit->text();
            box.accept();
        });
        click("cmdChangeODBC");
        ui::DialogService::install(std::move(previous));
    }
    ASSERT_FALSE(shown.isEmpty());
    // Every recorded display text, and the final text, must contain no character of the password.
    for (const QString& text : shown) {
        for (const QChar c : password)
            EXPECT_FALSE(text.contains(c)) << text.toStdString();
    }
    EXPECT_FALSE(control<QLabel>("lblConnectString")->text().contains(password));
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage("ODBC Connection String has been Changed", TextMatch::any());
        click("cmdClose");
    }
    EXPECT_EQ(state.CurrentConnectString, WexoUtilities::WithoutPassword(typed));
    EXPECT_EQ(stored("Database", "ConnectString"), WexoUtilities::WithoutPassword(typed));
    // The password typed for "clerk" reaches the password store.
    EXPECT_EQ(PasswordStore::read(AppState::RegAppName, QStringLiteral("clerk")), password);
}

// Typed into the connection string's box with the real dialog at the place
// of the password (where the box offers it empty), the keys show as the
// box shows them after each; the box is then accepted or left.
struct TypedIntoTheBox
{
    QStringList shown;
    // The displayed text of the password's place, as many characters as keys were typed.
    QString passwordShown; // the password's place after the last key
};

TypedIntoTheBox typeAtThePassword(const QString& keys, bool accept,
                                  const std::function<void()>& show)
{
    TypedIntoTheBox typed;
    auto previous = ui::DialogService::install(std::make_unique<ui::QtDialogService>());
    whenModal<QDialog>([&](QDialog& box) {
        QLineEdit* edit = lineToTypeInto(box);
        if (!edit)
            return;
        // The last ";" starts the owner prefix, so keys inserted there land in the empty password
        // field just before it. E.g. in "...;fo_bob;;WEXO." they go between the two semicolons.
        const qsizetype at = edit->text().lastIndexOf(u';');
        edit->setCursorPosition(int(at));
        for (const QChar c : keys) {
            QTest::keyClicks(edit, QString(c));
            typed.shown << edit->displayText();
        }
        // Read from the same index for keys.size() characters, which is exactly the text the keys
        // inserted.
        typed.passwordShown = edit->displayText().mid(at, keys.size());
        accept ? box.accept() : box.reject();
    });
    // The caller's action must open the box; whenModal answers it when it becomes modal.
    show();
    ui::DialogService::install(std::move(previous));
    return typed;
}

// A password holding ";", "{", "}" and "=" is written in braces, a "}"
// doubled: every character of it shows masked from the key that types it,
// the save keeps it whole in the password store, and neither the string in
// use nor the settings hold it; the owner prefix after it stays as it was.
TEST_F(WexoPrefTest, APasswordInBracesIsMaskedAndKeptWhole)
{
    const QString head = QStringLiteral(
        "Provider=MSDASQL.1;Persist Security Info=False;Data Source=wexo_shared;fo_bob;");
    state.CurrentConnectString = head + QStringLiteral(";WEXO.");
    copyIntoVars();
    open();
    // Outer braces wrap "n3w{;}}=". Undoing the doubled "}}" gives "n3w{;}=", the password
    // expected in the store.
    const QString braced = QStringLiteral("{n3w{;}}=}");
    const TypedIntoTheBox typed =
        typeAtThePassword(braced, true, [this] { click("cmdChangeODBC"); });
    ASSERT_EQ(typed.shown.size(), braced.size());
    ASSERT_FALSE(typed.passwordShown.isEmpty());
    // The mask is whatever character the box shows for the first key; it must be neither a letter
    // nor a digit.
    const QChar mask = typed.passwordShown.front();
    EXPECT_FALSE(mask.isLetterOrNumber());
    EXPECT_EQ(typed.passwordShown, QString(braced.size(), mask));
    for (qsizetype k = 0; k < typed.shown.size(); ++k)
        EXPECT_EQ(typed.shown[k], head + QString(k + 1, mask) + QStringLiteral(";WEXO."));
    EXPECT_EQ(control<QLabel>("lblConnectString")->text(), head + QStringLiteral(";WEXO."));
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage("ODBC Connection String has been Changed", TextMatch::any());
        click("cmdClose");
    }
    EXPECT_EQ(state.CurrentConnectString, head + QStringLiteral(";WEXO."));
    EXPECT_EQ(stored("Database", "ConnectString"), head + QStringLiteral(";WEXO."));
    // The owner still comes from the database, so the owner prefix after the braces is read as
    // before.
    EXPECT_EQ(state.DBOwner, database->owner());
    EXPECT_EQ(PasswordStore::read(AppState::RegAppName, QStringLiteral("fo_bob")),
              QStringLiteral("n3w{;}="));
    EXPECT_EQ(WexoUtilities::LoginPassword(AppState::RegAppName, state.CurrentConnectString),
              QStringLiteral("n3w{;}="));
}

// Typed without braces, a ";" in the password would split it into two
// fields: it still shows masked while typed, and the box that follows says
// how to write it and offers the string again as typed; nothing changes.
TEST_F(WexoPrefTest, AStringThatIsNotSixFieldsIsRefusedWithTheRule)
{
    const QString head = QStringLiteral(
        "Provider=MSDASQL.1;Persist Security Info=False;Data Source=wexo_shared;fo_bob;");
    state.CurrentConnectString = head + QStringLiteral(";WEXO.");
    copyIntoVars();
    open();
    // Unbraced, its ";" splits the password into two fields, giving seven in all.
    const QString raw = QStringLiteral("n3w{;}=");
    const TypedIntoTheBox typed = typeAtThePassword(raw, false, [this] { click("cmdChangeODBC"); });
    // Even in the string that will be refused, the typed text shows only masks; the owner prefix
    // stays at the end.
    for (const QString& shown : typed.shown) {
        EXPECT_TRUE(shown.endsWith(QStringLiteral(";WEXO."))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("n3w"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("}="))) << shown.toStdString();
    }

    const QString typedString = head + raw + QStringLiteral(";WEXO.");
    // Seven fields, an opening brace that is never closed, and four fields are each refused with
    // the same rule message.
    for (const QString& wrong : {typedString, head + QStringLiteral("{n3w;WEXO."),
                                 QStringLiteral("P;S;Data Source=wexo_shared;fo_bob")}) {
        SCOPED_TRACE(wrong.toStdString());
        ScopedDialogScript dialogs;
        dialogs->expectSecretInput("ODBC Connection Parameters...", TextMatch::any()).answer(wrong);
        dialogs
            ->expectMessage("ODBC Connection Parameters...",
                            TextMatch::contains("is written in braces, each \"}\" in it doubled"))
            .buttons(Buttons::Ok)
            .icon(Icon::Exclamation);
        dialogs->expectSecretInput("ODBC Connection Parameters...", TextMatch::any()).cancel();
        click("cmdChangeODBC");
        // Index 2 is the third box, the input offered again; it must show the refused string
        // exactly as typed.
        EXPECT_EQ(dialogs->shown().value(2).offered, wrong);
    }
    EXPECT_EQ(control<QLabel>("lblConnectString")->text(), head + QStringLiteral(";WEXO."));
    {
        ScopedDialogScript dialogs; // no restart notice: nothing changed
        click("cmdClose");
    }
    EXPECT_EQ(state.CurrentConnectString, head + QStringLiteral(";WEXO."));
    // The refused strings leave no password in the store for the login.
    EXPECT_TRUE(PasswordStore::read(AppState::RegAppName, QStringLiteral("fo_bob")).isEmpty());
}

// A string whose fields stand out of place (no data source, no persist
// flag) would be read a field early at the next start: typed, it is refused
// with a box that says which field, and offered again; stored so by an
// earlier version, the dialog does not save it again, and nothing of it is
// kept as a password.
TEST_F(WexoPrefTest, AStringWhoseFieldsAreOutOfPlaceIsRefused)
{
    const QString head = QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;");
    const QString inPlace = head + QStringLiteral("Data Source=wexo_shared;fo_bob;;WEXO.");
    const QString noDataSource = head + QStringLiteral("fo_bob;;WEXO.");
    const QString noPersistFlag =
        QStringLiteral("Provider=MSDASQL.1;Data Source=wexo_shared;fo_bob;;WEXO.");
    // The valid form is seeded first, so the dialog starts from a string that is in place.
    state.CurrentConnectString = inPlace;
    copyIntoVars();
    open();
    for (const QString& wrong : {noDataSource, noPersistFlag}) {
        SCOPED_TRACE(wrong.toStdString());
        ScopedDialogScript dialogs;
        dialogs->expectSecretInput("ODBC Connection Parameters...", TextMatch::any()).answer(wrong);
        // Both wrong strings put something other than a setting at field 3: the login in the
        // first, the data source in the second (it moved up one place).
        dialogs
            ->expectMessage("ODBC Connection Parameters...",
                            TextMatch::contains("field 3 is no setting such as Data Source=NAME"))
            .buttons(Buttons::Ok)
            .icon(Icon::Exclamation);
        dialogs->expectSecretInput("ODBC Connection Parameters...", TextMatch::any()).cancel();
        click("cmdChangeODBC");
        EXPECT_EQ(dialogs->shown().value(2).offered, wrong);
    }
    // After the refusals the label still shows the seeded string, and Cancel leaves everything as
    // it was.
    EXPECT_EQ(control<QLabel>("lblConnectString")->text(), inPlace);
    click("cmdCancel");

    // A malformed string already stored is now the seeded one, so the save itself must find it.
    state.CurrentConnectString = noDataSource;
    copyIntoVars();
    open();
    {
        ScopedDialogScript dialogs;
        dialogs
            ->expectMessage("Saving Preferences...",
                            TextMatch::contains("The connection string cannot be read: field 3"))
            .buttons(Buttons::Ok);
        click("cmdClose");
    }
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(state.CurrentConnectString, noDataSource);
    // A refused save creates no password file and writes no connection string to the settings.
    EXPECT_FALSE(QFileInfo::exists(PasswordStore::fileName(AppState::RegAppName)));
    EXPECT_EQ(stored("Database", "ConnectString"), QStringLiteral("<none>"));
}

// The strings every start takes (commandLine empty), typed into the
// connection string's box: taken, their password kept apart at the save and
// the settings holding the rest; those every start refuses are refused with
// the box and offered again, and nothing changes.
TEST_F(WexoPrefTest, TypedStringsAreReadAsEveryStartReadsThem)
{
    const QString before = WexoUtilities::WithoutPassword(Connect);
    int n = 0;
    // The table is shared with the start-up tests. Entries that need a command line are skipped,
    // since typing into the box takes no switch.
    for (const test::StoredConnectString& c : test::storedConnectStrings()) {
        if (!c.commandLine.isEmpty())
            continue;
        SCOPED_TRACE(c.stored.toStdString());
        // A fresh settings folder per string, so the stored string and the password checks see
        // only this iteration's save.
        SettingsStore::setFolder(folder.filePath(QStringLiteral("config-%1").arg(++n)));
        state.CurrentConnectString = before;
        copyIntoVars();
        open();
        {
            ScopedDialogScript dialogs;
            dialogs->expectSecretInput("ODBC Connection Parameters...", TextMatch::any())
                .answer(c.stored);
            // An empty attempt marks a string that every start refuses: the rule box and the
            // re-offered input follow, and that input is cancelled.
            if (c.attempt.isEmpty()) {
                dialogs->expectMessage("ODBC Connection Parameters...", TextMatch::any())
                    .icon(Icon::Exclamation);
                dialogs->expectSecretInput("ODBC Connection Parameters...", TextMatch::any())
                    .cancel();
            }
            click("cmdChangeODBC");
        }
        {
            ScopedDialogScript dialogs;
            if (!c.attempt.isEmpty())
                dialogs->expectMessage("ODBC Connection String has been Changed", TextMatch::any());
            click("cmdClose");
        }
        // A refused string leaves the previous value in place; a taken one yields the table's
        // setting, which is the string without its password.
        const QString taken = c.attempt.isEmpty() ? before : c.setting;
        EXPECT_EQ(state.CurrentConnectString, taken);
        EXPECT_EQ(stored("Database", "ConnectString"), taken);
        EXPECT_EQ(PasswordStore::read(AppState::RegAppName, c.user), c.password);
        // A string without a password must not create the password file. One with a password must
        // let LoginPassword rebuild it from the stored string.
        if (c.password.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(PasswordStore::fileName(AppState::RegAppName)));
        } else {
            EXPECT_EQ(
                WexoUtilities::LoginPassword(AppState::RegAppName, state.CurrentConnectString),
                c.password);
        }
    }
}

TEST_F(WexoPrefTest, ConnectionInputAnswers)
{
    struct Case
    {
        const char* answer; // null: cancelled
        const char* connectString;
    };
    // Cancelling and answering empty both keep the seeded string; only the full six-field answer
    // replaces it.
    const std::vector<Case> cases{
        {nullptr, "Provider=MSDASQL.1;Persist Security Info=False;Data "
                  "Source=WEXOSUITE;DOVIZARE;QURT;WEXO."},
        {"", "Provider=MSDASQL.1;Persist Security Info=False;Data "
             "Source=WEXOSUITE;DOVIZARE;QURT;WEXO."},
        {"P;S;Data Source=A;clerk;secret;", "P;S;Data Source=A;clerk;secret;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "cancelled");
        open();
        {
            ScopedDialogScript dialogs;
            auto& input =
                dialogs->expectSecretInput("ODBC Connection Parameters...", TextMatch::any());
            if (c.answer)
                input.answer(QLatin1String(c.answer));
            else
                input.cancel();
            click("cmdChangeODBC");
        }
        {
            ScopedDialogScript dialogs;
            // The restart notice is expected only when the resulting string differs from the
            // seeded one.
            if (QLatin1String(c.connectString) != Connect)
                dialogs->expectMessage("ODBC Connection String has been Changed", TextMatch::any());
            click("cmdClose");
        }
        EXPECT_EQ(state.CurrentConnectString,
                  WexoUtilities::WithoutPassword(QLatin1String(c.connectString)));
        // The label never shows the password, even when the answer typed it in.
        EXPECT_FALSE(control<QLabel>("lblConnectString")->text().contains("secret"));
    }
}

TEST_P(WexoPrefEngineTest, LockedLEAIsShownAndStillSaved)
{
    // Two lock rows for the same LEA, year and period under column codes BB and BE. The warning
    // names both: "Budget 2003, Estimated Actuals 2003".
    run(QStringLiteral("insert into WEXO.USERELEMENT values ('12346', 2003, 'BS1', 'BB', "
                       "'FORM-CEFB.LOCKED', 'someone : 07/01/2002 03:05:04 PM')"));
    run(QStringLiteral("insert into WEXO.USERELEMENT values ('12346', 2003, 'BS1', 'BE', "
                       "'FORM-CEFB.LOCKED', 'someone : 07/01/2002 03:05:04 PM')"));
    open();
    chooseLEA(QStringLiteral("12346"));
    {
        ScopedDialogScript dialogs;
        dialogs
            ->expectMessage("LEA In Use",
                            "\r\nFORM-CEFB.LOCKED by someone : 07/01/2002 03:05:04 PM (Budget "
                            "2003, Estimated Actuals 2003)\r\n Use Cautiously or Change "
                            "Preferences or Exit")
            .buttons(Buttons::Ok)
            .icon(Icon::None);
        click("cmdClose");
    }
    // Exactly one lock check ran, with LEA, year and period only, column code and name empty.
    EXPECT_EQ(locks.checks, QStringList{QStringLiteral("12346|2003|BS1||")});
    // The lock only warns; the save still applies the new LEA.
    EXPECT_EQ(state.CurrentLEA, QStringLiteral("12346"));
}

TEST_P(WexoPrefEngineTest, SameLEAAndPeriodAreNotCheckedForLocks)
{
    // A lock exists for the seeded LEA and period, but saving without changing either must not
    // look for locks at all.
    run(QStringLiteral("insert into WEXO.USERELEMENT values ('12345', 2003, 'BS1', 'BB', "
                       "'IMPORT.LOCKED', 'someone : 07/01/2002 03:05:04 PM')"));
    open();
    click("cmdClose");
    EXPECT_TRUE(locks.checks.isEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(WexoPrefTest, FailedSaveKeepsTheDialogAndPutsEverythingBack)
{
    const QStringList stateBefore = snapshot(state);
    const QStringList varsBefore = snapshot(*vars);
    const QString caption = mainWindow().windowTitle();
    // The LEA load fails half way: its county cannot be read.
    run(QStringLiteral("drop table WEXO.COUNTY"));

    open();
    chooseLEA(QStringLiteral("31410"));
    {
        ScopedDialogScript dialogs;
        // The database error box comes first, then the save's own error with Ok and Cancel.
        dialogs->expectMessage("Database Error in GetRecordsetA", TextMatch::any());
        dialogs->expectMessage("Saving Preferences...", TextMatch::contains("Error #"))
            .buttons(Buttons::OkCancel);
        click("cmdClose");
    }
    EXPECT_TRUE(dialog->isVisible());
    // Every field the failed save had started to change is back to its value before the save, and
    // the caption is unchanged.
    EXPECT_EQ(snapshot(state), stateBefore);
    EXPECT_EQ(snapshot(*vars), varsBefore);
    EXPECT_EQ(mainWindow().windowTitle(), caption);
    EXPECT_EQ(stored("LEA", "LEA"), QStringLiteral("<none>"));
}

TEST_F(WexoPrefTest, UnwritableSettingsStillApplyForThisRun)
{
    // A file where the settings folder should be: nothing can be stored.
    const QString blocked = folder.filePath(QStringLiteral("blocked"));
    // A plain file where the settings folder would be created makes every write fail.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    SettingsStore::setFolder(blocked + QStringLiteral("/config"));

    open();
    chooseLEA(QStringLiteral("31410"));
    {
        ScopedDialogScript dialogs;
        // The regular expression requires the blocked path, escaped, in the text, and allows any
        // file name under its "config" folder.
        dialogs
            ->expectMessage(
                "Saving Preferences...",
                TextMatch::regex(QStringLiteral("^Your preferences apply until you close "
                                                "WEXOSUITE, but they could not be saved for its "
                                                "next start\\.\r\n\r\nThe settings could not "
                                                "be written to %1/config/.*: %1 is a file where a "
                                                "folder is needed\\.$")
                                     .arg(QRegularExpression::escape(blocked))))
            .buttons(Buttons::Ok)
            .icon(Icon::Exclamation);
        click("cmdClose");
    }
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    // The settings failed to save, but the choice still applies for this run in state, variables
    // and caption.
    EXPECT_EQ(state.CurrentLEA, QStringLiteral("31410"));
    EXPECT_EQ(vars->CurrentLEA(), QStringLiteral("31410"));
    EXPECT_EQ(state.CurrentLEAName, QStringLiteral("Larkmoor Union Elementary School District"));
    EXPECT_TRUE(mainWindow().windowTitle().contains(QStringLiteral("31-31410")));
}

TEST_F(WexoPrefTest, WithoutConnectionTheSystemPageStillSaves)
{
    // Without a database object the LEA list stays empty, yet the System page still works and
    // saves.
    context.db = nullptr;
    open();
    EXPECT_EQ(control<QComboBox>("LEAList")->count(), 0);
    EXPECT_EQ(control<QComboBox>("LEAList")->currentText(), QString());
    {
        ScopedDialogScript dialogs;
        dialogs->expectSecretInput("ODBC Connection Parameters...", TextMatch::any())
            .answer(QStringLiteral("P;S;Data Source=Fixed;u;p;WEXO."));
        click("cmdChangeODBC");
    }
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage("ODBC Connection String has been Changed", TextMatch::any());
        click("cmdClose");
    }
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // With no list to choose from, the seeded LEA stays.
    EXPECT_EQ(state.CurrentLEA, QStringLiteral("12345"));
    // The password "p" is dropped from the stored string, leaving "u;;".
    EXPECT_EQ(stored("Database", "ConnectString"),
              QStringLiteral("P;S;Data Source=Fixed;u;;WEXO."));
}

// ---- Pages and the template folder -----------------------------------------

TEST_F(WexoPrefTest, CtrlTabGoesRoundThePages)
{
    open();
    auto* tabs = control<QTabBar>("tbsOptions");
    // Ctrl+Tab moves from page 0 to page 1, enabling that page's frame and disabling the other.
    QTest::keyClick(control<QLineEdit>("txtFY"), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(control<QWidget>("fraPreference_2")->isEnabled());
    EXPECT_FALSE(control<QWidget>("fraPreference_1")->isEnabled());
    // Pressed from a control on page 1, it wraps back to page 0.
    QTest::keyClick(control<QPushButton>("cmdChangeODBC"), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(control<QWidget>("fraPreference_1")->isVisible());
}

TEST_F(WexoPrefTest, TemplateFolderMustHoldTemplates)
{
    struct Case
    {
        const char* file;
        bool accepted;
    };
    // Accepted extensions are vts, xlsx and ods, in any letter case. A file whose name merely
    // contains ".xlsx", and any other type, draws the warning.
    const Case cases[] = {
        {"CEFB.vts", true},    {"CEFB.VTS", true},   {"Budget.xlsx", true},
        {"Interim.ODS", true}, {"notes.txt", false}, {"Budget.xlsx.bak", false},
    };
    open();
    // Answers the folder picker when it opens: it activates the given folder in its tree, then
    // presses OK.
    const auto choose = [](const QString& path) {
        whenModal<DirBrowse>([path](DirBrowse& picker) {
            EXPECT_EQ(picker.windowTitle(), QStringLiteral("Template Path..."));
            auto* list = picker.findChild<QTreeView*>(QStringLiteral("Dir1"));
            auto* model = qobject_cast<QFileSystemModel*>(list->model());
            emit list->activated(model->index(path));
            QTest::mouseClick(picker.findChild<QPushButton*>(QStringLiteral("cmdOK")),
                              Qt::LeftButton);
        });
    };
    // Tracks the last accepted folder; a refused folder leaves the label at the previous one.
    QString kept = control<QLabel>("lblWorkbookPath")->text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // One folder per row, named after its only file, so each row tests that single file.
        const QString path = folder.filePath(QStringLiteral("Forms ") + QLatin1String(c.file));
        ASSERT_TRUE(QDir().mkpath(path));
        QFile tpl(path + QLatin1Char('/') + QLatin1String(c.file));
        ASSERT_TRUE(tpl.open(QIODevice::WriteOnly));
        tpl.close();

        choose(path);
        ScopedDialogScript dialogs;
        if (!c.accepted)
            dialogs
                ->expectMessage("Warning", QStringLiteral("The path ") + path +
                                               QStringLiteral(" does not contain any *.VTS files."))
                .icon(Icon::Exclamation);
        click("cmdChangeWorkbookPath");
        if (c.accepted)
            kept = path;
        EXPECT_EQ(control<QLabel>("lblWorkbookPath")->text(), kept);
    }

    click("cmdClose");
    // The last accepted folder is what the save stores.
    EXPECT_EQ(stored("Database", "WorkbookPath"), kept);
}

TEST_F(WexoPrefTest, CancelledFolderPickerKeepsTheFolderWithoutAWarning)
{
    // The stored folder holds no template (it does not even exist here).
    open();
    whenModal<DirBrowse>([](DirBrowse& picker) {
        QTest::mouseClick(picker.findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                          Qt::LeftButton);
    });
    // The script has no expectations, so the cancel must raise no box, not even the warning for a
    // folder without templates.
    ScopedDialogScript dialogs;
    click("cmdChangeWorkbookPath");
    EXPECT_EQ(control<QLabel>("lblWorkbookPath")->text(), QStringLiteral("..\\templates\\"));
}

// ---- Entry points ----------------------------------------------------------

TEST_P(WexoPrefEngineTest, StartUpWithoutLEAChoosesOne)
{
    state.CurrentLEA = QStringLiteral("00000");
    // ChooseLEAWhenNone runs the dialog modally, so the choice is made and confirmed from inside
    // the modal loop.
    whenModal<WexoPref>([](WexoPref& shown) {
        auto* list = shown.findChild<QComboBox*>(QStringLiteral("LEAList"));
        list->setCurrentIndex(list->findData(QStringLiteral("47801")));
        QTest::mouseClick(shown.findChild<QPushButton*>(QStringLiteral("cmdClose")),
                          Qt::LeftButton);
    });
    // Returns true when the dialog had to be shown; the chosen LEA's type and a period are applied
    // to state and variables.
    EXPECT_TRUE(WexoPref::ChooseLEAWhenNone(state, windows));
    EXPECT_EQ(state.CurrentLEA, QStringLiteral("47801"));
    EXPECT_EQ(state.CurrentLEAType, QStringLiteral("J"));
    EXPECT_EQ(state.CurrentPeriod, QStringLiteral("A"));
    EXPECT_EQ(vars->CurrentLEA(), QStringLiteral("47801"));

    // With an LEA chosen start-up goes on without the dialog.
    EXPECT_FALSE(WexoPref::ChooseLEAWhenNone(state, windows));
}

TEST_F(WexoPrefTest, PreferencesMenuOpensTheDialogOverTheMainWindow)
{
    // The main window must exist before its Preferences action can be found.
    mainWindow();
    whenModal<WexoPref>([](WexoPref& shown) {
        auto* list = shown.findChild<QComboBox*>(QStringLiteral("LEAList"));
        list->setCurrentIndex(list->findData(QStringLiteral("31100")));
        QTest::mouseClick(shown.findChild<QPushButton*>(QStringLiteral("cmdClose")),
                          Qt::LeftButton);
    });
    mdi->findChild<QAction*>(QStringLiteral("mPreferences"))->trigger();
    // The caption shows the chosen LEA with the seeded year "2003/04" and period "BS1" named as
    // the July 1 single-adoption budget.
    EXPECT_EQ(mdi->windowTitle(), QStringLiteral("WEXOSUITE - 31-31100 Quillan County Office of "
                                                 "Education - 2003/04 July 1 Budget (Single "
                                                 "Adoption)"));
}

// Each engine test runs once on SQLite and once on PostgreSQL; runs without a PostgreSQL source
// are skipped in SetUp, and engineName labels each run.
INSTANTIATE_TEST_SUITE_P(Engines, WexoPrefEngineTest,
                         ::testing::Values(schema::TestDatabase::Engine::SQLite,
                                           schema::TestDatabase::Engine::PostgreSQL),
                         [](const auto& info) { return db::test::engineName(info.param); });

} // namespace
