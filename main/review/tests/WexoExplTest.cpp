// The explanations window headless, on the results of LEA 12345.
#include "main/review/WexoExpl.h"

#include "ReviewFixture.h"
#include "main/shell/LockService.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <optional>

namespace wexo::review::test {

namespace {

// A LockService that reports no lock held (CheckLock returns an empty string) and records each
// SetOrReleaseLock call as type|LEA|period|element|column, so tests can count the releases.
class RecordingLocks : public shell::LockService
{
public:
    QString CheckLock(const QString&, const QString&, const QString&, const QString&,
                      const QString&) override
    {
        return QString();
    }
    QString SetOrReleaseLock(const QString& type, const QString& lea, const QString& period,
                             const QString& element, const QString& colCode,
                             const QString&) override
    {
        // The last parameter is not recorded; an empty column code leaves a trailing "|".
        calls << QStringList{type, lea, period, element, colCode}.join(u'|');
        return QString();
    }
    QStringList calls;
};

// A key that types a character beyond ASCII, as a keyboard layout gives it.
void typeKey(QWidget* widget, const QString& text)
{
    // Qt::Key_unknown with text: the widget sees only the character, delivered synchronously as a
    // press and then a release.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace

// Drives WexoExpl without a user: results are seeded into the database, the window is opened, and
// its children are found by object name.
class WexoExplTest : public ReviewTest
{
public:
    void SetUp() override
    {
        ReviewTest::SetUp();
        // Nothing more is set up when the base SetUp skipped the test.
        if (IsSkipped())
            return;
        app.CurrentLEAType = QStringLiteral("D");
        database->execute(database->sql(QStringLiteral("delete from WEXO.TRC")));
    }

    void TearDown() override
    {
        // The window goes first, while the database and the locks it was given still exist;
        // destroying it is also when it gives its lock back, as EditsKeptOrLostAsTheUserMoves
        // checks.
        window.reset();
        ReviewTest::TearDown();
    }

    // A result of the budget column of BD1 with its catalogue row.
    void result(const QString& TRCID, int sequence, const QString& parm1, const QString& original,
                const QString& current, const QString& colCode = QStringLiteral("BB"),
                const QString& fiscalYear = QStringLiteral("2003"))
    {
        // The catalogue row's sequence becomes the first field of the list line; the log row
        // carries Parm1, shown with "*" for the other two keys, and the original and current
        // severities.
        addCatalogue(TRCID, 1, sequence, app.CurrentPeriod, colCode);
        addLogRow(fiscalYear, app.CurrentPeriod, colCode, TRCID, parm1, original, current);
    }

    void open()
    {
        // A new window replaces and destroys any earlier one; the tests set the period and columns
        // on app before calling this.
        window = std::make_unique<WexoExpl>(app, *db, &locks);
        // window owns the widget, so closing must not delete it; with delete-on-close, cmdClose or
        // the close box would free it under the unique_ptr.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
    }

    template <typename T> T* child(const char* name) const
    {
        // Null when no child has that object name.
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QStringList lines() const
    {
        QStringList result;
        auto* list = child<QListWidget>("List1");
        for (int i = 0; i < list->count(); ++i)
            result << list->item(i)->text();
        return result;
    }
    // RichTextBox1 is the explanation box; RichTextBox2 holds the result's message and keys.
    QTextEdit* box() const { return child<QTextEdit>("RichTextBox1"); }
    QString detail() const { return child<QTextEdit>("RichTextBox2")->toPlainText(); }
    // Selecting a row moves the window to that result, which is when an edited explanation is
    // saved or refused.
    void show(int row) const { child<QListWidget>("List1")->setCurrentRow(row); }
    // setPlainText replaces the whole text without key or paste events, so it does not go through
    // the check made where text is typed: refused characters can land in the box this way.
    void type(const QString& text) const { box()->setPlainText(text); }
    void click(const char* name) const { child<QAbstractButton>(name)->click(); }

    // One "TRCID|Parm1|CurrentSeverity" row per result, sorted by TRCID and Parm1.
    QStringList statuses() const
    {
        return rows(QStringLiteral("select TRCID, Parm1, CurrentSeverity from WEXO.TRCLOG order "
                                   "by TRCID, Parm1"));
    }
    QStringList explanations() const
    {
        return rows(QStringLiteral(
            "select TRCID, Parm1, Explanation from WEXO.EXPLANATION order by TRCID, Parm1"));
    }

    // Declared before window, so the members are destroyed window first and its lock release still
    // reaches locks.
    RecordingLocks locks;
    std::unique_ptr<WexoExpl> window;
};

INSTANTIATE_TEST_SUITE_P(Engines, WexoExplTest, ::testing::ValuesIn(db::test::allEngines()),
                         EngineName);

// Each case sets the period and actuals column before open(), then checks which column option
// starts checked, the column and fiscal year it stands for, and the Actual option's caption.
TEST_P(WexoExplTest, ColumnOptionsPerPeriod)
{
    struct Case
    {
        const char* period;
        const char* actuals;
        const char* checked;
        const char* colCode;
        const char* fiscalYear;
        const char* actualCaption;
    };
    // Period A reports the actuals column BA of the prior year, 2002; interim period I1 starts on
    // the projected totals, column IP.
    const Case cases[] = {
        {"BD1", "BE", "rb_Budget", "BB", "2003", "Estimated Actuals"},
        {"BD2", "BA", "rb_Budget", "BB", "2003", "Unaudited Actuals"},
        {"A", "BA", "rb_Actual", "BA", "2002", "Unaudited Actuals"},
        {"I1", "BE", "rb_ProjectedTotals", "IP", "2003", "Board Approved Operating Budget"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        app.CurrentPeriod = QString::fromLatin1(c.period);
        app.CurrentActualsColCode = QString::fromLatin1(c.actuals);
        open();
        EXPECT_TRUE(child<QRadioButton>(c.checked)->isChecked());
        EXPECT_EQ(window->ExplColCode(), QString::fromLatin1(c.colCode));
        EXPECT_EQ(window->ExplFiscalYear(), QString::fromLatin1(c.fiscalYear));
        EXPECT_EQ(child<QRadioButton>("rb_Actual")->text(), QString::fromLatin1(c.actualCaption));
        // With no results the detail reads this, and Print and Save stay disabled.
        EXPECT_EQ(detail(), QStringLiteral("No Explanations found."));
        EXPECT_FALSE(child<QPushButton>("cmdPrint")->isEnabled());
        EXPECT_FALSE(child<QPushButton>("cmdApply")->isEnabled());
    }
    // From the review window's "Actuals to Date" in an interim period.
    result(QStringLiteral("IMP-A"), 1, QStringLiteral("01"), QStringLiteral("W"),
           QStringLiteral("W"), QStringLiteral("IA"));
    // The window still open is the last case's, period I1; switching to Actuals to Date reads
    // column IA, so the result added after opening is listed.
    window->SelectColumn(ColumnOption::ActualToDate);
    EXPECT_EQ(window->ExplColCode(), QStringLiteral("IA"));
    // Fields: sequence, TRCID, a padding tab, check type, status, then the three keys.
    EXPECT_EQ(lines(), QStringList{"1\tIMP-A\t\tW\tW\t01\t*\t*"});
}

TEST_P(WexoExplTest, ListLinesAndTheUnexplainedFilter)
{
    // The severities cover a warning, a fatal, an explained, a passed and a material result, and a
    // warning that already has explanation text.
    result(QStringLiteral("IMP-A"), 1, QStringLiteral("01"), QStringLiteral("W"),
           QStringLiteral("W"));
    result(QStringLiteral("TRAN-CHARGE"), 2, QStringLiteral("02"), QStringLiteral("W"),
           QStringLiteral("W"));
    result(QStringLiteral("BALANCE-FDxRS-AGENCY"), 3, QStringLiteral("76"), QStringLiteral("F"),
           QStringLiteral("F"));
    result(QStringLiteral("IMP-E"), 4, QStringLiteral("03"), QStringLiteral("W"),
           QStringLiteral("E"));
    result(QStringLiteral("IMP-P"), 5, QStringLiteral("*"), QStringLiteral("W"),
           QStringLiteral("P"));
    result(QStringLiteral("IMP-M"), 6, QStringLiteral("04"), QStringLiteral("WC"),
           QStringLiteral("M"));
    result(QStringLiteral("IMP-X"), 7, QStringLiteral("05"), QStringLiteral("W"),
           QStringLiteral("W"));
    // IMP-M's explanation row has null text; IMP-X's has text.
    addExplanation("2003", "BD1", "BB", QStringLiteral("IMP-M"), QStringLiteral("04"), QString());
    addExplanation("2003", "BD1", "BB", QStringLiteral("IMP-X"), QStringLiteral("05"),
                   QStringLiteral("Explained already."));
    open();
    // Short TRCIDs get two tabs before the check type and the longer ones one, so every check type
    // starts on the same stop.
    EXPECT_EQ(lines(), QStringList({"1\tIMP-A\t\tW\tW\t01\t*\t*", "2\tTRAN-CHARGE\tW\tW\t02\t*\t*",
                                    "3\tBALANCE-FDxRS-AGENCY\tF\tF\t76\t*\t*",
                                    "4\tIMP-E\t\tW\tE\t03\t*\t*", "5\tIMP-P\t\tW\tP\t*\t*\t*",
                                    "6\tIMP-M\t\tWC\tM\t04\t*\t*", "7\tIMP-X\t\tW\tW\t05\t*\t*"}));
    // A line reaches as far as its last key column: seven tab stops of a
    // quarter of fifty average characters each, and the list scrolls there.
    window->show();
    auto* list = child<QListWidget>("List1");
    // Forces the layout so visualItemRect reflects the shown window.
    list->doItemsLayout();
    // Seven stops of averageCharWidth*50/4 pixels each; item 2, the widest TRCID, must reach at
    // least that far so horizontal scrolling reaches its keys.
    const int stops = 7 * list->fontMetrics().averageCharWidth() * 50 / 4;
    EXPECT_GE(list->visualItemRect(list->item(2)).width(), stops);
    click("rb_NoExplanation");
    // The filter keeps W and M results without explanation text, IMP-M's null text included; IMP-X
    // with stored text and the E, P and F results drop out.
    EXPECT_EQ(lines(), QStringList({"1\tIMP-A\t\tW\tW\t01\t*\t*", "2\tTRAN-CHARGE\tW\tW\t02\t*\t*",
                                    "6\tIMP-M\t\tWC\tM\t04\t*\t*"}));
    // The first line is shown: its message and keys.
    EXPECT_EQ(detail(), QStringLiteral("\n(Key 1):01\t(Key 2):*\t(Key 3):*\n"));
}

// The window opens tall enough for the list to show a screenful of results
// (on a 1280x800 screen its designed size fits the main window's area).
TEST_P(WexoExplTest, TheListShowsAScreenfulOfResults)
{
    // Thirty results, more than the list can show at once.
    for (int n = 1; n <= 30; ++n)
        result(QStringLiteral("CHK-%1").arg(n), n, QStringLiteral("01"), QStringLiteral("W"),
               QStringLiteral("W"));
    open();
    EXPECT_LE(window->height(), 700);
    window->show();
    auto* list = child<QListWidget>("List1");
    ASSERT_EQ(list->count(), 30);
    // At least 15 rows of the first row's height fit in the viewport.
    EXPECT_GE(list->viewport()->height() / list->sizeHintForRow(0), 15);
}

// Whatever its width, a TRCID is followed by as many tabs as bring the check
// type under its heading.
TEST_P(WexoExplTest, EveryLineStartsItsCheckTypeAtOneStop)
{
    // TRCIDs of many widths, then "M" repeated 1 to 12 times, each result with the next sequence
    // number.
    const QStringList TRCIDs{"IC-PCT",           "MYP-PROVIDE",          "TRAN-CHARGE",
                             "CORR-NO-ADA",      "BASICAIDCALC",         "CU-CENTRAL-ADMIN",
                             "BD-SUPT-NOT-ZERO", "OTHER-ADMIN-NOT-ZERO", "BALANCE-FDxRS-AGENCY"};
    QStringList widths;
    for (int n = 1; n <= 12; ++n)
        widths << QString(n, u'M');
    int sequence = 0;
    for (const QString& TRCID : TRCIDs + widths)
        result(TRCID, ++sequence, QStringLiteral("01"), QStringLiteral("W"), QStringLiteral("W"));
    open();
    const QFontMetrics metrics = child<QListWidget>("List1")->fontMetrics();
    // The list's tab stop: a quarter of 50 average character widths, rounded to whole pixels.
    const int stop = qRound(metrics.averageCharWidth() * 50.0 / 4.0);
    // Each line up to its check type, drawn at the list's stops, is as wide
    // as the first one's (a TRCID far narrower than a stop).
    const auto lead = [&](const QString& line) {
        // lastIndexOf finds the tab ahead of the check type; +2 keeps that tab and the check
        // type's first letter, so the measured width ends just past where the check type starts.
        const QString text = line.left(line.lastIndexOf(QStringLiteral("\tW\tW\t01")) + 2);
        // TextExpandTabs with stop measures the text with tabs expanded at that stop.
        return metrics.size(Qt::TextSingleLine | Qt::TextExpandTabs, text, stop).width();
    };
    const QStringList shown = lines();
    ASSERT_EQ(shown.size(), TRCIDs.size() + widths.size());
    for (const QString& line : shown)
        EXPECT_EQ(lead(line), lead(shown.first())) << line.toStdString();
}

TEST_P(WexoExplTest, SavingWritesTheExplanationAndItsStatusTogether)
{
    // IMP-A warns, IMP-O has original O and current P, and IMP-F is fatal.
    result(QStringLiteral("IMP-A"), 1, QStringLiteral("01"), QStringLiteral("W"),
           QStringLiteral("W"));
    result(QStringLiteral("IMP-O"), 2, QStringLiteral("02"), QStringLiteral("O"),
           QStringLiteral("P"));
    result(QStringLiteral("IMP-F"), 3, QStringLiteral("03"), QStringLiteral("F"),
           QStringLiteral("F"));
    open();
    EXPECT_FALSE(child<QPushButton>("cmdApply")->isEnabled());
    type(QStringLiteral("Grant received late."));
    // Typing into the box enables Save.
    EXPECT_TRUE(child<QPushButton>("cmdApply")->isEnabled());
    click("cmdApply");
    // After the save the box no longer counts as changed, and IMP-A's current severity is E.
    EXPECT_FALSE(window->ExplChanged());
    EXPECT_EQ(lines()[0], QStringLiteral("1\tIMP-A\t\tW\tE\t01\t*\t*"));

    show(1);
    type(QStringLiteral("Noted."));
    click("cmdApply");
    // An explanation on a passed result is stored, but its current severity stays P.
    EXPECT_EQ(lines()[1], QStringLiteral("2\tIMP-O\t\tO\tP\t02\t*\t*"));

    // A fatal result shows its message, which is never saved.
    show(2);
    EXPECT_EQ(box()->toPlainText(), WexoExpl::FatalText);
    EXPECT_FALSE(box()->isEnabled());
    // Though ExplChanged reports true here, the click writes no explanation for IMP-F, as the
    // final expectations show.
    EXPECT_TRUE(window->ExplChanged());
    click("cmdApply");

    // An emptied box writes nothing and keeps the stored explanation.
    show(0);
    // The stored explanation is shown again when its row is selected.
    EXPECT_EQ(box()->toPlainText(), QStringLiteral("Grant received late."));
    type(QString());
    // Moving off the emptied box leaves IMP-A's stored text and its E as they were.
    show(1);

    EXPECT_EQ(statuses(), QStringList({"IMP-A|01|E", "IMP-F|03|F", "IMP-O|02|P"}));
    EXPECT_EQ(explanations(), QStringList({"IMP-A|01|Grant received late.", "IMP-O|02|Noted."}));
}

// Save is offered once the box holds an edit that a save would write, and
// stays offered after the save: a second click writes nothing more.
TEST_P(WexoExplTest, SaveIsOfferedForAnEditToSave)
{
    // IMP-B belongs to column BE of 2002, so it shows only once the Actual option is picked.
    result(QStringLiteral("IMP-A"), 1, QStringLiteral("01"), QStringLiteral("W"),
           QStringLiteral("W"));
    result(QStringLiteral("IMP-F"), 2, QStringLiteral("02"), QStringLiteral("F"),
           QStringLiteral("F"));
    result(QStringLiteral("IMP-B"), 3, QStringLiteral("03"), QStringLiteral("W"),
           QStringLiteral("W"), QStringLiteral("BE"), QStringLiteral("2002"));
    open();
    auto* save = child<QPushButton>("cmdApply");
    type(QStringLiteral("Grant received late."));
    EXPECT_TRUE(save->isEnabled());
    click("cmdApply");
    // Save stays enabled after saving, but the second click adds no row.
    EXPECT_TRUE(save->isEnabled()) << "after a save";
    EXPECT_FALSE(window->ExplChanged());
    click("cmdApply");
    EXPECT_EQ(explanations(), QStringList({"IMP-A|01|Grant received late."}));
    type(QString());
    // Emptying the box disables Save.
    EXPECT_FALSE(save->isEnabled()) << "an emptied box";
    show(1);
    EXPECT_FALSE(save->isEnabled()) << "a fatal result's message";
    click("rb_Actual");
    EXPECT_EQ(box()->toPlainText(), QString());
    EXPECT_FALSE(save->isEnabled()) << "an unexplained result of the other data set";
    click("rb_Budget");
    // Back on the budget column the stored text returns, with Save disabled until it is edited.
    EXPECT_EQ(box()->toPlainText(), QStringLiteral("Grant received late."));
    EXPECT_FALSE(save->isEnabled()) << "a stored explanation shown again";
    type(QStringLiteral("Grant received in June."));
    EXPECT_TRUE(save->isEnabled());
}

// An explanation longer than the import takes back, counted as stored and
// written (a line break as the two characters of "^^"), or with a character
// the file's code page cannot hold, is refused at each way it would be saved
// with a word naming why, and stays in the box to be changed; one of the
// longest length, or with the page's own accented letters and dashes, is
// saved whole.
TEST_P(WexoExplTest, AnExplanationLongerThanTheImportTakesIsRefused)
{
    result(QStringLiteral("IMP-A"), 1, QStringLiteral("01"), QStringLiteral("W"),
           QStringLiteral("W"));
    result(QStringLiteral("IMP-B"), 2, QStringLiteral("02"), QStringLiteral("W"),
           QStringLiteral("W"));
    open();
    window->show();
    // In the first case, 32,767 x's, a line break counted as two and 32 y's make 32,801 as stored,
    // while 32,765 x's and one line break store exactly 32,767; in the second, the characters
    // outside Windows-1252 are named in order of appearance, and é and the em dash, which it
    // holds, are saved.
    const struct
    {
        QString refused;
        QString refusal;
        QString saved;
    } cases[] = {
        {QString(32767, u'x') + QStringLiteral("\n") + QString(32, u'y'),
         QStringLiteral("An explanation holds at most 32,767 characters; this entry has 32,801 as "
                        "stored, where each apostrophe or double quote counts four characters "
                        "and each line break two. Shorten it to save it."),
         QString(32765, u'x') + QStringLiteral("\n")},
        {QStringLiteral("Caf\u00E9 costs \u2265 5% \u2014 approved \u2713 \U0001F600\nNext line"),
         QStringLiteral("An explanation cannot hold the characters \"\u2265\" (U+2265), "
                        "\"\u2713\" (U+2713) and \"\U0001F600\" (U+1F600): the state's "
                        "submission file is written in the Windows-1252 code page, which has no "
                        "such characters, so the export could not carry them. Remove or replace "
                        "them to save it."),
         QStringLiteral("Caf\u00E9 costs 5% \u2014 approved\nNext line")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        show(0);
        type(c.refused);
        // Save, another row, the filter and Close each try to save the box, and each must show the
        // refusal.
        const std::function<void()> attempts[] = {
            [this] { click("cmdApply"); },
            [this] { show(1); },
            [this] { click("rb_NoExplanation"); },
            [this] { click("cmdClose"); },
        };
        for (const auto& attempt : attempts) {
            (*dialogs)->expectMessage(ui::TextMatch::any(), ui::TextMatch::exact(c.refusal));
            attempt();
            EXPECT_EQ((*dialogs)->remaining(), 0);
            // After the refusal nothing has moved: the window is open on row 0 with the all
            // filter, and the text is unchanged and still counted as changed.
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(child<QListWidget>("List1")->currentRow(), 0);
            EXPECT_TRUE(child<QRadioButton>("rb_all")->isChecked());
            EXPECT_EQ(box()->toPlainText(), c.refused);
            EXPECT_TRUE(window->ExplChanged());
        }
        type(c.saved);
        // Moving to row 1 saves the accepted text.
        show(1);
        // Stored with its line breaks as CR LF.
        EXPECT_EQ(explanations(),
                  QStringList{QStringLiteral("IMP-A|01|") +
                              QString(c.saved).replace(u'\n', QStringLiteral("\r\n"))});
        // Only the saved explanation turned IMP-A to E; IMP-B stays W.
        EXPECT_EQ(statuses(), QStringList({"IMP-A|01|E", "IMP-B|02|W"}));
    }
}

// A character the submission file cannot carry is refused where it is typed
// or pasted into the explanation box, every one named with its code in one
// notice: nothing of that typing or paste goes in, and the box keeps what
// it held. What is taken is saved as typed, a non-breaking space and all,
// its line breaks stored as the import restores them (CR LF).
TEST_P(WexoExplTest, CharactersTheFileCannotCarryAreRefusedWhereTyped)
{
    result(QStringLiteral("IMP-A"), 1, QStringLiteral("01"), QStringLiteral("W"),
           QStringLiteral("W"));
    result(QStringLiteral("IMP-B"), 2, QStringLiteral("02"), QStringLiteral("W"),
           QStringLiteral("W"));
    open();
    window->show();
    QTextEdit* edit = box();
    // Focus lets the key sequences and typed keys below reach the box.
    edit->setFocus();
    const QString refusedBoth =
        QStringLiteral("An explanation cannot hold the characters \"\u2265\" (U+2265) and "
                       "\"\u2713\" (U+2713): the state's submission file is written in the "
                       "Windows-1252 code page, which has no such characters, so the export "
                       "could not carry them. Nothing of that typing or paste went in: type or "
                       "paste the text without them.");
    const QString refusedOne =
        QStringLiteral("An explanation cannot hold the character \"\u2265\" (U+2265): the "
                       "state's submission file is written in the Windows-1252 code page, which "
                       "has no such character, so the export could not carry it. Nothing of "
                       "that typing or paste went in: type or paste the text without it.");
    // Real key clicks, which go through the typing check, unlike type().
    QTest::keyClicks(edit, QStringLiteral("Ratio"));
    {
        // A key that types one.
        const ui::ScopedDialogScript dialogs;
        // The notice carries the window's title and names the one character.
        dialogs->expectNotice(ui::TextMatch::exact(window->windowTitle()),
                              ui::TextMatch::exact(refusedOne));
        typeKey(edit, QStringLiteral("\u2265"));
    }
    // The refused key leaves the box as it was.
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Ratio"));
    {
        // A paste holding two, one of them twice.
        const ui::ScopedDialogScript dialogs;
        dialogs->expectNotice(ui::TextMatch::any(), ui::TextMatch::exact(refusedBoth));
        // Two refused characters, ≥ appearing twice; the notice names each once, in the order they
        // first appear.
        QGuiApplication::clipboard()->setText(QStringLiteral(" \u2265 5 \u2713 \u2265"));
        QTest::keySequence(edit, QKeySequence::Paste);
    }
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Ratio"));
    {
        // An input method's text.
        const ui::ScopedDialogScript dialogs;
        dialogs->expectNotice(ui::TextMatch::any(), ui::TextMatch::exact(refusedOne));
        // The text an input method commits goes through the same check.
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("\u2265"));
        QCoreApplication::sendEvent(edit, &composed);
    }
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Ratio"));
    // ±, the em dash, é, the non-breaking space and € are all in Windows-1252, so this paste is
    // taken whole.
    QGuiApplication::clipboard()->setText(
        QStringLiteral(" \u00B1 5 \u2014 caf\u00E9\u00A0\u20AC5"));
    QTest::keySequence(edit, QKeySequence::Paste);
    // Return in the box makes a line break.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, QStringLiteral("next"));
    const QString typed = QStringLiteral("Ratio \u00B1 5 \u2014 caf\u00E9\u00A0\u20AC5\nnext");
    // The box's plain text shows a non-breaking space as a space.
    EXPECT_EQ(edit->toPlainText(), QString(typed).replace(u'\u00A0', u' '));
    // Leaving the row saves; the stored text keeps the non-breaking space and has CR LF for the
    // line break.
    show(1);
    EXPECT_EQ(explanations(), QStringList{QStringLiteral("IMP-A|01|") +
                                          QString(typed).replace(u'\n', QStringLiteral("\r\n"))});
    show(0);
    // Back on row 0, the stored text it shows does not count as an edit.
    EXPECT_FALSE(window->ExplChanged());
}

// Each key's heading stands over the key values of the list lines, at the
// list's tab stops.
TEST_P(WexoExplTest, HeadingsStandOverTheirColumns)
{
    result(QStringLiteral("IMP-A"), 1, QStringLiteral("01"), QStringLiteral("W"),
           QStringLiteral("W"));
    open();
    // The headings are measured on a window shown at 900 by 600.
    window->resize(900, 600);
    window->show();
    auto* list = child<QListWidget>("List1");
    // The list's tab stop in pixels, unrounded; the distance to each heading's column is rounded
    // as a whole.
    const qreal stop = list->fontMetrics().averageCharWidth() * 50.0 / 4.0;
    const struct
    {
        const char* label;
        const char* text;
        int stops; // where its column begins
    } headings[] = {{"Label2", "SEQNUM", 0}, {"Label3", "TRCID", 1}, {"Label5", "CHECK TYPE", 3},
                    {"Label4", "STATUS", 4}, {"PARM", "KEY1", 5},    {"PARM2", "KEY2", 6},
                    {"PARM3", "KEY3", 7}};
    for (const auto& h : headings) {
        SCOPED_TRACE(h.label);
        auto* label = child<QLabel>(h.label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QLatin1String(h.text));
        // Two pixels into the viewport plus that many stops, in window coordinates; each label
        // must start within one pixel of it.
        const int column =
            list->viewport()->mapTo(window.get(), QPoint(2, 0)).x() + qRound(stop * h.stops);
        EXPECT_NEAR(label->mapTo(window.get(), QPoint(0, 0)).x(), column, 1);
    }
}

TEST_P(WexoExplTest, QuotesInAnExplanationReadBackAsTyped)
{
    result(QStringLiteral("IMP-A"), 1, QStringLiteral("01"), QStringLiteral("W"),
           QStringLiteral("W"));
    result(QStringLiteral("IMP-B"), 2, QStringLiteral("02"), QStringLiteral("W"),
           QStringLiteral("W"));
    // An apostrophe and double quotes, each of which counts four characters in the stored length.
    const QString typed = QStringLiteral("It's the \"board's\" choice.");
    open();
    type(typed);
    click("cmdApply");
    // Moving away and back reloads the row: the text comes back exactly as typed, with no pending
    // change.
    show(1);
    show(0);
    EXPECT_EQ(box()->toPlainText(), typed);
    EXPECT_FALSE(window->ExplChanged());
}

TEST_P(WexoExplTest, EditsKeptOrLostAsTheUserMoves)
{
    struct Case
    {
        const char* name;
        std::function<void(WexoExplTest&)> move;
        bool saved;
    };
    // Another row, the filter and Close save the typed text; switching the column or the window's
    // close box drops it.
    const Case cases[] = {
        {"another row", [](WexoExplTest& t) { t.show(1); }, true},
        {"the filter", [](WexoExplTest& t) { t.click("rb_NoExplanation"); }, true},
        {"the Close button", [](WexoExplTest& t) { t.click("cmdClose"); }, true},
        {"the column", [](WexoExplTest& t) { t.click("rb_Actual"); }, false},
        {"the close box", [](WexoExplTest& t) { t.window->close(); }, false},
    };
    result(QStringLiteral("IMP-A"), 1, QStringLiteral("01"), QStringLiteral("W"),
           QStringLiteral("W"));
    result(QStringLiteral("IMP-B"), 2, QStringLiteral("02"), QStringLiteral("W"),
           QStringLiteral("W"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no explanations and no recorded lock calls.
        database->execute(database->sql(QStringLiteral("delete from WEXO.EXPLANATION")));
        locks.calls.clear();
        open();
        type(QStringLiteral("Typed."));
        c.move(*this);
        EXPECT_EQ(explanations(), c.saved ? QStringList{"IMP-A|01|Typed."} : QStringList());
        // Destroying the window gives the lock back; the cases that save nothing still release it
        // once.
        window.reset();
        // The lock goes back once, whichever way the window closed.
        EXPECT_EQ(locks.calls, QStringList{"RELEASE|12345|BD1|EXPLANATION|"});
    }
}

// An explanation the database does not store (it may only be read) stays in
// the box, on its result, to be saved again, whichever way the user went on;
// Close asks whether to drop it. Once the database takes writes again, the
// same move stores it, and the window opened again shows it.
TEST_P(WexoExplTest, AnExplanationNotStoredStaysToBeSavedAgain)
{
    struct Case
    {
        const char* name;
        std::function<void(WexoExplTest&)> move;
        std::optional<ui::Answer> closeAnswer; // to Close's question
        bool closes;
    };
    // The first three moves keep the window open; Close asks, and only Yes closes the window and
    // drops the text.
    const Case cases[] = {
        {"another row", [](WexoExplTest& t) { t.show(1); }, {}, false},
        {"the filter", [](WexoExplTest& t) { t.click("rb_NoExplanation"); }, {}, false},
        {"the Save button", [](WexoExplTest& t) { t.click("cmdApply"); }, {}, false},
        {"the Close button, kept", [](WexoExplTest& t) { t.click("cmdClose"); }, ui::Answer::No,
         false},
        {"the Close button, dropped", [](WexoExplTest& t) { t.click("cmdClose"); }, ui::Answer::Yes,
         true},
    };
    // Makes the connection read-only or writable again: query_only on SQLite, the session's
    // default transaction mode on the other engines.
    const auto readOnly = [this](bool on) {
        database->execute(GetParam() == Engine::SQLite
                              ? QStringLiteral("PRAGMA query_only = %1").arg(on ? "ON" : "OFF")
                              : QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION %1")
                                    .arg(on ? "READ ONLY" : "READ WRITE"));
    };
    result(QStringLiteral("IMP-A"), 1, QStringLiteral("01"), QStringLiteral("W"),
           QStringLiteral("W"));
    result(QStringLiteral("IMP-B"), 2, QStringLiteral("02"), QStringLiteral("W"),
           QStringLiteral("W"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database->execute(database->sql(QStringLiteral("delete from WEXO.EXPLANATION")));
        open();
        window->show();
        type(QStringLiteral("Typed."));
        readOnly(true);
        (*dialogs)->expectMessage(ui::TextMatch::contains("Database Error"), ui::TextMatch::any());
        if (!c.closeAnswer)
            (*dialogs)->expectMessage(
                QStringLiteral("Technical Review Checks Explanations"),
                QStringLiteral("The explanation was not saved: the database did not store it. "
                               "It is still in the box; save it again, or empty the box to "
                               "leave the check as it was."));
        else
            (*dialogs)
                ->expectMessage(QStringLiteral("Technical Review Checks Explanations"),
                                QStringLiteral("The explanation was not saved: the database did "
                                               "not store it. Close the window and drop it?"))
                .answer(*c.closeAnswer);
        c.move(*this);
        // Both expected messages were shown.
        EXPECT_EQ((*dialogs)->remaining(), 0);
        readOnly(false);
        // Nothing was stored while the database was read-only.
        EXPECT_EQ(explanations(), QStringList());
        EXPECT_EQ(window->isVisible(), !c.closes);
        // The window keeps row 0, the all filter and the typed text, still counted as changed and
        // with Save enabled; repeating the same move now stores it.
        if (!c.closes) {
            EXPECT_EQ(child<QListWidget>("List1")->currentRow(), 0);
            EXPECT_TRUE(child<QRadioButton>("rb_all")->isChecked());
            EXPECT_EQ(box()->toPlainText(), QStringLiteral("Typed."));
            EXPECT_TRUE(window->ExplChanged());
            EXPECT_TRUE(child<QPushButton>("cmdApply")->isEnabled());
            c.move(*this);
            EXPECT_EQ(explanations(), QStringList{"IMP-A|01|Typed."});
        }
        window.reset();
        // A window opened again shows the stored text, or nothing when the text was dropped.
        open();
        EXPECT_EQ(box()->toPlainText(), c.closes ? QString() : QStringLiteral("Typed."));
        window.reset();
    }
}

// A key's description is shown as stored; only a null one reads "(Key n)".
// A passed check stores its descriptions empty.
TEST_P(WexoExplTest, OnlyANullKeyDescriptionIsLabelled)
{
    result(QStringLiteral("IMP-A"), 1, QStringLiteral("01"), QStringLiteral("W"),
           QStringLiteral("P"));
    // Parm1Description '' shows empty before its colon, Parm2Description 'Goal' as stored, and
    // Parm3Description, left null, as "(Key 3)".
    database->execute(database->sql(
        QStringLiteral("update WEXO.TRCLOG set ErrorMessage = 'Message', Parm1Description = "
                       "'', Parm2Description = 'Goal'")));
    open();
    EXPECT_EQ(detail(), QStringLiteral("Message\n:01\tGoal:*\t(Key 3):*\n"));
}

TEST_P(WexoExplTest, ResultWithMissingValuesSavesAsEmptyText)
{
    addCatalogue(QStringLiteral("IMP-N"), 1, 1, "BD1", "BB");
    // A log row with no ErrorMessage, key descriptions or other values beyond those listed.
    database->execute(database->sql(QStringLiteral(
        "insert into WEXO.TRCLOG (leaid, fiscalyear, period, ColCode, TRCID, Parm1, Parm2, "
        "Parm3, OriginalSeverity, CurrentSeverity) values ('12345', 2003, 'BD1', 'BB', "
        "'IMP-N', '01', '*', '*', 'W', 'W')")));
    open();
    EXPECT_EQ(detail(), QStringLiteral("\n(Key 1):01\t(Key 2):*\t(Key 3):*\n"));
    type(QStringLiteral("Why."));
    // Saving still sets E and stores the text.
    click("cmdApply");
    EXPECT_EQ(statuses(), QStringList{"IMP-N|01|E"});
    EXPECT_EQ(explanations(), QStringList{"IMP-N|01|Why."});
}

TEST_P(WexoExplTest, PrintsTheShownResultWithItsExplanation)
{
    // The LEA name to appear on the printed page.
    app.CurrentLEAName = QStringLiteral("Brightwater Unified School District");
    addCatalogue(QStringLiteral("IMP-A"), 1, 1, "BD1", "BB");
    // The message and the Parm1Description FUND must appear in the print, the latter as "FUND:01".
    database->execute(database->sql(QStringLiteral(
        "insert into WEXO.TRCLOG (leaid, fiscalyear, period, ColCode, TRCID, Parm1, Parm2, "
        "Parm3, Parm1Description, ErrorMessage, OriginalSeverity, CurrentSeverity) values "
        "('12345', 2003, 'BD1', 'BB', 'IMP-A', '01', '*', '*', 'FUND', 'Fund 01 is short.', "
        "'W', 'W')")));
    open();
    // This text, unsaved at this point, must appear in the printout.
    type(QStringLiteral("Covered by the reserve."));
    QTemporaryDir scratch;
    const QString pdf = scratch.filePath(QStringLiteral("explanation.pdf"));
    (*dialogs)->expectPrint().cancel();
    click("cmdPrint");
    EXPECT_FALSE(QFile::exists(pdf));
    (*dialogs)->expectPrint().printToPdf(pdf);
    // PrintMe is called by name through the meta-object system; the script answers its print
    // dialog by printing to the PDF.
    QMetaObject::invokeMethod(window.get(), "PrintMe");
    QProcess process;
    // pdftotext -layout writes the PDF's text to standard output; the run needs pdftotext to be
    // available and waits for it up to 60 seconds.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // Each expected piece must occur somewhere in the text; the whole text is printed on a
    // failure.
    for (const char* expected :
         {"12345", "2003/04 Budget", "Technical Review Explanations",
          "Brightwater Unified School District", "Marrow", "Fund 01 is short.", "FUND:01",
          "Explanation:", "Covered by the reserve."})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n"
                                                            << text.toStdString();
}

} // namespace wexo::review::test
