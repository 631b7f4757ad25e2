/*
 * Checks the dialog that takes one general ledger line (fund, resource, project year, goal,
 * function, object, value) against a sample database, once on each engine. SetUp adds a few
 * validation codes and three ledger lines so that every rule has something to fail or pass on. The
 * first test walks a table of cases in which each case breaks at most one rule. For each case it
 * opens the dialog through GLAdd or GLChange, types the case's fields over the passed ones,
 * scripts the one message box it expects, and checks ValidateGLfields and errorField. The other
 * two tests drive the OK button and keyboard focus on a shown dialog.
 */
#include "main/entry/DoviZareSubInput.h"

#include "EntryDatabase.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace wexo;
using wexo::entry::DoviZareSubInput;
using wexo::ui::ScopedDialogScript;

namespace {

// Valid codes of the sample table for LEA type D, and the lines the cases
// run against: fund 13 holds an imported line in the budget and in the
// interim data set, fund 01 a hand-entered one.
const QString ValidAccount = QStringLiteral("0100000000000008011");

// One validation scenario. A null message means the line is accepted, and then title and field are
// not checked. The field is the index of the box in fields, or -1 when adding an account that
// already exists and -2 when a change lands on one, as the cases below use.
struct RuleCase
{
    const char* name;
    const char* colCode;
    int mode;            // 1 add, 2 change of ValidAccount
    QStringList fields;  // fund, resource, project year, goal, function, object, value
    const char* message; // nullptr: accepted
    const char* title;
    int field;
    const char* commandLine = "";
    const char* passedFund = "11"; // the fund GLAdd or GLChange passed in
};

// Builds the seven box texts in the order of the dialog's boxes. Joined without the value, they
// form the 19-character account, so line("13") gives 13, 0000, 0, 0000, 0000 and 8011, which is
// the imported account 1300000000000008011, and line("01") gives ValidAccount.
QStringList line(const char* fund, const char* object = "8011", const char* value = "10")
{
    return {QString::fromLatin1(fund), QStringLiteral("0000"), QStringLiteral("0"),
            QStringLiteral("0000"),    QStringLiteral("0000"), QString::fromLatin1(object),
            QString::fromLatin1(value)};
}

// Starts from fund 11, which no ledger line here uses, so only the replaced field can break a
// rule.
QStringList withField(int index, const char* text)
{
    QStringList fields = line("11");
    fields[index] = QString::fromLatin1(text);
    return fields;
}

class DoviZareSubInputTest : public ::testing::TestWithParam<EntryDatabase::Engine>
{
protected:
    // Funds 76 and 95 and objects 9099 to 9700 are made known codes of LEA type D. This way the
    // budget-fund and balance-object cases reach their own rules instead of failing as "Invalid
    // Fund" or "Invalid Object".
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE();
        data = std::make_unique<EntryDatabase>(GetParam());
        for (const char* code : {"76", "95"})
            data->execute(QStringLiteral("insert into WEXO.VALIDATION (leatype, validationtype, "
                                         "element1, element2, name) values ('D', 'FU', '%1', "
                                         "'0000', 'fund')")
                              .arg(QString::fromLatin1(code)));
        for (const char* code : {"9099", "9100", "9699", "9700"})
            data->execute(QStringLiteral("insert into WEXO.VALIDATION (leatype, validationtype, "
                                         "element1, element2, name) values ('D', 'OB', '%1', "
                                         "'0000', 'object')")
                              .arg(QString::fromLatin1(code)));
        for (const char* colCode : {"BB", "IO"})
            data->addLine(QStringLiteral("2003"), QStringLiteral("BS1"),
                          QString::fromLatin1(colCode), QStringLiteral("1300000000000008011"),
                          QStringLiteral("5"), QStringLiteral("I"));
        // A hand-entered (flag E) budget line on ValidAccount, which ExistingAccount tries to add
        // again.
        data->addLine(QStringLiteral("2003"), QStringLiteral("BS1"), QStringLiteral("BB"),
                      ValidAccount, QStringLiteral("5"), QStringLiteral("E"));
    }

    std::unique_ptr<EntryDatabase> data;
};

