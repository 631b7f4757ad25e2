/*
 * Tests the engine's routines for hiding rows and columns, locking cells, showing hidden rows,
 * shading, securing and printing. Workbook names defined in the test drive what each routine
 * changes, and the test then reads the sheet state back. The Visibility helpers define names,
 * unlock cells and list hidden rows. Printing points the engine at a separate F1Book control that
 * prints to a PDF in a temporary folder and reads the page size with the pdfinfo tool. Cases that
 * loop call book.clear() first, so names and formats from one case do not carry into the next.
 */
#include "EngineFixture.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/ScopedDialogScript.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace wexo;
using namespace wexo::tmpl;
using wexo::tmpl::test::BookFixture;
using wexo::ui::Answer;
using wexo::ui::ScopedDialogScript;
using wexo::ui::TextMatch;

namespace {

class Visibility : public BookFixture
{
protected:
    // Definitions are formula text: "$2:$3" is a reference, while a quoted "\"B2:C2,E5\"" is a
    // text value that the routines evaluate.
    void name(const QString& n, const QString& definition) { book.defineName(n, definition); }
    // Reads the whole format and writes it back, so only the locked flag changes.
    void unlock(int row, int col)
    {
        sheet::CellFormat f = sheet().format(row, col);
        f.locked = false;
        sheet().setFormat(row, col, f);
    }
    bool locked(int row, int col) { return sheet().format(row, col).locked; }
    // Scans rows 1 to last, one-based, so rows past last are never reported. The case at row 40005
    // checks isRowHidden directly for that reason.
    QList<int> hiddenRows(int last = 10)
    {
        QList<int> rows;
        for (int r = 1; r <= last; ++r)
            if (sheet().isRowHidden(r))
                rows << r;
        return rows;
    }
};

TEST_F(Visibility, MissingNamesRaiseTheUndefinedNameError)
{
    // With no names defined, each named routine must throw a RuntimeError carrying NameNotFound.
    // ADD_FAILURE catches any routine that returns instead.
    for (const auto& routine :
         {&F1BookHandler::HideRows, &F1BookHandler::HideColumns, &F1BookHandler::LockCellRanges}) {
        try {
            (engine.*routine)();
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), sheet::SheetError::NameNotFound);
        }
    }
    // The numbered walks simply end.
    engine.RangeLocks();
    engine.RangeHideRows();
    engine.RangeHideColumns();
    EXPECT_TRUE(hiddenRows().isEmpty());
}

TEST_F(Visibility, HiddenRowsAndColumnsOfEveryArea)
{
    // Two row areas on one sheet hide rows 2, 3 and 7. The columns $B and $D:$E are columns 2, 4
    // and 5.
    name(QStringLiteral("HiddenRows"), QStringLiteral("Sheet1!$2:$3,Sheet1!$7:$7"));
    name(QStringLiteral("HiddenColumns"), QStringLiteral("$B:$B,$D:$E"));
    engine.HideRows();
    engine.HideColumns();
    EXPECT_EQ(hiddenRows(), (QList<int>{2, 3, 7}));
    // Checking columns 1 to 6 also catches a neighbouring column, such as 3 or 6, hidden by
    // mistake.
    for (int col = 1; col <= 6; ++col)
        EXPECT_EQ(sheet().isColHidden(col), col == 2 || col == 4 || col == 5) << col;
}

TEST_F(Visibility, LockRangesAndTheNumberedNames)
{
    struct Case
    {
        QList<std::pair<const char*, const char*>> names;
        QList<std::pair<int, int>> lockedCells;
    };
    const Case cases[] = {
        // An evaluated LockRange of two areas; a blank one locks nothing.
        {{{"LockRange1", "\"B2:C2,E5\""}}, {{2, 2}, {2, 3}, {5, 5}}},
        {{{"LockRange1", "\"   \""}}, {}},
        // Numbered names end at the first gap.
        {{{"RangeLock1_1", "B2"}, {"RangeLock1_2", "$C$2"}, {"RangeLock1_4", "E5"}},
         {{2, 2}, {2, 3}}},
        // Refused as a selection: evaluated; an error value is skipped.
        {{{"RangeLock1_1", "1/0"}, {"RangeLock1_2", "\"E\"&\"5\""}}, {{5, 5}}},
        // Another sheet's names do nothing here.
        {{{"RangeLock2_1", "B2"}}, {}},
    };
    for (const Case& c : cases) {
        // The three test cells start unlocked, so locked() can only be true where a routine locked
        // them.
        book.clear();
        for (const auto& [row, col] : {std::pair(2, 2), std::pair(2, 3), std::pair(5, 5)})
            unlock(row, col);
        bool lockRange = false;
        for (const auto& [n, definition] : c.names) {
            name(QString::fromLatin1(n), QString::fromLatin1(definition));
            // LockCellRanges runs only when a LockRange name exists, because without one it raises
            // NameNotFound. RangeLocks runs in every case, since a missing numbered name just ends
            // its walk. In the gap case, RangeLock1_4 follows the missing _3 and is never read, so
            // E5 stays unlocked.
            lockRange |= QString::fromLatin1(n).startsWith(u"LockRange");
        }
        if (lockRange)
            engine.LockCellRanges();
        engine.RangeLocks();
        for (const auto& [row, col] : {std::pair(2, 2), std::pair(2, 3), std::pair(5, 5)})
            EXPECT_EQ(locked(row, col), c.lockedCells.contains(std::pair(row, col)))
                << c.names.front().first << " " << row << "," << col;
    }
}