TEST_P(DoviZareSubInputTest, TheFirstFailingRuleNamesItsMessageTitleAndField)
{
    const RuleCase cases[] = {
        {"NoFund", "BB", 1, line(""), "No Fund", "Fund Entry Error", 0},
        {"ShortFund", "BB", 1, line("1"), "Fund not 2 digits", "Fund Entry Error", 0},
        {"LetterFund", "BB", 1, line("0a"), "Fund not 2 digits", "Fund Entry Error", 0},
        {"ImportedFund", "BB", 1, line("13"),
         "This Fund already has Imported Data and cannot be Entered.", "Fund Entry Error", 0},
        {"ImportedFundInterim", "IO", 1, line("13", "8091"), nullptr, "", 0},
        {"ImportedFundOverImport", "BB", 1, line("13", "8091"), nullptr, "", 0, "/X /OVERIMPORT"},
        {"UnknownFund", "BB", 1, line("99"), "Invalid Fund", "Fund Entry Error", 0},
        {"NoBudgetFund", "BB", 1, line("76"), "Funds 76, 95, 96 or 97 do NOT allow Budget data",
         "Fund Entry Error", 0},
        {"NoBudgetFundInActuals", "BE", 1, line("95"), nullptr, "", 0},
        {"NoResource", "BB", 1, withField(1, ""), "No Resource", "Resource Entry Error", 1},
        {"ShortResource", "BB", 1, withField(1, "12"), "Resource not 4 digits",
         "Resource Entry Error", 1},
        {"UnknownResource", "BB", 1, withField(1, "1234"), "Invalid Resource",
         "Resource Entry Error", 1},
        {"NoProjectYear", "BB", 1, withField(2, ""), "No Project Year", "Project Year Entry Error",
         2},
        {"LetterProjectYear", "BB", 1, withField(2, "a"), "Project Year not 1 digit",
         "Project Year Entry Error", 2},
        {"NoGoal", "BB", 1, withField(3, ""), "No Goal", "Goal Entry Error", 3},
        {"UnknownGoal", "BB", 1, withField(3, "9999"), "Invalid Goal", "Goal Entry Error", 3},
        {"ShortFunction", "BB", 1, withField(4, "100"), "Function not 4 digits",
         "Function Entry Error", 4},
        {"UnknownFunction", "BB", 1, withField(4, "1234"), "Invalid Function",
         "Function Entry Error", 4},
        {"NoObject", "BB", 1, withField(5, ""), "No Object", "Object Entry Error", 5},
        {"UnknownObject", "BB", 1, withField(5, "1234"), "Invalid Object", "Object Entry Error", 5},
        {"BalanceObjectLow", "BB", 1, line("11", "9100"),
         "Invalid Object-Budget/Interims Assets/Liabilities (9100-9699) not allowed",
         "Object Entry Error", 5},
        {"BalanceObjectHighInterim", "IB", 1, line("11", "9699"),
         "Invalid Object-Budget/Interims Assets/Liabilities (9100-9699) not allowed",
         "Object Entry Error", 5},
        {"BalanceObjectInActuals", "BE", 1, line("11", "9100"), nullptr, "", 0},
        {"BelowTheBalanceObjects", "BB", 1, line("11", "9099"), nullptr, "", 0},
        {"AboveTheBalanceObjects", "BB", 1, line("11", "9700"), nullptr, "", 0},
        {"NoValue", "BB", 1, withField(6, ""), "No Value", "Value Entry Error", 6},
        {"LetterValue", "BB", 1, withField(6, "abc"), "Value is not a valid amount",
         "Value Entry Error", 6},
        {"TrailingLetters", "BB", 1, withField(6, "12abc"), "Value is not a valid amount",
         "Value Entry Error", 6},
        {"ParenthesizedValue", "BB", 1, withField(6, "(1,234.50)"), nullptr, "", 0},
        {"ExistingAccount", "BB", 1, line("01"), "Already exists - cannot be added",
         "Adding General Ledger Data", -1},
        {"ChangeOfTheAmountOnly", "BB", 2, line("01", "8011", "99"), nullptr, "", 0, "", "01"},
        {"ChangeOntoAnExistingAccount", "BB", 2, line("01", "8011"),
         "Already exists - cannot be added (during change)", "Changing General Ledger Data", -2},
    };
    // The same fixture data serves every case, because no case is accepted through OK, so nothing
    // is written between cases.
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before context(), which copies the command line at the moment it is called;
        // set afterwards, the dialog would not see "/X /OVERIMPORT".
        data->setCommandLine(QString::fromLatin1(c.commandLine));
        DoviZareSubInput dialog(data->context());
        const QString colCode = QString::fromLatin1(c.colCode);
        // The passed fund is the account GLChange starts from. With "01" the change keeps
        // ValidAccount and only the amount moves, so it is accepted. With the default "11" and
        // fund 01 typed, the change lands on ValidAccount and is refused.
        const QStringList passed = line(c.passedFund);
        if (c.mode == 1) {
            dialog.GLAdd(QStringLiteral("12345"), QStringLiteral(" 2003"), QStringLiteral("BS1"),
                         colCode, passed[0], passed[1], passed[2], passed[3], passed[4], passed[5],
                         passed[6]);
        } else {
            dialog.GLChange(QStringLiteral("12345"), QStringLiteral(" 2003"), QStringLiteral("BS1"),
                            colCode, passed[0], passed[1], passed[2], passed[3], passed[4],
                            passed[5], passed[6]);
        }
        // Same order as RuleCase::fields and line().
        const QStringList names{"txtFund",     "txtResource", "txtProjectYear", "txtGoal",
                                "txtFunction", "txtObject",   "txtValue"};
        for (int i = 0; i < names.size(); ++i)
            dialog.findChild<QLineEdit*>(names[i])->setText(c.fields[i]);

        // Accepted cases script no message box at all; failing ones expect exactly the title and
        // text with an Ok button and no icon.
        ScopedDialogScript dialogs;
        if (c.message) {
            dialogs->expectMessage(QString::fromLatin1(c.title), QString::fromLatin1(c.message))
                .buttons(ui::Buttons::Ok)
                .icon(ui::Icon::None);
        }
        // True only for the cases with no message.
        EXPECT_EQ(dialog.ValidateGLfields(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(dialog.errorField(), c.field);
        }
    }
}