TEST_F(Visibility, RangeHideRowsAndColumns)
{
    name(QStringLiteral("RangeHideRow1_1"), QStringLiteral("$4:$5"));
    name(QStringLiteral("RangeHideRow1_2"), QStringLiteral("\"A8\""));
    name(QStringLiteral("RangeHideCol1_1"), QStringLiteral("C1:D1"));
    engine.RangeHideRows();
    engine.RangeHideColumns();
    EXPECT_EQ(hiddenRows(), (QList<int>{4, 5, 8}));
    EXPECT_TRUE(sheet().isColHidden(3) && sheet().isColHidden(4));
    EXPECT_FALSE(sheet().isColHidden(5));
}

TEST_F(Visibility, UnHideVisibleRows)
{
    struct Case
    {
        const char* value;
        QList<int> stillHidden;
    };
    // Rows 2 to 6 hidden; column 2 shows "Show" in rows 3 and 5 (the second
    // computed by a formula) and "show" in row 4.
    const Case cases[] = {
        {"\"1;2;6;2;Show\"", {2, 4, 6}},
        {"\"1;3;3;2;Show\"", {2, 3, 4, 5, 6}},  // one row is no range
        {"\"2;2;6;2;Show\"", {2, 3, 4, 5, 6}},  // another sheet's
        {"\"1;2;6;2;\"", {2, 3, 4, 5, 6}},      // no marker
        {"\"1.4;2;6;2.4;show\"", {2, 3, 5, 6}}, // numbers rounded; case matters
    };
    for (const Case& c : cases) {
        book.clear();
        // Row 3 holds the marker as typed, row 4 differs only in case, and row 5 produces it by
        // formula. The value's fields, as the cases use them, are sheet;first row;last
        // row;column;marker. So "1;2;6;2;Show" shows rows 3 and 5 and leaves 2, 4 and 6 hidden.
        put(3, 2, QStringLiteral("Show"));
        put(4, 2, QStringLiteral("show"));
        sheet().setFormula(5, 2, QStringLiteral("\"Sh\"&\"ow\""));
        for (int row = 2; row <= 6; ++row)
            sheet().setRowHidden(row, true);
        name(QStringLiteral("UnHideVisibleRowsTotals"), QString::fromLatin1(c.value));
        // This name would show rows 3 and 5 if it were read. The cases that keep every row hidden
        // prove that a name not beginning with UnHideVisibleRows is ignored.
        name(QStringLiteral("OtherUnHideVisibleRows"), QStringLiteral("\"1;2;6;2;Show\""));
        engine.UnHideVisibleRows();
        EXPECT_EQ(hiddenRows(), c.stillHidden) << c.value;
    }
    // Rows span the whole sheet: a list's rows past 32,767 are shown too.
    book.clear();
    put(40005, 2, QStringLiteral("Show"));
    sheet().setRowHidden(40005, true);
    // Rows 40001 to 40010 lie above 32,767, so row numbers must not be held in a signed 16-bit
    // value.
    name(QStringLiteral("UnHideVisibleRowsList"), QStringLiteral("\"1;40001;40010;2;Show\""));
    engine.UnHideVisibleRows();
    EXPECT_FALSE(sheet().isRowHidden(40005));
    book.clear();
    // A value with only three fields has no column or marker and is refused with a RuntimeError.
    name(QStringLiteral("UnHideVisibleRows1"), QStringLiteral("\"1;2;6\""));
    EXPECT_THROW(engine.UnHideVisibleRows(), RuntimeError);
}