// An OK that fails validation must leave the dialog open, leave gStatus false and put focus on the
// failing box. An OK that passes must hide the dialog and copy the box into gGoal.
TEST_P(DoviZareSubInputTest, OkAcceptsOrKeepsThePassedValuesAndFocusesTheField)
{
    DoviZareSubInput dialog(data->context());
    dialog.GLAdd(QStringLiteral("12345"), QStringLiteral(" 2003"), QStringLiteral("BS1"),
                 QStringLiteral("BB"), QStringLiteral("11"), QStringLiteral("0000"),
                 QStringLiteral("0"), QStringLiteral("0000"), QStringLiteral("0000"),
                 QStringLiteral("8011"), QStringLiteral("5"));
    dialog.show();
    auto* goal = dialog.findChild<QLineEdit*>(QStringLiteral("txtGoal"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    {
        ScopedDialogScript dialogs;
        dialogs->expectMessage(QStringLiteral("Goal Entry Error"), QStringLiteral("No Goal"));
        goal->setText(QString());
        ok->click();
    }
    EXPECT_FALSE(dialog.gStatus);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), goal);
    // Cancelling keeps the values passed to GLAdd, so gGoal is still "0000" and not the empty text
    // typed.
    dialog.reject();
    EXPECT_FALSE(dialog.gStatus);
    EXPECT_EQ(dialog.gGoal, QStringLiteral("0000"));

    // The same dialog is shown again, so the other boxes still hold the values GLAdd passed.
    dialog.show();
    goal->setText(QStringLiteral("1110"));
    ok->click();
    EXPECT_TRUE(dialog.gStatus);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.gGoal, QStringLiteral("1110"));
    // GLAdd sets mode 1; the rule table uses 2 for GLChange.
    EXPECT_EQ(dialog.gMode, 1);
}

// Tab and Shift+Tab into a box leave its text unselected with the caret at its
// first character, so that an overwrite-typed digit replaces one character
// instead of the whole code.
TEST_P(DoviZareSubInputTest, TabbingIntoABoxOverwritesItsFirstCharacterOnly)
{
    DoviZareSubInput dialog(data->context());
    dialog.GLAdd(QStringLiteral("12345"), QStringLiteral(" 2003"), QStringLiteral("BS1"),
                 QStringLiteral("BB"), QStringLiteral("11"), QStringLiteral("0000"),
                 QStringLiteral("0"), QStringLiteral("0000"), QStringLiteral("0000"),
                 QStringLiteral("8011"), QStringLiteral("(1,234.50)"));
    // Key clicks only move focus in an active window, so the test waits for activation before
    // pressing Tab.
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const auto box = [&dialog](const char* name) {
        return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    const auto press = [&dialog](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(dialog.focusWidget(), key, modifiers);
    };
    ASSERT_EQ(dialog.focusWidget(), box("txtFund"));

    // Three Tabs from the fund box pass resource and project year and stop on goal.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Tab, Qt::NoModifier);
    ASSERT_EQ(dialog.focusWidget(), box("txtGoal"));
    EXPECT_FALSE(box("txtGoal")->hasSelectedText());
    // With the caret at the first character and no selection, "1" replaces the first "0" of
    // "0000", giving "1000" instead of "1".
    QTest::keyClicks(box("txtGoal"), QStringLiteral("1"));
    EXPECT_EQ(box("txtGoal")->text(), QStringLiteral("1000"));

    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(dialog.focusWidget(), box("txtProjectYear"));
    EXPECT_FALSE(box("txtProjectYear")->hasSelectedText());

    // From project year, four Tabs pass goal, function and object and stop on value.
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Tab, Qt::NoModifier);
    ASSERT_EQ(dialog.focusWidget(), box("txtValue"));
    EXPECT_FALSE(box("txtValue")->hasSelectedText());
    QTest::keyClicks(box("txtValue"), QStringLiteral("7"));
    // "7" replaces the opening parenthesis of "(1,234.50)", leaving "71,234.50)".
    EXPECT_EQ(box("txtValue")->text(), QStringLiteral("71,234.50)"));
    dialog.reject();
}

// Runs every test above once on SQLite and once on PostgreSQL.
ENTRY_ENGINES(DoviZareSubInputTest);

} // namespace