TEST_F(Visibility, ShadeNotApplicable)
{
    // The arguments are row 4 and column 3. The cell gets a solid light grey pattern over white
    // and becomes the only selection.
    engine.ShadeNA(4, 3);
    const sheet::CellFormat f = sheet().format(4, 3);
    EXPECT_EQ(f.patternStyle, sheet::CellFormat::Solid);
    EXPECT_EQ(f.patternForeground, QColor(0xDD, 0xDD, 0xDD));
    EXPECT_EQ(f.patternBackground, QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(sheet().selection(), QList<sheet::CellRange>{sheet::CellRange::cell(4, 3)});
}

TEST_F(Visibility, SecureAndReleaseTwiceInARow)
{
    book.addSheet(QStringLiteral("Second"));
    // Captures protection, whether row 1 and column 1 are hidden, and the design-change and resize
    // options for one sheet.
    const auto state = [&](int s) {
        const sheet::Sheet& sh = book.sheet(s);
        return std::tuple(sh.isProtected(), sh.isRowHidden(1), sh.isColHidden(1),
                          sh.options().allowDesignChanges, sh.options().allowResize);
    };
    book.setCurrentSheet(1);
    engine.SecureForm();
    const auto once = state(1);
    // Securing an already secured sheet must leave every captured setting unchanged.
    engine.SecureForm();
    EXPECT_EQ(state(1), once);
    EXPECT_EQ(once, std::tuple(true, true, true, false, false));
    book.setCurrentSheet(2);
    engine.SecureForm();
    engine.DebugMenu1(); // release, current sheet only
    engine.ReleaseForm();
    EXPECT_EQ(state(2), std::tuple(false, false, false, true, true));
    EXPECT_EQ(state(1), once);
}

// Printing to a PDF file through the control.
class Printing : public BookFixture
{
protected:
    Printing()
    {
        // The engine prints through control, not the fixture's book, so the Printing tests read
        // and set state through cbook().
        engine.setF1Book(&control);
        control.setPrintFileName(pdf);
        control.book().current().setText(2, 2, QStringLiteral("Printed cell"));
        control.book().addSheet(QStringLiteral("Second"));
        // Sheet 1 is made current so the tests can check that printing, which visits every sheet,
        // leaves it current again.
        control.book().setCurrentSheet(1);
    }
    sheet::Book& cbook() { return control.book(); }
    // Page width and height of the printout's first page.
    std::pair<double, double> pageSize()
    {
        QProcess info;
        // If pdfinfo cannot run, the pattern does not match and both sizes come back as 0.
        info.start(QStringLiteral("pdfinfo"), {pdf});
        info.waitForFinished();
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        const auto match =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(out);
        return {match.captured(1).toDouble(), match.captured(2).toDouble()};
    }

    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("form.pdf"));
    sheet::F1Book control;
};

TEST_F(Printing, KeepsTheModifiedFlag)
{
    for (const bool modified : {true, false}) {
        ScopedDialogScript dialogs;
        QFile::remove(pdf);
        cbook().setModified(modified);
        engine.PrintBook(false, true);
        EXPECT_TRUE(QFile::exists(pdf));
        // Printing must restore the modified flag to either starting value and leave the view
        // scale at 100.
        EXPECT_EQ(cbook().isModified(), modified);
        EXPECT_EQ(cbook().viewScale(), 100);
    }
}

TEST_F(Printing, OrientationQuestionTurnsEverySheetForThePrintOnly)
{
    cbook().defineName(QStringLiteral("ChangePrintOrientation"), QStringLiteral("Allow"));
    cbook().defineName(QStringLiteral("ChangePrintOrientationPrompt"),
                       QStringLiteral("\"Print across the page?\""));
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        ScopedDialogScript dialogs;
        dialogs
            ->expectMessage(QStringLiteral("Current Print Orientation: Portrait"),
                            QStringLiteral("Print across the page?"))
            .buttons(ui::Buttons::YesNoDefaultNo)
            .answer(answer);
        engine.PrintBook(false, false);
        const auto [width, height] = pageSize();
        // Yes prints across the page, with width greater than height. Yet afterwards each sheet's
        // own landscape setting is still false, so the turn applies only to the printout.
        EXPECT_EQ(width > height, answer == Answer::Yes);
        for (int s = 1; s <= 2; ++s)
            EXPECT_FALSE(cbook().sheet(s).printSettings().landscape);
        EXPECT_EQ(cbook().currentSheet(), 1);
    }
}

TEST_F(Printing, CancelledDialogIsSilentAndOtherFailuresAreReported)
{
    {
        ScopedDialogScript dialogs;
        dialogs->expectPrint().cancel();
        cbook().setModified(false);
        // The scripted cancel of the print dialog must show no message, leave the book unmodified
        // and write no file.
        engine.PrintBook(true, false);
        EXPECT_FALSE(cbook().isModified());
        EXPECT_FALSE(QFile::exists(pdf));
    }
    {
        ScopedDialogScript dialogs;
        // The PDF cannot be created in a folder that does not exist. That failure is shown in a
        // box titled "Printing Workbook...", unlike the silent cancel above.
        control.setPrintFileName(dir.filePath(QStringLiteral("missing/folder/form.pdf")));
        dialogs->expectMessage(QStringLiteral("Printing Workbook..."), TextMatch::any());
        engine.PrintBook(false, false);
    }
}

TEST_F(Printing, SheetHeaderAndFooterFromNames)
{
    // The 300-character header is cut to its first 255 characters. No footer name is defined, so
    // SheetFormFooter keeps the footer "kept" already set on the sheet.
    const QString longText(300, u'h');
    cbook().defineName(QStringLiteral("SheetPageHeader1"), u'"' + longText + u'"');
    cbook().current().setPrintFooter(QStringLiteral("kept"));
    engine.SheetFormHeader();
    engine.SheetFormFooter();
    EXPECT_EQ(cbook().current().printSettings().header, longText.left(255));
    EXPECT_EQ(cbook().current().printSettings().footer, QStringLiteral("kept"));
}

} // namespace
